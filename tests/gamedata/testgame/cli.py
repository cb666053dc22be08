"""Command line of the test-game builder."""
import argparse
import os
import re
import sys
from .game import Game, dump
from .general import LAST_BITSET
from .maps import MIN_MAP_WIDTH, MIN_MAP_HEIGHT, MAX_MAP_SIDE, MAX_LAYERS
from . import scripts
from .sprites import FIXTURES
from . import oldforms

STORAGE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "storage")
sys.path.insert(0, STORAGE)
import lumps  # noqa: E402  (tests/storage/lumps.py, our independent archive writer)
sys.path.insert(0, os.path.join(os.path.dirname(STORAGE), "savegame"))
import oldsav  # noqa: E402  (tests/savegame/oldsav.py, the old save file's writer)

USAGE = """testgame.py build RPGDIR [RPG] [options]   write the game as a folder of lumps (and an archive)
testgame.py fixture NAME FILE                write one of the small rgfx documents of sprites.FIXTURES
testgame.py dump LUMP... [--as KIND]        print lumps field by field; KIND reads a file of
                                            another name as a lump name, ".ext" or "dumpform"

options:
  --archinym NAME              lump prefix (default demo)
  --version N                  data format version, gen word 95 (default 21)
  --binsize current|legacy|none
                               current: today's record sizes; legacy: the sizes of a game
                               from before binsize.bin grew, records cut to them and the
                               lumps those games lacked left out; none: as legacy without
                               binsize.bin
  --fixbits LIST               fix bits to set, e.g. 0-11,13-22,24-28 (the default) or none
  --omit LUMP                  leave a lump out (its file name, or .ext for archinym.ext); repeatable
  --maps N                     number of maps (default 3): map 0 the walking party's map with its
                               door to map 1; with 1 map, map 0's door leads nowhere; map 2 the
                               NPCs' map (start there with --gen 104=2 --gen 102=2 --gen 103=9)
  --map-size WxH               every map's size in tiles (default 20x15; 16x10 to 32678x32678)
  --layers N                   tile layers of map 0 (1-16, default 2); map 1 has 3
  --heroes N                   hero definitions (default 5), hero 0 "Tester"; walkabout sets 0-3
  --records N                  records of each definition lump (default 2; text boxes at
                               least the demo's 6)
  --palettes N                 master palettes, each with its UI colours (default: as --records)
  --bitset N                   set general bitset bit N: bits 0-15 are word 101, 16-47 word 177
                               on, 48 and above word 222 on; repeatable; bit 1 (the whole party
                               walks) is always set
  --newgame hello|error|none   the new-game script (word 41) in <archinym>.qsp: hello sets
                               global 7 to 1234 and shows string 1 "HELLO" at (10, 10) (the
                               default), error stops with a script error, none writes no scripts
  --quiet-autorun              map 0's autorun script shows no text box (the game before its
                               menus and boxes were played)
  --no-npc-map                 map 2 a plain map like those after it (the game before its NPCs)
  --no-npcs                    no NPC instances on the maps but the NPCs' map (the game its older
                               play-throughs walk, from before NPCs were shown and moved)
  --no-keeper                  no Keeper on map 0 (the game before its party corner, whose
                               play-throughs walk where the Keeper stands)
  --mixed-case                 every lump under a mixed-case name (Archinym.LMP, Demo.GEN, 100.T),
                               as a game made where names have no case
  --name TEXT                  the game's long name, record 0 of browse.txt (at most 38 bytes)
  --about TEXT                 the line about it, record 1 of browse.txt (at most 38 bytes)
  --oldsave                    also write an old save file of version 2 beside the game
                               (<name>.sav, the name the game's file's without its extension):
                               slot 0 on map 0 at (5, 7) facing north, heroes 0 and 1, 321
                               money, tag 11 on, global 12 = 345, general word 57 as the game's

old and damaged forms, for the upgrade:
  --gen WORD=VALUE             set a general word; repeatable
  --extra LUMP:N               append N bytes 0x11 to a lump; repeatable
  --empty LUMP                 make a lump empty; repeatable
  --mxs PAGES                  backdrops in the old .mxs lump instead of backdrops.rgfx
  --pt RECORDS                 sprite types 0-8 in the old 4-bit lumps .pt0-.pt8 instead of
                               their rgfx documents, RECORDS sets each with default palettes
  --fill LUMP:BYTE             every byte of a lump set to BYTE; repeatable
  --set-word LUMP:INDEX=VALUE  one 16-bit word of a lump (from its start; bN: at byte N), the
                               lump made when missing; repeatable
  --text LUMP=TEXT             a lump holding TEXT ("\\n" a line end), made when missing
  --dor                        the old doors lump .dor
  --old-pal used|zero          .pal in its old dump form (palettes 0 and 2 used, or none)
  --tile158                    tiles 158, 157, 206 in layer 0 and 158 in layer 1 of every map
  --editor-revision N          general.reld names an editor of that branch revision
  --uicolors-records N         UI colours in uicolors.bin alone, for palettes 0 to N - 1
  --password TEXT              the edit password, stored in --password-form pw2|pw3|old
"""


