#!/usr/bin/python3
"""The Windows products as files, before anything runs them: the program is one self-contained 64-bit GUI
program with its icon, manifest and version information, hardened, that takes Windows' libraries from the
system folder alone; the zip holds it, the Chinese readme and the licence texts of what is linked into it;
the installer is a 64-bit program too; the debug symbols zip holds the symbols of this very program; the
source to match is there; SHA256SUMS checks them all.

Usage: program_file_test.py DIST UNSTRIPPED VERSION SOURCE [unittest options]
  DIST        the Windows build's dist folder (in the build folder, which holds the licence page's text)
  UNSTRIPPED  the program as linked, with its symbol table (dist has it stripped)
  VERSION     the program's version, major.minor.patch
  SOURCE      the program's source folder (for LICENSE, and the table of functions newer than Windows 10)
"""

import functools
import glob
import importlib
import os
import re
import struct
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile
import zlib

import pefile

DIST = UNSTRIPPED = VERSION = SOURCE = BUILD = None  # from the command line
PROGRAM_NAME = "xingzuo-peidui.exe"

# Windows' own libraries: Wine carries its own copy of each, under the same name.
WINE_SYSTEM_LIBRARIES = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
MACHINE_X86_64 = 0x8664
SUBSYSTEM_WINDOWS_GUI = 2
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
# Address space layout randomisation with a 64-bit address range, and no code run from data pages.
DLL_CHARACTERISTICS = {"HIGH_ENTROPY_VA": 0x20, "DYNAMIC_BASE": 0x40, "NX_COMPAT": 0x100}
BASE_RELOCATION_TABLE, LOAD_CONFIG_TABLE = 5, 10
PE32_PLUS = 0x20B
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800
SYMBOLS_NAME = PROGRAM_NAME + ".debug"
# Functions the program is known to import that Windows 10's first release lacks, and the version of
# Windows 10 that brought each (Microsoft's documentation of the function), as a check on the table the
# installer's list is made from.
KNOWN_NEWER_IMPORTS = {("USER32.DLL", "GetDpiForWindow"): "1607",
                       ("USER32.DLL", "SetProcessDpiAwarenessContext"): "1703"}
# The oldest Windows that Qt 6.8, which the program links, supports (Qt's list of supported platforms).
QT_SUPPORTED_FROM = "1809"
# The supportedOS ids of the Windows versions before 10, on which the program cannot start.
OLDER_WINDOWS = {"Windows 8.1": "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                 "Windows 8": "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                 "Windows 7": "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                 "Windows Vista": "{e2011457-1546-43c5-a5fe-008deee3d3f0}"}


class PortableExecutable:
    """A Windows program file as pefile reads it, with its imports, resources and load configuration."""

    def __init__(self, path):
        with open(path, "rb") as program:  # read whole, so that no file stays open
            self.pe = pefile.PE(data=program.read(), fast_load=True)
        self.pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY[f"IMAGE_DIRECTORY_ENTRY_{name}"]
                                                    for name in ("IMPORT", "RESOURCE", "LOAD_CONFIG")])

    def imports(self):
        """{library as named: [function names]} of the import table."""
        return {entry.dll.decode("ascii"): [function.name.decode("ascii") for function in entry.imports
                                            if function.name]
                for entry in getattr(self.pe, "DIRECTORY_ENTRY_IMPORT", [])}

    def resources(self):
        """{type: {id: data}} of the numbered resources, first language of each."""
        if not hasattr(self.pe, "DIRECTORY_ENTRY_RESOURCE"):
            return {}
        found = {}
        for kind in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for name in kind.directory.entries:
                data = name.directory.entries[0].data.struct
                found.setdefault(kind.id, {})[name.id] = self.pe.get_data(data.OffsetToData, data.Size)
        return found

    def dependent_load_flags(self):
        """The load configuration's DependentLoadFlags."""
        return self.pe.DIRECTORY_ENTRY_LOAD_CONFIG.struct.DependentLoadFlags


def load_program_imports():
    """packaging/windows/program_imports.py, whose table of the functions newer than Windows 10's first
    release the installer's list is made from."""
    sys.path.insert(0, os.path.join(SOURCE, "packaging", "windows"))
    try:
        return importlib.import_module("program_imports")
    finally:
        sys.path.pop(0)


