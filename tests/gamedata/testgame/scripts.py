"""The compiled scripts of the game: <archinym>.qsp, assembled with
tests/script/qsasm.py from the sources beside this file, and plotscr.lst
with their names. The script of id 1 is the new-game script (general
word 41), id 2 map 0's autorun script (map word 7), id 3 the script of
menu 0's script item, 4-8 those of map 2 (npcmap.qs): its autorun, the
touch NPC's, the timer's and the boat's on-mount and on-dismount, 9 the
Scribe's on map 0 and 10 the load script (general word 57), both in
saves.qs; 11 the Guide's on map 0 and 12-18 one small script for each
family of the world's commands and 19 a load script that reads back
the Guide's tile, in commands.qs, which also names every
command the scripts use for commands.bin; 20 the Keeper's on map 0, in
keeper.qs."""
import io
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TESTS, "script"))
sys.path.insert(0, os.path.join(TESTS, "storage"))
import qsasm  # noqa: E402
import lumps  # noqa: E402  (tests/storage/lumps.py)

# --newgame: the source of the new-game script; "none" writes no scripts
# and leaves word 41 at 0.
NEWGAME_SOURCES = {"hello": "newgame.qs", "error": "newgame_error.qs"}
NEWGAME_SCRIPT_ID = 1
MAPAUTO_SCRIPT_ID = 2
MAPAUTO_SOURCE = "mapauto.qs"
MENU_SCRIPT_ID = 3
MENU_SCRIPT_SOURCE = "menuscript.qs"
NPCAUTO_SCRIPT_ID, TOUCHED_SCRIPT_ID, RING_SCRIPT_ID, MOUNTED_SCRIPT_ID, DISMOUNTED_SCRIPT_ID = 4, 5, 6, 7, 8
NPCMAP_SOURCE = "npcmap.qs"
SCRIBE_SCRIPT_ID, LOADGAME_SCRIPT_ID = 9, 10
SAVES_SOURCE = "saves.qs"
GUIDE_SCRIPT_ID = 11
# The command families' scripts, by the command file they try.
FAMILY_SCRIPT_IDS = {"control": 12, "party": 13, "items": 14, "npcs": 15, "maps": 16, "heroes": 17, "camera": 18}
# A load or each-step script that reads back the Guide's tile and pass bits.
READBACK_SCRIPT_ID = 19
COMMANDS_SOURCE = "commands.qs"
KEEPER_SCRIPT_ID = 20
KEEPER_SOURCE = "keeper.qs"
# The autorun's last statement, showtextbox(2), as its source writes it.
AUTORUN_BOX = ",\n        cmd(11, 2))"


def sources(game):
    """The source files in order; with quiet_autorun the autorun's text
    without its text box, as the game had it before its boxes."""
    mapauto = os.path.join(HERE, MAPAUTO_SOURCE)
    if game.quiet_autorun:
        with open(mapauto, encoding="latin-1") as f:
            text = f.read()
        if text.count(AUTORUN_BOX) != 1:
            raise ValueError("%s: its last statement is not showtextbox(2)" % MAPAUTO_SOURCE)
        mapauto = io.StringIO(text.replace(AUTORUN_BOX, ")"))
    return [os.path.join(HERE, NEWGAME_SOURCES[game.newgame]), mapauto, os.path.join(HERE, MENU_SCRIPT_SOURCE),
            os.path.join(HERE, NPCMAP_SOURCE), os.path.join(HERE, SAVES_SOURCE), os.path.join(HERE, COMMANDS_SOURCE),
            os.path.join(HERE, KEEPER_SOURCE)]


def qsp_lump(game):
    """The source's scripts and tables as a lumped archive."""
    return b"".join(name.encode("latin-1") + b"\0" + lumps.size_field(len(data)) + data
                    for name, data in qsasm.archive_lumps(sources(game)))


def script_names_lump(game):
    """plotscr.lst, as the editor leaves it beside the archive: the names of
    the named scripts."""
    return dict(qsasm.archive_lumps(sources(game)))["plotscr.lst"]


def dump_qsp(data, ctx):
    """Each lump of the archive by name and size, and each script's code."""
    text = io.StringIO()
    qsasm.dump_data(data, True, text)
    return text.getvalue().splitlines()
