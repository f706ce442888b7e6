"""A Wine prefix on the private desktop, and Windows programs run in it as program.Program runs: the
Windows tests and anything else that runs the Windows build start theirs here.

    prefix = WinePrefix(desktop, os.path.join(desktop.folder, "wine"))
    prefix.create()
    prefix.set_dpi(144)   # 150%, for the programs started after
    program = prefix.program(EXE, title="...", output="windows")
    ... program.wait_until_mapped(START_DEADLINE), program.screenshot(), prefix.controls(program), ...
    prefix.kill()
"""

import json
import os
import re
import subprocess
import time

from .program import Program

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
START_DEADLINE = 120.0  # Wine's first start in a new prefix is slow


def start_desktop_with_prefix(desktop):
    """Starts the private desktop and makes one Wine prefix in it (in its folder), as a test module's set-up
    does; the prefix's close() ends both."""
    desktop.start()
    prefix = WinePrefix(desktop, os.path.join(desktop.folder, "wine"))
    prefix.create()
    return prefix


class WinePrefix:
    """A 64-bit Wine prefix in folder, without the .NET and browser-engine installers, which would stop to
    ask. `variables` are set for everything run in it (FONTCONFIG_FILE, say); `env` is the whole
    environment, the desktop's with them."""

    def __init__(self, desktop, folder, **variables):
        self.desktop = desktop
        self.folder = folder
        self.variables = dict(WINEPREFIX=folder, WINELOADER=WINE, WINEARCH="win64", WINEDEBUG="-all",
                              WINEDLLOVERRIDES="mscoree,mshtml=", **variables)
        self.env = dict(desktop.env, **self.variables)
        self.holder = None  # what keeps Wine's desktop up, from keep_running()

    def create(self):
        """Makes the prefix, reporting Windows 10, and waits until Wine is done with it."""
        started = time.monotonic()
        subprocess.run([WINE, "wineboot", "--init"], env=self.env, check=True, capture_output=True,
                       timeout=START_DEADLINE)
        # Wine 8 reports Windows 7 in a new prefix; the installer refuses a Windows the program cannot run on.
        self.set_windows_version("win10")
        self.wait()
        print(f"Wine prefix made in {time.monotonic() - started:.1f} s", flush=True)

    def wait(self):
        """Waits until every program in the prefix has ended (an uninstaller that finishes in the
        background, say) and Wine's server with them."""
        subprocess.run([WINESERVER, "--wait"], env=self.env, check=True, timeout=START_DEADLINE)

    def keep_running(self, env=None):
        """Starts Wine afresh for the prefix, env setting or overriding variables (a locale, say): its server
        and the processes that stand for Windows' own (services, the desktop), kept running until kill().
        Programs started after find them up, so that none of them pays for their start or ends them as one
        of its own."""
        self.kill()
        environment = dict(self.env, **(env or {}))
        subprocess.run([WINESERVER, "--persistent"], env=environment, check=True, timeout=START_DEADLINE)
        # Not captured: the processes it leaves running would hold the pipes open.
        subprocess.run([WINE, "wineboot"], env=environment, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=START_DEADLINE)
        # Wine's desktop process ends soon after the last program on the desktop: a command prompt waiting
        # for input keeps it.
        self.holder = subprocess.Popen([WINE, "cmd", "/k"], env=environment, stdin=subprocess.PIPE,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def kill(self):
        """Ends Wine's server for the prefix, and every program in it."""
        subprocess.run([WINESERVER, "--kill"], env=self.env, capture_output=True)
        if self.holder is not None:
            self.holder.stdin.close()
            self.holder.wait()
            self.holder = None

    def close(self):
        """Ends the prefix's programs and then the desktop it is on."""
        self.kill()
        self.desktop.stop()

    def windows_path(self, *parts):
        """A file on the prefix's C: drive, as a Linux path."""
        return os.path.join(self.folder, "drive_c", *parts)

    def wine(self, *arguments, env=None, **options):
        """Runs a Wine command to its end, env setting or overriding variables; returns its subprocess
        result, the output as text."""
        return subprocess.run([WINE, *arguments], env=dict(self.env, **(env or {})), capture_output=True,
                              text=True, timeout=START_DEADLINE, **options)

    def program(self, exe, env=None, **options):
        """Starts the Windows program exe (a Linux path) in the prefix; env and the options as for
        program.Program."""
        return Program(self.desktop, [WINE, exe], env=dict(self.variables, **(env or {})), **options)

    def controls(self, program, window_texts):
        """What the window of program (a run of a Windows program in the prefix, its window mapped) shows,
        read on the Windows side by the helper window_texts (tests/windows/window_texts.c, built for
        Windows), as Wine offers no accessibility tree: each visible control as a pair (class, text), in
        Windows' order, the controls of the window's child dialogs among them; [] while no window on the
        Windows side has the title its X window has (it is changing its title, say)."""
        title = program.window_title()
        if not title:
            return []
        result = self.wine(window_texts, title, encoding="utf-8")
        if result.returncode not in (0, 1):
            raise RuntimeError(f"window_texts.exe exited with {result.returncode}: {result.stderr}")
        return [tuple(json.loads(line)) for line in result.stdout.splitlines()]

    def set_registry(self, key, name, value):
        """Sets a registry value, a number as REG_DWORD, else as REG_SZ; for programs started after."""
        kind = "REG_DWORD" if isinstance(value, int) else "REG_SZ"
        result = self.wine("reg", "add", key, "/v", name, "/t", kind, "/d", str(value), "/f")
        if result.returncode != 0:
            raise RuntimeError(f"reg add {key} {name}: {result.stdout}{result.stderr}")

    def set_windows_version(self, version):
        """Sets the Windows version (Wine's name for it: win7, win10, win11) that programs started after
        see."""
        self.set_registry(r"HKCU\Software\Wine", "Version", version)

    def set_dpi(self, dpi):
        """Sets the system DPI that Windows programs started after see, as the display-scaling setting does:
        96 is 100%, 144 is 150%. Wine 8 reads it from LogPixels under HKCU\\Control Panel\\Desktop (before
        the machine's, under HKEY_CURRENT_CONFIG\\Software\\Fonts) when a program starts; the server is ended
        so that nothing started earlier (Wine's desktop process) stays at the old DPI."""
        self.set_registry(r"HKCU\Control Panel\Desktop", "LogPixels", dpi)
        self.kill()

    def registry_values(self, key):
        """The text values of a registry key, read from an export of the key (reg query would print
        Chinese in the console's code page); {} when there is no such key."""
        export = os.path.join(self.folder, "export.reg")
        if os.path.exists(export):
            os.remove(export)
        result = self.wine("reg", "export", key, "Z:" + export.replace("/", "\\"), "/y")
        if result.returncode != 0:
            return {}
        with open(export, encoding="utf-16") as exported:
            lines = exported.read().splitlines()
        values = {}
        for line in lines:
            match = re.fullmatch(r'"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"', line)
            if match:
                name, value = (re.sub(r"\\(.)", r"\1", part) for part in match.groups())
                values[name] = value
        return values
