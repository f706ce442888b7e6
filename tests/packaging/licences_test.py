#!/usr/bin/python3
"""The licence tool of the Windows build (packaging/windows/licences) on a small made-up Qt build, link and
SBOM of the test's own: each part that went in gets its text and its line in the readme, and the build stops
when something linked has no notice. It needs neither MinGW nor NSIS nor a Windows build.

Usage: licences_test.py PACKAGING_WINDOWS_FOLDER [unittest options]
"""

import io
import json
import lzma
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

TOOL_FOLDER = None  # from the command line: the folder the tool's package lies in
# Files of the build machine that go into the made-up program and installer, of packages every machine the
# tool runs on has: the tool reads Debian's files with python3-debian (of the source package python-debian)
# and asks dpkg which package holds a file.
PROGRAM_MACHINE_FILE = "/usr/lib/python3/dist-packages/debian/copyright.py"
INSTALLER_MACHINE_FILE = "/usr/bin/dpkg"

ATTRIBUTIONS = {
    # A third-party folder, described as a whole; one whose text is missing; code inside one of Qt's files.
    "src/3rdparty/known/qt_attribution.json": '''{
    "Id": "known", "Name": "Known Library",
    "Description": "written over two lines
 as Qt's files do", "Description": "and a repeated key",
    "License": "MIT License", "LicenseId": "MIT", "LicenseFile": "LICENSE",
    "Copyright": "Copyright (c) 2001 Known Author"
}''',
    "src/3rdparty/known/LICENSE": "Permission is hereby granted, known licence text",
    "src/3rdparty/textless/qt_attribution.json": '''{"Id": "textless", "Name": "Textless",
    "License": "Some Licence", "Copyright": "Somebody"}''',
    "src/gui/painting/qt_attribution.json": '''[{"Id": "raster", "Name": "A rasteriser", "Files": "qraster.c",
    "License": "BSD", "LicenseFile": "RASTER_LICENSE.txt", "Copyright": "Raster Author"}]''',
    "src/gui/painting/RASTER_LICENSE.txt": "raster licence text",
    # A part whose licence asks for a sentence with the latest year of its copyright in the readme.
    "src/3rdparty/freetype/qt_attribution.json": '''{"Id": "freetype", "Name": "FreeType",
    "License": "Freetype Project License", "LicenseFile": "LICENSE.txt",
    "Copyright": "Copyright (C) 1996-2022 by David Turner, 2023 Werner Lemberg"}''',
    "src/3rdparty/freetype/LICENSE.txt": "The FreeType Project LICENSE",
    # A part whose licence file is there but empty.
    "src/3rdparty/blank/qt_attribution.json": '''{"Id": "blank", "Name": "Blank", "License": "BSD",
    "LicenseFile": "COPYING", "Copyright": "Blank Author"}''',
    "src/3rdparty/blank/COPYING": "",
    "LICENSES/LGPL-3.0-only.txt": "GNU LESSER GENERAL PUBLIC LICENSE Version 3",
    "LICENSES/GPL-3.0-only.txt": "GNU GENERAL PUBLIC LICENSE Version 3",
}
DEBIAN_COPYRIGHT = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2016-2022 The Qt Company Ltd.
License: LGPL-3 or GPL-2

