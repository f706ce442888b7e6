#!/usr/bin/python3
"""The Windows installer and uninstaller under Wine, run silently (/S) as an administrator deploying the
program would, on a private desktop with a private Wine prefix (tests/support: desktop, wine): what they
leave in the files, the Start menu and the list of installed apps, over an earlier install, while the
installed program is running, and on a Windows that reports an older version but has the functions the
program needs, against one that lacks a function (a test-only installer that asks for one nobody has);
and, run as a user does, that it shows the licences before it installs and goes on with its default button.
The uninstaller it writes is signed as the installer is (or unsigned like it), and the list of installed
apps names the publisher.

Usage: installer_test.py --publisher NAME [--ca CA_FILE] DIST APP_ID VERSION WINDOW_TEXTS [unittest options]
  NAME          the publisher the list of installed apps must name (the certificate's subject, or the site)
  CA_FILE       the CA certificates the uninstaller's signature must verify against; without it, the
                products are unsigned
  DIST          the Windows build's dist folder (the program and the installer; beside it the test-only
                installer, in test-installer/, and the licence page's text, licences/page.txt)
  APP_ID        the app id, the name of the uninstall entry
  VERSION       the program's version
  WINDOW_TEXTS  the Windows helper that reads the installer's window (tests/windows/window_texts.c)
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import unittest
import zipfile

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import processes, runner  # noqa: E402
from support.desktop import PrivateDesktop  # noqa: E402
from support.waiting import DEADLINE, START_DEADLINE, wait_for  # noqa: E402
from support.wine import start_desktop_with_prefix  # noqa: E402

DIST = APP_ID = VERSION = WINDOW_TEXTS = SIGNED = None  # from the command line
ARTIFACTS = os.path.join(os.getcwd(), "artifacts")
TITLE = "星座配对"
PROGRAM_FILE = "xingzuo-peidui.exe"
UNINSTALL_KEYS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"  # each named by its app id
# The installer's and the uninstaller's exit codes when they stop before changing anything.
EXIT_PROGRAM_RUNNING, EXIT_WINDOWS_TOO_OLD = 3, 4
# Made by the Windows build beside dist/: the installer, asking also for a function no Windows exports.
TEST_INSTALLER = os.path.join("test-installer", "setup-needing-a-missing-function.exe")
# The uninstaller runs a copy of itself from a folder of this name in %TEMP% and returns at once.
UNINSTALLER_COPY_FOLDER = "~nsu"
# What the interactive installer's pages show: each page's header, the licence page's text above the
# licences and its button, which goes on rather than asks to agree; the folder page's header is NSIS's own.
# A header alone does not tell the pages apart: were the licence page left out, the header given for it
# would go to the folder page.
LICENCE_PAGE_HEADER = "许可证"
LICENCE_PAGE_TOP_TEXT = f"{TITLE}含有 Qt 等第三方组成部分，它们的许可证如下。"
NEXT_BUTTON = "下一步(&N) >"
FOLDER_PAGE_HEADER = "选择安装位置"
# The text the licence page shows, made by the Windows build beside dist/.
LICENCE_PAGE_TEXT = os.path.join("licences", "page.txt")


def text_lines(text):
    """The lines of a text that hold something. The installer streams the licence text into its box in
    parts, and the box makes a line break split between two parts into two: an empty line more."""
    return [line for line in text.splitlines() if line]


desktop = PrivateDesktop("xzpd-installer-", logs=ARTIFACTS)
prefix = None


def setUpModule():
    global prefix
    prefix = start_desktop_with_prefix(desktop)


def tearDownModule():
    prefix.close()


class InstallerTest(unittest.TestCase):
    def setUp(self):
        users = prefix.windows_path("users")
        [user] = [name for name in os.listdir(users) if name not in ("Public", "Default")]
        self.folder = os.path.join(users, user, "AppData", "Local", "Programs", TITLE)
        self.shortcut = os.path.join(users, user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                     "Programs", TITLE + ".lnk")
        self.windows_folder = "C:" + self.folder[len(prefix.windows_path()):].replace("/", "\\")
        # Wine's %TEMP% (users/NAME/AppData/Local/Temp in Wine 10; users/NAME/Temp in Wine 8).
        temp = prefix.wine("cmd", "/c", "echo %TEMP%").stdout.strip()
        self.assertRegex(temp, r"^C:\\users\\", "Wine's %TEMP%")
        self.temp = prefix.windows_path(*temp[3:].split("\\"))
        self.installer = os.path.join(DIST, f"xingzuo-peidui-{VERSION}-setup-x64.exe")
        prefix.set_windows_version("win10")
        self.addCleanup(self.remove_install)

    # ---- Acting ----

    def install(self, installer=None):
        return prefix.wine(installer or self.installer, "/S").returncode

    def uninstall(self, wait_for_it=True):
        """Runs the silent uninstaller; with wait_for_it, as `_?=` has it run in place and returns its exit
        code; else as Windows' list of apps runs it: it starts a copy of itself and returns at once, so
        this waits for that copy to end."""
        uninstaller = os.path.join(self.folder, "uninstall.exe")
        if wait_for_it:
            return prefix.wine(uninstaller, "/S", f"_?={self.windows_folder}").returncode
        # Its copies stay in %TEMP% until Windows restarts: those of earlier runs go first, so that the one
        # seen after is this run's.
        for copy in self.uninstaller_copies():
            shutil.rmtree(copy)
        prefix.wine(uninstaller, "/S")
        self.assertTrue(self.uninstaller_copies(), "the uninstaller started no copy of itself")
        wait_for("the uninstaller's copy to end",
                 lambda: not processes.running_with(UNINSTALLER_COPY_FOLDER), START_DEADLINE)
        return None

    def uninstaller_copies(self):
        return glob.glob(os.path.join(self.temp, UNINSTALLER_COPY_FOLDER + "*"))

    def start_installed_program(self):
        program = prefix.program(os.path.join(self.folder, PROGRAM_FILE), title=TITLE, output="installed")
        self.addCleanup(program.stop)
        program.wait_until_mapped(START_DEADLINE)
        return program

    def remove_install(self):
        """Leaves the prefix as it was for the next test, whatever this one left."""
        prefix.kill()
        for root, folders, files in os.walk(self.folder, topdown=False):
            for name in files:
                os.remove(os.path.join(root, name))
            for name in folders:
                os.rmdir(os.path.join(root, name))
        if os.path.isdir(self.folder):
            os.rmdir(self.folder)
        if os.path.exists(self.shortcut):
            os.remove(self.shortcut)
        prefix.wine("reg", "delete", UNINSTALL_KEYS + "\\" + APP_ID, "/f")

    # ---- Looking ----

    def uninstall_entry(self):
        """The uninstall entry's text values; {} when there is none."""
        return prefix.registry_values(UNINSTALL_KEYS + "\\" + APP_ID)

    def entries_named_like_the_program(self):
        """How many keys of the list of installed apps the app id names; the list is there in every test
        once something was installed, and reading it must work for a count of none to mean anything."""
        listing = prefix.wine("reg", "query", UNINSTALL_KEYS, "/s")
        self.assertEqual(listing.returncode, 0, f"reading the list of installed apps: {listing.stderr}")
        return listing.stdout.count(f"{APP_ID}\r\n") + listing.stdout.count(f"{APP_ID}\n")

    def wait_for_page(self, installer, *shown):
        """Waits until the interactive installer shows a page with each of the controls shown, (class, text)
        pairs; returns all its controls. A page's header changes before its own controls come up, so a page
        is named by some of both."""
        controls = []

        def page_shown():
            controls[:] = prefix.controls(installer, WINDOW_TEXTS)
            return all(control in controls for control in shown)

        wait_for(f"the installer's page with {shown}", page_shown, DEADLINE,
                 seen=lambda: "\n".join(f"  {kind}: {text[:80]!r}" for kind, text in controls)
                 or "  no window of the installer's title")
        return controls

    def files(self):
        return sorted(os.listdir(self.folder)) if os.path.isdir(self.folder) else []

    def assert_installed(self):
        self.assertEqual(self.files(), ["LICENSES", "README.txt", "uninstall.exe", PROGRAM_FILE])
        with open(os.path.join(self.folder, PROGRAM_FILE), "rb") as installed, \
                open(os.path.join(DIST, PROGRAM_FILE), "rb") as built:
            self.assertEqual(installed.read(), built.read(), "the installed program is not the built one")
        # The readme and the licence texts of the zip, and the licence of the installer's own code.
        with zipfile.ZipFile(os.path.join(DIST, f"xingzuo-peidui-{VERSION}-windows-x64.zip")) as archive:
            zipped = {name: archive.read(name) for name in archive.namelist() if name != PROGRAM_FILE}
        installed = {}
        for root, _, files in os.walk(self.folder):
            for name in files:
                relative = os.path.relpath(os.path.join(root, name), self.folder).replace(os.sep, "/")
                if relative not in (PROGRAM_FILE, "uninstall.exe"):
                    with open(os.path.join(root, name), "rb") as data:
                        installed[relative] = data.read()
        self.assertIn(b"NSIS", installed.pop("LICENSES/nsis.txt", b""), "the installer's own licence")
        self.assertEqual(sorted(installed), sorted(zipped))
        self.assertTrue(all(installed[name] == zipped[name] for name in zipped), "installed texts differ")
        self.assertTrue(os.path.isfile(self.shortcut), "the Start-menu entry")
        entry = self.uninstall_entry()
        self.assertEqual(entry.get("DisplayName"), TITLE)
        self.assertEqual(entry.get("DisplayVersion"), VERSION)
        self.assertTrue(entry.get("QuietUninstallString", "").endswith(r'\uninstall.exe" /S'), entry)
        self.assertTrue(entry.get("DisplayIcon", "").endswith(rf"\{PROGRAM_FILE},0"), entry)
        self.assertEqual(entry.get("Publisher"), SIGNED.publisher)

    def assert_uninstaller_signed_as_the_installer(self):
        uninstaller = os.path.join(self.folder, "uninstall.exe")
        if SIGNED.ca:
            verdict = subprocess.run(["osslsigncode", "verify", "-CAfile", SIGNED.ca, "-in", uninstaller],
                                     capture_output=True, text=True)
            self.assertEqual(verdict.returncode, 0,
                             f"the installed uninstaller: {verdict.stdout}{verdict.stderr}")
        else:
            with open(uninstaller, "rb") as file:
                directories = pefile.PE(data=file.read(), fast_load=True).OPTIONAL_HEADER.DATA_DIRECTORY
            security = directories[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]]
            self.assertEqual(security.Size, 0, "the uninstaller is signed, the installer not")

    def assert_nothing_installed(self):
        self.assertEqual(self.files(), [])
        self.assertFalse(os.path.exists(self.shortcut), "the Start-menu entry is left")
        self.assert_no_uninstall_entry()

    def assert_no_uninstall_entry(self):
        # An export that fails for any reason also gives {}: the listing says the key is not there.
        self.assertEqual(self.uninstall_entry(), {}, "the uninstall entry is left")
        self.assertEqual(self.entries_named_like_the_program(), 0, "the uninstall entry is left")

    # ---- The tests ----

    def test_silent_install_then_the_program_runs_then_silent_uninstall(self):
        self.assertEqual(self.install(), 0)
        self.assert_installed()
        self.assert_uninstaller_signed_as_the_installer()
        program = self.start_installed_program()
        program.send_close_request()
        self.assertEqual(program.wait_for_exit(timeout=DEADLINE)[0], 0, program.output())
        self.uninstall(wait_for_it=False)
        self.assert_nothing_installed()

    def test_licence_page_comes_before_installing_and_asks_for_nothing(self):
        installer = prefix.program(self.installer, output="interactive-installer")
        self.addCleanup(installer.stop)
        installer.wait_until_mapped(START_DEADLINE)
        # The licence page first, with the licences in its text box and a button that only goes on.
        controls = self.wait_for_page(installer, ("Static", LICENCE_PAGE_HEADER),
                                      ("Static", LICENCE_PAGE_TOP_TEXT), ("Button", NEXT_BUTTON))
        with open(os.path.join(os.path.dirname(DIST), LICENCE_PAGE_TEXT), encoding="utf-8-sig") as page:
            expected = text_lines(page.read())
        boxes = [text_lines(text) for kind, text in controls if kind.startswith("RichEdit")]
        self.assertEqual(len(boxes), 1, f"one licence text box among {controls}")
        if boxes[0] != expected:
            first = next((index for index, (shown, wanted) in enumerate(zip(boxes[0], expected))
                          if shown != wanted), min(len(boxes[0]), len(expected)))
            self.fail(f"the licence box shows {len(boxes[0])} lines, {LICENCE_PAGE_TEXT} has "
                      f"{len(expected)}; line {first + 1} shows {boxes[0][first:first + 1]}, not "
                      f"{expected[first:first + 1]}")
        self.assertEqual(self.files(), [], "installed while showing the licences")
        # The line under the pages names the program and its version, not the tool that made the installer.
        self.assertIn(("Static", f"{TITLE} {VERSION}"), controls)
        self.assertEqual([text for kind, text in controls if kind == "Static" and "Nullsoft" in text], [],
                         "NSIS's own branding")
        # Its default button goes on to the folder page, which installs nothing until its own is pressed.
        installer.press("Return")
        controls = self.wait_for_page(installer, ("Static", FOLDER_PAGE_HEADER),
                                      ("Edit", self.windows_folder))
        self.assertEqual(self.files(), [], "installed on leaving the licence page")
        [required] = [float(found.group(1)) for kind, text in controls
                      if (found := re.fullmatch(r"所需空间[:：]\s*([0-9.]+)\s*MB", text))]
        installer.press("Return")
        wait_for("the files to be installed", lambda: PROGRAM_FILE in self.files() and
                 os.path.exists(os.path.join(self.folder, "uninstall.exe")), START_DEADLINE)
        # The space the page said it needs is what the files it installs take (NSIS counts each file in
        # whole kilobytes and shows tenths of a megabyte; the uninstaller it writes is not counted).
        kilobytes = sum(-(-os.path.getsize(os.path.join(root, name)) // 1024)
                        for root, _, names in os.walk(self.folder)
                        for name in names if name != "uninstall.exe")
        self.assertAlmostEqual(required, kilobytes / 1024, delta=0.1, msg="the folder page's 所需空间")

    def test_installing_over_an_earlier_install_keeps_one_entry(self):
        self.assertEqual(self.install(), 0)
        self.assertEqual(self.install(), 0)
        self.assert_installed()
        self.assertEqual(self.entries_named_like_the_program(), 1)

    def test_nothing_changes_while_the_installed_program_runs(self):
        self.assertEqual(self.install(), 0)
        program = self.start_installed_program()
        installed_at = os.stat(os.path.join(self.folder, PROGRAM_FILE)).st_mtime_ns
        cases = [("installing over it", self.install, EXIT_PROGRAM_RUNNING),
                 ("uninstalling it, run in place (_?=)", self.uninstall, EXIT_PROGRAM_RUNNING),
                 ("uninstalling it from the list of apps", lambda: self.uninstall(wait_for_it=False), None)]
        for what, act, exit_code in cases:
            with self.subTest(what):
                self.assertEqual(act(), exit_code)
                self.assert_installed()
                self.assertEqual(os.stat(os.path.join(self.folder, PROGRAM_FILE)).st_mtime_ns, installed_at,
                                 "the running program's file was written")
        # Once the program is closed, the uninstaller does its work.
        program.send_close_request()
        self.assertEqual(program.wait_for_exit(timeout=DEADLINE)[0], 0, program.output())
        self.assertEqual(self.uninstall(), 0)
        self.assertEqual(self.files(), ["uninstall.exe"])  # run in place, it cannot delete itself
        self.assertFalse(os.path.exists(self.shortcut), "the Start-menu entry is left")
        self.assert_no_uninstall_entry()

    def test_refuses_only_a_windows_without_a_function_the_program_imports(self):
        # Wine has the functions newer than Windows 10's first release that the program imports, whatever
        # version it reports (a new prefix reports Windows 7), and the program runs there: the installer
        # installs.
        for version, reported in (("win7", "6.1."), ("win8", "6.2."), ("win81", "6.3."), ("win10", "10.0.")):
            with self.subTest(version):
                prefix.set_windows_version(version)
                self.assertIn(f"Microsoft Windows {reported}", prefix.wine("cmd", "/c", "ver").stdout,
                              f"Wine does not report {version}")
                self.assertEqual(self.install(), 0, f"refused on {version}")
                self.assert_installed()
                self.remove_install()
        # Where a function is missing, the program could not start: nothing is installed.
        self.assertEqual(self.install(os.path.join(os.path.dirname(DIST), TEST_INSTALLER)), EXIT_WINDOWS_TOO_OLD)
        self.assert_nothing_installed()


if __name__ == "__main__":
    SIGNED = runner.options(__doc__, ["publisher"], ["ca"])
    DIST, APP_ID, VERSION, WINDOW_TEXTS = runner.command_line(__doc__, 4)
    DIST = os.path.abspath(DIST)
    runner.run_tests("Installer tests")
