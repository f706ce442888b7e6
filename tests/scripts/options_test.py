#!/usr/bin/python3
"""The scripts refuse what they do not know: an unknown option, an option without its value, a word for an
option or one argument too many makes them print their usage on stderr and exit with status 2 at once, with
nothing on stdout, before they install, fetch, build or enter anything (scripts/windows-qt would otherwise
start a build of half an hour of CPU time, scripts/in-debian install packages and make a root). -h and
--help print the usage on stdout and exit 0, doing nothing else either.

Each script runs with stand-ins first on PATH for the programs through which it would change something
(apt-get, sudo, cmake, mmdebstrap, sbuild, unshare, ...): a stand-in that is called notes its name and
fails, so that the test sees the call.

Usage: options_test.py [unittest options]
"""

import os
import subprocess
import tempfile
import unittest

# The top of the tree the test is in.
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The first line of each script's usage.
USAGE = {
    "scripts/windows-qt": "usage: scripts/windows-qt [--check | --fetch]",
    "scripts/deps": "usage: scripts/deps [run|test|bench|windows|draw|root|lists]",
    "scripts/debian-package": "usage: scripts/debian-package [--arch ARCH [--build-only]] RELEASE",
    "scripts/in-debian": "usage: scripts/in-debian [--minbase] [--arch ARCH] [--fetch COMMAND]"
                         " [--bring PATH]... [--keep PATH]...",
    "scripts/reproducible": "usage: scripts/reproducible QT_FOR_WINDOWS_PREFIX | --debian RELEASE",
    "scripts/test": "usage: scripts/test",
    "scripts/start": "usage: scripts/start [-- QT_OPTION...]",
    "scripts/bench": "usage: scripts/bench [--windows] [--runs N] [--warm-up N] [--also LABEL=PROGRAM]..."
                     " [--locale NAME]...",
    "scripts/screenshot": "usage: scripts/screenshot [-h] [OUTPUT.png]",
    "scripts/windows-build": "usage: scripts/windows-build QT_FOR_WINDOWS_PREFIX SOURCE BUILD [-DNAME=VALUE...]",
    "scripts/debian-tools": "usage: scripts/debian-tools",
    "scripts/emulating": "usage: scripts/emulating ARCH COMMAND...",
    "scripts/debian-reprotest": "usage: scripts/debian-reprotest FIRST OUTPUT",
    "scripts/windows": "usage: scripts/windows [--sign PKCS12] [--key KEY]",
    "scripts/apt-repository": "usage: scripts/apt-repository [--key KEY]... [--url URL] [--output DIR]"
                              " [[CODENAME=]INPUT]...",
    "tests/apt/repository_test": "usage: tests/apt/repository_test [--release RELEASE]"
                                 " [--package SITE_HOST DIR | SITE_HOST]",
}

# The whole usage of the scripts whose rows hold it.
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
FULL_USAGE = {
    "scripts/windows": WINDOWS_USAGE,
    "scripts/apt-repository": REPOSITORY_USAGE,
    "tests/apt/repository_test": REPOSITORY_TEST_USAGE,
}

