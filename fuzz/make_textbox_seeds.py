#!/usr/bin/env python3
"""Writes the seeds of fuzz/textbox_fuzz.cpp into fuzz/corpus/textbox/: the
test game's .say lump as the builder writes it with each of its boxes
shown, and boxes made to reach every after-action and the edges of their
fields, laid out as the target reads them (see the head of the target).

    python3 fuzz/make_textbox_seeds.py
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILDER = os.path.join(HERE, "..", "tests", "gamedata", "testgame.py")
SIZE = 422
# The 21 words at odd offsets 305-345, in order.
CONDITIONAL = ["instead_condition", "instead_box", "set_tags_condition", "set_tag_a", "set_tag_b",
               "battle_condition", "battle_formation", "shop_condition", "shop_or_inn", "party_condition",
               "hero_join_leave", "next_condition", "next_box", "money_condition", "money_change",
               "door_condition", "door", "item_condition", "item_change", "hero_swap", "hero_lock"]
# Words 192-210.
TAIL = ["menu_condition", "box_row", "shrink", "text_colour", "box_style", "backdrop", "music", "menu",
        "portrait_kind", "portrait_id", "portrait_palette", "portrait_x", "portrait_y", "sound_effect",
        "line_sound", "savegame_condition", "erase_slot", "save_slot", "load_slot"]


def box(lines=(), flags=0, choices=(("", 0), ("", 0)), **fields):
    rec = bytearray(SIZE)
    for i, line in enumerate(lines[:8]):
        raw = line.encode("latin-1")[:38]
        rec[38 * i:38 * i + len(raw)] = raw
    for k, name in enumerate(CONDITIONAL):
        struct.pack_into("<h", rec, 305 + 2 * k, fields.get(name, 0))
    rec[348] = flags
    for (text, tag), at, word in zip(choices, (349, 367), (182, 191)):
        raw = text.encode("latin-1")[:15]
        rec[at:at + len(raw)] = raw
        struct.pack_into("<h", rec, 2 * word, tag)
    for k, name in enumerate(TAIL):
        struct.pack_into("<h", rec, 2 * (192 + k), fields.get(name, -1 if name == "portrait_palette" else 0))
    return bytes(rec)


def seed(say, shown, last=None, choices=0):
    if last is None:
        last = len(say) // SIZE - 1
    return struct.pack("<hhB", last, shown, choices) + say


def write(name, data):
    folder = os.path.join(HERE, "corpus", "textbox")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def built_say():
    root = tempfile.mkdtemp(prefix="textbox_seeds.")
    try:
        folder = os.path.join(root, "demo.rpgdir")
        subprocess.run([sys.executable, BUILDER, "build", folder, "--quiet-autorun"], check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(folder, "demo.say"), "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(root)


def main():
    say = built_say()
    for b in range(len(say) // SIZE):
        write("demo_box%d" % b, seed(say, b, choices=0xAA if b == 3 else 0))
    three = ["one", "two", "three"]
    # Instead chains: to itself, A to B to A, to a script, past the last box.
    write("instead_self", seed(box(three, instead_condition=-1, instead_box=0), 0))
    write("instead_loop", seed(box(three, instead_condition=-1, instead_box=1) +
                               box(three, instead_condition=-1, instead_box=0), 0))
    write("instead_script", seed(box(three, instead_condition=-1, instead_box=-4), 0))
    write("instead_far", seed(box(three, instead_condition=-1, instead_box=32767), 0))
    # Next boxes: a ring, a script, past the last box; the box shown out of range.
    write("next_ring", seed(box(three, next_condition=-1, next_box=1) + box(three, next_condition=-1, next_box=0), 0))
    write("next_script", seed(box(three, next_condition=-1, next_box=-7), 0))
    write("next_far", seed(box(three, next_condition=-1, next_box=30000), 0))
    write("shown_negative", seed(box(three), -5))
    write("shown_far", seed(box(three), 4000, 4000))
    # After-actions at their edges: money both ways, items, the party, the
    # door, battles, shops and inns, saves, music and sounds.
    write("money_up", seed(box(three, money_condition=-1, money_change=32767), 0))
    write("money_down", seed(box(three, money_condition=-1, money_change=-32768), 0))
    write("items", seed(box(three, item_condition=-1, item_change=32767) +
                        box(three, item_condition=-1, item_change=-32768), 0))
    write("party", seed(box(three, party_condition=-1, hero_join_leave=-1, hero_swap=-1, hero_lock=-1) +
                        box(three, party_condition=-1, hero_join_leave=32767, hero_swap=32767, hero_lock=1), 0))
    write("party_add", seed(box(three, party_condition=-1, hero_join_leave=2, hero_swap=2, hero_lock=-2), 0))
    # A hero moved into a slot that had no walkabout (the leader's, just
    # left; a reserve slot): its walkabout waits out of the tree.
    write("party_leader_taken", seed(box(three, party_condition=-1, hero_join_leave=-1, hero_swap=4, hero_lock=4), 0))
    write("party_to_reserve", seed(box(three, party_condition=-1, hero_swap=-4), 0))
    write("door", seed(box(three, door_condition=-1, door=0), 0))
    write("door_far", seed(box(three, door_condition=-1, door=-32768) + box(three, door_condition=-1, door=32767), 0))
    write("battle", seed(box(three, battle_condition=-1, battle_formation=32767), 0))
    write("shop_inn", seed(box(three, shop_condition=-1, shop_or_inn=32767, next_condition=-1, next_box=1) +
                           box(three, shop_condition=-1), 0))
    write("inn_price", seed(box(three, shop_condition=-1, shop_or_inn=-32768), 0))
    write("saves", seed(box(three, savegame_condition=-1, erase_slot=-1, save_slot=32767, load_slot=-3), 0))
    write("music_sound", seed(box(three, music=-32768, sound_effect=32767, line_sound=-1, flags=0x28) +
                              box(three, music=32767, sound_effect=-32768, line_sound=32767), 0))
    # Tags at their edges, a menu, portraits, sizes and styles.
    write("tags", seed(box(three, set_tags_condition=-1, set_tag_a=32767, set_tag_b=-32768,
                           flags=1, choices=(("a", 32767), ("b", -32768))), 0, choices=0xFF))
    write("menu", seed(box(three, menu_condition=-1, menu=32767) + box(three, menu_condition=-1, menu=1), 0))
    portraits = ((1, 32767), (2, -1), (3, 40), (4, 9))
    write("portraits", seed(b"".join(box(three, portrait_kind=k, portrait_id=pid, portrait_x=-500, portrait_y=500,
                                         flags=0x10, next_condition=-1, next_box=n + 1)
                                     for n, (k, pid) in enumerate(portraits)), 0))
    write("sizes", seed(box(["x"] * 8, shrink=-1, box_row=-32768, text_colour=32767, box_style=-1, backdrop=-1) +
                        box(three, shrink=32767, box_row=32767, box_style=32767, backdrop=32767), 0))
    long_lines = bytes(range(32, 255)) + bytes(SIZE - 223)
    write("odd_bytes", seed(long_lines, 0))
    write("short", seed(box(three, next_condition=-1, next_box=1)[:200], 0, 1))
    write("empty", seed(b"", 0, 5))
    return 0


if __name__ == "__main__":
    sys.exit(main())
