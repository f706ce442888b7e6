#!/usr/bin/python3
"""The signatures a Windows user can check: the program and the installer signed with Authenticode where the
build was given the maker's certificate, naming its subject as their publisher, and unsigned, naming the
site, where it was not; and the signing tools themselves, on throwaway certificates and OpenPGP keys made
here: a signed file verifies against its CA and names the program, the site, SHA-256 and the build's time;
one byte changed, or another maker's certificate, fails; signing again gives the same bytes; SHA256SUMS.asc
verifies with the public key published beside it, and not with another key nor after a changed line.

Usage: signature_test.py --dist DIST --source SOURCE --site-host HOST --fixture PROGRAM --publisher NAME
                         [--ca CA_FILE] [unittest options]
  DIST       the Windows build's dist folder
  SOURCE     the program's source folder (packaging/windows/authenticode and sign-checksums)
  HOST       the maker's site, which the signatures name
  PROGRAM    a small Windows program file for the signing tool to sign (the tests' own helper)
  NAME       the publisher the products must name: the certificate's subject, or the site's name
  CA_FILE    the CA certificates the products' signatures must verify against; without it, the products
             must be unsigned
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import runner  # noqa: E402

OPTIONS = None  # from the command line
PROGRAM_FILE = "xingzuo-peidui.exe"
PROGRAM_NAME = "星座配对"
# The certificate table, where a PE file keeps its Authenticode signature.
SECURITY_DIRECTORY = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]
# 2023-11-14 22:13:20 UTC, as osslsigncode shows a signing time.
BUILD_TIME, BUILD_TIME_SHOWN = 1700000000, "Nov 14 22:13:20 2023 GMT"
PASSWORD = "throwaway password"

# What the certificates are for, in OpenSSL's configuration: a CA, and a code-signing certificate it issues.
OPENSSL_CONFIG = """
[req]
distinguished_name = name
[name]
[ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[code_signing]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
"""


def run(*command, env=None, check=True):
    return subprocess.run(command, env=env, check=check, capture_output=True, text=True)


def verify(path, ca):
    """osslsigncode's verdict on a signed file, against the CA certificates in ca alone."""
    return run("osslsigncode", "verify", "-CAfile", ca, "-in", path, check=False)


def certificate_table_size(path):
    with open(path, "rb") as file:
        pe = pefile.PE(data=file.read(), fast_load=True)
    return pe.OPTIONAL_HEADER.DATA_DIRECTORY[SECURITY_DIRECTORY].Size


def company_names(path):
    """The CompanyName of every string table of a file's version information."""
    with open(path, "rb") as file:
        pe = pefile.PE(data=file.read(), fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    return [table.entries[b"CompanyName"].decode("utf-8") for info in pe.FileInfo[0]
            for table in getattr(info, "StringTable", []) if b"CompanyName" in table.entries]


class ThrowawayMaker:
    """A CA of its own and a code-signing certificate it issued, as a PKCS#12 file with a password file."""

    def __init__(self, folder, name, subject):
        os.makedirs(folder)
        config = os.path.join(folder, "openssl.cnf")
        with open(config, "w", encoding="utf-8") as file:
            file.write(OPENSSL_CONFIG)
        self.ca = os.path.join(folder, "ca.pem")
        ca_key, key = os.path.join(folder, "ca.key"), os.path.join(folder, "key.pem")
        request, certificate = os.path.join(folder, "request.pem"), os.path.join(folder, "certificate.pem")
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", self.ca,
            "-days", "3650", "-subj", f"/CN={name} CA", "-config", config, "-extensions", "ca")
        run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request, "-utf8",
            "-subj", f"/CN={subject}", "-config", config)
        run("openssl", "x509", "-req", "-in", request, "-CA", self.ca, "-CAkey", ca_key, "-CAcreateserial",
            "-out", certificate, "-days", "3650", "-extfile", config, "-extensions", "code_signing")
        self.password_file = os.path.join(folder, "password")
        with open(self.password_file, "w", encoding="utf-8") as file:
            file.write(PASSWORD + "\n")
        self.pkcs12 = os.path.join(folder, "maker.p12")
        run("openssl", "pkcs12", "-export", "-inkey", key, "-in", certificate, "-certfile", self.ca,
            "-out", self.pkcs12, "-passout", f"file:{self.password_file}")


