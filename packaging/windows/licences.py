#!/usr/bin/python3
"""Collects the notice and licence text of every part of the Windows program from what its link really put
into it, and fails when a part has none.

What was linked comes from the linker's map of the program: the objects given to it and the members it
took from each static library. Qt's objects are traced to the source files they were compiled from through
the dependency records of the Qt build (build-deps.txt.xz in Qt's prefix); each source file belongs to Qt
itself, to a third-party part that a qt_attribution.json in Qt's source describes, or to a Debian package
of the build machine (the MinGW-w64 and GCC headers and runtime libraries). The program's own objects are
ours, and what its resource files embed belongs to whoever made each embedded file. Qt's texts are read
from Debian's source package as it was fetched (in Qt's prefix), the packages' from /usr/share/doc. The
build stops when a part's notice, the program's or the installer's, names no licence text or one is empty.
The third-party parts found are checked against the SBOM that Qt's build installs (sbom/*.spdx in Qt's
prefix): each must be there, and those only the SBOM names are listed in the build's output as not linked.

Writes, all UTF-8 with a byte order mark and CR LF line ends, as Windows' Notepad wants them:
  PROGRAM_DIR/LICENSES/<part>.txt   one file per part of the program, for the zip and the installed folder
  INSTALLER_DIR/<part>.txt          the parts only the installer and uninstaller carry (NSIS's stub)
  README                            README_IN with its line %LICENCE_LIST% replaced by the list of parts
  PAGE                              the installer's licence page: what the page says, then every text
  NSH                               NSIS commands that install and remove exactly these files

Usage: licences.py --map MAP --qt-prefix QT --source SOURCE --build BUILD --readme-in README_IN
                   --readme README --program-dir PROGRAM_DIR --installer-dir INSTALLER_DIR --page PAGE
                   --nsh NSH [--installer-file FILE...]
"""

import argparse
import collections
import functools
import glob
import io
import json
import lzma
import os
import re
import shutil
import subprocess
import sys
import tarfile
import xml.etree.ElementTree

import debian.copyright
import debian.deb822
import debian.debian_support

# Generated sources of the Qt build that embed data from other files, by their name in the folder of
# generated resources (GENERATED_RESOURCE): each names the source files whose data it carries (relative to
# Qt's source), so that the data's own licence is found. Any other file of that folder is refused, so that
# a new one is looked at before it goes out.
QT_GENERATED_DATA = {
    "qmimeprovider_database.cpp": ["src/corelib/mimetypes/mime/packages/freedesktop.org.xml"],
    "qrc_qpdf.cpp": ["src/3rdparty/icc/sRGB2014.icc", "src/gui/painting/qpdfa_metadata.xml"],
    "qrc_gui_shaders.cpp": ["src/gui/painting/shaders/backingstorecompose.vert.qsb",
                            "src/gui/painting/shaders/backingstorecompose.frag.qsb"],  # the second from 6.8
    "qrc_qstyle.cpp": ["src/widgets/styles/images/"],
    "qrc_qstyle1.cpp": ["src/widgets/styles/images/"],
    "qrc_qstyle_fusion.cpp": ["src/widgets/styles/images/"],  # from 6.8
    "qrc_qmessagebox.cpp": ["src/widgets/dialogs/images/qtlogo-64.png"],
    "qrc_openglblacklists.cpp": ["src/plugins/platforms/windows/openglblacklists/default.json"],
    "qrc_cursors.cpp": ["src/plugins/platforms/windows/images/"],
}

# Where Qt's resource compiling writes its sources, in Qt's build as in ours: .rcc/ up to Qt 6.7, .qt/rcc/
# from 6.8.
GENERATED_RESOURCE = re.compile(r"(^|/)(\.rcc|\.qt/rcc)/(?P<name>.+)$")
# From Qt 6.8 each resource of a static library comes with a second object, qrc_NAME_init.cpp(.obj), made
# from this template of Qt's: it embeds no data, it only keeps the data's object qrc_NAME.cpp(.obj) in the
# link. A name like that is taken for an init object only beside its data: in Qt's build when
# QT_GENERATED_DATA knows qrc_NAME.cpp, in ours as Collector.is_resource_init says.
RESOURCE_INIT = re.compile(r"qrc_(?P<resource>.+)_init\.cpp(?P<object>\.obj)?$")
QT_RESOURCE_INIT_TEMPLATE = "src/corelib/Qt6CoreResourceInit.in.cpp"

# Files of Qt's source that are neither Qt's own nor described by a qt_attribution.json: the MIME database
# built into Qt Core says in its own header that it is under the GPL, version 2 or later.
QT_UNATTRIBUTED = {
    "src/corelib/mimetypes/mime/packages/freedesktop.org.xml": {
        "Id": "shared-mime-info", "Name": "freedesktop.org shared MIME database (freedesktop.org.xml)",
        "License": "GNU General Public License v2.0 or later", "LicenseId": "GPL-2.0-or-later",
        "Copyright": "The freedesktop.org shared MIME database contributors",
        "LicenseFiles": ["LICENSES/GPL-2.0-or-later.txt"]},
}

