"""One small complete game: which lumps it holds, and the dump of any lump
by its file name."""
import os
import re
from . import general, palettes, font, maps, sprites, battle, text, scripts, npcmap
from .binary import bytes_to_words, read_document, read_dump_form, tree_lines
from .general import CURBINSIZE, LEGACY_BINSIZE


class Game:
    def __init__(self, archinym="demo", version=21, binsize="current", fixbits=None, maps_count=2,
                 records=2, omit=(), palettes=None, bitsets=(1,), newgame="hello", heroes=5, map_size=(20, 15),
                 layers=2, quiet_autorun=False, npc_map=True, other_npcs=True, name=None, about=None,
                 keeper=True):
        self.archinym = archinym
        self.browse = [general.BROWSE[0] if name is None else name, general.BROWSE[1] if about is None else about]
        self.npc_map = npc_map
        self.other_npcs = other_npcs
        self.keeper = keeper
        self.quiet_autorun = quiet_autorun
        self.bitsets = list(bitsets)
        self.newgame = newgame
        self.version = version
        self.binsize = binsize
        self.fixbits = list(general.DEFAULT_FIXBITS if fixbits is None else fixbits)
        self.maps = maps_count
        self.width, self.height = map_size
        self.layers = layers
        self.records = records
        self.omit = set(omit)
        n = records
        self.counts = dict(heroes=heroes, attacks=max(n, battle.ATTACKS), enemies=n, formations=n, palettes16=n, textboxes=max(n, len(text.BOXES)),
                           items=max(n, battle.ITEMS), shops=n, songs=n, masterpalettes=palettes or n, vehicles=1, tagnames=1,
                           menus=len(text.MENUS), menuitems=sum(len(m[3]) for m in text.MENUS))

    def size(self, kind):
        """Record size in bytes of a binsize.bin kind, as this game writes it."""
        return (CURBINSIZE if self.binsize == "current" else LEGACY_BINSIZE)[kind]

    def omitted_by(self, omit, name):
        return name == omit or omit.startswith(".") and name == self.archinym + omit

    def omitted(self, name):
        return any(self.omitted_by(o, name) for o in self.omit)

    def lumps(self):
        a = self.archinym
        out = [("archinym.lmp", general.archinym_lump(self)),
               (a + ".gen", general.gen_lump(self))]
        if self.binsize != "none":
            out.append(("binsize.bin", general.binsize_lump(self)))
        out += [("fixbits.bin", general.fixbits_lump(self)),
                ("general.reld", general.general_reld_lump(self)),
                ("browse.txt", general.browse_lump(self)),
                ("distrib.reld", general.distrib_lump(self)),
                ("palettes.bin", palettes.palettes_lump(self)),
                (a + ".pal", palettes.pal16_lump(self))]
        out += palettes.defpal_lumps(self)
        out += [("uicolors.bin", palettes.uicolors_lump(self)),
                (a + ".fnt", font.font_lump(self))]
        out += maps.lumps(self)
        out += sprites.lumps(self)
        out += [("globalnpcs1.n", maps.npc_definitions(self)),
                ("heroes.reld", battle.heroes_lump(self)),
                ("heroform.reld", battle.heroform_lump(self)),
                (a + ".dt0", battle.dt0_lump(self)),
                (a + ".dt6", battle.dt6_lump(self)),
                ("attack.bin", battle.attack_bin_lump(self)),
                (a + ".dt1", battle.dt1_lump(self)),
                (a + ".for", battle.for_lump(self)),
                (a + ".efs", battle.efs_lump(self)),
                (a + ".itm", battle.itm_lump(self)),
                (a + ".say", text.say_lump(self)),
                (a + ".stt", text.stt_lump(self)),
                ("songdata.bin", text.songdata_lump(self)),
                ("menus.bin", text.menus_lump(self)),
                ("menuitem.bin", text.menuitem_lump(self)),
                (a + ".sho", text.sho_lump(self)),
                (a + ".stf", text.stf_lump(self)),
                (a + ".veh", npcmap.veh_lump(self.counts["vehicles"])),
                (a + ".tmn", text.zero_records(42, self.counts["tagnames"]))]
        if self.newgame != "none":
            out += [(a + ".qsp", scripts.qsp_lump(self)), ("plotscr.lst", scripts.script_names_lump(self))]
        if self.binsize != "current":
            # A game from before these record kinds has no such lumps.
            absent = {general.BINSIZE_KINDS[k] for k in range(13) if LEGACY_BINSIZE[k] == 0}
            out = [(n, d) for n, d in out if n not in absent]
        unknown = [o for o in self.omit if not any(self.omitted_by(o, n) for n, _ in out)]
        if unknown:
            raise KeyError("not a lump of this game: %s" % ", ".join(sorted(unknown)))
        return [(n, d) for n, d in out if not self.omitted(n)]