def bit_list(text):
    if text in ("", "none"):
        return []
    bits = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        bits += range(int(lo), int(hi or lo) + 1)
    return bits


def map_size(text):
    w, x, h = text.partition("x")
    if not x or not w.isdigit() or not h.isdigit():
        raise argparse.ArgumentTypeError("WxH, e.g. 20x15")
    return int(w), int(h)


def mixed_case(name):
    """The name's first letter upper case, its extension all upper case."""
    base, dot, ext = name.rpartition(".")
    if not dot:
        base, ext = name, ""
    return base[:1].upper() + base[1:] + dot + ext.upper()


def browse_text_fits(text):
    """browse.txt keeps 38 Latin-1 bytes a record: a longer text would be cut
    unseen."""
    if text is None:
        return True
    try:
        return len(text.encode("latin-1")) <= 38
    except UnicodeEncodeError:
        return False


def parse(argv):
    p = argparse.ArgumentParser(usage=USAGE, add_help=True)
    p.add_argument("command", choices=["build", "dump", "fixture"])
    p.add_argument("paths", nargs="+")
    p.add_argument("--archinym", default="demo")
    p.add_argument("--version", type=int, default=21)
    p.add_argument("--binsize", choices=["current", "legacy", "none"], default="current")
    p.add_argument("--fixbits", type=bit_list, default=None)
    p.add_argument("--omit", action="append", default=[])
    p.add_argument("--maps", type=int, default=3)
    p.add_argument("--map-size", type=map_size, default=(20, 15))
    p.add_argument("--layers", type=int, default=2)
    p.add_argument("--heroes", type=int, default=5)
    p.add_argument("--records", type=int, default=2)
    p.add_argument("--palettes", type=int, default=None)
    p.add_argument("--bitset", type=int, action="append", default=[1])
    p.add_argument("--newgame", choices=sorted(scripts.NEWGAME_SOURCES) + ["none"], default="hello")
    p.add_argument("--quiet-autorun", action="store_true")
    p.add_argument("--no-npc-map", action="store_true")
    p.add_argument("--no-npcs", action="store_true")
    p.add_argument("--no-keeper", action="store_true")
    p.add_argument("--mixed-case", action="store_true")
    p.add_argument("--name", default=None)
    p.add_argument("--about", default=None)
    p.add_argument("--oldsave", action="store_true")
    p.add_argument("--as", dest="kind", default=None)
    oldforms.add_options(p)
    return p.parse_args(argv)


