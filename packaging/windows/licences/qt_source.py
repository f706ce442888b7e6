"""Qt's source as Debian ships it: its licence files, the qt_attribution.json entries that describe its
third-party parts, and the paragraphs of Debian's debian/copyright for its files."""

import glob
import io
import json
import os
import re
import tarfile

import debian.copyright
import debian.deb822
import debian.debian_support

from . import fail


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
