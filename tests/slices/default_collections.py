#!/usr/bin/env python3
"""The built-in slice collections as their saved RELD node trees, written
from the collection tables and the node form's key rules alone, for
checking the trees our builders make.

Usage:
  default_collections.py dump KIND  the saved tree of a default collection
                                    (kinds 1-7 and 21), one line a node in
                                    the form of tests/storage/reld.py dump
  default_collections.py keys       the characters of each keyboard page's
                                    keys in tree order, in hex, a page a line
"""
import struct
import sys

# ---- The tables ------------------------------------------------------------
# Rows: (node, type, lookup code, geometry, settings, text). Geometry and
# settings are written as in the tables; texts None for non-text slices.

ITEM_PLANK = [
    ("1", "Container", -102008, "x 140, y 70, w 117, h 8, padl 4, padr 4", "", None),
    ("1.1", "Rectangle", -102014, "fill", "fgcol 19, border -2", None),
    ("1.2", "Text", -102014, "w 56, h 10", "", "${ITEM}"),
    ("1.3", "Text", -102014, "w 48, h 10, alignh 2, anchorh 2", "", "${NUM}"),
]

ITEM_SCREEN = [
    ("1", "Container", 0, "padt 5, padl 8, padr 8, padb 16, fill", "", None),
    ("1.1", "Rectangle", 0, "padt 6, padl 6, padr 6, padb 5, fill", "style 0", None),
    ("1.1.1", "Scroll", 0, "fill, clip", "", None),
    ("1.1.1.1", "Grid", 0, "h 8, fill, fillmode 1", "cols 3", None),
    ("1.1.1.1.1", "Container", -102011, "padl 4, padr 4, fill", "", None),
    ("1.1.1.1.1.1", "Rectangle", -102014, "fill", "fgcol 20, border -2", None),
    ("1.1.1.1.1.2", "Text", -102014, "w 56, h 10", "col -2", "${EXIT}"),
    ("1.1.1.1.2", "Container", -102012, "padl 4, padr 4, fill", "", None),
    ("1.1.1.1.2.1", "Rectangle", -102014, "fill", "fgcol 20, border -2", None),
    ("1.1.1.1.2.2", "Text", -102014, "w 56, h 10", "col -2", "${SORT}"),
    ("1.1.1.1.3", "Container", -102013, "padl 4, padr 4, fill", "", None),
    ("1.1.1.1.3.1", "Rectangle", -102014, "fill", "fgcol 20, border -2", None),
    ("1.1.1.1.3.2", "Text", -102014, "w 64, h 10", "col -2", "${TRASH}"),
    ("1.1.1.2", "Grid", -102010, "y 8, h 8, fill, fillmode 1", "cols 3", None),
    ("2", "Container", 0, "h 16, alignh 2, alignv 2, anchorh 1, anchorv 2, padl 2, padr 2, fill, fillmode 1", "",
     None),
    ("2.1", "Rectangle", 0, "fill", "style 1", None),
    ("2.1.1", "Text", 0, "w 56, h 10, alignh 1, alignv 1, anchorh 1, anchorv 1", "col -14, outline on", "${DESC}"),
]


def spell_plank(kind):
    fgcol, width, text = {6: (-9, 88, "${LISTNAME}"), 7: (-8, 72, "${ATTACK}")}[kind]
    return [
        ("1", "Container", -102008, "x 110, y 90, w 88, h 8", "", None),
        ("1.1", "Rectangle", -102014, "w 88, fill, fillmode 2", "fgcol %d, border -2" % fgcol, None),
        ("1.1.1", "Text", -102014, "w %d, h 10" % width, "col -2", text),
    ]


LABEL_VALUE_PLANK = [
    ("1", "Container", -102008, "x 70, y 50, w 129, h 10", "", None),
    ("1.1", "Text", 0, "w 64, h 10", "", "${LABEL}"),
    ("1.2", "Text", 0, "w 48, h 10, alignh 2, anchorh 2", "", "${CUR}"),
]