class DumpContext:
    """Record sizes for a dump: binsize.bin beside the lump, else the sizes
    a game without it has."""

    def __init__(self, folder):
        self.sizes = list(LEGACY_BINSIZE)
        path = os.path.join(folder, "binsize.bin")
        if os.path.isfile(path):
            with open(path, "rb") as f:
                for k, w in enumerate(bytes_to_words(f.read())[:13]):
                    self.sizes[k] = w

    def size(self, kind):
        return self.sizes[kind]


def dump_reld(data, ctx):
    return tree_lines(read_document(data), [])


NAMED = {
    "archinym.lmp": general.dump_archinym, "binsize.bin": general.dump_binsize,
    "fixbits.bin": general.dump_fixbits, "browse.txt": general.dump_browse,
    "palettes.bin": palettes.dump_palettes, "uicolors.bin": palettes.dump_uicolors,
    "songdata.bin": text.dump_songs, "menus.bin": text.dump_menus, "menuitem.bin": text.dump_menuitems,
    "attack.bin": lambda d, c: battle.dump_attacks(d, c, 2),
    "sfxdata.bin": text.dump_words(34), "plotscr.lst": general.dump_script_names,
    "lookup1.bin": general.dump_script_names,
}
EXTENSIONS = {
    "gen": general.dump_gen, "fnt": font.dump_font, "pal": palettes.dump_pal16, "map": maps.dump_map,
    "mn": maps.dump_mapnames, "dox": maps.dump_doors, "tap": maps.dump_tap, "say": text.dump_say,
    "itm": battle.dump_items, "dt6": lambda d, c: battle.dump_attacks(d, c, 1), "dt1": battle.dump_enemies,
    "for": battle.dump_formations, "efs": battle.dump_formation_sets, "sho": text.dump_sho,
    "stf": text.dump_stf, "stt": text.dump_stt, "veh": npcmap.dump_veh, "tmn": text.dump_words(42),
    "til": sprites.dump_til, "mas": palettes.dump_mas, "dt0": lambda d, c: text.dump_words(c.size(10) or 858)(d, c), "reld": dump_reld, "rgfx": dump_reld,
    "qsp": scripts.dump_qsp,
}
PER_MAP = {"t": maps.dump_tilemap, "p": maps.dump_tilemap, "e": maps.dump_tilemap, "n": maps.dump_npcs,
           "l": maps.dump_locations, "d": maps.dump_links, "z": dump_reld}


def dumper_for(name):
    name = name.lower()
    if name in NAMED:
        return NAMED[name]
    if re.fullmatch(r"defpal\d\.bin", name):
        return palettes.dump_defpal
    if re.fullmatch(r"globalnpcs\d+\.n", name):
        return maps.dump_npcs
    ext = name.rsplit(".", 1)[-1] if "." in name else ""
    if ext in EXTENSIONS:
        return EXTENSIONS[ext]
    per_map = re.fullmatch(r"([tpeznld])(\d\d)?", ext)
    if per_map and (per_map.group(2) or re.fullmatch(r"\d+", name.rsplit(".", 1)[0])):
        return PER_MAP[per_map.group(1)]
    return None


def dump_words_form(data, ctx):
    """Any file in the dump form: its header, then every word."""
    head, words = read_dump_form(data)
    return ["header: mark 0x%02X magic 0x%04X zero %d length %d" % head] + \
        ["word %d = %d" % (i, w) for i, w in enumerate(words)] + \
        (["odd last byte 0x%02X" % data[7 + head[3] - 1]] if head[3] % 2 and len(data) >= 7 + head[3] else [])


def dump(path, kind=None):
    """The lines of a lump's dump, or None when the name is not one we know.
    `kind` names the lump the file is read as: a lump name, ".ext" for any
    name with that extension, or "dumpform" for any file in the dump form."""
    if kind == "dumpform":
        fn = dump_words_form
    elif kind is None:
        fn = dumper_for(os.path.basename(path))
    elif kind.startswith("."):
        fn = dumper_for("lump" + kind)
    else:
        fn = dumper_for(kind)
    if fn is None:
        return None
    with open(path, "rb") as f:
        data = f.read()
    return fn(data, DumpContext(os.path.dirname(path) or "."))
