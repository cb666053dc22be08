#!/usr/bin/env python3
"""Writes the seeds of fuzz/party_screens_fuzz.cpp into
fuzz/corpus/party_screens/, laid out as the target reads them (see the head
of the target): a game of a Sword, a Herb, a Mail, a Tome and a Key, a Cure
spell, two heroes with spell lists and a party of three, each seed opening
other screens with its own keys; and one of bad data (battle menus of
unknown nodes and list numbers, huge levels and bonuses, no-number
multipliers, an inventory of 600 slots). The folder also keeps an
input the target found, default_weapon_smallest_int (a hero whose default
weapon number is the smallest int), which this script leaves alone.

    python3 fuzz/make_party_screens_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "party_screens")

EDGES = [0, 1, -1, 2, 3, 5, 7, 8, 11, 12, 23, 24, 40, 41, 50, 99, 100, 255, -100, 599, 600, -5, 32767, -32768,
         65535, 1000, 9999, 100000, 2**31 - 1, -2**31, -2, 12]
KEYS = {"none": 0, "up": 1, "down": 2, "left": 3, "right": 4, "enter": 5, "esc": 6, "space": 7, "pgup": 8,
        "pgdn": 9, "home": 10, "end": 11, "f8": 12, "ctrl": 13, "tab": 14, "backspace": 15}
NAN, INF = 5, 6


def value(v):
    if v in EDGES:
        return bytes([EDGES.index(v)])
    if -96 <= v <= 95:
        return bytes([v + 128])
    return bytes([224]) + struct.pack("<i", v)


def u16(v):
    return struct.pack("<H", v)


def name(text):
    return bytes([len(text)]) + text.encode("latin-1")


def item(text, patches):
    out = name(text) + bytes([len(patches)])
    for word, v in patches:
        out += bytes([word]) + value(v)
    return out


def attack(text, patches):
    out = name(text) + bytes([len(patches)])
    for word, v in patches:
        out += u16(word) + value(v)
    return out


def hero(text, lists, spells, elements=(), bits=(0, 0, 0), default_weapon=0, menus=None):
    out = name(text)
    for list_name, kind in lists:
        out += name(list_name) + bytes([kind])
    out += bytes([len(spells)])
    for lst, slot, atk, learn in spells:
        out += bytes([lst, slot]) + value(atk) + value(learn)
    out += bytes([len(elements)])
    for element, multiplier in elements:
        out += bytes([element, multiplier])
    for b in bits:
        out += u16(b)
    out += value(default_weapon) + bytes([0])  # no stats of its own
    if menus is None:
        return out + bytes([0])
    out += bytes([128 + len(menus)])
    for foo, kind, v in menus:  # kind 0 spells, 1 weapon, 2 items
        b = (1 if foo else 0) | kind << 1 | (8 if v is not None else 0)
        out += bytes([b]) + (value(v) if v is not None else b"")
    return out


def member(slot, hero_id, text, stats, equipment, level=1, exp=(0, 10), def_wep=1, spells=(), locked=False,
           level_mp=()):
    out = bytes([slot]) + value(hero_id) + name(text) + bytes([len(stats)])
    for stat, which, v in stats:  # which 0 cur, 1 max, 2 base
        out += bytes([stat, which]) + value(v)
    for e in equipment:
        out += value(e)
    out += bytes([len(level_mp)])
    for level_index, v in level_mp:
        out += bytes([level_index]) + value(v)
    out += value(level) + value(exp[0]) + value(exp[1]) + value(def_wep)
    out += bytes([len(spells)])
    for lst, slot_, v in spells:
        out += bytes([lst, slot_]) + value(v)
    return out + bytes([1 if locked else 0, 0])


def frames(keys):
    out = b""
    for k in keys[:50]:
        if isinstance(k, tuple):  # (buttons, x step, y step)
            buttons, x, y = k
            out += bytes([buttons << 4, x | y << 4])
        else:
            out += bytes([KEYS[k], 0])
    return out


ITEMS = [
    item("Sword", [(239, 1), (56, 5), (66, 31)]),
    item("Herb", [(51, 6), (73, 1)]),
    item("Mail", [(239, 2), (58, 4), (62, -2), (66, 31)]),
    item("Tome", [(50, 6), (73, 1)]),
    item("Key", [(73, 2)]),
    item("Stick", [(239, 1), (56, 1), (66, 31)]),
]
CURE = [(5, 3), (6, 3), (7, 2), (8, 3), (20, 1), (23, 1 << 13), (66, 1 << 8)]
ATTACKS = [attack("A%d" % i, []) for i in range(5)] + [attack("Cure", CURE)]
HEROES = [
    hero("Tester", [("Magic", 0), ("", 0), ("", 0), ("", 0)], [(0, 0, 6, 1)], default_weapon=6),
    hero("Mage", [("Magic", 0), ("Runes", 1), ("", 0), ("", 0)], [(0, 0, 6, 1), (1, 0, 6, 0)]),
]
GEN = [(190, 0), (173, 3), (174, 4), (175, 5)]
PARTY = [
    member(0, 0, "Tester", [(0, 0, 40), (0, 1, 100), (1, 0, 5), (1, 1, 10), (2, 1, 7)], [0, -1, -1, -1, -1]),
    member(1, 1, "Mage", [(0, 0, 90), (0, 1, 100), (1, 0, 12), (1, 1, 8)], [-1, -1, -1, -1, -1],
           level_mp=[(0, 2)], spells=[(0, 0, 6), (1, 0, 6)]),
    member(4, 0, "Reserve", [(0, 0, 10), (0, 1, 10)], [-1, -1, -1, -1, -1], locked=True),
]
INVENTORY = [(0, 1, 3), (2, 0, 1), (3, 1, 1), (4, 2, 1), (5, 3, 1), (6, 4, 1)]


def game(gen=GEN, party=PARTY, inventory=INVENTORY, items=ITEMS, attacks=ATTACKS, heroes=HEROES):
    out = bytes([len(items)]) + b"".join(items)
    out += bytes([len(attacks)]) + b"".join(attacks)
    out += bytes([len(heroes)]) + b"".join(heroes)
    out += bytes([len(gen)]) + b"".join(u16(w) + value(v) for w, v in gen)
    out += bytes([len(party)]) + b"".join(party)
    out += bytes([len(inventory)]) + b"".join(u16(s) + value(i) + value(n) for s, i, n in inventory)
    return out


def seed(screens, slots, keys, options=0, **kw):
    return game(**kw) + bytes([options, screens]) + b"".join(value(h) for h in slots) + frames(keys)


BAD_HEROES = [
    hero("Odd", [("One", 1), ("Two", 2), ("Three", 0), ("Four", 1)], [(0, 0, 99, -5), (3, 23, 2**31 - 1, 2**31 - 1)],
         elements=[(0, NAN), (1, INF), (63, 2)], bits=(65535, 65535, 65535), default_weapon=-1,
         menus=[(True, 0, 1), (False, 0, 9), (False, 0, 0), (False, 0, 1), (False, 0, 2), (False, 0, 3),
                (False, 1, None), (False, 0, -1)]),
]
BAD_ITEMS = ITEMS[:4] + [item("Big", [(239, 31)] + [(54 + s, 32767) for s in range(12)] + [(51, -40), (50, 200)])]
BAD_PARTY = [
    member(0, 0, "Odd", [(0, 0, 2**31 - 1), (0, 1, 2**31 - 1), (1, 0, -2**31), (2, 2, 2**31 - 1)],
           [4, 4, 4, 4, 4], level=2**31 - 1, exp=(-2**31, 2**31 - 1), def_wep=-5,
           level_mp=[(0, 2**31 - 1), (7, -2**31)], spells=[(0, 0, 99), (3, 23, -1)]),
    member(40, 9, "Far", [], [99, -2, 600, 0, 1]),
]
BAD_INVENTORY = [(0, 4, 32767), (599, 4, -1), (1, 99, 1), (2, -5, 3)]

SEEDS = {
    "items_sorted": seed(1, [0, 0, 0], ["right", "enter", "enter", "down", "enter", "enter", "esc", "esc"]),
    "items_use_herb": seed(1, [0, 0, 0], ["down", "enter", "enter", "enter", "enter", "esc", "esc"]),
    "equip": seed(2, [0, 0, 0], ["enter", "enter", "down", "enter", "enter", "down", "down", "down", "down",
                                 "enter", "right", "esc"]),
    "spells": seed(4, [1, 1, 1], ["enter", "enter", "right", "enter", "left", "enter", "down", "enter", "esc",
                                  "esc", "esc"]),
    "status": seed(8, [0, 0, 1], ["right", "enter", "enter", "left", "f8", "esc"]),
    "order_team": seed(48, [0, 0, 0], ["enter", "right", "enter", "down", "enter", "up", "right", "right",
                                       "enter", "left", "enter", "esc", "esc"]),
    "picker": seed(64 | 128, [5, 1, 5], ["down", "down", "enter", "up", "enter", "esc", "esc"]),
    "mouse": seed(255, [0, 1, 0], [(1, 3, 2), (1, 3, 2), (2, 8, 4), (1, 1, 1), "down", (1, 10, 8), (1, 5, 3)],
                  options=1),
    "bad_data": seed(255, [0, 0, 40], ["enter", "down", "enter", "right", "enter", "enter", "esc"] * 3,
                     gen=GEN + [(85, 599), (89, 100), (190, 2)], party=BAD_PARTY, inventory=BAD_INVENTORY,
                     items=BAD_ITEMS, heroes=BAD_HEROES),
    "no_collections": seed(1, [0, 0, 0], ["enter", "down", "enter", "esc"], options=6),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for seed_name, data in SEEDS.items():
        with open(os.path.join(OUT, seed_name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