CENTRED = "alignh 1, alignv 1, anchorh 1, anchorv 1"

SPELL_SCREEN = [
    ("1", "Container", 0, "padt 9, padl 5, padr 5, padb 8, fill", "", None),
    ("1.1", "Rectangle", 0, "fill", "style 0, translucent 1", None),
    ("1.1.1", "Panel", 0, "fill", "vertical on, percent 0.42", None),
    ("1.1.1.1", "Panel", 0, "fill", "pixels 98, percent 0", None),
    ("1.1.1.1.1", "Container", 0, "padt 11, padl 10, padr 4, padb 6, fill", "", None),
    ("1.1.1.1.1.1", "Rectangle", 0, "padt 4, padl 2, padr 2, padb 4, fill", "style 1", None),
    ("1.1.1.1.1.1.1", "Scroll", 0, "fill, clip", "", None),
    ("1.1.1.1.1.1.1.1", "Grid", -102015, "h 8, fill, fillmode 1", "", None),
    ("1.1.1.1.1.1.1.1.1", "Rectangle", 0, "fill", "fgcol -9, border -2", None),
    ("1.1.1.1.2", "Container", 0, "padt 19, padl 5, padr 9, padb 8, fill", "", None),
    ("1.1.1.1.2.1", "Rectangle", 0, "h 17, fill, fillmode 1", "style 1", None),
    ("1.1.1.1.2.1.1", "Text", 0, "w 88, h 10, " + CENTRED, "col -14", "${HERONAME}"),
    ("1.1.1.2", "Container", 0, "padl 2, padr 2, padb 10, fill", "", None),
    ("1.1.1.2.1", "Rectangle", 0, "fill", "style 1", None),
    ("1.1.1.2.1.1", "Panel", 0, "fill", "vertical on, primary 1, pixels 26, percent 0", None),
    ("1.1.1.2.1.1.1", "Container", 0, "padt 4, padl 6, padr 6, padb 4, fill", "", None),
    ("1.1.1.2.1.1.1.1", "Scroll", 0, "fill, clip", "", None),
    ("1.1.1.2.1.1.1.1.1", "Grid", -102016, "h 8, fill, fillmode 1", "cols 3", None),
    ("1.1.1.2.1.1.1.1.1.1", "Container", 0, "fill", "", None),
    ("1.1.1.2.1.1.1.1.1.1.1", "Rectangle", 0, "w 84, fill, fillmode 2", "fgcol -8, border -2", None),
    ("1.1.1.2.1.1.2", "Container", 0, "fill", "", None),
    ("1.1.1.2.1.1.2.1", "Rectangle", -102017, "h 1, fill, fillmode 1", "bgcol -16", None),
    ("1.1.1.2.1.1.2.2", "Text", -102017, "x 4, y 3, w 56, h 10", "col -16", "${DESC}"),
    ("1.1.1.2.1.1.2.3", "Rectangle", 0, "y 12, h 1, fill, fillmode 1", "bgcol -16", None),
    ("1.1.1.2.1.1.2.4", "Container", 0, "h 13, alignv 2, anchorv 2, fill, fillmode 1", "", None),
    ("1.1.1.2.1.1.2.4.1", "Text", 0, "x 12, y 2, w 72, h 10", "col -2", "${CANCEL}"),
    ("1.1.1.2.1.1.2.4.2", "Text", 0, "x -10, y 2, w 56, h 10, alignh 2, anchorh 2", "col -16", "${COST}"),
]

