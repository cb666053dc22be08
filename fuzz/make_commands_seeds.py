#!/usr/bin/env python3
"""Writes the seeds of fuzz/commands_fuzz.cpp into fuzz/corpus/commands/,
laid out as the target reads them (see the head of the target): short
scripts of the tag, hero, item, NPC, map, timer, save and screenshot commands, with
plain values, NPC references and edge values.

    python3 fuzz/make_commands_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "commands")

IDS = {
    "wait": 1, "waitforall": 2, "walkhero": 10, "showtextbox": 11, "checktag": 12, "settag": 13,
    "usedoor": 15, "getitem": 17, "deleteitem": 18, "setheroframe": 25, "setnpcframe": 26,
    "camerafollowsnpc": 39, "npcx": 45, "npcy": 46, "walknpc": 52, "teleporttomap": 61,
    "getherostat": 64, "addhero": 66, "deletehero": 67, "swapouthero": 68, "inventory": 82,
    "setherostat": 83, "createnpc": 125, "readgeneral": 147, "writegeneral": 148,
    "saveinslot": 166, "exportglobals": 173, "deletesave": 175, "settimer": 260, "screenshot": 660,
}
# Selector bytes of the edge values 0, 1, -1, 300, 600, 50000, 2^31-1, -2^31.
EDGE = {0: 0, 1: 1, -1: 2, 300: 3, 600: 4, 50000: 5, 2**31 - 1: 6, -2**31: 7}


def value(v):
    if v in EDGE:
        return bytes([EDGE[v]])
    if 0 <= v <= 63:
        return bytes([64 + v])
    if -64 <= v <= -1:
        return bytes([127 - v])
    return bytes([192]) + struct.pack("<i", v)


def call(name, *args):
    out = struct.pack("<H", IDS[name]) + bytes([len(args)])
    for a in args:
        out += value(a)
    return out


def script(*calls):
    return b"".join(calls)


SEEDS = {
    "tags_and_stats": script(call("settag", 5, 1), call("checktag", 5), call("getherostat", 0, 0, 0),
                             call("setherostat", 0, 0, 300, 0), call("getherostat", 0, 0, 1)),
    "items": script(call("getitem", 1, 5), call("inventory", 1), call("deleteitem", 1, 600),
                    call("inventory", -1), call("getitem", 2**31 - 1, -2**31)),
    "npcs": script(call("npcx", 0), call("npcy", -1), call("walknpc", 0, 1, 3), call("setnpcframe", -1, 1),
                   call("createnpc", 1, 3, 3, 2), call("camerafollowsnpc", 0), call("waitforall")),
    "party": script(call("addhero", 1), call("swapouthero", 1), call("deletehero", 0), call("walkhero", 0, 2, 4),
                    call("setheroframe", 0, 1), call("wait", 3)),
    "maps": script(call("teleporttomap", 1, 5, 5), call("usedoor", 0), call("showtextbox", 1), call("wait", 2)),
    "general": script(call("readgeneral", 104), call("writegeneral", 44, -1), call("writegeneral", 0, 50000),
                      call("settimer", 0, 3, 1, 0, -1, 0)),
    "saves": script(call("exportglobals", 1, 0, 600), call("saveinslot", 2), call("deletesave", 2),
                    call("saveinslot", 1000)),
    "screenshots": script(call("screenshot"), call("wait", 1), call("screenshot")),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
