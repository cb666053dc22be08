#!/usr/bin/env python3
"""Writes the seeds of fuzz/map_enter_fuzz.cpp into fuzz/corpus/map_enter/:
map 0 of the test game as the builder writes it (with the options the
target builds its game with), and damaged forms of it, laid out as the
target reads them (see the head of the target).

    python3 fuzz/make_map_enter_seeds.py
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILDER = os.path.join(HERE, "..", "tests", "gamedata", "testgame.py")
OPTIONS = ["--maps", "2", "--bitset", "1", "--gen", "102=4", "--gen", "103=8"]
ABSENT = 0xFFFF
DOOR_BLOCK_BYTES = 600
PARTS = ["map", "dox", "d", "p", "e", "t", "n", "l", "z", "state"]

# Walk stretches: arrow (0 up, 1 right, 2 down, 3 left) and ticks held.
UP, RIGHT, DOWN, LEFT = range(4)


def stretch(arrow, ticks):
    return bytes([(arrow & 3) | ((ticks - 1) & 7) << 3])


def stand(ticks):
    return bytes([4 | ((ticks - 1) & 7) << 3])


def seed(parts, walk=b"", door=-1):
    head = struct.pack("<b", door)
    body = b""
    for name in PARTS:
        data = parts.get(name)
        head += struct.pack("<H", ABSENT if data is None else len(data))
        body += data or b""
    return head + body + walk


def write(name, data):
    folder = os.path.join(HERE, "corpus", "map_enter")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def built_parts():
    root = tempfile.mkdtemp(prefix="map_enter_seeds.")
    try:
        folder = os.path.join(root, "demo.rpgdir")
        subprocess.run([sys.executable, BUILDER, "build", folder] + OPTIONS, check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(folder, "archinym.lmp"), "rb") as f:
            archinym = f.read().split(b"\n")[0].strip().decode().lower()

        def lump(name):
            with open(os.path.join(folder, name), "rb") as f:
                return f.read()

        map_record_bytes = struct.unpack("<13h", lump("binsize.bin"))[4]
        parts = {"map": lump(archinym + ".map")[:map_record_bytes],
                 "dox": lump(archinym + ".dox")[:DOOR_BLOCK_BYTES]}
        for letter in "dpetnlz":
            parts[letter] = lump("%s.%s00" % (archinym, letter))
        return parts
    finally:
        shutil.rmtree(root)


def gmap_state(record):
    """The settings as the state file holds them: each word as int32."""
    words = struct.unpack("<%dh" % (len(record) // 2), record)
    return struct.pack("<%di" % len(words), *words)


def npcs_document():
    """Map 0's NPC instances as the current games keep them."""
    sys.path.insert(0, os.path.join(HERE, "..", "tests", "storage"))
    import reld
    N = reld.Node

    def npc(index, ident, x, y, d):
        keys = [N(name.encode(), "int", v, []) for name, v in
                (("id", ident), ("pool", 0), ("x", 20 * x), ("y", 20 * y), ("z", 0), ("d", d))]
        return N(b"npc", "int", index, keys)

    root = N(b"npcs", "null", None, [npc(0, 0, 6, 8, 2), npc(1, 1, 5, 9, 1), npc(299, 0, 2, 2, 0)])
    return reld.write_document(root, False, [-1, 0])


def main():
    parts = built_parts()
    # From the start (4, 8) onto door 0 (7, 9), then standing there.
    to_door = stretch(RIGHT, 8) + stretch(RIGHT, 7) + stretch(DOWN, 5) + stand(8) * 5
    roam = stretch(LEFT, 5) + stretch(UP, 8) + stand(3) + stretch(RIGHT, 8) + stretch(DOWN, 8)
    write("demo_map0", seed(parts, to_door))
    write("demo_map0_roam", seed(parts, roam, door=0))
    state = dict(parts, state=gmap_state(parts["map"]))
    write("demo_map0_state", seed(state, to_door))
    write("state_short", seed(dict(parts, state=state["state"][:-4]), roam))
    write("state_long", seed(dict(parts, state=state["state"] + bytes(4)), roam))
    write("tiles_cut", seed(dict(parts, t=parts["t"][:300]), roam))
    t = bytearray(parts["t"])
    t[7:11] = struct.pack("<HH", 32000, 32000)
    write("tiles_huge_header", seed(dict(parts, t=bytes(t)), roam))
    p = bytearray(parts["p"])
    p[7:9] = struct.pack("<H", 21)
    write("pass_other_size", seed(dict(parts, p=bytes(p)), to_door))
    write("zones_absent", seed(dict(parts, z=None), to_door))
    write("zones_cut", seed(dict(parts, z=parts["z"][:40]), roam))
    write("all_absent", seed({}, roam, door=5))
    # Link 0 from door 0 to map 9, which the game does not have.
    d = bytearray(parts["d"])
    for array, value in ((0, 0), (1, 0), (2, 9), (3, 0), (4, 0)):
        at = 7 + 2 * (200 * array)
        d[at:at + 2] = struct.pack("<h", value)
    write("link_to_missing_map", seed(dict(parts, d=bytes(d)), to_door, door=0))
    # Settings words at their ends: layer count, wrap, the save words.
    m = bytearray(parts["map"])
    for word, value in ((5, 1), (16, 7), (17, 2), (18, 2), (31, 9999), (9, -32768), (10, 15)):
        m[2 * word:2 * word + 2] = struct.pack("<h", value)
    write("settings_extremes", seed(dict(parts, map=bytes(m)), roam + to_door))
    # Onto the harm tile (6, 9), then up and down on the foe tiles below.
    harm = stretch(DOWN, 5) + stretch(RIGHT, 8) + stretch(RIGHT, 2) + stand(5)
    write("harm_tile", seed(parts, harm))
    write("battles", seed(parts, stretch(DOWN, 5) + (stretch(DOWN, 5) + stretch(UP, 5)) * 6))
    wrap = bytearray(parts["map"])
    wrap[10:12] = struct.pack("<h", 1)
    write("wrapping_map", seed(dict(parts, map=bytes(wrap)), stretch(UP, 8) * 8, door=1))
    t = parts["t"]
    layer = t[11:11 + 20 * 15]
    write("layers_16", seed(dict(parts, t=t[:11] + layer * 16), roam))
    write("layers_17", seed(dict(parts, t=t[:11] + layer * 17), roam))
    write("npcs_reld", seed(dict(parts, l=npcs_document()), to_door))
    write("npcs_absent", seed(dict(parts, n=None, l=None), roam))


if __name__ == "__main__":
    main()
