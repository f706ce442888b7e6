#!/usr/bin/python3
"""The scripts refuse what they do not know: an unknown option, a word for an option or one option too many
makes them print their usage on stderr and exit with status 2 at once, with nothing on stdout, before they
fetch or build anything (scripts/windows-qt would otherwise start a build of half an hour of CPU time).

Usage: options_test.py [unittest options]
"""

import os
import subprocess
import tempfile
import unittest

# The top of the tree the test is in.
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# What each script is run with, and the usage line it must answer with.
PACKAGE_USAGE = "usage: scripts/debian-package [--arch ARCH [--build-only]] RELEASE"
WINDOWS_USAGE = """usage: scripts/windows [--sign PKCS12] [--key KEY]
  --sign PKCS12  sign the program, the installer and the uninstaller (Authenticode) with the maker's
                 code-signing certificate and key, a PKCS#12 file whose password is in the file
                 XZPD_WINDOWS_SIGN_PASSWORD_FILE names (default: $XZPD_WINDOWS_SIGN; none: unsigned)
  --key KEY      sign SHA256SUMS as SHA256SUMS.asc, with the public key beside it (xingzuo-peidui.asc),
                 with the maker's OpenPGP key, the apt repository's: a key id or fingerprint in gpg's
                 keyring, or a file holding the secret key (default: $XZPD_APT_KEY; none: not signed)
  XZPD_WINDOWS_TIMESTAMP_URL, where set, names a time-stamping authority (RFC 3161) for the Authenticode
  signatures; it needs the network, and stamped products differ from build to build."""
REPOSITORY_USAGE = """\
usage: scripts/apt-repository [--key KEY]... [--url URL] [--output DIR] [[CODENAME=]INPUT]...
  INPUT         what dpkg-buildpackage made on one release: a .changes file, or a folder of .deb and .dsc
                files; its release is CODENAME, or else the name of its folder, debian-CODENAME[-...], as
                scripts/debian-package leaves it. Without inputs: every build/debian-*/ folder.
  --key KEY     the maker's signing key: a key id or fingerprint naming one secret key in gpg's keyring,
                or a file holding one secret key (without a passphrase); default $XZPD_APT_KEY. Given
                twice (the old key and the new), both sign and the published key file holds both: the way
                from one key to the next.
  --url URL     where users download the repository from: the address its .sources files name
                (default: https://XZPD_SITE_HOST/apt/, the host in resources/site.conf)
  --output DIR  the repository (default: build/apt); made again from a folder it made before, it keeps
                the packages published there and adds the new ones"""
REPOSITORY_TEST_USAGE = """\
usage: tests/apt/repository_test [--release RELEASE] [--package SITE_HOST DIR | SITE_HOST]
       tests/apt/repository_test --prepare [RELEASE]
  SITE_HOST           the maker's site (XZPD_SITE_HOST), which the repository must name (exit status 77:
                      skipped, where root or the fresh root is missing)
  --prepare [RELEASE] makes and caches the fresh root (scripts/in-debian --minbase), with the network
  --release RELEASE   the release of the fresh root (default: this machine's)
  --package SITE_HOST DIR
                      the real packages in DIR, built on RELEASE, with their dependencies from the archive"""
CASES = [
    # script, arguments, usage
    ("scripts/windows-qt", ["--bogus"], "usage: scripts/windows-qt [--check | --fetch]"),
    ("scripts/windows-qt", ["check"], "usage: scripts/windows-qt [--check | --fetch]"),
    ("scripts/windows-qt", ["-h"], "usage: scripts/windows-qt [--check | --fetch]"),
    ("scripts/windows-qt", ["--check", "--fetch"], "usage: scripts/windows-qt [--check | --fetch]"),
    ("scripts/windows-qt", ["--fetch", "--bogus"], "usage: scripts/windows-qt [--check | --fetch]"),
    ("scripts/deps", ["bogus"], "usage: scripts/deps run|test|bench|windows|draw|root|lists"),
    ("scripts/debian-package", ["--bogus"], PACKAGE_USAGE),
    ("scripts/debian-package", ["bookworm", "trixie"], PACKAGE_USAGE),
    ("scripts/debian-package", ["--arch"], PACKAGE_USAGE),
    ("scripts/debian-package", ["--arch", "arm64"], PACKAGE_USAGE),
    ("scripts/debian-package", ["--arch", "arm64", "bookworm", "trixie"], PACKAGE_USAGE),
    ("scripts/debian-package", ["--build-only", "bookworm"], PACKAGE_USAGE),
    ("scripts/windows", ["--bogus"], WINDOWS_USAGE),
    ("scripts/windows", ["--sign"], WINDOWS_USAGE),
    ("scripts/windows", ["--key"], WINDOWS_USAGE),
    ("scripts/windows", ["--sign", "maker.p12", "trixie"], WINDOWS_USAGE),
    ("scripts/apt-repository", ["--bogus"], REPOSITORY_USAGE),
    ("scripts/apt-repository", ["--key"], REPOSITORY_USAGE),
    ("scripts/apt-repository", ["--key", "k", "--url"], REPOSITORY_USAGE),
    ("scripts/apt-repository", ["--output"], REPOSITORY_USAGE),
    ("tests/apt/repository_test", ["--bogus"], REPOSITORY_TEST_USAGE),
    ("tests/apt/repository_test", ["--release"], REPOSITORY_TEST_USAGE),
    ("tests/apt/repository_test", ["--package", "host"], REPOSITORY_TEST_USAGE),
    ("tests/apt/repository_test", ["host", "other-host"], REPOSITORY_TEST_USAGE),
    ("tests/apt/repository_test", ["--prepare", "bookworm", "trixie"], REPOSITORY_TEST_USAGE),
]
# What asks for the usage gets it on stdout, with status 0, and nothing else is done.
HELP_CASES = [
    ("scripts/windows", ["--help"], WINDOWS_USAGE),
    ("scripts/windows", ["-h"], WINDOWS_USAGE),
    ("scripts/apt-repository", ["--help"], REPOSITORY_USAGE),
    ("tests/apt/repository_test", ["--help"], REPOSITORY_TEST_USAGE),
]

# Long enough for any busy machine to start a shell, far too short for a build of Qt.
TIMEOUT = 60


def run_in_a_new_home(script, arguments):
    """Runs script with arguments from the top of the tree, with a new empty home and cache folder; returns
    how it ran and whether it made the cache folder."""
    with tempfile.TemporaryDirectory() as home:
        cache = os.path.join(home, "cache")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LANG": "C.UTF-8",
               "XZPD_CACHE_DIR": cache}
        run = subprocess.run([script, *arguments], cwd=SOURCE, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=TIMEOUT)
        return run, os.path.exists(cache)


class UnknownOptions(unittest.TestCase):
    def test_refused_with_the_usage(self):
        for script, arguments, usage in CASES:
            with self.subTest(script=script, arguments=arguments):
                run, made_cache = run_in_a_new_home(script, arguments)
                self.assertEqual(run.returncode, 2, f"stderr: {run.stderr}")
                self.assertEqual(run.stderr, usage + "\n")
                self.assertEqual(run.stdout, "")
                self.assertFalse(made_cache, "the cache folder was made")

    def test_help_prints_the_usage(self):
        for script, arguments, usage in HELP_CASES:
            with self.subTest(script=script, arguments=arguments):
                run, made_cache = run_in_a_new_home(script, arguments)
                self.assertEqual((run.returncode, run.stdout, run.stderr), (0, usage + "\n", ""))
                self.assertFalse(made_cache, "the cache folder was made")


if __name__ == "__main__":
    unittest.main(verbosity=2)
