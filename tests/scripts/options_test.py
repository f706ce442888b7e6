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
}

REFUSED, HELP = 2, 0
CASES = [
    # script, arguments, exit status
    ("scripts/windows-qt", ["--bogus"], REFUSED),
    ("scripts/windows-qt", ["check"], REFUSED),
    ("scripts/windows-qt", ["-h"], REFUSED),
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
                self.assertEqual(silent, "")
                self.assertFalse(os.path.exists(self.calls), "called: " + (open(self.calls).read()
                                                                           if os.path.exists(self.calls) else ""))
                self.assertFalse(os.path.exists(self.cache), "the cache folder was made")

    def test_every_script_has_rows(self):
        """A script of scripts/ that the table forgets is not checked at all."""
        scripts = {f"scripts/{name}" for name in os.listdir(os.path.join(SOURCE, "scripts"))
                   if not name.endswith(".sh")}
        others = {"scripts/windows", "scripts/apt-repository"}  # not yet strict: to be added as they are
        self.assertEqual(scripts - others - {script for script, _, _ in CASES}, set())


if __name__ == "__main__":
    unittest.main(verbosity=2)
