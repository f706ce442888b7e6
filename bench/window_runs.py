"""What the start-up and click benchmarks share: the private desktop (tests/support/private_desktop.py) with
a stand-in xdg-open that opens nothing, starting a program and watching its window's paints through the X
DAMAGE extension, and ending every process the benchmark started, however it ends.

Needs Debian's Python with python3-xlib, Xvfb and dbus-daemon (scripts/deps bench installs them).
"""

import os
import select
import signal
import statistics
import sys
import time

from Xlib import X
from Xlib.ext import damage

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import private_desktop  # noqa: E402
from private_desktop import become_subreaper, reap  # noqa: E402

# Where the program puts its window, and the client size every measured window has.
CLIENT_POSITION = (192, 114)
CLIENT_SIZE = (457, 446)

# Seconds to wait for what should take a fraction of one; generous, as the machine may be busy.
DEADLINE = 20.0

def median_and_range(values):
    return statistics.median(values), min(values), max(values)


def _exit_on_signal(signal_number, _frame):
    raise SystemExit(128 + signal_number)


class PrivateDesktop:
    """The private desktop, for a benchmark: no accessibility bus, a URL opener that opens nothing, and
    the root window's structure and DAMAGE events; use as a context manager. Nothing of the desktop the
    benchmark runs in (its URL opener, theme plugin, accessibility bus) reaches the programs."""

    def __enter__(self):
        become_subreaper()
        signal.signal(signal.SIGTERM, _exit_on_signal)
        signal.signal(signal.SIGHUP, _exit_on_signal)
        self.desktop = private_desktop.PrivateDesktop("xzpd-bench-")
        self.desktop.start()
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        folder = os.path.join(self.desktop.folder, "bin")
        private_desktop.install_url_opener(folder, private_desktop.NULL_OPENER)
        self.env = dict(self.desktop.env, PATH=folder + ":" + self.desktop.env["PATH"])
        self.display = self.desktop.xdisplay
        if not self.display.has_extension("DAMAGE"):
            raise SystemExit("the X server has no DAMAGE extension")
        self.display.damage_query_version()
        # A window may be gone before the damage object for it is made; that is no error for us.
        self.display.set_error_handler(lambda *_: None)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def __exit__(self, *_):
        self.desktop.stop()

    def log(self, name):
        return self.desktop.log(name)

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
        self.desktop.send_close_request(window)


class Run:
    """One run of a program on the private desktop, from exec to exit."""

    def __init__(self, desktop, program, name, damage_level=damage.DamageReportNonEmpty, env=None):
        """env: variables to set in the desktop's environment for this run (LANG, say)."""
        self.desktop = desktop
        self.damage_level = damage_level
        self.name = name
        self.windows = {}  # id -> [window, width, height, mapped]
        self.window = None  # the top-level window of the client size, once it painted
        log = os.open(desktop.log(name), os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
        environment = dict(desktop.env, **(env or {}))
        self.started = time.monotonic()
        self.pid = os.posix_spawn(program, [program], environment, setsid=True, file_actions=[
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
        reap()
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
