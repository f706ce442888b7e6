"""What the linker put into the program, and what Qt's objects among it were compiled from."""

import collections
import lzma
import os
import re
import subprocess

from . import fail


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
