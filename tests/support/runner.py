"""The main of a test file that drives the program from outside: its arguments from the command line,
then unittest with the rest, in charge of every process the tests start."""

import sys
import time
import unittest

from . import processes


def command_line(usage, count):
    """The first `count` arguments, taken off the command line (what follows is unittest's); exits with the
    usage when they are missing."""
    if len(sys.argv) <= count:
        sys.exit(usage)
    arguments = sys.argv[1:count + 1]
    del sys.argv[1:count + 1]
    return arguments


def run_tests(what):
    """Runs the file's tests with the unittest options left on the command line, ends every process they
    started, however they end, says how long `what` took, and exits with the tests' verdict."""
    started = time.monotonic()
    processes.take_charge()
    try:
        result = unittest.main(argv=sys.argv, exit=False, verbosity=2).result
    finally:
        processes.end_all()
        print(f"{what} took {time.monotonic() - started:.1f} s", flush=True)
    sys.exit(0 if result.wasSuccessful() else 1)
