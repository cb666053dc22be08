"""Sprite sets in rgfx documents, drawn here, and the tileset page.

rgfx: RELOAD root "rgfx": "version" 1, "spritesets" with "spriteset" = N
(frameset: w, h, format 0, bits 8, frame: id, image; defpal; info),
"backcompat_ids" (key = type x 1000000 + old number: idx) in the enemy file,
"animations" of the document."""
from .binary import node, document

# type: (file, name, width, height, frame ids)
TYPES = {
    0: ("heroes.rgfx", "Hero", 32, 40, [0, 1, 100, 101, 200, 300, 400, 500]),
    1: ("enemies.rgfx", "Small Enemy", 34, 34, [0]),
    4: ("walkabouts.rgfx", "Walkabout", 20, 20, [0, 1, 100, 101, 200, 201, 300, 301]),
    5: ("weapons.rgfx", "Weapon", 24, 24, [0, 1]),
    6: ("attacks.rgfx", "Attack", 50, 50, [0, 1, 2]),
    7: ("boxborders.rgfx", "Box Border", 16, 16, list(range(16))),
    8: ("portraits.rgfx", "Portrait", 50, 50, [0]),
    9: ("backdrops.rgfx", "Backdrop", 320, 200, [0]),
    11: ("tilesets.rgfx", "Tileset", 320, 200, [0]),
}


# Body colours of the four walkabout sets, so that each hero is told apart;
# set 0's body changes colour with the frame.
WALKABOUT_BODIES = [None, 10, 9, 15]
WALKABOUT_SETS = len(WALKABOUT_BODIES)


