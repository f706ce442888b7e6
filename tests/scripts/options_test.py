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
REPOSITORY_USAGE = ("usage: scripts/apt-repository [--key KEY]... [--url URL] [--output DIR]"
                    " [[CODENAME=]INPUT]...")
REPOSITORY_TEST_USAGE = ("usage: tests/apt/repository_test [--release RELEASE]"
                         " [--package SITE_HOST DIR | SITE_HOST] | --prepare [RELEASE]")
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
# The scripts whose --help prints their usage on stdout, and exits with status 0.
HELP_CASES = [
    ("scripts/apt-repository", REPOSITORY_USAGE),
    ("tests/apt/repository_test", REPOSITORY_TEST_USAGE),
]

# Long enough for any busy machine to start a shell, far too short for a build of Qt.
TIMEOUT = 60


class UnknownOptions(unittest.TestCase):
    def test_refused_with_the_usage(self):
        for script, arguments, usage in CASES:
            with self.subTest(script=script, arguments=arguments), tempfile.TemporaryDirectory() as home:
                cache = os.path.join(home, "cache")
                env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LANG": "C.UTF-8",
                       "XZPD_CACHE_DIR": cache}
                run = subprocess.run([script, *arguments], cwd=SOURCE, env=env, stdin=subprocess.DEVNULL,
                                     capture_output=True, text=True, timeout=TIMEOUT)
                self.assertEqual(run.returncode, 2, f"stderr: {run.stderr}")
                self.assertEqual(run.stderr, usage + "\n")
                self.assertEqual(run.stdout, "")
                self.assertFalse(os.path.exists(cache), "the cache folder was made")

    def test_help_prints_the_usage(self):
        for script, usage in HELP_CASES:
            with self.subTest(script=script):
                run = subprocess.run([script, "--help"], cwd=SOURCE, stdin=subprocess.DEVNULL,
                                     capture_output=True, text=True, timeout=TIMEOUT)
                self.assertEqual(run.returncode, 0, f"stderr: {run.stderr}")
                self.assertEqual(run.stdout.splitlines()[0], usage)
                self.assertEqual(run.stderr, "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
