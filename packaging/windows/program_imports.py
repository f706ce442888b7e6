#!/usr/bin/python3
"""Works out the oldest Windows a program can start on from the functions it imports, and tells the installer
and the readme. Windows loads a program only when every function it imports is there, so the newest of
those functions decides. Written for the installer, as NSIS commands: the macro CHECK_PROGRAM_IMPORTS, which
looks for each imported function that Windows 10's first release lacks, one at a time, so that the installer
refuses where the program cannot start, whatever version the system reports; and MINIMUM_WINDOWS, that
Windows' name in Chinese, for its message. The readme gets the same name in place of %MINIMUM_WINDOWS%.
Where the Qt linked in supports only a later Windows than the imports need (--supported-from), that later
one is named instead: the check still asks only for what the program cannot start without.
Only those functions: Wine lacks a few older ones the program imports (GetPointerFrameTouchInfo, say) and
still starts it, binding them to stubs the program never calls.

CHECK_PROGRAM_IMPORTS calls, for each library the program imports such a function from, REQUIRE_LIBRARY
"name.dll" and then, for each of them, REQUIRE_FUNCTION "name"; the installer defines those.

Usage: program_imports.py PROGRAM NSH --readme-in TEMPLATE --readme-out README [--supported-from VERSION]
"""

import argparse
import os
import sys

import pefile

# The versions of Windows 10 named below, by their build number, which orders them.
WINDOWS_10_BUILDS = {"1607": 14393, "1703": 15063, "1803": 17134, "1809": 17763}

# Functions a program may import that Windows 10's first release (1507) lacks, with the version of Windows 10
# that brought each: the minimum supported client on the function's page in Microsoft's documentation. Most
# are user32's per-monitor DPI functions, which Qt imports; Qt Core names its threads with kernel32's
# SetThreadDescription.
NEWER_THAN_WINDOWS_10 = {
    ("USER32.DLL", "AdjustWindowRectExForDpi"): "1607",
    ("USER32.DLL", "AreDpiAwarenessContextsEqual"): "1607",
    ("USER32.DLL", "EnableNonClientDpiScaling"): "1607",
    ("USER32.DLL", "GetAwarenessFromDpiAwarenessContext"): "1607",
    ("USER32.DLL", "GetDpiForSystem"): "1607",
    ("USER32.DLL", "GetDpiForWindow"): "1607",
    ("USER32.DLL", "GetSystemMetricsForDpi"): "1607",
    ("USER32.DLL", "GetThreadDpiAwarenessContext"): "1607",
    ("USER32.DLL", "GetWindowDpiAwarenessContext"): "1607",
    ("USER32.DLL", "IsValidDpiAwarenessContext"): "1607",
    ("USER32.DLL", "SetThreadDpiAwarenessContext"): "1607",
    ("USER32.DLL", "SystemParametersInfoForDpi"): "1607",
    ("USER32.DLL", "SetProcessDpiAwarenessContext"): "1703",
    ("USER32.DLL", "GetDpiAwarenessContextForProcess"): "1803",
    ("USER32.DLL", "GetDpiFromDpiAwarenessContext"): "1803",
    ("USER32.DLL", "GetSystemDpiForProcess"): "1803",
    ("USER32.DLL", "GetThreadDpiHostingBehavior"): "1803",
    ("USER32.DLL", "SetThreadDpiHostingBehavior"): "1803",
    # Its page names 1607, where it is only in KernelBase.dll, for lookup at run time; which later version
    # first exports it from kernel32 the page does not say, so the next one.
    ("KERNEL32.DLL", "SetThreadDescription"): "1703",
}


def windows_name(version):
    return f"Windows 10 版本 {version}"


def imports(program):
    """[(library, [function name])] in the order of the import table; functions imported by ordinal left out,
    as none of the table's is."""
    pe = pefile.PE(program, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
    tables = [(entry.dll.decode("ascii"), [function.name.decode("ascii") for function in entry.imports
                                           if function.name])
              for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]
    pe.close()
    if not any(functions for _, functions in tables):
        sys.exit(f"program_imports.py: found no imported function in {program}")
    return tables


def newer_imports(tables):
    """[(library, [function])] of the imported functions that the table knows, libraries as the program names
    them."""
    found = [(library, [name for name in functions if (library.upper(), name) in NEWER_THAN_WINDOWS_10])
             for library, functions in tables]
    return [(library, functions) for library, functions in found if functions]


def minimum_version(newer):
    """The newest Windows 10 version any of those functions needs."""
    versions = {NEWER_THAN_WINDOWS_10[library.upper(), name]
                for library, functions in newer for name in functions}
    return max(versions, key=WINDOWS_10_BUILDS.__getitem__)


def write(path, text):
    with open(path + ".part", "w", encoding="utf-8", newline="") as out:
        out.write(text)
    os.replace(path + ".part", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("nsh")
    parser.add_argument("--readme-in", required=True, help="the readme with %%MINIMUM_WINDOWS%% in it")
    parser.add_argument("--readme-out", required=True)
    parser.add_argument("--supported-from", choices=sorted(WINDOWS_10_BUILDS),
                        help="the oldest Windows 10 version the Qt linked in supports")
    arguments = parser.parse_args()

    newer = newer_imports(imports(arguments.program))
    if not newer:
        sys.exit(f"program_imports.py: {arguments.program} imports none of the functions newer than "
                 "Windows 10's first release; the installer would check nothing")
    minimum = minimum_version(newer)
    if arguments.supported_from and WINDOWS_10_BUILDS[arguments.supported_from] > WINDOWS_10_BUILDS[minimum]:
        minimum = arguments.supported_from
    minimum = windows_name(minimum)
    lines = ["; Made by packaging/windows/program_imports.py from the import table of the program the"
             " installer carries.",
             f'!define MINIMUM_WINDOWS "{minimum}"',
             "!macro CHECK_PROGRAM_IMPORTS"]
    for library, functions in newer:
        lines.append(f'    !insertmacro REQUIRE_LIBRARY "{library}"')
        lines += [f'    !insertmacro REQUIRE_FUNCTION "{name}"' for name in functions]
    lines += ["!macroend", ""]

    # Read and written as they are, byte order mark and line ends included.
    with open(arguments.readme_in, encoding="utf-8", newline="") as template:
        readme = template.read()
    if "%MINIMUM_WINDOWS%" not in readme:
        sys.exit(f"program_imports.py: {arguments.readme_in} does not name %MINIMUM_WINDOWS%")
    write(arguments.nsh, "\n".join(lines))
    write(arguments.readme_out, readme.replace("%MINIMUM_WINDOWS%", minimum))


if __name__ == "__main__":
    main()
