#!/usr/bin/env python3
"""Checks the script assembler against the compiled-file layout: header
fields present only when the header is long enough, 16- and 32-bit code
words, pre-order nodes with absolute argument offsets, string literals
packed four bytes a word, commands.bin and the name tables, the archive's
lumps, and the dump reading back what was written.

Run by ctest; standard library only."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ASM = os.path.join(HERE, "qsasm.py")


def run(*args):
    return subprocess.run([sys.executable, ASM] + list(args), capture_output=True, check=False, text=True)


class Built:
    def __init__(self, test, source):
        self.tmp = tempfile.TemporaryDirectory()
        test.addCleanup(self.tmp.cleanup)
        src = os.path.join(self.tmp.name, "s.qss")
        with open(src, "w", encoding="latin-1") as f:
            f.write(source)
        self.src = src
        self.out = os.path.join(self.tmp.name, "out")
        r = run("build", src, self.out)
        assert r.returncode == 0, r.stderr

    def read(self, name):
        with open(os.path.join(self.out, name), "rb") as f:
            return f.read()


class Header(unittest.TestCase):
    def test_fields_by_header_length(self):
        # (H, expected header bytes as 16-bit words; the 32-bit offset as two)
        cases = [
            (4, [4, 3]),
            (6, [6, 3, 2]),
            (8, [8, 3, 2, 3]),
            (10, [10, 3, 2, 3, 0x1234]),
            (12, [12, 3, 2, 3, 0x1234, 0]),
            (18, [18, 3, 2, 3, 0x1234, 0, 9, 4, 7]),
            (20, [20, 3, 2, 3, 0x1234, 0, 9, 4, 7, 0]),
        ]
        for h, words in cases:
            b = Built(self, "script 1\nheader %d\nvariables 3\narguments 2\nstringtable 0x1234\n"
                      "parent 9\ndepth 4\nnonlocals 7\nwords 2 0 0\n" % h)
            data = b.read("1.qsx")
            self.assertEqual(list(struct.unpack("<%dh" % (h // 2), data[:h // 2 * 2])), words, h)
            self.assertEqual(len(data), h + 12, h)

    def test_odd_header_length_leaves_no_table(self):
        data = Built(self, "script 1\nheader 11\nstringtable 99\nwords 2 0 0\n").read("1.qsx")
        self.assertEqual(data[8:11], b"\0\0\0")
        self.assertEqual(len(data), 11 + 12)


class Code(unittest.TestCase):
    def test_preorder_with_absolute_offsets(self):
        data = Built(self, "script 1\ncode do(add(1, global(2)), local(3), nonlocal(2, 5), lref(0), nref(1, 2))\n").read("1.qsx")
        words = list(struct.unpack("<%di" % ((len(data) - 18) // 4), data[18:]))
        self.assertEqual(words[:8], [2, 0, 5, 8, 19, 22, 25, 28])
        self.assertEqual(words[8:13], [5, 6, 2, 13, 16])
        self.assertEqual(words[13:22], [1, 1, 0, 3, 2, 0, 4, 3, 0])
        self.assertEqual(words[22:], [8, 2 * 256 + 5, 0, 1, -1, 0, 1, -(256 + 2) - 1, 0])

    def test_format_0_words_are_16_bits(self):
        data = Built(self, "script 1\nformat 0\nwords 2 0 1 4 1 -1 0\n").read("1.qsx")
        self.assertEqual(data[18:], struct.pack("<7h", 2, 0, 1, 4, 1, -1, 0))

    def test_string_literals(self):
        data = Built(self, 'script 1\ncode do(cmd(251, "hello"), cmd(251, ""))\n').read("1.qsx")
        table = struct.unpack_from("<i", data, 8)[0]
        index = (table - 18) // 4
        words = struct.unpack("<%di" % ((len(data) - 18) // 4), data[18:])
        # "hello" at offset 0: length, then "hell", "o\0\0\0"; "" at 3.
        self.assertEqual(list(words[index:]), [5, struct.unpack("<i", b"hell")[0], ord("o"), 0])
        self.assertEqual(words[10], 0)  # first literal's offset, a number node's id
        self.assertEqual(words[17], 3)

    def test_raw_bytes_and_trim(self):
        b = Built(self, "script 1 ext qsz\nbytes 12 34 56\nscript 2\ntrim 5\nwords 2 0 0\n")
        self.assertEqual(b.read("1.qsz"), bytes([0x12, 0x34, 0x56]))
        self.assertEqual(len(b.read("2.qsx")), 18 + 12 - 5)


class Tables(unittest.TestCase):
    def test_commands_bin(self):
        data = Built(self, "commandsversion -2\ncommand 3 abc\ncommand 1 hello\n").read("commands.bin")
        t, version, n = struct.unpack_from("<hhh", data, 0)
        self.assertEqual((version, n), (-2, 4))
        for cid, name in [(1, b"hello"), (3, b"abc")]:
            r = struct.unpack_from("<h", data, t + 2 * cid)[0]
            length = struct.unpack_from("<h", data, r + 2)[0]
            self.assertEqual(data[r + 4:r + 4 + length], name)
        self.assertEqual(struct.unpack_from("<h", data, t)[0], 0)
        self.assertEqual(struct.unpack_from("<h", data, t + 4)[0], 0)

    def test_name_tables(self):
        b = Built(self, "script 7 name main\nwords 2 0 0\ntrigger gone 0\ntrigger main 7\n")
        lst = b.read("plotscr.lst")
        self.assertEqual(len(lst), 40)
        self.assertEqual(struct.unpack_from("<hh", lst), (7, 4))
        self.assertEqual(lst[4:8], b"main")
        lookup = b.read("lookup1.bin")
        self.assertEqual([struct.unpack_from("<h", lookup, k)[0] for k in (0, 40)], [0, 7])
        self.assertEqual(lookup[4:8], b"gone")

    def test_sources_read_one_after_another(self):
        # A script's lines may not run on into the next file: the second
        # file starts a script of its own, and the names follow file order.
        sys.path.insert(0, HERE)
        import qsasm
        first, second = Built(self, "script 2 name second\nwords 2 0 0\n"), Built(self, "script 1 name first\n"
                                                                                  "code do(cmd(13, 5, 1))\n")
        files, tables, _ = qsasm.outputs([first.src, second.src])
        self.assertEqual(sorted(files), ["1.qsx", "2.qsx"])
        self.assertEqual(files["1.qsx"], second.read("1.qsx"))
        self.assertEqual(files["2.qsx"], first.read("2.qsx"))
        lst = tables["plotscr.lst"]
        self.assertEqual([struct.unpack_from("<h", lst, k)[0] for k in (0, 40)], [2, 1])


class Archive(unittest.TestCase):
    def test_lumps_and_dump(self):
        b = Built(self, 'plotscr "3U "\nscript 7 ext qsz\ncode do(exitreturn(sqrt(9)))\n')
        qsp = os.path.join(b.tmp.name, "g.qsp")
        r = run("archive", b.src, qsp)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(qsp, "rb") as f:
            data = f.read()
        names, at = [], 0
        while at < len(data):
            end = data.index(b"\0", at)
            hi, lo = struct.unpack_from("<HH", data, end + 1)
            names.append(data[at:end].decode())
            body = data[end + 5:end + 5 + (hi << 16 | lo)]
            if names[-1] == "qs":
                self.assertEqual(body.split(b"\n")[0], b"QuillSpindle")
                self.assertIn(b'"3U "', body)
            if names[-1] == "7.qsz":
                self.assertEqual(body, b.read("7.qsz"))
            at = end + 5 + (hi << 16 | lo)
        self.assertEqual(names, ["qs", "7.qsz"])
        out = run("--dump", qsp).stdout
        self.assertIn("code do(exitreturn(sqrt(9)))", out)
        self.assertIn("lump 7.qsz", out)

    def test_dump_survives_damage(self):
        b = Built(self, "script 1\nwords 2 0 3 40 -5 0\nscript 2\nwords 2 0 1 0\nscript 3\nbytes 02 00\n")
        for name in ("1.qsx", "2.qsx", "3.qsx"):
            r = run("--dump", os.path.join(b.out, name))
            self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("outside the code", run("--dump", os.path.join(b.out, "1.qsx")).stdout)
        self.assertIn("<loop at 0>", run("--dump", os.path.join(b.out, "2.qsx")).stdout)

    def test_bad_source_is_refused(self):
        for source in ["script 1\ncode do(\n", "script 1\ncode frobnicate(1)\n", "bogus 3\n", "header 4\n",
                       'script 1\ncode do("x)\n']:
            with tempfile.TemporaryDirectory() as tmp:
                src = os.path.join(tmp, "s.qss")
                with open(src, "w") as f:
                    f.write(source)
                r = run("build", src, os.path.join(tmp, "out"))
                self.assertEqual(r.returncode, 1, source)
                self.assertIn("qsasm:", r.stderr)


if __name__ == "__main__":
    unittest.main()