STATUS_SCREEN = [
    ("1", "Container", 0, "padt 8, padl 8, padr 8, padb 8, fill", "", None),
    ("1.1", "Rectangle", 0, "fill", "style 3, translucent 1, fuzzfactor 45", None),
    ("1.1.1", "Panel", 0, "padt 8, padl 8, padr 8, padb 12, fill", "vertical on, pixels 42, percent 0, padding 8",
     None),
    ("1.1.1.1", "Rectangle", 0, "fill", "style 3", None),
    ("1.1.1.1.1", "Panel", 0, "fill", "primary 1, pixels 45, percent 0", None),
    ("1.1.1.1.1.1", "Container", 0, "fill", "", None),
    ("1.1.1.1.1.1.1", "Text", 0, "y 4, w 88, h 10, alignh 1, anchorh 1", "", "${HERONAME}"),
    ("1.1.1.1.1.1.2", "Text", 0, "y 14, w 144, h 10, alignh 1, anchorh 1", "", "${LEVLABEL} ${LEV}"),
    ("1.1.1.1.1.1.3", "Text", -102007, "x 4, y 24, w 360, h 10, alignh 1, anchorh 1", "",
     "${EXPNEED} ${EXPLABEL} ${FORNEXT} ${LEVLABEL}"),
    ("1.1.1.1.1.2", "Container", 0, "fill", "", None),
    ("1.1.1.1.1.2.1", "Sprite", -102002, "x 1, w 32, h 40, " + CENTRED, "", None),
    ("1.1.1.1.1.2.2", "Rectangle", -102009, "x 8, y -8, w 50, h 50, alignh 2, anchorh 2", "style 3", None),
    ("1.1.1.1.1.2.2.1", "Sprite", -102000, "w 50, h 50, " + CENTRED, "spritetype 8", None),
    ("1.1.1.2", "Select", -102003, "fill", "", None),
    ("1.1.1.2.1", "Panel", 0, "fill", "padding 12", None),
    ("1.1.1.2.1.1", "Rectangle", 0, "fill", "style 3", None),
    ("1.1.1.2.1.1.1", "Scroll", 0, "padt 2, padl 4, padr 4, padb 2, fill", "", None),
    ("1.1.1.2.1.1.1.1", "Grid", -102004, "h 10, fill, fillmode 1", "", None),
    ("1.1.1.2.1.2", "Rectangle", 0, "fill", "style 3", None),
    ("1.1.1.2.1.2.1", "Scroll", 0, "padt 2, padl 4, padr 4, padb 2, fill, clip", "", None),
    ("1.1.1.2.1.2.1.1", "Text", -102028, "y 3, w 80, h 10, alignh 1, anchorh 1", "", "${HPLABEL}"),
    ("1.1.1.2.1.2.1.2", "Text", -102028, "y 13, w 136, h 10, alignh 1, anchorh 1", "", "${HPCUR}/${HPMAX}"),
    ("1.1.1.2.1.2.1.3", "Text", -102005, "y 34, w 80, h 10, alignh 1, anchorh 1", "", "${MPLABEL}"),
    ("1.1.1.2.1.2.1.4", "Text", -102005, "y 44, w 136, h 10, alignh 1, anchorh 1", "", "${MPCUR}/${MPMAX}"),
    ("1.1.1.2.1.2.1.5", "Text", -102006, "y 65, w 104, h 10, alignh 1, anchorh 1", "", "${LEVMPLABEL}"),
    ("1.1.1.2.1.2.1.6", "Text", -102006, "y 75, w 248, h 20, alignh 1, anchorh 1", "",
     "${LMP1}/${LMP2}/${LMP3}/${LMP4}\n${LMP5}/${LMP6}/${LMP7}/${LMP8}"),
    ("1.1.1.2.1.2.1.7", "Text", 0, "y 101, w 64, h 10, alignh 1, anchorh 1", "col -17", "${MONEY}"),
    ("1.1.1.2.2", "Rectangle", 0, "padt 4, padl 8, padr 8, padb 4, fill", "style 3", None),
    ("1.1.1.2.2.1", "Text", 0, "fill", "wrap on", "${ELEMENTS}"),
]

