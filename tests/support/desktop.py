"""The private desktop the program runs on in the tests and benchmarks: an X server (Xvfb), a session bus
that starts no services, on request the accessibility bus, and stand-ins for the desktop's URL opener.
Nothing of the desktop this process runs in reaches the programs started on it.

    desktop = PrivateDesktop("xzpd-e2e-", logs=ARTIFACTS, accessibility=True)
    desktop.start()
    ... desktop.env, desktop.x_server.display, desktop.x_server.xdotool("key", "Tab"),
        desktop.spawn([...], "name"), or a program.Program(desktop, [...]) ...
    desktop.stop()

or as a context manager. Call processes.take_charge() first, once, in the main process.
"""

import glob
import os
import select
import shutil
import stat
import subprocess
import tempfile
import time

from Xlib import X, display, protocol

from . import processes
from .images import Image
from .waiting import DEADLINE, SETTLE, START_DEADLINE, picture_when

ACCESSIBILITY_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Set to the desktop's folder in the environment of every process started on it, and inherited by whatever
# those start: how stop() tells the desktop's processes from the others of this process.
MARKER = "XZPD_DESKTOP"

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
OUTSIDE_DESKTOP_VARIABLES = ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP",
                             "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER", "BROWSER",
                             "DEFAULT_BROWSER")


# ---- Stand-ins for the desktop's URL opener ----

# Records each call on a line of the file {record}: the arguments separated by the unit separator, in one
# write so that calls don't mix.
RECORDING_OPENER = """#!/bin/sh
line=$(printf '%s\\037' "$@")
printf '%s\\n' "$line" >> '{record}'
"""
# Records its calls and then never returns, as a browser may when it stays open; `sleep` keeps the
# environment, so the clean-up still finds it.
HANGING_OPENER = RECORDING_OPENER + "exec sleep infinity\n"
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


