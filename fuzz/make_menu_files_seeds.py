#!/usr/bin/env python3
"""Writes the seeds of fuzz/menu_files_fuzz.cpp into fuzz/corpus/menu_files/:
the test game's two menu files as the builder writes them, each of its
menus loaded and walked, and damaged forms of them, laid out as the target
reads them (see the head of the target).

    python3 fuzz/make_menu_files_seeds.py
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILDER = os.path.join(HERE, "..", "tests", "gamedata", "testgame.py")
ABSENT = 0xFFFF
MENU_SIZE, ITEM_SIZE = 56, 68
NONE, UP, DOWN, USE = range(4)


def step(key, row=0, button=False):
    return bytes([key | (4 if button else 0) | (row & 31) << 3])


def seed(menus, items, gen80, gen81, record, sizes=(MENU_SIZE, ITEM_SIZE), steps=b""):
    head = struct.pack("<hhhHHHH", gen80, gen81, record, sizes[0] & 0xFFFF, sizes[1] & 0xFFFF, len(menus),
                       len(items))
    return head + menus + items + steps


def item(owner, position, kind=0, sub=0, caption=b"", bits=0, tag1=0):
    rec = struct.pack("<hh", owner + 1, len(caption)) + caption.ljust(38, b"\0")
    return rec + struct.pack("<13h", position, kind, sub, tag1, 0, 0, 0, bits, 0, 0, 0, 0, 0)


def built_files():
    root = tempfile.mkdtemp(prefix="menu_files_seeds.")
    try:
        folder = os.path.join(root, "demo.rpgdir")
        subprocess.run([sys.executable, BUILDER, "build", folder], check=True, stdout=subprocess.DEVNULL)
        out = []
        for name in ("menus.bin", "menuitem.bin"):
            with open(os.path.join(folder, name), "rb") as f:
                out.append(f.read())
        return out
    finally:
        shutil.rmtree(root)


def write(name, data):
    folder = os.path.join(HERE, "corpus", "menu_files")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    menus, items = built_files()
    last_menu, last_item = len(menus) // MENU_SIZE - 1, len(items) // ITEM_SIZE - 1
    walk = step(UP) * 3 + step(DOWN) * 5 + step(NONE, 6) + step(NONE, 6, True) + step(NONE, 6) + step(USE)
    drag = step(NONE, 10, True) + step(NONE, 14, True) + step(NONE, 20, True) + step(NONE, 20)
    for record in range(last_menu + 1):
        write("demo_menu%d" % record, seed(menus, items, last_menu, last_item, record, steps=walk))
    write("demo_drag", seed(menus, items, last_menu, last_item, 0, steps=drag))
    # The count of menuitem.bin disagrees with word 81.
    write("item_count_low", seed(menus, items, last_menu, 9, 0, steps=walk))
    write("item_count_high", seed(menus, items, last_menu, 32767, 0))
    # Records outside the menus: above word 80, negative, past the file.
    write("record_above", seed(menus, items, last_menu, last_item, last_menu + 1))
    write("record_negative", seed(menus, items, last_menu, last_item, -1))
    write("record_past_file", seed(menus, items, 100, last_item, 100))
    # Items by position: repeated, a gap, negative and absurd positions.
    odd = (item(0, 1, 0, 0, b"first") + item(0, 1, 0, 0, b"again") + item(0, 3, 1, 10) + item(0, -4, 0, 0, b"neg") +
           item(0, 32767, 0, 0, b"far") + item(0, 0, 2, 0) + item(0, 2, 4, 3, b"", 2))
    write("positions", seed(menus[:MENU_SIZE], odd, 0, 6, 0, steps=walk))
    # Every item hidden (disabled by tag 6 off, hide bit) and none at all.
    hidden = b"".join(item(0, p, 0, 0, b"gone", 1, 7) for p in range(4))
    write("all_hidden", seed(menus[:MENU_SIZE], hidden, 0, 3, 0, steps=walk))
    write("no_items", seed(menus[:MENU_SIZE], b"", 0, 0, 0, steps=walk))
    # Lengths beyond their fields, a name of -1, max rows of 1.
    long_name = struct.pack("<h", 300) + menus[2:26] + struct.pack("<h", 1) + menus[28:MENU_SIZE]
    long_caption = struct.pack("<hh", 1, 200) + items[4:ITEM_SIZE]
    write("lengths", seed(long_name, long_caption, 0, 0, 0, steps=walk))
    write("negative_length", seed(struct.pack("<h", -1) + menus[2:MENU_SIZE], items, 0, last_item, 0))
    # Record sizes: none (binsize.bin left out), zero, short and long.
    write("sizes_absent", seed(menus, items, last_menu, last_item, 0, (ABSENT, ABSENT)))
    write("sizes_zero", seed(menus, items, last_menu, last_item, 0, (0, 0), walk))
    write("sizes_short", seed(menus, items, last_menu, last_item, 1, (20, 30), walk))
    write("sizes_negative", seed(menus, items, last_menu, last_item, 1, (-2, -68), walk))
    write("sizes_long", seed(menus, items, last_menu, last_item, 0, (200, 300), walk))
    # Files cut short: in a record's words, in a caption.
    write("short_menus", seed(menus[:30], items, last_menu, last_item, 0, steps=walk))
    write("short_items", seed(menus, items[:ITEM_SIZE + 10], last_menu, last_item, 0, steps=walk))
    return 0


if __name__ == "__main__":
    sys.exit(main())
