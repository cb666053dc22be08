"""The compiled scripts of the game: <archinym>.qsp, assembled with
tests/script/qsasm.py from the sources beside this file, and plotscr.lst
with their names. The script of id 1 is the new-game script (general
word 41), id 2 map 0's autorun script (map word 7)."""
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


def source_paths(kind):
    return [os.path.join(HERE, NEWGAME_SOURCES[kind]), os.path.join(HERE, MAPAUTO_SOURCE)]


def qsp_lump(game):
    """The source's scripts and tables as a lumped archive."""
    return b"".join(name.encode("latin-1") + b"\0" + lumps.size_field(len(data)) + data
                    for name, data in qsasm.archive_lumps(source_paths(game.newgame)))


def script_names_lump(game):
    """plotscr.lst, as the editor leaves it beside the archive: the names of
    the named scripts."""
    return dict(qsasm.archive_lumps(source_paths(game.newgame)))["plotscr.lst"]


def dump_qsp(data, ctx):
    """Each lump of the archive by name and size, and each script's code."""
    text = io.StringIO()
    qsasm.dump_data(data, True, text)
    return text.getvalue().splitlines()
