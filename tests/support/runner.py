"""The main of a test file that drives the program from outside: its settings from the command line, then
unittest with the rest, in charge of every process the tests start. The settings reach the tests as one
object, each test's `session`, never as module globals."""

import argparse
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


def options(usage, required, optional=()):
    """The options --NAME VALUE named in required (each one must be given) and optional, taken off the
    command line (what is left is unittest's), as a namespace whose attributes are the names with "_" for
    "-"; exits with the usage when one is missing."""
    parser = argparse.ArgumentParser(usage=usage, add_help=False)
    for name in required:
        parser.add_argument(f"--{name}", required=True)
    for name in optional:
        parser.add_argument(f"--{name}")
    given, rest = parser.parse_known_args(sys.argv[1:])
    sys.argv[1:] = rest
    return given


def _each_test(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from _each_test(test)
        else:
            yield test


class _Main(unittest.TestProgram):
    """unittest's main, handing each test the session."""

    def __init__(self, session, **arguments):
        self.session = session
        super().__init__(**arguments)

    def createTests(self, *arguments, **named):
        super().createTests(*arguments, **named)
        if self.session is not None:
            for test in _each_test(self.test):
                test.session = self.session


def run_tests(what, session=None):
    """Runs the file's tests with the unittest options left on the command line, each with `session` as
    its attribute session (what the file was given, and what its tests share: the private desktop, say),
    ends every process they started, however they end, stops the session (session.stop(), if it has one),
    says how long `what` took, and exits with the tests' verdict."""
    started = time.monotonic()
    processes.take_charge()
    try:
        result = _Main(session, module="__main__", argv=sys.argv, exit=False, verbosity=2).result
    finally:
        try:
            if hasattr(session, "stop"):
                session.stop()
        finally:
            processes.end_all()
            print(f"{what} took {time.monotonic() - started:.1f} s", flush=True)
    sys.exit(0 if result.wasSuccessful() else 1)