REFUSED, HELP = 2, 0
CASES = [
    # script, arguments, exit status
    ("scripts/windows-qt", ["--bogus"], REFUSED),
    ("scripts/windows-qt", ["check"], REFUSED),
    ("scripts/windows-qt", ["-h"], HELP),
    ("scripts/windows-qt", ["--help"], HELP),
    ("scripts/windows-qt", ["--help", "--check"], REFUSED),
    ("scripts/windows-qt", ["--check", "--fetch"], REFUSED),
    ("scripts/windows-qt", ["--fetch", "--bogus"], REFUSED),
    ("scripts/deps", ["bogus"], REFUSED),
    ("scripts/deps", ["--bogus"], REFUSED),
    ("scripts/deps", ["test", "run"], REFUSED),
    ("scripts/deps", ["--help"], HELP),
    ("scripts/debian-package", ["--bogus"], REFUSED),
    ("scripts/debian-package", ["--bogus", "bookworm"], REFUSED),
    ("scripts/debian-package", [], REFUSED),
    ("scripts/debian-package", ["bookworm", "trixie"], REFUSED),
    ("scripts/debian-package", ["--arch"], REFUSED),
    ("scripts/debian-package", ["--arch", "arm64"], REFUSED),
    ("scripts/debian-package", ["--arch", "--build-only", "trixie"], REFUSED),
    ("scripts/debian-package", ["--arch", "arm64", "bookworm", "trixie"], REFUSED),
    ("scripts/debian-package", ["--build-only", "bookworm"], REFUSED),
    ("scripts/debian-package", ["-h"], HELP),
    ("scripts/debian-package", ["--help"], HELP),
    ("scripts/in-debian", ["--bogus"], REFUSED),
    ("scripts/in-debian", ["--bogus", "trixie", "true"], REFUSED),
    ("scripts/in-debian", ["trixie"], REFUSED),
    ("scripts/in-debian", ["--arch"], REFUSED),
    ("scripts/in-debian", ["--arch", "arm64"], REFUSED),
    ("scripts/in-debian", ["--arch", "--minbase", "trixie", "true"], REFUSED),
    ("scripts/in-debian", ["--fetch"], REFUSED),
    ("scripts/in-debian", ["--bring"], REFUSED),
    ("scripts/in-debian", ["--keep"], REFUSED),
    ("scripts/in-debian", ["--prepare"], REFUSED),
    ("scripts/in-debian", ["--prepare", "trixie", "true"], REFUSED),
    ("scripts/in-debian", ["--minbase", "--bogus", "--prepare", "trixie"], REFUSED),
    ("scripts/in-debian", ["--buildd", "trixie", "true"], REFUSED),
    ("scripts/in-debian", ["--help"], HELP),
    ("scripts/reproducible", [], REFUSED),
    ("scripts/reproducible", ["--bogus"], REFUSED),
    ("scripts/reproducible", ["--debian"], REFUSED),
    ("scripts/reproducible", ["--debian", "bookworm", "trixie"], REFUSED),
    ("scripts/reproducible", ["/opt/qt", "/opt/qt"], REFUSED),
    ("scripts/reproducible", ["--help"], HELP),
    ("scripts/test", ["--bogus"], REFUSED),
    ("scripts/test", ["core"], REFUSED),
    ("scripts/test", ["-h"], HELP),
    ("scripts/start", ["--bogus"], REFUSED),
    ("scripts/start", ["-reverse"], REFUSED),
    ("scripts/start", ["--help"], HELP),
    ("scripts/bench", ["--bogus"], REFUSED),
    ("scripts/bench", ["--runs"], REFUSED),
    ("scripts/bench", ["--runs", "--windows"], REFUSED),
    ("scripts/bench", ["--windows", "40"], REFUSED),
    ("scripts/bench", ["--help"], HELP),
    ("scripts/screenshot", ["--bogus"], REFUSED),
    ("scripts/screenshot", ["one.png", "two.png"], REFUSED),
    ("scripts/screenshot", ["--help"], HELP),
    ("scripts/windows-build", [], REFUSED),
    ("scripts/windows-build", ["--bogus"], REFUSED),
    ("scripts/windows-build", ["/opt/qt", "."], REFUSED),
    ("scripts/windows-build", ["/opt/qt", ".", "build/windows", "--bogus"], REFUSED),
    ("scripts/windows-build", ["/opt/qt", ".", "build/windows", "Release"], REFUSED),
    ("scripts/windows-build", ["--help"], HELP),
    ("scripts/debian-tools", ["--bogus"], REFUSED),
    ("scripts/debian-tools", ["trixie"], REFUSED),
    ("scripts/debian-tools", ["--help"], HELP),
    ("scripts/emulating", [], REFUSED),
    ("scripts/emulating", ["--bogus", "true"], REFUSED),
    ("scripts/emulating", ["arm64"], REFUSED),
    ("scripts/emulating", ["-h"], HELP),
    ("scripts/debian-reprotest", ["--bogus"], REFUSED),
    ("scripts/debian-reprotest", ["build/debian-trixie"], REFUSED),
    ("scripts/debian-reprotest", ["--help"], HELP),
    ("scripts/windows", ["--bogus"], REFUSED),
    ("scripts/windows", ["--sign"], REFUSED),
    ("scripts/windows", ["--key"], REFUSED),
    ("scripts/windows", ["--sign", "maker.p12", "trixie"], REFUSED),
    ("scripts/windows", ["--help"], HELP),
    ("scripts/windows", ["-h"], HELP),
    ("scripts/apt-repository", ["--bogus"], REFUSED),
    ("scripts/apt-repository", ["--key"], REFUSED),
    ("scripts/apt-repository", ["--key", "k", "--url"], REFUSED),
    ("scripts/apt-repository", ["--output"], REFUSED),
    ("scripts/apt-repository", ["--help"], HELP),
    ("tests/apt/repository_test", ["--bogus"], REFUSED),
    ("tests/apt/repository_test", ["--release"], REFUSED),
    ("tests/apt/repository_test", ["--package", "host"], REFUSED),
    ("tests/apt/repository_test", ["host", "other-host"], REFUSED),
    ("tests/apt/repository_test", ["--prepare", "bookworm", "trixie"], REFUSED),
    ("tests/apt/repository_test", ["--help"], HELP),
]

