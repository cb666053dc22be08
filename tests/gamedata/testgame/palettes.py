"""Master palettes, 16-colour palettes, default palettes and UI colours."""
import struct
from .binary import words_to_bytes, bytes_to_words, word_records, node
from .sprites import WALKABOUT_SETS

# UI colours 0-17 and the box styles take the built-in default indices;
# the palette below places the colour each caption names at those indices.
FIXED_UI = [0, 144, 80, 110, 240, 102, 144, 244, 215, 242, 67, 212, 215, 240, 0, 220, 110, 0]
BOX_STYLES = [(242, 40), (211, 221), (83, 90), (182, 173), (100, 159), (115, 60), (132, 156),
              (98, 105), (195, 204), (70, 66), (217, 210), (87, 82), (108, 232), (54, 116), (48, 160)]
CAPTION_RGB = [0x000000, 0xA19CB0, 0x4F595A, 0xFFFC62, 0xFFFFFF, 0x8E6B00, 0xA19CB0, 0x003B95,
               0x228B22, 0x001D48, 0x153289, 0x154C15, 0x228B22, 0xFFFFFF, 0x000000, 0x6BEB61,
               0xFFFC62, 0x000000]
# Colours 18-53: a colour copied from another (the "missing" rule), or an
# index where this palette holds the caption's colour.
COPIED = {18: 5, 19: 3, 20: 4, 21: 13, 22: 1, 23: 16, 24: 1, 25: 2, 26: 18, 27: 4, 28: 4, 29: 6,
          30: 6, 31: 19, 32: 19, 33: 8, 34: 8, 35: 7, 36: 8, 38: 13, 39: 13, 41: 13, 42: 13}
PLACED = {37: (250, 0x8C8C8C), 40: (251, 0xFF5757), 45: (252, 0xFF0000), 48: (253, 0x000050),
          49: (254, 0xF0F0F0), 52: (255, 0x00E0E0), 53: (249, 0x80FFFF),
          43: (0, 0), 44: (0, 0), 46: (0, 0), 47: (0, 0), 50: (0, 0), 51: (0, 0)}
# Colour 17, the vehicle shadow, as an upgraded game holds it: never index
# 0, so the first black after it.
VEHICLE_SHADOW = 16


def master_palette(number):
    """256 (r, g, b): sixteen ramps of sixteen shades, then the UI colours.
    Palette N > 0 is palette 0 with red and blue swapped."""
    pal = []
    for i in range(256):
        ramp, shade = divmod(i, 16)
        level = shade * 17
        r = level if ramp & 1 else level // 2
        g = level if ramp & 2 else level // 3
        b = level if ramp & 4 else (level * ramp) // 16
        pal.append((r, g, b))
    pal[0] = (0, 0, 0)
    for n, index in enumerate(FIXED_UI):
        if index:
            rgb = CAPTION_RGB[n]
            pal[index] = (rgb >> 16, (rgb >> 8) & 255, rgb & 255)
    for index, rgb in PLACED.values():
        if index:
            pal[index] = (rgb >> 16, (rgb >> 8) & 255, rgb & 255)
    if number:
        pal = [(b, g, r) for (r, g, b) in pal]
    return pal


def uilook(game):
    look = FIXED_UI[:17] + [VEHICLE_SHADOW]
    for n in range(18, 54):
        look.append(look[COPIED[n]] if n in COPIED else PLACED[n][0])
    return look


def palettes_lump(game):
    """palettes.bin: header size H, record size R, palette N at H + R x N."""
    out = struct.pack("<hh", 4, 768)
    for n in range(game.counts["masterpalettes"]):
        out += bytes(c for rgb in master_palette(n) for c in rgb)
    return out


def dump_palettes(data, ctx):
    h, r = struct.unpack_from("<hh", data, 0)
    out = ["header size %d, record size %d" % (h, r)]
    n = 0
    while r > 0 and h + r * n + 768 <= len(data):
        base = h + r * n
        out.append("palette %d:" % n)
        for i in range(0, 256, 8):
            out.append("  %3d: %s" % (i, " ".join("%02X%02X%02X" % tuple(data[base + 3 * j:base + 3 * j + 3])
                                                  for j in range(i, i + 8))))
        n += 1
    return out