# The keyboard's pages, cell by cell: a one-character text is a key, " "
# the space key, EMPTY an empty cell, PADDED a padded empty cell.
EMPTY, PADDED = "empty", "padded"
LAST_ROW_OF_LETTERS = [EMPTY, "/", PADDED, PADDED, " ", PADDED, PADDED, ".", EMPTY]
KEYBOARD_PAGES = [
    ([list("qwertyuiop"), list("asdfghjkl"), [EMPTY] + list("zxcvbnm") + [EMPTY], LAST_ROW_OF_LETTERS], -60),
    ([list("QWERTYUIOP"), list("ASDFGHJKL"), [EMPTY] + list("ZXCVBNM") + [EMPTY], LAST_ROW_OF_LETTERS], -60),
    ([list("1234567890"), list("@#$%&-+()"), [EMPTY] + list("*\"':;!?") + [EMPTY],
      [EMPTY, ",", "_", PADDED, " ", PADDED, "\\", ".", EMPTY]], -30),
]

SPECIAL_KEYS = {  # (row, cell): rectangle lookup, fgcol, text width, text
    (3, 1): (-102021, -6, 40, "SHIFT"),
    (3, 9): (-102025, -6, 24, "DEL"),
    (4, 1): (-102022, -6, 24, "123"),
    (4, 9): (-102026, -9, 40, "ENTER"),
}


def keyboard_rows():
    rows = [
        ("1", "Panel", 0, "fill", "vertical on, percent 0.25", None),
        ("1.1", "Rectangle", 0, "padt 4, padl 4, padr 4, padb 4, fill", "fgcol -2, border -2, translucent 1", None),
        ("1.1.1", "Rectangle", 0, "fill", "fgcol -1, border -2", None),
        ("1.1.1.1", "Text", 0, "y 4, w 72, h 10, alignh 1, anchorh 1", "col -2, outline on", "${PROMPT}"),
        ("1.1.1.2", "Text", -102024, "y 5, w 128, h 10, " + CENTRED, "bgcol -8", "This is the text"),
        ("1.2", "Container", 0, "fill", "", None),
        ("1.2.1", "Select", -102023, "fill", "", None),
    ]

    def key(at, ch, padl, padr):
        rows.append((at, "Container", 0, "padt 2, padl %d, padr %d, padb 2, fill" % (padl, padr), "", None))
        rows.append((at + ".1", "Rectangle", -102019, "fill", "fgcol -2, border -2", None))
        rows.append((at + ".1.1", "Text", -102020, "w 8, h 10, " + CENTRED, "col -14, outline on", ch))

    for p, (cells_of_rows, space_padding) in enumerate(KEYBOARD_PAGES, 1):
        page = "1.2.1.%d" % p
        rows.append((page, "Container", 0, "fill", "", None))
        rows.append((page + ".1", "Grid", 0, "fill", "rows 4", None))
        for r, cells in enumerate(cells_of_rows, 1):
            at = "%s.1.%d" % (page, r)
            if r > 1:
                rows.append((at, "Container", 0, "padl 16, padr 16, fill", "", None))
                at += ".1"
            rows.append((at, "Grid", 0, "fill", "cols %d" % len(cells), None))
            for c, ch in enumerate(cells, 1):
                cell = "%s.%d" % (at, c)
                if ch == EMPTY:
                    rows.append((cell, "Container", 0, "", "", None))
                elif ch == PADDED:
                    rows.append((cell, "Container", 0, "padt 2, padl 2, padr 2, padb 2", "", None))
                elif ch == " ":
                    key(cell, " ", space_padding, space_padding)
                else:
                    key(cell, ch, 2, 2)
    rows.append(("1.2.2", "Container", 0, "fill", "", None))
    rows.append(("1.2.2.1", "Grid", 0, "fill", "rows 4", None))
    rows.append(("1.2.2.1.1", "Container", 0, "", "", None))
    rows.append(("1.2.2.1.2", "Container", 0, "", "", None))
    for r in (3, 4):
        at = "1.2.2.1.%d" % r
        rows.append((at, "Container", 0, "padl 16, padr 16, fill", "", None))
        rows.append((at + ".1", "Grid", 0, "fill", "cols 9", None))
        for c in range(1, 10):
            cell = "%s.1.%d" % (at, c)
            if (r, c) in SPECIAL_KEYS:
                lookup, fgcol, width, text = SPECIAL_KEYS[(r, c)]
                padl, padr = (-14, 2) if c == 1 else (2, -14)
                rows.append((cell, "Container", 0, "padt 2, padl %d, padr %d, padb 2, fill" % (padl, padr), "",
                             None))
                rows.append((cell + ".1", "Rectangle", lookup, "fill", "fgcol %d, border -2" % fgcol, None))
                rows.append((cell + ".1.1", "Text", 0, "w %d, h 10, %s" % (width, CENTRED), "outline on", text))
            elif c == 6:
                rows.append((cell, "Container", 0, "", "", None))
            else:
                rows.append((cell, "Container", 0, "padt 2, padl 2, padr 2, padb 2", "", None))
    return rows


