#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets of BAM songs, .pal files, record files,
ini files, gzip streams, base64, UTF-8, the frame sets of graphics
documents, input recordings, slice documents and marked-up texts into
fuzz/corpus/<target>/: a few valid inputs and a few damaged
ones each, laid out as the targets read them (see the head of each
fuzz/<target>_fuzz.cpp).

    python3 fuzz/make_seeds.py

The seeds of the bitmap and JPEG targets (fuzz/corpus/bmp, fuzz/corpus/jpeg)
are kept as files: the bitmaps of tests/graphics/bmpfix.py and ImageMagick's
BMP2, BMP3 and bit-field writers, and cjpeg files of a small picture (see
the heads of fuzz/bmp_fuzz.cpp and fuzz/jpeg_fuzz.cpp).
"""
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def pal_record(n):
    return bytes((16 * n + i + 1) & 255 for i in range(16))


def pal_seeds():
    three = b"".join(pal_record(n) for n in range(3))
    current = struct.pack("<hh", 4444, 2) + bytes(12)
    write("pal", "current_three", current + three)
    write("pal", "current_extra_bytes", current + three + b"\x01\x02\x03")
    write("pal", "current_none", struct.pack("<hh", 4444, -1) + bytes(12))
    write("pal", "current_last_below_minus_one", struct.pack("<hh", 4444, -5) + bytes(12) + three)
    write("pal", "current_promises_more", struct.pack("<hh", 4444, 10) + bytes(12) + three)
    write("pal", "current_header_cut", struct.pack("<h", 4444) + b"\x02")
    old = struct.pack("<BHHH", 0xFD, 0x9999, 0, 1600) + b"".join(pal_record(n) for n in range(100))
    write("pal", "old_form", old)
    write("pal", "old_form_cut", old[:50])


def records_seeds():
    def le16s(values):
        return struct.pack("<%dh" % len(values), *values)

    three = le16s([r * 100 + i for r in range(3) for i in range(10)])
    write("records", "size10_three", bytes([9, 2]) + three)
    write("records", "size10_ragged", bytes([9, 5]) + three + b"\x07")
    write("records", "size1_signs", bytes([0, 0x78]) + le16s([-1, -32768, 32767, 0, 1, 255, 256]))
    write("records", "size32_short", bytes([31, 7]) + le16s(list(range(40))))
    write("records", "empty", bytes([3, 1]))


def ini_seeds():
    def seed(key, value, text):
        k, v = key.encode(), value.encode()
        return bytes([len(k)]) + k + bytes([len(v)]) + v + text

    config = (b"fullscreen = yes\r\n"
              b"game.game_castle.gfx.zoom = 3\r\n"
              b"gfx.zoom=2\r\n"
              b"   indented = no\r\n"
              b"; a comment\r\n")
    write("ini", "replace", seed("Fullscreen", "no", config))
    write("ini", "dotted", seed("game.game_castle.gfx.zoom", "4", config))
    write("ini", "append", seed("volume", "  80  ", b"music = 1\nsfx = 0\n"))
    write("ini", "last_line_open", seed("music", "1", b"music=0\r"))
    write("ini", "odd_bytes", seed("k\r", "v\x00w", b"k\r = x\r\r\n\x00\xff = 1\n= \n\t= tab\n"))
    write("ini", "empty_key", seed("", "x", b"a = b\n"))
    write("ini", "empty_file", seed("a", "b", b""))


def gzip_seeds():
    text = b"The quick brown fox jumps over the lazy dog. " * 20
    plain = gzip.compress(text, mtime=0)
    write("gzip", "text", plain)
    write("gzip", "empty", gzip.compress(b"", mtime=0))
    write("gzip", "binary", gzip.compress(bytes(range(256)) * 4, mtime=0))
    deflated = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = deflated.compress(b"flags") + deflated.flush()
    trailer = struct.pack("<II", zlib.crc32(b"flags"), 5)
    header = bytes([0x1F, 0x8B, 8, 0x1E, 0, 0, 0, 0, 0, 3])
    extra = struct.pack("<H", 4) + b"ab\x00\x00"
    write("gzip", "all_flags", header + extra + b"name.txt\x00" + b"a comment\x00" + b"\x12\x34" + body + trailer)
    write("gzip", "cut_short", plain[: len(plain) // 2])
    damaged = bytearray(plain)
    damaged[-6] ^= 0x55
    write("gzip", "bad_crc", bytes(damaged))
    write("gzip", "reserved_flag", plain[:3] + b"\x20" + plain[4:])
    write("gzip", "not_deflate", plain[:2] + b"\x07" + plain[3:])
    write("gzip", "name_unended", header[:3] + b"\x08" + header[4:] + b"x" * 20)
    write("gzip", "extra_past_end", header[:3] + b"\x04" + header[4:] + b"\xff\xff" + b"\x00" * 10)


def base64_seeds():
    for n in range(6):
        write("base64", "bytes%d" % n, bytes((0xF0 + 37 * i) & 255 for i in range(n)))
    write("base64", "text", b"Many hands make light work.")


def utf8_seeds():
    seeds = {
        "ascii": b"plain text",
        "latin1_letters": "caf\u00e9 na\u00efve \u00c5ngstr\u00f6m".encode(),
        "combining_marks": "e\u0301a\u0300o\u0308 \u0410\u0308".encode(),
        "three_bytes": "\u20ac \u4e2d\u6587 \uffff".encode(),
        "four_bytes": "\U0001F600 \U0010FFFF".encode(),
        "zero_inside": b"ab\x00\xc3\xa9",
        "overlong": b"a\xc0\xaf",
        "surrogate": b"a\xed\xa0\x80",
        "above_max": b"\xf4\x90\x80\x80",
        "cut_short": b"x\xe2\x82",
        "stray_continuation": b"\x80\x80abc",
    }
    for name, data in seeds.items():
        write("utf8", name, data)


def frameset_seeds():
    import sys
    sys.path.insert(0, os.path.join(HERE, "..", "tests", "storage"))
    import reld
    N = reld.Node

    def frame(i, data):
        return N(b"frame", "null", None, [N(b"id", "int", i, []), N(b"image", "str", data, [])])

    def frameset(w, h, bits, frames):
        head = [N(b"w", "int", w, []), N(b"h", "int", h, []), N(b"format", "int", 0, []), N(b"bits", "int", bits, [])]
        return N(b"frameset", "null", None, head + frames)

    eight = frameset(4, 3, 8, [frame(0, bytes(range(12))), frame(3, bytes(range(12, 24)))])
    deep = frameset(2, 2, 32, [frame(0, bytes(range(16)))])
    disorder = frameset(2, 1, 8, [frame(0, b"ab"), frame(5, b"cd"), frame(2, b"ef"), frame(6, b"g")])
    for name, root in (("eight", eight), ("deep", deep),
                       ("disorder", N(b"rgfx", "null", None, [disorder, eight]))):
        write("frameset", name + ".rgfx", reld.write_document(root, False, [-1, 0]))


def spritesets_seeds():
    import sys
    sys.path.insert(0, os.path.join(HERE, "..", "tests", "gamedata"))
    from testgame import sprites
    for name, make in sprites.FIXTURES.items():
        write("spritesets", name + ".rgfx", make())
    for sprite_type in (1, 4):
        write("spritesets", "demo%d.rgfx" % sprite_type, sprites.rgfx_document(sprite_type))
def slice_doc_seeds():
    import sys
    sys.path.insert(0, os.path.join(HERE, "..", "tests", "storage"))
    sys.path.insert(0, os.path.join(HERE, "..", "tests", "slices"))
    import default_collections
    import reld
    N = reld.Node

    def value(name, v, children=()):
        if isinstance(v, str):
            return N(name.encode(), "str", v.encode("latin-1"), list(children))
        if isinstance(v, float):
            return N(name.encode(), "float", v, list(children))
        return N(name.encode(), "int", v, list(children))

    def node(sl):
        keys = [value(k, v) for k, v in sl.keys()]
        if sl.children:
            keys.append(N(b"children", "null", None, [node(c) for c in sl.children]))
        return N(b"", "null", None, keys)

    def slice_node(type_name, *keys):
        return N(b"", "null", None, [value(k, v) for k, v in keys] + [value("type", type_name)])

    for kind in (2, 3, 21):
        root = node(default_collections.build(default_collections.COLLECTIONS[kind]))
        write("slice_doc", "collection_%d.reld" % kind, reld.write_document(root, False, [-1, 0]))
    damaged = slice_node("Container", ("tableslot_handle", 7))
    damaged.children.append(N(b"children", "null", None, [
        slice_node("Button", ("x", 4)),
        slice_node("Special", ("class", "Widget")),
        slice_node("Sprite", ("sprtype", -1), ("asset", "../../etc/passwd"), ("tableslot_handle", -5)),
        slice_node("Sprite", ("sprtype", 13), ("d_tick", 99), ("opacity", 7.5), ("blend_mode", 9)),
        slice_node("Layout", ("dir0", 2), ("dir1", 0)),
        slice_node("Rectangle", ("style", 99), ("raw_box_border", -7)),
        slice_node("Text", ("s", "a\nlong " * 40), ("wrap", 1), ("w", 3)),
        slice_node("Grid", ("rows", -4), ("cols", 2147483647), ("tableslot_handle", 2000000000)),
    ]))
    write("slice_doc", "damaged.reld", reld.write_document(damaged, True, [-1, 0]))
    # Sizes and places at the ends of the range, for the drawing.
    extremes = slice_node("Container")
    extremes.children.append(N(b"children", "null", None, [
        slice_node("Rectangle", ("x", -1000), ("y", 8), ("w", 2147483647), ("h", 100), ("raw_box_border", 0)),
        slice_node("Rectangle", ("x", 2147483647), ("w", -2147483648), ("h", 2147483647), ("raw_box_border", 0)),
        slice_node("Line", ("x", -2147483648), ("y", -2147483648), ("w", 2147483647), ("h", 2147483647)),
        slice_node("Ellipse", ("x", -19968), ("y", -19976), ("w", 40000), ("h", 40000)),
        slice_node("Ellipse", ("x", -2147483648), ("w", 2147483647), ("h", -2147483648)),
        slice_node("Sprite", ("sprtype", -1), ("asset", "none.png"), ("w", 1000000000), ("h", 1000000000)),
        slice_node("Text", ("s", "words " * 20), ("wrap", 1), ("x", -2147483648), ("w", 2147483647)),
    ]))
    write("slice_doc", "extremes.reld", reld.write_document(extremes, True, [-1, 0]))


def bam_seeds():
    # What follows "CBMF": notes and waits, labels and counted, endless and
    # end jumps, a patch, a return, and two jumps that reset each other.
    write("bam", "notes", bytes([0x80, 0x10, 0x3C, 0x84, 0x20, 0x00]))
    write("bam", "counted", bytes([0x51, 0x13, 0x30, 0x88, 0x23, 0x61, 0x02, 0x60, 0x01]))
    write("bam", "endless", bytes([0x52, 0x10, 0x40, 0x62, 0xFF, 0x20, 0x72, 0x60, 0xFE]))
    write("bam", "patch", bytes([0x35, 0x32, 0x01, 0x92, 0x8B, 0xFF, 0xFF, 0x11, 0x13, 0x00, 0x00, 0x0A, 0x15, 0x50]))
    write("bam", "loop", bytes([0x10, 0x3C, 0x80, 0x20, 0x60, 0x01, 0x60, 0x02]))
    # An MPEG-1 layer III frame header (44100 Hz, 128 kbit/s) and its padding.
    write("bam", "mp3_frame", bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(413) + bytes([0xFF, 0xFB, 0x90, 0x64]))


def mvlkeys_record(tick, ms, pairs, text=b"", count=None):
    n = len(pairs) if count is None else count
    body = b"".join(bytes(p) for p in pairs)
    return struct.pack("<iBB", tick, ms, n) + body + bytes([len(text)]) + text


def mvlkeys_seeds():
    header = b"MAVERLINkeys" + struct.pack("<id", 4, 1e12)
    held = (mvlkeys_record(0, 16, [(30, 7)], b"a") + mvlkeys_record(1, 16, [(30, 1)]) +
            mvlkeys_record(2, 16, []) + mvlkeys_record(3, 16, [(30, 0)]))
    write("mvlkeys", "held", header + held)
    write("mvlkeys", "idle", header)
    write("mvlkeys", "gaps_and_late", header + mvlkeys_record(0, 16, [(30, 7)]) +
          mvlkeys_record(5, 16, [(30, 1)]) + mvlkeys_record(2, 20, [(31, 7)]) + mvlkeys_record(9, 16, [(30, 0)]))
    write("mvlkeys", "late_far_behind", header + mvlkeys_record(300, 16, [(30, 7)]) +
          mvlkeys_record(-2147483643, 16, [(30, 0)]))
    write("mvlkeys", "too_many", header + mvlkeys_record(0, 16, [], count=200))
    write("mvlkeys", "cut_off", header + held[:-3])
    write("mvlkeys", "version_3", b"MAVERLINkeys" + struct.pack("<id", 3, 0.0) + held)


def gamedata_records_seeds():
    """Kind byte, record size, four fix-bit bytes, element count, gen words
    39, 82, 37, 100, 85, 35, then the record file of two records."""
    sizes = [422, 480, 616, 744, 80, 84]
    for kind, size in enumerate(sizes):
        for name, fixbits, elements, body in (
                ("plain", b"\xff\xff\xff\x3f", 10, bytes(range(256)) * ((2 * size) // 256 + 1)),
                ("old", b"\x00\x00\x00\x00", 64, b"\x01\x80" * size),
                ("short", b"\xff\x00\xff\x00", 20, b"\x05\x00" * (size // 3))):
            head = bytes([kind]) + struct.pack("<h", size) + fixbits + bytes([elements])
            head += struct.pack("<6h", 5, 5, 5, 3, 10, 5)
            write("gamedata_records", "%d_%s" % (kind, name), head + body)


def upgrade_seeds():
    """Lump byte, k, k (word, value) pairs, binsize.bin, fixbits.bin, lump."""
    legacy = struct.pack("<13h", 0, 64, 0, 0, 40, 0, 0, 0, 400, 30, 636, 320, 200)
    current = struct.pack("<13h", 616, 84, 32, 34, 760, 56, 68, 126, 422, 38, 858, 744, 480)
    for name, lump, edits, sizes, fixbits, body in (
            ("v0_say", 0, [(95, 0), (39, 2)], legacy, b"\0\0\0\0", b"\x41" * 1201),
            ("v21_dt6", 2, [(34, 3), (5, 256), (6, 4)], current, b"\xff\xff\xff\x1f", bytes(range(256)) * 2),
            ("pw2_doors", 8, [(95, 21), (5, 0), (94, 40), (0, 0)], current, b"\x00\x00\x00\x00",
             bytes(7) + b"\x00\x00\x05\x00" * 500),
            ("songs", 15, [(95, 20), (172, 120)], current, b"\xff\xff\xff\x1f", b'"A",B,,C\n' * 30)):
        head = bytes([lump, len(edits)]) + b"".join(struct.pack("<Hh", w, v) for w, v in edits)
        write("upgrade", name, head + sizes + fixbits + body)


def global_strings_seeds():
    def slot(text, length=None):
        raw = text.encode("latin-1")[:10]
        return bytes([len(raw) if length is None else length]) + raw.ljust(10, b"\0")
    write("global_strings", "stats", bytes([20]) + b"".join(slot(t) for t in ["HP", "MP", "Atk", "Aim", "Hits"]))
    write("global_strings", "runon", bytes([64]) + slot("abcdefghij", 14) + slot("KLMN", 255) + b"\x07")
    write("global_strings", "twelve", bytes([9]) + slot("Vigor") + b"\x03")


def text_layout_seeds():
    def seed(chars, wide, above, font, text):
        return bytes([chars]) + struct.pack("<H", wide) + bytes([above | (font << 7)]) + text
    write("text_layout", "markup", seed(12, 80, 30, 0, b"${K5}red ${KB3}back\n${K-1}plain ${F1}edged${F-1} words"))
    write("text_layout", "one_a_line", seed(1, 8, 60, 0, b"abc def ghi\njkl " * 4))
    write("text_layout", "edged_palette", seed(5, 40, 45, 1, b"${KP0}pal ${K9}nine\n\n${LM8}margin ${RM4}right text"))
    write("text_layout", "hidden_and_reserved", seed(3, 24, 12, 0, b"a\x08{hidden}b\x0f\x01c ${K256}${K015}${k7}d"))


if __name__ == "__main__":
    bam_seeds()
    pal_seeds()
    records_seeds()
    ini_seeds()
    gzip_seeds()
    base64_seeds()
    utf8_seeds()
    frameset_seeds()
    mvlkeys_seeds()
    gamedata_records_seeds()
    global_strings_seeds()
    spritesets_seeds()
    upgrade_seeds()
    slice_doc_seeds()
    text_layout_seeds()
