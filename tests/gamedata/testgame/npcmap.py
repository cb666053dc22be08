"""Map 2, the NPCs' map: a walled pen holding one NPC of each movement
type, a talker, a touch NPC with a script, an NPC hidden by a tag, a boat
on a pond, and a wall to walk round; plus the boat's vehicle record.

The party arrives on door 0 (2, 9) when general words 104, 102 and 103
start the game there. T (2, 7) faces east and turns back when its box 1
closes; U (4, 8) runs "touched" (argument 77) when the party bumps it,
which sets tag 20 and so hides H (5, 9), shown only while tag 20 is off;
B (8, 9) carries vehicle 0 across the pond (x 8-11, y 6-13, pass bit 16,
walls on the shore tiles facing it) to the far shore."""
from . import scripts
from .binary import record, words_to_bytes

MAP = 2
DOOR = (2, 9)
PEN = (range(10, 19), range(1, 5))
WATER = (range(8, 12), range(6, 14))
# A wall between columns 14 and 15 on these rows.
WALL_COLUMN, WALL_ROWS = 14, range(6, 12)
# Tile t is drawn in colour 16 x (t mod 16) + t div 16: a blue, a grey.
WATER_TILE = 148
PEN_TILE = 151
# Pass bits.
NORTH, EAST, SOUTH, WEST, VEHICLE_A = 1, 2, 4, 8, 16

# Definition fields (19 words), by name.
PICTURE, PALETTE, MOVETYPE, SPEED, TEXTBOX, FACING, ITEM, PUSH, ACTIVATION, TAG1, TAG2, ONETIME, SCRIPT, \
    SCRIPT_ARG, VEHICLE = range(15)

TALKER, TOUCH, HIDDEN, BOAT = 0, 1, 2, 3
PEN_FIRST = 4  # the pen's NPC of movement type k is definition and instance PEN_FIRST + k
MOVEMENT_TYPES = 16
TOUCH_ARG = 77
HIDING_TAG = 20

# Instance index: (x, y, d) in tiles, the definition's own number the same.
SINGLES = {TALKER: (2, 7, 1), TOUCH: (4, 8, 2), HIDDEN: (5, 9, 2), BOAT: (8, 9, 1)}


