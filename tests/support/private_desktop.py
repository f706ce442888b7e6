"""A private desktop for the tests and benchmarks that run the real program: an X server (Xvfb), a session
bus that starts no services, and, on request, the accessibility bus; ending every process started on it,
however detached, pass or fail. The end-to-end tests, the Windows tests under Wine and the start-up and
click benchmarks all start theirs here.

    desktop = PrivateDesktop("xzpd-e2e-", logs=ARTIFACTS, accessibility=True)
    desktop.start()
    ... desktop.env, desktop.xdisplay, desktop.xdotool("key", "Tab"), desktop.spawn([...], "name") ...
    desktop.stop()

or as a context manager. Call become_subreaper() first, once, in the main process.

Needs Debian's Python with python3-xlib, Xvfb and dbus-daemon; xdotool for xdotool(), and at-spi2-core for
the accessibility bus (scripts/deps installs them all).
"""

import ctypes
import glob
import os
import shutil
import signal
import stat
import struct
import subprocess
import tempfile
import time
import zlib

from Xlib import X, display, protocol

# Seconds to wait for a server to come up; generous, as the machine may be busy.
START_DEADLINE = 60.0

ACCESSIBILITY_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


# ---- Processes: everything started here stays a descendant of this process and ends with it ----

def become_subreaper():
    """Orphans (a URL opener the program starts detached, the accessibility registry, Wine's server)
    become our children instead of init's, so the clean-up finds them, and so does CTest when it kills
    the tree."""
    PR_SET_CHILD_SUBREAPER = 36
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def process_ids():
    return [int(entry) for entry in os.listdir("/proc") if entry.isdigit()]


def parent_of(pid):
    with open(f"/proc/{pid}/stat") as process_status:
        return int(process_status.read().rsplit(")", 1)[1].split()[1])


