"""The bookkeeping lumps: archinym, general words, record sizes, fix bits,
descriptions and the general settings document."""
from . import sprites, scripts, maps, battle
from .binary import (words_to_bytes, bytes_to_words, word_records, dump_form, read_dump_form, record,
                     put_packed_string, get_packed_string, node, document, bits_of)

CURBINSIZE = [616, 84, 32, 34, 760, 56, 68, 126, 422, 38, 858, 744, 480]
LEGACY_BINSIZE = [0, 64, 0, 0, 40, 0, 0, 0, 400, 30, 636, 320, 200]
BINSIZE_KINDS = ["attack.bin", ".stf", "songdata.bin", "sfxdata.bin", ".map", "menus.bin",
                 "menuitem.bin", "uicolors.bin", ".say", ".n", ".dt0", ".dt1", ".itm"]
DEFAULT_FIXBITS = list(range(0, 12)) + list(range(13, 23)) + list(range(24, 29))
# General word 190, the item screen's sort: 3 by item number.
ITEM_SORT_BY_NUMBER = 3

# Named words of the general lump, with the value a current game holds.
GEN_WORDS = {
    0: "last map", 4: "default battle music + 1", 5: "password storage form", 6: "password rotation",
    26: "last hero sprite set", 27: "last small enemy set", 28: "last medium enemy set",
    29: "last large enemy set", 30: "last walkabout set", 31: "last weapon set", 32: "last attack sprite set",
    33: "last tileset", 34: "last attack", 35: "last hero", 36: "last enemy", 37: "last formation",
    38: "last 16-colour palette", 39: "last text box", 41: "new-game script", 55: "last vehicle",
    57: "load-game script",
    56: "last tag name",
    59: "default enemy fade", 78: "palette kept in .mas", 79: "last master palette", 80: "last menu",
    81: "last menu item record", 82: "last item", 83: "last box border set", 84: "last portrait set",
    69: "Def cap", 85: "last inventory slot", 86: "cleared by the upgrade", 87: "level cap", 89: "number of elements",
    92: "password hash", 95: "data format version", 97: "last shop", 100: "number of backdrops",
    102: "start x", 103: "start y",
    101: "general bits 0-15", 172: "last song", 177: "general bits 16-31", 178: "general bits 32-47",
    190: "item sort mode", 186: "damage display ticks", 187: "damage display distance", 188: "word 188", 189: "word 189",
    191: "maximum level", 192: "battle mode", 193: "default stack limit", 194: "screen width",
    195: "screen height", 198: "tick length ms", 206: "start hero", 207: "start text box",
    208: "word 208", 209: "word 209", 211: "music volume %", 212: "sound volume %",
    220: "last enemy set (type 10)", 221: "minimap mode", 222: "general bits 48-63", 226: "word 226",
    229: "walk animation period", 233: "blend algorithm",
}


def archinym_lump(game):
    """archinym.lmp: line 1 the archinym, line 2 the creator version."""
    return ("%s\nMAVERLIN test game builder\n" % game.archinym).encode("latin-1")


def dump_archinym(data, ctx):
    lines = data.decode("latin-1").splitlines()
    out = ["archinym: %r" % (lines[0] if lines else "")]
    out.append("creator version: %r" % (lines[1] if len(lines) > 1 else ""))
    return out


def gen_words(game):
    """The 500 general words, counts taken from what the other writers make."""
    g = record(500)
    c = game.counts
    g[0] = game.maps - 1
    g[5] = 257
    g[33] = 0
    g[34] = c["attacks"] - 1
    g[35] = c["heroes"] - 1
    g[36] = c["enemies"] - 1
    g[37] = c["formations"] - 1
    g[38] = c["palettes16"] - 1
    g[39] = c["textboxes"] - 1
    g[55] = c["vehicles"] - 1
    g[56] = c["tagnames"] - 1
    g[78] = 0
    g[79] = c["masterpalettes"] - 1
    g[80] = c["menus"] - 1
    g[81] = c["menuitems"] - 1
    g[82] = c["items"] - 1
    g[87] = 99
    g[65 + battle.DEF] = battle.DEF_CAP
    g[190] = ITEM_SORT_BY_NUMBER
    g[89] = 16
    g[95] = game.version
    g[97] = c["shops"] - 1
    g[30] = sprites.WALKABOUT_SETS - 1
    g[100] = 1
    g[102], g[103] = maps.START
    g[172] = c["songs"] - 1
    g[186], g[187], g[188], g[189] = 7, 14, 20, 20
    g[191] = 99
    g[193] = 99
    g[194], g[195] = 320, 200
    g[198] = 55
    g[206], g[207] = 0, 0
    g[208], g[209] = 8, 5
    g[211], g[212] = 50, 75
    g[220] = len(sprites.ENEMY_SIZES) - 1
    g[226] = 1
    if game.newgame != "none":
        g[41] = scripts.NEWGAME_SCRIPT_ID
        g[57] = scripts.LOADGAME_SCRIPT_ID
    for bit in game.bitsets:
        word, n = bitset_word(bit)
        g[word] |= 1 << n
    return g


