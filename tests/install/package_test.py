#!/usr/bin/python3
"""Builds the Debian source and binary packages as Debian builds them (dpkg-buildpackage, from a copy of
the source), unpacks the program's package into a scratch root and checks what a user's system would get:
every file in its place with its mode, nothing outside /usr, the control fields (with the libraries
dpkg-shlibdeps found, and no package the program does not use), menu entry and AppStream data that
validate as installed, lintian --pedantic on the .changes (the source package and both binary ones)
with no tag, and the source package holding the files of the source and nothing else. The same for the
debug symbols package beside it, which must hold the symbols of the very program in the package.

Usage: package_test.py SOURCE APP_ID VERSION SITE_HOST APPSTREAM_OVERRIDES [unittest options]
SOURCE is the top of the source tree (a git clone, or a copy without git's records such as
scripts/in-debian's, of which all but the build folders is taken). APP_ID names the menu entry, the AppStream file and the icons. APPSTREAM_OVERRIDES is
appstreamcli's --override option, the same as for the AppStream file in the build.
The package's build tests are left out (DEB_BUILD_OPTIONS=nocheck): scripts/test runs the same tests in its
own build. The packages and the tree unpacked from them stay in ./package/ until the next run, to look at.
Needs the build packages (apt-get build-dep), desktop-file-utils, appstream, lintian (with man-db and groff)
and binutils (scripts/deps test installs them).
"""

import gzip
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

from checks import menu_entry, named_packages, png_size, run

PACKAGE = "xingzuo-peidui"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
MAINTAINER = "星座配对 developers <maintainers@example.com>"
# Packages the program needs beside the libraries it links (library_packages): the translations of Qt's own
# texts, which Qt loads at run time, and the font the window is drawn in. Qt's X11 back end is in
# libqt6gui6, a library the program links. Recommended: the Wayland back end and the URL opener.
RUN_TIME_DEPENDENCIES = {"fonts-wqy-microhei", "qt6-translations-l10n"}
RECOMMENDED = {"qt6-wayland", "xdg-utils"}

SOURCE = APP_ID = VERSION = SITE_HOST = APPSTREAM_OVERRIDES = None  # from the command line
# Made once for all tests: the scratch folder, the .changes, the two packages, the tree unpacked from the
# program's, and every file that tree must hold, with its mode (anything else in the package is a fault too).
SCRATCH = CHANGES = DEB = ROOT = DEBUG_SYMBOLS = INSTALLED_FILES = SOURCE_FILES = None
# What is not copied from the source: git's records, and the build folders and what dpkg-buildpackage leaves
# in a tree where a copy without git's records cannot tell them apart.
NOT_SOURCE = ("build", "build-*", "obj-*", ".git")


def build_id(path):
    return re.search(r"Build ID: ([0-9a-f]+)", run("readelf", "--notes", path)).group(1)


def library_packages(program):
    """The packages of the libraries the program links, as this system names them (Debian 13 renamed
    several, libqt6core6t64 for one): each library the program needs, found where the loader finds it and
    looked up with dpkg -S."""
    needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", run("readelf", "-d", program)))
    packages = set()
    for line in run("ldd", program).splitlines():
        match = re.match(r"\s*(\S+) => (/\S+)", line)
        if not match or match.group(1) not in needed:
            continue
        path = os.path.realpath(match.group(2))
        owner = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True)
        if owner.returncode != 0:  # the loader's path may lie behind the merged /usr
            owner = subprocess.run(["dpkg", "-S", re.sub(r"^/usr/lib/", "/lib/", path)],
                                   capture_output=True, text=True)
        if owner.returncode == 0:
            packages.add(owner.stdout.split(":")[0])
    return packages


def copy_source(tree):
    """Copies the files of the source as git would pack them (those git knows and new ones it does not
    ignore) into tree; returns their names."""
    if os.path.lexists(os.path.join(SOURCE, ".git")):
        listing = run("git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others", "--exclude-standard")
        for name in filter(None, listing.split("\0")):
            if os.path.lexists(os.path.join(SOURCE, name)):
                os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
                shutil.copy2(os.path.join(SOURCE, name), os.path.join(tree, name), follow_symlinks=False)
    else:
        shutil.copytree(SOURCE, tree, symlinks=True,
                        ignore=lambda folder, names: shutil.ignore_patterns(*NOT_SOURCE)(folder, names)
                        if os.path.samefile(folder, SOURCE) else ())
    return {os.path.relpath(os.path.join(folder, name), tree)
            for folder, _, names in os.walk(tree) for name in names}