@functools.lru_cache
def calls(path):
    """{callee: the functions that call it} in a program with its symbol table, by mangled name."""
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-d", "--no-show-raw-insn", path], check=True,
                          capture_output=True, text=True).stdout
    found, function = {}, None
    for line in dump.splitlines():
        label = re.match(r"[0-9a-f]+ <(.+)>:$", line)
        if label:
            function = label.group(1)
            continue
        call = re.search(r"\tcall +[0-9a-f]+ <([^>+]+)>$", line)
        if call and function:
            found.setdefault(call.group(1), set()).add(function)
    return found


class ProgramFileTest(unittest.TestCase):
    def setUp(self):
        self.path = os.path.join(DIST, PROGRAM_NAME)
        self.program = PortableExecutable(self.path)

    def test_a_64_bit_gui_program(self):
        self.assertEqual(self.program.pe.FILE_HEADER.Machine, MACHINE_X86_64)
        self.assertEqual(self.program.pe.OPTIONAL_HEADER.Magic, PE32_PLUS)
        self.assertEqual(self.program.pe.OPTIONAL_HEADER.Subsystem, SUBSYSTEM_WINDOWS_GUI,
                         "a console window would open with it")

    def test_needs_only_windows_own_libraries(self):
        libraries = list(self.program.imports())
        self.assertIn("KERNEL32.dll", libraries)
        # api-ms-win-* are API sets, names Windows' loader maps to its own libraries since Windows 8.
        not_windows = [name for name in libraries if not name.lower().startswith("api-ms-win-")
                       and not os.path.exists(os.path.join(WINE_SYSTEM_LIBRARIES, name.lower()))]
        self.assertEqual(not_windows, [], "libraries a plain Windows does not have")
        for runtime in ("libgcc_s_seh-1.dll", "libstdc++-6.dll", "libwinpthread-1.dll"):
            self.assertNotIn(runtime, libraries)

    def test_every_imported_library_is_explained(self):
        """docs/windows-imports.md says which code needs each library the program imports, and lists no
        other."""
        with open(os.path.join(SOURCE, "docs", "windows-imports.md"), encoding="utf-8") as doc:
            rows = re.findall(r"(?m)^\| (`.+?`) \|", doc.read())
        explained = {name.lower() for row in rows for name in re.findall(r"`([^`]+)`", row)}
        imported = {name.lower() for name in self.program.imports()}
        self.assertEqual(sorted(imported - explained), [],
                         "imported, but docs/windows-imports.md does not say why")
        self.assertEqual(sorted(explained - imported), [],
                         "no longer imported: take it out of docs/windows-imports.md")

    def test_icon_in_every_size_windows_shows(self):
        resources = self.program.resources()
        self.assertIn(RT_GROUP_ICON, resources)
        group = next(iter(resources[RT_GROUP_ICON].values()))
        reserved, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((reserved, kind), (0, 1))
        sizes = set()
        for index in range(count):
            width, height = struct.unpack_from("<BB", group, 6 + 14 * index)
            icon_id = struct.unpack_from("<H", group, 6 + 14 * index + 12)[0]
            self.assertIn(icon_id, resources[RT_ICON], "the group names an icon image that is not there")
            sizes.add((width or 256, height or 256))
        self.assertTrue({(16, 16), (24, 24), (32, 32), (48, 48), (256, 256)} <= sizes, sizes)

    def test_manifest(self):
        manifest = self.program.resources()[RT_MANIFEST][1].decode("utf-8")
        for wanted in ("<dpiAwareness", ">PerMonitorV2<", "<activeCodePage", ">UTF-8<",
                       'level="asInvoker"', f'version="{VERSION}.0"', "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"):
            self.assertIn(wanted, manifest)
        for windows, guid in OLDER_WINDOWS.items():
            self.assertNotIn(guid, manifest, f"the program does not run on {windows}")

    def test_installer_looks_for_the_newer_functions_and_names_the_windows_they_need(self):
        """The installer's list holds each imported function that Windows 10's first release lacks, under its
        library, and nothing the program does not import; the installer and the readme name, as the oldest
        Windows the program runs on, the version of Windows 10 that brought the newest of them, or Qt 6.8's
        oldest supported Windows, 10 1809, where that is later."""
        program_imports = load_program_imports()
        with open(os.path.join(BUILD, "program-imports.nsh"), encoding="utf-8") as listing:
            nsh = listing.read()
        checked, library = set(), None
        for found in re.finditer(r'REQUIRE_(LIBRARY|FUNCTION) "(\S+)"', nsh):
            if found.group(1) == "LIBRARY":
                library = found.group(2).upper()
            else:
                checked.add((library, found.group(2)))
        imported = {(library.upper(), name)
                    for library, names in self.program.imports().items() for name in names}
        newer = imported & set(program_imports.NEWER_THAN_WINDOWS_10)
        self.assertEqual(checked, newer)

        builds = program_imports.WINDOWS_10_BUILDS
        versions = {program_imports.NEWER_THAN_WINDOWS_10[pair] for pair in newer}
        newest = max([*versions, QT_SUPPORTED_FROM], key=builds.__getitem__)
        minimum = re.fullmatch(r'!define MINIMUM_WINDOWS "Windows 10 版本 (\w+)"',
                               re.search(r"(?m)^!define MINIMUM_WINDOWS .*$", nsh).group(0)).group(1)
        self.assertEqual(minimum, newest, "the installer's minimum is not what the newest import or Qt needs")
        with zipfile.ZipFile(os.path.join(DIST, f"xingzuo-peidui-{VERSION}-windows-x64.zip")) as archive:
            readme = archive.read("README.txt").decode("utf-8-sig")
        [requirement] = re.findall(r"(?m)^  64 位 .*$", readme)
        self.assertIn(f"Windows 10 版本 {newest} ", requirement, "the readme's minimum")
        self.assertNotIn("%MINIMUM_WINDOWS%", readme)

        for (library, name), version in KNOWN_NEWER_IMPORTS.items():
            with self.subTest(name):
                self.assertIn((library, name), imported, "no longer imported: update KNOWN_NEWER_IMPORTS")
                self.assertIn((library, name), checked, "the installer does not look for it")
                self.assertGreaterEqual(builds[minimum], builds[version], f"it needs Windows 10 {version}")

    def test_randomised_address_space_and_no_execute(self):
        for name, flag in DLL_CHARACTERISTICS.items():
            self.assertTrue(self.program.pe.OPTIONAL_HEADER.DllCharacteristics & flag, f"{name} is off")
        relocations = self.program.pe.OPTIONAL_HEADER.DATA_DIRECTORY[BASE_RELOCATION_TABLE]
        self.assertGreater(relocations.Size, 0, "without relocations Windows cannot move it")

    def test_windows_libraries_from_the_system_folder_only(self):
        # The load configuration's DependentLoadFlags, which Windows 10 1607 and later apply to the libraries
        # the program imports; the structure's first field is its size, which the entry repeats.
        entry = self.program.pe.OPTIONAL_HEADER.DATA_DIRECTORY[LOAD_CONFIG_TABLE]
        self.assertNotEqual(entry.VirtualAddress, 0, "the program has no load configuration")
        size = self.program.pe.DIRECTORY_ENTRY_LOAD_CONFIG.struct.Size
        self.assertEqual(size, entry.Size, "the load configuration's size")
        self.assertGreaterEqual(size, 80, "too short to hold DependentLoadFlags")
        self.assertEqual(self.program.dependent_load_flags(), LOAD_LIBRARY_SEARCH_SYSTEM32,
                         "DependentLoadFlags")

    def test_version_information_in_chinese(self):
        self.assertIn(RT_VERSION, self.program.resources())
        [fixed] = self.program.pe.VS_FIXEDFILEINFO
        major_minor_patch = (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                             fixed.FileVersionLS >> 16)
        self.assertEqual(major_minor_patch, tuple(map(int, VERSION.split("."))))
        tables = {table.LangID.decode("ascii"): table.entries for info in self.program.pe.FileInfo[0]
                  for table in getattr(info, "StringTable", [])}
        self.assertIn("080404b0", tables, "no strings in Simplified Chinese, UTF-16")
        strings = {key.decode("utf-8"): value.decode("utf-8") for key, value in tables["080404b0"].items()}
        with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as licence:
            copyright_line = re.search(r"^Copyright .+$", licence.read(), re.M).group(0)
        for key, value in (("ProductName", "星座配对"), ("FileDescription", "星座配对"),
                           ("ProductVersion", VERSION), ("OriginalFilename", PROGRAM_NAME),
                           ("LegalCopyright", copyright_line)):
            self.assertEqual(strings.get(key), value, key)


