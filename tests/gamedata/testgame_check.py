#!/usr/bin/env python3
"""Checks the test-game builder against the lump layouts: the archive holds
the folder's bytes, every lump dumps, lengths and counts agree with the
general words, and each option changes what it says it changes.

Run by ctest; standard library only, plus cmp."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BUILDER = os.path.join(HERE, "testgame.py")
LUMPS = os.path.join(os.path.dirname(HERE), "storage", "lumps.py")
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "storage"))
import reld  # noqa: E402

CURRENT = [616, 84, 32, 34, 760, 56, 68, 126, 422, 38, 858, 744, 480]
LEGACY = [0, 64, 0, 0, 40, 0, 0, 0, 400, 30, 636, 320, 200]
# Text boxes 0-6: the demo's boxes, however few records the other lumps get.
DEMO_BOXES = 7


def run(*args):
    return subprocess.run([sys.executable] + list(args), capture_output=True, check=False)


def unlump(path):
    with open(path, "rb") as f:
        return lump_bytes(f.read())


def lump_bytes(data):
    """The (name, data) entries of a lumped archive: name, 0, size as two
    16-bit halves high half first, data."""
    pos, out = 0, []
    while pos < len(data):
        end = data.index(b"\0", pos)
        name = data[pos:end].decode("latin-1")
        high, low = struct.unpack_from("<HH", data, end + 1)
        size = high << 16 | low
        out.append((name, data[end + 5:end + 5 + size]))
        pos = end + 5 + size
        if pos > len(data):
            raise ValueError("lump %s runs past the end" % name)
    return out


def gen_of(folder, arch="demo"):
    with open(os.path.join(folder, arch + ".gen"), "rb") as f:
        data = f.read()
    assert data[:7] == bytes([0xFD, 0x99, 0x99, 0, 0, 0xE8, 0x03]), data[:7]
    return list(struct.unpack("<500h", data[7:1007]))


def script_tree(data):
    """A compiled script's code as a nested tuple (kind, id, args...), and
    its string table as a list of texts by offset. Header: int16 length,
    int16 variables, int16 arguments, int16 format, int32 string-table
    offset; 32-bit code words; every node kind, id, argument count and the
    arguments' word offsets; the table's texts a length word and the bytes
    four to a word."""
    head, _, _, fmt, table = struct.unpack_from("<hhhhi", data, 0)
    assert fmt == 3, fmt
    words = list(struct.unpack("<%di" % ((len(data) - head) // 4), data[head:]))

    def at(i):
        kind, nid, argc = words[i:i + 3]
        if kind == 1:
            return nid
        return (kind, nid) + tuple(at(a) for a in words[i + 3:i + 3 + argc])

    def text(offset):
        base = (table - head) // 4 + offset
        n = words[base]
        raw = b"".join(struct.pack("<i", w) for w in words[base + 1:base + 1 + (n + 3) // 4])
        return raw[:n]
    return at(0), text


class Built(unittest.TestCase):
    """A game built once with the given options, in a temporary folder."""
    options = []

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = os.path.join(cls.tmp.name, "game.rpgdir")
        cls.rpg = os.path.join(cls.tmp.name, "game.rpg")
        r = run(BUILDER, "build", cls.dir, cls.rpg, *cls.options)
        if r.returncode != 0:
            raise AssertionError(r.stderr.decode())
        cls.names = sorted(os.listdir(cls.dir))
        cls.gen = gen_of(cls.dir)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def size(self, name):
        return os.path.getsize(os.path.join(self.dir, name))

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()


class DefaultGame(Built):
    def test_archive_unlumps_to_the_folder(self):
        lumps = unlump(self.rpg)
        self.assertEqual(sorted(n for n, _ in lumps), self.names)
        out = os.path.join(self.tmp.name, "unlumped")
        os.mkdir(out)
        for name, data in lumps:
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
            r = subprocess.run(["cmp", os.path.join(out, name), os.path.join(self.dir, name)], capture_output=True)
            self.assertEqual(r.returncode, 0, r.stdout.decode())
        again = os.path.join(self.tmp.name, "again.rpg")
        args = [again]
        for name, _ in lumps:
            args += [name, os.path.join(self.dir, name)]
        self.assertEqual(run(LUMPS, *args).returncode, 0)
        self.assertEqual(subprocess.run(["cmp", again, self.rpg]).returncode, 0)

    def test_dump_reads_a_file_of_another_name_as_told(self):
        path = os.path.join(self.tmp.name, "copy.tmp")
        with open(path, "wb") as f:
            f.write(self.read("demo.gen")[:9] + bytes([0x34, 0x12]))
        by_name = run(BUILDER, "dump", os.path.join(self.dir, "demo.gen")).stdout.splitlines()
        for kind in [".gen", "demo.gen"]:
            lines = run(BUILDER, "dump", path, "--as", kind).stdout.splitlines()
            self.assertEqual(lines[1], by_name[1])
        lines = run(BUILDER, "dump", path, "--as", "dumpform").stdout.splitlines()
        self.assertEqual(lines, [b"header: mark 0xFD magic 0x9999 zero 0 length 1000", b"word 0 = 2",
                                 b"word 1 = 4660"])
        self.assertEqual(run(BUILDER, "dump", path).returncode, 1)

    def test_every_lump_dumps(self):
        for name in self.names:
            with self.subTest(name):
                r = run(BUILDER, "dump", os.path.join(self.dir, name))
                self.assertEqual(r.returncode, 0, r.stderr.decode())
                self.assertTrue(r.stdout.strip())

    def test_the_lumps_a_game_needs_are_there(self):
        needed = ["archinym.lmp", "demo.gen", "binsize.bin", "fixbits.bin", "palettes.bin", "demo.pal",
                  "demo.fnt", "demo.map", "demo.t00", "demo.p00", "demo.e00", "demo.l00", "demo.n00",
                  "demo.d00", "demo.z00", "tilesets.rgfx", "walkabouts.rgfx", "heroes.reld", "demo.say",
                  "attack.bin", "songdata.bin", "menus.bin", "menuitem.bin", "demo.stf", "demo.veh",
                  "uicolors.bin", "demo.dt1", "demo.for", "demo.itm", "demo.tmn", "demo.dt6", "demo.sho",
                  "demo.dox", "demo.mn", "general.reld", "heroes.rgfx", "enemies.rgfx"]
        self.assertEqual([n for n in needed if n not in self.names], [])

    def test_bookkeeping_lumps(self):
        self.assertEqual(self.read("archinym.lmp").split(b"\n")[0], b"demo")
        self.assertEqual(list(struct.unpack("<13h", self.read("binsize.bin"))), CURRENT)
        bits = self.read("fixbits.bin")
        set_bits = [n for n in range(8 * len(bits)) if bits[n // 8] >> (n % 8) & 1]
        self.assertEqual(set_bits, list(range(0, 12)) + list(range(13, 23)) + list(range(24, 29)))
        g = self.gen
        for word, value in [(0, 2), (5, 257), (30, 3), (35, 4), (69, 10), (190, 3), (102, 4), (103, 8), (87, 99), (89, 16), (95, 21), (100, 1), (186, 7), (187, 14),
                            (188, 20), (189, 20), (191, 99), (193, 99), (194, 320), (195, 200), (198, 55),
                            (206, 0), (207, 0), (208, 8), (209, 5), (211, 50), (212, 75), (226, 1)]:
            self.assertEqual(g[word], value, "gen word %d" % word)
        # Bitset 1: the whole party walks.
        self.assertEqual(g[101] & 0xFFFF, 1 << 1)

    def test_counts_agree_with_lump_lengths(self):
        # (gen word of the last record, lump, record size, header bytes)
        for word, name, size, header in [
                (34, "demo.dt6", 80, 0), (34, "attack.bin", 616, 0),
                (36, "demo.dt1", 744, 0), (37, "demo.for", 80, 0), (38, "demo.pal", 16, 16),
                (39, "demo.say", 422, 0), (55, "demo.veh", 80, 0), (56, "demo.tmn", 42, 0),
                (79, "palettes.bin", 768, 4), (79, "uicolors.bin", 126, 0), (80, "menus.bin", 56, 0),
                (81, "menuitem.bin", 68, 0), (82, "demo.itm", 480, 0), (97, "demo.sho", 40, 0),
                (97, "demo.stf", 84 * 50, 0), (172, "songdata.bin", 32, 0), (0, "demo.map", 760, 0),
                (0, "demo.mn", 80, 0), (0, "demo.dox", 600, 0)]:
            with self.subTest(name):
                body = self.size(name) - header
                self.assertEqual(body % size, 0)
                self.assertEqual(body // size - 1, self.gen[word])
        heroes = reld.read_document(self.read("heroes.reld"))
        self.assertEqual(heroes.name, b"heroes")
        self.assertEqual([h.value for h in heroes.children if h.name == b"hero"], list(range(self.gen[35] + 1)))

    def test_map_lumps(self):
        for name, layers in [("demo.t00", 2), ("demo.p00", 1), ("demo.e00", 1)]:
            with self.subTest(name):
                data = self.read(name)
                self.assertEqual(struct.unpack_from("<hh", data, 7), (20, 15))
                self.assertEqual(len(data), 11 + layers * 300)
        self.assertEqual(self.size("demo.n00"), 7 + 36 * 38)
        self.assertEqual(self.size("demo.l00"), 3607)
        links = self.read("demo.d00")
        self.assertEqual(links[:7], bytes([0xFD, 0x99, 0x99, 0, 0, 0xD0, 0x07]))
        self.assertEqual(len(links), 2007)
        l00 = struct.unpack("<1800h", self.read("demo.l00")[7:])
        npc = [i for i in range(300) if l00[600 + i]]
        # The NPC by the start, then the Scribe, the save point, the Guide
        # and the Keeper.
        self.assertEqual(npc, [0, 1, 2, 3, 4])
        self.assertEqual([(l00[i], l00[300 + i] - 1, l00[600 + i]) for i in npc],
                         [(5, 5, 1), (17, 7, 2), (16, 6, 3), (3, 6, 4), (4, 7, 5)])
        defs = (self.size("demo.n00") - 7) // 38
        self.assertLessEqual(max(l00[600 + i] for i in npc), defs)
        dox = struct.unpack("<300h", self.read("demo.dox")[:600])
        used = [d for d in range(100) if dox[200 + d] & 1]
        froms = struct.unpack("<200h", links[7:407])
        self.assertTrue(used and all(f in used for f in froms if f != -1))
        zones = reld.read_document(self.read("demo.z00"))
        self.assertEqual([c.name for c in zones.children], [b"w", b"h", b"zones", b"rows"])
        # One "y" for every row of the map, rows without a zone included.
        self.assertEqual([(r.name, r.value) for r in zones.children[3].children], [(b"y", y) for y in range(15)])
        for row in zones.children[3].children:
            for zone in row.children:
                runs = zone.children[0].value
                self.assertLessEqual(sum(runs), 20, "row %d" % row.value)

    def test_palettes_and_font(self):
        data = self.read("palettes.bin")
        self.assertEqual(struct.unpack_from("<hh", data, 0), (4, 768))
        pal = self.read("demo.pal")
        self.assertEqual(struct.unpack_from("<hh", pal, 0), (4444, self.gen[38]))
        font = self.read("demo.fnt")
        self.assertEqual(font[:7], bytes([0xFD, 0x99, 0x99, 0, 0, 0x00, 0x08]))
        self.assertEqual(len(font), 2055)
        glyph_a = font[7 + 8 * ord("A"):7 + 8 * ord("A") + 8]
        self.assertTrue(any(glyph_a) and glyph_a != font[7 + 8 * ord("B"):7 + 8 * ord("B") + 8])
        self.assertEqual(font[7 + 8 * 32:7 + 8 * 33], bytes(8))

    def test_rgfx_sprite_sets(self):
        # file, type's frame width, height and frame count
        for name, w, h, frames in [("heroes.rgfx", 32, 40, 8), ("walkabouts.rgfx", 20, 20, 8),
                                   ("enemies.rgfx", 34, 34, 1), ("weapons.rgfx", 24, 24, 2),
                                   ("attacks.rgfx", 50, 50, 3), ("boxborders.rgfx", 16, 16, 16),
                                   ("portraits.rgfx", 50, 50, 1), ("backdrops.rgfx", 320, 200, 1),
                                   ("tilesets.rgfx", 320, 200, 1)]:
            with self.subTest(name):
                root = reld.read_document(self.read(name))
                self.assertEqual(root.name, b"rgfx")
                kids = {c.name: c for c in root.children}
                self.assertLessEqual(kids[b"version"].value, 1)
                sets = kids[b"spritesets"].children
                # one set of each old enemy size, one walkabout set a hero
                self.assertEqual(len(sets), {"enemies.rgfx": 3, "walkabouts.rgfx": 4}.get(name, 1))
                fs = {c.name: c for c in sets[0].children}[b"frameset"]
                fields = {c.name: c.value for c in fs.children if c.name != b"frame"}
                self.assertEqual((fields[b"w"], fields[b"h"], fields[b"format"], fields[b"bits"]), (w, h, 0, 8))
                images = [f for f in fs.children if f.name == b"frame"]
                self.assertEqual(len(images), frames)
                ids = [f.children[0].value for f in images]
                self.assertEqual(ids, sorted(set(ids)))
                for f in images:
                    self.assertEqual(len(f.children[1].value), w * h)
                    self.assertTrue(any(f.children[1].value))

    def test_text_box_layout(self):
        data = self.read("demo.say")
        box = data[422:844]
        self.assertTrue(box[:38].rstrip(b"\0"))
        self.assertEqual((box[304], box[347], box[366], box[348] >> 7), (0, 0, 0, 0))
        self.assertEqual(struct.unpack_from("<h", box, 2 * 202)[0], -1)
        self.assertEqual(box[348] & 1, 1, "has_choices")
        self.assertTrue(box[349:364].rstrip(b"\0") and box[367:382].rstrip(b"\0"))

    def test_title_text_author_address_and_new_game_script(self):
        root = reld.read_document(self.read("general.reld"))
        title = [c for c in root.children if c.name == b"title_options"][0]
        self.assertEqual([(c.name, c.value) for c in title.children], [(b"titletext", b"DEMO")])
        distrib = {c.name: c.value for c in reld.read_document(self.read("distrib.reld")).children}
        self.assertEqual(distrib[b"email"], b"author@example.org")
        self.assertEqual(self.gen[41], 1)
        lumps = dict(lump_bytes(self.read("demo.qsp")))
        self.assertEqual(sorted(lumps), sorted(["%d.qsx" % i for i in range(1, 21)]) +
                         ["commands.bin", "plotscr.lst", "qs"])
        self.assertEqual(lumps["qs"].split(b"\n")[0], b"QuillSpindle")
        self.assertEqual(lumps["plotscr.lst"], self.read("plotscr.lst"))
        names = lumps["plotscr.lst"]
        self.assertEqual(len(names), 20 * 40)
        for k, (want_id, want_name) in enumerate([(1, b"newgame"), (2, b"mapauto"), (3, b"menuscript"),
                                                  (4, b"npcauto"), (5, b"touched"), (6, b"ring"),
                                                  (7, b"mounted"), (8, b"dismounted")]):
            sid, length = struct.unpack_from("<hh", names, 40 * k)
            self.assertEqual((sid, names[40 * k + 4:40 * k + 4 + length]), (want_id, want_name))
        tree, text = script_tree(lumps["1.qsx"])
        # do(writeglobal 7 1234, $1 = "HELLO", positionstring 1 10 10, setstringbit 1 0 1)
        self.assertEqual(tree[:2], (2, 0))
        calls = tree[2:]
        self.assertEqual([c[:2] for c in calls], [(6, 115), (6, 251), (6, 220), (6, 221)])
        self.assertEqual(calls[0][2:], (7, 1234))
        self.assertEqual((calls[1][2], text(calls[1][3])), (1, b"HELLO"))
        self.assertEqual(calls[2][2:], (1, 10, 10))
        self.assertEqual(calls[3][2:], (1, 0, 1))

    def test_ui_colours_agree_in_both_stores(self):
        rec = struct.unpack("<63h", self.read("uicolors.bin")[:126])
        # colours 0-17, then (bgcol, edgecol) of box style 0, then borders
        self.assertEqual(rec[:18], (0, 144, 80, 110, 240, 102, 144, 244, 215, 242, 67, 212, 215, 240, 0, 220, 110, 16))
        self.assertEqual(rec[18:20], (242, 40))
        root = reld.read_document(self.read("general.reld"))
        self.assertEqual(root.name, b"general_data")
        uic = [c for c in root.children if c.name == b"uicolors"][0]
        palettes = [f for f in uic.children if f.name == b"forpalette"]
        self.assertEqual([f.value for f in palettes], list(range(self.gen[79] + 1)))
        look = {c.value: c.children[0].value for c in palettes[0].children if c.name == b"uilook"}
        self.assertEqual(sorted(look), list(range(54)))
        self.assertEqual(tuple(look[n] for n in range(18)), rec[:18])
        self.assertEqual((look[18], look[26], look[38]), (look[5], look[5], look[13]))
        boxes = [c for c in palettes[0].children if c.name == b"boxlook"]
        style0 = {c.name: c.value for c in boxes[0].children}
        self.assertEqual((style0[b"bgcol"], style0[b"edgecol"]), rec[18:20])
        pal = self.read("palettes.bin")
        rgb = lambda i: pal[4 + 3 * i:7 + 3 * i].hex().upper()  # noqa: E731
        self.assertEqual((rgb(look[1]), rgb(look[3]), rgb(look[40]), rgb(look[37])),
                         ("A19CB0", "FFFC62", "FF5757", "8C8C8C"))


def map_records(data):
    """The .map lump's records as lists of 380 words (760 bytes each)."""
    assert len(data) % 760 == 0, len(data)
    return [list(struct.unpack_from("<380h", data, 760 * m)) for m in range(len(data) // 760)]


def doors_of(data, m):
    """{door: (x, y)} of map m's .dox block: 100 x, 100 y + 1, 100 bit words
    (bit 0: the door exists)."""
    w = struct.unpack_from("<300h", data, 600 * m)
    return {d: (w[d], w[100 + d] - 1) for d in range(100) if w[200 + d] & 1}


def links_of(data):
    """The used door links of a "d" lump: dump header, then five columns of
    200 words (from door, to door, to map, tag a, tag b); from -1 unused."""
    assert data[:7] == bytes([0xFD, 0x99, 0x99, 0, 0, 0xD0, 0x07]), data[:7]
    cols = [struct.unpack_from("<200h", data, 7 + 400 * c) for c in range(5)]
    return [tuple(c[i] for c in cols) for i in range(200) if cols[0][i] != -1]


def tile_layers(data):
    """(width, height, [layer bytes]) of a tile map file: 7 zero bytes, width
    and height as 16-bit words, then the layers row by row."""
    assert data[:7] == bytes(7)
    w, h = struct.unpack_from("<hh", data, 7)
    assert (len(data) - 11) % (w * h) == 0
    return w, h, [data[11 + k * w * h:11 + (k + 1) * w * h] for k in range((len(data) - 11) // (w * h))]


def zones_at(data, x, y):
    """The zone ids of a tile in a "z" document, from the spans of its row:
    run lengths from column 0, outside first."""
    root = reld.read_document(data)
    rows = [c for c in root.children if c.name == b"rows"][0]
    found = []
    for row in rows.children:
        if row.value != y:
            continue
        for zone in row.children:
            col, inside = 0, False
            for run in zone.children[0].value:
                if inside and col <= x < col + run:
                    found.append(zone.value)
                col, inside = col + run, not inside
    return found


class WalkingGame(Built):
    """The two maps the walking party plays on, read from the lump layouts."""

    def test_map_words(self):
        recs = map_records(self.read("demo.map"))
        self.assertEqual(len(recs), 3)
        for m, words in [(0, {1: 1, 4: 0, 7: 2, 9: 7, 10: 4, 17: 1, 18: 1, 31: 0}),
                         (1, {1: 2, 4: 40, 7: 0, 9: 0, 10: 0, 17: 0, 18: 0, 31: 2})]:
            for word, value in words.items():
                self.assertEqual(recs[m][word], value, "map %d word %d" % (m, word))

    def test_doors_and_links(self):
        dox = self.read("demo.dox")
        self.assertEqual(len(dox), 3 * 600)
        self.assertEqual(doors_of(dox, 0), {0: (7, 9)})
        self.assertEqual(doors_of(dox, 1), {1: (9, 6), 2: (3, 3)})
        # In order: tag 5 off leads to door 2, tag 5 on to door 1, else door 2.
        self.assertEqual(links_of(self.read("demo.d00")), [(0, 2, 1, -5, 0), (0, 1, 1, 5, 0), (0, 2, 1, 0, 0)])
        self.assertEqual(links_of(self.read("demo.d01")), [(1, 0, 0, 0, 0)])
        for m, name in [(0, "demo.t00"), (1, "demo.t01")]:
            w, _, layers = tile_layers(self.read(name))
            for x, y in doors_of(dox, m).values():
                self.assertEqual(layers[0][y * w + x], 5, "door tile of map %d at %d,%d" % (m, x, y))

    def test_layers_walls_harm_and_foes(self):
        w, h, layers = tile_layers(self.read("demo.t00"))
        self.assertEqual((w, h, len(layers)), (20, 15, 2))
        self.assertEqual(len(tile_layers(self.read("demo.t01"))[2]), 3)
        _, _, (passmap,) = tile_layers(self.read("demo.p00"))
        at = lambda x, y: passmap[y * w + x]  # noqa: E731
        self.assertEqual(at(7, 8), 2, "east wall")
        self.assertEqual(at(6, 9), 64, "harm tile")
        self.assertEqual((at(0, 8), at(19, 0), at(4, 8), at(7, 9)), (15, 15, 0, 0))
        _, _, (foes,) = tile_layers(self.read("demo.e00"))
        self.assertEqual({(i % w, i // w) for i, f in enumerate(foes) if f},
                         {(x, y) for x in range(2, 6) for y in range(9, 13)})
        self.assertEqual(set(foes), {0, 1})
        efs = struct.unpack("<25h", self.read("demo.efs")[:50])
        self.assertEqual(efs[0], 20)
        self.assertTrue(0 < efs[1] <= self.gen[37] + 1, "set 1 holds a formation that exists")

    def test_zones_of_both_maps(self):
        for name in ["demo.z00", "demo.z01"]:
            with self.subTest(name):
                self.assertEqual(zones_at(self.read(name), 9, 6), [2])
                self.assertEqual(zones_at(self.read(name), 3, 3), [1])
                self.assertEqual(zones_at(self.read(name), 14, 6), [])

    def test_heroes_and_their_walkabouts(self):
        heroes = [h for h in reld.read_document(self.read("heroes.reld")).children if h.name == b"hero"]
        self.assertEqual(len(heroes), 5)
        first = {c.name: c for c in heroes[0].children}
        self.assertEqual(first[b"name"].value, b"Tester")
        pics = []
        for hero in heroes:
            look = {c.name: c for c in hero.children}[b"appearance"]
            walk = {c.name: c for c in look.children}[b"walkabout"]
            pics.append({c.name: c.value for c in walk.children}[b"pic"])
        self.assertEqual(pics, [0, 1, 2, 3, 0])
        root = reld.read_document(self.read("walkabouts.rgfx"))
        sets = {c.name: c for c in root.children}[b"spritesets"].children
        first_frames = []
        for s in sets:
            fs = {c.name: c for c in s.children}[b"frameset"]
            first_frames.append([f for f in fs.children if f.name == b"frame"][0].children[1].value)
        self.assertEqual(len(set(first_frames)), 4, "four walkabout sets told apart")
        self.assertEqual(len(self.read("defpal4.bin")), 2 * 4)

    def test_map_autorun_script(self):
        cmd = lambda n, *a: (6, n) + a  # noqa: E731
        first = (2, 5, cmd(66, 1), cmd(66, 2), cmd(66, 3), cmd(98, 3, 3, 7), cmd(100, 12, 3, 15), cmd(13, 6, 1))
        later = (2, 6, cmd(115, 20, cmd(97, 3, 3)), cmd(115, 21, cmd(99, 12, 3)))
        before_boxes = (2, 0, (2, 4, cmd(12, -6), first, later), cmd(13, 5, 1))
        # The demo's autorun ends showing box 2; --quiet-autorun gives the
        # script the game had before, byte for byte the same tree.
        for options, want in [([], before_boxes + (cmd(11, 2),)), (["--quiet-autorun"], before_boxes)]:
            with self.subTest(options=options):
                folder = self.build_with(options)
                with open(os.path.join(folder, "demo.qsp"), "rb") as f:
                    lumps = dict(lump_bytes(f.read()))
                self.assertEqual(script_tree(lumps["2.qsx"])[0], want)

    def build_with(self, options):
        folder = os.path.join(self.tmp.name, "with%d.rpgdir" % len(os.listdir(self.tmp.name)))
        r = run(BUILDER, "build", folder, *options)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        return folder

    def test_menu_script(self):
        # do (flow 0) of setvar (16) of global 9 to add (6) and multiply (4)
        # of the locals: its three arguments, the script item's extras.
        lumps = dict(lump_bytes(self.read("demo.qsp")))
        data = lumps["3.qsx"]
        self.assertEqual(struct.unpack_from("<hh", data, 2), (3, 3))
        math = lambda n, *a: (5, n) + a  # noqa: E731
        local = lambda n: (4, n)  # noqa: E731
        tree, _ = script_tree(data)
        self.assertEqual(tree, (2, 0, math(16, 9, math(6, math(6, math(4, local(0), 100), math(4, local(1), 10)),
                                                        local(2)))))

    def test_menus_and_items(self):
        menus = self.read("menus.bin")
        # name, then box style, text colour, max rows, bits, ... min chars at word 9
        want = [(b"Main Menu", 1, 14), (b"More", 1 | 1 << 10, 0)]
        got = []
        for m in range(len(menus) // 56):
            rec = menus[56 * m:56 * m + 56]
            length = struct.unpack_from("<h", rec, 0)[0]
            w = struct.unpack_from("<17h", rec, 22)
            got.append((rec[2:2 + length], w[3], w[9]))
        self.assertEqual(got, want)
        items = self.read("menuitem.bin")
        by_menu = {}
        for r in range(len(items) // 68):
            rec = items[68 * r:68 * r + 68]
            owner, length = struct.unpack_from("<hh", rec, 0)
            w = struct.unpack_from("<13h", rec, 42)
            # position, (type, subtype, caption, bits, tag 1, extras)
            by_menu.setdefault(owner - 1, []).append(
                (w[0], (w[1], w[2], rec[4:4 + length], w[7], w[3], w[8:11])))
        for m, listed in by_menu.items():
            self.assertEqual([p for p, _ in listed], list(range(len(listed))), "menu %d positions" % m)
        builtin = lambda sub, hide=0, caption=b"": (1, sub, caption, hide, 0, (0, 0, 0))  # noqa: E731
        self.assertEqual([i for _, i in by_menu[0]],
                         [builtin(0), builtin(1), builtin(2), builtin(3), builtin(6), builtin(7, 1), builtin(8, 1),
                          builtin(16, 1), builtin(17, 1), builtin(18, caption=b"Volume"),
                          (4, 3, b"", 2, 0, (7, 8, 9)), (2, 1, b"", 0, 0, (0, 0, 0)), builtin(10),
                          (0, 0, b"Secret", 1, -6, (0, 0, 0))])
        self.assertEqual([i for _, i in by_menu[1]],
                         [(0, 0, b"One", 0, 0, (0, 0, 0)), (0, 0, b"Two", 0, 0, (0, 0, 0)),
                          (3, 4, b"Note", 2, 0, (0, 0, 0)), builtin(5)])
        self.assertEqual(sorted(by_menu), [0, 1])

    def test_the_demo_boxes(self):
        data = self.read("demo.say")
        self.assertGreaterEqual(self.gen[39], 5)

        def box(b):
            rec = data[422 * b:422 * b + 422]
            lines = [rec[38 * i:38 * i + 38].rstrip(b"\0") for i in range(8)]
            cond = struct.unpack_from("<21h", rec, 305)
            choices = [(rec[at:at + 15].rstrip(b"\0"), struct.unpack_from("<h", rec, 2 * word)[0])
                       for at, word in ((349, 182), (367, 191))]
            # lines shown, (instead tag, box), (next tag, box), choice bit, choices
            return (sum(1 for line in lines if line), cond[0:2], cond[11:13], rec[348] & 1, choices)
        none = [(b"", 0), (b"", 0)]
        self.assertEqual([box(b) for b in range(2, 6)],
                         [(3, (0, 0), (-1, 3), 0, none), (1, (0, 0), (0, 0), 1, [(b"No", -5), (b"Yes", 5)]),
                          (1, (5, 5), (0, 0), 0, none), (1, (0, 0), (0, 0), 0, none)])

    def test_the_save_corner(self):
        """Box 6, the save point's: tag 9, 50 money, the item field 2, the
        hero field 4, a save in slot 3; the game keeps strings and the
        sprite layer in its saves, and word 57 names the load script."""
        rec = self.read("demo.say")[422 * 6:422 * 7]
        cond = dict(zip(["instead_condition", "instead_box", "set_tags_condition", "set_tag_a", "set_tag_b",
                         "battle_condition", "battle_formation", "shop_condition", "shop_or_inn", "party_condition",
                         "hero_join_leave", "next_condition", "next_box", "money_condition", "money_change",
                         "door_condition", "door", "item_condition", "item_change"],
                        struct.unpack_from("<19h", rec, 305)))
        self.assertEqual({k: v for k, v in cond.items() if v}, dict(
            set_tags_condition=-1, set_tag_a=9, party_condition=-1, hero_join_leave=4, money_condition=-1,
            money_change=50, item_condition=-1, item_change=2))
        # Words 207-210: the save-game condition, erase, save and load slots.
        self.assertEqual(struct.unpack_from("<4h", rec, 2 * 207), (-1, 0, 3, 0))
        root = reld.read_document(self.read("general.reld"))
        saved = [c for c in root.children if c.name == b"saved_games"]
        self.assertEqual([[c.name for c in n.children] for n in saved], [[b"strings", b"sprite_layer"]])
        self.assertEqual(self.gen[57], 10)
        n00 = struct.unpack("<%dh" % (36 * 19), self.read("demo.n00")[7:])
        # Definitions 1 and 2: picture, text box, script.
        self.assertEqual([(n00[19 * d], n00[19 * d + 4], n00[19 * d + 12]) for d in (1, 2)], [(1, 0, 9), (2, 6, 0)])

    def test_the_command_corner(self):
        """The Guide (definition 3, its script 11 on use), the sword and
        the herb with their stack limits, hero 0's spells, and a script for
        every command family."""
        n00 = struct.unpack("<%dh" % (36 * 19), self.read("demo.n00")[7:])
        # Picture, movement, activation, script.
        self.assertEqual([n00[19 * 3 + k] for k in (0, 2, 8, 12)], [3, 0, 0, 11])
        itm = self.read("demo.itm")
        self.assertEqual(self.gen[82], 6)
        self.assertEqual(self.gen[193], 99)
        items = [struct.unpack_from("<240h", itm, 480 * i) for i in range(4)]
        names = [bytes(w & 0xFF for w in rec[1:1 + rec[0]]) for rec in items]
        self.assertEqual(names, [b"Stick", b"Potion", b"Sword", b"Herb"])
        # Word 210 the stack limit (0 the game's), word 239 bit 0 the weapon slot.
        self.assertEqual([(rec[210], rec[239] & 1) for rec in items], [(0, 1), (0, 0), (20, 1), (10, 0)])
        lumps = dict(lump_bytes(self.read("demo.qsp")))
        listed = {sid: bytes(lumps["plotscr.lst"][40 * k + 4:40 * k + 4 + n])
                  for k, (sid, n) in enumerate(struct.iter_unpack("<hh36x", lumps["plotscr.lst"]))}
        self.assertEqual([listed[i] for i in range(11, 21)],
                         [b"guide", b"controlrow", b"partyrow", b"itemsrow", b"npcsrow", b"mapsrow", b"heroesrow",
                          b"camerarow", b"readback", b"keeper"])

    def test_the_party_corner(self):
        """Attacks 5 Cure and 6 Bolt, the items the party screens use, the
        Def cap, the heroes' spell lists, the Team item and the Keeper
        (definition 4, its script 20 on use)."""
        self.assertEqual(self.gen[34], 6)
        dt6, abin = self.read("demo.dt6"), self.read("attack.bin")

        def attack(a):
            return list(struct.unpack_from("<40h", dt6, 80 * a)) + list(struct.unpack_from("<308h", abin, 616 * a))

        def bit(w, at, n):
            return w[at + n // 16] >> (n % 16) & 1
        cure, bolt = attack(5), attack(6)
        self.assertEqual([bytes(cure[26:26 + cure[24]]), bytes(bolt[26:26 + bolt[24]])], [b"Cure", b"Bolt"])
        # Class, setting, damage math, base stat, MP, extra %, target stat.
        self.assertEqual([cure[i] for i in (3, 4, 5, 7, 8, 11, 18)], [1, 2, 3, 5, 3, -95, 0])
        # Cure instead of harm, no randomness, usable outside battle.
        self.assertEqual([bit(w, 20, 0) + 2 * bit(w, 20, 61) + 4 * bit(w, 65, 24) for w in (cure, bolt)], [7, 0])
        itm = self.read("demo.itm")
        items = [struct.unpack_from("<240h", itm, 480 * i) for i in range(7)]
        self.assertEqual([bytes(w & 0xFF for w in rec[1:1 + rec[0]]) for rec in items[4:]], [b"Mail", b"Tome", b"Key"])
        # Words 50 taught + 1, 51 used as + 1, 73 the use, 66 the heroes,
        # 239 the slots; bonuses from word 54 by stat.
        self.assertEqual([(rec[50], rec[51], rec[73], rec[66], rec[239] & 0x1F) for rec in items[2:]],
                         [(0, 0, 0, 0x1F, 1), (0, 6, 1, 0, 0), (0, 0, 0, 0x1F, 2), (6, 0, 1, 0, 0), (0, 0, 2, 0, 0)])
        self.assertEqual([{s: v for s, v in enumerate(rec[54:66]) if v} for rec in items],
                         [{}, {}, {2: 5}, {}, {4: 4, 8: -2}, {}, {}])
        # Hero 0's Def at level 1 is 8 (its curve from 8 to 110); the cap 2 above.
        self.assertEqual(self.gen[69], 10)
        heroes = [h for h in reld.read_document(self.read("heroes.reld")).children if h.name == b"hero"]

        def lists(hero):
            out = []
            for li in {c.name: c for c in hero.children}[b"spell_lists"].children:
                parts = {c.name: c for c in li.children}
                spells = [{c.name: c.value for c in sp.children} for sp in parts[b"spells"].children]
                if parts[b"name"].value:
                    out.append((li.value, parts[b"name"].value, b"use_lmp" in parts,
                                [(sp[b"attack"], sp.get(b"learnlev", "item")) for sp in spells]))
            return out
        self.assertEqual(lists(heroes[0]), [(0, b"Skills", False, [(5, "item"), (6, 3)])])
        self.assertEqual(lists(heroes[1]), [(0, b"Magic", False, [(5, 0), (6, 0)]), (1, b"Runes", True, [(5, 0)])])
        n00 = struct.unpack("<%dh" % (36 * 19), self.read("demo.n00")[7:])
        # Picture, movement, activation, script.
        self.assertEqual([n00[19 * 4 + k] for k in (0, 2, 8, 12)], [0, 0, 0, 20])
        lumps = dict(lump_bytes(self.read("demo.qsp")))
        code, _ = script_tree(lumps["20.qsx"])
        cmd = lambda n, *a: (6, n) + a  # noqa: E731
        stat = lambda slot, s: cmd(64, slot, s, 1)  # noqa: E731
        self.assertEqual(code, (2, 0, cmd(66, 4), cmd(71, 2), cmd(441, 0, 3), cmd(443, 0, 3), cmd(441, 1, -1),
                                *[cmd(441, k, k) for k in range(2, 7)],
                                cmd(83, 0, 0, (5, 5, stat(0, 0), 7), 0), cmd(83, 3, 0, (5, 5, stat(3, 0), 7), 0),
                                cmd(83, 1, 1, (5, 6, stat(1, 1), 7), 0)))

    def test_commands_bin_names_every_command_the_scripts_use(self):
        """commands.bin: a table offset, a version word, a count, then an
        offset word per id (0 for none); each record a word, a length and
        the name."""
        lumps = dict(lump_bytes(self.read("demo.qsp")))
        table, version, count = struct.unpack_from("<hhh", lumps["commands.bin"], 0)
        self.assertEqual(version, 0)

        def name(cid):
            if cid >= count:
                return b""
            at = struct.unpack_from("<h", lumps["commands.bin"], table + 2 * cid)[0]
            if not at:
                return b""
            n = struct.unpack_from("<h", lumps["commands.bin"], at + 2)[0]
            return lumps["commands.bin"][at + 4:at + 4 + n]

        used = set()

        def walk(node):
            if isinstance(node, tuple):
                if node[0] == 6:
                    used.add(node[1])
                for child in node[2:]:
                    walk(child)
        for lump, data in lumps.items():
            if lump.endswith(".qsx"):
                walk(script_tree(data)[0])
        self.assertTrue({6, 8, 41, 42, 166, 167} <= used, used)
        self.assertEqual([cid for cid in sorted(used) if not name(cid)], [])
        self.assertEqual((name(41), name(167)), (b"focuscamera", b"lastsaveslot"))
        # The failing new-game script's command, past the names the player
        # knows of itself, is named too.
        folder = self.build_with(["--newgame", "error"])
        with open(os.path.join(folder, "demo.qsp"), "rb") as f:
            error = dict(lump_bytes(f.read()))
        self.assertEqual(script_tree(error["1.qsx"])[0][2][:2], (6, 566))
        self.assertEqual(error["commands.bin"], lumps["commands.bin"])
        self.assertEqual(name(566), b"scripterror")


class NpcMap(Built):
    """Map 2, the NPCs' map, and the boat's vehicle record, read from the
    lump layouts."""

    def definitions(self):
        """Map 2's "n" lump: 7 header bytes, then 38-byte definitions of 19
        words: picture, palette, movement, speed, box, facing, item + 1,
        push, activation, tags 1 and 2, one-time, script, argument, vehicle
        + 1, zones, wall mode, obstruction mode."""
        data = self.read("demo.n02")
        self.assertEqual((len(data) - 7) % 38, 0)
        return [struct.unpack_from("<19h", data, 7 + 38 * k) for k in range((len(data) - 7) // 38)]

    def instances(self):
        """{index: (x, y, id, d)} of map 2's "l" lump: 7 header bytes, then
        columns of 300 words: x, y + 1, id, d, fr, pool."""
        data = self.read("demo.l02")
        cols = [struct.unpack_from("<300h", data, 7 + 600 * c) for c in range(6)]
        return {i: (cols[0][i], cols[1][i] - 1, cols[2][i], cols[3][i]) for i in range(300) if cols[2][i]}

    def test_the_four_singles_and_the_pen(self):
        defs, npcs = self.definitions(), self.instances()
        by_place = {(x, y): (defs[ident - 1], d) for x, y, ident, d in npcs.values()}
        talker, d = by_place[(2, 7)]
        self.assertEqual((talker[4], talker[5], d), (1, 1, 1))
        touch, _ = by_place[(4, 8)]
        self.assertEqual((touch[8], touch[12], touch[13]), (1, 5, 77))
        hidden, _ = by_place[(5, 9)]
        self.assertEqual(hidden[9], -20)
        boat, _ = by_place[(8, 9)]
        self.assertEqual(boat[14], 1, "vehicle 0")
        pen = {(x, y): defs[ident - 1][2] for x, y, ident, _ in npcs.values() if 10 <= x <= 18 and 1 <= y <= 4}
        self.assertEqual(sorted(pen.values()), list(range(16)), "one of each movement type")
        self.assertEqual(len(npcs), 20)

    def test_pass_map_water_shore_pen_and_wall(self):
        w, h, (passmap,) = tile_layers(self.read("demo.p02"))
        self.assertEqual((w, h), (20, 15))
        at = lambda x, y: passmap[y * w + x]  # noqa: E731
        water = {(x, y) for x in range(8, 12) for y in range(6, 14)}
        self.assertEqual({(i % w, i // w) for i, b in enumerate(passmap) if b & 16}, water)
        for y in range(6, 14):
            self.assertEqual((at(7, y) & 2, at(12, y) & 8), (2, 8), "shore walls of row %d" % y)
        for x in range(8, 12):
            self.assertEqual(at(x, 5) & 4, 4, "north shore %d" % x)
        self.assertEqual([at(x, y) & 15 for x, y in water if (x, y) != (8, 13)], [0] * 31)
        for y in range(1, 5):
            self.assertEqual((at(10, y) & 8, at(9, y) & 2, at(18, y) & 2), (8, 2, 2), "pen sides row %d" % y)
        for x in range(10, 19):
            self.assertEqual((at(x, 1) & 1, at(x, 4) & 4, at(x, 5) & 1), (1, 4, 1), "pen ends column %d" % x)
        for y in range(15):
            want = (2, 8) if 6 <= y <= 11 else (0, 0)
            self.assertEqual((at(14, y) & 2, at(15, y) & 8), want if y not in (0, 14) else (2, 8), "wall row %d" % y)
        # The way the party walks: its start, the talker's row and the shore.
        self.assertEqual([at(x, y) for x, y in [(2, 9), (2, 8), (3, 8), (3, 9), (6, 9), (16, 9), (13, 12)]],
                         [0] * 7)
        self.assertEqual(at(7, 9), 2)

    def test_door_link_and_autorun(self):
        self.assertEqual(doors_of(self.read("demo.dox"), 2), {0: (2, 9)})
        self.assertEqual(links_of(self.read("demo.d02")), [(0, 0, 0, 0, 0)])
        self.assertEqual(map_records(self.read("demo.map"))[2][7], 4)
        lumps = dict(lump_bytes(self.read("demo.qsp")))
        cmd = lambda n, *a: (6, n) + a  # noqa: E731
        self.assertEqual(script_tree(lumps["4.qsx"])[0],
                         (2, 0, cmd(66, 1), cmd(66, 2), cmd(66, 3), cmd(260, 0, 3, 10, 6, -1, 0)))
        setvar = lambda g, v: (5, 16, g, v)  # noqa: E731
        add = lambda a, b: (5, 6, a, b)  # noqa: E731
        self.assertEqual(script_tree(lumps["5.qsx"])[0],
                         (2, 0, cmd(13, 20, 1), setvar(31, (4, 0)), setvar(32, (4, 1))))
        self.assertEqual(struct.unpack_from("<hh", lumps["5.qsx"], 2), (2, 2))
        self.assertEqual(script_tree(lumps["6.qsx"])[0], (2, 0, setvar(33, add(100, (4, 0)))))
        self.assertEqual(script_tree(lumps["7.qsx"])[0], (2, 0, setvar(40, add((3, 40), 1))))
        self.assertEqual(script_tree(lumps["8.qsx"])[0], (2, 0, setvar(41, 1)))

    def test_vehicle_record(self):
        data = self.read("demo.veh")
        self.assertEqual(len(data), 80 * (self.gen[55] + 1))
        w = struct.unpack_from("<40h", data, 0)
        self.assertEqual((data[0], data[1:1 + data[0]]), (4, b"Boat"))
        # speed, bits, (10 unread), battles, use, menu, riding tag, on-mount,
        # on-dismount, override walls, blocked by, mount from, dismount to,
        # elevation
        self.assertEqual(w[8:22], (3, 1 << 6 | 1 << 7, 0, -1, 0, -1, 25, -7, -8, 0, 5, 0, 5, 10))
        self.assertEqual(w[22:], (0,) * 18)

    def test_without_it_map_2_is_a_plain_map(self):
        folder = os.path.join(self.tmp.name, "plain.rpgdir")
        r = run(BUILDER, "build", folder, "--no-npc-map")
        self.assertEqual(r.returncode, 0, r.stderr.decode())

        def read(name):
            with open(os.path.join(folder, name), "rb") as f:
                return f.read()
        self.assertEqual(doors_of(read("demo.dox"), 2), {0: (10, 12), 1: (10, 2)})
        self.assertEqual(links_of(read("demo.d02")), [(0, 1, 0, 0, 0), (1, 0, 1, 0, 0)])
        self.assertEqual(map_records(read("demo.map"))[2][7], 0)
        _, _, (passmap,) = tile_layers(read("demo.p02"))
        self.assertEqual({b for i, b in enumerate(passmap) if i % 20 not in (0, 19) and 0 < i // 20 < 14}, {0})
        # As map 1's: map 0's own save corner aside.
        self.assertEqual(read("demo.l02"), read("demo.l01"))
        self.assertEqual(read("demo.veh"), self.read("demo.veh"), "the boat is there all the same")

    def test_the_older_maps_can_go_without_npcs(self):
        folder = os.path.join(self.tmp.name, "nonpcs.rpgdir")
        r = run(BUILDER, "build", folder, "--no-npcs")
        self.assertEqual(r.returncode, 0, r.stderr.decode())

        def ids(m):
            with open(os.path.join(folder, "demo.l%02d" % m), "rb") as f:
                return [i for i in struct.unpack_from("<300h", f.read(), 7 + 600 * 2) if i]
        self.assertEqual((ids(0), ids(1), len(ids(2))), ([], [], 20))
        self.assertEqual(len(self.instances()), 20)
        with open(os.path.join(self.dir, "demo.l00"), "rb") as f:
            self.assertEqual(struct.unpack_from("<h", f.read(), 7 + 600 * 2)[0], 1, "the default game keeps map 0's")

    def test_mouse_moves_the_hero_and_shows_the_destination(self):
        root = reld.read_document(self.read("general.reld"))
        mouse = [c for c in root.children if c.name == b"mouse"][0]
        move = [c for c in mouse.children if c.name == b"move_hero"][0]
        self.assertEqual((move.value, [(c.name, c.value) for c in move.children]), (1, [(b"display_dest", 1)]))


class ZoneRows(unittest.TestCase):
    def test_rows_without_zones_are_written_too(self):
        from testgame import maps
        doc = reld.read_document(maps.zonemap([(4, "Pond", range(1, 3), [2])], 5, 4))
        rows = doc.children[3].children
        self.assertEqual([(r.name, r.value) for r in rows], [(b"y", y) for y in range(4)])
        self.assertEqual([len(r.children) for r in rows], [0, 0, 1, 0])


class Options(unittest.TestCase):
    def build(self, *options):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        folder = os.path.join(tmp.name, "g.rpgdir")
        r = run(BUILDER, "build", folder, *options)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        return folder

    def test_oldsave_writes_slot_0_of_a_version_2_file_beside_the_game(self):
        folder = self.build()
        self.assertFalse(os.path.exists(os.path.join(os.path.dirname(folder), "g.sav")))
        folder = self.build("--oldsave")
        with open(os.path.join(os.path.dirname(folder), "g.sav"), "rb") as f:
            data = f.read()
        # One slot: records A and B of 15000 words.
        self.assertEqual(len(data), 60000)
        a = struct.unpack("<15000h", data[:30000])
        b = struct.unpack("<15000H", data[30000:])
        self.assertEqual(a[0:5], (2, 0, 100, 140, 0))
        self.assertEqual("".join(chr(c) for c in a[9:34] if c), "321")
        self.assertEqual(a[2763:2766], (1, 2, 0))
        self.assertEqual((a[3305], a[3305 + 14], a[3305 + 28], a[3305 + 42]), (30, 30, 30, 30))
        self.assertEqual(a[2636], 1 << 11)
        self.assertEqual(a[34 + 57], 10)
        # Global 12: its low half in B 5013 on, its high half in B 6513 on.
        self.assertEqual((b[5013 + 12], b[6513 + 12]), (345, 0))

    def test_omit_leaves_only_that_lump_out(self):
        whole = set(os.listdir(self.build()))
        for omit, gone in [("binsize.bin", "binsize.bin"), (".say", "demo.say"), ("demo.fnt", "demo.fnt"),
                           (".gen", "demo.gen")]:
            with self.subTest(omit):
                self.assertEqual(whole - set(os.listdir(self.build("--omit", omit))), {gone})
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        r = run(BUILDER, "build", os.path.join(tmp.name, "g"), "--omit", "demo.sya")
        self.assertEqual(r.returncode, 2)
        self.assertIn(b"demo.sya", r.stderr)
        self.assertFalse(os.path.exists(os.path.join(tmp.name, "g")))
        # Words of the general data cannot be set when it is left out.
        r = run(BUILDER, "build", os.path.join(tmp.name, "g"), "--omit", ".gen", "--gen", "41=0")
        self.assertEqual(r.returncode, 2)
        self.assertFalse(os.path.exists(os.path.join(tmp.name, "g")))

    def test_binsize_modes(self):
        for mode, sizes in [("legacy", LEGACY), ("none", LEGACY)]:
            with self.subTest(mode):
                folder = self.build("--binsize", mode)
                names = os.listdir(folder)
                self.assertEqual("binsize.bin" in names, mode == "legacy")
                if mode == "legacy":
                    with open(os.path.join(folder, "binsize.bin"), "rb") as f:
                        self.assertEqual(list(struct.unpack("<13h", f.read())), LEGACY)
                for kind, name in [(4, "demo.map"), (8, "demo.say"), (11, "demo.dt1"), (12, "demo.itm"),
                                   (1, "demo.stf")]:
                    self.assertEqual(os.path.getsize(os.path.join(folder, name)) % sizes[kind], 0, name)
                self.assertEqual(os.path.getsize(os.path.join(folder, "demo.say")), DEMO_BOXES * sizes[8])
                self.assertEqual(os.path.getsize(os.path.join(folder, "demo.n00")), 7 + 36 * sizes[9])
                for absent in ["attack.bin", "songdata.bin", "menus.bin", "menuitem.bin", "uicolors.bin"]:
                    self.assertNotIn(absent, names)

    def test_records_and_version(self):
        folder = self.build("--records", "7", "--version", "5")
        g = gen_of(folder)
        self.assertEqual(g[95], 5)
        for word, name, size in [(39, "demo.say", 422), (36, "demo.dt1", 744), (82, "demo.itm", 480),
                                 (34, "attack.bin", 616), (79, "uicolors.bin", 126)]:
            self.assertEqual(g[word], 6)
            self.assertEqual(os.path.getsize(os.path.join(folder, name)), 7 * size)
        self.assertEqual(os.path.getsize(os.path.join(folder, "palettes.bin")), 4 + 7 * 768)
        folder = self.build("--palettes", "256")
        g = gen_of(folder)
        self.assertEqual((g[79], g[39], g[36]), (255, DEMO_BOXES - 1, 1))
        self.assertEqual(os.path.getsize(os.path.join(folder, "palettes.bin")), 4 + 256 * 768)
        self.assertEqual(os.path.getsize(os.path.join(folder, "uicolors.bin")), 256 * 126)

    def test_maps_name_their_lumps(self):
        folder = self.build("--maps", "101")
        names = set(os.listdir(folder))
        self.assertEqual(gen_of(folder)[0], 100)
        for lump in ["demo.t00", "demo.z05", "demo.d99", "100.t", "100.n", "100.z"]:
            self.assertIn(lump, names)
        self.assertNotIn("demo.t100", names)
        self.assertEqual(os.path.getsize(os.path.join(folder, "demo.map")), 101 * 760)
        with open(os.path.join(folder, "100.d"), "rb") as f:
            links = struct.unpack("<1000h", f.read()[7:])
        self.assertIn(0, links[400:600])

    def test_bad_numbers_and_names_are_refused(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        for options in [["--archinym", "../up"], ["--archinym", "a/b"], ["--archinym", ""],
                        ["--archinym", "x" * 41], ["--maps", "0"], ["--records", "0"], ["--fixbits", "256"]]:
            with self.subTest(options):
                folder = os.path.join(tmp.name, "g")
                self.assertEqual(run(BUILDER, "build", folder, *options).returncode, 2)
                self.assertEqual(os.listdir(tmp.name), [])
        folder = self.build("--archinym", "quest_2")
        self.assertIn("quest_2.gen", os.listdir(folder))
        with open(os.path.join(folder, "archinym.lmp"), "rb") as f:
            self.assertEqual(f.read().split(b"\n")[0], b"quest_2")

    def test_name_and_about_are_the_browse_records(self):
        def records(folder):
            with open(os.path.join(folder, "browse.txt"), "rb") as f:
                data = f.read()
            self.assertEqual(len(data), 2 * 40)
            out = []
            for r in range(2):
                words = struct.unpack_from("<20H", data, 40 * r)
                raw = b"".join(struct.pack("<H", w) for w in words[1:])
                out.append(raw[:words[0]].decode("latin-1"))
            return out

        self.assertEqual(records(self.build()), ["MAVERLIN Test Game", "A small game made to test the player"])
        self.assertEqual(records(self.build("--name", "Demo Quest 10", "--about", "x" * 38)), ["Demo Quest 10", "x" * 38])
        self.assertEqual(records(self.build("--about", "")), ["MAVERLIN Test Game", ""])
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        for options in [["--name", "x" * 39], ["--about", "\u20ac"]]:
            with self.subTest(options):
                self.assertEqual(run(BUILDER, "build", os.path.join(tmp.name, "g"), *options).returncode, 2)
                self.assertEqual(os.listdir(tmp.name), [])

    def test_one_map_two_heroes(self):
        folder = self.build("--maps", "1", "--heroes", "2")
        g = gen_of(folder)
        self.assertEqual((g[0], g[35]), (0, 1))
        with open(os.path.join(folder, "demo.d00"), "rb") as f:
            self.assertEqual(links_of(f.read()), [], "no link to a map that is not there")
        with open(os.path.join(folder, "heroes.reld"), "rb") as f:
            heroes = reld.read_document(f.read())
        self.assertEqual([h.value for h in heroes.children if h.name == b"hero"], [0, 1])

    def test_map_size_and_layers(self):
        folder = self.build("--map-size", "100x60", "--layers", "16")

        def read(name):
            with open(os.path.join(folder, name), "rb") as f:
                return f.read()
        for name, layers in [("demo.t00", 16), ("demo.t01", 3), ("demo.p00", 1), ("demo.e01", 1)]:
            w, h, got = tile_layers(read(name))
            self.assertEqual((w, h, len(got)), (100, 60, layers), name)
        root = reld.read_document(read("demo.z00"))
        kids = {c.name: c for c in root.children}
        self.assertEqual((kids[b"w"].value, kids[b"h"].value, len(kids[b"rows"].children)), (100, 60, 60))
        self.assertEqual(zones_at(read("demo.z00"), 9, 30), [], "the path ends where it did")
        w, h, _ = tile_layers(self.build_and_read("demo.t00", "--map-size", "16x10"))
        self.assertEqual((w, h), (16, 10))
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        for options in [["--map-size", "15x10"], ["--map-size", "16x9"], ["--map-size", "32679x10"],
                        ["--map-size", "20"], ["--map-size", "ax9"], ["--layers", "0"], ["--layers", "17"],
                        ["--heroes", "0"]]:
            with self.subTest(options):
                self.assertEqual(run(BUILDER, "build", os.path.join(tmp.name, "g"), *options).returncode, 2)
                self.assertEqual(os.listdir(tmp.name), [])

    def build_and_read(self, name, *options):
        with open(os.path.join(self.build(*options), name), "rb") as f:
            return f.read()

    def test_fixbits_option(self):
        folder = self.build("--fixbits", "3,31")
        with open(os.path.join(folder, "fixbits.bin"), "rb") as f:
            bits = f.read()
        self.assertEqual([n for n in range(8 * len(bits)) if bits[n // 8] >> (n % 8) & 1], [3, 31])


class PlayOptions(unittest.TestCase):
    """What the play-through runs ask of the builder."""

    build = Options.build

    def test_bitset_bits_land_in_their_words(self):
        # bit: (word, bit in it)
        table = {0: (101, 0), 11: (101, 11), 15: (101, 15), 16: (177, 0), 31: (177, 15), 32: (178, 0),
                 47: (178, 15), 48: (222, 0), 63: (222, 15), 64: (223, 0)}
        plain = gen_of(self.build())
        for bit, (word, n) in table.items():
            with self.subTest(bit=bit):
                g = gen_of(self.build("--bitset", str(bit)))
                changed = [w for w in range(500) if g[w] != plain[w]]
                self.assertEqual(changed, [word])
                self.assertEqual((g[word] ^ plain[word]) & 0xFFFF, 1 << n)
        g = gen_of(self.build("--bitset", "11", "--bitset", "12"))
        self.assertEqual(g[101] & 0xFFFF, plain[101] & 0xFFFF | 1 << 11 | 1 << 12)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        for bad in ["-1", str(48 + 16 * (500 - 222))]:
            with self.subTest(bad=bad):
                self.assertEqual(run(BUILDER, "build", os.path.join(tmp.name, "g"), "--bitset", bad).returncode, 2)
                self.assertEqual(os.listdir(tmp.name), [])

    def test_new_game_script_forms(self):
        f = self.build("--newgame", "error")
        with open(os.path.join(f, "demo.qsp"), "rb") as fh:
            tree, _ = script_tree(dict(lump_bytes(fh.read()))["1.qsx"])
        self.assertEqual(tree, (2, 0, (6, 566, -1)))
        self.assertEqual(gen_of(f)[41], 1)
        f = self.build("--newgame", "none")
        self.assertEqual(gen_of(f)[41], 0)
        self.assertFalse({"demo.qsp", "plotscr.lst"} & set(os.listdir(f)))

    def test_mixed_case_names_hold_the_same_bytes(self):
        plain, mixed = self.build(), self.build("--mixed-case")
        names = sorted(os.listdir(plain))
        by_lower = {n.lower(): n for n in os.listdir(mixed)}
        self.assertEqual(sorted(by_lower), names)
        for spelled in ["Archinym.LMP", "Demo.GEN", "Demo.T00", "Plotscr.LST"]:
            self.assertIn(spelled, by_lower.values())
        for name in names:
            with open(os.path.join(plain, name), "rb") as a, open(os.path.join(mixed, by_lower[name]), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)


class OldForms(unittest.TestCase):
    """The upgrade's old and damaged forms, read back from the bytes."""

    build = Options.build

    def data(self, folder, name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    def test_words_bytes_and_texts_land_where_they_say(self):
        plain = self.build()
        f = self.build("--gen", "193=0", "--gen", "5=-3", "--extra", ".say:3", "--empty", ".tmn",
                       "--set-word", ".dt6:18=14", "--set-word", ".d00:b9=0x1234", "--set-word", "new.bin:2=7",
                       "--text", ".sng=a,b\\nc", "--fill", ".veh:0x11")
        g = gen_of(f)
        self.assertEqual((g[193], g[5]), (0, -3))
        self.assertEqual(self.data(f, "demo.say"), self.data(plain, "demo.say") + b"\x11" * 3)
        self.assertEqual(self.data(f, "demo.tmn"), b"")
        self.assertEqual(struct.unpack_from("<h", self.data(f, "demo.dt6"), 36)[0], 14)
        self.assertEqual(self.data(f, "demo.d00")[9:11], b"\x34\x12")
        self.assertEqual(self.data(f, "new.bin"), bytes(4) + b"\x07\x00")
        self.assertEqual(self.data(f, "demo.sng"), b"a,b\nc")
        self.assertEqual(set(self.data(f, "demo.veh")), {0x11})

    def test_password_forms(self):
        for form in ["pw3", "pw2", "old"]:
            g = gen_of(self.build("--password", "Ab", "--password-form", form))
            if form == "pw3":
                self.assertEqual((g[5], g[6], g[7] & 0xFF, g[7] >> 8, g[8]), (256, 3, ord("A") + 3, ord("b") + 3, 3 | 3 << 8))
            elif form == "pw2":
                bits = [g[199 + g[200 + i] // 16] >> (g[200 + i] % 16) & 1 for i in range(g[94] + 1)]
                text = bytes(sum(bits[8 * c + b] << b for b in range(8)) for c in range(len(bits) // 8))
                self.assertEqual((g[5], g[94] + 1, bytes((c - g[93]) % 256 for c in text)), (0, 19, b"Ab"))
            else:
                key = g[98] & 0xFF
                self.assertEqual((g[99], bytes((g[4 + i] - key) % 256 for i in (1, 2))), (2, b"Ab"))

    def test_old_lumps(self):
        f = self.build("--dor", "--old-pal", "used", "--mxs", "2", "--tile158")
        self.assertEqual(len(self.data(f, "demo.dor")), 7 + 12002)
        pal = self.data(f, "demo.pal")
        self.assertEqual((pal[0], len(pal)), (0xFD, 7 + 64))
        self.assertEqual(pal[7 + 16:7 + 32], bytes(16))
        self.assertEqual(len(self.data(f, "demo.mxs")), 128000)
        self.assertFalse(os.path.exists(os.path.join(f, "backdrops.rgfx")))
        t = self.data(f, "demo.t00")
        self.assertEqual(t[12:15], bytes([158, 157, 206]))

    def test_ui_colours_in_the_old_lump_alone(self):
        whole = self.build("--palettes", "4")
        f = self.build("--palettes", "4", "--uicolors-records", "2")
        self.assertEqual(self.data(f, "uicolors.bin"), self.data(whole, "uicolors.bin")[:2 * 126])
        root = reld.read_document(self.data(f, "general.reld"))
        self.assertEqual([c.name for c in root.children if c.name == b"uicolors"], [])
        self.assertEqual(gen_of(f)[79], 3)


if __name__ == "__main__":
    unittest.main(verbosity=1)
