"""The compiled scripts of the game: <archinym>.qsp, assembled with
tests/script/qsasm.py from a source beside this file, and plotscr.lst
with their names. The script of id 1 is the new-game script (general
word 41)."""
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


def source_path(kind):
    return os.path.join(HERE, NEWGAME_SOURCES[kind])


def qsp_lump(game):
    """The source's scripts and tables as a lumped archive."""
    return b"".join(name.encode("latin-1") + b"\0" + lumps.size_field(len(data)) + data
                    for name, data in qsasm.archive_lumps(source_path(game.newgame)))


def script_names_lump(game):
    """plotscr.lst, as the editor leaves it beside the archive: the names of
    the named scripts."""
    return dict(qsasm.archive_lumps(source_path(game.newgame)))["plotscr.lst"]


def dump_qsp(data, ctx):
    """Each lump of the archive by name and size, and each script's code."""
    text = io.StringIO()
    qsasm.dump_data(data, True, text)
    return text.getvalue().splitlines()