# The programs through which a script would install, build, fetch or enter something.
STAND_INS = ["apt-get", "apt-cache", "dpkg-checkbuilddeps", "dpkg-query", "sudo", "cmake", "ctest", "ninja",
             "git", "tar", "mmdebstrap", "debootstrap", "sbuild", "autopkgtest", "reprotest", "debrepro",
             "unshare", "chroot", "usermod", "shellcheck", "xvfb-run", "dpkg-source", "mount",
             "diffoscope"]
STAND_IN = '#!/bin/sh\necho "$(basename "$0") $*" >>"$XZPD_OPTIONS_TEST_CALLS"\nexit 1\n'

# Long enough for any busy machine to start a shell, far too short for a build of Qt.
TIMEOUT = 60


class Options(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.home = folder.name
        stand_ins = os.path.join(self.home, "stand-ins")
        os.mkdir(stand_ins)
        for name in STAND_INS:
            path = os.path.join(stand_ins, name)
            with open(path, "w") as stand_in:
                stand_in.write(STAND_IN)
            os.chmod(path, 0o755)
        self.calls = os.path.join(self.home, "calls")
        self.cache = os.path.join(self.home, "cache")
        self.env = {"PATH": stand_ins + ":" + os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
                    "LANG": "C.UTF-8", "XZPD_CACHE_DIR": self.cache, "XZPD_OPTIONS_TEST_CALLS": self.calls}

    def test_refused_or_helped_with_the_usage(self):
        for script, arguments, status in CASES:
            with self.subTest(script=script, arguments=arguments):
                run = subprocess.run([script, *arguments], cwd=SOURCE, env=self.env, stdin=subprocess.DEVNULL,
                                     capture_output=True, text=True, timeout=TIMEOUT)
                shown, silent = (run.stdout, run.stderr) if status == HELP else (run.stderr, run.stdout)
                self.assertEqual(run.returncode, status, f"stderr: {run.stderr}")
                self.assertEqual(shown.splitlines()[:1], [USAGE[script]])
                if script in FULL_USAGE:
                    self.assertEqual(shown, FULL_USAGE[script] + "\n")
                self.assertEqual(silent, "")
                self.assertFalse(os.path.exists(self.calls), "called: " + (open(self.calls).read()
                                                                           if os.path.exists(self.calls) else ""))
                self.assertFalse(os.path.exists(self.cache), "the cache folder was made")

    def test_every_script_has_rows(self):
        """A script of scripts/ that the table forgets is not checked at all."""
        scripts = {f"scripts/{name}" for name in os.listdir(os.path.join(SOURCE, "scripts"))
                   if not name.endswith(".sh")}
        self.assertEqual(scripts - {script for script, _, _ in CASES}, set())


if __name__ == "__main__":
    unittest.main(verbosity=2)
