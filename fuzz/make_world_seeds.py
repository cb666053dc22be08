#!/usr/bin/env python3
"""Writes the seeds of fuzz/world_fuzz.cpp into fuzz/corpus/world/, laid out
as the target reads them (see the head of the target): maps from the
smallest to 64x64, walls and water, NPCs of every movement type, a boat,
timers and a list of actions of every kind.

    python3 fuzz/make_world_seeds.py
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "world")

FIELDS = 19
PICTURE, PALETTE, MOVE_TYPE, SPEED, VEHICLE = 0, 1, 2, 3, 14
VEHICLE_WORDS = 40
# Action kinds of act() in the target.
PRESS, HERO_PATH, NPC_PATH, MOUNT_NPC, MOUNT, FORCE_OFF, OFF_AT_ONCE, OFF_IF_RIDING, USE, SEARCH, \
    CANCEL_HERO, CANCEL_NPC, RESIZE_TIMERS = range(1, 14)


def s8(v):
    return v & 0xFF


def seed(width, height, passes, definitions, instances, vehicle, timers, actions, wraps=False, path_mode=0):
    """passes: width*height bytes; definitions: lists of (field, value);
    instances: (definition, x, y, d); timers: (count, speed, trigger, flags,
    string); actions: bytes."""
    out = bytearray()
    out.append((width - 16) % 49)
    out.append((height - 10) % 55)
    out.append((1 if wraps else 0) | (path_mode & 3) << 1 | len(timers) << 3)
    out.append((len(definitions) - 1) % 16)
    out += len(instances).to_bytes(2, "little")
    out += bytes(passes)
    for d in definitions:
        fields = [0] * FIELDS
        fields[SPEED] = 4
        for f, v in d:
            fields[f] = v
        out += bytes(s8(v) for v in fields)
    for definition, x, y, d in instances:
        out += bytes([definition, x, y, d])
    words = [0] * VEHICLE_WORDS
    for w, v in vehicle:
        words[w] = v
    out += bytes(s8(v) for v in words)
    for count, speed, trigger, flags, string in timers:
        out += bytes([count, speed, trigger, flags | string << 3])
    out += bytes(actions)
    return bytes(out)


def walled_box(width, height, x0, y0, x1, y1, passes):
    """Walls round the inside edges of a box of tiles."""
    for x in range(x0, x1 + 1):
        passes[x + y0 * width] |= 1
        passes[x + y1 * width] |= 4
    for y in range(y0, y1 + 1):
        passes[x0 + y * width] |= 8
        passes[x1 + y * width] |= 2


def demo_like():
    w, h = 20, 15
    passes = [0] * (w * h)
    walled_box(w, h, 10, 1, 18, 4, passes)
    for x in range(8, 12):
        for y in range(6, 14):
            passes[x + y * w] |= 16
    for y in range(6, 12):
        passes[14 + y * w] |= 2
        passes[15 + y * w] |= 8
    definitions = [[(MOVE_TYPE, t), (SPEED, 2 + t % 3), (PICTURE, t % 4)] for t in range(15)]
    definitions.append([(MOVE_TYPE, 0), (VEHICLE, 1)])
    instances = [(t + 1, 10 + t % 9, 1 + t // 9 % 4, t % 4) for t in range(15)]
    instances.append((16, 8, 9, 0))
    vehicle = [(8, 3), (9, 0xC0), (10, -1), (11, 0), (12, -1), (13, 25), (17, 5), (18, 5), (19, 10)]
    timers = [(3, 7, 1, 0, 1), (0, 1, 255, 4, 0)]
    actions = [PRESS | 1 << 4, MOUNT_NPC, 15, 0, 0, PRESS | 1 << 4, FORCE_OFF, HERO_PATH, 16, 9, 10,
               SEARCH | 15 << 4, 2, 9, 16, 0, 9, 0, 0, 3, 0, SEARCH, 0, 0, 0xFB, 0xFF, 0x90, 0x01, 125, NPC_PATH, 3, 0, 2, 2, 0, 0, USE | 1 << 4, 0]
    return seed(w, h, passes, definitions, instances, vehicle, timers, actions)


def smallest():
    return seed(16, 10, [0] * 160, [[]], [], [], [], [0])


def crowded(rng, width, height, wraps):
    passes = [rng.choice([0, 0, 0, 1, 2, 4, 8, 16, 15]) for _ in range(width * height)]
    definitions = [[(MOVE_TYPE, rng.randrange(-1, 17)), (SPEED, rng.randrange(-2, 12)),
                    (VEHICLE, rng.choice([0, 0, 1, -1])), (rng.randrange(4, 19), rng.randrange(-3, 40))]
                   for _ in range(16)]
    instances = [(rng.randrange(0, 17) | (0x80 if rng.random() < 0.1 else 0), rng.randrange(width),
                  rng.randrange(height), rng.randrange(4)) for _ in range(300)]
    vehicle = [(w, rng.randrange(-20, 40)) for w in range(VEHICLE_WORDS)]
    timers = [(rng.randrange(8), rng.randrange(1, 8), rng.choice([0, 1, 2, 3, 255]), rng.randrange(8),
               rng.randrange(4)) for _ in range(20)]
    actions = []
    for _ in range(120):
        kind = rng.randrange(1, 14)
        actions.append(kind | rng.randrange(16) << 4)
        actions += [rng.randrange(256) for _ in range(5)]
    return seed(width, height, passes, definitions, instances, vehicle, timers, actions, wraps, rng.randrange(3))


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(31)
    seeds = {
        "demo_like": demo_like(),
        "smallest": smallest(),
        "crowded_64": crowded(rng, 64, 64, False),
        "crowded_wrapping": crowded(rng, 30, 20, True),
        "game_over_timer": seed(16, 10, [0] * 160, [[]], [], [], [(0, 1, 255, 0, 0), (0, 1, 1, 0, 0)], [0]),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
