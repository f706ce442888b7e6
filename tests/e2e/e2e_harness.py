"""What the end-to-end tests of 星座配对 share: a private desktop to run the built program on, the program
itself with a stand-in URL opener, and clean-up that leaves no process behind, pass or fail.

A test file is run as `TEST.py PROGRAM PRINT_PAIRING [unittest options]` and looks like this:

    from e2e_harness import Program, Session, run_tests

    def setUpModule():
        Session.start()

    def tearDownModule():
        Session.stop()

    class SomeTest(unittest.TestCase):
        def test_something(self):
            program = Program()               # started at once
            self.addCleanup(program.stop)     # ends it and everything it started
            program.wait_until_shown()
            ...

    if __name__ == "__main__":
        run_tests(__doc__)

run_tests(usage)
    The main of a test file: reads PROGRAM and PRINT_PAIRING from the command line (into the module's
    PROGRAM and PRINT_PAIRING), makes this process the reaper of every orphan it causes, runs the tests
    and ends every process left.
Session
    start() / stop(): a private X server (Xvfb, 1024x768, 96 dpi), a session bus that starts no services,
    and the accessibility bus; one for all tests of a file. Session.env is the environment the program
    starts from: the tools' PATH, LANG=C.UTF-8, DISPLAY, the session bus, and HOME, XDG_RUNTIME_DIR and
    XDG_CONFIG_HOME in a temporary folder; nothing of the desktop the tests run in. Session.xdotool(...)
    runs xdotool on the private server; Session.xdisplay is a python-xlib connection to it.
Program(opener=RECORDING_OPENER, env=None, unset=(), path=None, wrapper=(), platform="xcb", output=None,
        program=None, arguments=())
    Starts the program from Session.env with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, changed so:
      opener    the shell script installed as xdg-open, first on PATH and as BROWSER; RECORDING_OPENER
                records its arguments and returns, HANGING_OPENER records them and then never returns;
                None installs no stand-in and sets no BROWSER.
      env       variables to set or override; unset: names to remove.
      path      the folders of PATH (the stand-in opener's folder still comes first); default the tools'.
      wrapper   a command the program is started under, e.g. ["strace", "-f", "-o", LOG, "--"].
                program.pid is still the program's own process id.
      platform  QT_QPA_PLATFORM; None leaves it unset. What finds and drives the window (wait_until_shown,
                click, send_close_request, ...) is written for "xcb" on Session's X server.
      output    a name for the program's stdout and stderr, which then go to artifacts/NAME.log
                (read back with program.output()); default: this test's own stdout and stderr.
      program   another copy of the program to start instead of PROGRAM.
      arguments the command line after the program's name.
    The run's own folder is program.folder; program.env is the environment it got. Every process started
    from the program carries the run's marker in its environment, so program.stop() ends the program and
    all it started, however detached (program.leftovers() lists those still running).
    With the window: wait_until_shown() waits for the X window and the accessible controls (CONTROLS);
    wait_until_mapped() only for the X window. control(name), result_texts(), text_of(node), place(node),
    chooser_entries(name) and chooser_edit(name) read it the way a screen reader does; click(name),
    press(*keys) and type(text) act as a user does; screenshot(file) saves and returns the window's pixels.
    Closing: send_close_request(times) sends what a window manager sends for the close button and returns
    when (time.monotonic()); wait_for_exit(since) returns the exit code and the seconds from `since` to the
    exit, told by the kernel rather than by polling. opened_urls() lists the stand-in opener's calls.
Screenshot, poll, wait_for, wait_until_equal, print_pairing, close_page_url, running_with
    Pixels of the screen; polling until something is true; the core's texts and the page the window
    hands to the desktop on close, both from PRINT_PAIRING; live processes by their command line.
"""

import atexit
import os
import select
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import private_desktop  # noqa: E402
from private_desktop import (RECORDING_OPENER, PrivateDesktop, Screenshot,  # noqa: E402, F401
                             become_subreaper, descendants, end_processes, install_url_opener, opened_urls,
                             process_ids, reap_children, running_with_environment)
import pyatspi  # noqa: E402  # reaches the accessibility bus only when first asked for the desktop
from gi.repository import Atspi, GLib  # noqa: E402
from Xlib import X, Xatom  # noqa: E402
from Xlib.error import XError  # noqa: E402

TITLE = "星座配对"

YOUR_NAME, TA_NAME = "输入你的姓名", "输入TA的姓名"
YOUR_SIGN, TA_SIGN = "选择你的星座", "选择TA的星座"
START, RESULT = "马上开始配对", "配对结果"