class XServer:
    """One X server of the desktop (24 bits, 96 dpi), and this process's connection to it."""

    def __init__(self, name, size, env):
        self.name = name  # for DISPLAY, ":N"
        self.size = size
        self.env = dict(env, DISPLAY=name)  # for the tools run on it
        self.display = display.Display(name)

    def close(self):
        """Closes our connection; the server itself ends with the desktop."""
        self.display.close()

    def xdotool(self, *arguments, timeout=DEADLINE):
        subprocess.run(["xdotool", *map(str, arguments)], env=self.env, check=True, timeout=timeout)

    def move_pointer_away(self):
        """To the screen's bottom-left corner, off any window the program shows, so that no control shows
        itself hovered."""
        self.display.screen().root.warp_pointer(0, self.size[1] - 1)
        self.display.sync()

    def grab(self, position, size):
        """The screen's pixels in the rectangle at position of size, as an RGB Image."""
        width, height = size
        image = self.display.screen().root.get_image(position[0], position[1], width, height, X.ZPixmap,
                                                     0xFFFFFFFF)
        if (image.depth != 24 or self.display.display.info.image_byte_order != X.LSBFirst
                or len(image.data) != width * height * 4):
            raise RuntimeError("expected a 24-bit little-endian screen with 4 bytes a pixel")
        return Image.from_x_server(size, image.data)

    def settled_grab(self, position, size, what, timeout=DEADLINE):
        """The screen's pixels there (see grab) once they have stayed the same for a moment: painted, and
        done painting. Fails naming `what` if they still change at the deadline."""
        return picture_when(lambda: self.grab(position, size), what, settle=SETTLE, timeout=timeout)

    def send_close_request(self, window, times=1):
        """What a window manager sends when the user clicks the window's close button. Returns the
        time.monotonic() at which the requests went to the server."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        for _ in range(times):
            message = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                   data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(message, event_mask=X.NoEventMask)
        sent = time.monotonic()
        self.display.flush()
        return sent


class PrivateDesktop:
    """An X server (screen_size, 24 bits, 96 dpi), its own session bus and, if asked, the accessibility bus.
    `env` is the environment the programs start from: the tools' PATH, LANG=C.UTF-8, DISPLAY, the session
    bus, and HOME, XDG_RUNTIME_DIR and XDG_CONFIG_HOME in the desktop's own temporary `folder`; nothing of
    the desktop this process runs in. The servers' logs go to `logs` (default: the folder). stop() ends
    every process started on the desktop, and only those."""

    def __init__(self, folder_prefix, logs=None, accessibility=False, screen_size=(1024, 768)):
        self.folder_prefix = folder_prefix
        self.logs = logs
        self.accessibility = accessibility
        self.screen_size = screen_size
        self.folder = None
        self.marker = None  # MARKER=folder
        self.env = None
        self.x_server = None
        self.x_servers = []
        self.started = []
        processes.on_exit(self.remove_files)

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *_):
        self.stop()

    def start(self):
        tools = ["Xvfb", "dbus-daemon"]
        if self.accessibility:
            tools += ["dbus-send", ACCESSIBILITY_LAUNCHER]
        for tool in tools:
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is missing (scripts/deps installs it)")
        remove_folders_of_killed_runs(self.folder_prefix)
        self.folder = tempfile.mkdtemp(prefix=self.folder_prefix)
        self.marker = f"{MARKER}={self.folder}"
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
        bus_config = os.path.join(self.folder, "bus", "session.conf")
        with open(bus_config, "w") as config:
            config.write(SESSION_BUS_CONFIG.format(folder=os.path.join(self.folder, "bus")))
        bus_address = self.spawn_and_read_line(
            ["dbus-daemon", f"--config-file={bus_config}", "--nofork", "--print-address={fd}"], "dbus")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "DBUS_SESSION_BUS_ADDRESS": bus_address,
            "HOME": os.path.join(self.folder, "home"),
            "XDG_RUNTIME_DIR": os.path.join(self.folder, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
            MARKER: self.folder,
        }
        self.x_server = self.start_x_server(self.screen_size, "xvfb")
        self.env["DISPLAY"] = self.x_server.name
        if self.accessibility:
            self.spawn([ACCESSIBILITY_LAUNCHER, "--launch-immediately"], "at-spi")
            self._wait_for_accessibility_bus()

    def start_x_server(self, size, log_name):
        """Starts another X server on the desktop (the first is x_server), of the screen size given; returns
        it, connected."""
        name = ":" + self.spawn_and_read_line(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", f"{size[0]}x{size[1]}x24", "-dpi", "96",
             "-nolisten", "tcp", "-noreset"], log_name)
        server = XServer(name, size, self.env)
        self.x_servers.append(server)
        return server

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
        """Ends the servers and every process started on the desktop, however detached, and removes the
        folder. Processes this process started otherwise are left alone."""
        for server in self.x_servers:
            server.close()
        self.x_servers.clear()
        self.x_server = None
        if self.marker:
            left = processes.end_processes(self.own_processes)
            if left:
                print(f"could not end the processes {left} of the desktop {self.folder}", flush=True)
        for process in self.started:
            process.poll()  # ended and reaped already; this only settles its status
        self.started.clear()
        processes.reap_orphans()
        self.remove_files()

    def own_processes(self):
        """Live processes started on the desktop: those with its marker in their environment, and whatever
        descends from the processes it started itself."""
        found = set(processes.running_with_environment(self.marker))
        for process in self.started:
            if process.poll() is None:
                found.add(process.pid)
                found.update(processes.descendants(process.pid))
        return sorted(found)

    def remove_files(self):
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def log(self, name):
        return os.path.join(self.logs, name + ".log")

    def spawn(self, command, log_name, env=None, **options):
        """Starts a server or tool on the desktop, from env (default: the desktop's), its output in the log
        log_name; returns its Popen."""
        if env is None:
            env = self.env or dict(os.environ, **{MARKER: self.folder})
        process = processes.start(command, self.log(log_name), env=env, **options)
        self.started.append(process)
        return process

    def spawn_and_read_line(self, command, log_name, timeout=START_DEADLINE):
        """Starts a server that writes where to reach it to the file descriptor given in place of {fd};
        returns that line."""
        read_end, write_end = os.pipe()
        try:
            try:
                self.spawn([part.replace("{fd}", str(write_end)) for part in command], log_name,
                           pass_fds=[write_end])
            finally:
                os.close(write_end)
            line, deadline = b"", time.monotonic() + timeout
            while not line.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise RuntimeError(f"{command[0]} did not say where to reach it within {timeout:.0f} s; "
                                       f"see {self.log(log_name)}")
                part = os.read(read_end, 4096)
                if not part:
                    break  # it exited
                line += part
        finally:
            os.close(read_end)
        if not line.strip():
            raise RuntimeError(f"{command[0]} did not start; see {self.log(log_name)}")
        return line.decode().strip()

    def use_in_this_process(self):
        """Points this process's own X and D-Bus clients (python-xlib, pyatspi) at the private desktop."""
        for name in OUTSIDE_DESKTOP_VARIABLES:
            os.environ.pop(name, None)
        os.environ.update(self.env)