class HardeningTest(unittest.TestCase):
    """Checked on the program as linked: the stack protector and fortified library calls took effect in
    the program's own code and in Qt's, and users get the program without its symbol table."""

    @classmethod
    def setUpClass(cls):
        cls.symbols = subprocess.run(["x86_64-w64-mingw32-nm", UNSTRIPPED], check=True, capture_output=True,
                                     text=True).stdout

    def test_stack_protector_in_the_program_and_in_qt(self):
        self.assertRegex(self.symbols, r"(?m) T __stack_chk_fail$", "libssp is not linked in")
        protected = calls(UNSTRIPPED).get("__stack_chk_fail", set())
        for whose, pattern in (("the program's window", r"TForm1"), ("the flat controls", r"TFlat"),
                               ("Qt's strings", r"7QString"), ("Qt's widgets", r"7QWidget")):
            self.assertTrue(any(re.search(pattern, name) for name in protected),
                            f"no function of {whose} checks its stack")

    def test_fortified_library_calls(self):
        fortified = {name for name in re.findall(r"(?m) T (__\w+_chk)$", self.symbols)
                     if name not in ("__stack_chk_fail", "__chk_fail")}
        self.assertTrue(fortified, "no fortified library function is linked in")
        self.assertTrue(any(calls(UNSTRIPPED).get(name) for name in fortified),
                        f"nothing calls the fortified functions {sorted(fortified)}")

    def test_users_get_it_stripped(self):
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-t", os.path.join(DIST, PROGRAM_NAME)],
                              check=True, capture_output=True, text=True).stdout
        self.assertNotIn("__stack_chk_fail", dump, "the program in dist/ has its symbol table")


