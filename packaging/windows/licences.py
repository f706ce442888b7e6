#!/usr/bin/env python3
"""Collects the notice and licence text of every part of the Windows program from what its link really put
into it, and fails when a part has none.

What was linked comes from the linker's map of the program: the objects given to it and the members it
took from each static library. Qt's objects are traced to the source files they were compiled from through
the dependency records of the Qt build (build-deps.txt.xz in Qt's prefix); each source file belongs to Qt
itself, to a third-party part that a qt_attribution.json in Qt's source describes, or to a Debian package
of the build machine (the MinGW-w64 and GCC headers and runtime libraries). The program's own objects are
ours, and what its resource files embed belongs to whoever made each embedded file. Qt's texts are read
from Debian's source package as it was fetched (in Qt's prefix), the packages' from /usr/share/doc.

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

# Generated sources of the Qt build that embed data from other files: each names the source files whose
# data it carries (relative to Qt's source), so that the data's own licence is found. Any other generated
# .cpp file of a resource is refused, so that a new one is looked at before it goes out.
QT_GENERATED_DATA = {
    ".rcc/qmimeprovider_database.cpp": ["src/corelib/mimetypes/mime/packages/freedesktop.org.xml"],
    ".rcc/qrc_qpdf.cpp": ["src/3rdparty/icc/sRGB2014.icc", "src/gui/painting/qpdfa_metadata.xml"],
    ".rcc/qrc_gui_shaders.cpp": ["src/gui/painting/shaders/backingstorecompose.vert.qsb"],
    ".rcc/qrc_qstyle.cpp": ["src/widgets/styles/images/"],
    ".rcc/qrc_qstyle1.cpp": ["src/widgets/styles/images/"],
    ".rcc/qrc_qmessagebox.cpp": ["src/widgets/dialogs/images/qtlogo-64.png"],
    ".rcc/qrc_openglblacklists.cpp": ["src/plugins/platforms/windows/openglblacklists/default.json"],
    ".rcc/qrc_cursors.cpp": ["src/plugins/platforms/windows/images/"],
}

# Files of Qt's source that are neither Qt's own nor described by a qt_attribution.json: the MIME database
# built into Qt Core says in its own header that it is under the GPL, version 2 or later.
QT_UNATTRIBUTED = {
    "src/corelib/mimetypes/mime/packages/freedesktop.org.xml": {
        "Id": "shared-mime-info", "Name": "freedesktop.org shared MIME database (freedesktop.org.xml)",
        "License": "GNU General Public License v2.0 or later", "LicenseId": "GPL-2.0-or-later",
        "Copyright": "The freedesktop.org shared MIME database contributors",
        "LicenseFiles": ["LICENSES/GPL-2.0-or-later.txt"], "NoticeFromFile": True},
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

def load_attribution(text):
    """A qt_attribution.json, which is not strict JSON: a key may repeat (the last one counts) and strings
    may hold raw line breaks."""
    data = json.loads(text, strict=False)
    return data if isinstance(data, list) else [data]


class QtSource:
    """The texts of Qt's source: the orig tarball of Debian's source package for the upstream files, the
    debian tarball for debian/copyright."""

    def __init__(self, qt_prefix):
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
            self.debian_copyright = DebianCopyright(tar.extractfile("debian/copyright").read().decode("utf-8"))
        self.attributions = []  # (scope paths, whether each is a folder, entry, folder of the json)
        for name in sorted(self.files):
            if os.path.basename(name) != "qt_attribution.json":
                continue
            folder = os.path.dirname(name)
            for entry in load_attribution(self.files[name]):
                if "Files" in entry:
                    scope = [(os.path.normpath(os.path.join(folder, file)), False)
                             for file in entry["Files"].split()]
                elif "Path" in entry:  # a file or a folder, or several
                    scope = [(os.path.normpath(os.path.join(folder, path)), None)
                             for path in entry["Path"].split()]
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
        # after it (1.0.1, in Debian 13, anchors each). Matching each glob alone is right with both.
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
            if any(pattern.match(path) for pattern in patterns):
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
    def __init__(self, key, order, name, licence):
        self.key, self.order, self.name, self.licence = key, order, name, licence
        self.sources = set()  # the files of this part that went into the program
        self.texts = []

    @property
    def file_name(self):
        return re.sub(r"[^A-Za-z0-9._-]+", "-", self.key) + ".txt"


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


def qrc_files(build, resource_object):
    """The files a resource object of the program's build embeds, from the .qrc its generated source was
    made from."""
    name = re.search(r"qrc_(.+)\.cpp\.obj$", resource_object).group(1)
    # Qt keeps the .qrc files it writes in hidden folders (.qt/rcc, .rcc), which glob passes over.
    candidates = sorted(os.path.join(root, f"{name}.qrc") for root, _, files in os.walk(build)
                        if f"{name}.qrc" in files)
    if not candidates:
        fail(f"no {name}.qrc in {build} for {resource_object}")
    files = []
    for qrc in candidates:
        for element in xml.etree.ElementTree.parse(qrc).iter("file"):
            files.append(os.path.normpath(os.path.join(os.path.dirname(qrc), element.text.strip())))
    return files


class Collector:
    def __init__(self, args):
        self.args = args
        self.parts = {}
        self.machine_files = set()  # files of Debian packages that went in

    def part(self, key, order, name, licence):
        if key not in self.parts:
            self.parts[key] = Part(key, order, name, licence)
        return self.parts[key]

    def ours(self, path):
        self.part("xingzuo-peidui", 0, "星座配对 (this program)", "MIT").sources.add(path)

    def add_qt_source(self, source, qt):
        """A file a Qt object was compiled from: Qt's source (qtbase/), its build (qtbase-build/, or relative
        to it) or the build machine (an absolute path)."""
        if source.startswith("/"):
            self.machine_files.add(source)
            return
        if source.startswith("qtbase/"):
            self.add_qt_file(source[len("qtbase/"):], qt)
            return
        generated = source[len("qtbase-build/"):] if source.startswith("qtbase-build/") else source
        for suffix, origins in QT_GENERATED_DATA.items():
            if generated.endswith(suffix):
                for origin in origins:
                    self.add_qt_file(origin, qt)
                return
        if re.search(r"(^|/)\.rcc/", generated):
            fail(f"Qt's generated resource {generated} embeds files of unknown licence: name them in "
                 "QT_GENERATED_DATA in packaging/windows/licences.py")
        # Everything else Qt's build generates (meta-object code, configuration and forwarding headers) is
        # made from Qt's own sources.
        self.qt_part()

    def add_qt_file(self, path, qt):
        """A file of Qt's source: a third-party part's where a qt_attribution.json describes it (Qt's own
        files may carry code of a third party too, as qgrayraster.c does), and Qt's own outside
        src/3rdparty/."""
        found = [(QT_UNATTRIBUTED[path], "")] if path in QT_UNATTRIBUTED else qt.attributions_of(path)
        third_party = re.match(r"src/3rdparty/[^/]+", path)
        if third_party and not found:
            # A file the attributions of its folder do not name (sha3's headers, say): the folder's parts.
            found = qt.attributions_in(third_party.group(0))
        for entry, folder in found:
            self.attributed(entry, folder, path)
        if not path.startswith("src/3rdparty/"):
            self.qt_part().sources.add(path)
        elif not found:
            fail(f"Qt's {path} went into the program, but no qt_attribution.json describes it or its folder")

    def qt_part(self):
        return self.part("Qt", 1, f"Qt {self.qt.version} (qtbase)",
                         "LGPL-3.0-only (或 GPL-2.0-only、GPL-3.0-only)")

    def attributed(self, entry, folder, path):
        key = entry["Id"]
        part = self.part(key, 2, entry["Name"], entry.get("License") or entry.get("LicenseId", ""))
        part.sources.add(path)
        part.entry, part.folder = entry, folder

    def collect(self):
        args = self.args
        qt_prefix = os.path.realpath(args.qt_prefix)
        build = os.path.realpath(args.build)
        qt = self.qt = QtSource(qt_prefix)
        records = QtObjects(read_qt_dependencies(qt_prefix))
        for path, member in read_link_map(args.map):
            real = os.path.realpath(os.path.join(build, path))  # the link names the program's own relatively
            if real.startswith(qt_prefix + "/"):
                for source in records.sources(real, member):
                    self.add_qt_source(source, qt)
            elif real.startswith(build + "/"):
                object_name = member or real
                if re.search(r"qrc_.+\.cpp\.obj$", object_name):
                    for file in qrc_files(build, object_name):
                        if file.startswith((os.path.realpath(args.source) + "/", build + "/")):
                            self.ours(file)
                        else:
                            self.machine_files.add(file)
                else:
                    self.ours(object_name)
            else:
                self.machine_files.add(real)
        self.add_machine_parts(sorted(self.machine_files), 3)
        self.installer_parts = {}
        if args.installer_file:
            before = set(self.parts)
            self.add_machine_parts(args.installer_file, 4)
            self.installer_parts = {key: self.parts.pop(key) for key in set(self.parts) - before}
        self.write_texts(qt)

    def add_machine_parts(self, files, order):
        for path, (source, binary) in sorted(owning_packages(files).items()):
            name, licence = PACKAGE_PARTS.get(source, (source, "见许可证文件 (see the licence file)"))
            part = self.part(source, order, name, licence)
            part.sources.add(path)
            part.binaries = getattr(part, "binaries", set()) | {binary}

    def write_texts(self, qt):
        source = os.path.realpath(self.args.source)
        for part in list(self.parts.values()) + list(self.installer_parts.values()):
            if part.key == "xingzuo-peidui":
                with open(os.path.join(source, "LICENSE"), encoding="utf-8") as licence:
                    part.texts.append(licence.read())
            elif part.key == "Qt":
                part.texts.append(f"Qt {qt.version} (qtbase), linked statically into the program. You may use "
                                  "it under the GNU Lesser General Public License version 3 (LGPL-3.0.txt), "
                                  "which builds on the GNU General Public License version 3 (GPL-3.0.txt); its "
                                  "source, as Debian ships it, comes with the program's downloads.\n\n"
                                  "The notices of Debian's debian/copyright for the files of Qt in the "
                                  "program:\n\n" + qt.debian_copyright.notice(part.sources))
                self.add_licence_file("LGPL-3.0", "GNU Lesser General Public License v3.0 (Qt)",
                                      qt.text("LICENSES/LGPL-3.0-only.txt"))
                self.add_licence_file("GPL-3.0", "GNU General Public License v3.0",
                                      qt.text("LICENSES/GPL-3.0-only.txt"))
            elif hasattr(part, "entry"):
                entry = part.entry
                lines = [f"{entry['Name']}, part of Qt {qt.version} (qtbase), in the program",
                         f"License: {entry.get('License', '')} ({entry.get('LicenseId', '')})".rstrip(),
                         "Copyright: " + entry.get("Copyright", "").strip()]
                texts = []
                for licence_file in entry.get("LicenseFiles", []) or []:
                    texts.append(qt.text(licence_file))
                if entry.get("LicenseFile"):
                    texts.append(qt.text(os.path.join(part.folder, entry["LicenseFile"])))
                if entry.get("NoticeFromFile"):
                    lines.append("Its notice, from the file itself: \"You may redistribute copies of "
                                 "freedesktop.org.xml under the terms of the GNU General Public License "
                                 "version 2 or later.\"")
                if not texts and "public domain" not in entry.get("License", "").lower():
                    fail(f"Qt's {entry['Id']} ({entry['Name']}) is in the program, but names no licence text")
                debian = qt.debian_copyright.notice(part.sources)
                part.texts.append("\n".join(lines))
                part.texts.extend(texts)
                if debian:
                    part.texts.append("From Debian's debian/copyright of qt6-base:\n\n" + debian)
            else:
                binaries = sorted(part.binaries)
                copyright_file = f"/usr/share/doc/{binaries[0]}/copyright"
                if not os.path.isfile(copyright_file):
                    fail(f"{part.key} is in the program, but {copyright_file} is missing")
                with open(copyright_file, encoding="utf-8") as notice:
                    text = notice.read()
                files = ", ".join(sorted({os.path.basename(path) for path in part.sources})[:12])
                more = ", ..." if len(part.sources) > 12 else ""
                part.texts.append(f"{part.name}\nIn the program from Debian's {', '.join(binaries)} "
                                  f"({files}{more}). Where this notice points to "
                                  "/usr/share/common-licenses/GPL-3, the GNU General Public License version 3, "
                                  "that text is GPL-3.0.txt beside this file.\n\n"
                                  "Debian's copyright file of the package:\n\n" + text)
        for part in self.parts.values():
            if not part.texts or not any(text.strip() for text in part.texts):
                fail(f"{part.key} is in the program, but has no notice")

    def add_licence_file(self, key, name, text):
        part = self.part(key, 5, name, "")
        part.texts = [text]
        part.is_licence = True


# ---- Writing ----

def separated(texts):
    return ("\n\n" + "-" * 78 + "\n\n").join(text.strip("\n") for text in texts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    for option in ("map", "qt-prefix", "source", "build", "readme-in", "readme", "program-dir",
                   "installer-dir", "page", "nsh"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--installer-file", action="append", default=[])
    args = parser.parse_args()

    collector = Collector(args)
    collector.collect()
    program_parts = sorted(collector.parts.values(), key=lambda part: (part.order, part.key.lower()))
    installer_parts = sorted(collector.installer_parts.values(), key=lambda part: part.key.lower())

    licences_dir = os.path.join(args.program_dir, "LICENSES")
    for folder in (licences_dir, args.installer_dir):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    for folder, parts in ((licences_dir, program_parts), (args.installer_dir, installer_parts)):
        for part in parts:
            with open(os.path.join(folder, part.file_name), "wb") as out:
                out.write(windows_text(separated(part.texts)))

    listed = [part for part in program_parts if not getattr(part, "is_licence", False)]
    lines = []
    for part in listed + installer_parts:
        only = "（仅安装版）" if part in installer_parts else ""
        lines.append(f"  {part.name}{only}\n    许可证：{part.licence}\n    文本：LICENSES\\{part.file_name}")
        if part.key == "freetype":
            # The FreeType License asks for this sentence in the documentation of a program that uses it.
            year = max(re.findall(r"\b(?:19|20)\d\d\b", part.entry.get("Copyright", "")))
            lines.append(f"    Portions of this software are copyright © {year} The FreeType Project "
                         "(www.freetype.org). All rights reserved.")
    licence_texts = [part for part in program_parts if getattr(part, "is_licence", False)]
    lines.append("  许可证全文：" + "、".join(f"LICENSES\\{part.file_name}" for part in licence_texts))
    with open(args.readme_in, encoding="utf-8-sig") as template:
        readme = template.read().replace("\r\n", "\n")
    if "%LICENCE_LIST%\n" not in readme:
        fail(f"{args.readme_in} has no line %LICENCE_LIST%")
    readme = readme.replace("%LICENCE_LIST%\n", "\n".join(lines) + "\n")
    with open(args.readme, "wb") as out:
        out.write(windows_text(readme))

    page = ["本页列出星座配对各组成部分的版权声明和许可证，供你了解，无须同意任何条款；点“下一步”继续。",
            "这些文本也会安装到程序文件夹的 LICENSES 文件夹中。", "",
            "This page lists the notices and licences of the parts of 星座配对 for your information; it "
            "asks you to accept nothing. The texts are also installed in the LICENSES folder.", ""]
    page += lines
    for part in listed + installer_parts + licence_texts:
        page += ["", "=" * 78, part.name, "=" * 78, "", separated(part.texts)]
    with open(args.page, "wb") as out:
        out.write(windows_text("\n".join(page)))

    # Installed and removed by name, so that the uninstaller takes away exactly what the installer put.
    nsh = ["; Made by packaging/windows/licences.py: the licence texts the installer puts beside the program.",
           "!macro INSTALL_LICENCES", '    SetOutPath "$INSTDIR\\LICENSES"']
    for part in program_parts:
        nsh.append(f'    File "{os.path.abspath(os.path.join(licences_dir, part.file_name))}"')
    for part in installer_parts:
        nsh.append(f'    File "{os.path.abspath(os.path.join(args.installer_dir, part.file_name))}"')
    nsh += ['    SetOutPath "$INSTDIR"', "!macroend", "!macro UNINSTALL_LICENCES"]
    for part in program_parts + installer_parts:
        nsh.append(f'    Delete "$INSTDIR\\LICENSES\\{part.file_name}"')
    nsh += ['    RMDir "$INSTDIR\\LICENSES"', "!macroend", ""]
    with open(args.nsh, "w", encoding="utf-8") as out:
        out.write("\n".join(nsh))


if __name__ == "__main__":
    main()
