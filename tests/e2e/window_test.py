#!/usr/bin/python3
"""End-to-end test of 星座配对: runs the built program on a private X server, gives it real mouse and
keyboard input with xdotool, and reads the window through AT-SPI the way a screen reader does.

Usage: window_test.py PROGRAM PRINT_PAIRING [unittest options, e.g. WindowTest.test_close_...]
PRINT_PAIRING prints the rows the core composes, so that no reading text is copied into this file.
Screenshots and server logs go to ./artifacts/ (CTest runs this in the build folder of tests/e2e).
Needs Debian's Python with python3-pyatspi and python3-xlib, Xvfb, xdotool, dbus-daemon, dbus-send and
at-spi2-core (scripts/deps test installs them).
"""

import atexit
import ctypes
import glob
import os
import shutil
import signal
import stat
import string
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

import pyatspi  # reaches the accessibility bus only when first asked for the desktop
from gi.repository import Atspi, GLib
from Xlib import X, Xatom, display, protocol
from Xlib.error import XError

TITLE = "星座配对"
CLIENT_POSITION = (192, 114)
CLIENT_SIZE = (457, 446)
SITE_URL = "http://xingzuo.example.com/suanming/index.asp?xzpd"
CHOOSER_PROMPT = "选择"

# Both sign choosers list these, in this order.
SIGNS = [
    "水瓶座  1月21日-2月19日",
    "双鱼座  2月20日-3月20日",
    "白羊座  3月21日-4月19日",
    "金牛座  4月20日-5月20日",
    "双子座  5月21日-6月21日",
    "巨蟹座  6月21日-7月22日",
    "狮子座  7月23日-8月22日",
    "处女座  8月23日-9月22日",
    "天枰座  9月23日-10月22日",
    "天蝎座  10月23日-11月21日",
    "射手座  11月22日-12月21日",
    "摩羯座  12月22日-1月20日",
]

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
ROW_HEIGHT = 17  # the result rows start 1 px below the list's top

# Spots of the window at the start that no text or child control covers, and their colours.
COLOURS = [
    ("result list, below its rows", (228, 354), (192, 220, 192)),
    ("left group box, left of its labels", (20, 192), (0, 128, 128)),
    ("right group box, left of its labels", (244, 192), (0, 128, 128)),
]

# One session with the window: the signs chosen when the start button is pressed (indexes into SIGNS,
# -1 for nothing chosen). The result must be what the core composes for that pair. The choosers keep
# their choice from one step to the next, as they do in the window.
RESULT_STEPS = [
    ("press start with nothing chosen", -1, -1),
    ("choose Aquarius for yourself", 0, -1),
    ("choose Leo for TA", 0, 6),
    ("press start again with the same pair", 0, 6),
    ("change your own sign to Pisces", 1, 6),
]

# Seconds to wait for what should happen at once; generous, as the machine may be busy.
DEADLINE = 20.0
START_DEADLINE = 60.0

PROGRAM = PRINT_PAIRING = None  # from the command line
ARTIFACTS = os.path.join(os.getcwd(), "artifacts")

# Errors that only mean "not yet": the window and its accessible tree change while we look.
TRANSIENT_ERRORS = (GLib.Error, XError, LookupError)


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


def print_pairing(*signs):
    """The rows the core composes: the welcome without signs, else the result for the two signs."""
    output = subprocess.run([PRINT_PAIRING, *map(str, signs)], check=True, capture_output=True).stdout
    return output.decode("utf-8").split("\n")[:-1]


# ---- Processes: all that this test starts stays its descendant and ends when it ends ----