def bitset_word(bit):
    """The general word and bit of a general bitset bit: 0-15 in word 101,
    16-47 from word 177 on, 48 and above from word 222 on."""
    if bit < 16:
        return 101, bit
    if bit < 48:
        return 177 + (bit - 16) // 16, (bit - 16) % 16
    return 222 + (bit - 48) // 16, (bit - 48) % 16


# The last bit of the bitsets from word 222 on that still lies in the 500 words.
LAST_BITSET = 48 + 16 * (500 - 222) - 1


def gen_lump(game):
    """<archinym>.gen: the dump form of the 500 general words (1000 bytes)."""
    return dump_form(gen_words(game), 1000)


def dump_gen(data, ctx):
    (mark, magic, zero, length), words = read_dump_form(data)
    out = ["header: mark 0x%02X magic 0x%04X zero %d length %d" % (mark, magic, zero, length)]
    for i, w in enumerate(words):
        if i in GEN_WORDS or w:
            extra = ""
            if i in (101, 177, 178) or i >= 222 and i < 226:
                extra = " bits %s" % bits_of(w)
            out.append("word %d (%s) = %d%s" % (i, GEN_WORDS.get(i, "unnamed"), w, extra))
    return out


def binsize_lump(game):
    """binsize.bin: one word per lump kind 0-12, its record size in bytes."""
    sizes = CURBINSIZE if game.binsize == "current" else LEGACY_BINSIZE
    return words_to_bytes(sizes)


def dump_binsize(data, ctx):
    words = bytes_to_words(data)
    out = ["length %d bytes" % len(data)]
    for k, w in enumerate(words):
        name = BINSIZE_KINDS[k] if k < len(BINSIZE_KINDS) else "unknown kind"
        out.append("kind %d (%s) = %d (current %s)" % (k, name, w, CURBINSIZE[k] if k < 13 else "-"))
    if len(data) % 2:
        out.append("trailing byte 0x%02X" % data[-1])
    return out


def fixbits_lump(game):
    """fixbits.bin: fix bit N is bit N mod 8 of byte N div 8."""
    last = max(game.fixbits) if game.fixbits else 30
    data = bytearray(max(4, last // 8 + 1))
    for bit in game.fixbits:
        data[bit // 8] |= 1 << (bit % 8)
    return bytes(data)


def dump_fixbits(data, ctx):
    bits = [n for n in range(8 * len(data)) if data[n // 8] >> (n % 8) & 1]
    return ["length %d bytes (%d bits)" % (len(data), 8 * len(data)), "set: %s" % bits,
            "clear below 31: %s" % [n for n in range(31) if n not in bits]]


TITLE_TEXT = "DEMO"
BROWSE = ["MAVERLIN Test Game", "A small game made to test the player"]


def browse_lump(game):
    """browse.txt: 20-word records, a length word and 38 characters two a
    word; record 0 the long name, record 1 the about line."""
    out = b""
    for text in game.browse:
        rec = record(20)
        put_packed_string(rec, 0, text, 38)
        out += words_to_bytes(rec)
    return out


def dump_browse(data, ctx):
    out = []
    for i, rec in word_records(data, 40):
        out.append("record %d (%s): length %d %r" % (i, ["long name", "about"][i] if i < 2 else "extra",
                                                     rec[0], get_packed_string(rec, 0, 38)))
    return out


DISTRIB = [("pkgname", "demo"), ("gamename", BROWSE[0]), ("author", "MAVERLIN developers"),
           ("email", "author@example.org"), ("website", ""), ("description", BROWSE[1]), ("more_description", ""),
           ("license", "COPYRIGHT"), ("copyright_year", "2026")]


def distrib_lump(game):
    """distrib.reld: root "distrib" with the nine string fields."""
    return document(node("distrib", None, *[node(k, v) for k, v in DISTRIB]))


def general_reld_lump(game):
    """general.reld: root "general_data" with "uicolors", the default
    "buttonnames" (three "code" children, 0-2) and the title screen's text
    ("title_options"/"titletext"), click-to-move with its destination
    marker ("mouse"/"move_hero"/"display_dest") and saves that keep the
    script strings and the sprite layer ("saved_games")."""
    from .palettes import uicolors_node
    return document(node("general_data", None,
                         uicolors_node(game),
                         node("buttonnames", None, *[node("code", i) for i in range(3)]),
                         node("title_options", None, node("titletext", TITLE_TEXT)),
                         node("mouse", None, node("move_hero", 1, node("display_dest", 1))),
                         node("saved_games", None, node("strings", None), node("sprite_layer", None))))


def dump_script_names(data, ctx):
    """plotscr.lst and lookup1.bin: 20-word records, word 0 a script id,
    word 1 the name's length, words 2-19 the name two characters a word."""
    out = []
    for i, rec in word_records(data, 40):
        out.append("record %d: id %d, length %d %r" % (i, rec[0], rec[1], get_packed_string(rec, 1, 36)))
    return out
