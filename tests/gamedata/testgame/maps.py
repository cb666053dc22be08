"""Maps: general records, names, doors, and the per-map lumps (tile layers,
pass and foe maps, NPC definitions and locations, door links, zones), plus
the tile animations of the tileset."""
import struct
from . import scripts, npcmap, text, sprites
from .binary import (words_to_bytes, bytes_to_words, word_records, record, put_packed_string, get_packed_string,
                     dump_form, read_dump_form, node, document)

WIDTH, HEIGHT = 20, 15
# The player's bounds of a map's size and layer count.
MIN_MAP_WIDTH, MIN_MAP_HEIGHT, MAX_MAP_SIDE, MAX_LAYERS = 16, 10, 32678, 16
NPC_DEFINITIONS = 36
ZONES = [(1, "Garden", range(2, 7), range(2, 5)), (2, "Path", range(8, 12), range(0, 15))]

# Map 0, the walking party's map: the party starts on (4, 8), an east wall
# stops it on (7, 8), door 0 lies below, a harm tile west of the door and the
# foes south-west.
START = (4, 8)
EAST_WALL = (7, 8)
HARM_TILE = (6, 9)
FOE_PATCH = (range(2, 6), range(9, 13))
# Door links of map 0's door 0, first first: (tag, door of map 1). Tag 5 is
# off on arrival, so the first link is taken until the autorun script sets it.
MAP0_LINKS = [(-5, 2), (5, 1), (0, 2)]
# Map 0's save corner, east of the start and out of its view: the Scribe
# (definition 1, its script on use) and the save point (definition 2, box
# 6 on use), instances 1 and 2. The party reaches them along row 7.
SCRIBE, SAVE_POINT = (17, 7), (16, 6)
# Map 0's command corner: the Guide (definition 3, its script on use),
# instance 3, above the start's west neighbour: Left and Up from the start
# face it.
GUIDE = (3, 6)
# Map 0's party corner: the Keeper (definition 4, its script on use),
# instance 4, just above the start: Up from the start faces it.
KEEPER = (4, 7)


def is_npc_map(game, m):
    return m == npcmap.MAP and game.npc_map


def maplumpname(game, m, letter):
    return "%s.%s%02d" % (game.archinym, letter, m) if m < 100 else "%d.%s" % (m, letter)


class MapPlan:
    """What one map holds: its doors (number: tile), door links (from door,
    to door, to map, tag a, tag b), tile layers, map-record words and the
    pass bits added to the border walls."""

    def __init__(self, game, m):
        w, h = game.width, game.height
        self.width, self.height = w, h
        self.layers = 2
        self.words = {}
        self.pass_bits = {}
        self.top = {}
        self.tiles = {}
        self.zones = ZONES
        if m == 0:
            self.doors = {0: (7, 9)}
            self.links = [(0, door, 1, tag, 0) for tag, door in MAP0_LINKS] if game.maps > 1 else []
            self.layers = game.layers
            self.words = {1: 1, 9: 7, 10: 4, 17: 1, 18: 1}
            if game.newgame != "none":
                self.words[7] = scripts.MAPAUTO_SCRIPT_ID
            self.pass_bits = {EAST_WALL: 2, HARM_TILE: 64}
        elif m == 1:
            self.doors = {1: (9, 6), 2: (3, 3)}
            self.links = [(1, 0, 0, 0, 0)]
            self.layers = 3
            self.words = {1: 2, 4: 40, 18: 0, 31: 2}
            # A tree top drawn above the walking party (word 31).
            self.top = {(14, 9): 20}
        elif is_npc_map(game, m):
            self.doors = {0: npcmap.DOOR}
            self.links = [(0, 0, 0, 0, 0)]
            self.words = {7: scripts.NPCAUTO_SCRIPT_ID} if game.newgame != "none" else {}
            self.pass_bits = npcmap.pass_bits(w, h)
            self.tiles = npcmap.ground_tiles(w, h)
            self.zones = []
        else:
            self.doors = {0: (10, h - 3), 1: (10, 2)}
            self.links = [(0, 1, (m + 1) % game.maps, 0, 0), (1, 0, (m - 1) % game.maps, 0, 0)]

    def ground(self, m):
        """Walls round the edge, three grass tiles, door tiles (5) on the doors."""
        w, h = self.width, self.height
        layer = bytearray(w * h)
        for y in range(h):
            for x in range(w):
                edge = x in (0, w - 1) or y in (0, h - 1)
                layer[y * w + x] = 1 if edge else self.tiles.get((x, y), 2 + (x + y + m) % 3)
        for x, y in self.doors.values():
            layer[y * w + x] = 5
        return layer

    def overlay(self):
        """A tree (20) and one animated tile of pattern 0 (160)."""
        w = self.width
        layer = bytearray(w * self.height)
        layer[3 * w + 15] = 20
        layer[7 * w + 4] = 160
        return layer

    def tile_layers(self, m):
        layers = [self.ground(m), self.overlay()][:self.layers]
        while len(layers) < self.layers:
            layer = bytearray(self.width * self.height)
            if len(layers) == 2:
                for (x, y), tile in self.top.items():
                    layer[y * self.width + x] = tile
            layers.append(layer)
        return layers

    def passmap(self):
        """Bits 0-3 set on every border tile (walled on all four sides),
        plus the map's own bits."""
        w, h = self.width, self.height
        layer = bytearray(w * h)
        for y in range(h):
            for x in range(w):
                if x in (0, w - 1) or y in (0, h - 1):
                    layer[y * w + x] = 0x0F
        for (x, y), bits in self.pass_bits.items():
            layer[y * w + x] |= bits
        return layer

    def foemap(self):
        """Formation set 1 in the patch of the south-west."""
        w, h = self.width, self.height
        layer = bytearray(w * h)
        xs, ys = FOE_PATCH
        for y in ys:
            for x in xs:
                if y < h:
                    layer[y * w + x] = 1
        return layer


