"""Collects the notice and licence text of every part of the Windows program from what its link really put
into it, and fails when a part has none.

What was linked comes from the linker's map of the program: the objects given to it and the members it
took from each static library (link_map). Qt's objects are traced to the source files they were compiled
from through the dependency records of the Qt build (build-deps.txt.xz in Qt's prefix); each source file
belongs to Qt itself, to a third-party part that a qt_attribution.json in Qt's source describes
(qt_source), or to a Debian package of the build machine (the MinGW-w64 and GCC headers and runtime
libraries). The program's own objects are ours, and what its resource files embed belongs to whoever made
each embedded file (collect). Qt's texts are read from Debian's source package as it was fetched (in Qt's
prefix), the packages' from /usr/share/doc (parts). The build stops when a part's notice, the program's or
the installer's, names no licence text or one is empty. The third-party parts found are checked against
the SBOM that Qt's build installs (sbom/*.spdx in Qt's prefix): each must be there, and those only the SBOM
names are listed in the build's output as not linked (sbom). What the tool knows of Qt beyond its source,
the tables to look over when Qt is upgraded, is data: parts.toml (known).

Writes (writers), all UTF-8 with a byte order mark and CR LF line ends, as Windows' Notepad wants them:
  PROGRAM_DIR/LICENSES/<part>.txt   one file per part of the program, for the zip and the installed folder
  INSTALLER_DIR/<part>.txt          the parts only the installer and uninstaller carry (NSIS's stub)
  README                            README_IN with its line %LICENCE_LIST% replaced by the list of parts
  PAGE                              the installer's licence page: what the page says, then every text
  NSH                               NSIS commands that install and remove exactly these files

Usage, from packaging/windows:
  python3 -m licences --map MAP --qt-prefix QT --source SOURCE --build BUILD --readme-in README_IN
                      --readme README --program-dir PROGRAM_DIR --installer-dir INSTALLER_DIR --page PAGE
                      --nsh NSH [--installer-file FILE...]
"""

import sys


def fail(message):
    """Stops the tool, and with it the build, with the message."""
    sys.exit("licences: " + message)