COLLECTIONS = {
    1: ITEM_SCREEN,
    2: ITEM_PLANK,
    3: STATUS_SCREEN,
    4: LABEL_VALUE_PLANK,
    5: SPELL_SCREEN,
    6: spell_plank(6),
    7: spell_plank(7),
    21: keyboard_rows(),
}

# ---- The node form ----------------------------------------------------------
# A key is written when it differs from what loading assumes when it is
# absent; the order of the common keys and of each type's keys is fixed.

COMMON_KEYS = ["lookup", "x", "y", "w", "h", "vis", "editorhidechildren", "paused", "clip", "vx", "vy", "vtickx",
               "vticky", "tx", "ty", "ttick", "alignh", "alignv", "anchorh", "anchorv", "clamph", "clampv", "padt",
               "padl", "padr", "padb", "cover", "fill", "fillmode", "sort", "autosort", "extra0", "extra1",
               "extra2"]
COMMON_DEFAULTS = {"clamph": 1, "clampv": 1}
ALWAYS = {"w", "h", "vis"}

SCREEN_WIDTH = 320  # the default resolution, for wrapped texts narrower than a character
CHAR_W, LINE_H = 8, 10

# Paletted sprite types (the sprite-type table).
PALETTED = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10}


def parse(line):
    """'x 4, fill, vertical on' -> {'x': 4, 'fill': True, 'vertical': True}"""
    out = {}
    for item in filter(None, (p.strip() for p in line.split(","))):
        words = item.split()
        if len(words) == 1:
            out[words[0]] = True
        elif words[1] == "on":
            out[words[0]] = True
        else:
            out[words[0]] = float(words[1]) if "." in words[1] else int(words[1])
    return out