# Accessible name, role, and place in the window (x, y, width, height in window-client coordinates).
CONTROLS = [
    (YOUR_NAME, "text", (32, 96, 169, 19)),
    (TA_NAME, "text", (256, 96, 169, 19)),
    (YOUR_SIGN, "combo box", (32, 160, 169, 21)),
    (TA_SIGN, "combo box", (256, 160, 169, 21)),
    (START, "push button", (120, 392, 201, 49)),
    (RESULT, "list", (8, 224, 441, 156)),
]
PLACES = {name: place for name, _, place in CONTROLS}

# Seconds to wait for what should happen at once; generous, as the machine may be busy.
DEADLINE = 20.0
START_DEADLINE = 60.0

PROGRAM = PRINT_PAIRING = None  # from the command line, by run_tests
ARTIFACTS = os.path.join(os.getcwd(), "artifacts")

# Errors that only mean "not yet": the window and its accessible tree change while we look.
TRANSIENT_ERRORS = (GLib.Error, XError, LookupError)

# Stand-in URL openers (see private_desktop): one that records its calls and returns, and one that records
# them and then never returns, as a browser may when it stays open; `sleep` keeps the run's marker, so
# Program.stop still finds it.
HANGING_OPENER = RECORDING_OPENER + "exec sleep infinity\n"


def poll(probe, timeout=DEADLINE):
    """Calls probe until it returns a true value or the time is up; returns its last value and error."""
    deadline = time.monotonic() + timeout
    while True:
        value, error = None, None
        try:
            value = probe()
        except TRANSIENT_ERRORS as transient:
            error = transient
        if value or time.monotonic() > deadline:
            return value, error
        time.sleep(0.1)


def wait_for(what, probe, timeout=DEADLINE):
    """Calls probe until it returns a true value, and returns that; fails naming `what` at the deadline."""
    value, error = poll(probe, timeout)
    if not value:
        raise AssertionError(f"gave up after {timeout:.0f} s waiting for {what}"
                             + (f" (last error: {error})" if error else ""))
    return value


