#!/usr/bin/python3
"""Makes a tar.gz of the program's source whose bytes depend only on the files' contents: the files git
tracks (the list XZPD_SOURCE_FILES names, in scripts/in-debian's copy; or, in another copy without git's
records, as scripts/reproducible makes and as the source archive itself unpacks, every file that the top
.gitignore does not exclude, by git's own rules), in sorted order under one top folder, each dated
SOURCE_DATE_EPOCH, owned by root, with its mode reduced to 644 or 755.

Usage: make_source_tar.py SOURCE OUTPUT TOP_FOLDER
"""

import gzip
import io
import os
import subprocess
import sys
import tarfile

import pathspec


def ignore_rules(source):
    """The top .gitignore's rules, matched as git matches them (the copies this runs on have no other)."""
    with open(os.path.join(source, ".gitignore"), encoding="utf-8") as lines:
        return pathspec.GitIgnoreSpec.from_lines(lines)


def source_files(source):
    # A copy made by scripts/in-debian comes with git's list of the files.
    if os.environ.get("XZPD_SOURCE_FILES"):
        with open(os.environ["XZPD_SOURCE_FILES"], "rb") as listing:
            return sorted(name for name in listing.read().decode("utf-8").split("\0") if name)
    if os.path.exists(os.path.join(source, ".git")):
        listing = subprocess.run(["git", "-C", source, "ls-files", "-z"], check=True,
                                 capture_output=True).stdout
        return sorted(name for name in listing.decode("utf-8").split("\0") if name)
    rules, found = ignore_rules(source), []
    for root, folders, files in os.walk(source):
        relative_root = os.path.relpath(root, source)
        relative_root = "" if relative_root == "." else relative_root + "/"
        # A folder is matched with a trailing slash, so that rules for folders only ("build/") apply to it.
        folders[:] = [folder for folder in folders if not rules.match_file(relative_root + folder + "/")]
        found += [relative_root + file for file in files if not rules.match_file(relative_root + file)]
    return sorted(found)


def main(source, output, top):
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for name in source_files(source):
            path = os.path.join(source, name)
            entry = tarfile.TarInfo(f"{top}/{name}")
            entry.mtime, entry.uid, entry.gid, entry.uname, entry.gname = epoch, 0, 0, "root", "root"
            if os.path.islink(path):
                entry.type, entry.linkname, entry.mode = tarfile.SYMTYPE, os.readlink(path), 0o777
                tar.addfile(entry)
                continue
            entry.mode = 0o755 if os.stat(path).st_mode & 0o111 else 0o644
            with open(path, "rb") as data:
                content = data.read()
            entry.size = len(content)
            tar.addfile(entry, io.BytesIO(content))
    packed = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=packed, compresslevel=9, mtime=0) as compressing:
        compressing.write(buffer.getvalue())
    # Made on every build, it is written only when it changed, so that what depends on it is not redone.
    if os.path.exists(output):
        with open(output, "rb") as existing:
            if existing.read() == packed.getvalue():
                return
    with open(output + ".part", "wb") as out:
        out.write(packed.getvalue())
    os.replace(output + ".part", output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