def tilemap_file(width, height, layers):
    """Tile map file: 7 header bytes, width @7, height @9, then the layers
    of width x height bytes, rows from the top."""
    return bytes(7) + struct.pack("<hh", width, height) + b"".join(bytes(layer) for layer in layers)


def npc_definitions(game, m=0):
    """"n": 7 header bytes, then 38-byte definitions of 19 words (a speed
    of 10 is stored as 3). Map 2 has its own; the others and the global
    pool share these."""
    size = game.size(9)
    if is_npc_map(game, m):
        return bytes(7) + b"".join(words_to_bytes(d, size) for d in npcmap.definitions())
    defs = []
    for k in range(NPC_DEFINITIONS):
        d = record(19)
        d[1] = -1
        d[3] = 4
        defs.append(d)
    defs[0][2] = 1
    defs[0][4] = min(1, game.counts["textboxes"] - 1)
    defs[0][5] = 1
    defs[1][npcmap.PICTURE] = 1
    defs[1][npcmap.MOVETYPE] = 0
    defs[1][npcmap.SCRIPT] = scripts.SCRIBE_SCRIPT_ID
    defs[2][npcmap.PICTURE] = 2
    defs[2][npcmap.MOVETYPE] = 0
    defs[2][npcmap.TEXTBOX] = text.SAVE_POINT_BOX
    defs[3][npcmap.PICTURE] = 3
    defs[3][npcmap.MOVETYPE] = 0
    defs[3][npcmap.SCRIPT] = scripts.GUIDE_SCRIPT_ID
    defs[4][npcmap.PICTURE] = 4 % sprites.WALKABOUT_SETS
    defs[4][npcmap.MOVETYPE] = 0
    defs[4][npcmap.SCRIPT] = scripts.KEEPER_SCRIPT_ID
    return bytes(7) + b"".join(words_to_bytes(d, size) for d in defs)


def npc_locations(game, m=0):
    """"l": 7 header bytes, columns of 300 words: x tiles, y tiles + 1, id,
    d, fr, pool."""
    columns = [record(300) for _ in range(6)]
    x, y, ident, d, fr, pool = columns
    if is_npc_map(game, m):
        for i, (nx, ny, definition, nd) in enumerate(npcmap.instances()):
            if npcmap.inside(game.width, game.height, nx, ny):
                x[i], y[i], ident[i], d[i] = nx, ny + 1, definition + 1, nd
    elif game.other_npcs:
        x[0], y[0], ident[0], d[0] = 5, 5 + 1, 1, 2
        if m == 0:
            for i, (nx, ny) in ((1, SCRIBE), (2, SAVE_POINT), (3, GUIDE), (4, KEEPER)):
                if npcmap.inside(game.width, game.height, nx, ny) and (i != 4 or game.keeper):
                    x[i], y[i], ident[i], d[i] = nx, ny + 1, i + 1, 2
    return bytes(7) + b"".join(words_to_bytes(c) for c in columns)