def wait_until_equal(test, what, read, expected, timeout=DEADLINE):
    """Polls read() until it gives expected; at the deadline fails showing the difference."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            actual = read()
        except TRANSIENT_ERRORS as error:
            actual = error
        if actual == expected or time.monotonic() > deadline:
            test.assertEqual(actual, expected, what)
            return
        time.sleep(0.1)


def print_pairing(*arguments):
    """The rows the core composes: the welcome without signs, else the result for the two signs."""
    output = subprocess.run([PRINT_PAIRING, *map(str, arguments)], check=True, capture_output=True).stdout
    return output.decode("utf-8").split("\n")[:-1]


def close_page_url():
    """The page the window hands to the desktop when it closes, as the build configured it."""
    [url] = print_pairing("--close-page-url")
    return url


# ---- Processes and the private desktop ----

def end_all_processes():
    """Ends every process this test started, politely first. Safe to call more than once."""
    private_desktop.end_all_processes()


def on_sigterm(signal_number, _frame):
    end_all_processes()
    Session.remove_files()
    os._exit(128 + signal_number)


def running_with(marker):
    """Live processes (not zombies) whose command line mentions marker."""
    found = []
    for pid in process_ids():
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as command_line:
                if marker.encode() in command_line.read():
                    found.append(pid)
        except OSError:
            pass
    return found


class Session:
    """The private desktop (X server, session bus, accessibility bus) shared by all tests of a file."""

    desktop = None
    folder = None
    env = None  # the environment of the tools and the program
    xdisplay = None
    processes = []

    @classmethod
    def start(cls):
        os.makedirs(ARTIFACTS, exist_ok=True)
        cls.desktop = PrivateDesktop("xzpd-e2e-", logs=ARTIFACTS, accessibility=True)
        cls.desktop.start()
        cls.folder, cls.env, cls.xdisplay = cls.desktop.folder, cls.desktop.env, cls.desktop.xdisplay
        cls.processes = cls.desktop.processes
        cls.desktop.use_in_this_process()  # for pyatspi and python-xlib
        # Ask the program every time, never a cache that may lag behind the window.
        pyatspi.Registry.getDesktop(0).set_cache_mask(Atspi.Cache.NONE)

    @classmethod
    def stop(cls):
        if cls.desktop:
            cls.desktop.stop()
        cls.folder = cls.xdisplay = None

    @classmethod
    def remove_files(cls):
        if cls.desktop:
            cls.desktop.remove_files()
        cls.folder = None

    @staticmethod
    def log(name):
        return os.path.join(ARTIFACTS, name + ".log")

    @classmethod
    def spawn(cls, command, log_name, **options):
        return cls.desktop.spawn(command, log_name, **options)

    @classmethod
    def spawn_and_read_line(cls, command, log_name):
        return cls.desktop.spawn_and_read_line(command, log_name)

    @classmethod
    def xdotool(cls, *arguments):
        cls.desktop.xdotool(*arguments, timeout=DEADLINE)


# ---- One run of the program ----

class Program:
    """One run of the program on Session's desktop; see the module's description for the options."""

    runs = 0

    def __init__(self, opener=RECORDING_OPENER, env=None, unset=(), path=None, wrapper=(), platform="xcb",
                 output=None, program=None, arguments=()):
        Program.runs += 1
        self.folder = os.path.join(Session.folder, f"run{Program.runs}")
        os.makedirs(self.folder)
        self.record = os.path.join(self.folder, "opened-urls")
        open(self.record, "w").close()
        self.marker = f"XZPD_E2E_RUN={self.folder}"
        self.wrapped = bool(wrapper)
        self._pid = None
        self.output_path = Session.log(output) if output else None
        self.program = program or PROGRAM

        environment = dict(Session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XZPD_E2E_RUN=self.folder)
        folders = list(path) if path is not None else environment["PATH"].split(os.pathsep)
        if opener is not None:
            opener_folder = os.path.join(self.folder, "bin")
            self.opener = install_url_opener(opener_folder, opener, self.record)
            folders.insert(0, opener_folder)
            environment.update(BROWSER=self.opener, DEFAULT_BROWSER=self.opener)
        else:
            self.opener = None
        environment["PATH"] = os.pathsep.join(folders)
        if platform is not None:
            environment["QT_QPA_PLATFORM"] = platform
        environment.update(env or {})
        for name in unset:
            environment.pop(name, None)
        self.env = environment

        log = open(self.output_path, "wb") if self.output_path else None  # None: this test's own
        try:
            self.process = subprocess.Popen([*wrapper, self.program, *arguments], env=environment,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            start_new_session=True)
        finally:
            if log:
                log.close()

    @property
    def pid(self):
        """The program's own process id, also when it runs under a wrapper."""
        if self._pid is None:
            if not self.wrapped:
                self._pid = self.process.pid
            else:
                self._pid = wait_for("the program under its wrapper", self.find_wrapped_program,
                                     START_DEADLINE)
        return self._pid

    def find_wrapped_program(self):
        for pid in descendants(self.process.pid):
            try:
                if os.readlink(f"/proc/{pid}/exe") == os.path.realpath(self.program):
                    return pid
            except OSError:
                pass
        if self.process.poll() is not None:
            raise AssertionError(f"the wrapper exited with {self.process.returncode} before the program ran")
        return None

    def wait_until_shown(self):
        self.window = wait_for("the program's window on the X server", self.find_x_window, START_DEADLINE)
        origin = Session.xdisplay.screen().root.translate_coords(self.window, 0, 0)
        self.origin = (origin.x, origin.y)
        self.frame = wait_for("the program's window in the accessible tree", self.find_frame, START_DEADLINE)
        self.controls = {name: wait_for(f"the {role} {name!r}", lambda: pyatspi.findDescendant(
            self.frame, lambda node: node is not None and self.is_control(node, name, role, place)))
            for name, role, place in CONTROLS}

    def wait_until_mapped(self):
        """Waits only for the X window, not for the accessible tree: for acting as early as a user can."""
        self.window = wait_for("the program's window on the X server", self.find_x_window, START_DEADLINE)

    def is_control(self, node, name, role, place):
        if node.getRoleName() != role:
            return False
        if role == "combo box":
            # Qt on Linux names an editable combo box after its edit text whenever that is not empty,
            # so the choosers are told apart by their place; the window test checks their names.
            return self.place(node) == place
        return node.name == name

    def stop(self):
        """Ends the program, if it still runs, and every process it started, however detached."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        left = end_processes(self.leftovers, reap_children)
        if left:
            raise RuntimeError(f"could not end the processes {left} of {self.folder}")

    def leftovers(self):
        """Live processes started from this run: the program and whatever it started."""
        return running_with_environment(self.marker)

    def find_x_window(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program exited with {self.process.returncode} before showing a window")
        pid_atom = Session.xdisplay.intern_atom("_NET_WM_PID")
        for window in Session.xdisplay.screen().root.query_tree().children:
            pid = window.get_full_property(pid_atom, Xatom.CARDINAL)
            if pid and pid.value[0] == self.pid and window.get_attributes().map_state == X.IsViewable:
                return window
        return None

    def find_frame(self):
        for application in pyatspi.Registry.getDesktop(0):
            try:
                if application is None or application.get_process_id() != self.pid:
                    continue
            except GLib.Error:  # an application that has just gone away
                continue
            return next((child for child in application if child is not None and child.name == TITLE), None)
        return None

    def output(self):
        """What the program wrote to stdout and stderr, when started with output=."""
        with open(self.output_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    # -- reading, as a screen reader does --

    def control(self, name):
        return self.controls[name]

    def place(self, node):
        """Where the node is, in window-client coordinates (x, y, width, height)."""
        box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
        return (box.x - self.origin[0], box.y - self.origin[1], box.width, box.height)

    @staticmethod
    def text_of(node):
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))

    def result_rows(self):
        return [row for row in self.control(RESULT) if row is not None and row.getRoleName() == "list item"]

    def result_texts(self):
        return [row.name for row in self.result_rows()]

    def chooser_entries(self, chooser):
        entries = pyatspi.findDescendant(self.control(chooser), lambda node: node.getRoleName() == "list")
        return [entry.name for entry in entries if entry.getRoleName() == "list item"]

    def chooser_edit(self, chooser):
        edit = next((child for child in self.control(chooser) if child.getRoleName() == "text"), None)
        if edit is None:
            raise AssertionError(f"the chooser {chooser} has no edit field")
        return edit

    def opened_urls(self):
        """The stand-in URL opener's calls so far, each as its list of arguments."""
        return opened_urls(self.record)

    def screenshot(self, file_name):
        geometry = self.window.get_geometry()
        shot = Screenshot(Session.xdisplay, self.origin, (geometry.width, geometry.height))
        shot.save(os.path.join(ARTIFACTS, file_name))
        return shot

    # -- acting, as a user does --

    def click(self, name, x_offset=None):
        """Clicks the control at its vertical middle, x_offset pixels from its left edge (default: centre)."""
        x, y, width, height = PLACES[name]
        x += width // 2 if x_offset is None else x_offset
        y += height // 2
        target = (self.origin[0] + x, self.origin[1] + y)
        pointer = Session.xdisplay.screen().root.query_pointer()
        if (pointer.root_x, pointer.root_y) == target:
            # Left there by the run before; a synced move to where the pointer already is waits ~15 s.
            Session.xdotool("click", "1")
        else:
            Session.xdotool("mousemove", "--sync", *target, "click", "1")

    def press(self, *keys):
        Session.xdotool("key", "--delay", "40", *keys)

    def type(self, text):
        Session.xdotool("type", "--delay", "40", text)

    def send_close_request(self, times=1):
        """What a window manager sends when the user clicks the window's close button. Returns the
        time.monotonic() at which the requests went to the server."""
        return Session.desktop.send_close_request(self.window, times)

    def wait_for_exit(self, since, timeout=DEADLINE):
        """Waits until the program (or its wrapper) has exited, at most `timeout` seconds. Returns its exit
        code (None if it still runs) and the seconds from `since` (a time.monotonic()) to its exit."""
        # The kernel wakes us when the process ends, so the time measured is not stretched by polling.
        try:
            descriptor = os.pidfd_open(self.process.pid)
        except ProcessLookupError:  # ended and reaped already
            return self.process.wait(), time.monotonic() - since
        try:
            waiter = select.poll()
            waiter.register(descriptor, select.POLLIN)
            exited = waiter.poll(max(0.0, since + timeout - time.monotonic()) * 1000)
            ended = time.monotonic()
        finally:
            os.close(descriptor)
        return (self.process.wait() if exited else None), ended - since


# ---- Running a test file ----

def run_tests(usage):
    """The main of a test file: PROGRAM PRINT_PAIRING [unittest options] from the command line."""
    global PROGRAM, PRINT_PAIRING
    if len(sys.argv) < 3:
        sys.exit(usage)
    PROGRAM, PRINT_PAIRING = (os.path.abspath(path) for path in sys.argv[1:3])
    started = time.monotonic()
    become_subreaper()
    signal.signal(signal.SIGTERM, on_sigterm)
    atexit.register(Session.remove_files)
    atexit.register(end_all_processes)
    try:
        result = unittest.main(argv=[sys.argv[0], *sys.argv[3:]], exit=False, verbosity=2).result
    finally:
        end_all_processes()
        Session.remove_files()
        print(f"end-to-end test {os.path.basename(sys.argv[0])} took {time.monotonic() - started:.1f} s",
              flush=True)
    sys.exit(0 if result.wasSuccessful() else 1)
