#!/usr/bin/env python3
"""Writes the seeds of fuzz/browse_files_fuzz.cpp into fuzz/corpus/browse_files/:
each seed is one file, which the target lists as a game, a RELOAD document,
a script source, a master palette and a tile map, loads as a help page and
decodes. Made from the layouts alone: lumped games holding a browse.txt
(and cut short), RELOAD documents of each about text (and cut after the
magic), script sources and plain texts, the two MAS headers (and 3 bytes),
bitmaps of 8 and 24 bits, tile maps, help pages with colour codes and
texts of backslash codes.

    python3 fuzz/make_browse_files_seeds.py
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "browse_files")
sys.path.insert(0, os.path.join(HERE, "..", "tests", "storage"))
import reld  # noqa: E402
from lumps import size_field  # noqa: E402


def write(name, data):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def lumped(lumps):
    """name, 0 byte, the size as two 16-bit halves high first, the bytes."""
    return b"".join(name.encode("latin-1") + b"\0" + size_field(len(data)) + data for name, data in lumps)


def browse_record(text):
    """20 16-bit words: the length, then the bytes two a word, low first."""
    raw = text.encode("latin-1")[:38]
    padded = raw + bytes(38 - len(raw))
    return struct.pack("<h", len(raw)) + padded


def game_seeds():
    browse = browse_record("Demo Quest 10") + browse_record("A game about demos")
    archinym = b"demo\nMAVERLIN\n"
    game = lumped([("archinym.lmp", archinym), ("browse.txt", browse), ("demo.gen", bytes(40))])
    write("game", game)
    write("game_cut_in_browse", game[: len(game) - 40 - 60])
    write("game_without_browse", lumped([("archinym.lmp", archinym)]))
    write("game_size_beyond_end", b"browse.txt\0" + size_field(0x7FFFFFF0) + browse)


def reld_seeds():
    def doc(name, children=()):
        return reld.write_document(reld.Node(name, "null", None, list(children)), False, [-1, 0])

    write("reld_rsav", doc(b"rsav", [reld.Node(b"ver", "int", 6, [])]))
    write("reld_editor", doc(b"editor"))
    write("reld_unnamed", doc(b""))
    write("reld_foo", doc(b"foo", [reld.Node(b"text", "string", b"hello", [])]))
    write("reld_cut_after_magic", b"RELD")
    write("reld_not", b"RELX\x01\x0d\x00\x00\x00")


def script_seeds():
    write("script_source", b"# a script\n\n  Include, plotscr.hsd\nscript, go, begin\nend\n")
    write("script_plain_text", b"Just some notes.\nNothing to run.\n" * 3)
    write("script_late_keyword", b"".join(b"line %d\n" % i for i in range(49)) + b"globalvariable(1, x)\n")


def palette_seeds():
    colours = bytes((i * 7) & 255 for i in range(768))
    write("mas", bytes([0xFD, 0x0D, 0x9E, 0, 0, 0, 0x06]) + colours)
    write("mas_paledit", bytes([0xFD, 0xD9, 0x9E, 0, 0, 0x07, 0x06]) + colours)
    write("mas_three_bytes", bytes([0xFD, 0x0D, 0x9E]))


def bmp(width, height, bits):
    """BITMAPINFOHEADER bitmap, rows bottom-up padded to 4 bytes."""
    palette = b"".join(bytes([i, 255 - i, i // 2, 0]) for i in range(256)) if bits == 8 else b""
    row = (width * bits // 8 + 3) & ~3
    pixels = b"".join(bytes(((x + y) * (bits // 8)) & 255 for x in range(row)) for y in range(height))
    offset = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       256 if bits == 8 else 0, 0)
    return header + info + palette + pixels


def image_seeds():
    write("bmp_8bit_20x12", bmp(20, 12, 8))
    write("bmp_24bit_16x16", bmp(16, 16, 24))
    write("bmp_24bit_20x12", bmp(20, 12, 24))


def tilemap_seeds():
    def tilemap(width, height, layers):
        """7 header bytes, width at 7, height at 9, the layers' bytes."""
        return bytes(7) + struct.pack("<hh", width, height) + bytes(width * height * layers)

    write("tilemap_3_layers", tilemap(16, 10, 3))
    write("tilemap_too_small", tilemap(2, 2, 1))
    write("tilemap_no_layer", tilemap(16, 10, 0))


def text_seeds():
    write("help_page", b"game Game GAME\r\none two three\r\nfour five\r\n")
    write("help_markup", b"${K5}x${K-1} and ${KB7}x${KB-1}\n\n\n   \n")
    write("help_long_line", b"word " * 400 + b"\rold line end\r")
    write("codes", b"ab\\n\\x\\3\\300\\256\\0a tab\there\\")


def main():
    game_seeds()
    reld_seeds()
    script_seeds()
    palette_seeds()
    image_seeds()
    tilemap_seeds()
    text_seeds()


if __name__ == "__main__":
    main()
