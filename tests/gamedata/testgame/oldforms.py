"""Old and damaged forms of a built game, for the upgrade: general words
set by hand, bytes added to a lump or a lump emptied, backdrops in the old
.mxs lump, an editor version node, UI colours in uicolors.bin alone, and
the edit password in one of its stored forms. Applied to the finished list
of lumps."""
import re
import struct
from .binary import read_dump_form, dump_form, read_document, node, document, words_to_bytes
from .general import CURBINSIZE
from . import sprites

PASSWORD_FORMS = ["pw2", "pw3", "old"]
PW_ROTATION = 3
PW2_BITSET_WORD = 300  # where the PW2 bits are kept, past the table of bit numbers
PW2_EXTRA_BITS = 3     # a partial byte that the reader drops
OLD_KEY = 0x1A5        # only the low byte is the key


def password_hash(password):
    """The current stored form: running value times 31 plus the byte times 7,
    modulo 65536; the low nine bits with bit 9 set (docs/porting.md)."""
    if not password:
        return 0
    running = 0
    for c in password.encode("latin-1"):
        running = (running * 31 + c * 7) & 0xFFFF
    return (running & 0x1FF) | 0x200


def store_password(words, form, password):
    text = password.encode("latin-1")
    if form == "pw3":
        words[5], words[6] = 256, PW_ROTATION
        field = bytearray((b + PW_ROTATION) % 256 for b in text.ljust(17, b"\0")[:17])
        for i in range(0, 17, 2):
            lo = field[i]
            hi = field[i + 1] if i + 1 < 17 else words[7 + i // 2] >> 8 & 0xFF
            words[7 + i // 2] = lo | hi << 8
    elif form == "pw2":
        words[5], words[93] = 0, PW_ROTATION
        stream = bytes((b + PW_ROTATION) % 256 for b in text) + b"\xff"
        nbits = 8 * len(text) + PW2_EXTRA_BITS
        words[94] = nbits - 1
        for i in range(nbits):
            bitnum = 16 * (PW2_BITSET_WORD - 199) + i
            words[200 + i] = bitnum
            if stream[i // 8] >> (i % 8) & 1:
                words[199 + bitnum // 16] |= 1 << (bitnum % 16)
    else:
        words[98], words[99] = OLD_KEY, len(text)
        for i, b in enumerate(text, 1):
            words[4 + i] = (b + OLD_KEY) % 256


# The doors of the old .dor lump: a dump of 6001 words, 300 a map.
def dor_lump():
    return dump_form([(i * 7 + 3) % 1000 for i in range(6001)])


# The old .pal lump: a dump of 8 words a 16-colour palette. "used": palettes
# 0 and 2 hold colours, 1 and 3 are all zero; "zero": all four are zero.
def old_pal_lump(kind):
    words = []
    for p in range(4):
        used = kind == "used" and p in (0, 2)
        words += [(p * 16 + 2 * w + 1) | (p * 16 + 2 * w + 2) << 8 if used else 0 for w in range(8)]
    return dump_form(words)


def put_bytes(data, offset, value):
    """A 16-bit word at a byte offset, the lump grown with zeros to hold it."""
    data = bytearray(data.ljust(offset + 2, b"\0"))
    struct.pack_into("<H", data, offset, value & 0xFFFF)
    return bytes(data)


def with_tiles_158(data):
    """Layer 0, row 0, tiles 1-3: 158, 157, 206; layer 1's first tile 158."""
    w, h = struct.unpack_from("<hh", data, 7)
    data = bytearray(data)
    data[11 + 1:11 + 4] = bytes([158, 157, 206])
    if len(data) >= 11 + 2 * w * h:
        data[11 + w * h] = 158
    return bytes(data)


# The count word of each old sprite type, .pt0 to .pt8.
PT_COUNT_WORDS = [26, 27, 28, 29, 30, 31, 32, 83, 84]
PT_RGFX = ["heroes.rgfx", "enemies.rgfx", "walkabouts.rgfx", "weapons.rgfx", "attacks.rgfx", "boxborders.rgfx",
           "portraits.rgfx"]


def with_old_sprites(records, a, words, out, order):
    """Every old sprite type in its .pt lump with `records` sets and as many
    default palettes, in place of the graphics documents; no type-10 sets."""
    for name in PT_RGFX:
        out.pop(name, None)
    for t in range(9):
        out[a + ".pt%d" % t] = sprites.pt_lump(t, records)
        order.append(a + ".pt%d" % t)
        out["defpal%d.bin" % t] = words_to_bytes([sprites.old_defpal(t, j) for j in range(records)])
        words[PT_COUNT_WORDS[t]] = records - 1
    words[220] = 0
    return words


def lump_name(game_archinym, name):
    return game_archinym + name if name.startswith(".") else name


def apply(args, lumps):
    out = dict(lumps)
    order = [n for n, _ in lumps]
    a = args.archinym
    gen_name = a + ".gen"
    # A game without its general data (--omit .gen) keeps none of these.
    if gen_name in out:
        head, words = read_dump_form(out[gen_name])
        words = [w & 0xFFFF for w in words]
        if args.pt is not None:
            words = with_old_sprites(args.pt, a, words, out, order)
        for setting in args.gen:
            w, _, v = setting.partition("=")
            words[int(w)] = int(v) & 0xFFFF
        if args.password is not None:
            store_password(words, args.password_form, args.password)
        out[gen_name] = dump_form(words, head[3])
    elif args.pt is not None or args.gen or args.password is not None:
        raise KeyError("--gen, --pt and --password need the general data, which --omit leaves out")
    # before the changes below, which may apply to it
    if args.mxs is not None:
        out.pop("backdrops.rgfx", None)
        out[a + ".mxs"] = bytes((i * 7) & 0xFF for i in range(64000)) * args.mxs
        order.append(a + ".mxs")
    for setting in args.extra:
        name, _, count = setting.rpartition(":")
        out[lump_name(a, name)] += bytes([0x11]) * int(count)
    for name in args.empty:
        out[lump_name(a, name)] = b""
    for setting in args.fill:
        name, _, byte = setting.rpartition(":")
        out[lump_name(a, name)] = bytes([int(byte, 0)]) * len(out[lump_name(a, name)])
    if args.uicolors_records is not None:
        # UI colours from before general.reld held them: uicolors.bin alone,
        # and only for the first palettes.
        out["uicolors.bin"] = out.get("uicolors.bin", b"")[:CURBINSIZE[7] * args.uicolors_records]
        root = read_document(out["general.reld"])
        root.children = [c for c in root.children if c.name != b"uicolors"]
        out["general.reld"] = document(root)
    for setting in args.set_word:
        where, _, value = setting.partition("=")
        name, _, index = where.rpartition(":")
        name = lump_name(a, name)
        if name not in out:
            out[name] = b""
            order.append(name)
        out[name] = put_bytes(out[name], int(index[1:]) if index.startswith("b") else 2 * int(index), int(value, 0))
    for setting in args.text:
        name, _, text = setting.partition("=")
        name = lump_name(a, name)
        if name not in out:
            order.append(name)
        out[name] = text.replace("\\n", "\n").encode("latin-1")
    if args.dor:
        out[a + ".dor"] = dor_lump()
        order.append(a + ".dor")
    if args.old_pal:
        out[a + ".pal"] = old_pal_lump(args.old_pal)
    if args.tile158:
        for n in order:
            if re.fullmatch(re.escape(a) + r"\.t\d\d", n):
                out[n] = with_tiles_158(out[n])
    if args.editor_revision is not None:
        root = read_document(out["general.reld"])
        root.children.append(node("editor_version", "MAVERLIN editor",
                                  node("long_version", "MAVERLIN editor (old)"),
                                  node("branch_name", "old"),
                                  node("revision", args.editor_revision),
                                  node("branch_revision", args.editor_revision)))
        out["general.reld"] = document(root)
    return [(n, out[n]) for n in order if n in out]


def add_options(p):
    p.add_argument("--gen", action="append", default=[], metavar="WORD=VALUE")
    p.add_argument("--extra", action="append", default=[], metavar="LUMP:N")
    p.add_argument("--empty", action="append", default=[], metavar="LUMP")
    p.add_argument("--mxs", type=int, default=None, metavar="PAGES")
    p.add_argument("--pt", type=int, default=None, metavar="RECORDS")
    p.add_argument("--fill", action="append", default=[], metavar="LUMP:BYTE")
    p.add_argument("--set-word", action="append", default=[], metavar="LUMP:INDEX=VALUE")  # or LUMP:bOFFSET
    p.add_argument("--text", action="append", default=[], metavar="LUMP=TEXT")
    p.add_argument("--dor", action="store_true")
    p.add_argument("--old-pal", choices=["used", "zero"], default=None)
    p.add_argument("--tile158", action="store_true")
    p.add_argument("--editor-revision", type=int, default=None)
    p.add_argument("--uicolors-records", type=int, default=None, metavar="N")
    p.add_argument("--password", default=None)
    p.add_argument("--password-form", choices=PASSWORD_FORMS, default="pw3")
