"""Polling until something holds, a picture among them, for the tests and the tools that drive the program
from outside."""

import difflib
import time

from Xlib.error import XError

# Seconds to wait for what should happen at once, and for a program to start; generous, as the machine may
# be busy.
DEADLINE = 20.0
START_DEADLINE = 60.0
# Seconds a window's picture stays the same before it counts as done painting.
SETTLE = 0.3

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


def wait_until_equal(what, read, expected, timeout=DEADLINE):
    """Polls read() until it gives expected; fails naming `what` at the deadline, showing the difference."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            actual = read()
        except Exception as error:  # noqa: BLE001  # anything but a "not yet" goes on up
            if not _is_not_yet(error):
                raise
            actual = error
        if actual == expected:
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: gave up after {timeout:.0f} s waiting for\n{expected!r}, "
                                 f"read\n{actual!r}" + _difference(expected, actual))
        time.sleep(0.1)


def _difference(expected, actual):
    """For a failure message: the lines of two lists, or of two texts, that differ."""
    if isinstance(expected, str) and isinstance(actual, str):
        expected, actual = expected.splitlines(), actual.splitlines()
    if not (isinstance(expected, list) and isinstance(actual, list)):
        return ""
    lines = difflib.ndiff([repr(item) for item in expected], [repr(item) for item in actual])
    return "\n(- expected, + read)\n" + "\n".join(line for line in lines if not line.startswith("?"))


def picture_when(take, what, wrong=None, settle=0.0, keep=None, timeout=DEADLINE):
    """Takes pictures (images.Image) with take() until wrong(picture) finds nothing wrong (an empty list, or
    any false value, of what is not yet as it should be: the pixels that are wrong, say) and, with settle,
    the picture has stayed the same for that many seconds (painted, and done painting); returns the last.
    Fails at the deadline naming `what` and what wrong() still found, or that the picture kept changing.
    keep(picture) is called with the last picture either way (to save it among the logs, say)."""
    deadline = time.monotonic() + timeout
    last, same_since = None, None
    while True:
        shot = take()
        now = time.monotonic()
        if settle and (last is None or shot.pixels != last.pixels):
            same_since = now
        last = shot
        found = wrong(shot) if wrong else None
        steady = not settle or now - same_since >= settle
        if (not found and steady) or now > deadline:
            break
        time.sleep(0.1)
    if keep:
        keep(shot)
    if found:
        raise AssertionError(f"gave up after {timeout:.0f} s waiting for {what}; still wrong: {found}")
    if not steady:
        raise AssertionError(f"gave up after {timeout:.0f} s waiting for {what}: the picture kept changing")
    return shot
