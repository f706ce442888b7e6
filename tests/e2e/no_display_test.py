#!/usr/bin/python3
"""End-to-end test of 星座配对 started where it cannot open its window: with no display, with one that no
server answers, or on a working display without the Qt platform plugin to open the window with. It must say
which on stderr, blaming the display only when the display cannot be reached, and exit with a failure code
of its own, not abort or crash (no signal, no core dump).

Usage: no_display_test.py --program PROGRAM --print-pairing PRINT_PAIRING --site-host HOST --form FORM
       [unittest options] (see e2e_harness.py)
The cases without a platform plugin run on a private X server (Xvfb); the others need none.
"""

import os
import re
import resource
import shutil
import subprocess
import tempfile

from e2e_harness import SessionTest, run_tests
from support.desktop import PrivateDesktop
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


def run_until_exit(test, what, program, home, variables):
    """Runs the program in the folder home with only the variables given (and PATH, LANG, HOME and
    XDG_RUNTIME_DIR); checks that it exits with a failure code of its own and writes nothing to stdout.
    Returns the lines of its stderr."""
    env = dict({"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8", "HOME": home,
                "XDG_RUNTIME_DIR": home}, **variables)
    run = subprocess.run([program], env=env, cwd=home, stdin=subprocess.DEVNULL, capture_output=True,
                         timeout=DEADLINE, preexec_fn=no_core_files)
    stderr = run.stderr.decode("utf-8", "replace").splitlines()
    test.assertGreater(run.returncode, 0,
                       f"{what}: exit code (negative: ended by a signal); stderr: {stderr}")
    test.assertEqual(run.stdout, b"", f"{what}: stdout")
    return stderr


class NoDisplayTest(SessionTest):
    needs_desktop = False

    def test_exits_with_a_message_and_no_signal(self):
        for what, display in CASES:
            with self.subTest(case=what), tempfile.TemporaryDirectory(prefix="xzpd-no-display-") as home:
                variables = {}
                if display is not None:
                    variables["DISPLAY"] = unanswered_display() if display == NO_SERVER else display
                stderr = run_until_exit(self, what, self.session.program_path, home, variables)
                if display == NO_SERVER:
                    self.assertTrue(stderr and stderr[-1].startswith(f"{NAME}: cannot open a window: the "
                                                                     "display"),
                                    f"{what}: last line of stderr: {stderr}")
                    self.assertTrue(any(variables["DISPLAY"] in line for line in stderr),
                                    f"{what}: stderr names the display {variables['DISPLAY']}: {stderr}")
                else:
                    self.assertEqual(len(stderr), 1, f"{what}: lines on stderr: {stderr}")
                    line = stderr[0]
                    self.assertTrue(line.startswith(f"{NAME}: ") and re.search(r"\bDISPLAY\b", line)
                                    and "WAYLAND_DISPLAY" in line, f"{what}: the line on stderr: {line}")


# A working display, but no Qt platform plugin to open the window with: the program's last line names the
# plugin that is missing, and the display is not blamed.
PLUGIN_CASES = [
    # what, variables, whether Qt finds no plugins at all (as after installing on a machine without Qt's
    # platform plugins), the plugin missing
    ("QT_QPA_PLATFORM names a plugin Qt lacks", {"QT_QPA_PLATFORM": "nonexistent"}, False, "nonexistent"),
    ("no platform plugins installed", {}, True, "xcb"),
]


class NoPlatformPluginTest(SessionTest):
    needs_desktop = False  # it starts an X server of its own

    def test_names_the_missing_plugin(self):
        with PrivateDesktop("xzpd-no-plugin-") as desktop:
            for what, variables, no_plugins, plugin in PLUGIN_CASES:
                with self.subTest(case=what), tempfile.TemporaryDirectory(prefix="xzpd-no-plugin-") as home:
                    program = self.session.program_path
                    if no_plugins:
                        program = self.copy_without_plugins(home)
                    stderr = run_until_exit(self, what, program, home,
                                            dict(variables, DISPLAY=desktop.env["DISPLAY"]))
                    expected = f"{NAME}: cannot open a window: Qt's platform plugin \"{plugin}\" is missing"
                    self.assertEqual(stderr[-1:], [expected], f"{what}: last line of stderr: {stderr}")
                    self.assertFalse([line for line in stderr if re.search(r"\bdisplay\b", line, re.I)],
                                     f"{what}: lines of stderr that blame the display")

    def copy_without_plugins(self, folder):
        """A copy of the program beside a qt.conf that points Qt to an empty folder for its plugins."""
        os.makedirs(os.path.join(folder, "plugins"))
        copy = os.path.join(folder, os.path.basename(self.session.program_path))
        shutil.copy2(self.session.program_path, copy)
        with open(os.path.join(folder, "qt.conf"), "w") as settings:
            settings.write(f"[Paths]\nPlugins={folder}/plugins\n")
        return copy


if __name__ == "__main__":
    run_tests(__doc__)
