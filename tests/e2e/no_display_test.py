#!/usr/bin/python3
"""End-to-end test of 星座配对 started where there is no display to open its window on: it must say so on
stderr and exit with a failure code of its own, not abort or crash (no signal, no core dump).

Usage: no_display_test.py PROGRAM PRINT_PAIRING [unittest options]
Needs no X server: the program is started with no display, or with one that no server answers.
"""

import os
import re
import resource
import subprocess
import tempfile
import unittest

import e2e_harness
from e2e_harness import run_tests
from support.waiting import DEADLINE

NAME = "xingzuo-peidui"
NO_SERVER = "unanswered"  # stands for a display number that no server answers

# Where the program is started, and how it must explain itself on stderr: with no display at all, in one
# line of its own naming both variables; with a display no server answers, the toolkit explains first
# (naming the display) and the program's own last line says that the window could not be opened.
CASES = [
    # what, DISPLAY (None: unset)
    ("neither DISPLAY nor WAYLAND_DISPLAY", None),
    ("DISPLAY set but empty", ""),
    ("a display no server answers", NO_SERVER),
]


def unanswered_display():
    """A display number no X server listens on, neither by socket file nor in the abstract namespace."""
    with open("/proc/net/unix") as sockets:
        listening = sockets.read()
    for number in range(900, 1000):
        socket = f"/tmp/.X11-unix/X{number}"
        if not (os.path.exists(socket) or os.path.exists(f"/tmp/.X{number}-lock") or socket in listening):
            return f":{number}"
    raise RuntimeError("every display from :900 to :999 is taken")


def no_core_files():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # a crash must show as a signal, not litter a core


class NoDisplayTest(unittest.TestCase):
    maxDiff = None

    def test_exits_with_a_message_and_no_signal(self):
        for what, display in CASES:
            with self.subTest(case=what), tempfile.TemporaryDirectory(prefix="xzpd-no-display-") as home:
                env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8", "HOME": home,
                       "XDG_RUNTIME_DIR": home}
                if display is not None:
                    env["DISPLAY"] = unanswered_display() if display == NO_SERVER else display
                run = subprocess.run([e2e_harness.PROGRAM], env=env, cwd=home, stdin=subprocess.DEVNULL,
                                     capture_output=True, timeout=DEADLINE, preexec_fn=no_core_files)
                stderr = run.stderr.decode("utf-8", "replace").splitlines()
                self.assertGreater(run.returncode, 0, f"{what}: exit code (negative: ended by a signal); "
                                                      f"stderr: {stderr}")
                self.assertEqual(run.stdout, b"", f"{what}: stdout")
                if display == NO_SERVER:
                    self.assertTrue(stderr and stderr[-1].startswith(f"{NAME}: cannot open a window"),
                                    f"{what}: last line of stderr: {stderr}")
                    self.assertTrue(any(env["DISPLAY"] in line for line in stderr),
                                    f"{what}: stderr names the display {env['DISPLAY']}: {stderr}")
                else:
                    self.assertEqual(len(stderr), 1, f"{what}: lines on stderr: {stderr}")
                    line = stderr[0]
                    self.assertTrue(line.startswith(f"{NAME}: ") and re.search(r"\bDISPLAY\b", line)
                                    and "WAYLAND_DISPLAY" in line, f"{what}: the line on stderr: {line}")


if __name__ == "__main__":
    run_tests(__doc__)