def build(args):
    # The player lower-cases the archinym and takes only a plain name, so
    # anything else would name lumps outside the folder or never be found.
    if not re.fullmatch(r"[a-z0-9_-]{1,40}", args.archinym):
        sys.stderr.write("--archinym takes 1-40 lower-case letters, digits, '_' or '-'\n")
        return 2
    if args.maps < 1 or args.records < 1 or (args.palettes or 1) < 1 or any(b < 0 or b > 255 for b in args.fixbits or []):
        sys.stderr.write("--maps, --records and --palettes take 1 or more, fix bits 0-255\n")
        return 2
    if any(b < 0 or b > LAST_BITSET for b in args.bitset):
        sys.stderr.write("--bitset takes 0-%d\n" % LAST_BITSET)
        return 2
    w, h = args.map_size
    if not (MIN_MAP_WIDTH <= w <= MAX_MAP_SIDE and MIN_MAP_HEIGHT <= h <= MAX_MAP_SIDE):
        sys.stderr.write("--map-size takes %dx%d to %dx%d\n" % (MIN_MAP_WIDTH, MIN_MAP_HEIGHT, MAX_MAP_SIDE,
                                                                MAX_MAP_SIDE))
        return 2
    if not all(browse_text_fits(t) for t in (args.name, args.about)):
        sys.stderr.write("--name and --about take at most 38 Latin-1 characters\n")
        return 2
    if not 1 <= args.layers <= MAX_LAYERS or args.heroes < 1:
        sys.stderr.write("--layers takes 1-%d, --heroes 1 or more\n" % MAX_LAYERS)
        return 2
    game = Game(args.archinym, args.version, args.binsize, args.fixbits, args.maps, args.records, args.omit,
                args.palettes, args.bitset, args.newgame, args.heroes, args.map_size, args.layers,
                args.quiet_autorun, not args.no_npc_map, not args.no_npcs, args.name, args.about,
                keeper=not args.no_keeper)
    try:
        written = oldforms.apply(args, game.lumps())
    except KeyError as e:
        sys.stderr.write("%s\n" % e.args[0])
        return 2
    folder = args.paths[0]
    # Files already in the folder are left alone: only our lumps are written.
    os.makedirs(folder, exist_ok=True)
    pairs = []
    if args.mixed_case:
        written = [(mixed_case(name), data) for name, data in written]
    for name, data in written:
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        pairs += [name, path]
    if args.oldsave:
        write_old_save(args.paths[-1])
    if len(args.paths) > 1:
        return lumps.main([args.paths[1]] + pairs)
    return 0


# Slot 0 of the old save: a version that loads, the leader's place in
# pixels, two heroes with 30 HP and a little of what a load must carry.
# The file keeps general word 57, the load script, as the game has it.
OLD_SAVE_PLAN = {"slots": 1, "ops": [
    ["words", 0, "header", 0, [2, 0, 100, 140, 0]],
    ["word", 0, "gen", 57, scripts.LOADGAME_SCRIPT_ID],
    ["text", 0, "header", 9, 25, "321"],
    ["word", 0, "heroes", 0, 1], ["word", 0, "heroes", 1, 2],
    ["word", 0, "stats", 0, 30], ["word", 0, "stats", 14, 30],
    ["word", 0, "stats", 28, 30], ["word", 0, "stats", 28 + 14, 30],
    ["bit", 0, "tags", 11, 1],
    ["global", 0, 12, 345]]}


def write_old_save(game_path):
    """<folder of the game>/<its name>.sav, where the player looks for it."""
    path = os.path.normpath(os.path.abspath(game_path))
    name = os.path.splitext(os.path.basename(path))[0]
    with open(os.path.join(os.path.dirname(path), name + ".sav"), "wb") as f:
        f.write(oldsav.build(OLD_SAVE_PLAN))


def main(argv):
    args = parse(argv)
    if args.command == "build":
        return build(args)
    if args.command == "fixture":
        if len(args.paths) != 2 or args.paths[0] not in FIXTURES:
            sys.stderr.write("fixture takes a name (%s) and a file\n" % ", ".join(sorted(FIXTURES)))
            return 2
        with open(args.paths[1], "wb") as f:
            f.write(FIXTURES[args.paths[0]]())
        return 0
    status = 0
    for path in args.paths:
        lines = dump(path, args.kind)
        if lines is None:
            sys.stderr.write("%s: not a lump this builder knows\n" % path)
            status = 1
            continue
        sys.stdout.write("\n".join(lines) + "\n")
    return status
