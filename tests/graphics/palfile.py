#!/usr/bin/env python3
"""Writes a sprite-palette (.pal) file for the tests, from the file layout.

    palfile.py OUT current [--last N] [--extra K] PAL...
    palfile.py OUT old PAL...

PAL is 16 comma-separated master indices (fewer are padded with 0).
current: int16 4444, int16 index of the last palette (default: the number
of PALs less one), 12 unused bytes, then one 16-byte record per PAL from
byte 16; --extra appends K stray bytes. old: a 7-byte header (first word not
4444), then 100 records of 16 bytes from byte 7, the PALs first, the rest 0.
"""
import struct
import sys


def record(text):
    values = [int(v) for v in text.split(",")] if text else []
    values += [0] * (16 - len(values))
    return bytes(values[:16])


def main(argv):
    out, form, rest = argv[1], argv[2], argv[3:]
    last = extra = None
    pals = []
    while rest:
        arg = rest.pop(0)
        if arg == "--last":
            last = int(rest.pop(0))
        elif arg == "--extra":
            extra = int(rest.pop(0))
        else:
            pals.append(record(arg))
    if form == "current":
        if last is None:
            last = len(pals) - 1
        data = struct.pack("<hh", 4444, last) + bytes(12) + b"".join(pals) + bytes(extra or 0)
    elif form == "old":
        pals += [bytes(16)] * (100 - len(pals))
        # A memory-dump header: marker, segment, offset, length.
        data = struct.pack("<BHHH", 0xFD, 0x9999, 0, 1600) + b"".join(pals[:100])
    else:
        sys.exit("unknown form " + form)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