def setUpModule():
    global SCRATCH, CHANGES, DEB, ROOT, DEBUG_SYMBOLS, INSTALLED_FILES, SOURCE_FILES
    SCRATCH = os.path.join(os.getcwd(), "package")
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    tree = os.path.join(SCRATCH, f"{PACKAGE}-{VERSION}")
    SOURCE_FILES = copy_source(tree)
    # As in a clone where the program was built before: build folders that must stay out of the source
    # package (test_source_package).
    for stale in ("build/stale.txt", "build-other/stale.txt"):
        os.makedirs(os.path.dirname(os.path.join(tree, stale)), exist_ok=True)
        with open(os.path.join(tree, stale), "w", encoding="utf-8") as file:
            file.write("left by an earlier build\n")
    # Built with a umask that lets the group write, as many users' does, which the packages' modes must not
    # show. dpkg-buildpackage writes its products beside the tree, into SCRATCH.
    os.umask(0o002)
    environment = dict(os.environ, DEB_BUILD_OPTIONS="nocheck")
    build = subprocess.run(["dpkg-buildpackage", "--no-sign"], cwd=tree, env=environment,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    with open(os.path.join(SCRATCH, "build.log"), "w", encoding="utf-8") as log:
        log.write(build.stdout)
    if build.returncode != 0:
        raise RuntimeError(f"dpkg-buildpackage exited with {build.returncode}:\n{build.stdout[-20000:]}")
    architecture = run("dpkg", "--print-architecture").strip()
    CHANGES = os.path.join(SCRATCH, f"{PACKAGE}_{VERSION}_{architecture}.changes")
    DEB = os.path.join(SCRATCH, f"{PACKAGE}_{VERSION}_{architecture}.deb")
    DEBUG_SYMBOLS = os.path.join(SCRATCH, f"{PACKAGE}-dbgsym_{VERSION}_{architecture}.deb")
    ROOT = os.path.join(SCRATCH, "root")
    run("dpkg", "-x", DEB, ROOT)
    INSTALLED_FILES = {
        f"/usr/bin/{PACKAGE}": "-rwxr-xr-x",
        f"/usr/share/applications/{APP_ID}.desktop": "-rw-r--r--",
        f"/usr/share/metainfo/{APP_ID}.metainfo.xml": "-rw-r--r--",
        f"/usr/share/man/man6/{PACKAGE}.6.gz": "-rw-r--r--",
        f"/usr/share/doc/{PACKAGE}/copyright": "-rw-r--r--",
        f"/usr/share/doc/{PACKAGE}/changelog.gz": "-rw-r--r--",
        **{f"/usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png": "-rw-r--r--" for size in ICON_SIZES},
    }


class PackageTest(unittest.TestCase):
    maxDiff = None

    def test_control_fields(self):
        architecture = run("dpkg", "--print-architecture").strip()
        expected = {
            "Package": PACKAGE,
            "Version": VERSION,
            "Architecture": architecture,
            "Section": "misc",
            "Priority": "optional",
            "Maintainer": MAINTAINER,
            "Homepage": f"https://{SITE_HOST}/",
        }
        for field, value in expected.items():
            self.assertEqual(run("dpkg-deb", "--field", DEB, field).strip(), value, field)
        description = run("dpkg-deb", "--field", DEB, "Description").splitlines()
        self.assertGreater(len(description), 1, "a synopsis and an extended description")
        linked = library_packages(ROOT + f"/usr/bin/{PACKAGE}")
        self.assertTrue({"libqt6core6", "libqt6core6t64"} & linked, f"the Qt Core package among {linked}")
        # Every package the program uses, and no other.
        for field, wanted in (("Depends", linked | RUN_TIME_DEPENDENCIES), ("Recommends", RECOMMENDED)):
            value = run("dpkg-deb", "--field", DEB, field).strip()
            self.assertEqual(named_packages(value), wanted, f"{field}: {value}")

    def test_listing_has_every_file_with_its_mode_and_owner_under_usr(self):
        program_id = build_id(ROOT + f"/usr/bin/{PACKAGE}")
        symbols = {
            # Where debuggers look for the symbols of a program by its build id.
            f"/usr/lib/debug/.build-id/{program_id[:2]}/{program_id[2:]}.debug": "-rw-r--r--",
            f"/usr/share/doc/{PACKAGE}-dbgsym -> {PACKAGE}": "lrwxrwxrwx",
        }
        for package, expected in ((DEB, INSTALLED_FILES), (DEBUG_SYMBOLS, symbols)):
            files, folders = {}, []
            for line in run("dpkg", "--contents", package).splitlines():
                mode, owner, _size, _date, _time, path = line.split(None, 5)
                with self.subTest(package=os.path.basename(package), path=path):
                    self.assertEqual(owner, "root/root", "owner")
                    self.assertTrue(path == "./" or path.startswith("./usr/"), "installed under /usr")
                if mode.startswith("d"):
                    folders.append((path, mode))
                else:
                    files[path[1:]] = mode
            self.assertEqual(files, expected, f"files in {package} and their modes")
            for path, mode in folders:
                self.assertEqual(mode, "drwxr-xr-x", f"mode of {path} in {package}")

    def test_debug_symbols_are_the_programs(self):
        program = ROOT + f"/usr/bin/{PACKAGE}"
        program_id = build_id(program)
        fields = {field: run("dpkg-deb", "--field", DEBUG_SYMBOLS, field).strip()
                  for field in ("Package", "Version", "Depends", "Build-Ids")}
        self.assertEqual(fields, {"Package": f"{PACKAGE}-dbgsym", "Version": VERSION,
                                  "Depends": f"{PACKAGE} (= {VERSION})", "Build-Ids": program_id})
        root = os.path.join(SCRATCH, "dbgsym-root")
        run("dpkg", "-x", DEBUG_SYMBOLS, root)
        symbols = root + f"/usr/lib/debug/.build-id/{program_id[:2]}/{program_id[2:]}.debug"
        self.assertEqual(build_id(symbols), program_id)
        # Read as a backtrace is: the address of a function of ours in the program, turned into its name
        # and source line by the symbols, the file named from the top of the source (the build folder,
        # where the compiler ran, recorded as "."), which gdb finds in a clone of the commit.
        main = re.search(r"(?m)^([0-9a-f]+) T main$", run("nm", symbols)).group(1)
        self.assertRegex(run("addr2line", "--functions", "--exe", symbols, main),
                         r"^main\n(\./)?ui/Project1\.cpp:\d+\n$")

    def test_unpacked_files(self):
        for size in ICON_SIZES:
            path = ROOT + f"/usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
            self.assertEqual(png_size(path), (size, size), f"{path} is a {size}x{size} PNG")
        with gzip.open(ROOT + f"/usr/share/man/man6/{PACKAGE}.6.gz", "rt", encoding="utf-8") as page:
            source = page.read()
        self.assertRegex(source, r"(?m)^\.TH XINGZUO-PEIDUI 6 ", "manual page header")
        # The program reads no command line (tests/e2e/command_line_test.py), so the page, as man shows it,
        # names no option: no word that starts with a dash.
        shown = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-P-cbou"], input=source,
                               capture_output=True, text=True, check=True).stdout
        self.assertEqual(re.findall(r"(?<![\w-])--?\w[\w-]*", shown), [], "options the manual page names")
        self.assertRegex(shown, r"(?m)^SYNOPSIS\n +xingzuo-peidui\n", "the manual page as shown")
        with gzip.open(ROOT + f"/usr/share/doc/{PACKAGE}/changelog.gz", "rt", encoding="utf-8") as log:
            self.assertRegex(log.readline(), rf"^{PACKAGE} \({re.escape(VERSION)}\) ", "changelog entry")
        with open(ROOT + f"/usr/share/doc/{PACKAGE}/copyright", encoding="utf-8") as copyright:
            text = copyright.read()
        self.assertRegex(text, r"(?m)^Copyright: \d{4} 星座配对 developers$")
        self.assertRegex(text, r"(?m)^License: Expat$")
        with open(ROOT + f"/usr/share/metainfo/{APP_ID}.metainfo.xml", encoding="utf-8") as metainfo:
            text = metainfo.read()
        self.assertNotRegex(text, r"@\w+@", "every setting filled in")
        self.assertIn(f"<release version=\"{VERSION}\"", text)
        self.assertIn(f"<url type=\"homepage\">https://{SITE_HOST}/</url>", text)
        # The start button takes no focus and Enter does not press it (tests/ui), so the keyboard alone cannot
        # get a reading: the software centre must not list keyboard control.
        self.assertEqual(re.findall(r"<control>(\w+)</control>", text), ["pointing"], "supported input")

        program = ROOT + f"/usr/bin/{PACKAGE}"
        headers = run("objdump", "--private-headers", program)
        self.assertNotRegex(headers, r"\b(RPATH|RUNPATH)\b", "no library path into the build folder")
        self.assertNotIn(".debug_info", run("objdump", "--section-headers", program), "stripped")

    def test_installed_menu_entry_and_appstream_data(self):
        validation, entry = menu_entry(ROOT + f"/usr/share/applications/{APP_ID}.desktop")
        self.assertEqual(validation, (0, ""), "desktop-file-validate")
        self.assertTrue(os.access(ROOT + "/usr/bin/" + entry["Exec"].split()[0], os.X_OK),
                        f"Exec={entry['Exec']} names the installed program")
        self.assertEqual(entry["Icon"], APP_ID, "Icon names the installed icon")
        # validate-tree also checks that the AppStream file's launchable names an installed menu entry.
        check = subprocess.run(["appstreamcli", "validate-tree", "--no-net", "--strict", APPSTREAM_OVERRIDES,
                                ROOT], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, "appstreamcli validate-tree:\n" + check.stdout + check.stderr)
        self.assertNotRegex(check.stdout, r"(?m)^\s*[EWI]: ", "issues from appstreamcli")

    def test_lintian(self):
        # The source package and both binary ones, every tag shown and explained, so the log says what to
        # change; any tag fails (the hardening tags among them: fortified, stack-protected, full RELRO).
        report = subprocess.run(["lintian", "--fail-on", "error,warning,pedantic", "--info",
                                 "--display-info", "--pedantic", CHANGES], capture_output=True, text=True)
        print(f"lintian (exit {report.returncode}):\n{report.stdout}{report.stderr}", flush=True)
        self.assertEqual(re.findall(r"(?m)^[EWPX]: .*$", report.stdout), [], "lintian tags")
        # Of the info tags only one: where lintian knows the Policy version debian/control names, the
        # override for the other release's lintian, which does not, is unused.
        self.assertEqual([tag for tag in re.findall(r"(?m)^I: .*$", report.stdout)
                          if not re.match(r"I: \S+ source: unused-override newer-standards-version ", tag)],
                         [], "lintian info tags")
        self.assertEqual(report.returncode, 0, "lintian's exit status")

    def test_source_package(self):
        # What dpkg-source packs: the files of the source under one top folder, none of the build folders,
        # git's records or dh's state that a build in the tree leaves (debian/source/options).
        tarball = f"{PACKAGE}_{VERSION}.tar.xz"
        with open(os.path.join(SCRATCH, f"{PACKAGE}_{VERSION}.dsc"), encoding="utf-8") as dsc:
            self.assertRegex(dsc.read(), r"(?m)^Format: 3\.0 \(native\)$")
        members = run("tar", "--list", "--file", os.path.join(SCRATCH, tarball)).splitlines()
        top = f"{PACKAGE}-{VERSION}/"
        self.assertEqual([member for member in members if not member.startswith(top)], [], "one top folder")
        # Every file of the source (.gitignore too, which says what a copy without git's records holds),
        # and nothing the earlier build left.
        packed = {member[len(top):] for member in members if not member.endswith("/")}
        self.assertEqual(packed, SOURCE_FILES, "the files in the source package")

def main():
    global SOURCE, APP_ID, VERSION, SITE_HOST, APPSTREAM_OVERRIDES
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    SOURCE, APP_ID, VERSION, SITE_HOST, APPSTREAM_OVERRIDES = sys.argv[1:6]
    started = time.monotonic()
    try:
        result = unittest.main(argv=[sys.argv[0], *sys.argv[6:]], exit=False, verbosity=2).result
    finally:
        print(f"package test took {time.monotonic() - started:.1f} s", flush=True)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
