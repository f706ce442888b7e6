"""The command line of the licence tool (python3 -m licences, from packaging/windows): see __init__.py."""

import argparse
import os

from . import __doc__ as description, fail
from .collect import Collector
from .link_map import QtObjects, read_qt_dependencies
from .parts import check_notices
from .qt_source import QtSource
from .sbom import check_against_sbom, sbom_attributions
from .writers import licence_list, write_nsh, write_page, write_readme, write_texts


def main():
    parser = argparse.ArgumentParser(prog="licences", description=description.split("\n\n", 1)[0])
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
        print(f"licences: Qt's SBOM lists {package}, which the program does not link")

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
