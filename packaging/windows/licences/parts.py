"""The parts of the program and of its installer: where each kind of part takes its notice and licence
texts from, and how it is named in the readme's list."""

import functools
import os
import re

from . import fail, known
from .qt_source import attribution_text


def separated(texts):
    return ("\n\n" + "-" * 78 + "\n\n").join(text.strip("\n") for text in texts)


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
    """A third-party part of Qt's source that a qt_attribution.json entry (or parts.toml's [unattributed])
    describes."""

    order = 2

    def __init__(self, entry, folder, qt):
        super().__init__(entry["Id"], entry["Name"], entry.get("License") or entry.get("LicenseId", ""))
        self.entry, self.folder, self.qt = entry, folder, qt
        self.words = known.tables()["words"].get(self.key, {})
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
        named = known.tables()["packages"].get(source, {})
        super().__init__(source, named.get("name", source),
                         named.get("licence", "见许可证文件 (see the licence file)"))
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


def check_notices(parts):
    """Stops the build when a part's notice names no licence text or one of its texts is empty."""
    for part in parts:
        texts = part.licence_texts()
        if not texts and part.needs_licence_text:
            fail(f"{part.describe()} goes out with the program, but names no licence text")
        for which, text in texts:
            if not text.strip():
                fail(f"{part.describe()} goes out with the program, but its licence text {which} is empty")