# Palette 0 of the sprites: 1 white, 2 skin, 3-6 blues, 7 grey, 8 brown,
# 9 dark, 10-14 greens, 15 magenta (indices of the ramps above).
SPRITE_PALETTE = [0, 0x7F, 0x3C, 0x48, 0x4A, 0x4C, 0x4E, 0x78, 0x36, 0x71, 0x26, 0x28, 0x2A, 0x2C, 0x2E, 0x5F]


def palette16(p):
    """Palette P > 0 is palette 0 moved P ramps on."""
    return [(c + 16 * p) % 256 if c else 0 for c in SPRITE_PALETTE]


def pal16_lump(game):
    """.pal: record 0 = 4444 and the last palette, record P + 1 = 16 indices two a word."""
    n = game.counts["palettes16"]
    out = words_to_bytes([4444, n - 1], 16)
    for p in range(n):
        idx = palette16(p)
        out += words_to_bytes([idx[2 * j] | idx[2 * j + 1] << 8 for j in range(8)])
    return out


def dump_pal16(data, ctx):
    head = bytes_to_words(data[:16])
    out = ["header: mark %d, last palette %d" % (head[0], head[1])]
    for p in range(len(data) // 16 - 1):
        out.append("palette %d: %s" % (p, list(data[16 * (p + 1):16 * (p + 2)])))
    return out


def defpal_lumps(game):
    """defpal<type>.bin, types 0-8: word K = default palette of set K; one
    set of each type but the walkabouts."""
    return [("defpal%d.bin" % t, words_to_bytes([0] * (WALKABOUT_SETS if t == 4 else 1))) for t in range(9)]


def dump_defpal(data, ctx):
    return ["set %d: palette %d" % (k, w) for k, w in enumerate(bytes_to_words(data))]


def uicolors_record(game):
    """uicolors.bin record: words 0-17 UI colours, 18-47 (bgcol, edgecol)
    of styles 0-14, 48-62 their borders."""
    words = uilook(game)[:18] + [c for style in BOX_STYLES for c in style] + [0] * 15
    return words_to_bytes(words, game.size(7))


def uicolors_lump(game):
    return uicolors_record(game) * game.counts["masterpalettes"]


def dump_uicolors(data, ctx):
    size = ctx.size(7) or 126
    out = ["record size %d" % size]
    for p, w in word_records(data, size, 63):
        out.append("palette %d:" % p)
        for n in range(18):
            out.append("  uilook %d = %d" % (n, w[n]))
        for s in range(15):
            out.append("  boxlook %d: bgcol %d edgecol %d border %d" % (s, w[18 + 2 * s], w[19 + 2 * s], w[48 + s]))
    return out


def uicolors_node(game):
    """general.reld "uicolors": "forpalette" per palette with 54 "uilook"/"col"
    and 15 "boxlook" with "bgcol", "edgecol", "border"."""
    look = uilook(game)
    palettes = []
    for p in range(game.counts["masterpalettes"]):
        children = [node("uilook", n, node("col", look[n])) for n in range(54)]
        children += [node("boxlook", s, node("bgcol", bg), node("edgecol", edge), node("border", 0))
                     for s, (bg, edge) in enumerate(BOX_STYLES)]
        palettes.append(node("forpalette", p, *children))
    return node("uicolors", None, *palettes)


def dump_mas(data, ctx):
    """<archinym>.mas: the dump form of 768 words, red, green, blue 0-63."""
    from .binary import read_dump_form
    head, w = read_dump_form(data)
    out = ["header: mark 0x%02X magic 0x%04X zero %d length %d" % head]
    for i in range(0, min(256, len(w) // 3), 8):
        out.append("  %3d: %s" % (i, " ".join("%d,%d,%d" % tuple(w[3 * j:3 * j + 3]) for j in range(i, min(i + 8, len(w) // 3)))))
    return out