class Slice:
    def __init__(self, type_name, lookup, geometry, settings, text):
        self.type, self.lookup, self.text = type_name, lookup, text
        self.children = []
        g = parse(geometry)
        self.fields = {k: 0 for k in COMMON_KEYS}
        self.fields.update(COMMON_DEFAULTS)
        self.fields["vis"] = -1
        self.fields["lookup"] = lookup
        for k, v in g.items():
            self.fields[k] = -1 if v is True else v
        if type_name == "Scroll":
            self.fields["clip"] = -1  # a new Scroll slice clips
        self.settings = parse(settings)
        if type_name == "Text":
            self.lay_out_text()

    def lay_out_text(self):
        """Width and height as the text layout leaves them after a change."""
        lines = self.text.split("\n")
        if self.settings.get("wrap"):
            width = self.fields["w"]
            per_line = width // CHAR_W if width >= CHAR_W else max(1, SCREEN_WIDTH // CHAR_W)
            wrapped = []
            for line in lines:
                while len(line) > per_line:
                    wrapped.append(line[:per_line])
                    line = line[per_line:]
                wrapped.append(line)
            lines = wrapped
        else:
            width = CHAR_W * max(len(line) for line in lines)
            if self.fields["w"] not in (0, width):
                raise ValueError("table width %d for %r" % (self.fields["w"], self.text))
            self.fields["w"] = width
        height = LINE_H * len(lines)
        if self.fields["h"] not in (0, height):
            raise ValueError("table height %d for %r" % (self.fields["h"], self.text))
        self.fields["h"] = height

    def type_keys(self):
        s, t = self.settings, self.type
        flag = lambda name: -1 if s.get(name) else 0
        if t == "Rectangle":
            keys = []
            if "style" in s:
                keys.append(("style", s["style"]))
            else:
                if s.get("fgcol", 0):
                    keys.append(("fg", s["fgcol"]))
                if s.get("bgcol", 0):
                    keys.append(("bg", s["bgcol"]))
                keys.append(("border", s.get("border", -1)))
            if s.get("translucent", 0):
                keys.append(("trans", s["translucent"]))
            if s.get("fuzzfactor", 50) != 50:
                keys.append(("fuzzfactor", s["fuzzfactor"]))
            return keys
        if t == "Text":
            keys = [("s", self.text)]
            for name, key in (("col", "col"), ("outline", "outline"), ("wrap", "wrap"), ("bgcol", "bgcol")):
                value = flag(name) if name in ("outline", "wrap") else s.get(name, 0)
                if value:
                    keys.append((key, value))
            return keys
        if t == "Grid":
            return [("cols", s.get("cols", 1)), ("rows", s.get("rows", 1)), ("show", 0)]
        if t == "Scroll":
            return [("style", 0)]
        if t == "Select":
            return [("index", 0)]
        if t == "Panel":
            keys = [("vertical", flag("vertical")), ("primary", s.get("primary", 0))]
            if s.get("pixels", 0):
                keys.append(("pixels", s["pixels"]))
            keys.append(("percent", float(s.get("percent", 0.5))))
            if s.get("padding", 0):
                keys.append(("padding", s["padding"]))
            return keys
        if t == "Sprite":
            sprtype = s.get("spritetype", 0)
            keys = [("sprtype", sprtype), ("rec", 0)]
            if sprtype in PALETTED:
                keys.append(("pal", -1))
            keys.append(("trans", -1))
            return keys
        return []

    def keys(self):
        out = []
        for k in COMMON_KEYS:
            v = self.fields[k]
            if k in ALWAYS or v != COMMON_DEFAULTS.get(k, 0):
                out.append((k, v))
        out.append(("type", self.type))
        return out + self.type_keys()


def build(rows):
    """The root (a filling Container) with the table's tree under it."""
    root = Slice("Container", 0, "fill", "", None)
    by_node = {}
    for node, type_name, lookup, geometry, settings, text in rows:
        sl = Slice(type_name, lookup, geometry, settings, text)
        parent = by_node[node.rsplit(".", 1)[0]] if "." in node else root
        expected = int(node.rsplit(".", 1)[-1])
        if len(parent.children) + 1 != expected:
            raise ValueError("node %s out of order" % node)
        parent.children.append(sl)
        by_node[node] = sl
    return root


def value_text(v):
    if isinstance(v, str):
        return "string " + v.encode("latin-1").hex()
    if isinstance(v, float):
        return "float %016x" % struct.unpack("<Q", struct.pack("<d", v))[0]
    return "int %d" % v


def dump_keys_and_children(sl, depth, out):
    for key, value in sl.keys():
        out.append("%d %s %s" % (depth + 1, key.encode().hex(), value_text(value)))
    if sl.children:
        out.append("%d %s null" % (depth + 1, b"children".hex()))
        for ch in sl.children:
            out.append("%d  null" % (depth + 2))
            dump_keys_and_children(ch, depth + 2, out)


def dump_collection(kind):
    out = ["0  null"]
    dump_keys_and_children(build(COLLECTIONS[kind]), 0, out)
    return "\n".join(out) + "\n"


def page_keys():
    lines = []
    for cells_of_rows, _ in KEYBOARD_PAGES:
        keys = [ch for cells in cells_of_rows for ch in cells if ch not in (EMPTY, PADDED)]
        lines.append(" ".join(k.encode().hex() for k in keys))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) == 3 and argv[1] == "dump" and int(argv[2]) in COLLECTIONS:
        sys.stdout.write(dump_collection(int(argv[2])))
        return 0
    if len(argv) == 2 and argv[1] == "keys":
        sys.stdout.write(page_keys())
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
