"""Text boxes, global strings, song names, menus, shops and tag names."""
import struct
from . import scripts
from .binary import (words_to_bytes, bytes_to_words, records, word_records, record, put_word_string,
                     get_word_string, put_packed_string, get_packed_string)

CONDITIONAL = ["instead_condition", "instead_box", "set_tags_condition", "set_tag_a", "set_tag_b",
               "battle_condition", "battle_formation", "shop_condition", "shop_or_inn", "party_condition",
               "hero_join_leave", "next_condition", "next_box", "money_condition", "money_change",
               "door_condition", "door", "item_condition", "item_change", "hero_swap", "hero_lock"]
TAIL = ["menu_condition", "box_row", "shrink", "text_colour", "box_style", "backdrop", "music", "menu",
        "portrait_kind", "portrait_id", "portrait_palette", "portrait_x", "portrait_y", "sound_effect",
        "line_sound", "savegame_condition", "erase_slot", "save_slot", "load_slot"]
FLAGS = ["has_choices", "hide_box", "solid_box", "restore_music", "portrait_boxed", "stop_sound_after",
         "backdrop_transparent"]
BOXES = [
    dict(lines=[]),
    dict(lines=["Welcome to the test game!", "Walk through the doors to", "visit the other maps."],
         has_choices=True, choices=[("Fine", 0), ("Bye", 0)], solid_box=True),
    # Map 0's autorun shows box 2; its choice in box 3 sets tag 5 on or off,
    # and with tag 5 on the menu item that names box 4 shows box 5.
    dict(lines=["The menus have come.", "Press the menu key to", "open the main menu."],
         next_condition=-1, next_box=3),
    dict(lines=["Shall tag 5 be on?"], has_choices=True, choices=[("No", -5), ("Yes", 5)]),
    dict(lines=["Tag 5 is off."], instead_condition=5, instead_box=5),
    dict(lines=["Tag 5 is on."]),
    # Map 0's save point: tag 9 on, 50 money, item 1 (the box's item
    # field 2), hero 3 again (its join field 4) into the first free slot,
    # reserve slot 4 once the autorun has filled the active four, then a
    # save in slot 3, the file 2.rsav.
    dict(lines=["Your progress is saved."], set_tags_condition=-1, set_tag_a=9, money_condition=-1,
         money_change=50, item_condition=-1, item_change=2, party_condition=-1, hero_join_leave=4,
         savegame_condition=-1, save_slot=3),
]
SAVE_POINT_BOX = 6


def textbox_record(b, game):
    """.say record: 8 lines of 38 bytes, byte 304 reserved, 21 int16 at
    odd offsets 305-345, 347 reserved, 348 flags, 349-363 choice 0, word 182
    its tag, 366 reserved, 367-381 choice 1, word 191 its tag, words 192-210."""
    box = BOXES[b % len(BOXES)] if b < len(BOXES) else dict(lines=["Text box %d" % b])
    rec = bytearray(422)
    for i, line in enumerate(box["lines"][:8]):
        raw = line.encode("latin-1")[:38]
        rec[38 * i:38 * i + len(raw)] = raw
    values = dict.fromkeys(CONDITIONAL + TAIL, 0)
    values["portrait_palette"] = -1
    values.update((k, v) for k, v in box.items() if k in values)
    for k, name in enumerate(CONDITIONAL):
        struct.pack_into("<h", rec, 305 + 2 * k, values[name])
    flags = sum(1 << i for i, name in enumerate(FLAGS) if box.get(name))
    rec[348] = flags
    choices = box.get("choices", [("", 0), ("", 0)])
    for (text, tag), at, tag_word in zip(choices, (349, 367), (182, 191)):
        raw = text.encode("latin-1")[:15]
        rec[at:at + len(raw)] = raw
        struct.pack_into("<h", rec, 2 * tag_word, tag)
    for k, name in enumerate(TAIL):
        struct.pack_into("<h", rec, 2 * (192 + k), values[name])
    return bytes(rec[:game.size(8)]) + bytes(max(0, game.size(8) - 422))


def say_lump(game):
    return b"".join(textbox_record(b, game) for b in range(game.counts["textboxes"]))


