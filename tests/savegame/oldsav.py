#!/usr/bin/env python3
"""Writer of old save files (.sav): slots of two records, A and B, of 15000
little-endian 16-bit words each, written from the layout tables of the
format alone.

    oldsav.py write OUT PLAN.json

PLAN is a JSON object:
    "slots": how many slots the file holds (default 1); "size": the file's
             length in bytes instead (cut short or padded with zeros)
    "ops":   a list, applied in order, of
      ["word", slot, section, index, value]   one word of a section
      ["words", slot, section, index, [v...]] words from index on
      ["text", slot, section, index, width, text]  one code a word, width words
      ["global", slot, id, value]             script global 0-4095 (32 bits)
      ["bit", slot, section, bit, 0|1]        a bit of a bit-array section
      ["raw", byte_offset, [bytes...]]        bytes anywhere in the file
Values are stored in 16 bits (two's complement for negative ones).
"""

import json
import sys

RECORD_WORDS = 15000
SLOT_BYTES = 2 * 2 * RECORD_WORDS

# (record, first word, words) per section, in file order.
SECTIONS = {
    # record A
    "header": ("A", 0, 34),
    "gen": ("A", 34, 501),
    "npcl": ("A", 535, 2100),
    "unused": ("A", 2635, 1),
    "tags": ("A", 2636, 127),
    "heroes": ("A", 2763, 41),
    "unused a": ("A", 2804, 501),
    "stats": ("A", 3305, 41 * 28),
    "bmenu": ("A", 4453, 246),
    "spell": ("A", 4699, 41 * 100),
    "lmp": ("A", 8799, 41 * 8),
    "exlev": ("A", 9127, 41 * 52),
    "names": ("A", 11259, 41 * 17),
    "inv_mode": ("A", 11956, 1),
    "inv 8bit": ("A", 11957, 2 + 198 + 38 + 198 * 12 + 24),
    "eqstuff": ("A", 14595, 41 * 5),
    "inv 16bit": ("A", 14800, 100 * 2),
    # record B
    "stock": ("B", 0, 100 * 50),
    "hero lock bits": ("B", 5000, 3),
    "unused b": ("B", 5003, 1),
    "cathero": ("B", 5004, 9),
    "globals low": ("B", 5013, 1025),
    "vstate": ("B", 6038, 22),
    "picpal magic": ("B", 6060, 1),
    "picpalwep": ("B", 6061, 41 * 6),
    "hbit magic": ("B", 6307, 1),
    "hbits": ("B", 6308, 205),
    "global high": ("B", 6513, 1025),
    "global ext": ("B", 7538, 3071 * 2),
    "inv 16bit ext": ("B", 13680, 500 * 2),
    "unused end": ("B", 14680, 320),
}


def word_offset(slot, section, index):
    record, first, count = SECTIONS[section]
    if not 0 <= index < count:
        raise ValueError("%s has %d words, not %d" % (section, count, index + 1))
    base = slot * SLOT_BYTES + (RECORD_WORDS * 2 if record == "B" else 0)
    return base + 2 * (first + index)


class OldSave:
    def __init__(self, slots=1):
        self.data = bytearray(slots * SLOT_BYTES)

    def put(self, offset, value):
        if offset + 2 > len(self.data):
            self.data.extend(bytes(offset + 2 - len(self.data)))
        self.data[offset:offset + 2] = (value & 0xFFFF).to_bytes(2, "little")

    def word(self, slot, section, index, value):
        self.put(word_offset(slot, section, index), value)

    def text(self, slot, section, index, width, text):
        codes = [ord(c) for c in text][:width]
        for i in range(width):
            self.word(slot, section, index + i, codes[i] if i < len(codes) else 0)

    def bit(self, slot, section, bit, on):
        offset = word_offset(slot, section, bit // 16)
        value = int.from_bytes(self.data[offset:offset + 2], "little")
        value = value | (1 << bit % 16) if on else value & ~(1 << bit % 16)
        self.put(offset, value)

    def global_(self, slot, gid, value):
        value &= 0xFFFFFFFF
        low, high = value & 0xFFFF, value >> 16
        if gid <= 1024:
            self.word(slot, "globals low", gid, low)
            self.word(slot, "global high", gid, high)
        else:
            self.word(slot, "global ext", 2 * (gid - 1025), low)
            self.word(slot, "global ext", 2 * (gid - 1025) + 1, high)

    def apply(self, op):
        kind, args = op[0], op[1:]
        if kind == "word":
            self.word(*args)
        elif kind == "words":
            slot, section, index, values = args
            for i, v in enumerate(values):
                self.word(slot, section, index + i, v)
        elif kind == "text":
            self.text(*args)
        elif kind == "global":
            self.global_(*args)
        elif kind == "bit":
            self.bit(*args)
        elif kind == "raw":
            offset, values = args
            for i, v in enumerate(values):
                if offset + i >= len(self.data):
                    self.data.extend(bytes(offset + i + 1 - len(self.data)))
                self.data[offset + i] = v & 0xFF
        else:
            raise ValueError("unknown op " + kind)


def build(plan):
    save = OldSave(plan.get("slots", 1))
    for op in plan.get("ops", []):
        save.apply(op)
    if "size" in plan:
        size = plan["size"]
        save.data = save.data[:size] + bytes(max(0, size - len(save.data)))
    return bytes(save.data)


def main(argv):
    if len(argv) != 4 or argv[1] != "write":
        sys.stderr.write(__doc__)
        return 2
    with open(argv[3]) as f:
        plan = json.load(f)
    with open(argv[2], "wb") as f:
        f.write(build(plan))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