class ProductsTest(unittest.TestCase):
    """What the build made: signed, verifying and naming the certificate's subject where it was given one;
    else unsigned and naming the site."""

    def products(self):
        installers = [name for name in os.listdir(OPTIONS.dist) if name.endswith("-setup-x64.exe")]
        self.assertEqual(len(installers), 1, installers)
        return [os.path.join(OPTIONS.dist, name) for name in (PROGRAM_FILE, *installers)]

    def test_signed_as_the_build_was_told(self):
        for path in self.products():
            with self.subTest(os.path.basename(path)):
                if OPTIONS.ca:
                    verdict = verify(path, OPTIONS.ca)
                    self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)
                    self.assertIn(f"Text description: {PROGRAM_NAME}", verdict.stdout)
                    self.assertIn(f"URL description: http://{OPTIONS.site_host}/", verdict.stdout)
                    self.assertIn("Message digest algorithm  : SHA256", verdict.stdout)
                else:
                    self.assertEqual(certificate_table_size(path), 0, "signed, though no certificate was set")

    def test_version_information_names_the_publisher(self):
        for path in self.products():
            with self.subTest(os.path.basename(path)):
                names = company_names(path)
                self.assertTrue(names, "no CompanyName in the version information")
                self.assertEqual(set(names), {OPTIONS.publisher})


