#!/usr/bin/env python3
"""Writes the seeds of fuzz/save_document_fuzz.cpp into
fuzz/corpus/save_document/ (save documents, through the independent RELD
writer tests/storage/reld.py, from the save document's layout tables) and
of fuzz/old_save_fuzz.cpp into fuzz/corpus/old_save/ (old .sav files,
through tests/savegame/oldsav.py).

    python3 fuzz/make_save_seeds.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "tests")
sys.path.insert(0, os.path.join(TESTS, "storage"))
sys.path.insert(0, os.path.join(TESTS, "savegame"))
import oldsav  # noqa: E402
import reld  # noqa: E402
import savedoc  # noqa: E402


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def document(tree):
    return reld.write_document(savedoc.parse(tree.splitlines()), False, [-1, 0])


STATE = """  state
    current_map 0
    caterpillar
      hero 0
        x 80
        y 160
        d 2
      hero 1
        x 60
        y 160
        d 2
      hero 2
        x 40
      hero 3
    random_battle_countdown 30
    camera
      x 0
      y 0
      mode 1
      arg1 2
    gold 500
    playtime
      days 0
      hours 1
      minutes 2
      seconds 3
    textbox
      backdrop 0
    stats
      stat 0
        cap 9999
      stat 11
        cap 100
"""

SCRIPT = """  script
    globals
      global 0
        int 5
      global 31
        int -1234
      global 50000
        int 2147483647
    strings
      string 2
        text "SAVED"
        col 3
        x 10
        y 20
    gameover_script
      id 4
    loadgame_script
      id 5
    suspend
      npcs
      caterpillar
    backdrop 0
"""

BITS = """  tags
    count 16000
    data "\\x00\\xff\\x10\\x80"
  onetime
    count 16000
    data "\\x01\\x02"
"""

PARTY = """  party
    slot 0
      id 0
      name "Hero"
      locked
      stats
        stat 0
          cur 30
          max 40
          base 35
        stat 11
          cur 0
          max 0
          base 1
      lev 3
      lev_gain 1
      exp 120
      exp_next 300
      exp_mult f:1.5
      def_wep 1
      hand
        frame 0
          x 4
          y 5
        frame 1
          x -2
          y 9
      in_battle
        pic 0
        pal -1
      walkabout
        pic 0
        pal -1
      portrait
        pic 1
      spell_lists
        list 0
          spells 0
            spell 0
              attack 2
            spell 23
              attack 0
      level_mp
        lev 0
          val 3
        lev 7
          val 1
      equipment
        equip 0
          item 1
        equip 4
          item 2
      elements
        element 0
          damage f:1.0
        element 1
          damage f:nan
    slot 1
      id 1
      name "Second"
      stats
      lev 1
      lev_gain 0
      exp 0
      exp_next 10
      exp_mult f:0.2
      def_wep 0
      in_battle
        pic 1
        pal 0
      walkabout
        pic 1
        pal 0
      spell_lists
      level_mp
      equipment
"""

REST = """  inventory
    slots
      slot 0
        item 2
        num 5
      slot 7
        item 1
        num 99
      slot 599
        item 0
        num 1
  shops
    shop 0
      slots
        slot 0
          stock 3
        slot 49
          stock -1
  maps
    map 0
      npcs
        npc 0
          x 100
          y 60
          id 1
          d 1
        npc 299
          x 0
          y 0
          id -2
  vehicle
    id 0
    npc 3
    state
      active
      riding
"""


def new_save(*parts, ver=6):
    return "rsav\n  ver %d\n" % ver + "".join(parts)


def document_seeds():
    whole = new_save(STATE, SCRIPT, BITS, PARTY, REST)
    seeds = {
        "whole": whole,
        "state_only": new_save(STATE),
        "script_strings": new_save(STATE, SCRIPT),
        "party": new_save(STATE, PARTY),
        "newer_version": new_save(STATE, SCRIPT, ver=7),
        "vehicle_without_state": new_save(STATE, "  vehicle\n    id 0\n"),
        "maps_before_state": new_save(REST, STATE),
        "huge_counts": new_save(STATE, "  tags\n    count 1099511627776\n    data \"\\x01\"\n"
                                "  onetime\n    count -5\n"),
        "sprite_layer": new_save(STATE, "  slices\n    sprite_layer\n      handle 2000000000\n"
                                 "      children\n        type \"Rectangle\"\n"),
        "not_a_save": "xsav\n  ver 6\n",
        "globals_only": "rsav\n  script\n    globals\n      global 7\n        int 5\n",
    }
    for name, tree in seeds.items():
        write("save_document", name + ".rsav", document(tree))


def old_seeds():
    def sav(ops, slots=1, size=None):
        plan = {"slots": slots, "ops": ops}
        if size is not None:
            plan["size"] = size
        return oldsav.build(plan)

    hero = [["word", 0, "heroes", 0, 1], ["text", 0, "names", 0, 17, "Old Hero"],
            ["words", 0, "stats", 0, [30, 40, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5]]]
    header = [["words", 0, "header", 0, [3, 0, 4, 5, 2]]]
    seeds = {
        "v3_inventory_16bit": sav(header + hero + [["word", 0, "inv_mode", 0, 2],
                                                   ["words", 0, "inv 16bit", 0, [2, 5, 1, 99]],
                                                   ["global", 0, 7, 5], ["global", 0, 3000, -65536]]),
        "v2_inventory_8bit": sav([["words", 0, "header", 0, [2, 0, 1, 1, 0]]] + hero +
                                 [["word", 0, "inv_mode", 0, 0], ["word", 0, "inv 8bit", 0, 0x0503]]),
        "v3_riding": sav(header + hero + [["words", 0, "vstate", 0, [1, 1, 0, 0, 0, -1]],
                                          ["words", 0, "npcl", 0, [100, 60, 1, 2, 0, 0, 0]]]),
        "v3_tags_shops": sav(header + hero + [["bit", 0, "tags", 9, 1], ["words", 0, "stock", 0, [3, 0, 7]],
                                              ["words", 0, "hero lock bits", 0, [1, 0, 0]]]),
        "version4": sav([["word", 0, "header", 0, 4]]),
        "two_slots": sav(header + hero + [["words", 1, "header", 0, [3, 1, 2]], ["word", 1, "heroes", 2, 3]],
                         slots=2),
        "cut_short": sav(header + hero, size=30010),
        "empty": b"",
    }
    for name, data in seeds.items():
        write("old_save", name + ".sav", data)


if __name__ == "__main__":
    document_seeds()
    old_seeds()