def dump_say(data, ctx):
    size = ctx.size(8) or 422
    out = ["record size %d" % size]
    for b, rec in records(data, size):
        rec += bytes(max(0, 422 - size))
        out.append("text box %d:" % b)
        for i in range(8):
            out.append("  line %d %r" % (i, rec[38 * i:38 * i + 38].rstrip(b"\0").decode("latin-1")))
        out.append("  reserved 304 %d, 347 %d, 366 %d" % (rec[304], rec[347], rec[366]))
        for k, name in enumerate(CONDITIONAL):
            out.append("  %s %d" % (name, struct.unpack_from("<h", rec, 305 + 2 * k)[0]))
        out.append("  flags 0x%02X %s" % (rec[348], [n for i, n in enumerate(FLAGS) if rec[348] >> i & 1]))
        for c, (at, tag_word) in enumerate(((349, 182), (367, 191))):
            out.append("  choice %d %r tag %d" % (c, rec[at:at + 15].rstrip(b"\0").decode("latin-1"),
                                                  struct.unpack_from("<h", rec, 2 * tag_word)[0]))
        for k, name in enumerate(TAIL):
            out.append("  %s %d" % (name, struct.unpack_from("<h", rec, 2 * (192 + k))[0]))
    return out


GLOBAL_STRINGS = ["HP", "MP", "Atk", "Aim", "Hits", "Def", "Dodge", "Ctr", "Speed"]


def stt_lump(game):
    """.stt: 11-byte slots, a length byte and 10 characters."""
    out = b""
    for text in GLOBAL_STRINGS:
        raw = text.encode("latin-1")[:10]
        out += bytes([len(raw)]) + raw + bytes(10 - len(raw))
    return out


