#!/usr/bin/env python3
"""Reads and writes input recordings (.mvlkeys) for the tests, from the file
layout alone.

    mvlkeys.py read FILE
    mvlkeys.py write FILE [--magic TEXT] [--version V] [--seed S] RECORD...

Layout, little-endian, no padding: 12 bytes "MAVERLINkeys", int32 version
(4), float64 seed, then tick records to the end of the file: int32 tick,
uint8 ms, uint8 n, n pairs of uint8 {scancode 0..127, state} in ascending
scancode order, uint8 text length, the text bytes.

read prints "version V", "seed S" (Python's repr of the double) and one
line per record: "TICK MS" followed by " SC=STATE" for each pair and
" x=HEX" when the text is not empty. It checks everything the layout
promises (magic, strictly increasing ticks, n <= 128, scancodes below 128
and ascending, no cut-off record) and exits 1 with the reason otherwise.

write takes each RECORD as one argument in the same form as read prints
it; "n=N" there writes N as the count byte whatever pairs follow, to make
damaged files.
"""
import struct
import sys

MAGIC = b"MAVERLINkeys"


def fail(why):
    sys.stderr.write(why + "\n")
    sys.exit(1)


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 24:
        fail("short header: %d bytes" % len(data))
    if data[:12] != MAGIC:
        fail("bad magic %r" % data[:12])
    version, seed = struct.unpack_from("<id", data, 12)
    out = ["version %d" % version, "seed %r" % seed]
    pos, previous = 24, None
    while pos < len(data):
        if pos + 6 > len(data):
            fail("record cut off at %d" % pos)
        tick, ms, n = struct.unpack_from("<iBB", data, pos)
        pos += 6
        if previous is not None and tick <= previous:
            fail("tick %d after %d" % (tick, previous))
        if n > 128:
            fail("tick %d: n=%d" % (tick, n))
        if pos + 2 * n + 1 > len(data):
            fail("tick %d: pairs cut off" % tick)
        line = "%d %d" % (tick, ms)
        last_code = -1
        for i in range(n):
            code, state = data[pos + 2 * i], data[pos + 2 * i + 1]
            if code > 127 or code <= last_code:
                fail("tick %d: scancode %d after %d" % (tick, code, last_code))
            last_code = code
            line += " %d=%d" % (code, state)
        pos += 2 * n
        length = data[pos]
        pos += 1
        if pos + length > len(data):
            fail("tick %d: text cut off" % tick)
        if length:
            line += " x=" + data[pos:pos + length].hex()
        pos += length
        out.append(line)
        previous = tick
    print("\n".join(out))


def record(text):
    fields = text.split()
    tick, ms = int(fields[0]), int(fields[1])
    pairs, typed, count = b"", b"", None
    for field in fields[2:]:
        key, value = field.split("=")
        if key == "x":
            typed = bytes.fromhex(value)
        elif key == "n":
            count = int(value)
        else:
            pairs += bytes([int(key), int(value)])
    if count is None:
        count = len(pairs) // 2
    return struct.pack("<iBB", tick, ms, count) + pairs + bytes([len(typed)]) + typed


def write(path, args):
    magic, version, seed = MAGIC, 4, 0.0
    records = []
    while args:
        arg = args.pop(0)
        if arg == "--magic":
            magic = args.pop(0).encode("latin-1")
        elif arg == "--version":
            version = int(args.pop(0))
        elif arg == "--seed":
            seed = float(args.pop(0))
        else:
            records.append(record(arg))
    with open(path, "wb") as f:
        f.write(magic + struct.pack("<id", version, seed) + b"".join(records))


def main(argv):
    if len(argv) >= 3 and argv[1] == "read":
        read(argv[2])
    elif len(argv) >= 3 and argv[1] == "write":
        write(argv[2], argv[3:])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
