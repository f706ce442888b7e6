"""One run of a program on the private desktop, driven from outside as a user and a window manager drive
it: started with a stand-in URL opener first on PATH, its X window found by its process id (and its menus
and drop-down lists), clicked and typed into, pictured, moved and closed as a window manager moves and
closes it, and ended with everything it started, however detached."""

import os
import select
import subprocess
import time

import psutil
from Xlib import X, Xutil
from Xlib.error import XError

from . import processes
from .desktop import RECORDING_OPENER, install_url_opener, opened_urls
from .waiting import DEADLINE, SETTLE, START_DEADLINE, picture_when, wait_for

# Set to the run's folder in the environment of the program, and so of everything it starts.
RUN_MARKER = "XZPD_RUN"


class Program:
    """One run of a program on desktop (a desktop.PrivateDesktop), started at once:

      command   the program and its arguments.
      env       variables to set or override in the desktop's environment; unset: names to remove.
      path      the folders of PATH after the run's own bin folder, which holds the stand-in opener;
                default the tools'. [] leaves only the run's bin folder: no opener or browser anywhere.
      opener    the shell script installed as xdg-open in the run's bin folder and set as BROWSER (see
                desktop.RECORDING_OPENER and the others); None installs none and sets no BROWSER.
      output    a name for the program's stdout and stderr, which then go to the desktop's log NAME.log
                (read back with output()); default: this process's own stdout and stderr.
      wrapper   a command the program is started under, e.g. ["strace", "-f", "-o", LOG, "--"]; pid is
                still the program's own process id.
      x_server  the desktop's X server the program shows on (default: its first).
      title     the title of the window to look for; default: any window of the program's.
      key_delay milliseconds between the keys press() and type() give.

    The run's own folder is `folder`; `env` is the environment it got."""

    runs = 0

    def __init__(self, desktop, command, env=None, unset=(), path=None, opener=RECORDING_OPENER, output=None,
                 wrapper=(), x_server=None, title=None, key_delay=40):
        Program.runs += 1
        self.desktop = desktop
        self.x_server = x_server or desktop.x_server
        self.program = command[0]
        self.wrapped = bool(wrapper)
        self.title = title
        self.key_delay = key_delay
        self.folder = os.path.join(desktop.folder, f"run{Program.runs}")
        own_folder = os.path.join(self.folder, "bin")
        os.makedirs(own_folder)
        self.record = os.path.join(self.folder, "opened-urls")
        open(self.record, "w").close()
        self.marker = f"{RUN_MARKER}={self.folder}"

        environment = dict(desktop.env, DISPLAY=self.x_server.name, **{RUN_MARKER: self.folder})
        folders = [own_folder] + (list(path) if path is not None else environment["PATH"].split(os.pathsep))
        self.opener = None
        if opener is not None:
            self.opener = install_url_opener(own_folder, opener, self.record)
            environment.update(BROWSER=self.opener, DEFAULT_BROWSER=self.opener)
        environment["PATH"] = os.pathsep.join(folders)
        environment.update(env or {})
        for name in unset:
            environment.pop(name, None)
        self.env = environment

        self.output_path = desktop.log(output) if output else None
        if self.output_path:
            open(self.output_path, "wb").close()  # this run's output only, not an earlier run's of that name
        self.window = None
        self.usage = None  # the process's resource usage, once wait_for_exit has seen it exit
        self._pid = None
        self.started = time.monotonic()
        self.process = processes.start([*wrapper, *command], self.output_path, env=environment)

    @property
    def pid(self):
        """The program's own process id, also when it runs under a wrapper."""
        if self._pid is None:
            if not self.wrapped:
                self._pid = self.process.pid
            else:
                self._pid = wait_for("the program under its wrapper", self._find_wrapped_program,
                                     START_DEADLINE)
        return self._pid

    def _find_wrapped_program(self):
        program = os.path.realpath(self.program)
        for pid in processes.descendants(self.process.pid):
            try:
                if psutil.Process(pid).exe() == program:
                    return pid
            except psutil.Error:
                pass
        if self.process.poll() is not None:
            raise AssertionError(f"the wrapper exited with {self.process.returncode} before the program ran")
        return None

    def output(self):
        """What the program wrote to stdout and stderr, when started with output=."""
        with open(self.output_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def opened_urls(self):
        """The stand-in URL opener's calls so far, each as its list of arguments."""
        return opened_urls(self.record)

    def leftovers(self):
        """Live processes started from this run: the program and whatever it started."""
        return processes.running_with_environment(self.marker)

    def stop(self):
        """Ends the program, if it still runs, and every process it started, however detached."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        left = processes.end_processes(self.leftovers)
        processes.reap_orphans()
        if left:
            raise RuntimeError(f"could not end the processes {left} of {self.folder}")

    # -- its window --

    def owns(self, window):
        """Whether the X window is the program's (X reuses window ids once a client has gone)."""
        pid = window.get_full_property(self.x_server.display.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
        return pid is not None and pid.value[0] == self.pid

    def window_title(self, window=None):
        """The title of the window (default: the program's window), as a window manager shows it."""
        xdisplay = self.x_server.display
        title = (window or self.window).get_full_property(xdisplay.intern_atom("_NET_WM_NAME"),
                                                          xdisplay.intern_atom("UTF8_STRING"))
        return title.value.decode("utf-8") if title else None

    def find_window(self):
        """The program's mapped top-level window (of the run's title, if given), or None."""
        if self.process.poll() is not None:
            raise AssertionError(f"the program exited with {self.process.returncode} before showing a window"
                                 + (f":\n{self.output()}" if self.output_path else ""))
        for window in self.x_server.display.screen().root.query_tree().children:
            try:
                if (self.owns(window) and window.get_attributes().map_state == X.IsViewable
                        and (self.title is None or self.window_title(window) == self.title)):
                    return window
            except XError:  # a window that has just gone away
                continue
        return None

    def wait_until_mapped(self, timeout=START_DEADLINE):
        """Waits for the program's window on the X server, and returns it; not for its first paint."""
        self.window = wait_for("the program's window on the X server", self.find_window, timeout)
        return self.window

    def popups(self):
        """The program's menus and drop-down lists on the screen: its mapped windows that bypass the window
        manager (override-redirect), each as (x, y, width, height) on the screen."""
        root = self.x_server.display.screen().root
        found = []
        for window in root.query_tree().children:
            try:
                attributes = window.get_attributes()
                if (attributes.override_redirect and attributes.map_state == X.IsViewable
                        and self.owns(window)):
                    corner, geometry = root.translate_coords(window, 0, 0), window.get_geometry()
                    found.append((corner.x, corner.y, geometry.width, geometry.height))
            except XError:  # a window that has just gone away
                continue
        return found

    def move_to(self, x, y):
        """Moves the window's client area to x, y on the screen, as a window manager moves it. Wine follows
        such a move only in the normal state, which a window manager announces in WM_STATE and no window
        manager runs here: the state is announced first."""
        xdisplay = self.x_server.display
        wm_state = xdisplay.intern_atom("WM_STATE")
        self.window.change_property(wm_state, wm_state, 32, [Xutil.NormalState, X.NONE])
        self.window.configure(x=x, y=y)
        xdisplay.sync()

    @property
    def origin(self):
        """Where the window's client area is on the screen."""
        origin = self.x_server.display.screen().root.translate_coords(self.window, 0, 0)
        return origin.x, origin.y

    @property
    def size(self):
        """The size of the window's client area."""
        geometry = self.window.get_geometry()
        return geometry.width, geometry.height

    def screenshot(self, file_name=None, area=None):
        """The window's client area, or the part of it at area (x, y, width, height), as an RGB
        images.Image; saved among the desktop's logs if named."""
        x, y = self.origin
        if area is None:
            shot = self.x_server.grab((x, y), self.size)
        else:
            shot = self.x_server.grab((x + area[0], y + area[1]), area[2:])
        if file_name:
            self.save(shot, file_name)
        return shot

    def save(self, shot, file_name):
        shot.save(os.path.join(self.desktop.logs, file_name))

    def screenshot_when(self, what, wrong=None, file_name=None, area=None, settle=0.0, timeout=DEADLINE):
        """Screenshots (see screenshot) until wrong(shot) finds nothing wrong and, with settle, the picture
        has stayed the same that many seconds (see waiting.picture_when); returns the last. Fails naming
        `what` and what is wrong (images.wrong_colours lists the pixels) at the deadline. The last is saved
        among the desktop's logs if named, whether it was as wanted or not."""
        keep = (lambda shot: self.save(shot, file_name)) if file_name else None
        return picture_when(lambda: self.screenshot(area=area), what, wrong, settle, keep, timeout)

    def settled_screenshot(self, file_name=None, timeout=DEADLINE):
        """The window's picture once it has stayed the same for a moment: painted, and done painting. Saved
        among the desktop's logs if named."""
        return self.screenshot_when("the window to finish painting", file_name=file_name, settle=SETTLE,
                                    timeout=timeout)

    # -- acting, as a user and a window manager do --

    def click_at(self, x, y, button=1):
        """Clicks at x, y in the window's client area."""
        target = (self.origin[0] + x, self.origin[1] + y)
        pointer = self.x_server.display.screen().root.query_pointer()
        if (pointer.root_x, pointer.root_y) == target:
            # Left there by the click before; a synced move to where the pointer already is waits ~15 s.
            self.x_server.xdotool("click", button)
        else:
            self.x_server.xdotool("mousemove", "--sync", *target, "click", button)

    def move_pointer_to(self, x, y):
        """Moves the mouse to x, y in the window's client area."""
        self.x_server.xdotool("mousemove", "--sync", self.origin[0] + x, self.origin[1] + y)

    def press(self, *keys):
        self.x_server.xdotool("key", "--delay", self.key_delay, *keys)

    def type(self, text):
        self.x_server.xdotool("type", "--delay", self.key_delay, text)

    def send_close_request(self, times=1):
        """What a window manager sends when the user clicks the window's close button. Returns the
        time.monotonic() at which the requests went to the server."""
        return self.x_server.send_close_request(self.window, times)

    def wait_for_exit(self, since=None, timeout=DEADLINE):
        """Waits until the program (or its wrapper) has exited, at most `timeout` seconds after `since` (a
        time.monotonic(); default now). Returns its exit code (None if it still runs) and the seconds from
        `since` to its exit; `usage` then holds its resource usage (peak memory, page faults, CPU time)."""
        since = time.monotonic() if since is None else since
        if self.process.returncode is not None:
            return self.process.returncode, time.monotonic() - since
        # The kernel wakes us when the process ends, so the time measured is not stretched by polling.
        try:
            descriptor = os.pidfd_open(self.process.pid)
        except ProcessLookupError:  # collected already
            return self.process.wait(), time.monotonic() - since
        try:
            exited = select.select([descriptor], [], [], max(0.0, since + timeout - time.monotonic()))[0]
            ended = time.monotonic()
        finally:
            os.close(descriptor)
        if not exited:
            return None, ended - since
        _, status, self.usage = os.wait4(self.process.pid, 0)
        self.process.returncode = os.waitstatus_to_exitcode(status)
        return self.process.returncode, ended - since