def dump_stt(data, ctx):
    out = []
    for n in range((len(data) + 10) // 11):
        if len(data) > n * 11 + 1:
            length = data[11 * n]
            out.append("slot %d: length %d %r" % (n, length, data[11 * n + 1:11 * n + 1 + length].decode("latin-1")))
    return out


def songdata_lump(game):
    """songdata.bin: a length word and 15 words of two characters."""
    out = b""
    for s in range(game.counts["songs"]):
        rec = record(16)
        put_packed_string(rec, 0, "Test song %d" % s, 30)
        out += words_to_bytes(rec, game.size(2))
    return out


def dump_songs(data, ctx):
    size = ctx.size(2) or 32
    return ["song %d: %r" % (s, get_packed_string(w, 0, 30)) for s, w in word_records(data, size)]


MENU_FIELDS = ["box style", "text colour", "max rows", "bits", "offset x", "offset y", "anchor x - 1",
               "anchor y - 1", "align - 1", "min chars", "max chars", "border", "on-close script",
               "escape menu", "zero", "item spacing", "disabled colour"]
ITEM_FIELDS = ["position", "type", "subtype", "tag 1", "tag 2", "set tag", "toggle tag", "bits",
               "extra 0", "extra 1", "extra 2", "colour", "background colour"]
# Menus by record: (name, option bits, min chars, items); an item is
# (type, subtype, caption, option bits, tag 1, extras). Menu 0 holds the
# built-in items of a default menu (Quit moved last), a script item shown
# by its script's name, an item opening menu 1 shown by that menu's name,
# and a caption shown only while tag 6 is off (the autorun turns it on, so
# in play it stays hidden behind Quit). Menu 1 remembers its cursor; its
# last item opens the Team screen.
HIDE, CLOSE = 1, 2
# The special item (type 1) that opens the Team screen; its caption is the
# game's own name for it.
TEAM = 5
MENUS = [
    ("Main Menu", 1, 14,
     [(1, 0, "", 0, 0, ()), (1, 1, "", 0, 0, ()), (1, 2, "", 0, 0, ()), (1, 3, "", 0, 0, ()),
      (1, 6, "", 0, 0, ()), (1, 7, "", HIDE, 0, ()), (1, 8, "", HIDE, 0, ()), (1, 16, "", HIDE, 0, ()),
      (1, 17, "", HIDE, 0, ()), (1, 18, "Volume", 0, 0, ()),
      (4, scripts.MENU_SCRIPT_ID, "", CLOSE, 0, (7, 8, 9)), (2, 1, "", 0, 0, ()), (1, 10, "", 0, 0, ()),
      (0, 0, "Secret", HIDE, -6, ())]),
    ("More", 1 | 1 << 10, 0,
     [(0, 0, "One", 0, 0, ()), (0, 0, "Two", 0, 0, ()), (3, 4, "Note", CLOSE, 0, ()), (1, TEAM, "", 0, 0, ())]),
]


def name_field(text, nbytes):
    raw = text.encode("latin-1")[:nbytes]
    return struct.pack("<h", len(raw)) + raw + bytes(nbytes - len(raw))


def menus_lump(game):
    """menus.bin: name (length word + 20 bytes), then 17 words."""
    out = b""
    for name, bits, min_chars, _ in MENUS:
        words = record(17)
        words[3] = bits
        words[9] = min_chars
        out += (name_field(name, 20) + words_to_bytes(words))[:game.size(5)]
    return out


def menuitem_lump(game):
    """menuitem.bin: owner + 1, caption (length word + 38 bytes), position,
    type, subtype, tag 1, tag 2, set tag, toggle tag, bits, 3 extras,
    colour, background colour."""
    out = b""
    for m, (_, _, _, items) in enumerate(MENUS):
        for pos, (kind, sub, caption, bits, tag1, extras) in enumerate(items):
            words = [pos, kind, sub, tag1, 0, 0, 0, bits] + list(extras or (0, 0, 0)) + [0, 0]
            out += (struct.pack("<h", m + 1) + name_field(caption, 38) + words_to_bytes(words))[:game.size(6)]
    return out


def dump_menus(data, ctx):
    size = ctx.size(5) or 56
    out = []
    for m, rec in records(data, size):
        length = struct.unpack_from("<h", rec, 0)[0]
        w = bytes_to_words(rec[22:])
        out.append("menu %d: name %r (length %d), %s" % (m, rec[2:2 + max(0, length)].decode("latin-1"), length,
                                                        ", ".join("%s %d" % f for f in zip(MENU_FIELDS, w))))
    return out


def dump_menuitems(data, ctx):
    size = ctx.size(6) or 68
    out = []
    for r, rec in records(data, size):
        owner, length = struct.unpack_from("<hh", rec, 0)
        w = bytes_to_words(rec[42:])
        out.append("record %d: owner %d, caption %r, %s" % (r, owner - 1, rec[4:4 + max(0, length)].decode("latin-1"),
                                                            ", ".join("%s %d" % f for f in zip(ITEM_FIELDS, w))))
    return out


def sho_lump(game):
    """.sho: 20 words a shop; word 16 the last stuff index."""
    out = b""
    for s in range(game.counts["shops"]):
        w = record(20)
        w[16] = 0
        out += words_to_bytes(w)
    return out


def stf_lump(game):
    """.stf: entry i of shop s is record s x 50 + i: name at 0 (16), 17
    kind, 18 number, 19 stock, 20-23 tags, 24 price, 25-36 trade-ins and
    sell type, 37 stock slot."""
    size = game.size(1)
    out = b""
    for s in range(game.counts["shops"]):
        for i in range(50):
            w = record(42)
            if i == 0:
                item = min(1, game.counts["items"] - 1)
                put_word_string(w, 0, "Potion" if item else "Stick", 16)
                w[17], w[18], w[19], w[24] = 0, item, -1, 10
            out += words_to_bytes(w, size)
    return out


def dump_sho(data, ctx):
    return ["shop %d: last stuff %d, words %s" % (s, w[16], w) for s, w in word_records(data, 40)]


def dump_stf(data, ctx):
    size = ctx.size(1) or 84
    out = ["record size %d" % size]
    for r, w in word_records(data, size, 42):
        if any(w):
            out.append("shop %d entry %d: name %r, kind %d, number %d, stock %d, tags %s, price %d, trade %s, "
                       "type/level %d, sell trade %s, stock slot %d" % (
                           r // 50, r % 50, get_word_string(w, 0, 16), w[17], w[18], w[19], w[20:24], w[24],
                           [(w[25], w[30]), (w[31], w[32]), (w[33], w[34]), (w[35], w[36])], w[26],
                           (w[28], w[29]), w[37]))
    return out


def zero_records(size, count):
    """.tmn (42-byte) records, left empty: no field of theirs is needed to
    load and play."""
    return bytes(size * count)


def dump_words(size):
    def dump(data, ctx):
        return ["record %d: %s" % (r, w) for r, w in word_records(data, size)]
    return dump
