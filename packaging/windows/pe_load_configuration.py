#!/usr/bin/python3
"""Points a linked Windows program's load configuration entry at the structure the program defines as
_load_config_used (ui/SystemLibrariesWin.cpp), as Microsoft's linker does and MinGW's (GNU ld 2.40) does
not, and brings the file's checksum up to date. The entry's size is the structure's own, its first field.
A program whose entry already points there is left as it is; one that points elsewhere is an error.

Usage: pe_load_configuration.py PROGRAM NM
  PROGRAM  the program as linked, with its symbol table; changed in place
  NM       MinGW's nm, which reads the symbol's address (pefile does not read the symbol table)
"""

import subprocess
import sys

import pefile


def main(path, nm):
    with open(path, "rb") as program:
        pe = pefile.PE(data=program.read(), fast_load=True)
    if pe.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS:
        sys.exit(f"{path} is not a 64-bit Windows program")

    symbols = subprocess.run([nm, path], check=True, capture_output=True, text=True).stdout.split("\n")
    found = [line.split()[0] for line in symbols if line.endswith(" _load_config_used")]
    if len(found) != 1:
        sys.exit(f"{path} defines no _load_config_used")
    rva = int(found[0], 16) - pe.OPTIONAL_HEADER.ImageBase
    if pe.get_section_by_rva(rva) is None:
        sys.exit(f"_load_config_used lies in no section of {path}")
    structure_size = pe.get_dword_at_rva(rva)

    entry = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"]]
    current = (entry.VirtualAddress, entry.Size)
    if current == (rva, structure_size):
        return
    if current != (0, 0):
        sys.exit(f"{path} has a load configuration at {current[0]:#x} already")
    entry.VirtualAddress, entry.Size = rva, structure_size
    pe.OPTIONAL_HEADER.CheckSum = pe.generate_checksum()
    data = pe.write()
    with open(path, "wb") as program:
        program.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
