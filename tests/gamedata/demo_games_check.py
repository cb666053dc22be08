#!/usr/bin/env python3
"""Checks the games folder that demo_games.py writes, from the archive and
browse.txt layouts alone: what it holds, the two games' long names, and that
writing it again over itself gives the same bytes.

Run by ctest; standard library only."""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "demo_games.py")


def archive_lumps(data):
    """name, 0, size as two 16-bit halves high half first, data."""
    pos, out = 0, {}
    while pos < len(data):
        end = data.index(b"\0", pos)
        high, low = struct.unpack_from("<HH", data, end + 1)
        size = high << 16 | low
        out[data[pos:end].decode("latin-1")] = data[end + 5:end + 5 + size]
        pos = end + 5 + size
    return out


def long_name(browse):
    """Record 0 of 20 words: a length word, then two characters a word."""
    words = struct.unpack_from("<20H", browse, 0)
    return b"".join(struct.pack("<H", w) for w in words[1:])[:words[0]].decode("latin-1")


def tree(folder):
    out = {}
    for root, dirs, files in os.walk(folder):
        rel = os.path.relpath(root, folder)
        out[rel] = None
        for name in files:
            with open(os.path.join(root, name), "rb") as f:
                out[os.path.join(rel, name)] = hashlib.sha1(f.read()).hexdigest()
    return out


class DemoGames(unittest.TestCase):
    def test_the_folder(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "games")
            r = subprocess.run([sys.executable, SCRIPT, out], capture_output=True)
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            self.assertEqual(sorted(os.listdir(out)),
                             [".hidden", "alpha.rpg", "beta.rpgdir", "keep.saves", "notes", "old.tmp"])
            for empty in [".hidden", "keep.saves", "old.tmp"]:
                self.assertEqual(os.listdir(os.path.join(out, empty)), [])
            self.assertEqual(os.listdir(os.path.join(out, "notes")), ["readme.txt"])
            with open(os.path.join(out, "alpha.rpg"), "rb") as f:
                lumps = archive_lumps(f.read())
            self.assertEqual(long_name(lumps["browse.txt"]), "Demo Quest 10")
            with open(os.path.join(out, "beta.rpgdir", "browse.txt"), "rb") as f:
                self.assertEqual(long_name(f.read()), "Demo Quest 2")
            # The same game but for its name, archived and unpacked.
            beta = sorted(n for n in os.listdir(os.path.join(out, "beta.rpgdir")))
            self.assertEqual(sorted(lumps), beta)
            first = tree(out)
            r = subprocess.run([sys.executable, SCRIPT, out], capture_output=True)
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            self.assertEqual(tree(out), first)

    def test_usage(self):
        r = subprocess.run([sys.executable, SCRIPT], capture_output=True)
        self.assertEqual(r.returncode, 2)


if __name__ == "__main__":
    unittest.main()