# Code of others that the program's symbol table shows to be linked in, and the licence text that must come
# with it when it is: (whose, a symbol of theirs, the text's file in LICENSES/).
LINKED_CODE = [
    ("FreeType", r"FT_Init_FreeType", "freetype.txt"),
    ("HarfBuzz", r"hb_buffer_create", "harfbuzz-ng.txt"),
    ("libpng", r"png_create_read_struct", "libpng.txt"),
    ("zlib", r"\w*inflateInit2_", "zlib.txt"),
    ("PCRE2", r"pcre2_compile_16", "pcre2.txt"),
    ("double-conversion", r"\w*17double_conversion\w*", "doubleconversion.txt"),
    ("tinycbor", r"cbor_encoder_init", "tinycbor.txt"),
    ("md4c", r"md_parse", "md4c.txt"),
    ("FreeType's rasteriser in qgrayraster.c", r"qt_ft_grays_raster", "grayraster.txt"),
    ("Imlib2's smooth scaling in qimagescale.cpp", r"\w*qSmoothScaleImage\w*", "smooth-scaling-algorithm.txt"),
    ("X11's region code in qregion.cpp", r"\w*7QRegion\w*", "xserverhelper.txt"),
    ("Qt", r"\w*7QString\w*", "Qt.txt"),
    ("the GCC runtime (libstdc++)", r"__gxx_personality_seh0", "gcc-mingw-w64.txt"),
    ("the GCC runtime (libssp)", r"__stack_chk_fail", "gcc-mingw-w64.txt"),
    ("winpthreads", r"pthread_mutex_lock", "mingw-w64.txt"),
    ("the MinGW-w64 runtime", r"mainCRTStartup", "mingw-w64.txt"),
]
# Of those, the ones the program cannot do without, so that the table is seen to be checked.
ALWAYS_LINKED = {"HarfBuzz", "libpng", "zlib", "FreeType's rasteriser in qgrayraster.c", "Qt",
                 "the GCC runtime (libstdc++)", "the MinGW-w64 runtime"}

# Code of Qt that the window does not use and that Qt for Windows is built without, with a symbol of each:
# the MIME database with the MIME list Qt Core would embed, regular expressions with PCRE2, the file and
# colour dialogs, the XML stream reader.
NOT_LINKED = [
    ("the MIME database", r"\w*13QMimeDatabase\w*"),
    ("the MIME list", r"\w*mimetype_database\w*"),
    ("PCRE2", r"pcre2_compile\w*"),
    ("QRegularExpression", r"\w*18QRegularExpression\w*"),
    ("the file dialog", r"\w*11QFileDialog\w*"),
    ("the colour dialog", r"\w*12QColorDialog\w*"),
    ("the XML stream reader", r"\w*16QXmlStreamReader\w*"),
]


@functools.cache
def program_symbols():
    """The unstripped program's symbols, read once for the tests that look for code in it."""
    return set(re.findall(r"(?m) [A-Za-z] (\S+)$", subprocess.run(
        ["x86_64-w64-mingw32-nm", UNSTRIPPED], check=True, capture_output=True, text=True).stdout))


def is_windows_text(data):
    """UTF-8 with a byte order mark, every line ending in CR LF, as Notepad reads a text."""
    return data.startswith(b"\xef\xbb\xbf") and re.search(b"[^\r]\n", data) is None


class PackagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(os.path.join(DIST, f"xingzuo-peidui-{VERSION}-windows-x64.zip")) as archive:
            cls.zipped = {name: archive.read(name) for name in archive.namelist()}
        cls.licences = {name.split("/", 1)[1]: data for name, data in cls.zipped.items()
                        if name.startswith("LICENSES/")}
        cls.readme = cls.zipped["README.txt"].decode("utf-8-sig")

    def test_zip_holds_the_program_a_chinese_readme_and_the_licences(self):
        self.assertEqual(sorted(name for name in self.zipped if not name.startswith("LICENSES/")),
                         ["README.txt", PROGRAM_NAME])
        with open(os.path.join(DIST, PROGRAM_NAME), "rb") as program:
            self.assertEqual(self.zipped[PROGRAM_NAME], program.read())
        self.assertTrue(is_windows_text(self.zipped["README.txt"]), "Notepad needs a BOM and CR LF")
        for wanted in ("星座配对 " + VERSION, PROGRAM_NAME, f"xingzuo-peidui-{VERSION}-setup-x64.exe",
                       f"xingzuo-peidui-{VERSION}-source.tar.gz"):
            self.assertIn(wanted, self.readme)
        self.assertNotIn("%LICENCE_LIST%", self.readme)

    def test_every_linked_part_has_its_licence_text(self):
        symbols = program_symbols()
        linked = set()
        for whose, symbol, text in LINKED_CODE:
            if any(re.fullmatch(symbol, name) for name in symbols):
                linked.add(whose)
                with self.subTest(whose):
                    self.assertIn(text, self.licences, f"{whose} is linked in without its licence")
                    self.assertIn(f"LICENSES\\{text}", self.readme, f"the readme does not list {whose}")
        self.assertLessEqual(ALWAYS_LINKED, linked, "symbols the program must have were not found")

    def test_leaves_out_what_the_window_does_not_use(self):
        symbols = program_symbols()
        for what, symbol in NOT_LINKED:
            with self.subTest(what):
                self.assertFalse([name for name in symbols if re.fullmatch(symbol, name)][:3],
                                 f"{what} is linked in")

    def test_licence_texts(self):
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as ours:
            self.assertEqual(self.licences["xingzuo-peidui.txt"].decode("utf-8-sig").replace("\r\n", "\n"),
                             ours.read().decode("utf-8"))
        for text, wanted in (("LGPL-3.0.txt", "GNU LESSER GENERAL PUBLIC LICENSE"),
                             ("GPL-3.0.txt", "GNU GENERAL PUBLIC LICENSE"),
                             ("Qt.txt", "The Qt Company"), ("grayraster.txt", "The FreeType Project LICENSE"),
                             ("gcc-mingw-w64.txt", "GCC RUNTIME LIBRARY EXCEPTION"),
                             ("mingw-w64.txt", "mingw-w64-libraries/winpthreads"),
                             ("qt6-translations.txt", "Qt-1.0 exception")):
            with self.subTest(text):
                self.assertIn(wanted, self.licences[text].decode("utf-8-sig"))
        self.assertIn("Version 3", self.licences["GPL-3.0.txt"].decode("utf-8-sig"))
        for name, data in self.licences.items():
            with self.subTest(name):
                self.assertTrue(is_windows_text(data), "Notepad needs a BOM and CR LF")
        self.assertNotIn("nsis.txt", self.licences, "the zip holds no part of NSIS")

    def test_installer_licence_page_shows_every_text(self):
        with open(os.path.join(BUILD, "licences", "page.txt"), "rb") as page:
            data = page.read()
        self.assertTrue(is_windows_text(data), "the page's text needs a BOM and CR LF")
        text = data.decode("utf-8-sig")
        self.assertIn("下一步", text)
        self.assertNotIn("我同意", text)
        for name in [*self.licences, "nsis.txt"]:
            self.assertIn(f"LICENSES\\{name}", text)
        self.assertIn("GCC RUNTIME LIBRARY EXCEPTION", text)

    def test_installer_is_a_64_bit_program_named_with_the_version(self):
        [installer] = glob.glob(os.path.join(DIST, "*setup*.exe"))
        self.assertEqual(os.path.basename(installer), f"xingzuo-peidui-{VERSION}-setup-x64.exe")
        installer = PortableExecutable(installer).pe
        self.assertEqual(installer.FILE_HEADER.Machine, MACHINE_X86_64)
        self.assertEqual(installer.OPTIONAL_HEADER.Subsystem, SUBSYSTEM_WINDOWS_GUI)

    def test_debug_symbols_are_the_programs(self):
        symbols_zip = os.path.join(DIST, f"xingzuo-peidui-{VERSION}-windows-x64-debug.zip")
        with zipfile.ZipFile(symbols_zip) as archive:
            self.assertEqual(archive.namelist(), [SYMBOLS_NAME])
            symbols = archive.read(SYMBOLS_NAME)
        # The program names its symbols file and the file's CRC, by which a debugger finds it and knows it.
        with tempfile.TemporaryDirectory() as folder:
            link = os.path.join(folder, "debuglink")
            # Given no output file, objcopy would write the program anew.
            subprocess.run(["x86_64-w64-mingw32-objcopy", "--dump-section", f".gnu_debuglink={link}",
                            os.path.join(DIST, PROGRAM_NAME), os.path.join(folder, "copy.exe")], check=True,
                           capture_output=True)
            with open(link, "rb") as section:
                link = section.read()
            path = os.path.join(folder, SYMBOLS_NAME)
            with open(path, "wb") as file:
                file.write(symbols)
            self.assertEqual(link.split(b"\0")[0].decode(), SYMBOLS_NAME)
            self.assertEqual(struct.unpack("<I", link[-4:])[0], zlib.crc32(symbols), "the symbols' CRC")
            # Read as a crash report is: an address of ours (the image base plus the offset into the program
            # that Windows reports) turned into its function and source line.
            click = re.search(r"(?m)^([0-9a-f]+) T TForm1::FlatButton1Click\(QObject\*\)$", subprocess.run(
                ["x86_64-w64-mingw32-nm", "--demangle", UNSTRIPPED], check=True, capture_output=True,
                text=True).stdout)
            line = subprocess.run(["x86_64-w64-mingw32-addr2line", "--functions", "--demangle", "--exe", path,
                                   click.group(1)], check=True, capture_output=True, text=True).stdout
        self.assertRegex(line, r"^TForm1::FlatButton1Click\(QObject\*\)\n(\./)?ui/Unit1\.cpp:\d+\n$")

    def test_the_source_to_match(self):
        with tarfile.open(os.path.join(DIST, f"xingzuo-peidui-{VERSION}-source.tar.gz")) as source:
            names = source.getnames()
            self.assertIn(f"xingzuo-peidui-{VERSION}/LICENSE", names)
            self.assertIn(f"xingzuo-peidui-{VERSION}/scripts/windows-qt", names)
            self.assertFalse([name for name in names if "/build/" in name or "__pycache__" in name], names)
        [dsc] = glob.glob(os.path.join(DIST, "qt6-base_*.dsc"))
        with open(dsc, encoding="utf-8") as description:
            listed = re.findall(r"^ [0-9a-f]{64} \d+ (\S+)$", description.read(), re.M)
        self.assertTrue(any(".orig.tar." in name for name in listed), listed)
        for name in listed:  # the .dsc's own checksums of the files it names
            self.assertTrue(os.path.isfile(os.path.join(DIST, name)), f"{name} is missing beside {dsc}")
            self.assertIn(name, self.readme)

    def test_checksums_name_and_verify_every_product(self):
        with open(os.path.join(DIST, "SHA256SUMS"), encoding="ascii") as sums:
            listed = [re.fullmatch(r"[0-9a-f]{64}  (\S+)", line.rstrip("\n")).group(1) for line in sums]
        qt_source = [os.path.basename(path) for path in glob.glob(os.path.join(DIST, "qt6-base_*"))]
        self.assertEqual(len(qt_source), 3, "Debian's .dsc, .orig and .debian files")
        self.assertEqual(sorted(listed), sorted([PROGRAM_NAME, f"xingzuo-peidui-{VERSION}-windows-x64.zip",
                                                 f"xingzuo-peidui-{VERSION}-setup-x64.exe",
                                                 f"xingzuo-peidui-{VERSION}-windows-x64-debug.zip",
                                                 f"xingzuo-peidui-{VERSION}-source.tar.gz", *qt_source]))
        subprocess.run(["sha256sum", "--quiet", "-c", "SHA256SUMS"], cwd=DIST, check=True)


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    DIST, UNSTRIPPED = map(os.path.abspath, sys.argv[1:3])
    VERSION = sys.argv[3]
    SOURCE = os.path.abspath(sys.argv[4])
    BUILD = os.path.dirname(DIST)
    unittest.main(argv=[sys.argv[0], *sys.argv[5:]], verbosity=2)
