#!/usr/bin/python3
"""Checks the Debian files against what else says the same: debian/changelog's newest entry (the one place
the version is written) against the AppStream file's newest release, which software centres show, in
version and date; and debian/copyright's licence against LICENSE.

Usage: debian_files_test.py SOURCE METAINFO [unittest options]
SOURCE is the top of the source tree; METAINFO the AppStream file as the build filled it in.
Needs dpkg-parsechangelog (dpkg-dev).
"""

import datetime
import email.utils
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

SOURCE = METAINFO = None  # from the command line


def changelog_field(field):
    return subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(SOURCE, "debian", "changelog"),
                           "-S", field], capture_output=True, text=True, check=True).stdout.strip()


def paragraphs(path):
    """The paragraphs of a Debian control-style file as dicts; a field's lines joined with newlines."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    found = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, name = {}, None
        for line in block.splitlines():
            if line.startswith((" ", "\t")) and name:
                fields[name] += "\n" + line[1:]
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        found.append(fields)
    return found


class DebianFilesTest(unittest.TestCase):
    def test_appstream_release_is_the_changelogs(self):
        releases = ElementTree.parse(METAINFO).getroot().findall("releases/release")
        self.assertTrue(releases, "the AppStream file lists releases")
        newest = releases[0]
        self.assertEqual(newest.get("version"), changelog_field("Version"), "version")
        day = email.utils.parsedate_to_datetime(changelog_field("Date")).astimezone(datetime.timezone.utc)
        day = day.date().isoformat()
        self.assertEqual(newest.get("date"), day,
                         "date (the changelog's, in UTC)")

    def test_copyright_has_the_licence(self):
        with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as file:
            match = re.fullmatch(r"MIT License\n\nCopyright \(c\) ([^\n]+)\n\n(.+)", file.read(), re.DOTALL)
        self.assertTrue(match, "LICENSE is the MIT licence with one copyright line")
        holder, terms = match.group(1), match.group(2).strip()
        copyright = paragraphs(os.path.join(SOURCE, "debian", "copyright"))
        everything = [paragraph for paragraph in copyright if paragraph.get("Files") == "*"]
        self.assertEqual([(paragraph["Copyright"], paragraph["License"]) for paragraph in everything],
                         [(holder, "Expat")], "the stanza for all files")
        texts = [paragraph["License"] for paragraph in copyright[1:]
                 if "Files" not in paragraph and paragraph["License"].startswith("Expat\n")]
        self.assertEqual(len(texts), 1, "one text of the Expat licence")
        # DEP-5 writes an empty line as " ." and indents every line by one space.
        text = "\n".join("" if line == "." else line for line in texts[0].split("\n")[1:])
        self.assertEqual(text, terms, "the Expat licence's text")


def main():
    global SOURCE, METAINFO
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    SOURCE, METAINFO = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)


if __name__ == "__main__":
    main()