Files: src/3rdparty/known/*
Copyright: 2001 Known Author
License: Known
 Known licence, as Debian words it.

Files: src/corelib/Qt6CoreResourceInit.in.cpp
Copyright: 2022 Resource Template Author
License: BSD

Files: src/gui/painting/qpainter.c
       src/gui/painting/qpainter_c.h
Copyright: 2003 C Painter Author
License: BSD
"""
# The objects of the made-up Qt build and what each was compiled from.
QT_OBJECTS = {
    "Gui/painting/qpainter.cpp.obj": ["qtbase/src/gui/painting/qpainter.cpp",
                                      "qtbase-build/include/QtGui/qtgui-config.h",
                                      "/usr/lib/python3/dist-packages/debian/deb822.py"],
    "Gui/painting/qraster.c.obj": ["qtbase/src/gui/painting/qraster.c"],
    "BundledKnown/src/known.c.obj": ["qtbase/src/3rdparty/known/src/known.c"],
    "BundledFreetype/src/base/ftinit.c.obj": ["qtbase/src/3rdparty/freetype/src/base/ftinit.c"],
}
OUR_OBJECTS = ["ui/CMakeFiles/xingzuo-peidui.dir/Project1.cpp.obj"]
# Our resource as Qt 6.8 links it: the data, and the init object that keeps it in the link.
OUR_PICTURES = [*OUR_OBJECTS, "resources/CMakeFiles/xzpd_pictures.dir/.qt/rcc/qrc_pictures.cpp.obj",
                "resources/CMakeFiles/xzpd_pictures_resources_1.dir/./.qt/rcc/qrc_pictures_init.cpp.obj"]
# Qt 6.8's way of writing an attribution: Files and Copyright as lists.
LISTED = {"src/gui/text/qt_attribution.json": '''{"Id": "listed", "Name": "Listed",
    "Files": ["qlisted.cpp", "qlisted_p.h"], "License": "MIT License", "LicenseFile": "LISTED_LICENSE",
    "Copyright": ["Copyright (c) 2010 First Listed Author", "Copyright (c) 2020 Second Listed Author"]}''',
          "src/gui/text/LISTED_LICENSE": "listed licence text"}
# An entry that names no licence file, only its LicenseId (siphash's of Qt 6.8).
SIPHASH = {"src/3rdparty/siphash/qt_attribution.json": '''{"Id": "siphash", "Name": "SipHash",
    "License": "Creative Commons Zero v1.0 Universal", "LicenseId": "CC0-1.0",
    "Copyright": "SipHash Author"}'''}
SIPHASH_OBJECTS = {**QT_OBJECTS, "Core/siphash.cpp.obj": ["qtbase/src/3rdparty/siphash/siphash.cpp"]}
# The data a resource of Qt's build embeds that belongs to a third party.
ICC = {"src/3rdparty/icc/qt_attribution.json": '''{"Id": "icc", "Name": "sRGB profile", "License": "ICC",
    "LicenseFile": "LICENSE.txt", "Copyright": "ICC Author"}''',
       "src/3rdparty/icc/LICENSE.txt": "icc licence text"}


def sbom_packages(attributions):
    """Qt's SBOM as the build installs it would list every entry of these qt_attribution.json files, each as
    TARGET_Attribution_ID, saying which file and entry it was extracted from."""
    packages = {}
    for name, text in attributions.items():
        if os.path.basename(name) == "qt_attribution.json":
            entries = json.loads(text, strict=False)
            for entry in entries if isinstance(entries, list) else [entries]:
                packages[f"Core_Attribution_{entry['Id']}"] = (name, entry["Name"])
    return packages


def write_sbom(path, packages):
    lines = ["SPDXVersion: SPDX-2.3", "DocumentName: qtbase", "", "PackageName: qtbase",
             "SPDXID: SPDXRef-Package-qtbase", ""]
    for package, (json_path, name) in packages.items():
        lines += [f"PackageName: {package}", f"SPDXID: SPDXRef-Package-qtbase-{package}",
                  "PackageComment: <text>", f"    Name: {name}", "    Information extracted from:",
                  f"     /src_dir/qtbase/{json_path}", "    Entry index: 0", "</text>", ""]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as sbom:
        sbom.write("\n".join(lines))


def tar_xz(path, files):
    with tarfile.open(path, "w:xz") as tar:
        for name, text in files.items():
            data = text.encode("utf-8")
            entry = tarfile.TarInfo(name)
            entry.size = len(data)
            tar.addfile(entry, io.BytesIO(data))


class LicencesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="xzpd-licences-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder])
        self.prefix = os.path.join(self.folder, "qt")
        self.source = os.path.join(self.folder, "source")
        self.build = os.path.join(self.folder, "build")
        for folder in (os.path.join(self.prefix, "debian-source"), self.source, self.build):
            os.makedirs(folder)
        with open(os.path.join(self.source, "LICENSE"), "w", encoding="utf-8") as licence:
            licence.write("MIT License\n\nCopyright (c) 2026 星座配对 developers\n")
        with open(os.path.join(self.build, "README.txt.in"), "w", encoding="utf-8") as readme:
            readme.write("许可\n%LICENCE_LIST%\n")

    def run_tool(self, objects=QT_OBJECTS, linked=None, machine_files=(PROGRAM_MACHINE_FILE,),
                   attributions=ATTRIBUTIONS, ours=OUR_OBJECTS, build_files=None, sbom=None):
        """Runs the tool on Qt objects compiled from the given files, of which the link took in those
        named in linked (all, by default), on our objects ours, on the given files of the build machine,
        and on a Qt source with the given qt_attribution.json and licence files, whose SBOM lists the
        packages sbom (by default every attribution; {} for no SBOM at all). build_files are written into
        our build folder first, by their path in it."""
        for name, text in (build_files or {}).items():
            os.makedirs(os.path.dirname(os.path.join(self.build, name)), exist_ok=True)
            with open(os.path.join(self.build, name), "w", encoding="utf-8") as out:
                out.write(text)
        source = os.path.join(self.prefix, "debian-source")
        tar_xz(os.path.join(source, "qt6-base_6.4.2+dfsg.orig.tar.xz"),
               {f"qtbase-everywhere-src-6.4.2/{name}": text for name, text in attributions.items()})
        tar_xz(os.path.join(source, "qt6-base_6.4.2+dfsg-10.debian.tar.xz"),
               {"debian/copyright": DEBIAN_COPYRIGHT})
        with open(os.path.join(source, "qt6-base_6.4.2+dfsg-10.dsc"), "w", encoding="utf-8") as dsc:
            dsc.write("Source: qt6-base\nVersion: 6.4.2+dfsg-10\n")
        sbom = sbom_packages(attributions) if sbom is None else sbom
        shutil.rmtree(os.path.join(self.prefix, "sbom"), ignore_errors=True)
        if sbom:
            write_sbom(os.path.join(self.prefix, "sbom", "qtbase-6.4.2.spdx"), sbom)
        records = ""
        for target_object, sources in objects.items():
            target, path = target_object.split("/", 1)
            records += f"src/x/CMakeFiles/{target}.dir/{path}: #deps {len(sources)}, deps mtime 1 (VALID)\n"
            records += "".join(f"    {source}\n" for source in sources) + "\n"
        with lzma.open(os.path.join(self.prefix, "build-deps.txt.xz"), "wt", encoding="utf-8") as deps:
            deps.write(records)
        link_map = os.path.join(self.build, "program.map")
        with open(link_map, "w", encoding="utf-8") as out:
            out.write("Archive member included to satisfy reference by file (symbol)\n\n")
            out.write("Memory Configuration\n\nLinker script and memory map\n\n")
            for path in ours:
                out.write(f"LOAD {path}\n")
            for target_object in objects if linked is None else linked:
                out.write(f"LOAD {self.prefix}/lib/objects-Release/{target_object}\n")
            for path in machine_files:
                out.write(f"LOAD {path}\n")
        self.out = os.path.join(self.build, "out")
        return subprocess.run(
            [sys.executable, "-B", "-m", "licences", "--map", link_map, "--qt-prefix", self.prefix,
             "--source", self.source, "--build", self.build, "--readme-in", os.path.join(self.build, "README.txt.in"),
             "--readme", os.path.join(self.out, "README.txt"), "--program-dir", self.out,
             "--installer-dir", os.path.join(self.out, "installer"),
             "--page", os.path.join(self.out, "page.txt"), "--nsh", os.path.join(self.out, "licences.nsh"),
             "--installer-file", INSTALLER_MACHINE_FILE],
            cwd=TOOL_FOLDER, capture_output=True, text=True)

    def test_every_part_gets_its_text_and_its_line(self):
        result = self.run_tool()
        self.assertEqual(result.returncode, 0, result.stderr)
        texts = sorted(os.listdir(os.path.join(self.out, "LICENSES")))
        self.assertEqual(texts, ["GPL-3.0.txt", "LGPL-3.0.txt", "Qt.txt", "freetype.txt", "known.txt",
                                 "python-debian.txt", "raster.txt", "xingzuo-peidui.txt"])
        self.assertEqual(os.listdir(os.path.join(self.out, "installer")), ["dpkg.txt"])
        written = {name: self.read(name) for name in
                   ["README.txt", "page.txt", "installer/dpkg.txt", *(f"LICENSES/{text}" for text in texts)]}
        for name, data in written.items():
            with self.subTest(name):
                self.assertTrue(data.startswith(b"\xef\xbb\xbf"), f"{name} lacks the byte order mark")
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), f"{name} has a line end but CR LF")
        listed = written["README.txt"].decode("utf-8-sig").replace("\r\n", "\n")
        # The parts in the list's order: ours, Qt, Qt's third parties, Debian's packages, the installer's.
        self.assertEqual([line.strip() for line in listed.splitlines() if line.startswith("  ")
                          and not line.startswith("   ")],
                         ["星座配对 (this program)", "Qt 6.4.2 (qtbase)", "FreeType", "Known Library",
                          "A rasteriser", "python-debian", "dpkg（仅安装版）",
                          "许可证全文：LICENSES\\GPL-3.0.txt、LICENSES\\LGPL-3.0.txt"])
        for entry in ["  Known Library\n    许可证：MIT License\n    文本：LICENSES\\known.txt\n",
                      "  dpkg（仅安装版）\n    许可证：见许可证文件 (see the licence file)\n"
                      "    文本：LICENSES\\dpkg.txt\n",
                      "    Portions of this software are copyright © 2023 The FreeType Project"]:
            self.assertIn(entry, listed)
        self.assertIn("In the program from Debian's python3-debian (copyright.py, deb822.py).",
                      written["LICENSES/python-debian.txt"].decode("utf-8-sig"))
        page = written["page.txt"].decode("utf-8-sig").replace("\r\n", "\n")
        for name in ["星座配对 (this program)", "Known Library", "dpkg", "GNU General Public License v3.0"]:
            self.assertIn(f"{'=' * 78}\n{name}\n{'=' * 78}\n", page)
        # The installer puts each text into LICENSES and the uninstaller takes each away again, by name.
        nsh = [line.strip() for line in self.read("licences.nsh").decode("utf-8").splitlines()]
        installed = [os.path.basename(line.split('"')[1]) for line in nsh if line.startswith("File ")]
        removed = [line.rsplit("\\", 1)[1].rstrip('"') for line in nsh if line.startswith("Delete ")]
        self.assertEqual(sorted(installed), sorted([*texts, "dpkg.txt"]))
        self.assertEqual(sorted(removed), sorted([*texts, "dpkg.txt"]))

    def read(self, name):
        with open(os.path.join(self.out, name), "rb") as written:
            return written.read()

    def test_parts_that_qt_sbom_lists_but_the_link_left_out_are_named(self):
        result = self.run_tool()
        self.assertEqual(result.returncode, 0, result.stderr)
        not_linked = [line for line in result.stdout.splitlines()
                      if "which the program does not link" in line]
        self.assertEqual(not_linked, [f"licences: Qt's SBOM lists Core_Attribution_{name}, which the "
                                      "program does not link" for name in ("blank", "textless")])

    def test_each_part_gets_its_own_notices(self):
        pictures_qrc = {"resources/.qt/rcc/pictures.qrc":
                        f"<RCC><qresource><file>{self.source}/resources/sign.png</file></qresource></RCC>"}
        cases = [
            # Its own licence file, and Debian's words for its files.
            ("a folder's part", {}, "LICENSES/known.txt",
             ["Copyright (c) 2001 Known Author", "known licence text", "Known licence, as Debian words it"],
             []),
            ("a part in Qt's own files", {}, "LICENSES/raster.txt",
             ["Raster Author", "raster licence text"], []),
            # qpainter.cpp is not covered by the paragraph of qpainter.c and qpainter_c.h, though its name
            # begins with the first of them (python3-debian 0.1.49 takes it for a match).
            ("Qt's own files", {}, "LICENSES/Qt.txt", ["The Qt Company"], ["C Painter Author"]),
            ("Files and Copyright as lists",
             dict(attributions={**ATTRIBUTIONS, **LISTED},
                  objects={**QT_OBJECTS, "Gui/text/qlisted.cpp.obj": ["qtbase/src/gui/text/qlisted_p.h"]}),
             "LICENSES/listed.txt", ["First Listed Author", "Second Listed Author", "listed licence text"],
             []),
            ("FreeType's Copyright as a list, for its year",
             dict(attributions={**ATTRIBUTIONS, "src/3rdparty/freetype/qt_attribution.json":
                                '{"Id": "freetype", "Name": "FreeType", "LicenseFile": "LICENSE.txt", '
                                '"Copyright": ["Copyright (C) 1996-2022 David Turner", '
                                '"2024 Werner Lemberg"]}'}),
             "README.txt", ["copyright © 2024 The FreeType Project"], []),
            ("a resource of Qt's build under .qt/rcc, whose data is a third party's",
             dict(attributions={**ATTRIBUTIONS, **ICC},
                  objects={**QT_OBJECTS, "Gui_resources_2/.qt/rcc/qrc_qpdf.cpp.obj":
                           ["qtbase-build/src/gui/.qt/rcc/qrc_qpdf.cpp"]}),
             "LICENSES/icc.txt", ["ICC Author", "icc licence text"], []),
            ("the init object of a resource of Qt's, made from Qt's template",
             dict(objects={**QT_OBJECTS, "Gui_resources_2/.qt/rcc/qrc_qpdf_init.cpp.obj":
                           ["qtbase-build/src/gui/.qt/rcc/qrc_qpdf_init.cpp"]}),
             "LICENSES/Qt.txt", ["Resource Template Author"], []),
            ("the init object of a resource of ours, made from Qt's template",
             dict(ours=OUR_PICTURES, build_files=pictures_qrc), "LICENSES/Qt.txt",
             ["Resource Template Author"], []),
            ("an entry with only a LicenseId, whose text Qt's LICENSES/ has",
             dict(attributions={**ATTRIBUTIONS, **SIPHASH, "LICENSES/CC0-1.0.txt": "CC0 1.0 Universal text"},
                  objects=SIPHASH_OBJECTS),
             "LICENSES/siphash.txt", ["SipHash Author", "CC0 1.0 Universal text"], []),
        ]
        for what, changes, file_name, wanted, unwanted in cases:
            with self.subTest(what):
                result = self.run_tool(**changes)
                self.assertEqual(result.returncode, 0, f"{what}: {result.stderr}")
                with open(os.path.join(self.out, file_name), encoding="utf-8-sig") as text:
                    text = text.read()
                for words in wanted:
                    self.assertIn(words, text, f"{file_name} lacks {words!r}")
                for words in unwanted:
                    self.assertNotIn(words, text, f"{file_name} has {words!r}")

    def test_stops_when_something_linked_has_no_notice(self):
        stray = os.path.join(self.folder, "stray.o")
        cases = [
            ("third-party code no qt_attribution.json describes",
             dict(objects={**QT_OBJECTS, "Core/other.c.obj": ["qtbase/src/3rdparty/other/other.c"]}),
             "no qt_attribution.json describes it"),
            ("a third-party part that names no licence text",
             dict(objects={**QT_OBJECTS, "Core/textless.c.obj": ["qtbase/src/3rdparty/textless/textless.c"]}),
             "names no licence text"),
            ("a third-party part whose licence text is empty",
             dict(objects={**QT_OBJECTS, "Core/blank.c.obj": ["qtbase/src/3rdparty/blank/blank.c"]}),
             "licence text src/3rdparty/blank/COPYING is empty"),
            ("FreeType with no year in its Copyright",
             dict(attributions={**ATTRIBUTIONS, "src/3rdparty/freetype/qt_attribution.json":
                                '{"Id": "freetype", "Name": "FreeType", "LicenseFile": "LICENSE.txt", '
                                '"Copyright": "David Turner"}'}),
             "names no year"),
            ("a resource of Qt's build that embeds unknown files",
             dict(objects={**QT_OBJECTS,
                           "Gui_resources_9/.rcc/qrc_new.cpp.obj": ["qtbase-build/src/gui/.rcc/qrc_new.cpp"]}),
             "embeds files of unknown licence"),
            ("a resource of Qt's build under .qt/rcc that embeds unknown files",
             dict(objects={**QT_OBJECTS, "Gui_resources_9/.qt/rcc/qrc_new.cpp.obj":
                           ["qtbase-build/src/gui/.qt/rcc/qrc_new.cpp"]}),
             "embeds files of unknown licence"),
            ("the init object of a resource of Qt's whose data is unknown",
             dict(objects={**QT_OBJECTS, "Gui_resources_9/.qt/rcc/qrc_new_init.cpp.obj":
                           ["qtbase-build/src/gui/.qt/rcc/qrc_new_init.cpp"]}),
             "embeds files of unknown licence"),
            ("an object of ours named like an init object, without the data it would keep",
             dict(ours=[OUR_PICTURES[0], OUR_PICTURES[2]]), "no pictures_init.qrc"),
            ("an entry with only a LicenseId, whose text Qt's LICENSES/ lacks",
             dict(attributions={**ATTRIBUTIONS, **SIPHASH}, objects=SIPHASH_OBJECTS),
             "Qt's source has no LICENSES/CC0-1.0.txt"),
            ("an object of Qt the build records do not know",
             dict(linked=[*QT_OBJECTS, "Core/unrecorded.cpp.obj"]), "do not say what"),
            ("a file of the build machine no package holds",
             dict(machine_files=[PROGRAM_MACHINE_FILE, stray]),
             "no Debian package holds it"),
            ("a third-party part that went in but that Qt's SBOM does not list",
             dict(sbom={package: entry for package, entry in sbom_packages(ATTRIBUTIONS).items()
                        if package != "Core_Attribution_known"}),
             "Qt's known (Known Library) went into the program, but the SBOM of Qt's build does not list it"),
            ("a part Qt's SBOM lists under another entry's name",
             dict(sbom={**sbom_packages(ATTRIBUTIONS), "Core_Attribution_raster":
                        ("src/gui/painting/qt_attribution.json", "Another rasteriser")}),
             "Qt's raster (A rasteriser) went into the program, but the SBOM"),
            ("a Qt without an SBOM", dict(sbom={}), "has no SBOM"),
        ]
        for what, changes, message in cases:
            with self.subTest(what):
                result = self.run_tool(**changes)
                self.assertNotEqual(result.returncode, 0, f"{what}: the build went on")
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    TOOL_FOLDER = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
