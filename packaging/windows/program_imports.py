#!/usr/bin/env python3
"""Writes the functions of Windows that a program imports and that Windows before 10 version 1607 lacks,
from its import table, as NSIS commands for the installer: Windows loads a program only when every function
it imports is there, so the installer asks the same of the Windows it runs on, one function at a time, and
refuses where the program cannot start. Only those functions: Wine lacks a few others the program imports
(GetPointerFrameTouchInfo, say) and still starts it, binding them to stubs the program never calls.

The output defines the macro CHECK_PROGRAM_IMPORTS, which calls, for each library the program imports
from, REQUIRE_LIBRARY "name.dll" and then, for each of those functions it imports from it,
REQUIRE_FUNCTION "name"; the installer defines those.

Usage: program_imports.py PROGRAM OUTPUT
"""

import os
import re
import subprocess
import sys


# The functions Windows 10 version 1607 (build 14393) brought that a program may import: the per-monitor
# DPI functions of user32.
NEW_IN_WINDOWS_10_1607 = {("USER32.DLL", name) for name in (
    "AdjustWindowRectExForDpi", "AreDpiAwarenessContextsEqual", "EnableNonClientDpiScaling",
    "GetAwarenessFromDpiAwarenessContext", "GetDpiForSystem", "GetDpiForWindow", "GetSystemMetricsForDpi",
    "GetThreadDpiAwarenessContext", "GetWindowDpiAwarenessContext", "IsValidDpiAwarenessContext",
    "SetProcessDpiAwarenessContext", "SetThreadDpiAwarenessContext", "SystemParametersInfoForDpi")}


def imports(program):
    """[(library, [function name, or ordinal as an int])] in the order of the import table."""
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", program], check=True, capture_output=True,
                          text=True).stdout
    tables, current = [], None
    for line in dump.splitlines():
        library = re.match(r"\s+DLL Name: (\S+)$", line)
        if library:
            current = (library.group(1), [])
            tables.append(current)
            continue
        if current is None:
            continue
        by_name = re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)$", line)
        by_ordinal = re.match(r"\s+[0-9a-f]+\s+<none>\s+([0-9a-f]+)$", line)
        if by_name:
            current[1].append(by_name.group(1))
        elif by_ordinal:
            current[1].append(int(by_ordinal.group(1), 16))
        elif not line.strip() or "Hint/Ord" in line:
            continue
        else:  # the end of the import tables
            current = None
    if not tables or not any(functions for _, functions in tables):
        sys.exit(f"program_imports.py: found no imported function in {program}")
    return tables


def main(program, output):
    lines = ["; Made by packaging/windows/program_imports.py from the import table of the program the installer carries.",
             "!macro CHECK_PROGRAM_IMPORTS"]
    for library, functions in imports(program):
        new = [name for name in functions if (library.upper(), name) in NEW_IN_WINDOWS_10_1607]
        if new:
            lines.append(f'    !insertmacro REQUIRE_LIBRARY "{library}"')
            lines += [f'    !insertmacro REQUIRE_FUNCTION "{name}"' for name in new]
    if len(lines) == 2:
        sys.exit(f"program_imports.py: {program} imports none of the functions of Windows 10 version 1607; "
                 "the installer would check nothing")
    lines += ["!macroend", ""]
    with open(output + ".part", "w", encoding="utf-8") as out:
        out.write("\n".join(lines))
    os.replace(output + ".part", output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
