"""What the start-up and click benchmarks add to the shared support layer (tests/support: the private
desktop, the runs of the program, the clean-up), which they put on sys.path before importing this: watching
a run's windows and their paints through the X DAMAGE extension, and its figures from exec to exit.

Needs Debian's Python with python3-xlib, Xvfb and dbus-daemon (scripts/deps bench installs them).
"""

import os
import select
import statistics
import time

import psutil
from support.form import Form
from support.waiting import DEADLINE
from Xlib import X
from Xlib.ext import damage

# The window's form, where the client size every measured window has is.
FORM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Unit1.ui")


def median_and_range(values):
    return statistics.median(values), min(values), max(values)


class Paints:
    """The X events of the desktop's first X server: its top-level windows' structure and their damage.
    Nothing of the desktop the benchmark runs in (its URL opener, theme plugin, accessibility bus) reaches
    the programs. `form` is the window's (a support.form.Form), by default the program's own."""

    def __init__(self, desktop, form=None):
        self.desktop = desktop
        self.form = form or Form(FORM)
        self.display = desktop.x_server.display
        if not self.display.has_extension("DAMAGE"):
            raise SystemExit("the X server has no DAMAGE extension")
        self.display.damage_query_version()
        # A window may be gone before the damage object for it is made; that is no error for us.
        self.display.set_error_handler(lambda *_: None)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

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


class Run:
    """One run of a program, from exec to exit: program is a support.program.Program just started on the
    desktop that paints watches, with a stand-in xdg-open that opens nothing (desktop.NULL_OPENER)."""

    def __init__(self, paints, program, damage_level=damage.DamageReportNonEmpty):
        self.paints = paints
        self.program = program
        self.damage_level = damage_level
        self.windows = {}  # id -> [window, width, height, mapped]

    def handle(self, event):
        """Follows the program's windows; returns the window a damage event reports, else None.
        A damage object is made on each window as soon as it exists, before it can be mapped and painted."""
        if event.type == X.CreateNotify:
            self.windows[event.window.id] = [event.window, event.width, event.height, False]
            event.window.damage_create(self.damage_level)
            self.paints.display.flush()
        elif event.type == X.ConfigureNotify and event.window.id in self.windows:
            self.windows[event.window.id][1:3] = [event.width, event.height]
        elif event.type == X.MapNotify and event.window.id in self.windows:
            self.windows[event.window.id][3] = True
        elif event.type == X.UnmapNotify and event.window.id in self.windows:
            self.windows[event.window.id][3] = False
        elif event.type == self.paints.display.extension_event.DamageNotify:
            known = self.windows.get(event.drawable.id)
            if known and known[3] and tuple(known[1:3]) == self.paints.form.client_size:
                return known[0]
        return None

    def wait_first_paint(self):
        """Seconds from exec to the first damage of the program's top-level window of the client size."""
        deadline = time.monotonic() + DEADLINE
        while True:
            event = self.paints.next_event(deadline)
            now = time.monotonic()
            if event is None:
                self.program.stop()
                raise RuntimeError("no window painted in time (see the logs)")
            window = self.handle(event)
            if window is not None and self.program.owns(window):
                self.program.window = window
                return now - self.program.started

    def close_and_wait(self):
        """Sends the close request; returns the seconds until the process exited. Its resource usage is
        then in program.usage."""
        if self.program.process.poll() is not None:
            raise RuntimeError(f"the program exited before the close request; see "
                               f"{self.program.output_path}:\n{self.program.output()}")
        exit_code, seconds = self.program.wait_for_exit(self.program.send_close_request())
        if exit_code is None:
            self.program.stop()
            raise RuntimeError(f"the program still runs {DEADLINE:.0f} s after the close request")
        if exit_code != 0:
            raise RuntimeError(f"exit code {exit_code}")
        self.program.stop()  # ends what it started: the URL opener it hands the close page to
        return seconds

    def vm_rss_kib(self):
        """The program's resident memory now (the kernel's VmRSS), in KiB."""
        return psutil.Process(self.program.pid).memory_info().rss // 1024
