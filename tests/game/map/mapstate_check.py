#!/usr/bin/env python3
"""Reads the map state files of the run's temporary folder from their byte
layouts alone:

  NAME_map.tmp  the map's words, 32-bit signed little-endian from offset 0,
                no header;
  NAME_t.tmp    bytes 0-6 zero, width (16-bit little-endian) at 7, height
                at 9, then width x height tile bytes a layer, row by row,
                layer 0 first, as many layers as the length holds (1-16);
  NAME_p.tmp    the same form with one layer.

  mapstate_check.py words FILE [COUNT]   one word a line; COUNT: the words
                                         the file must hold
  mapstate_check.py tiles FILE [LAYERS]  "W H N", then one line of tiles a
                                         layer; LAYERS: the count it must hold

A file breaking its layout exits with status 1 and says why. Without
arguments (as ctest runs it) the readers check themselves against files
made here from the layouts. Standard library only."""
import contextlib
import io
import os
import struct
import sys
import tempfile
import unittest

HEADER = 11


class LayoutError(Exception):
    pass


def read_words(data, count=None):
    if len(data) % 4:
        raise LayoutError("%d bytes are no whole number of 32-bit words" % len(data))
    words = list(struct.unpack("<%di" % (len(data) // 4), data))
    if count is not None and len(words) != count:
        raise LayoutError("%d words, expected %d" % (len(words), count))
    return words


def read_tiles(data, layers=None):
    if len(data) < HEADER:
        raise LayoutError("%d bytes: shorter than the header" % len(data))
    if any(data[:7]):
        raise LayoutError("header bytes 0-6 are not zero: %s" % data[:7].hex())
    w, h = struct.unpack_from("<hh", data, 7)
    if w <= 0 or h <= 0:
        raise LayoutError("size %d*%d" % (w, h))
    body = len(data) - HEADER
    n, rest = divmod(body, w * h)
    if rest or not 1 <= n <= 16:
        raise LayoutError("%d tile bytes are no whole number (1-16) of %d*%d layers" % (body, w, h))
    if layers is not None and n != layers:
        raise LayoutError("%d layers, expected %d" % (n, layers))
    return w, h, [list(data[HEADER + k * w * h:HEADER + (k + 1) * w * h]) for k in range(n)]


def main(argv):
    kind, path = argv[0], argv[1]
    want = int(argv[2]) if len(argv) > 2 else None
    with open(path, "rb") as f:
        data = f.read()
    try:
        if kind == "words":
            print("\n".join(str(v) for v in read_words(data, want)))
        elif kind == "tiles":
            w, h, layers = read_tiles(data, want)
            print("%d %d %d" % (w, h, len(layers)))
            for layer in layers:
                print(" ".join(str(t) for t in layer))
        else:
            print("unknown kind " + kind, file=sys.stderr)
            return 2
    except LayoutError as e:
        print("%s: %s" % (path, e), file=sys.stderr)
        return 1
    return 0


class SelfCheck(unittest.TestCase):
    def run_on(self, data, *args):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "map3_x.tmp")
            with open(path, "wb") as f:
                f.write(data)
            out, err = io.StringIO(), io.StringIO()
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                status = main([args[0], path] + list(args[1:]))
            return status, out.getvalue(), err.getvalue()

    def test_words(self):
        data = bytes([1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80])
        self.assertEqual(self.run_on(data, "words"), (0, "1\n-1\n-2147483648\n", ""))
        self.assertEqual(self.run_on(data, "words", "3")[0], 0)
        self.assertEqual(self.run_on(data, "words", "380")[0], 1)
        self.assertEqual(self.run_on(data[:-1], "words")[0], 1)

    def test_tiles(self):
        w, h = 16, 10
        layer0 = bytes(range(160))
        layer1 = bytes(reversed(range(160)))
        data = bytes(7) + bytes([w, 0, h, 0]) + layer0 + layer1
        status, out, _ = self.run_on(data, "tiles", "2")
        self.assertEqual(status, 0)
        lines = out.splitlines()
        self.assertEqual(lines[0], "16 10 2")
        self.assertEqual(lines[1].split()[:3], ["0", "1", "2"])
        self.assertEqual(lines[2].split()[:3], ["159", "158", "157"])
        self.assertEqual(self.run_on(data, "tiles", "1")[0], 1)

    def test_tiles_refused(self):
        good = bytes(7) + bytes([16, 0, 10, 0]) + bytes(160)
        for what, data in [("a header byte set", b"\x01" + good[1:]),
                           ("a remainder", good + b"\x00"),
                           ("no layer", good[:HEADER]),
                           ("17 layers", good + bytes(160 * 16)),
                           ("short header", good[:9])]:
            with self.subTest(what):
                self.assertEqual(self.run_on(data, "tiles")[0], 1)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        sys.exit(main(sys.argv[1:]))
    unittest.main()
