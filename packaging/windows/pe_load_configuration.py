#!/usr/bin/env python3
"""Points a linked Windows program's load configuration entry at the structure the program defines as
_load_config_used (ui/SystemLibrariesWin.cpp), as Microsoft's linker does and MinGW's (GNU ld 2.40) does
not, and brings the file's checksum up to date. The entry's size is the structure's own, its first field.
A program whose entry already points there is left as it is; one that points elsewhere is an error.

Usage: pe_load_configuration.py PROGRAM NM
  PROGRAM  the program as linked, with its symbol table; changed in place
  NM       MinGW's nm, which reads the symbol's address
"""

import struct
import subprocess
import sys

LOAD_CONFIG_TABLE = 10


def checksum(data, checksum_offset):
    """The PE checksum: the file's 16-bit words (the checksum field counted as zero) added with carry, folded
    to 16 bits, plus the file's length."""
    padded = data + b"\0" * (len(data) % 2)
    words = struct.unpack(f"<{len(padded) // 2}H", padded)
    total = sum(words) - sum(struct.unpack_from("<2H", data, checksum_offset))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def main(path, nm):
    with open(path, "rb") as program:
        data = bytearray(program.read())
    header = struct.unpack_from("<I", data, 0x3C)[0]
    optional = header + 24
    if data[header:header + 4] != b"PE\0\0" or struct.unpack_from("<H", data, optional)[0] != 0x20B:
        sys.exit(f"{path} is not a 64-bit Windows program")
    image_base = struct.unpack_from("<Q", data, optional + 24)[0]
    sections = struct.unpack_from("<H", data, header + 6)[0]
    section_table = optional + struct.unpack_from("<H", data, header + 20)[0]
    entry = optional + 112 + 8 * LOAD_CONFIG_TABLE

    symbols = subprocess.run([nm, path], check=True, capture_output=True, text=True).stdout.split("\n")
    found = [line.split()[0] for line in symbols if line.endswith(" _load_config_used")]
    if len(found) != 1:
        sys.exit(f"{path} defines no _load_config_used")
    rva = int(found[0], 16) - image_base
    for index in range(sections):
        size, address, _raw_size, raw_offset = struct.unpack_from("<IIII", data, section_table + 40 * index + 8)
        if address <= rva < address + size:
            structure_size = struct.unpack_from("<I", data, rva - address + raw_offset)[0]
            break
    else:
        sys.exit(f"_load_config_used lies in no section of {path}")

    current = struct.unpack_from("<II", data, entry)
    if current == (rva, structure_size):
        return
    if current != (0, 0):
        sys.exit(f"{path} has a load configuration at {current[0]:#x} already")
    struct.pack_into("<II", data, entry, rva, structure_size)
    checksum_offset = optional + 64
    struct.pack_into("<I", data, checksum_offset, checksum(bytes(data), checksum_offset))
    with open(path, "wb") as program:
        program.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