def door_links(plan):
    """"d": dump header with 2000, then 200 words each of from_door, to_door,
    to_map, tag_a, tag_b; unused links have from_door -1."""
    cols = [record(200) for _ in range(5)]
    cols[0] = [-1] * 200
    for i, link in enumerate(plan.links):
        for c in range(5):
            cols[c][i] = link[c]
    return dump_form(sum(cols, []), 2000)


def spans(row_in):
    """Run lengths from column 0: outside, inside, ...; a run over 255 is
    255, 0, rest; no final outside run."""
    runs, inside, count = [], False, 0
    for flag in row_in:
        if flag == inside:
            count += 1
        else:
            runs.append(count)
            inside, count = flag, 1
    if inside:
        runs.append(count)
    out = bytearray()
    for r in runs:
        while r > 255:
            out += bytes([255, 0])
            r -= 255
        out.append(r)
    return bytes(out)


def zonemap(zones=ZONES, width=WIDTH, height=HEIGHT):
    """"z": RELOAD root "zonemap": w, h, zones (zone = id: name), rows
    (y = row: zone = id: spans), one "y" for every row of the map, with or
    without zones. zones: (id, name, columns, rows) each."""
    listed = node("zones", None, *[node("zone", zid, node("name", name)) for zid, name, _, _ in zones])
    rows = []
    for y in range(height):
        present = [node("zone", zid, node("spans", spans([x in xs for x in range(width)])))
                   for zid, _, xs, ys in zones if y in ys]
        rows.append(node("y", y, *present))
    return document(node("zonemap", None, node("w", width), node("h", height), listed, node("rows", None, *rows)))


def map_record(game, plan):
    """.map record: word 0 tileset, 20-21 offset pair, 22-24/26-30/370-377
    layer tilesets, 32/33 default zones, 34-369 layer names (21 words each),
    and the map's own words (1 music + 1, 4 name display ticks, 7 autorun
    script, 9/10 harm tile damage and flash colour, 17/18 NPC and tile state
    kept, 31 the layer the walkabouts are drawn over)."""
    rec = record(380)
    for layer, name in enumerate(["Ground", "Overlay"]):
        put_packed_string(rec, 34 + 21 * layer, name, 40)
    for word, value in plan.words.items():
        rec[word] = value
    return words_to_bytes(rec, game.size(4))


def map_name(m):
    """.mn record: word 0 length (low byte), words 1-39 one character each."""
    rec = record(40)
    text = "Test map %d" % m
    rec[0] = len(text)
    for i, ch in enumerate(text.encode("latin-1")):
        rec[1 + i] = ch
    return words_to_bytes(rec)


def doors_block(plan):
    """.dox block of a map: 100 x, 100 y + 1, 100 bit words (bit 0 exists)."""
    xs, ys, bits = record(100), record(100), record(100)
    for i, (x, y) in plan.doors.items():
        xs[i], ys[i], bits[i] = x, y + 1, 1
    return words_to_bytes(xs + ys + bits)


def tile_animations():
    """.tap record: two patterns of 20 words: first tile, stop tag, nine
    operations, nine values."""
    rec = record(40)
    rec[0] = 112
    rec[2:7] = [3, 5, 4, 5, 0]
    rec[11:15] = [1, 8, 1, 8]
    rec[20] = 128
    return words_to_bytes(rec)


def lumps(game):
    a = game.archinym
    plans = [MapPlan(game, m) for m in range(game.maps)]
    w, h = game.width, game.height
    out = [(a + ".map", b"".join(map_record(game, p) for p in plans)),
           (a + ".mn", b"".join(map_name(m) for m in range(game.maps))),
           (a + ".dox", b"".join(doors_block(p) for p in plans)),
           (a + ".tap", tile_animations())]
    for m, plan in enumerate(plans):
        zones = [(zid, name, range(xs.start, min(xs.stop, w)), range(ys.start, min(ys.stop, h)))
                 for zid, name, xs, ys in plan.zones]
        out += [(maplumpname(game, m, "t"), tilemap_file(w, h, plan.tile_layers(m))),
                (maplumpname(game, m, "p"), tilemap_file(w, h, [plan.passmap()])),
                (maplumpname(game, m, "e"), tilemap_file(w, h, [plan.foemap()])),
                (maplumpname(game, m, "n"), npc_definitions(game, m)),
                (maplumpname(game, m, "l"), npc_locations(game, m)),
                (maplumpname(game, m, "d"), door_links(plan)),
                (maplumpname(game, m, "z"), zonemap(zones, w, h))]
    return out


