#!/usr/bin/env python3
"""Writes a lumped archive, for checking the unlumper against.

    lumps.py ARCHIVE NAME FILE [NAME FILE ...]

Each lump is its name as given, a 0 byte, the size of FILE's contents and the
contents. The size is stored as two 16-bit little-endian halves with the
high half first: 0x12345678 is written 34 12 78 56.
"""
import struct
import sys


def size_field(size):
    return struct.pack("<HH", size >> 16, size & 0xFFFF)


def main(argv):
    if len(argv) % 2 != 1:
        sys.stderr.write(__doc__)
        return 2
    archive = argv[0]
    with open(archive, "wb") as out:
        for name, path in zip(argv[1::2], argv[2::2]):
            with open(path, "rb") as f:
                data = f.read()
            out.write(name.encode("latin-1") + b"\0")
            out.write(size_field(len(data)))
            out.write(data)
    return 0


if __name__ == "__main__":
    assert size_field(0x12345678) == bytes([0x34, 0x12, 0x78, 0x56])
    sys.exit(main(sys.argv[1:]))
