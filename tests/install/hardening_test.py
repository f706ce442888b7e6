#!/usr/bin/python3
"""Checks that a program is hardened as the README says: a position-independent executable, relocations
read-only and bound at start (full RELRO), the stack protector and fortified C library calls. CTest runs it on
a program built without the Debian package (cmake --install's); tests/install/packaged_hardening on the
package's, where sbuild built it.

Usage: hardening_test.py PROGRAM [unittest options]
Needs readelf (binutils).
"""

import re
import subprocess
import sys
import unittest

PROGRAM = None  # from the command line


def readelf(*options):
    return subprocess.run(["readelf", "--wide", *options, PROGRAM], capture_output=True, text=True,
                          check=True).stdout


class HardeningTest(unittest.TestCase):
    def test_hardened(self):
        dynamic, segments, symbols = readelf("--dynamic"), readelf("--segments"), readelf("--dyn-syms")
        imported = set(re.findall(r"\sUND\s+(\w+)", symbols))
        cases = (
            ("position-independent executable", re.search(r"\(FLAGS_1\).*\bPIE\b", dynamic)),
            ("relocations read-only after start", re.search(r"(?m)^\s+GNU_RELRO\s", segments)),
            ("bound at start", re.search(r"\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b", dynamic)),
            ("stack protector", "__stack_chk_fail" in imported),
            ("fortified library calls", any(name.endswith("_chk") and name != "__stack_chk_fail"
                                            for name in imported)),
        )
        for name, found in cases:
            with self.subTest(name):
                self.assertTrue(found, name)


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)


if __name__ == "__main__":
    main()