def descendants(root=None):
    """Process ids of root's descendants (default: this process's), zombies included."""
    children = {}
    for pid in process_ids():
        try:
            children.setdefault(parent_of(pid), []).append(pid)
        except (OSError, IndexError, ValueError):
            continue
    found, todo = [], [os.getpid() if root is None else root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def reap():
    """Collects ended children that nobody waits for."""
    try:
        while os.waitpid(-1, os.WNOHANG)[0] > 0:
            pass
    except ChildProcessError:
        pass


def reap_children(pids):
    for pid in pids:
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass  # not our child (its parent reaps it) or reaped already


def end_processes(find, reap_ended):
    """Ends the processes find() lists, politely first, until it lists none; reap_ended(pids) collects
    the ended ones that are our children. Returns the ids it could not end."""
    for signal_number in (signal.SIGTERM, signal.SIGKILL):
        deadline = time.monotonic() + 5
        sent = set()
        while True:
            pids = find()
            for pid in set(pids) - sent:
                try:
                    os.kill(pid, signal_number)
                except ProcessLookupError:
                    pass
                sent.add(pid)
            reap_ended(sent)
            if not find():
                return []
            if time.monotonic() > deadline:
                break
            time.sleep(0.05)
    return find()


def end_all_processes():
    """Ends every process this process started, politely first. Safe to call more than once."""
    end_processes(descendants, lambda _pids: reap())


def running_with_environment(entry):
    """Live processes (not zombies, whose environment reads empty) started with `NAME=value` entry."""
    wanted = entry.encode()
    found = []
    for pid in process_ids():
        try:
            with open(f"/proc/{pid}/environ", "rb") as environment:
                if wanted in environment.read().split(b"\0"):
                    found.append(pid)
        except OSError:
            pass
    return found


def remove_folders_of_killed_runs(prefix):
    """A run killed outright (CTest's timeout does that) cannot remove its temporary folder; the next does."""
    for folder in glob.glob(os.path.join(tempfile.gettempdir(), prefix + "*")):
        try:
            with open(os.path.join(folder, "owner")) as owner:
                os.kill(int(owner.read()), 0)
        except ProcessLookupError:
            shutil.rmtree(folder, ignore_errors=True)
        except (OSError, ValueError):
            pass  # not ours to judge: unreadable, or its owner still runs


# ---- A stand-in for the desktop's URL opener ----

# Records each call on a line of the file {record}: the arguments separated by the unit separator, in one
# write so that calls don't mix.
RECORDING_OPENER = """#!/bin/sh
line=$(printf '%s\\037' "$@")
printf '%s\\n' "$line" >> '{record}'
"""
# Opens nothing and records nothing.
NULL_OPENER = "#!/bin/sh\n# Stands in for the desktop's URL opener: opens nothing.\nexit 0\n"


def install_url_opener(folder, script, record=""):
    """Writes script as folder/xdg-open ({record} in it naming the record file); returns its path."""
    os.makedirs(folder, exist_ok=True)
    opener = os.path.join(folder, "xdg-open")
    with open(opener, "w") as file:
        file.write(script.replace("{record}", record))
    os.chmod(opener, stat.S_IRWXU)
    return opener


def opened_urls(record):
    """A recording opener's calls so far, each as its list of arguments."""
    with open(record, encoding="utf-8") as lines:
        return [line.split("\x1f")[:-1] for line in lines.read().splitlines()]


# ---- The desktop ----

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

# What the desktop this process runs in may set and that must not reach the programs on the private one.
OUTSIDE_DESKTOP_VARIABLES = ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER", "BROWSER", "DEFAULT_BROWSER")


class PrivateDesktop:
    """An X server (1024x768, 24 bits, 96 dpi) with its own session bus and, if asked, the accessibility
    bus. `env` is the environment the programs start from: the tools' PATH, LANG=C.UTF-8, DISPLAY, the
    session bus, and HOME, XDG_RUNTIME_DIR and XDG_CONFIG_HOME in the desktop's own temporary `folder`;
    nothing of the desktop this process runs in. The servers' logs go to `logs` (default: the folder)."""

    def __init__(self, folder_prefix, logs=None, accessibility=False):
        self.folder_prefix = folder_prefix
        self.logs = logs
        self.accessibility = accessibility
        self.folder = None
        self.env = None
        self.xdisplay = None
        self.processes = []

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *_):
        self.stop()

    def start(self):
        tools = ["Xvfb", "dbus-daemon"] + (["dbus-send", ACCESSIBILITY_LAUNCHER] if self.accessibility else [])
        for tool in tools:
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is missing (scripts/deps installs it)")
        remove_folders_of_killed_runs(self.folder_prefix)
        self.folder = tempfile.mkdtemp(prefix=self.folder_prefix)
        with open(os.path.join(self.folder, "owner"), "w") as owner:
            owner.write(str(os.getpid()))
        for sub in ("home", "runtime", "config", "bus"):
            os.makedirs(os.path.join(self.folder, sub), mode=0o700)
        self.logs = self.logs or self.folder
        os.makedirs(self.logs, exist_ok=True)
        try:
            self._start_servers()
        except BaseException:
            self.stop()
            raise

    def _start_servers(self):
        x_display = ":" + self.spawn_and_read_line(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24", "-dpi", "96", "-nolisten", "tcp",
             "-noreset"], "xvfb")
        bus_config = os.path.join(self.folder, "bus", "session.conf")
        with open(bus_config, "w") as config:
            config.write(SESSION_BUS_CONFIG.format(folder=os.path.join(self.folder, "bus")))
        bus_address = self.spawn_and_read_line(
            ["dbus-daemon", f"--config-file={bus_config}", "--nofork", "--print-address={fd}"], "dbus")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "DISPLAY": x_display,
            "DBUS_SESSION_BUS_ADDRESS": bus_address,
            "HOME": os.path.join(self.folder, "home"),
            "XDG_RUNTIME_DIR": os.path.join(self.folder, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
        }
        if self.accessibility:
            self.spawn([ACCESSIBILITY_LAUNCHER, "--launch-immediately"], "at-spi", env=self.env)
            self._wait_for_accessibility_bus()
        self.xdisplay = display.Display(x_display)

    def _wait_for_accessibility_bus(self):
        deadline = time.monotonic() + START_DEADLINE
        while True:
            reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    "string:org.a11y.Bus"], env=self.env, capture_output=True, text=True)
            if reply.stdout.strip().endswith("true"):
                return
            if time.monotonic() > deadline:
                raise RuntimeError("the accessibility bus launcher did not come up on the session bus; see "
                                   + self.log("at-spi"))
            time.sleep(0.1)

    def stop(self):
        """Ends the servers and every process started from this process, and removes the folder."""
        if self.xdisplay:
            self.xdisplay.close()
            self.xdisplay = None
        end_all_processes()
        for process in self.processes:
            process.poll()  # ended and reaped already; this only settles its status
        self.processes.clear()
        self.remove_files()

    def remove_files(self):
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def log(self, name):
        return os.path.join(self.logs, name + ".log")

    def spawn(self, command, log_name, **options):
        """Starts a process in a session of its own, its output in the log log_name; returns it."""
        with open(self.log(log_name), "ab") as log:
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                       start_new_session=True, **options)
        self.processes.append(process)
        return process

    def spawn_and_read_line(self, command, log_name):
        """Starts a server that writes where to reach it to the file descriptor given in place of {fd}."""
        read_end, write_end = os.pipe()
        self.spawn([part.replace("{fd}", str(write_end)) for part in command], log_name, pass_fds=[write_end])
        os.close(write_end)
        with os.fdopen(read_end, "rb") as announcement:
            line = announcement.readline().decode().strip()
        if not line:
            raise RuntimeError(f"{command[0]} did not start; see {self.log(log_name)}")
        return line

    def use_in_this_process(self):
        """Points this process's own X and D-Bus clients (python-xlib, pyatspi) at the private desktop."""
        for name in OUTSIDE_DESKTOP_VARIABLES:
            os.environ.pop(name, None)
        os.environ.update(self.env)

    def xdotool(self, *arguments, timeout=20.0):
        subprocess.run(["xdotool", *map(str, arguments)], env=self.env, check=True, timeout=timeout)

    def send_close_request(self, window, times=1):
        """What a window manager sends when the user clicks the window's close button. Returns the
        time.monotonic() at which the requests went to the server."""
        protocols = self.xdisplay.intern_atom("WM_PROTOCOLS")
        delete = self.xdisplay.intern_atom("WM_DELETE_WINDOW")
        for _ in range(times):
            message = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                   data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(message, event_mask=X.NoEventMask)
        sent = time.monotonic()
        self.xdisplay.flush()
        return sent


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