# Words that a part's own terms ask for beyond its copyright and licence, by the Id of the part: "notice"
# is a line of its text, after its copyright; "list" a line under its entry in the readme's list and on the
# installer's page, where {year} stands for the latest year its Copyright names.
QT_PART_WORDS = {
    # The MIME database's grant is in its own header, not in a file of its own: it is quoted.
    "shared-mime-info": {
        "notice": "Its notice, from the file itself: \"You may redistribute copies of freedesktop.org.xml "
                  "under the terms of the GNU General Public License version 2 or later.\""},
    # The FreeType License asks for this sentence in the documentation of a program that uses it.
    "freetype": {
        "list": "Portions of this software are copyright © {year} The FreeType Project (www.freetype.org). "
                "All rights reserved."},
}

# How the parts that come from Debian packages of the build machine are named in the list, by source
# package; a package not named here is listed by its own name.
PACKAGE_PARTS = {
    "mingw-w64": ("MinGW-w64 运行库与 winpthreads (MinGW-w64 runtime and winpthreads)",
                  "Zope Public License 2.1 等 (ZPL-2.1 and others)"),
    "gcc-mingw-w64": ("GCC 运行库 libgcc、libstdc++、libssp (GCC runtime libraries)",
                      "GPL-3.0-or-later，附 GCC 运行库例外 (with the GCC Runtime Library Exception 3.1)"),
    "qt6-translations": ("Qt 的简体中文翻译 qtbase_zh_CN.qm (Qt's Simplified Chinese translation)",
                         "GPL-3.0，附 Qt GPL 例外 1.0 (with the Qt GPL Exception 1.0)"),
    "nsis": ("NSIS 安装程序和卸载程序 (the NSIS installer and uninstaller stub)",
             "zlib/libpng 许可证等 (zlib/libpng licence and others)"),
}


def fail(message):
    sys.exit("licences.py: " + message)


def windows_text(text):
    """The bytes of a text as Notepad reads it: UTF-8 with a byte order mark, CR LF line ends."""
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    if not text.endswith("\n"):
        text += "\n"
    return b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8")


# ---- What the linker put into the program ----

def read_link_map(path):
    """The files the link took in: (path, None) for objects given to it, (archive, member) for the members
    it pulled out of static libraries."""
    linked, section = [], None
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("Archive member included"):
                section = "members"
                continue
            if line.startswith(("Discarded input sections", "Memory Configuration", "Allocating common")):
                section = None
            if section == "members":
                member = re.match(r"(\S+\.a)\((.+?)\)(\s|$)", line)
                if member:
                    linked.append((os.path.normpath(member.group(1)), member.group(2)))
            load = re.match(r"LOAD (\S+)$", line)
            if load and not load.group(1).endswith(".a"):
                linked.append((os.path.normpath(load.group(1)), None))
    if not linked:
        fail(f"{path} names nothing the link took in: not a linker map")
    return sorted(set(linked), key=lambda item: (item[0], item[1] or ""))