def become_subreaper():
    """Orphans (the URL opener that the program starts detached, the registry daemon) become our
    children instead of init's, so the clean-up finds them, and so does CTest when it kills the tree."""
    PR_SET_CHILD_SUBREAPER = 36
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def descendants():
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as process_status:
                    parent = int(process_status.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [os.getpid()]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def reap():
    try:
        while os.waitpid(-1, os.WNOHANG)[0] > 0:
            pass
    except ChildProcessError:
        pass


def end_all_processes():
    """Ends every process this test started, politely first. Safe to call more than once."""
    for signal_number in (signal.SIGTERM, signal.SIGKILL):
        for pid in descendants():
            try:
                os.kill(pid, signal_number)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 5
        while True:
            reap()
            if not descendants():
                return
            if time.monotonic() > deadline:
                break
            time.sleep(0.05)


def on_sigterm(signal_number, _frame):
    end_all_processes()
    Session.remove_files()
    os._exit(128 + signal_number)


FOLDER_PREFIX = "xzpd-e2e-"


def remove_folders_of_killed_runs():
    """A run killed outright (CTest's timeout does that) cannot remove its temporary folder; the next does."""
    for folder in glob.glob(os.path.join(tempfile.gettempdir(), FOLDER_PREFIX + "*")):
        try:
            with open(os.path.join(folder, "owner")) as owner:
                os.kill(int(owner.read()), 0)
        except ProcessLookupError:
            shutil.rmtree(folder, ignore_errors=True)
        except (OSError, ValueError):
            pass  # not ours to judge: unreadable, or its owner still runs


def running_with(marker):
    """Live processes (not zombies) whose command line mentions marker."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as command_line:
                    if marker.encode() in command_line.read():
                        found.append(int(entry))
            except OSError:
                pass
    return found


# ---- The private desktop: X server, session bus, accessibility bus ----

# A session bus that starts no services of its own: nothing installed on the machine (a portal that
# opens URLs, say) can be started through it behind the test's back.
SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Session:
    """A private X server with its own session bus and accessibility bus, shared by all tests."""

    folder = None
    env = None  # the environment of the tools and the program
    xdisplay = None
    processes = []

    @classmethod
    def start(cls):
        for tool in ("Xvfb", "xdotool", "dbus-daemon", "dbus-send", "/usr/libexec/at-spi-bus-launcher"):
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is missing (scripts/deps test installs it)")
        remove_folders_of_killed_runs()
        cls.folder = tempfile.mkdtemp(prefix=FOLDER_PREFIX)
        with open(os.path.join(cls.folder, "owner"), "w") as owner:
            owner.write(str(os.getpid()))
        for sub in ("home", "runtime", "config", "bus"):
            os.makedirs(os.path.join(cls.folder, sub), mode=0o700)
        os.makedirs(ARTIFACTS, exist_ok=True)

        x_display = ":" + cls.spawn_and_read_line(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24", "-dpi", "96", "-nolisten", "tcp",
             "-noreset"], "xvfb")
        bus_config = os.path.join(cls.folder, "bus", "session.conf")
        with open(bus_config, "w") as config:
            config.write(SESSION_BUS_CONFIG.format(folder=os.path.join(cls.folder, "bus")))
        bus_address = cls.spawn_and_read_line(
            ["dbus-daemon", f"--config-file={bus_config}", "--nofork", "--print-address={fd}"], "dbus")

        # Only what the program needs: nothing of the desktop this test runs in may leak in (its URL
        # opener, theme plugin or accessibility bus).
        cls.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "DISPLAY": x_display,
            "DBUS_SESSION_BUS_ADDRESS": bus_address,
            "HOME": os.path.join(cls.folder, "home"),
            "XDG_RUNTIME_DIR": os.path.join(cls.folder, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(cls.folder, "config"),
        }
        for name in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                     "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER", "BROWSER", "DEFAULT_BROWSER"):
            os.environ.pop(name, None)
        os.environ.update(cls.env)  # for pyatspi and python-xlib in this process

        cls.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "at-spi", env=cls.env)
        def launcher_is_up():
            reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    "string:org.a11y.Bus"], env=cls.env, capture_output=True, text=True)
            return reply.stdout.strip().endswith("true")

        wait_for("the accessibility bus launcher on the session bus", launcher_is_up, START_DEADLINE)

        cls.xdisplay = display.Display(x_display)
        # Ask the program every time, never a cache that may lag behind the window.
        pyatspi.Registry.getDesktop(0).set_cache_mask(Atspi.Cache.NONE)

    @classmethod
    def stop(cls):
        if cls.xdisplay:
            cls.xdisplay.close()
            cls.xdisplay = None
        end_all_processes()
        for process in cls.processes:
            process.poll()  # ended and reaped already; this only settles its status
        cls.processes.clear()
        cls.remove_files()

    @classmethod
    def remove_files(cls):
        if cls.folder:
            shutil.rmtree(cls.folder, ignore_errors=True)
            cls.folder = None

    @staticmethod
    def log(name):
        return os.path.join(ARTIFACTS, name + ".log")

    @classmethod
    def spawn(cls, command, log_name, **options):
        with open(cls.log(log_name), "wb") as log:
            cls.processes.append(subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                                  start_new_session=True, **options))

    @classmethod
    def spawn_and_read_line(cls, command, log_name):
        """Starts a server that writes where to reach it to the file descriptor given in place of {fd}."""
        read_end, write_end = os.pipe()
        cls.spawn([part.replace("{fd}", str(write_end)) for part in command], log_name, pass_fds=[write_end])
        os.close(write_end)
        with os.fdopen(read_end, "rb") as announcement:
            line = announcement.readline().decode().strip()
        if not line:
            raise RuntimeError(f"{command[0]} did not start; see {cls.log(log_name)}")
        return line

    @classmethod
    def xdotool(cls, *arguments):
        subprocess.run(["xdotool", *map(str, arguments)], env=cls.env, check=True, timeout=DEADLINE)


# ---- One run of the program ----

class Program:
    """The program, with a stand-in URL opener first on its PATH that records each call and opens nothing."""

    runs = 0

    def __init__(self):
        Program.runs += 1
        self.folder = os.path.join(Session.folder, f"run{Program.runs}")
        opener_folder = os.path.join(self.folder, "bin")
        os.makedirs(opener_folder)
        self.record = os.path.join(self.folder, "opened-urls")
        open(self.record, "w").close()
        opener = os.path.join(opener_folder, "xdg-open")
        with open(opener, "w") as script:
            # One line a call, the arguments separated by the unit separator; one write, so calls don't mix.
            script.write("#!/bin/sh\n"
                         "line=$(printf '%s\\037' \"$@\")\n"
                         f"printf '%s\\n' \"$line\" >> '{self.record}'\n")
        os.chmod(opener, stat.S_IRWXU)

        env = dict(Session.env, PATH=opener_folder + os.pathsep + Session.env["PATH"],
                   BROWSER=opener, DEFAULT_BROWSER=opener,
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = subprocess.Popen([PROGRAM], env=env, stdin=subprocess.DEVNULL, start_new_session=True)

    def wait_until_shown(self):
        self.window = wait_for("the program's window on the X server", self.find_x_window, START_DEADLINE)
        origin = Session.xdisplay.screen().root.translate_coords(self.window, 0, 0)
        self.origin = (origin.x, origin.y)
        self.frame = wait_for("the program's window in the accessible tree", self.find_frame, START_DEADLINE)
        self.controls = {name: wait_for(f"the {role} {name!r}", lambda: pyatspi.findDescendant(
            self.frame, lambda node: node is not None and self.is_control(node, name, role, place)))
            for name, role, place in CONTROLS}

    def is_control(self, node, name, role, place):
        if node.getRoleName() != role:
            return False
        if role == "combo box":
            # Qt on Linux names an editable combo box after its edit text whenever that is not empty,
            # so the choosers are told apart by their place; the start test checks their names.
            return self.place(node) == place
        return node.name == name

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def find_x_window(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program exited with {self.process.returncode} before showing a window")
        pid_atom = Session.xdisplay.intern_atom("_NET_WM_PID")
        for window in Session.xdisplay.screen().root.query_tree().children:
            pid = window.get_full_property(pid_atom, Xatom.CARDINAL)
            if pid and pid.value[0] == self.process.pid and window.get_attributes().map_state == X.IsViewable:
                return window
        return None

    def find_frame(self):
        for application in pyatspi.Registry.getDesktop(0):
            try:
                if application is None or application.get_process_id() != self.process.pid:
                    continue
            except GLib.Error:  # an application that has just gone away
                continue
            return next((child for child in application if child is not None and child.name == TITLE), None)
        return None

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
        with open(self.record, encoding="utf-8") as record:
            return [line.split("\x1f")[:-1] for line in record.read().splitlines()]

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
        Session.xdotool("mousemove", "--sync", self.origin[0] + x, self.origin[1] + y, "click", "1")

    def press(self, *keys):
        Session.xdotool("key", "--delay", "40", *keys)

    def type(self, text):
        Session.xdotool("type", "--delay", "40", text)

    def send_close_request(self, times=1):
        """What a window manager sends when the user clicks the window's close button."""
        protocols = Session.xdisplay.intern_atom("WM_PROTOCOLS")
        delete = Session.xdisplay.intern_atom("WM_DELETE_WINDOW")
        for _ in range(times):
            message = protocol.event.ClientMessage(window=self.window, client_type=protocols,
                                                   data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            self.window.send_event(message, event_mask=X.NoEventMask)
        Session.xdisplay.flush()


class Screenshot:
    """A rectangle of the X screen as RGB, saved as PNG."""

    def __init__(self, xdisplay, position, size):
        self.width, self.height = size
        image = xdisplay.screen().root.get_image(position[0], position[1], self.width, self.height,
                                                 X.ZPixmap, 0xFFFFFFFF)
        if (image.depth != 24 or xdisplay.display.info.image_byte_order != X.LSBFirst
                or len(image.data) != self.width * self.height * 4):
            raise RuntimeError("expected a 24-bit little-endian screen with 4 bytes a pixel")
        pixels = bytearray(self.width * self.height * 3)  # the server's order is blue, green, red, unused
        pixels[0::3] = image.data[2::4]
        pixels[1::3] = image.data[1::4]
        pixels[2::3] = image.data[0::4]
        self.pixels = bytes(pixels)

    def pixel(self, x, y):
        start = (y * self.width + x) * 3
        return tuple(self.pixels[start:start + 3])

    def save(self, path):
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        stride = self.width * 3
        rows = b"".join(b"\0" + self.pixels[y * stride:(y + 1) * stride] for y in range(self.height))
        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n"
                      + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                      + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


# ---- The tests ----

def setUpModule():
    Session.start()


def tearDownModule():
    Session.stop()


class WindowTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.program = Program()
        self.addCleanup(self.program.stop)
        self.program.wait_until_shown()

    def test_window_opens_with_welcome_and_nothing_chosen(self):
        program = self.program
        title = program.window.get_full_property(Session.xdisplay.intern_atom("_NET_WM_NAME"),
                                                 Session.xdisplay.intern_atom("UTF8_STRING"))
        self.assertEqual(title.value.decode("utf-8") if title else None, TITLE, "window caption")
        geometry = program.window.get_geometry()
        self.assertEqual((geometry.width, geometry.height), CLIENT_SIZE, "client area")
        self.assertEqual(program.origin, CLIENT_POSITION, "window position")

        for name, role, place in CONTROLS:
            self.assertEqual(program.place(program.control(name)), place, f"place of the {role} {name}")

        for chooser in (YOUR_SIGN, TA_SIGN):
            with self.subTest(chooser=chooser):
                self.assertEqual(program.chooser_entries(chooser), SIGNS, "entries")
                edit = program.chooser_edit(chooser)
                shown = program.text_of(edit)
                self.assertEqual(program.control(chooser).name, shown or chooser,
                                 "name: its accessible name, or what its edit field shows")
                # The prompt is either the edit's text or its placeholder, which AT-SPI gives as description.
                self.assertIn(CHOOSER_PROMPT, (shown, edit.description), "prompt in the edit field")
                self.assertIn(shown, ("", CHOOSER_PROMPT), "edit text with nothing chosen")

        wait_until_equal(self, "welcome rows", program.result_texts, print_pairing())
        list_top = PLACES[RESULT][1]
        for index, row in enumerate(program.result_rows()):
            _, y, _, height = program.place(row)
            self.assertEqual(height, ROW_HEIGHT, f"height of row {index}")
            self.assertLessEqual(abs(y - (list_top + 1 + index * ROW_HEIGHT)), 1, f"top of row {index}")

        # Polled: the window may not be painted yet although its accessible tree is complete.
        expected = [colour for _, _, colour in COLOURS]
        deadline = time.monotonic() + DEADLINE
        while True:
            shot = program.screenshot("start.png")
            colours = [shot.pixel(x, y) for _, (x, y), _ in COLOURS]
            if colours == expected or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        for (what, (x, y), colour), actual in zip(COLOURS, colours):
            self.assertEqual(actual, colour, f"colour of the {what} at {x},{y} (see artifacts/start.png)")

    def test_result_follows_the_chosen_signs(self):
        program = self.program
        chosen = {YOUR_SIGN: -1, TA_SIGN: -1}
        typed = ""
        # Each step builds on the one before, so the first failing step ends the test.
        for step, your_sign, ta_sign in RESULT_STEPS:
            for chooser, sign in ((YOUR_SIGN, your_sign), (TA_SIGN, ta_sign)):
                if sign != chosen[chooser]:
                    self.choose(step, chooser, chosen[chooser], sign)
                    chosen[chooser] = sign
            program.click(START)
            # Input is handled in order: once a letter typed after the click shows in a name field,
            # the click has been handled too, even when the result looks the same as before.
            typed += string.ascii_lowercase[len(typed)]
            program.click(YOUR_NAME)
            program.type(typed[-1])
            name_field = program.control(YOUR_NAME)
            wait_until_equal(self, f"{step}: letters typed into the name field",
                             lambda: program.text_of(name_field), typed)
            wait_until_equal(self, f"{step}: result rows for signs {your_sign}, {ta_sign}",
                             program.result_texts, print_pairing(your_sign, ta_sign))
            if (your_sign, ta_sign) == (0, 6):
                program.screenshot("reading.png")

    def choose(self, step, chooser, current, wanted):
        """Clicks into the chooser's edit field and steps to the wanted entry with the arrow keys."""
        self.assertGreaterEqual(wanted, 0, f"{step}: a choice cannot be taken back")
        self.program.click(chooser, x_offset=40)
        steps = wanted - current
        self.program.press(*(["Down"] * steps if steps > 0 else ["Up"] * -steps))
        edit = self.program.chooser_edit(chooser)
        wait_until_equal(self, f"{step}: {chooser} after stepping to entry {wanted}",
                         lambda: self.program.text_of(edit), SIGNS[wanted])

    def test_close_hands_the_site_to_the_desktop_once(self):
        program = self.program
        self.assertIn(Session.xdisplay.intern_atom("WM_DELETE_WINDOW"), program.window.get_wm_protocols(),
                      "the window takes a window manager's close request")
        self.assertEqual(program.opened_urls(), [], "URLs opened before the close")

        program.send_close_request(times=2)  # a user who clicks the close button twice in a row
        try:
            exit_code = program.process.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            self.fail(f"the program still runs {DEADLINE:.0f} s after the close request")
        self.assertEqual(exit_code, 0, "exit code")

        # Any opener was started before the program exited; wait until it has written its record.
        poll(lambda: program.opened_urls() and not running_with(program.folder))
        self.assertEqual(program.opened_urls(), [[SITE_URL]], "calls of xdg-open")


def main():
    global PROGRAM, PRINT_PAIRING
    if len(sys.argv) < 3:
        sys.exit(__doc__)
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
        print(f"end-to-end test took {time.monotonic() - started:.1f} s", flush=True)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
