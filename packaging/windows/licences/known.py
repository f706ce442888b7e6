"""The tables of parts.toml: what the tool knows of Qt beyond what Qt's source says, and how it names the
parts that come from Debian packages."""

import functools
import os
import tomllib

from . import fail

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "parts.toml")


@functools.cache
def tables():
    """{"generated-data": {generated source: [files of Qt's source]}, "unattributed": {file of Qt's source:
    the entry that stands in for a qt_attribution.json's}, "words": {part Id: {"notice" or "list": words}},
    "packages": {Debian source package: {"name": ..., "licence": ...}}}."""
    with open(PATH, "rb") as data:
        known = tomllib.load(data)
    for table in ("generated-data", "unattributed", "words", "packages"):
        if not isinstance(known.get(table), dict):
            fail(f"{PATH} has no table [{table}]")
    for source, package in known["packages"].items():
        if set(package) != {"name", "licence"}:
            fail(f"{PATH}: [packages.{source}] must give name and licence, and only those")
    return known