def figure(w, h, frame, body=None):
    """A person: head, body, legs that swap between the two walk frames."""
    px = bytearray(w * h)
    cx = w // 2

    def put(x, y, c):
        if 0 <= x < w and 0 <= y < h:
            px[y * w + x] = c
    head = h // 5
    for y in range(2 * head):
        for x in range(w):
            if (x - cx) ** 2 + (y - head) ** 2 <= head * head:
                put(x, y, 2)
    for y in range(2 * head, 4 * head):
        for x in range(cx - w // 5, cx + w // 5):
            put(x, y, 3 + frame % 4 if body is None else body)
    step = 1 if frame % 2 else -1
    for y in range(4 * head, h - 1):
        put(cx - 2 + step, y, 8)
        put(cx + 2 - step, y, 8)
    return px


def blob(w, h, frame):
    """A round body with eyes, shifted by the frame number."""
    px = bytearray(w * h)
    r = min(w, h) // 2 - 2
    for y in range(h):
        for x in range(w):
            dx, dy = x - w // 2 - frame, y - h // 2
            if dx * dx + dy * dy <= r * r:
                px[y * w + x] = 9 if abs(dy + r // 3) < 2 and abs(abs(dx) - r // 3) < 2 else 10 + frame % 5
    return px


def stick(w, h, frame):
    """A wooden stick, raised in frame 0 and swung level in frame 1."""
    px = bytearray(w * h)
    for i in range(2, min(w, h) - 2):
        x, y = (i, h - 1 - i) if frame == 0 else (i, h // 2)
        px[y * w + x] = 8
        px[min(h - 1, y + 1) * w + x] = 8
    return px


def border(w, h, frame):
    """Box-border pieces: an edge line on the side the piece faces."""
    px = bytearray(w * h)
    for y in range(h):
        for x in range(w):
            if (frame % 4 == 0 and y < 2) or (frame % 4 == 1 and x >= w - 2) or \
               (frame % 4 == 2 and y >= h - 2) or (frame % 4 == 3 and x < 2):
                px[y * w + x] = 1 + frame % 15
    return px


def backdrop(w, h, frame):
    """A sky above a ground line: master palette ramps."""
    return bytes((16 * 4 + y * 16 // h) if y < h * 2 // 3 else (16 * 2 + (x // 20 + y // 20) % 16)
                 for y in range(h) for x in range(w))


def tile_pixels(tile, x, y):
    if tile == 0:
        return 0x10 + 2
    if tile == 1:
        return 0x10 * 1 + (6 if (x // 5 + y // 5) % 2 else 9)
    if 2 <= tile <= 4:
        return 0x10 * 2 + 6 + tile + ((x * 7 + y * 3 + tile) % 5 == 0) * 4
    if tile == 5:
        return 0x10 * 3 + (4 if 3 <= x < 17 and y >= 2 else 10)
    if tile == 20:
        return 0x10 * 2 + 12 if (x - 10) ** 2 + (y - 8) ** 2 < 49 else 0x10 * 3 + 3
    if 112 <= tile < 128:
        return 0x10 * 4 + 6 + ((x + y + tile) // 4) % 6
    return 0x10 * (tile % 16) + (tile // 16) + ((x == 0 or y == 0) and 1)


def tileset_page():
    """320 x 200: 160 tiles of 20 x 20, 16 across."""
    px = bytearray(320 * 200)
    for tile in range(160):
        tx, ty = (tile % 16) * 20, (tile // 16) * 20
        for y in range(20):
            for x in range(20):
                px[(ty + y) * 320 + tx + x] = tile_pixels(tile, x, y) & 0xFF
    return px


def frames_of(sprite_type, w, h, count, number=0):
    if sprite_type == 11:
        return [tileset_page()]
    if sprite_type == 9:
        return [backdrop(w, h, 0)]
    if sprite_type == 7:
        return [border(w, h, f) for f in range(count)]
    if sprite_type == 5:
        return [stick(w, h, f) for f in range(count)]
    if sprite_type == 4:
        return [figure(w, h, f, WALKABOUT_BODIES[number]) for f in range(count)]
    if sprite_type in (0, 8):
        return [figure(w, h, f) for f in range(count)]
    return [blob(w, h, f) for f in range(count)]


def frameset(w, h, ids, images):
    return node("frameset", None, node("w", w), node("h", h), node("format", 0), node("bits", 8),
                *[node("frame", None, node("id", i), node("image", bytes(img))) for i, img in zip(ids, images)])


def walk_animations():
    return node("animations", None,
                node("anim", None, node("name", "walk"), node("variant", "left"),
                     node("ops", None, node("frame", None), node("wait", None, node("arg1", 5)),
                          node("frame", None, node("arg1", 1)), node("wait", None, node("arg1", 5)),
                          node("repeat", None))))


# The enemy file holds one set of each old enemy size, as a converted game
# does: set n is old sprite 0 of type n + 1.
ENEMY_SIZES = [("Small Enemy", 34), ("Medium Enemy", 50), ("Large Enemy", 80)]


def rgfx_document(sprite_type):
    name, caption, w, h, ids = TYPES[sprite_type]
    sizes = ENEMY_SIZES if sprite_type == 1 else [(caption, w)] * (WALKABOUT_SETS if sprite_type == 4 else 1)
    sets = []
    for n, (caption, w) in enumerate(sizes):
        h = w if sprite_type == 1 else h
        children = [frameset(w, h, ids, frames_of(sprite_type, w, h, len(ids), n))]
        if sprite_type not in (9, 11):
            children.append(node("defpal", 0))
        if sprite_type == 1:
            children.append(node("info", "%s %d" % (caption, n)))
        sets.append(node("spriteset", n, *children))
    root = [node("version", 1), node("spritesets", None, *sets)]
    if sprite_type == 1:
        root.append(node("backcompat_ids", None, *[node("key", (n + 1) * 1000000 + 0, node("idx", n))
                                                   for n in range(len(sizes))]))
    if sprite_type == 4:
        root.append(walk_animations())
    return document(node("rgfx", None, *root))


def til_page():
    """.til page: four planes of 16000 bytes; plane k holds the pixels whose
    x mod 4 is k, 200 rows of 80."""
    px = tileset_page()
    return bytes(px[y * 320 + 4 * j + k] for k in range(4) for y in range(200) for j in range(80))


def lumps(game):
    out = [(TYPES[t][0], rgfx_document(t)) for t in sorted(TYPES)]
    out.append((game.archinym + ".til", til_page()))
    return out


def dump_til(data, ctx):
    out = ["length %d, pages %d" % (len(data), len(data) // 64000)]
    for p in range(len(data) // 64000):
        page = data[64000 * p:64000 * (p + 1)]
        for ty in range(10):
            out.append("page %d tile row %d: %s" % (p, ty, " ".join(
                "%02X" % page[(ty * 20) * 80 + tx * 5] for tx in range(16))))
    return out


def small_set(number, w=4, h=3, defpal=None, frames=1):
    """A small "spriteset": frames of w x h whose pixels count up from the set number."""
    images = [bytes((number + f + i) & 0xFF for i in range(w * h)) for f in range(frames)]
    children = [frameset(w, h, list(range(frames)), images)]
    if defpal is not None:
        children.append(node("defpal", defpal))
    return node("spriteset", number, *children)


def anim(name, variant, *ops):
    children = [node("name", name)] if name is not None else []
    if variant is not None:
        children.append(node("variant", variant))
    if ops != (None,):
        children.append(node("ops", None, *[node(op, None, *[node("arg%d" % (i + 1), a) for i, a in enumerate(args)
                                                              if a]) for op, *args in ops]))
    return node("anim", None, *children)


def animated_set():
    anims = node("animations", None,
                 anim("hop", None, ("frame", 1), ("jump", 3), ("wait", 2)),
                 node("sequence", None),
                 anim(None, None, ("frame", 0)),
                 anim("noops", "x", None),
                 anim("walk", "left", ("frame", 0), ("waitms", 250), ("setoffset", -3, 4), ("addoffset", 0, -7),
                      ("repeat",)))
    return node("spriteset", 0, *small_set(0, frames=2).children, anims)


def rgfx_root(*children, version=1, root="rgfx"):
    head = [] if version is None else [node("version", version)]
    return document(node(root, None, *head, *children))


# Documents of one property each, written from the rgfx layout, for the
# loader's checks: `testgame.py fixture NAME FILE`.
FIXTURES = {
    "version0": lambda: rgfx_root(node("spritesets", None, small_set(0, defpal=2)), version=0),
    "version2": lambda: rgfx_root(node("spritesets", None), version=2),
    "noversion": lambda: rgfx_root(node("spritesets", None), version=None),
    "badroot": lambda: rgfx_root(node("spritesets", None), root="gfx"),
    "nospritesets": lambda: rgfx_root(),
    # Old small-enemy numbers 0 and 4, old medium 5 -> set 17 and old large 9;
    # set 5 exists but no old number leads to it.
    "backcompat": lambda: rgfx_root(
        node("spritesets", None, small_set(0), small_set(5), small_set(17, defpal=3), small_set(9),
             small_set(17, w=2, h=2, defpal=6)),
        node("backcompat_ids", None,
             node("key", 1 * 1000000 + 0, node("idx", 0)), node("key", 1 * 1000000 + 4, node("idx", 5)),
             node("key", 2 * 1000000 + 5, node("idx", 17)), node("key", 3 * 1000000 + 9, node("idx", 9)))),
    # Set 0 with animations that break in each documented way, and the
    # document's own defaults.
    "animations": lambda: rgfx_root(node("spritesets", None, animated_set()),
                                    node("animations", None, anim("idle", None, ("frame", 1)))),
}


# The old 4-bit sprite lumps .pt0-.pt8: type: (name, width, height, frame ids).
OLD_TYPES = {
    0: TYPES[0][1:],
    1: ("Small Enemy", 34, 34, [0]),
    2: ("Medium Enemy", 50, 50, [0]),
    3: ("Large Enemy", 80, 80, [0]),
    4: TYPES[4][1:],
    5: TYPES[5][1:],
    6: TYPES[6][1:],
    7: TYPES[7][1:],
    8: TYPES[8][1:],
}


def old_sprite(sprite_type, record, frame):
    """Colours 0-15, row by row, in a pattern that tells rows, columns, sets
    and frames apart."""
    _, w, h, _ = OLD_TYPES[sprite_type]
    return bytes(((x * 3) ^ (y * 5)) + record * 7 + frame * 11 + sprite_type & 15 for y in range(h) for x in range(w))


def old_defpal(sprite_type, record):
    return 10 * sprite_type + record + 1


def pt_lump(sprite_type, records):
    """Each frame column by column, left to right; two pixels a byte, the
    upper (even row) in the high nibble."""
    _, w, h, ids = OLD_TYPES[sprite_type]
    out = bytearray()
    for rec in range(records):
        for f in range(len(ids)):
            px = old_sprite(sprite_type, rec, f)
            for x in range(w):
                for y in range(0, h, 2):
                    out.append(px[y * w + x] << 4 | px[(y + 1) * w + x])
    return bytes(out)


def mxs_page(data, page):
    """Page of an .mxs lump, row by row: four planes of 200 rows of 80, plane
    k holding the pixels whose x mod 4 is k."""
    p = data[64000 * page:64000 * (page + 1)].ljust(64000, b"\0")
    return bytes(p[16000 * (x % 4) + 80 * y + x // 4] for y in range(200) for x in range(320))


def read_rgfx(data):
    """(version, {set number: set}, {backcompat key: idx}) of an rgfx
    document; a set is a dict of w, h, bits, frames [(id, image)], defpal
    (None when absent) and info."""
    from .binary import read_document

    def child(n, name, default=None):
        found = [c for c in n.children if c.name == name.encode()]
        return found[0] if found else default

    def value(n, name, default=None):
        c = child(n, name)
        return default if c is None else c.value
    root = read_document(data)
    sets = {}
    for s in child(root, "spritesets").children:
        fs = child(s, "frameset")
        sets[s.value] = dict(w=value(fs, "w"), h=value(fs, "h"), bits=value(fs, "bits"), format=value(fs, "format"),
                             frames=[(value(f, "id"), value(f, "image")) for f in fs.children if f.name == b"frame"],
                             defpal=value(s, "defpal"), info=value(s, "info"))
    ids = child(root, "backcompat_ids")
    keys = {k.value: value(k, "idx") for k in ids.children} if ids is not None else {}
    return value(root, "version"), sets, keys
