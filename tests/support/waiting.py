"""Polling until something holds, for the tests and the tools that drive the program from outside."""

import time

from Xlib.error import XError

# Seconds to wait for what should happen at once, and for a program to start; generous, as the machine may
# be busy.
DEADLINE = 20.0
START_DEADLINE = 60.0

# Errors that only mean "not yet": a window (or, for the end-to-end tests, an accessible object that has
# just gone away; see count_as_not_yet) that changes while we look. Each with a test of the error, or None.
_not_yet = [(XError, None), (LookupError, None)]


def count_as_not_yet(error_class, when=None):
    """Has the waits below take error_class as "not yet" rather than as a failure; with `when`, only the
    errors for which when(error) is true."""
    _not_yet.append((error_class, when))


def _is_not_yet(error):
    return any(isinstance(error, kind) and (when is None or when(error)) for kind, when in _not_yet)


def poll(probe, timeout=DEADLINE):
    """Calls probe until it returns a true value or the time is up; returns its last value and error."""
    deadline = time.monotonic() + timeout
    while True:
        value, error = None, None
        try:
            value = probe()
        except Exception as raised:  # noqa: BLE001  # anything but a "not yet" goes on up
            if not _is_not_yet(raised):
                raise
            error = raised
        if value or time.monotonic() > deadline:
            return value, error
        time.sleep(0.1)


def wait_for(what, probe, timeout=DEADLINE, seen=None):
    """Calls probe until it returns a true value, and returns that; fails naming `what` at the deadline,
    and with `seen`, what seen() then reports of what was there instead."""
    value, error = poll(probe, timeout)
    if not value:
        raise AssertionError(f"gave up after {timeout:.0f} s waiting for {what}"
                             + (f" (last error: {error})" if error else "")
                             + (f"; saw:\n{seen()}" if seen else ""))
    return value


def wait_until_equal(test, what, read, expected, timeout=DEADLINE):
    """Polls read() until it gives expected; at the deadline fails the unittest test showing the
    difference."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            actual = read()
        except Exception as error:  # noqa: BLE001  # anything but a "not yet" goes on up
            if not _is_not_yet(error):
                raise
            actual = error
        if actual == expected or time.monotonic() > deadline:
            test.assertEqual(actual, expected, what)
            return
        time.sleep(0.1)