def pen_place(k):
    """Four a row, every other tile, rows offset by one."""
    return 10 + 2 * (k % 4) + (k // 4) % 2, 1 + k // 4


def definitions():
    """The 20 definitions of map 2's own pool."""
    defs = []
    for _ in range(PEN_FIRST + MOVEMENT_TYPES):
        d = record(19)
        d[PALETTE] = -1
        d[SPEED] = 4
        defs.append(d)
    defs[TALKER][TEXTBOX] = 1
    defs[TALKER][FACING] = 1
    defs[TOUCH][PICTURE] = 1
    defs[TOUCH][ACTIVATION] = 1
    defs[TOUCH][SCRIPT] = scripts.TOUCHED_SCRIPT_ID
    defs[TOUCH][SCRIPT_ARG] = TOUCH_ARG
    defs[HIDDEN][PICTURE] = 2
    defs[HIDDEN][TAG1] = -HIDING_TAG
    defs[BOAT][PICTURE] = 3
    defs[BOAT][VEHICLE] = 0 + 1
    for k in range(MOVEMENT_TYPES):
        d = defs[PEN_FIRST + k]
        d[PICTURE] = k % 4
        d[MOVETYPE] = k
        # Type 8 walks in place even without a speed.
        if k == 8:
            d[SPEED] = 0
    return defs


def instances():
    """(x, y, definition, d) of instances 0-19, each of its own definition."""
    out = [None] * (PEN_FIRST + MOVEMENT_TYPES)
    for i, (x, y, d) in SINGLES.items():
        out[i] = (x, y, i, d)
    for k in range(MOVEMENT_TYPES):
        x, y = pen_place(k)
        out[PEN_FIRST + k] = (x, y, PEN_FIRST + k, 2)
    return out


def inside(w, h, x, y):
    return 0 <= x < w and 0 <= y < h


def pass_bits(w, h):
    """{(x, y): bits} added to the border walls."""
    bits = {}

    def add(x, y, b):
        if inside(w, h, x, y):
            bits[(x, y)] = bits.get((x, y), 0) | b

    xs, ys = WATER
    for y in ys:
        for x in xs:
            add(x, y, VEHICLE_A)
        add(xs.start - 1, y, EAST)
        add(xs.stop, y, WEST)
    for x in xs:
        add(x, ys.start - 1, SOUTH)
        add(x, ys.stop, NORTH)
    px, py = PEN
    for y in py:
        add(px.start, y, WEST)
        add(px.start - 1, y, EAST)
        add(px.stop - 1, y, EAST)
        add(px.stop, y, WEST)
    for x in px:
        add(x, py.start, NORTH)
        add(x, py.start - 1, SOUTH)
        add(x, py.stop - 1, SOUTH)
        add(x, py.stop, NORTH)
    for y in WALL_ROWS:
        add(WALL_COLUMN, y, EAST)
        add(WALL_COLUMN + 1, y, WEST)
    return bits


def ground_tiles(w, h):
    """{(x, y): tile} laid over the grass: the pond and the pen's floor."""
    tiles = {}
    for xs, ys, tile in (WATER + (WATER_TILE,), PEN + (PEN_TILE,)):
        for y in ys:
            for x in xs:
                if inside(w, h, x, y):
                    tiles[(x, y)] = tile
    return tiles


# The boat: vehicle record 0 of <archinym>.veh, 40 words.
VEHICLE_NAME = "Boat"
VEHICLE_SPEED = 3         # ridden at 10 pixels a tick
DISMOUNT_AHEAD, DISMOUNT_OVER_WALLS = 6, 7
RIDING_TAG = 25
ELEVATION = 10
LAND = 5                  # tile type: pass bit 16 clear


def vehicle_record():
    """Words 0-7 the name (its length in word 0's low byte, the characters
    from byte 1), 8 speed, 9 bits, 11 random battles, 12 use button, 13 menu
    button, 14 riding tag, 15 on-mount, 16 on-dismount (a negative value a
    script), 17 override walls, 18 blocked by, 19 mount from, 20 dismount
    to, 21 elevation."""
    rec = record(40)
    raw = bytes([len(VEHICLE_NAME)]) + VEHICLE_NAME.encode("latin-1")
    raw += bytes(16 - len(raw))
    for i in range(8):
        rec[i] = raw[2 * i] | raw[2 * i + 1] << 8
    rec[8] = VEHICLE_SPEED
    rec[9] = 1 << DISMOUNT_AHEAD | 1 << DISMOUNT_OVER_WALLS
    rec[11] = -1
    rec[12] = 0
    rec[13] = -1
    rec[14] = RIDING_TAG
    rec[15] = -scripts.MOUNTED_SCRIPT_ID
    rec[16] = -scripts.DISMOUNTED_SCRIPT_ID
    rec[18] = LAND
    rec[20] = LAND
    rec[21] = ELEVATION
    return rec


def veh_lump(count):
    """Record 0 the boat, any others empty."""
    return words_to_bytes(vehicle_record()) + bytes(80 * max(0, count - 1))


def dump_veh(data, ctx):
    from .binary import word_records
    out = []
    for r, w in word_records(data, 80):
        raw = b"".join(bytes([v & 0xFF, (v >> 8) & 0xFF]) for v in w[:8])
        n = min(raw[0], 15)
        out.append("vehicle %d: name %r, speed %d, bits %s, battles %d, use %d, menu %d, riding tag %d, "
                   "on-mount %d, on-dismount %d, override %d, blocked by %d, mount from %d, dismount to %d, "
                   "elevation %d" % ((r, raw[1:1 + n].decode("latin-1"), w[8],
                                      [b for b in range(10) if w[9] >> b & 1]) + tuple(w[11:22])))
    return out
