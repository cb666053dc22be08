"""The font lump: a dump of 1024 words, 256 glyphs of 8 column bytes (two
columns a word, the left one in the low byte), bit 0 of a column the top
row; word 0 doubles as the font type (0 ASCII)."""
from .binary import dump_form, read_dump_form

# A 3x5 face of our own: five rows of three bits, the high bit the left column.
GLYPHS = {
    "0": (7, 5, 5, 5, 7), "1": (2, 6, 2, 2, 7), "2": (7, 1, 7, 4, 7), "3": (7, 1, 3, 1, 7),
    "4": (5, 5, 7, 1, 1), "5": (7, 4, 7, 1, 7), "6": (7, 4, 7, 5, 7), "7": (7, 1, 2, 2, 2),
    "8": (7, 5, 7, 5, 7), "9": (7, 5, 7, 1, 7),
    "A": (2, 5, 7, 5, 5), "B": (6, 5, 6, 5, 6), "C": (3, 4, 4, 4, 3), "D": (6, 5, 5, 5, 6),
    "E": (7, 4, 6, 4, 7), "F": (7, 4, 6, 4, 4), "G": (3, 4, 5, 5, 3), "H": (5, 5, 7, 5, 5),
    "I": (7, 2, 2, 2, 7), "J": (1, 1, 1, 5, 2), "K": (5, 5, 6, 5, 5), "L": (4, 4, 4, 4, 7),
    "M": (5, 7, 7, 5, 5), "N": (6, 5, 5, 5, 5), "O": (2, 5, 5, 5, 2), "P": (6, 5, 6, 4, 4),
    "Q": (2, 5, 5, 6, 3), "R": (6, 5, 6, 5, 5), "S": (3, 4, 2, 1, 6), "T": (7, 2, 2, 2, 2),
    "U": (5, 5, 5, 5, 7), "V": (5, 5, 5, 5, 2), "W": (5, 5, 7, 7, 5), "X": (5, 5, 2, 5, 5),
    "Y": (5, 5, 2, 2, 2), "Z": (7, 1, 2, 4, 7),
    ".": (0, 0, 0, 0, 2), ",": (0, 0, 0, 2, 4), "!": (2, 2, 2, 0, 2), "?": (6, 1, 2, 0, 2),
    ":": (0, 2, 0, 2, 0), "-": (0, 0, 7, 0, 0), "'": (2, 2, 0, 0, 0), "$": (3, 6, 2, 3, 6),
    "(": (1, 2, 2, 2, 1), ")": (4, 2, 2, 2, 4), "/": (1, 1, 2, 4, 4), "+": (0, 2, 7, 2, 0),
    "=": (0, 7, 0, 7, 0), "~": (0, 3, 6, 0, 0), "#": (5, 7, 5, 7, 5), " ": (0, 0, 0, 0, 0),
    # The count marker before an item's count, and the up and down arrows the
    # party screens' cursors are.
    "\x01": (0, 5, 2, 5, 0), "\x18": (2, 7, 2, 2, 2), "\x19": (2, 2, 2, 7, 2),
}
# Any other shown code: a hollow box, so a missing glyph is visible.
BOX = (7, 5, 5, 5, 7)


def glyph_columns(code):
    ch = chr(code)
    rows = GLYPHS.get(ch.upper() if ch.isascii() else ch, BOX if 33 <= code <= 126 else None)
    columns = [0] * 8
    if rows is None:
        return columns
    for y, bits in enumerate(rows):
        for x in range(3):
            if bits >> (2 - x) & 1:
                columns[x + 1] |= 1 << (y + 1)
    return columns


def font_words():
    words = []
    for code in range(256):
        cols = glyph_columns(code)
        words += [cols[2 * j] | cols[2 * j + 1] << 8 for j in range(4)]
    words[0] = 0
    return words


def font_lump(game):
    """<archinym>.fnt: the dump form of the 1024 words, 2048 bytes."""
    return dump_form(font_words(), 2048)


def dump_font(data, ctx):
    (mark, magic, zero, length), words = read_dump_form(data)
    out = ["header: mark 0x%02X magic 0x%04X zero %d length %d" % (mark, magic, zero, length),
           "font type %d" % (words[0] if words else -1)]
    for code in range(1, min(256, len(words) // 4)):
        cols = []
        for j in range(4):
            w = words[4 * code + j] & 0xFFFF
            cols += [w & 0xFF, w >> 8]
        if any(cols):
            out.append("glyph %d %r: %s" % (code, chr(code), " ".join("%02X" % c for c in cols)))
    return out
