#!/usr/bin/python3
"""Checks the installed Debian package on the system it is installed on (the package's autopkgtest), as a
user's desktop finds it: the menu entry and the AppStream data validate and name the installed program and
icons, every icon is a PNG of its size, man shows the manual page, and the font the window asks for first
is installed, from a package the program's package depends on.

Usage: installed_test.py PACKAGE APP_ID APPSTREAM_OVERRIDES [unittest options]
APP_ID names the menu entry, the AppStream file and the icons; APPSTREAM_OVERRIDES is appstreamcli's
--override option, the same as for the AppStream file in the build.
Needs desktop-file-utils, appstream, man-db, fontconfig and python3-debian (debian/tests/control names
them).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from checks import menu_entry, named_packages, png_size, run

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The family the window asks for first on Linux, and is drawn in wherever it is installed.
WINDOW_FONT = "WenQuanYi Micro Hei"

PACKAGE = APP_ID = APPSTREAM_OVERRIDES = None  # from the command line


def package_files():
    """The files the package installed, as dpkg lists them (folders left out)."""
    return {path for path in run("dpkg", "--listfiles", PACKAGE).splitlines()
            if os.path.isfile(path) or os.path.islink(path)}


class InstalledPackageTest(unittest.TestCase):
    maxDiff = None

    def test_menu_entry_starts_the_installed_program_with_its_icon(self):
        validation, entry = menu_entry(f"/usr/share/applications/{APP_ID}.desktop")
        self.assertEqual(validation, (0, ""), "desktop-file-validate")
        # As the desktop starts it: the command looked up on the search path.
        self.assertEqual(shutil.which(entry["Exec"].split()[0], path="/usr/local/bin:/usr/bin:/bin"),
                         f"/usr/bin/{PACKAGE}", f"Exec={entry['Exec']}")
        self.assertEqual(entry["Icon"], APP_ID, "Icon names the installed icons")
        installed = package_files()
        for size in ICON_SIZES:
            path = f"/usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
            with self.subTest(size=size):
                self.assertIn(path, installed)
                self.assertEqual(png_size(path), (size, size), f"{path} is a {size}x{size} PNG")

    def test_appstream_data_validates_with_the_installed_files(self):
        metainfo = f"/usr/share/metainfo/{APP_ID}.metainfo.xml"
        files = package_files()
        self.assertIn(metainfo, files)
        # validate-tree also checks that the launchable names an installed menu entry and the icons are there.
        # It reads every component under the tree it is given, so it gets a tree of this package's files
        # alone, not the system's, which holds other packages' too.
        with tempfile.TemporaryDirectory() as tree:
            for path in files:
                os.makedirs(os.path.dirname(tree + path), exist_ok=True)
                shutil.copy2(path, tree + path, follow_symlinks=False)
            check = subprocess.run(["appstreamcli", "validate-tree", "--no-net", "--strict",
                                    APPSTREAM_OVERRIDES, tree], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, "appstreamcli validate-tree:\n" + check.stdout + check.stderr)
        self.assertNotRegex(check.stdout, r"(?m)^\s*[EWI]: ", "issues from appstreamcli")

    def test_man_shows_the_manual_page(self):
        self.assertEqual(run("man", "--where", PACKAGE).strip(), f"/usr/share/man/man6/{PACKAGE}.6.gz")
        shown = run("man", "6", PACKAGE, env=dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat",
                                                  LANG="C.UTF-8"))
        shown = re.sub(r".\x08", "", shown)  # bold and underlined letters, as a terminal would show them
        self.assertRegex(shown, r"^XINGZUO-PEIDUI\(6\) ", "the page's header")
        self.assertRegex(shown, r"(?m)^SYNOPSIS\n +xingzuo-peidui\n", "the synopsis")
        # The program reads no command line, so the page names no option: no word that starts with a dash.
        self.assertEqual(re.findall(r"(?<![\w-])--?\w[\w-]*", shown), [], "options the manual page names")

    def test_the_window_font_comes_with_the_package(self):
        files = run("fc-list", WINDOW_FONT, "file").splitlines()
        self.assertTrue(files, f"fontconfig knows no {WINDOW_FONT}")
        owners = {run("dpkg", "--search", os.path.realpath(line.split(":", 1)[0])).split(":", 1)[0]
                  for line in files}
        # Asked for by name, fontconfig gives the family itself, not a stand-in as for a missing one.
        self.assertIn(WINDOW_FONT, run("fc-match", "--format=%{family}", WINDOW_FONT).split(","))
        depends = run("dpkg-query", "--show", "--showformat=${Depends}", PACKAGE)
        self.assertTrue(owners & named_packages(depends), f"{WINDOW_FONT} from {owners}, none of which {PACKAGE} depends on "
                        f"({depends})")


def main():
    global PACKAGE, APP_ID, APPSTREAM_OVERRIDES
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    PACKAGE, APP_ID, APPSTREAM_OVERRIDES = sys.argv[1:4]
    result = unittest.main(argv=[sys.argv[0], *sys.argv[4:]], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