def read_qt_dependencies(qt_prefix):
    """{object in Qt's build: [the files it was compiled from]} from Ninja's records of the Qt build."""
    path = os.path.join(qt_prefix, "build-deps.txt.xz")
    if not os.path.isfile(path):
        fail(f"{path} is missing: Qt was built by an older scripts/windows-qt, which kept no record of "
             "what its objects were compiled from; build Qt anew")
    records, current = {}, None
    with lzma.open(path, "rt", encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if not line.strip():
                continue
            if not line.startswith(" "):
                current = line.split(": #deps", 1)[0].strip()
                records[current] = []
            elif current is not None:
                records[current].append(line.strip())
    return records


def archive_members(archive):
    listing = subprocess.run(["x86_64-w64-mingw32-ar", "t", archive], check=True, capture_output=True,
                             text=True).stdout
    return listing.split()


class QtObjects:
    """Finds the record of a Qt object file: an archive member by its name among the objects of the Qt
    target that the archive was made from, an installed object file by its target's folder."""

    def __init__(self, records):
        self.records = records
        self.by_target = collections.defaultdict(dict)  # target -> {member name: [objects]}
        for target_object in records:
            found = re.search(r"CMakeFiles/([^/]+)\.dir/(.+)$", target_object)
            if found:
                names = self.by_target[found.group(1)]
                names.setdefault(os.path.basename(target_object), []).append(target_object)
        self.archive_targets = {}

    def _targets_of_archive(self, archive):
        if archive not in self.archive_targets:
            members = set(archive_members(archive))
            scores = {target: len(members & set(names)) for target, names in self.by_target.items()}
            best = max(scores.values(), default=0)
            self.archive_targets[archive] = [target for target, score in scores.items()
                                             if score == best and best]
        return self.archive_targets[archive]

    def sources(self, path, member):
        if member is not None:
            candidates = [found for target in self._targets_of_archive(path)
                          for found in self.by_target[target].get(member, [])]
            if not candidates:  # a member of another target's objects the library took in
                candidates = [found for names in self.by_target.values() for found in names.get(member, [])]
            what = f"{os.path.basename(path)}({member})"
        else:
            relative = re.search(r"objects-[^/]+/([^/]+)/(.+)$", path)
            candidates = []
            if relative:
                wanted = f"CMakeFiles/{relative.group(1)}.dir/{relative.group(2)}"
                candidates = [found for found in self.records if found.endswith(wanted)]
            what = path
        if not candidates:
            fail(f"Qt's build records do not say what {what} was compiled from")
        return sorted({source for candidate in candidates for source in self.records[candidate]})


# ---- Qt's source as Debian ships it ----

def attribution_paths(value):
    """The files or folders an entry's Files or Path names: one string of names apart, or (some entries of
    Qt 6.8) a list of names."""
    return value.split() if isinstance(value, str) else list(value)


def attribution_text(value):
    """An entry's Copyright: one string, or (most entries of Qt 6.8) a list of its lines."""
    return "\n".join(value) if isinstance(value, list) else value


def load_attribution(text):
    """A qt_attribution.json, which is not strict JSON: a key may repeat (the last one counts) and strings
    may hold raw line breaks."""
    data = json.loads(text, strict=False)
    return data if isinstance(data, list) else [data]


class QtSource:
    """The texts of Qt's source: the orig tarball of Debian's source package for the upstream files, the
    debian tarball for debian/copyright."""

    def __init__(self, qt_prefix):
        self.prefix = qt_prefix
        folder = os.path.join(qt_prefix, "debian-source")
        origs = sorted(glob.glob(os.path.join(folder, "*.orig.tar.*")))
        debians = sorted(glob.glob(os.path.join(folder, "*.debian.tar.*")))
        if not origs or not debians:
            fail(f"{folder} lacks Debian's .orig or .debian tarball of Qt's source: build Qt anew with the "
                 "current scripts/windows-qt, which keeps them")
        self.files = {}
        wanted = re.compile(r"(^|/)(qt_attribution\.json|LICENSES/[^/]+|"
                            r"[^/]*(LICENSE|LICENCE|COPYING)[^/]*)$")
        with tarfile.open(origs[0]) as tar:
            for entry in tar:
                if entry.isfile():
                    name = entry.name.split("/", 1)[1] if "/" in entry.name else entry.name
                    if wanted.search(name):
                        self.files[name] = tar.extractfile(entry).read().decode("utf-8", errors="replace")
        with open(sorted(glob.glob(os.path.join(folder, "*.dsc")))[0], encoding="utf-8") as dsc:
            version = debian.debian_support.Version(debian.deb822.Dsc(dsc)["Version"])
        # Qt's version is what comes before Debian's marks: 6.4.2 of 6.4.2+dfsg-10.
        self.version = re.match(r"[0-9.]+", version.upstream_version).group(0)
        with tarfile.open(debians[0]) as tar:
            copyright_text = tar.extractfile("debian/copyright").read().decode("utf-8")
        self.debian_copyright = DebianCopyright(copyright_text)
        self.attributions = []  # (scope paths, whether each is a folder, entry, folder of the json)
        for name in sorted(self.files):
            if os.path.basename(name) != "qt_attribution.json":
                continue
            folder = os.path.dirname(name)
            for entry in load_attribution(self.files[name]):
                if "Files" in entry:
                    scope = [(os.path.normpath(os.path.join(folder, file)), False)
                             for file in attribution_paths(entry["Files"])]
                elif "Path" in entry:  # a file or a folder, or several
                    scope = [(os.path.normpath(os.path.join(folder, path)), None)
                             for path in attribution_paths(entry["Path"])]
                else:
                    scope = [(folder, True)]
                self.attributions.append((scope, entry, folder))

    def text(self, name):
        name = os.path.normpath(name)
        if name not in self.files:
            fail(f"Qt's source has no {name}")
        return self.files[name]

    def attributions_in(self, folder):
        """The qt_attribution.json entries of a folder of Qt's source."""
        return [(entry, json_folder) for _, entry, json_folder in self.attributions if json_folder == folder]

    def attributions_of(self, source):
        """The qt_attribution.json entries that describe a file of Qt's source."""
        found = []
        for scope, entry, folder in self.attributions:
            for path, is_folder in scope:
                if source == path or (is_folder is not False and source.startswith(path + "/")):
                    found.append((entry, folder))
                    break
        return found


class DebianCopyright:
    """A machine-readable debian/copyright: which paragraph covers a file, and the texts of the licences
    it names."""

    def __init__(self, text):
        self.copyright = debian.copyright.Copyright(io.StringIO(text))
        # Each glob of a paragraph made into an expression of its own: python3-debian 0.1.49 (Debian 12)
        # anchors only the last glob of a Files paragraph at the end, so that its find_files_paragraph
        # lets a file configure.cmake match the glob configure when the paragraph names another glob
        # after it. 1.0.1 (Debian 13) anchors none and leaves that to re.fullmatch. Each glob alone, matched
        # whole, is right with both.
        self.files_paragraphs = [
            (paragraph, [debian.copyright.globs_to_re([glob_pattern]) for glob_pattern in paragraph.files])
            for paragraph in self.copyright.all_files_paragraphs()]
        # The licences whose text a paragraph of their own gives, by their short name.
        self.licences = {paragraph.license.synopsis: paragraph
                         for paragraph in self.copyright.all_license_paragraphs() if paragraph.license.text}

    def paragraph_of(self, path):
        """The paragraph that governs a file: the last one whose patterns match it."""
        governing = None
        for paragraph, patterns in self.files_paragraphs:
            if any(pattern.fullmatch(path) for pattern in patterns):
                governing = paragraph
        return governing

    def notice(self, paths):
        """The paragraphs that govern the given files, then the licence paragraphs they refer to, each as
        debian/copyright words it and each once."""
        governing = []
        for path in sorted(paths):
            paragraph = self.paragraph_of(path)
            if paragraph is not None:
                governing.append(paragraph)
        named = [self.licences[paragraph.license.synopsis] for paragraph in governing
                 if paragraph.license.synopsis in self.licences]
        blocks = []
        for paragraph in governing + named:
            block = paragraph.dump().strip("\n")
            if block not in blocks:
                blocks.append(block)
        return "\n\n".join(blocks)


# ---- The parts ----

class Part:
    """A part of the program or of its installer, with its entry in the readme's list and its text. Each
    kind of part below knows where its notice and licence texts come from, and says where it comes in the
    list (order)."""

    listed = True  # the licence texts are not listed one by one, but together at the end
    needs_licence_text = True
    licence_parts = ()  # texts of licences the notice refers to, each a file of its own

    def __init__(self, key, name, licence):
        self.key, self.name, self.licence = key, name, licence
        self.sources = set()  # the files of this part that went into the program

    @property
    def file_name(self):
        return re.sub(r"[^A-Za-z0-9._-]+", "-", self.key) + ".txt"

    def describe(self):
        """The part as a message of the build names it."""
        return self.key

    def notice(self):
        """The pieces of its text, in order."""
        raise NotImplementedError

    def licence_texts(self):
        """(which, text) for each licence text its notice rests on."""
        raise NotImplementedError

    def list_lines(self):
        """The lines under its entry in the readme's list."""
        return []

    @functools.cached_property
    def text(self):
        return separated(self.notice())


class OurProgram(Part):
    """The program's own code and the files of ours its resources embed: LICENSE of our source."""

    order = 0

    def __init__(self, licence_path):
        super().__init__("xingzuo-peidui", "星座配对 (this program)", "MIT")
        self.licence_path = licence_path

    @functools.cached_property
    def licence_file(self):
        with open(self.licence_path, encoding="utf-8") as licence:
            return licence.read()

    def notice(self):
        return [self.licence_file]

    def licence_texts(self):
        return [(self.licence_path, self.licence_file)]


class LicenceText(Part):
    """The full text of a licence that other parts' notices refer to by its file name."""

    order = 4
    listed = False

    def __init__(self, key, name, text):
        super().__init__(key, name, "")
        self.full_text = text

    def notice(self):
        return [self.full_text]

    def licence_texts(self):
        return [(self.file_name, self.full_text)]


class QtPart(Part):
    """Qt's own files: Qt's offer of the LGPL, and debian/copyright's paragraphs for the files."""

    order = 1

    def __init__(self, qt):
        super().__init__("Qt", f"Qt {qt.version} (qtbase)", "LGPL-3.0-only (或 GPL-2.0-only、GPL-3.0-only)")
        self.qt = qt
        self.licence_parts = (
            LicenceText("LGPL-3.0", "GNU Lesser General Public License v3.0 (Qt)",
                        qt.text("LICENSES/LGPL-3.0-only.txt")),
            LicenceText("GPL-3.0", "GNU General Public License v3.0", qt.text("LICENSES/GPL-3.0-only.txt")))

    def notice(self):
        return [f"Qt {self.qt.version} (qtbase), linked statically into the program. You may use it under "
                "the GNU Lesser General Public License version 3 (LGPL-3.0.txt), which builds on the GNU "
                "General Public License version 3 (GPL-3.0.txt); its source, as Debian ships it, comes with "
                "the program's downloads.\n\n"
                "The notices of Debian's debian/copyright for the files of Qt in the program:\n\n"
                + self.qt.debian_copyright.notice(self.sources)]

    def licence_texts(self):
        return [(part.file_name, part.full_text) for part in self.licence_parts]


class AttributedPart(Part):
    """A third-party part of Qt's source that a qt_attribution.json entry (or QT_UNATTRIBUTED) describes."""

    order = 2

    def __init__(self, entry, folder, qt):
        super().__init__(entry["Id"], entry["Name"], entry.get("License") or entry.get("LicenseId", ""))
        self.entry, self.folder, self.qt = entry, folder, qt
        self.words = QT_PART_WORDS.get(self.key, {})
        self.needs_licence_text = "public domain" not in entry.get("License", "").lower()

    def describe(self):
        return f"Qt's {self.key} ({self.name})"

    def licence_texts(self):
        # LicenseFiles are named from the root of Qt's source, LicenseFile from the folder of the json.
        names = list(self.entry.get("LicenseFiles") or [])
        if self.entry.get("LicenseFile"):
            names.append(os.path.join(self.folder, self.entry["LicenseFile"]))
        if names or not self.needs_licence_text:
            return [(name, self.qt.text(name)) for name in names]
        # An entry that names no file of its licence (siphash's of Qt 6.8): the texts Qt's source keeps in
        # LICENSES/ under the SPDX identifiers of its LicenseId.
        texts = []
        for licence in re.findall(r"[A-Za-z0-9.+-]+", self.entry.get("LicenseId", "")):
            if licence.upper() in ("AND", "OR", "WITH"):
                continue
            name = f"LICENSES/{licence}.txt"
            if name not in self.qt.files:
                fail(f"{self.describe()} names no licence file of its own, and Qt's source has no {name} "
                     f"for its LicenseId {self.entry['LicenseId']}")
            texts.append((name, self.qt.text(name)))
        return texts

    def notice(self):
        entry = self.entry
        lines = [f"{entry['Name']}, part of Qt {self.qt.version} (qtbase), in the program",
                 f"License: {entry.get('License', '')} ({entry.get('LicenseId', '')})".rstrip(),
                 "Copyright: " + attribution_text(entry.get("Copyright", "")).strip()]
        if "notice" in self.words:
            lines.append(self.words["notice"])
        pieces = ["\n".join(lines)] + [text for _, text in self.licence_texts()]
        debian_notice = self.qt.debian_copyright.notice(self.sources)
        if debian_notice:
            pieces.append("From Debian's debian/copyright of qt6-base:\n\n" + debian_notice)
        return pieces

    def list_lines(self):
        if "list" not in self.words:
            return []
        years = re.findall(r"\b(?:19|20)\d\d\b", attribution_text(self.entry.get("Copyright", "")))
        if "{year}" in self.words["list"] and not years:
            fail(f"{self.describe()} must be credited with the year of its copyright, but its Copyright in "
                 "qt_attribution.json names no year")
        return [self.words["list"].format(year=max(years, default=""))]


class DebianPackage(Part):
    """Files of a Debian source package of the build machine: its binary packages' copyright file."""

    order = 3

    def __init__(self, source):
        super().__init__(source, *PACKAGE_PARTS.get(source, (source, "见许可证文件 (see the licence file)")))
        self.binaries = set()  # the binary packages of the source package that hold the files

    @functools.cached_property
    def copyright_file(self):
        path = f"/usr/share/doc/{sorted(self.binaries)[0]}/copyright"
        if not os.path.isfile(path):
            fail(f"{self.key} is in the program, but {path} is missing")
        with open(path, encoding="utf-8") as notice:
            return path, notice.read()

    def notice(self):
        files = ", ".join(sorted({os.path.basename(path) for path in self.sources})[:12])
        more = ", ..." if len(self.sources) > 12 else ""
        return [f"{self.name}\nIn the program from Debian's {', '.join(sorted(self.binaries))} "
                f"({files}{more}). Where this notice points to /usr/share/common-licenses/GPL-3, the GNU "
                "General Public License version 3, that text is GPL-3.0.txt beside this file.\n\n"
                "Debian's copyright file of the package:\n\n" + self.copyright_file[1]]

    def licence_texts(self):
        return [self.copyright_file]


def sbom_attributions(qt_prefix):
    """The third-party parts of Qt that the SBOM of Qt's build lists, as (qt_attribution.json, Name) of the
    entry each package says it was extracted from, to the names of the packages (a bundled library comes as
    two: BundledZLIB and ZlibPrivate). None where Qt's build made none."""
    paths = sorted(glob.glob(os.path.join(qt_prefix, "sbom", "*.spdx")))
    if not paths:
        return None
    found = collections.defaultdict(list)
    for path in paths:
        with open(path, encoding="utf-8") as sbom:
            text = sbom.read()
        for package in re.split(r"^(?=PackageName: )", text, flags=re.M)[1:]:
            comment = re.search(r"^PackageComment: <text>(.*?)</text>", package, re.S | re.M)
            if not comment:
                continue
            name = re.search(r"^\s*Name: (.+)$", comment.group(1), re.M)
            source = re.search(r"Information extracted from:\s*\n\s*\S*?/qtbase/(\S+)", comment.group(1))
            if name and source:
                package_name = package.split("\n", 1)[0][len("PackageName: "):]
                found[(source.group(1), name.group(1).strip())].append(package_name)
    return found


def check_against_sbom(sbom, parts):
    """Fails when a third-party part of Qt that went into the program is not in Qt's SBOM; returns the SBOM's
    packages that did not go in."""
    linked = set()
    for part in parts:
        if isinstance(part, AttributedPart) and part.folder:
            key = (os.path.join(part.folder, "qt_attribution.json"), part.name)
            if key not in sbom:
                fail(f"{part.describe()} went into the program, but the SBOM of Qt's build does not list it "
                     f"(as extracted from {key[0]})")
            linked.add(key)
    return sorted(package for key, packages in sbom.items() if key not in linked for package in packages)


def check_notices(parts):
    """Stops the build when a part's notice names no licence text or one of its texts is empty."""
    for part in parts:
        texts = part.licence_texts()
        if not texts and part.needs_licence_text:
            fail(f"{part.describe()} goes out with the program, but names no licence text")
        for which, text in texts:
            if not text.strip():
                fail(f"{part.describe()} goes out with the program, but its licence text {which} is empty")


def owning_packages(paths):
    """{file: its Debian source package}, for files of the build machine."""
    real = {path: os.path.realpath(path) for path in paths}
    owners = {}
    for start in range(0, len(real), 500):
        chunk = sorted(set(real.values()))[start:start + 500]
        if not chunk:
            break
        listing = subprocess.run(["dpkg", "-S", *chunk], capture_output=True, text=True).stdout
        for line in listing.splitlines():
            if line.startswith("diversion "):
                continue
            packages, _, path = line.partition(": ")
            owners.setdefault(path, packages.split(",")[0].strip().split(":")[0])
    binaries = sorted(set(owners.values()))
    sources = {}
    if binaries:
        listing = subprocess.run(["dpkg-query", "-W", "-f", "${binary:Package} ${source:Package}\\n",
                                  *binaries], check=True, capture_output=True, text=True).stdout
        for line in listing.splitlines():
            binary, source = line.split()
            sources[binary.split(":")[0]] = source
    result = {}
    for path, real_path in real.items():
        if real_path not in owners:
            fail(f"{path} went into the program, but no Debian package holds it, so its licence is unknown")
        binary = owners[real_path]
        result[path] = (sources.get(binary, binary), binary)
    return result


def qrc_paths(build, name):
    """The files NAME.qrc of the program's build."""
    # Qt keeps the .qrc files it writes in hidden folders (.qt/rcc, .rcc), which glob passes over.
    return sorted(os.path.join(root, f"{name}.qrc") for root, _, files in os.walk(build)
                  if f"{name}.qrc" in files)


def qrc_files(build, resource_object):
    """The files a resource object of the program's build embeds, from the .qrc its generated source was
    made from."""
    name = re.search(r"qrc_(.+)\.cpp\.obj$", resource_object).group(1)
    candidates = qrc_paths(build, name)
    if not candidates:
        fail(f"no {name}.qrc in {build} for {resource_object}")
    files = []
    for qrc in candidates:
        for element in xml.etree.ElementTree.parse(qrc).iter("file"):
            # By their real names, as the source and build folders are compared: a .qrc names its files by
            # the folder names CMake was given, which may run through a symbolic link.
            files.append(os.path.realpath(os.path.join(os.path.dirname(qrc), element.text.strip())))
    return files


class Collector:
    """Sorts what the link took in into the parts it belongs to."""

    def __init__(self, qt, source, build):
        self.qt, self.source, self.build = qt, source, build
        self.parts = {}
        self.machine_files = set()  # files of Debian packages that went in

    def part(self, kind, key, *args):
        """The part of that key, made as kind(*args) when it is the first of it."""
        if key not in self.parts:
            part = self.parts[key] = kind(*args)
            for licence in part.licence_parts:
                self.parts.setdefault(licence.key, licence)
        elif not isinstance(self.parts[key], kind):
            fail(f"two different parts are called {key}")
        return self.parts[key]

    def ours(self, path):
        self.part(OurProgram, "xingzuo-peidui", os.path.join(self.source, "LICENSE")).sources.add(path)

    def qt_part(self):
        return self.part(QtPart, "Qt", self.qt)

    def add_qt_source(self, source):
        """A file a Qt object was compiled from: Qt's source (qtbase/), its build (qtbase-build/, or relative
        to it) or the build machine (an absolute path)."""
        if source.startswith("/"):
            self.machine_files.add(source)
            return
        if source.startswith("qtbase/"):
            self.add_qt_file(source[len("qtbase/"):])
            return
        generated = source[len("qtbase-build/"):] if source.startswith("qtbase-build/") else source
        resource = GENERATED_RESOURCE.search(generated)
        if resource:
            name = resource.group("name")
            init = RESOURCE_INIT.fullmatch(name)
            # By Qt's naming, the init source of the resource whose data is in this file.
            data = f"qrc_{init.group('resource')}.cpp" if init and not init.group("object") else None
            if name in QT_GENERATED_DATA:
                for origin in QT_GENERATED_DATA[name]:
                    self.add_qt_file(origin)
            elif data in QT_GENERATED_DATA:
                self.add_qt_file(QT_RESOURCE_INIT_TEMPLATE)
            else:
                fail(f"Qt's generated resource {generated} embeds files of unknown licence: name them in "
                     "QT_GENERATED_DATA in packaging/windows/licences.py")
            return
        # Everything else Qt's build generates (meta-object code, configuration and forwarding headers) is
        # made from Qt's own sources.
        self.qt_part()

    def add_qt_file(self, path):
        """A file of Qt's source: a third-party part's where a qt_attribution.json describes it (Qt's own
        files may carry code of a third party too, as qgrayraster.c does), and Qt's own outside
        src/3rdparty/."""
        found = [(QT_UNATTRIBUTED[path], "")] if path in QT_UNATTRIBUTED else self.qt.attributions_of(path)
        third_party = re.match(r"src/3rdparty/[^/]+", path)
        if third_party and not found:
            # A file the attributions of its folder do not name (sha3's headers, say): the folder's parts.
            found = self.qt.attributions_in(third_party.group(0))
        for entry, folder in found:
            part = self.part(AttributedPart, entry["Id"], entry, folder, self.qt)
            if part.entry is not entry:
                fail(f"two entries of Qt's qt_attribution.json files have the Id {entry['Id']}")
            part.sources.add(path)
        if not path.startswith("src/3rdparty/"):
            self.qt_part().sources.add(path)
        elif not found:
            fail(f"Qt's {path} went into the program, but no qt_attribution.json describes it or its folder")

    def add_machine_parts(self, files):
        for path, (source, binary) in sorted(owning_packages(files).items()):
            part = self.part(DebianPackage, source, source)
            part.sources.add(path)
            part.binaries.add(binary)

    def is_resource_init(self, object_name, our_objects):
        """Whether an object of ours is the init object of one of our resources: named qrc_NAME_init.cpp.obj,
        with the data object qrc_NAME.cpp.obj in the link too, and no resource NAME_init.qrc in the build
        that the name could be the data of. Anything else named so is taken for a resource, and its .qrc
        read."""
        init = RESOURCE_INIT.fullmatch(os.path.basename(object_name))
        return bool(init and init.group("object")
                    and f"qrc_{init.group('resource')}.cpp.obj" in our_objects
                    and not qrc_paths(self.build, f"{init.group('resource')}_init"))

    def collect(self, link_map, records, installer_files):
        """The parts of the program, in the order of the list, and the parts only the installer carries
        (those of its files whose package is not in the program already)."""
        linked = [(os.path.realpath(os.path.join(self.build, path)), member)  # the link names ours relatively
                  for path, member in read_link_map(link_map)]
        our_objects = {os.path.basename(member or real) for real, member in linked
                       if real.startswith(self.build + "/")}
        for real, member in linked:
            if real.startswith(self.qt.prefix + "/"):
                for source in records.sources(real, member):
                    self.add_qt_source(source)
            elif real.startswith(self.build + "/"):
                object_name = member or real
                if self.is_resource_init(object_name, our_objects):
                    self.add_qt_file(QT_RESOURCE_INIT_TEMPLATE)  # its resource's files come with the data
                elif re.search(r"qrc_.+\.cpp\.obj$", object_name):
                    for file in qrc_files(self.build, object_name):
                        if file.startswith((self.source + "/", self.build + "/")):
                            self.ours(file)
                        else:
                            self.machine_files.add(file)
                else:
                    self.ours(object_name)
            else:
                self.machine_files.add(real)
        self.add_machine_parts(sorted(self.machine_files))
        program_keys = set(self.parts)
        self.add_machine_parts(installer_files)
        installer = sorted((self.parts.pop(key) for key in set(self.parts) - program_keys),
                           key=lambda part: part.key.lower())
        program = sorted(self.parts.values(), key=lambda part: (part.order, part.key.lower()))
        return program, installer


# ---- Writing ----

def separated(texts):
    return ("\n\n" + "-" * 78 + "\n\n").join(text.strip("\n") for text in texts)


def write_texts(folder, parts):
    """One file for each part, in a folder that holds nothing else."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for part in parts:
        with open(os.path.join(folder, part.file_name), "wb") as out:
            out.write(windows_text(part.text))


def licence_list(listed, installer_parts, licence_texts):
    """The lines of the readme's list of parts, which the installer's page shows too."""
    lines = []
    for part in listed + installer_parts:
        only = "（仅安装版）" if part in installer_parts else ""
        lines.append(f"  {part.name}{only}\n    许可证：{part.licence}\n    文本：LICENSES\\{part.file_name}")
        lines += ["    " + line for line in part.list_lines()]
    lines.append("  许可证全文：" + "、".join(f"LICENSES\\{part.file_name}" for part in licence_texts))
    return lines


def write_readme(template_path, path, lines):
    with open(template_path, encoding="utf-8-sig") as template:
        readme = template.read().replace("\r\n", "\n")
    if "%LICENCE_LIST%\n" not in readme:
        fail(f"{template_path} has no line %LICENCE_LIST%")
    with open(path, "wb") as out:
        out.write(windows_text(readme.replace("%LICENCE_LIST%\n", "\n".join(lines) + "\n")))


def write_page(path, lines, parts):
    """The installer's licence page: what it is for, the list, then each part's text under its name."""
    page = ["本页列出星座配对各组成部分的版权声明和许可证，供你了解，无须同意任何条款；点“下一步”继续。",
            "这些文本也会安装到程序文件夹的 LICENSES 文件夹中。", "",
            "This page lists the notices and licences of the parts of 星座配对 for your information; it "
            "asks you to accept nothing. The texts are also installed in the LICENSES folder.", ""]
    page += lines
    for part in parts:
        page += ["", "=" * 78, part.name, "=" * 78, "", part.text]
    with open(path, "wb") as out:
        out.write(windows_text("\n".join(page)))


def write_nsh(path, files):
    """NSIS macros that install the given text files into the program's LICENSES folder and remove them.
    They are removed by name, so that the uninstaller takes away exactly what the installer put."""
    nsh = ["; Made by packaging/windows/licences.py: the licence texts the installer puts beside the"
           " program.",
           "!macro INSTALL_LICENCES", '    SetOutPath "$INSTDIR\\LICENSES"']
    nsh += [f'    File "{os.path.abspath(file)}"' for file in files]
    nsh += ['    SetOutPath "$INSTDIR"', "!macroend", "!macro UNINSTALL_LICENCES"]
    nsh += [f'    Delete "$INSTDIR\\LICENSES\\{os.path.basename(file)}"' for file in files]
    nsh += ['    RMDir "$INSTDIR\\LICENSES"', "!macroend", ""]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(nsh))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    for option in ("map", "qt-prefix", "source", "build", "readme-in", "readme", "program-dir",
                   "installer-dir", "page", "nsh"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--installer-file", action="append", default=[])
    args = parser.parse_args()

    qt = QtSource(os.path.realpath(args.qt_prefix))
    collector = Collector(qt, os.path.realpath(args.source), os.path.realpath(args.build))
    program_parts, installer_parts = collector.collect(args.map, QtObjects(read_qt_dependencies(qt.prefix)),
                                                       args.installer_file)
    check_notices(program_parts + installer_parts)
    sbom = sbom_attributions(qt.prefix)
    if sbom is None:
        fail(f"{qt.prefix} has no SBOM (sbom/*.spdx): build Qt anew with the current scripts/windows-qt")
    for package in check_against_sbom(sbom, program_parts):
        print(f"licences.py: Qt's SBOM lists {package}, which the program does not link")

    licences_dir = os.path.join(args.program_dir, "LICENSES")
    write_texts(licences_dir, program_parts)
    write_texts(args.installer_dir, installer_parts)
    listed = [part for part in program_parts if part.listed]
    licence_texts = [part for part in program_parts if not part.listed]
    lines = licence_list(listed, installer_parts, licence_texts)
    write_readme(args.readme_in, args.readme, lines)
    write_page(args.page, lines, listed + installer_parts + licence_texts)
    write_nsh(args.nsh, [os.path.join(licences_dir, part.file_name) for part in program_parts]
              + [os.path.join(args.installer_dir, part.file_name) for part in installer_parts])


if __name__ == "__main__":
    main()
