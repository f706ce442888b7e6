#!/usr/bin/python3
"""Makes a zip whose bytes depend only on the files' contents: entries in the order given, each dated
SOURCE_DATE_EPOCH (or its file's own time where that is not set), with no owner or access times stored.
A folder given goes in with its files, in sorted order, under the folder's name.

Usage: make_zip.py ZIP FILE_OR_FOLDER...
"""

import os
import sys
import time
import zipfile


def entries(paths):
    """(name in the zip, file) of each file given and each file in each folder given."""
    for path in paths:
        if not os.path.isdir(path):
            yield os.path.basename(path), path
            continue
        parent = os.path.dirname(os.path.abspath(path))
        for root, folders, files in os.walk(path):
            folders.sort()
            for name in sorted(files):
                file = os.path.join(root, name)
                yield os.path.relpath(file, parent).replace(os.sep, "/"), file


def main(output, *paths):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    with zipfile.ZipFile(output + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, path in entries(paths):
            stamp = int(epoch) if epoch else int(os.stat(path).st_mtime)
            # Zip dates start in 1980 and have two-second steps.
            entry = zipfile.ZipInfo(name, time.gmtime(max(stamp, 315532800))[:6])
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 0  # MS-DOS: no Unix owner or mode bits
            with open(path, "rb") as data:
                archive.writestr(entry, data.read())
    os.replace(output + ".part", output)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