class AuthenticodeTest(unittest.TestCase):
    """packaging/windows/authenticode on a small program, with throwaway certificates."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="xzpd-authenticode-")
        cls.maker = ThrowawayMaker(os.path.join(cls.folder, "maker"), "Maker", "某某软件工作室")
        cls.other = ThrowawayMaker(os.path.join(cls.folder, "other"), "Other", "Someone Else")
        cls.tool = os.path.join(OPTIONS.source, "packaging", "windows", "authenticode")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def sign(self, maker, name):
        """The fixture signed by maker as the build signs, into a file called name."""
        signed = os.path.join(self.folder, name)
        run(self.tool, "--pkcs12", maker.pkcs12, "--password-file", maker.password_file,
            "--name", PROGRAM_NAME, "--url", f"http://{OPTIONS.site_host}/", OPTIONS.fixture, signed,
            env={**os.environ, "SOURCE_DATE_EPOCH": str(BUILD_TIME)})
        return signed

    def test_signed_file_verifies_and_names_the_program_the_site_and_the_time(self):
        unsigned = verify(OPTIONS.fixture, self.maker.ca)
        self.assertNotEqual(unsigned.returncode, 0, "the unsigned fixture verifies")
        verdict = verify(self.sign(self.maker, "signed.exe"), self.maker.ca)
        self.assertEqual(verdict.returncode, 0, verdict.stdout + verdict.stderr)
        for wanted in (f"Text description: {PROGRAM_NAME}", f"URL description: http://{OPTIONS.site_host}/",
                       "Message digest algorithm  : SHA256", f"Signing time: {BUILD_TIME_SHOWN}"):
            self.assertIn(wanted, verdict.stdout)

    def test_a_byte_changed_after_signing_fails(self):
        signed = self.sign(self.maker, "to-change.exe")
        with open(signed, "rb") as file:
            data = file.read()
        table = pefile.PE(data=data, fast_load=True).OPTIONAL_HEADER.DATA_DIRECTORY[SECURITY_DIRECTORY]
        for where, offset in (("in the code", len(data) // 3),
                              ("just before the signature", table.VirtualAddress - 1),
                              ("in the signature", table.VirtualAddress + table.Size // 2)):
            with self.subTest(where):
                changed = os.path.join(self.folder, "changed.exe")
                with open(changed, "wb") as file:
                    file.write(data[:offset] + bytes([data[offset] ^ 0x01]) + data[offset + 1:])
                self.assertNotEqual(verify(changed, self.maker.ca).returncode, 0)

    def test_another_makers_certificate_fails_against_the_makers_ca(self):
        signed = self.sign(self.other, "other.exe")
        self.assertEqual(verify(signed, self.other.ca).returncode, 0, "the other maker's file should verify "
                         "against its own CA")
        self.assertNotEqual(verify(signed, self.maker.ca).returncode, 0)

    def test_signing_again_gives_the_same_bytes(self):
        first, second = self.sign(self.maker, "first.exe"), self.sign(self.maker, "second.exe")
        with open(first, "rb") as one, open(second, "rb") as other:
            self.assertEqual(one.read(), other.read())

    def test_publisher_is_the_certificates_subject(self):
        shown = run(self.tool, "--publisher", "--pkcs12", self.maker.pkcs12,
                    "--password-file", self.maker.password_file).stdout
        self.assertEqual(shown, "某某软件工作室\n")


class ChecksumsSignatureTest(unittest.TestCase):
    """packaging/windows/sign-checksums on a SHA256SUMS of its own, with throwaway OpenPGP keys."""

    SUMS = ("0" * 64 + "  xingzuo-peidui.exe\n") + ("1" * 64 + "  xingzuo-peidui-1.0.0-setup-x64.exe\n")

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="xzpd-checksums-")
        cls.keyring = os.path.join(cls.folder, "keyring")
        os.mkdir(cls.keyring, 0o700)
        cls.fingerprints = {}
        for who in ("maker", "other"):
            cls.gpg(cls.keyring, "--passphrase", "", "--pinentry-mode", "loopback", "--quick-gen-key",
                    f"Throwaway {who} <{who}@example.com>", "ed25519", "sign", "never")
            listing = cls.gpg(cls.keyring, "--with-colons", "--list-secret-keys", f"{who}@example.com").stdout
            cls.fingerprints[who] = re.search(r"(?m)^fpr:+([0-9A-F]{40}):", listing).group(1)
        cls.maker_key = os.path.join(cls.folder, "maker.key")
        with open(cls.maker_key, "w", encoding="ascii") as file:
            file.write(cls.gpg(cls.keyring, "--armor", "--export-secret-keys",
                               cls.fingerprints["maker"]).stdout)
        cls.tool = os.path.join(OPTIONS.source, "packaging", "windows", "sign-checksums")

    @classmethod
    def tearDownClass(cls):
        run("gpgconf", "--kill", "gpg-agent", env={**os.environ, "GNUPGHOME": cls.keyring}, check=False)
        shutil.rmtree(cls.folder)

    @staticmethod
    def gpg(home, *arguments, check=True):
        return run("gpg", "--batch", *arguments, env={**os.environ, "GNUPGHOME": home}, check=check)

    def signed_dist(self, key, keyring=None):
        """A dist folder with SHA256SUMS, signed with key (a file, or a name in keyring)."""
        dist = tempfile.mkdtemp(dir=self.folder)
        with open(os.path.join(dist, "SHA256SUMS"), "w", encoding="ascii") as file:
            file.write(self.SUMS)
        env = {**os.environ, "SOURCE_DATE_EPOCH": str(BUILD_TIME)}
        if keyring:
            env["GNUPGHOME"] = keyring
        run(self.tool, dist, key, env=env)
        return dist

    def user_verifies(self, dist, public_key):
        """gpg --verify, as a user runs it, with a keyring of nothing but public_key."""
        home = tempfile.mkdtemp(dir=self.folder)
        os.chmod(home, 0o700)
        self.gpg(home, "--import", public_key)
        return self.gpg(home, "--verify", os.path.join(dist, "SHA256SUMS.asc"),
                        os.path.join(dist, "SHA256SUMS"), check=False).returncode == 0

    def published_fingerprints(self, dist):
        """The fingerprints of the primary keys in the published key file."""
        lines = self.gpg(self.keyring, "--with-colons", "--show-keys",
                         os.path.join(dist, "xingzuo-peidui.asc")).stdout.splitlines()
        return [lines[index + 1].split(":")[9] for index, line in enumerate(lines) if line.startswith("pub:")]

    def test_verifies_with_the_published_key_alone(self):
        dist = self.signed_dist(self.maker_key)
        with open(os.path.join(dist, "SHA256SUMS.asc"), encoding="ascii") as signature:
            self.assertTrue(signature.read().startswith("-----BEGIN PGP SIGNATURE-----\n"), "not armoured")
        self.assertEqual(self.published_fingerprints(dist), [self.fingerprints["maker"]])
        self.assertTrue(self.user_verifies(dist, os.path.join(dist, "xingzuo-peidui.asc")))

    def test_fails_with_another_key_and_after_a_changed_line(self):
        dist = self.signed_dist(self.maker_key)
        other_key = os.path.join(self.folder, "other.asc")
        with open(other_key, "w", encoding="ascii") as file:
            file.write(self.gpg(self.keyring, "--armor", "--export", self.fingerprints["other"]).stdout)
        self.assertFalse(self.user_verifies(dist, other_key), "verified with another key")
        with open(os.path.join(dist, "SHA256SUMS"), "w", encoding="ascii") as file:
            file.write(self.SUMS.replace("1" * 64, "2" * 64))
        self.assertFalse(self.user_verifies(dist, os.path.join(dist, "xingzuo-peidui.asc")),
                         "verified after a changed line")

    def test_a_key_of_the_keyring_publishes_that_key_alone_and_signs_the_same(self):
        from_file = self.signed_dist(self.maker_key)
        from_keyring = self.signed_dist("maker@example.com", keyring=self.keyring)
        self.assertEqual(self.published_fingerprints(from_keyring), [self.fingerprints["maker"]],
                         "the keyring's other key was published too")
        for name in ("SHA256SUMS.asc", "xingzuo-peidui.asc"):
            with open(os.path.join(from_file, name), "rb") as one, \
                    open(os.path.join(from_keyring, name), "rb") as other:
                self.assertEqual(one.read(), other.read(), name)


if __name__ == "__main__":
    OPTIONS = runner.options(__doc__, ["dist", "source", "site-host", "fixture", "publisher"], ["ca"])
    unittest.main(argv=sys.argv, verbosity=2)