# Dumps

def dump_tilemap(data, ctx):
    w, h = struct.unpack_from("<hh", data, 7)
    out = ["header %s, width %d, height %d, length %d" % (data[:7].hex(), w, h, len(data))]
    if w > 0 and h > 0:
        layers = (len(data) - 11) // (w * h)
        out.append("layers %d, remainder %d" % (layers, (len(data) - 11) % (w * h)))
        for k in range(layers):
            out.append("layer %d:" % k)
            base = 11 + k * w * h
            for y in range(h):
                out.append("  " + " ".join("%3d" % b for b in data[base + y * w:base + (y + 1) * w]))
    return out


NPC_FIELDS = ["picture", "palette", "movement", "speed", "text box", "facing", "item + 1", "push",
              "activation", "tag 1", "tag 2", "one-time", "script", "script argument", "vehicle + 1",
              "stay in zone", "avoid zone", "wall option", "movement setting"]


def dump_npcs(data, ctx):
    size = ctx.size(9) or 38
    out = ["header %s, record size %d, definitions %d" % (data[:7].hex(), size, (len(data) - 7) // size)]
    for k, w in word_records(data[7:], size):
        out.append("definition %d: %s" % (k, ", ".join("%s %d" % (n, v) for n, v in zip(NPC_FIELDS, w))))
    return out


def dump_locations(data, ctx):
    cols = [bytes_to_words(data[7 + 600 * c:7 + 600 * (c + 1)]) for c in range(6)]
    out = ["header %s, length %d" % (data[:7].hex(), len(data))]
    for i in range(300):
        if cols[2][i]:
            out.append("instance %d: x %d, y+1 %d, id %d, d %d, fr %d, pool %d" % ((i,) + tuple(c[i] for c in cols)))
    return out


def dump_links(data, ctx):
    head, w = read_dump_form(data)
    out = ["header: mark 0x%02X magic 0x%04X zero %d length %d" % head]
    for i in range(200):
        f = [w[i + 200 * c] if i + 200 * c < len(w) else 0 for c in range(5)]
        if f[0] != -1:
            out.append("link %d: from door %d, to door %d, to map %d, tag a %d, tag b %d" % ((i,) + tuple(f)))
    return out


def dump_map(data, ctx):
    size = ctx.size(4) or 760
    out = ["record size %d" % size]
    for m, w in word_records(data, size):
        out.append("map %d: tileset %d, offset (%d, %d), zones stay %d avoid %d" % (m, w[0], w[20], w[21], w[32], w[33]))
        tilesets = w[22:25] + w[26:31] + w[370:378]
        out.append("  layer tilesets %s" % tilesets)
        for layer in range(16):
            name = get_packed_string(w, 34 + 21 * layer, 40)
            if name:
                out.append("  layer %d name %r" % (layer, name))
        other = [(i, v) for i, v in enumerate(w) if v and not (i in (0, 20, 21, 32, 33) or 22 <= i <= 30
                                                                or 34 <= i <= 377)]
        for i, v in other:
            out.append("  word %d = %d" % (i, v))
    return out


def dump_mapnames(data, ctx):
    out = []
    for m, w in word_records(data, 80):
        n = w[0] & 0xFF
        out.append("map %d: length %d %r" % (m, n, bytes(c & 0xFF for c in w[1:1 + min(n, 39)]).decode("latin-1")))
    return out


def dump_doors(data, ctx):
    out = []
    for m, w in word_records(data, 600):
        for i in range(100):
            if w[200 + i]:
                out.append("map %d door %d: x %d, y+1 %d, bits 0x%04X" % (m, i, w[i], w[100 + i], w[200 + i] & 0xFFFF))
    return out


def dump_tap(data, ctx):
    out = []
    for t, w in word_records(data, 80):
        for p in range(2):
            q = w[20 * p:20 * (p + 1)]
            out.append("tileset %d pattern %d: first tile %d, stop tag %d, ops %s, values %s" % (t, p, q[0], q[1], q[2:11], q[11:20]))
    return out
