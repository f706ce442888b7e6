"""The SBOM that Qt's build installs (sbom/*.spdx in Qt's prefix), against which the third-party parts
found in the program are checked."""

import collections
import glob
import os
import re

from . import fail
from .parts import AttributedPart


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
