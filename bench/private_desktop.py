"""What the start-up and click benchmarks share: a private X server and session bus, a stand-in xdg-open
that opens nothing, starting a program and watching its window's paints through the X DAMAGE extension,
and ending every process the benchmark started, however it ends.

Needs Debian's Python with python3-xlib, Xvfb and dbus-daemon (scripts/deps bench installs them).
"""

import ctypes
import os
import select
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

from Xlib import X, display, protocol
from Xlib.ext import damage

# Where the program puts its window, and the client size every measured window has.
CLIENT_POSITION = (192, 114)
CLIENT_SIZE = (457, 446)

# Seconds to wait for what should take a fraction of one; generous, as the machine may be busy.
DEADLINE = 20.0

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


def median_and_range(values):
    return statistics.median(values), min(values), max(values)


# ---- Processes: everything started here stays a descendant of this process and ends with it ----

def become_subreaper():
    """The stand-in xdg-open, which the program starts detached, becomes our child rather than init's."""
    PR_SET_CHILD_SUBREAPER = 36
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def descendants():
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as status:
                    parent = int(status.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [os.getpid()]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def reap_finished():
    """Collects ended children that nobody waits for (the stand-in opener)."""
    try:
        while os.waitpid(-1, os.WNOHANG)[0] > 0:
            pass
    except ChildProcessError:
        pass


def end_all_processes():
    for signal_number in (signal.SIGTERM, signal.SIGKILL):
        for pid in descendants():
            try:
                os.kill(pid, signal_number)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 5
        while True:
            reap_finished()
            if not descendants():
                return
            if time.monotonic() > deadline:
                break
            time.sleep(0.02)


def _exit_on_signal(signal_number, _frame):
    raise SystemExit(128 + signal_number)


# ---- The private desktop ----

class PrivateDesktop:
    """A private X server with its own session bus; use as a context manager. Nothing of the desktop
    the benchmark runs in (its URL opener, theme plugin, accessibility bus) reaches the programs."""

    def __enter__(self):
        for tool in ("Xvfb", "dbus-daemon"):
            if not shutil.which(tool):
                raise SystemExit(f"{tool} is missing (scripts/deps bench installs it)")
        become_subreaper()
        signal.signal(signal.SIGTERM, _exit_on_signal)
        signal.signal(signal.SIGHUP, _exit_on_signal)
        self.folder = tempfile.mkdtemp(prefix="xzpd-bench-")
        for sub in ("home", "runtime", "config", "bus", "bin", "logs"):
            os.makedirs(os.path.join(self.folder, sub), mode=0o700)
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        opener = os.path.join(self.folder, "bin", "xdg-open")
        with open(opener, "w") as script:
            script.write("#!/bin/sh\n# Stands in for the desktop's URL opener: opens nothing.\nexit 0\n")
        os.chmod(opener, 0o755)

        x_display = ":" + self._spawn_and_read_line(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24", "-dpi", "96", "-nolisten", "tcp",
             "-noreset"], "xvfb")
        bus_config = os.path.join(self.folder, "bus", "session.conf")
        with open(bus_config, "w") as config:
            config.write(SESSION_BUS_CONFIG.format(folder=os.path.join(self.folder, "bus")))
        bus_address = self._spawn_and_read_line(
            ["dbus-daemon", f"--config-file={bus_config}", "--nofork", "--print-address={fd}"], "dbus")
        self.env = {
            "PATH": os.path.join(self.folder, "bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "DISPLAY": x_display,
            "DBUS_SESSION_BUS_ADDRESS": bus_address,
            "HOME": os.path.join(self.folder, "home"),
            "XDG_RUNTIME_DIR": os.path.join(self.folder, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
        }
        self.display = display.Display(x_display)
        if not self.display.has_extension("DAMAGE"):
            raise SystemExit("the X server has no DAMAGE extension")
        self.display.damage_query_version()
        # A window may be gone before the damage object for it is made; that is no error for us.
        self.display.set_error_handler(lambda *_: None)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def __exit__(self, *_):
        if getattr(self, "display", None):
            self.display.close()
            self.display = None
        end_all_processes()
        shutil.rmtree(self.folder, ignore_errors=True)

    def log(self, name):
        return os.path.join(self.folder, "logs", name + ".log")

    def _spawn_and_read_line(self, command, log_name):
        """Starts a server that writes where to reach it to the file descriptor given in place of {fd}."""
        read_end, write_end = os.pipe()
        with open(self.log(log_name), "wb") as log:
            subprocess.Popen([part.replace("{fd}", str(write_end)) for part in command],
                             stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=[write_end],
                             start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as announcement:
            line = announcement.readline().decode().strip()
        if not line:
            raise SystemExit(f"{command[0]} did not start")
        return line

    # -- X events --

    def next_event(self, deadline):
        """The next X event, or None once the monotonic clock passes deadline."""
        while not self.display.pending_events():
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            select.select([self.display], [], [], remaining)
        return self.display.next_event()

    def drain_events(self, seconds):
        """Reads and drops the events of the next few seconds (the program settles meanwhile)."""
        deadline = time.monotonic() + seconds
        while self.next_event(deadline) is not None:
            pass

    def send_close_request(self, window):
        """What a window manager sends when the user clicks the window's close button."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        message = protocol.event.ClientMessage(window=window, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.display.flush()


class Run:
    """One run of a program on the private desktop, from exec to exit."""

    def __init__(self, desktop, program, name, damage_level=damage.DamageReportNonEmpty):
        self.desktop = desktop
        self.damage_level = damage_level
        self.name = name
        self.windows = {}  # id -> [window, width, height, mapped]
        self.window = None  # the top-level window of the client size, once it painted
        log = os.open(desktop.log(name), os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
        self.started = time.monotonic()
        self.pid = os.posix_spawn(program, [program], desktop.env, setsid=True, file_actions=[
            (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
            (os.POSIX_SPAWN_DUP2, log, 1),
            (os.POSIX_SPAWN_DUP2, log, 2),
        ])
        os.close(log)
        self.exit_watch = os.pidfd_open(self.pid)
        self.rusage = None

    def handle(self, event):
        """Follows the program's windows; returns the window a damage event reports, else None.
        A damage object is made on each window as soon as it exists, before it can be mapped and painted."""
        if event.type == X.CreateNotify:
            self.windows[event.window.id] = [event.window, event.width, event.height, False]
            event.window.damage_create(self.damage_level)
            self.desktop.display.flush()
        elif event.type == X.ConfigureNotify and event.window.id in self.windows:
            self.windows[event.window.id][1:3] = [event.width, event.height]
        elif event.type == X.MapNotify and event.window.id in self.windows:
            self.windows[event.window.id][3] = True
        elif event.type == X.UnmapNotify and event.window.id in self.windows:
            self.windows[event.window.id][3] = False
        elif event.type == self.desktop.display.extension_event.DamageNotify:
            known = self.windows.get(event.drawable.id)
            if known and known[3] and tuple(known[1:3]) == CLIENT_SIZE:
                return known[0]
        return None

    def wait_first_paint(self):
        """Seconds from exec to the first damage of the top-level window of the client size."""
        deadline = time.monotonic() + DEADLINE
        while True:
            event = self.desktop.next_event(deadline)
            now = time.monotonic()
            if event is None:
                self.kill()
                raise RuntimeError("no window painted in time (see the logs)")
            window = self.handle(event)
            if window is not None and self.owns(window):
                self.window = window
                return now - self.started

    def owns(self, window):
        """Whether the window is this process's: X reuses window ids once a client has gone."""
        pid = window.get_full_property(self.desktop.display.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
        return pid is not None and pid.value[0] == self.pid

    def close_and_wait(self):
        """Sends the close request; returns the seconds until the process exited. Sets rusage."""
        if select.select([self.exit_watch], [], [], 0)[0]:
            self.kill()
            raise RuntimeError("the program exited before the close request; see "
                               + self.desktop.log(self.name) + ":\n" + open(self.desktop.log(self.name)).read())
        self.desktop.send_close_request(self.window)
        sent = time.monotonic()
        ready, _, _ = select.select([self.exit_watch], [], [], DEADLINE)
        exited = time.monotonic()
        if not ready:
            self.kill()
            raise RuntimeError(f"the program still runs {DEADLINE:.0f} s after the close request")
        _, status, self.rusage = os.wait4(self.pid, 0)
        os.close(self.exit_watch)
        if os.waitstatus_to_exitcode(status) != 0:
            raise RuntimeError(f"exit code {os.waitstatus_to_exitcode(status)}")
        reap_finished()
        return exited - sent

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.wait4(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass

    def vm_rss_kib(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise RuntimeError("no VmRSS")
