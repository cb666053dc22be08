#!/usr/bin/env python3
"""What the upgrade must make of each built game, written from the layouts
and the upgrade's rules, never from our C++. The C++ test builds a case's
game (`build CASE FOLDER`), upgrades it, writes the messages to a log (one
"LEVEL TEXT" a line) and asks `check CASE FOLDER LOG`; every mismatch is
printed and the exit status is 1. `list` names the cases.

Standard library only, plus the test-game builder's own readers."""
import os
import re
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from testgame.binary import read_dump_form, bytes_to_words, read_document  # noqa: E402
from testgame.binary import node, tree_lines, words_to_bytes, put_word_string, get_word_string  # noqa: E402
from testgame.binary import put_float, get_float  # noqa: E402
from testgame.general import CURBINSIZE, LEGACY_BINSIZE, DEFAULT_FIXBITS  # noqa: E402
from testgame.oldforms import password_hash  # noqa: E402
from testgame.battle import ATTACKS  # noqa: E402
from testgame.text import FLAGS  # noqa: E402
from testgame.sprites import OLD_TYPES, old_sprite, old_defpal, mxs_page, read_rgfx  # noqa: E402

LOG, DEBUG, NOTIFY, ERROR_LINE, ERROR_SCREEN, FATAL = 1, 3, 4, 5, 7, 9
START_LINES = ["Partial game data upgrade...", "No detailed editor version info.",
               "archinym creation info: MAVERLIN test game builder"]


class Result:
    def __init__(self, folder, log):
        self.folder = folder
        self.orig = folder + ".orig"
        self.log = log
        self.errors = []

    def path(self, name):
        return os.path.join(self.folder, "demo" + name if name.startswith(".") else name)

    def data(self, name, orig=False):
        p = os.path.join(self.orig if orig else self.folder, "demo" + name if name.startswith(".") else name)
        with open(p, "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(self.path(name))

    def gen(self, orig=False):
        return read_dump_form(self.data(".gen", orig))[1]

    def fixbits(self):
        d = self.data("fixbits.bin")
        return {n for n in range(8 * len(d)) if d[n // 8] >> (n % 8) & 1}

    def binsize(self):
        return bytes_to_words(self.data("binsize.bin"))

    def rpgfix(self):
        return [t[len("rpgfix:"):] for lv, t in self.log if t.startswith("rpgfix:")]

    def texts(self, level=None):
        return [t for lv, t in self.log if level is None or lv == level]

    def expect(self, what, got, want):
        if got != want:
            self.errors.append("%s: got %r, expected %r" % (what, got, want))

    def expect_true(self, what, cond):
        if not cond:
            self.errors.append(what)

    def logged(self, level, text):
        self.expect_true("no message %r at level %d (log: %r)" % (text, level, self.log), (level, text) in self.log)

    def words(self, expected_changes, version=None):
        """Every general word as before, but for the given changes, word 86
        (0) and the version (21 unless given)."""
        want = self.gen(orig=True)
        want[86] = 0
        want[95] = 21 if version is None else version
        for w, v in expected_changes.items():
            want[w] = v
        got = self.gen()
        for w in range(500):
            if got[w] != want[w]:
                self.errors.append("gen word %d: got %d, expected %d" % (w, got[w], want[w]))


# General data: (name, builder options, fix bits cleared (+ set), words
# before, the one message (None: none), words after).
GENERAL = [
    ("fix20", [], [20], {89: 5}, None, {89: 16}),
    ("elements_invalid", [], [], {89: 0}, None, {89: 64}),
    # A game not wiped yet predates the enemy sets' document, whose count
    # the wipe would undo.
    ("wipe", ["--omit", "enemies.rgfx"], [24], {199: 1, 220: 0, 300: 77, 499: 5}, "Wiping gen(199...)",
     # the later rows then mend the three words that must not be 0
     {w: {208: 8, 209: 5, 226: 1}.get(w, 0) for w in range(199, 500)}),
    ("clamp78_high", [], [], {78: 5}, None, {78: 1}),
    ("clamp78_low", [], [], {78: -1}, None, {78: 0}),
    ("zero188", [], [], {188: 0, 189: 0}, None, {188: 20, 189: 20}),
    ("zero226", [], [], {226: 0}, None, {226: 1}),
    ("fade", [], [3], {59: 4}, "Initializing default enemy fade...", {59: 0}),
    ("pushable", [], [5], {}, "Enabling 'Simulate pushable NPC bug' bitset...", {177: 1}),
    ("fix6", [], [6], {}, None, {}),
    ("sfx", [], [8], {173: 5, 174: 6}, "Set default soundeffects...",
     {179: 5, 180: 6, 181: 5, 182: 5, 183: 5, 184: 6, 185: 6}),
    ("damage", [], [13], {186: 1, 187: 2}, "Initialize damage display time/distance data...", {186: 7, 187: 14}),
    ("levelcap", [], [14], {87: 50}, "Set level cap to 99...", {87: 99}),
    ("maxlevel", [], [22], {191: 10}, "Set max level to 99...", {191: 99}),
    ("screen", [], [], {194: 9, 195: 0, 208: 0, 209: -1}, None, {194: 320, 195: 200, 208: 8, 209: 5}),
    ("screen_kept", [], [], {194: 10, 195: 10, 208: 1, 209: 1}, None, {}),
    ("fix23", ["--fixbits", "0-11,13-28"], [], {192: 2}, "Clear wasted fixbit 23", {192: 0}),
    ("fix23_unset", [], [], {192: 2}, None, {}),
    ("old_positioning", [], [25], {}, "Enabling 'Old attack positioning at bottom-left of target' bit", {178: 16}),
    ("wrap_no_editor", [], [26], {}, "Enabling 'Wrap map layers over edge of Crop maps' bit", {178: 32}),
    ("wrap_old_editor", ["--editor-revision", "6472"], [26], {},
     "Enabling 'Wrap map layers over edge of Crop maps' bit", {178: 32}),
    ("wrap_new_editor", ["--editor-revision", "6473"], [26], {}, None, {}),
    ("fail_resist", [], [16], {}, "Enabling 'Simulate old fail vs. element resist bit' bitset", {177: 512}),
    ("w193_0", [], [], {193: 0}, None, {193: 99}),
    ("w193_100", [], [], {193: 100}, None, {193: 99}),
    ("w193_1", [], [], {193: 1}, None, {}),
    ("w198", [], [], {198: 0}, None, {198: 55}),
    ("volumes", [], [28], {211: 10, 212: 10}, "Initialising default volumes ...", {211: 50, 212: 75}),
    ("start_hero", [], [], {206: 5}, "genStartHero invalid: 5", {206: 0}),
    ("start_textbox", [], [], {207: -1}, "genStartTextbox invalid: -1", {207: 0}),
    ("start_kept", [], [], {206: 1, 207: 1}, None, {}),
]


def general_options(row):
    name, options, cleared, before, message, after = row
    bits = [b for b in DEFAULT_FIXBITS if b not in cleared]
    fix = [] if "--fixbits" in options else ["--fixbits", ",".join(map(str, bits))]
    return options + fix + sum((["--gen", "%d=%d" % kv] for kv in before.items()), [])


def general_check(row):
    name, options, cleared, before, message, after = row

    def check(r):
        r.expect("messages", r.rpgfix(), [message] if message else [])
        r.words(after)
        want_bits = set(DEFAULT_FIXBITS) | set(cleared)
        if name == "fix23":
            want_bits = set(range(0, 12)) | set(range(13, 23)) | set(range(24, 29))
        r.expect("fix bits", sorted(b for b in r.fixbits() if b <= 30), sorted(want_bits))
        if name == "elements_invalid":
            r.logged(NOTIFY, "genNumElements was invalid: 0. Resetting to 64")
    return check


def elementals(r):
    root = read_document(r.data("general.reld"))
    node = [c for c in root.children if c.name == b"elementals"]
    if len(node) != 1:
        r.errors.append("elementals nodes: %d" % len(node))
        return []
    out = []
    for e in node[0].children:
        flags = [c.value for c in e.children if c.name == b"non_elemental"]
        out.append((e.name.decode(), e.value, flags))
    return out


def elementals_case(version, marked):
    def check(r):
        msgs = r.rpgfix()
        r.expect_true("elementals message missing: %r" % msgs,
                      "Initializing elementals for non-elemental spawning..." in msgs)
        r.expect("elementals", elementals(r),
                 [("element", e, [1 if e in marked else 0]) for e in range(64)])
        if version <= 17:
            r.expect_true("bit 23 of bitset 177 not set", r.gen()[178] & 128)
        else:
            r.expect_true("bit 23 of bitset 177 set", not r.gen()[178] & 128)
    return check


def current(r):
    r.expect("log", r.log, [(LOG, t) for t in START_LINES])
    names = sorted(os.listdir(r.folder))
    r.expect("files", names, sorted(os.listdir(r.orig)))
    changed = [n for n in names if r.data(n) != r.data(n, orig=True)]
    r.expect("changed files", changed, ["general.reld"])
    root = read_document(r.data("general.reld"))
    r.expect_true("no upgrader version node",
                  any(c.name == b"automatic_upgrader_version" for c in root.children))


def say_long(r):
    # The game's seven text boxes and one byte more.
    r.logged(ERROR_LINE, "fix_record_count mismatch for Text Boxes lump, 2955 is not evenly divisible by 422 "
                         "(file long by 1 bytes)")
    r.logged(ERROR_LINE, "Expanded Text Boxes lump to 3376 bytes")
    r.expect("messages", r.rpgfix(), ["Adjusting record count for Text Boxes lump, 7 -> 8 (diff 1)"])
    r.expect(".say", r.data(".say"), r.data(".say", orig=True) + bytes(421))
    r.words({39: 7})


def say_empty(r):
    r.logged(LOG, "fix*_record_count: demo.say (Text Boxes) has no records/doesn't exist")
    r.expect("messages", r.rpgfix(), ["Adjusting record count for Text Boxes lump, 7 -> 1 (diff -6)"])
    r.words({39: 0})


def say_missing(r):
    r.logged(LOG, "fix_record_count: Text Boxes lump demo.say does not exist.")
    r.expect_true("the empty-file line was logged", not any("has no records" in t for t in r.texts()))
    r.words({39: 0})


def backdrops(r):
    r.expect("messages", r.rpgfix(), ["Adjusting record count for Backdrops lump, 1 -> 3 (diff 2)"])
    r.words({100: 3})


def sprite_sets(r):
    # types in order 0-11; the old enemy sizes come after type 10's own count
    r.expect("messages", r.rpgfix(), [
        "Adjusting record count for Walkabout sprites lump, 7 -> 4 (diff -3)",
        "Adjusting record count for Backdrop sprites lump, 5 -> 1 (diff -4)",
        "Adjusting record count for Enemy sprites lump, 1 -> 3 (diff 2)",
        "Adjusting record count for Medium Enemy sprites lump, 5 -> 1 (diff -4)"])
    r.words({30: 3, 100: 1, 220: 2, 28: 0})


def attacks_grow(r):
    r.expect("messages", r.rpgfix(), ["Increasing number of attacks from %d to %d" % (ATTACKS, ATTACKS + 1)])
    r.words({34: ATTACKS})


def attacks_kept(r):
    r.expect("messages", r.rpgfix(), [])
    r.words({})


def map_partial(r):
    screens = r.texts(ERROR_SCREEN)
    r.expect("error screens", screens, ["map 5 %s is missing!" % n for n in
                                        ["passmap", "foemap", "NPC instances", "NPC definitions", "door links"]])
    r.expect("messages", r.rpgfix(), [])
    r.words({})


def map_count(r):
    r.expect("messages", r.rpgfix(), ["Fixed number of maps from 5 to 3"])
    r.words({0: 2})


def no_maps(r):
    r.logged(FATAL, "Game has no maps!")
    r.expect("gen", r.data(".gen"), r.data(".gen", orig=True))


def resized(r):
    msgs = r.rpgfix()
    for name, kind in [("demo.stf", 1), ("demo.map", 4), ("demo.say", 8), ("demo.dt0", 10), ("demo.dt1", 11),
                       ("demo.itm", 12)]:
        r.expect_true("no resize message for %s: %r" % (name, msgs),
                      "%s record size = %d" % (name, CURBINSIZE[kind]) in msgs)
    r.expect("binsize", r.binsize(), CURBINSIZE)
    for name, kind in [(".say", 8), (".dt1", 11), (".itm", 12), (".stf", 1), (".map", 4)]:
        old, new = LEGACY_BINSIZE[kind], CURBINSIZE[kind]
        before, after = r.data(name, orig=True), r.data(name)
        n = (len(before) + old - 1) // old
        want = b"".join(before[i * old:(i + 1) * old].ljust(new, b"\0") for i in range(n))
        r.expect("%s resized" % name, after, want)
    before, after = r.data(".n00", orig=True), r.data(".n00")
    n = (len(before) - 7) // 30
    r.expect(".n00 resized", after, before[:7] + b"".join(before[7 + 30 * i:37 + 30 * i] + bytes(8) for i in range(n)))
    r.expect_true("no .n message", "demo.n00 record size = 38" in msgs)


def map_short(r):
    r.logged(LOG, "updaterecordslength: last record of demo.map is 10 bytes, expected 40. Extending.")
    before = r.data(".map", orig=True)
    r.expect(".map length", len(r.data(".map")), 2 * 760)
    r.expect(".map last record", r.data(".map")[760:], before[40:50] + bytes(750))


def password_case(password, form, wiped=False):
    def check(r):
        g = r.gen()
        r.expect("word 5", g[5], 257)
        r.expect("hash", g[92], password_hash(password))
        r.expect("word 6", g[6], 0)
        field = r.data(".gen")[7 + 14:7 + 31]
        if not password:
            r.expect("filler", field, bytes(17))
        r.expect_true("filler is not below 254", all(b < 254 for b in field))
        msg = {"pw3": "Updating PW3 password storage format", "pw2": "Updating PW2 password storage format"}[form]
        # The words from 199 on still hold the old form's leftovers when the
        # sprite counts are repaired, before the wipe: the enemy sets' count
        # (word 220) is one of them.
        stale = r.gen(orig=True)[220] + 1
        count = ["Adjusting record count for Enemy sprites lump, %d -> 3 (diff %d)" % (stale, 3 - stale)]
        r.expect("messages", r.rpgfix(), (count if wiped and stale != 3 else []) + [msg] +
                 (["Wiping gen(199...)"] if wiped else []))
        if password:
            r.expect_true("the password is in the log", not any(password in t for _, t in r.log))
    return check


FORMAT_MESSAGES = {
    0: ["Ancient Pre-1999 format (1)", "Flushing New Text Data..."],
    1: ["June 18 1999 format (2)", "Updating Door Format...", "Enforcing default font",
        "rpgfix: Upgrading to customisable tile animations", " map 0"],
    2: ["July 8 1999 format (3)", "Zero-out un-used data in .MAP records"],
    3: ["Sept 15 2000 format (4)", "Clearing New Attack Bitsets..."],
    4: ["March 31 2001 format (5)", "Upgrading 16-color Palette Format...", "Last used palette is 2"],
    5: ["Quenbrook format (6)"],
}
TEXTBOX_RESET = ["money_condition", "money_change", "door_condition", "door", "item_condition", "item_change",
                 "menu_condition", "box_row", "shrink", "text_colour", "box_style"]


def format_steps(version, from_1997=False):
    def check(r):
        want = (["Wow! Upgrading .RPG file from 1997"] if from_1997 else []) + \
            sum((FORMAT_MESSAGES[v] for v in range(version, 6)), []) + \
            ["Bumping RPG format version number from %d to 21" % max(version, 6)]
        r.expect("format messages", [m for m in r.rpgfix() if m in sum(FORMAT_MESSAGES.values(), []) or
                                     m.startswith(("Wow!", "Bumping"))], want)
        g = r.gen()
        r.expect("version", g[95], 21)
        if version <= 4:
            r.expect_true("bit 12 of bitset 177 not set", g[177] & 4096)
        if version <= 2:
            r.expect("password form", (g[5], g[92]), (257, 0))
        if version <= 5:
            before, after = r.data(".for", orig=True), r.data(".for")
            for n in range(len(after) // 80):
                want_rec = bytearray(before[80 * n:80 * n + 80])
                want_rec[68:72] = bytes(4)
                r.expect("formation %d" % n, after[80 * n:80 * n + 80], bytes(want_rec))
        if version == 0:
            r.logged(LOG, "rpgfix:rpgfix: Upgrading to customisable tile animations")
            lines = dump_lines(r, ".say")
            for field in TEXTBOX_RESET:
                got = [ln.split()[-1] for ln in lines if ln.strip().startswith(field + " ")]
                r.expect_true("%s not reset: %r" % (field, got), got and all(v == "0" for v in got))
            old = read_dump_form(r.data(".dor", orig=True))[1] if r.exists(".dor") else [0] * 6000
            r.expect(".dox", bytes_to_words(r.data(".dox")[:12000]), old[:6000])
        if from_1997:
            r.expect(".map record 0 word 0", bytes_to_words(r.data(".map")[:2])[0], 3)
            r.expect("gen word 1", g[1], 0)
            r.expect_true("bit 11 of word 101 not set", g[101] & 2048)
            dirs = bytes_to_words(r.data(".l00")[7 + 1800:7 + 2400])
            r.expect("directions", dirs, [2] * 300)
    return check


# Box b holds flag b alone, so a flag kept or cleared in another's place
# shows: the conversion keeps three of them.
KEPT_FLAGS = {"portrait_boxed", "stop_sound_after", "backdrop_transparent"}


def textbox_flags(r):
    format_steps(0)(r)
    data = r.data(".say")
    r.expect("flags", [data[422 * b + 348] for b in range(len(FLAGS))],
             [1 << b if name in KEPT_FLAGS else 0 for b, name in enumerate(FLAGS)])


def dump_lines(r, name):
    out = subprocess.run([sys.executable, os.path.join(HERE, "testgame.py"), "dump", r.path(name)],
                         capture_output=True, text=True, check=False).stdout
    return out.splitlines()


def tiles_158(changed):
    def check(r):
        before, after = r.data(".t00", orig=True), r.data(".t00")
        want = bytearray(before)
        if changed:
            want[12] = 206
        r.expect(".t00", after, bytes(want))
    return check


def attack_bits(r):
    words = bytes_to_words(r.data(".dt6"))
    bits = lambda rec: [b for b in range(64) if words[40 * rec + 20 + b // 16] >> (b % 16) & 1]  # noqa: E731
    r.expect("attack 0", (words[18], bits(0)), (1, [1, 59]))
    r.expect("attack 1", (words[40 + 18], bits(1)), (0, [59]))
    r.expect("word 101", r.gen()[101], 1)


def palettes16(used):
    def check(r):
        words = bytes_to_words(r.data(".pal"))
        old = read_dump_form(r.data(".pal", orig=True))[1]
        last = 2 if used else 99
        r.expect("Last used message", [m for m in r.rpgfix() if m.startswith("Last used")],
                 ["Last used palette is %d" % last])
        want = [4444, last, 0, 0, 0, 0, 0, 0] + (old + [0] * 800)[:8 * (last + 1)]
        r.expect(".pal", words, want)
        r.expect("word 38", r.gen()[38], last)
    return check


def map_garbage(r):
    r.logged(DEBUG, "general map data garbage found and cleared for map 0")
    words = bytes_to_words(r.data(".map"))
    r.expect(".map words 4-19", words[4:20], [0] * 16)


def old_password(r):
    r.expect("hash", r.gen()[92], password_hash("Key"))
    r.expect_true("the password is in the log", not any("Key" in t for _, t in r.log))


def fixbits_without(*bits):
    return ["--fixbits", ",".join(str(b) for b in DEFAULT_FIXBITS if b not in bits)]


def words_of(r, name, orig=False):
    return bytes_to_words(r.data(name, orig))


def attack_bin_created(r):
    r.expect("messages", r.rpgfix(), ["Init extended attack data...", "Re-init recycled enemy data..."])
    r.expect("attack.bin", r.data("attack.bin"), bytes(ATTACKS * 616))
    r.expect("binsize 0", r.binsize()[0], 616)
    before, after = words_of(r, ".dt1", True), words_of(r, ".dt1")
    size = CURBINSIZE[11] // 2
    want = list(before)
    for e in range(2):
        want[e * size + 17:e * size + 53] = [0] * 36
    r.expect(".dt1", after, want)


def attack_bin_kept(r):
    r.expect("messages", r.rpgfix(), [])
    r.expect(".dt1", r.data(".dt1"), r.data(".dt1", True))


def ammunition(r):
    r.expect("messages", r.rpgfix(), ["Zero new ammunition data..."])
    want = words_of(r, "attack.bin", True)
    for a in range(2):
        want[308 * a + 53:308 * a + 60] = [0] * 7
    r.expect("attack.bin", words_of(r, "attack.bin"), want)


# The builder's old hero records hold a number in every word, hand points
# included: both heroes' four hand-point words zeroed.
NO_HAND_POINTS = sum((["--set-word", ".dt0:%d=0" % (429 * h + w)] for h in range(2) for w in range(297, 301)), [])


def hand_points(reset):
    def check(r):
        r.expect("messages", r.rpgfix(), ["Reset hero hand points..."])
        want = words_of(r, ".dt0", True)
        if reset:
            for h in range(2):
                want[429 * h + 297:429 * h + 301] = [24, 0, -20, 0]
        r.expect(".dt0", words_of(r, ".dt0"), want)
    return check


def stun(full):
    def check(r):
        msgs = ["Target disabling old stun attacks..."] + (["Remove obsolete 'Damage MP' bit..."] if full else [])
        r.expect("messages", r.rpgfix(), msgs)
        after = words_of(r, "attack.bin")
        r.expect("attack 0 bit 12 of bitset 65", after[25] >> 12 & 1, 1)
        r.expect("attack 1 bit 12 of bitset 65", after[308 + 25] >> 12 & 1, 0)
        r.expect("fix bits 2 and 21", (2 in r.fixbits(), 21 in r.fixbits()), (True, full))
        dt6 = words_of(r, ".dt6")
        # word 18 is 14, so losing bit 60 leaves it as it is
        r.expect("attack 1 bit 60 and word 18", (dt6[40 + 23] >> 12 & 1, dt6[40 + 18]), (0 if full else 1, 14))
    return check


def fail_conditions(r):
    r.expect("messages", r.rpgfix(), ["Init attack elemental failure conditions..."])
    r.expect_true("fix bit 17", 17 in r.fixbits())
    one = struct.unpack("<2h", struct.pack("<f", 1.0))
    want = words_of(r, "attack.bin", True)
    # old bits 21 + e of bitset 20: elements 0 and 9 of attack 0, 15 of attack 1
    old = {(0, 0): 3, (0, 9): 5, (1, 15): 5}
    for a in range(2):
        for e in range(64):
            kind = old.get((a, e), 0)
            want[308 * a + 81 + 3 * e:308 * a + 84 + 3 * e] = [kind] + (list(one) if kind else [0, 0])
    r.expect("attack.bin", words_of(r, "attack.bin"), want)


def equipment_resists(r):
    r.expect("messages", r.rpgfix(), ["Initialising equipment elemental resists..."])
    r.expect_true("fix bit 19", 19 in r.fixbits())

    def floats(values):
        return list(struct.unpack("<%dh" % (2 * len(values)), struct.pack("<%df" % len(values), *values)))
    want = words_of(r, ".itm", True)
    # weak: 2.0, times 0.12 when strong, negated when absorbing; 1.0 from element 8
    item0 = [2.0 * 0.12, 2.0, -1.0] + [1.0] * 61
    item1 = [1.0, 0.12] + [1.0] * 62
    size = CURBINSIZE[12] // 2
    want[82:210] = floats(item0)
    want[size + 82:size + 210] = floats(item1)
    # The items after them have no elemental bits: 1.0 for every element.
    for i in range(2, len(want) // size):
        want[i * size + 82:i * size + 210] = floats([1.0] * 64)
    r.expect(".itm", words_of(r, ".itm"), want)


def float_words(values):
    return list(struct.unpack("<%dh" % (2 * len(values)), struct.pack("<%df" % len(values), *values)))


def enemies_resaved(r):
    r.expect("messages", r.rpgfix(), ["Initializing default enemy fade (per enemy)...",
                                      "Initialising enemy elemental resists..."])
    r.expect_true("fix bits 4 and 18", {4, 18} <= r.fixbits())
    size = CURBINSIZE[11] // 2
    before, after = words_of(r, ".dt1", True), words_of(r, ".dt1")
    # enemy 0: weak and strong 0, absorbing 1, bit 25 of set 74 for 9
    resists = [[0.24, -1.0] + [1.0] * 7 + [1.8] + [1.0] * 54, [1.0] * 64]
    for e in range(2):
        rec = after[e * size:(e + 1) * size]
        r.expect("enemy %d fade words" % e, rec[22:24], [0, 0])
        r.expect("enemy %d resistances" % e, rec[239:367], float_words(resists[e]))
        # the words no field covers stay (the decision on dropped words)
        r.expect("enemy %d word 30" % e, rec[30], before[e * size + 30])


# Heroes: the old record of .dt0 (429 words: 0-300, then 64 floats) and the
# "hero" node of heroes.reld, each made from what the other form holds.
def legacy_multiplier(weak, strong, absorb):
    m = (2.0 if weak else 1.0) * (0.12 if strong else 1.0)
    return -m if absorb else m


def hero_bit(w, bit):
    return w[240 + bit // 16] >> (bit % 16) & 1


def hero_node_of_record(h, w, elements_in_use):
    """heroes.reld's "hero" node as the writer makes it of an old record."""
    def picture(which, pic, pal):
        return node(which, None, node("pic", pic), *([node("pal", pal)] if pal >= 0 else []))

    def xy(name, at):
        return node(name, None, node("x", w[at]), node("y", w[at + 1]))

    def stats(name, first):
        return node(name, None, *[node("stat", s, node("value", w[first + 2 * s])) for s in range(12)])

    menus = [("weapon", None)] + [("spells", k) for k in range(4)] + [("items", None)]
    lists = []
    for k in range(4):
        spells = []
        for slot in range(24):
            attack, learn = w[47 + 2 * (24 * k + slot)], w[48 + 2 * (24 * k + slot)]
            if attack > 0:
                spells.append(node("spell", slot, node("attack", attack - 1),
                                   node("learnlev", learn - 1) if learn > 0 else node("itemlearn")))
        kind = {1: [node("use_lmp")], 2: [node("random")]}.get(w[288 + k], [])
        lists.append(node("list", k, node("name", get_word_string(w, 243 + 11 * k, 10)), node("spells", None, *spells),
                          *kind))
    damage = [node("element", e, node("damage", get_float(w, 301 + 2 * e))) for e in range(elements_in_use)
              if round(get_float(w, 301 + 2 * e) * 10000) != 10000]
    flags = [node(n) for bit, n in [(24, "rename_on_add"), (25, "rename_on_status"), (26, "hide_empty_lists")]
             if hero_bit(w, bit)]
    tags = [node(n, w[292 + i]) for i, n in enumerate(["have_hero", "is_alive", "is_leader", "is_active"])
            if w[292 + i] > 0]
    return node("hero", h,
                node("name", get_word_string(w, 0, 16), *([node("maxlen", w[296])] if w[296] > 0 else [])),
                node("appearance", None, picture("walkabout", w[19], w[20]), picture("portrait", w[239], w[287]),
                     node("battle", None, node("pic", w[17]), *([node("pal", w[18])] if w[18] >= 0 else []),
                          xy("hand_a", 297), xy("hand_b", 299))),
                *([node("default_level", w[21])] if w[21] >= 0 else []),
                node("default_weapon", w[22]), node("exp_mult", 0.2),
                stats("stats_at_zero", 23), stats("stats_at_max", 24),
                node("battle_menus", None, *[node("menu", None, node("kind", None, node(kind, value)),
                                                  node("caption", ""), node("color", 0), node("enable_tag1", 0),
                                                  node("enable_tag2", 0), node("hide_disabled", 0))
                                             for kind, value in menus]),
                node("spell_lists", None, *lists), node("elements", None, *damage), *flags,
                node("tags", None, *tags, node("checks")), node("stat_options"),
                node("counterattacks", None, node("nonelemental"), node("elemental"), node("statdamage")))


def child(n, name):
    return next((c for c in n.children if c.name == name.encode()), None)


def child_value(n, name, default=0):
    c = child(n, name) if n is not None else None
    return default if c is None or c.value is None else c.value


def record_of_hero_node(n, elements_in_use):
    """The old record the writer makes of a "hero" node as the reader takes it."""
    w = [0] * 301
    app = child(n, "appearance")
    name = child_value(n, "name", b"").decode("latin-1")
    put_word_string(w, 0, name, 16)
    for which, at in [("battle", 17), ("walkabout", 19)]:
        w[at], w[at + 1] = child_value(child(app, which), "pic"), child_value(child(app, which), "pal", -1)
    w[21], w[22] = child_value(n, "default_level", -1), child_value(n, "default_weapon")
    for which, at in [("stats_at_zero", 23), ("stats_at_max", 24)]:
        for st in child(n, which).children:
            w[at + 2 * st.value] = child_value(st, "value")
    for lst in child(n, "spell_lists").children:
        k = lst.value
        for sp in child(lst, "spells").children:
            at = 47 + 2 * (24 * k + sp.value)
            w[at] = child_value(sp, "attack") + 1
            w[at + 1] = 0 if child(sp, "itemlearn") else child_value(sp, "learnlev") + 1
        put_word_string(w, 243 + 11 * k, child_value(lst, "name", b"").decode("latin-1"), 10)
        w[288 + k] = 2 if child(lst, "random") else 1 if child(lst, "use_lmp") else 0
    w[239], w[287] = child_value(child(app, "portrait"), "pic"), child_value(child(app, "portrait"), "pal", -1)
    for bit, flag in [(24, "rename_on_add"), (25, "rename_on_status"), (26, "hide_empty_lists")]:
        if child(n, flag):
            w[240 + bit // 16] |= 1 << (bit % 16)
    for i, tag in enumerate(["have_hero", "is_alive", "is_leader", "is_active"]):
        w[292 + i] = child_value(child(n, "tags"), tag)
    w[296] = child_value(child(n, "name"), "maxlen")
    battle = child(app, "battle")
    w[297:301] = [child_value(child(battle, p), c) for p in ("hand_a", "hand_b") for c in ("x", "y")]
    elements = [1.0] * 64
    for el in child(n, "elements").children:
        elements[el.value] = child_value(el, "damage", 1.0)
    return words_to_bytes(w) + b"".join(struct.pack("<f", x if e < elements_in_use else 1.0)
                                        for e, x in enumerate(elements))


def heroes_upgraded(portraits, resists, from_records):
    def check(r):
        r.expect("messages", r.rpgfix(), ["Initialize hero " + " and ".join(
            (["portraits"] if portraits else []) + (["elemental resists"] if resists else []))])
        r.expect_true("fix bits 10 and 15", {10, 15} <= r.fixbits())
        count, elements = r.gen()[35] + 1, r.gen()[89]
        if from_records:
            r.logged(LOG, "heroes doc not found, create it")
            want_dt0 = b""
            for h in range(count):
                w = bytes_to_words(r.data(".dt0", True)[858 * h:858 * (h + 1)])
                if portraits:
                    w[239] = w[287] = -1
                for e in range(64):
                    if resists and e < min(8, elements):
                        put_float(w, 301 + 2 * e, legacy_multiplier(hero_bit(w, e), hero_bit(w, e + 8),
                                                                     hero_bit(w, e + 16)))
                    elif resists or e >= elements:
                        put_float(w, 301 + 2 * e, 1.0)
                want_dt0 += words_to_bytes(w)
            want_root = node("heroes", None, *[hero_node_of_record(h, bytes_to_words(want_dt0[858 * h:]), elements)
                                               for h in range(count)])
        else:
            want_root = read_document(r.data("heroes.reld", True))
            for hero in want_root.children:
                portrait = child(child(hero, "appearance"), "portrait")
                if portraits:
                    portrait.children = [node("pic", -1)]
                if resists:
                    child(hero, "elements").children = []
            want_dt0 = b"".join(record_of_hero_node(hero, elements) for hero in want_root.children)
        r.expect(".dt0", r.data(".dt0"), want_dt0)
        r.expect("heroes.reld", tree_lines(read_document(r.data("heroes.reld")), []), tree_lines(want_root, []))
    return check


def door_links(r):
    before, after = words_of(r, ".d00", True), r.data(".d00")
    r.expect("header", after[:7], bytes([0xFD, 0x99, 0x99, 0, 0, 0xD0, 0x07]))
    links = bytes_to_words(after[7:])
    want = [0] * 1000
    want[400 + 3] = 3
    for i in range(1, 200):
        if i != 3:
            want[i] = -1
    r.expect("links", links, want)


def npc_definitions(count):
    def check(r):
        r.expect("messages", r.rpgfix(), ["Initialize extended NPC data..."])
        before, after = r.data(".n00", True), r.data(".n00")
        want = before if count >= 36 else before.ljust(7 + 36 * 38, b"\0")
        r.expect(".n00", after, want)
    return check


def portraits(done):
    def check(r):
        after, before = words_of(r, ".say"), words_of(r, ".say", True)
        want = list(before)
        if done:
            for b in range(2):
                want[211 * b + 202] = -1
        r.expect(".say", after, want)
        r.expect("fix bit 11", 11 in r.fixbits(), done)
    return check


def songs(names, last):
    def check(r):
        r.expect("messages", r.rpgfix(), ["Upgrading Song Name format..."])
        r.expect("word 172", r.gen()[172], last)
        r.expect("binsize 2", r.binsize()[2], 32)
        want = b""
        for s in range(last + 1):
            name = names[s] if s < len(names) else ""
            rec = bytearray(32)
            struct.pack_into("<h", rec, 0, len(name))
            rec[2:2 + len(name)] = name.encode("latin-1")
            want += bytes(rec)
        r.expect("songdata.bin", r.data("songdata.bin"), want)
    return check


# The default menu: built-in items (type 1) by kind, with their
# hide-when-disabled bit; the volume kinds are added by the case.
MENU_KINDS = [(0, 0), (1, 0), (2, 0), (3, 0), (6, 0), (7, 1), (8, 1), (16, 1), (17, 1)]


def text_field(text, nbytes):
    raw = text.encode("latin-1")
    return struct.pack("<h", len(raw)) + raw + bytes(nbytes - len(raw))


def default_menu(volume):
    """volume: None for Music (18) and Sound (19), else the caption of the
    one Volume item (18)."""
    def check(r):
        r.expect_true("no default menu message: %r" % r.rpgfix(), "Creating default menu file..." in r.rpgfix())
        # name, box style, text colour, max rows, bits (bit 0), offset x, y,
        # anchor x, y and alignment - 1 (centre: 0), min chars 14, max chars,
        # border, on-close script, escape menu, zero, spacing, disabled colour
        menu0 = text_field("", 20) + struct.pack("<17h", 0, 0, 0, 1, 0, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0)
        before = r.data("menus.bin", orig=True) if os.path.exists(os.path.join(r.orig, "menus.bin")) else b""
        r.expect("menus.bin", r.data("menus.bin"), menu0 + before[56:])
        items = [(k, "", hide) for k, hide in MENU_KINDS]
        items += [(18, "", 0), (19, "", 0)] if volume is None else [(18, volume, 0)]
        items += [(10, "", 0)]
        want = b"".join(struct.pack("<h", 1) + text_field(caption, 38) +
                        struct.pack("<13h", pos, 1, kind, 0, 0, 0, 0, hide, 0, 0, 0, 0, 0)
                        for pos, (kind, caption, hide) in enumerate(items))
        r.expect("menuitem.bin", r.data("menuitem.bin"), want)
        r.expect("word 81", r.gen()[81], len(items) - 1)
    return check


# UI colours: (default RGB, the colour a record from before it takes, or
# None for the computed default).
UI_COLOURS = [
    (0x000000, None), (0xA19CB0, None), (0x4F595A, None), (0xFFFC62, None), (0xFFFFFF, None), (0x8E6B00, None),
    (0xA19CB0, None), (0x003B95, None), (0x228B22, None), (0x001D48, None), (0x153289, None), (0x154C15, None),
    (0x228B22, None), (0xFFFFFF, None), (0x000000, None), (0x6BEB61, None), (0xFFFC62, None), (0x000000, None),
    (0x8E6B00, 5), (0xFFFFFF, 3), (0xFFFC62, 4), (0xFFFFFF, 13), (0xA19CB0, 1), (0xFFFC62, 16), (0xA19CB0, 1),
    (0x4F595A, 2), (0x8E6B00, 18), (0xFFFFFF, 4), (0xFFFFFF, 4), (0xA19CB0, 6), (0xA19CB0, 6), (0xFFFC62, 19),
    (0xFFFC62, 19), (0x228B22, 8), (0x228B22, 8), (0x003B95, 7), (0x228B22, 8), (0x8C8C8C, None), (0xFFFFFF, 13),
    (0xFFFFFF, 13), (0xFF5757, None), (0xFFFFFF, 13), (0xFFFFFF, 13), (0x000000, None), (0x000000, None),
    (0xFF0000, None), (0x000000, None), (0x000000, None), (0x000050, None), (0xF0F0F0, None), (0x000000, None),
    (0x000000, None), (0x00E0E0, None), (0x80FFFF, None)]
BOX_STYLE_RGB = [(0x001D48, 0x8084D0), (0x123D12, 0x98FA90), (0x500000, 0xFF7F7F), (0x4F7A54, 0xD3F88E),
                 (0x5E4600, 0xF1EA89), (0x471747, 0xDF90FF), (0x76352C, 0xD3A560), (0x2D2200, 0xD7A100),
                 (0x4D3836, 0xF6D2B6), (0x2179D3, 0x0E2059), (0x3CB23A, 0x0E300E), (0xBF0000, 0x340000),
                 (0xFFDD30, 0xCD8316), (0x8236AC, 0x5F1F5F), (0x2F342E, 0xBAABC1)]
LEGACY_UI = [0, 7, 8, 14, 15, 6, 7, 1, 2, 18, 21, 35, 37, 15, 240, 10, 14, 240]


def nearest(pal, rgb, first=0, avoid=None):
    """The index nearest to rgb by the weighted distance of the colour
    matching, from index `first` on: an exact match at once, else the lowest
    index of the smallest distance; entries of entry avoid's colour skipped."""
    r, g, b = rgb >> 16, rgb >> 8 & 255, rgb & 255
    best, best_d = 0, 1000000
    for i in range(first, 256):
        if avoid is not None and pal[i] == pal[avoid]:
            continue
        ri, gi, bi = pal[i]
        rm = (r + ri) >> 1
        d = (((r - ri) ** 2 * (rm + 512)) >> 8) + 4 * (g - gi) ** 2 + (((b - bi) ** 2 * (767 - rm)) >> 8)
        if d == 0:
            return i
        if d < best_d:
            best, best_d = i, d
    return best


def computed_colour(pal, n):
    # Colours 1-8 avoid the background's colour: no palette is loaded before
    # the upgrade, so the background is still index 0.
    return nearest(pal, UI_COLOURS[n][0], 1 if n == 17 else 0, 0 if 1 <= n <= 8 else None)


def completed(pal, first18):
    look = list(first18)
    for n in range(18, 54):
        src = UI_COLOURS[n][1]
        look.append(look[src] if src is not None else computed_colour(pal, n))
    return look


def master_palettes(r):
    data = r.data("palettes.bin")
    head, size = struct.unpack_from("<hh", data, 0)
    count = (len(data) - head) // size
    return [[tuple(data[head + size * p + 3 * i:head + size * p + 3 * i + 3]) for i in range(256)]
            for p in range(count)]


def uicolours_record(look, boxes):
    """uicolors.bin: colours 0-17, (bgcol, edgecol) of each style, borders."""
    return words_to_bytes(look[:18] + [c for bg, edge, _ in boxes for c in (bg, edge)] + [b for _, _, b in boxes])


def forpalette_nodes(r):
    """(palette, 54 colours, 15 (bgcol, edgecol, border)) of each
    "forpalette" node in order, its children in the order they must come."""
    root = read_document(r.data("general.reld"))
    out = []
    for uic in (c for c in root.children if c.name == b"uicolors"):
        for f in uic.children:
            kids = [(c.name, c.value, [(g.name, g.value) for g in c.children]) for c in f.children]
            want_names = [b"uilook"] * 54 + [b"boxlook"] * 15
            r.expect("forpalette %r children" % f.value, [(k[0], k[1]) for k in kids],
                     list(zip(want_names, list(range(54)) + list(range(15)))))
            look = [k[2][0][1] if k[2] and k[2][0][0] == b"col" else None for k in kids[:54]]
            boxes = [tuple(v for _, v in k[2]) for k in kids[54:]]
            r.expect("forpalette %r box fields" % f.value, [[n for n, _ in k[2]] for k in kids[54:]],
                     [[b"bgcol", b"edgecol", b"border"]] * 15)
            out.append((f.value, look, boxes))
    return out


def ui_colours_added(first_new, shadow_zero, legacy):
    """uicolors.bin held palettes 0 to first_new - 1; palettes from first_new
    on get their defaults (the old table when legacy); record 0's colour 17,
    set to 0 when shadow_zero, becomes the colour nearest colour 0 past it."""
    def check(r):
        msgs = r.rpgfix()
        r.expect("added message", msgs.count("Adding default UI colors..."), 1)
        pals = master_palettes(r)
        old = r.data("uicolors.bin", orig=True)
        want_bin = bytearray(old)
        want_nodes = []
        for p in range(first_new, len(pals)):
            pal = pals[p]
            if legacy:
                look = LEGACY_UI + [computed_colour(pal, n) for n in range(18, 54)]
                boxes = [(16 * i + 18, 16 * i + 28, 0) for i in range(15)]
            else:
                look = [computed_colour(pal, n) for n in range(54)]
                boxes = [(nearest(pal, bg), nearest(pal, edge), 0) for bg, edge in BOX_STYLE_RGB]
            want_nodes.append((p, look, boxes))
            want_bin += uicolours_record(look, boxes)
        if shadow_zero:
            words = bytes_to_words(old[:126])
            words[17] = nearest(pals[0], pals[0][0][0] << 16 | pals[0][0][1] << 8 | pals[0][0][2], 1)
            boxes = [(words[18 + 2 * s], words[19 + 2 * s], words[48 + s]) for s in range(15)]
            want_nodes.append((0, completed(pals[0], words[:18]), boxes))
            want_bin[:126] = words_to_bytes(words)
        r.expect("forpalette nodes", forpalette_nodes(r), want_nodes)
        r.expect("uicolors.bin", r.data("uicolors.bin"), bytes(want_bin))
    return check


MENU_AND_UI_CASES = {
    # a second menu, kept; no sfxdata.bin: one Volume item
    "menu_volume": (["--omit", "menuitem.bin", "--extra", "menus.bin:56"], default_menu("Volume")),
    # global text 69 holds 12 characters, of which the caption takes 10
    "menu_volume_named": (["--omit", "menuitem.bin", "--text", ".stt=" + "\x03Abc-------" * 69 + "\x0cSound Level!"],
                          default_menu("Sound Leve")),
    # a game of old record sizes has no menu lumps at all
    "menu_music_sound": (["--binsize", "legacy", "--set-word", "sfxdata.bin:16=0"], default_menu(None)),
    "ui_colours_added": (["--palettes", "5", "--uicolors-records", "3", "--set-word", "uicolors.bin:17=0"],
                         ui_colours_added(3, True, False)),
    "ui_colours_legacy": (["--version", "7", "--palettes", "4", "--uicolors-records", "2"],
                          ui_colours_added(2, False, True)),
}


def font_written(r):
    r.logged(DEBUG, r.folder + "/demo.fnt missing (which should never happen)")
    data = r.data(".fnt")
    r.expect("font header and length", (data[:7], len(data)), (bytes([0xFD, 0x99, 0x99, 0, 0, 0, 8]), 2055))


def defpal_short(r):
    r.expect("defpal0.bin", bytes_to_words(r.data("defpal0.bin")), [5, 0, 0])


def master_palette_default(r):
    r.expect("messages", r.rpgfix(), ["Upgrading Master Palette format..."])
    r.logged(DEBUG, "Warning: " + r.folder + "/demo.mas does not exist (which should never happen)")
    data = r.data("palettes.bin")
    r.expect("palettes.bin header and length", (data[:4], len(data)), (bytes([4, 0, 0, 3]), 772))
    r.expect_true("the default palette is all black", any(data[4:]))
    r.expect("word 79", r.gen()[79], 0)
    r.expect(".mas", read_dump_form(r.data(".mas"))[1], [c >> 2 for c in data[4:]])


# Row 27: each document made from the old lumps of its types, in this order.
CONVERTED = [("heroes.rgfx", [0]), ("enemies.rgfx", [1, 2, 3]), ("walkabouts.rgfx", [4]), ("weapons.rgfx", [5]),
             ("attacks.rgfx", [6]), ("portraits.rgfx", [8]), ("boxborders.rgfx", [7])]
OLD_LUMP = re.compile(r"demo\.(pt\d|mxs)")


def expect_sets(r, name, want_sets, want_keys):
    version, sets, keys = read_rgfx(r.data(name))
    r.expect(name + " version", version, 1)
    r.expect(name + " set numbers", sorted(sets), sorted(want_sets))
    r.expect(name + " backcompat_ids", keys, want_keys)
    for n in sorted(set(sets) & set(want_sets)):
        got, want = sets[n], want_sets[n]
        for field in ("w", "h", "bits", "format", "defpal", "info"):
            r.expect("%s set %d %s" % (name, n, field), got[field], want[field])
        r.expect("%s set %d frame ids" % (name, n), [i for i, _ in got["frames"]], [i for i, _ in want["frames"]])
        for (i, image), (_, want_image) in zip(got["frames"], want["frames"]):
            bad = [p for p in range(max(len(image), len(want_image))) if image[p:p + 1] != want_image[p:p + 1]]
            r.expect_true("%s set %d frame %d: %d of %d pixels differ, the first at %s" %
                          (name, n, i, len(bad), len(want_image), bad[:1]), not bad)


def old_sets(sources, records):
    """The sets of the old lumps in their document: the enemy sizes one after
    the other from 0, each under its old number in backcompat_ids."""
    sets, keys = {}, {}
    for s in sources:
        caption, w, h, ids = OLD_TYPES[s]
        for j in range(records):
            n = len(sets)
            sets[n] = dict(w=w, h=h, bits=8, format=0, defpal=old_defpal(s, j),
                           info=("%s %d" % (caption, n)).encode() if len(sources) > 1 else None,
                           frames=[(i, old_sprite(s, j, f)) for f, i in enumerate(ids)])
            if len(sources) > 1:
                keys[1000000 * s + j] = n
    return sets, keys


def backdrop_sets(r):
    """Row 2 has filled a part page out with zeros; an empty lump is one page."""
    data = r.data(".mxs", orig=True)
    data += bytes(-len(data) % 64000)
    return {i: dict(w=320, h=200, bits=8, format=0, defpal=None, info=None, frames=[(0, mxs_page(data, i))])
            for i in range(max(1, len(data) // 64000))}


def converted(records):
    def check(r):
        r.expect("messages", [m for m in r.rpgfix() if m.startswith("Converting")],
                 ["Converting sprites to " + name for name, _ in CONVERTED] + ["Converting backdrops to backdrops.rgfx"])
        r.expect("old lumps left", sorted(n for n in os.listdir(r.folder) if OLD_LUMP.fullmatch(n)), [])
        for name, sources in CONVERTED:
            expect_sets(r, name, *old_sets(sources, records))
        pages = backdrop_sets(r)
        expect_sets(r, "backdrops.rgfx", pages, {})
        r.words({220: 3 * records - 1, 100: len(pages)})
        for what in [".pt%d-.pt%d" % (s[0], s[-1]) for _, s in CONVERTED] + [r.path(".mxs")]:
            r.expect_true("no conversion line for " + what,
                          any(t.startswith("Read and converted %s in " % what) and t.endswith("ms")
                              for lv, t in r.log if lv == LOG))
    return check


def old_lumps_kept(r):
    r.expect("messages", [m for m in r.rpgfix() if m.startswith("Converting")], [])
    for n in os.listdir(r.orig):
        if OLD_LUMP.fullmatch(n):
            r.expect_true(n + " is gone", r.exists(n[len("demo"):]))
    r.expect("documents made", [n for n, _ in CONVERTED if r.exists(n)], [])


def old_lumps_deleted(r):
    r.expect("messages", [m for m in r.rpgfix() if m.startswith("Converting")], [])
    r.expect("old lumps left", sorted(n for n in os.listdir(r.folder) if OLD_LUMP.fullmatch(n)), [])
    for name in [n for n, _ in CONVERTED] + ["backdrops.rgfx"]:
        r.expect(name + " changed", r.data(name) == r.data(name, orig=True), True)


def mxs_empty(r):
    r.expect("messages", [m for m in r.rpgfix() if m.startswith("Converting")],
             ["Converting backdrops to backdrops.rgfx"])
    r.logged(ERROR_LINE, "frame_load_mxs: wanted page 0; %s is only 0 bytes" % r.path(".mxs"))
    expect_sets(r, "backdrops.rgfx", {0: dict(w=320, h=200, bits=8, format=0, defpal=None, info=None,
                                              frames=[(0, bytes(64000))])}, {})
    r.expect_true(".mxs left", not r.exists(".mxs"))


CASES = {
    "current": ([], current),
    "say_long": (["--extra", ".say:1"], say_long),
    "say_empty": (["--empty", ".say"], say_empty),
    "say_missing": (["--omit", ".say"], say_missing),
    "backdrops": (["--mxs", "3"], backdrops),
    "sprite_sets": (["--gen", "30=6", "--gen", "100=5", "--gen", "220=0", "--gen", "28=4"], sprite_sets),
    "attacks_grow": (["--extra", ".dt6:1"], attacks_grow),
    "attacks_kept": (["--gen", "34=%d" % (ATTACKS + 2)], attacks_kept),
    "map_partial": (["--maps", "6"] + sum((["--omit", ".%s05" % c] for c in "pelnd"), []), map_partial),
    "map_count": (["--maps", "3", "--gen", "0=4"], map_count),
    "no_maps": (sum((["--omit", ".%s00" % c] for c in "tpelnd"), []), no_maps),
    "resized": (["--binsize", "legacy"], resized),
    "map_short": (["--binsize", "legacy", "--extra", ".map:10"], map_short),
    "elementals": (["--fixbits", "0-11,13-22,24-26,28"], elementals_case(21, [])),
    "elementals_v14": (["--version", "14", "--fixbits", "0-11,13-22,24-26,28"], elementals_case(14, range(8, 16))),
    "elementals_v15": (["--version", "15", "--fixbits", "0-11,13-22,24-26,28"], elementals_case(15, [])),
    "version_17": (["--version", "17", "--fixbits", "0-11,13-22,24-26,28"], elementals_case(17, [])),
    "version_18": (["--version", "18", "--fixbits", "0-11,13-22,24-26,28"], elementals_case(18, [])),
    "pw3": (["--password", "Secret", "--password-form", "pw3"], password_case("Secret", "pw3")),
    "pw3_empty": (["--password", "", "--password-form", "pw3"], password_case("", "pw3")),
    # A game of the PW2 form predates the words from 199 on, so their wipe is
    # still to come.
    "pw2": (["--password", "Lock3d", "--password-form", "pw2", "--fixbits", "0-11,13-22,25-28"],
            password_case("Lock3d", "pw2", True)),
    "pw2_empty": (["--password", "", "--password-form", "pw2", "--fixbits", "0-11,13-22,25-28"],
                  password_case("", "pw2", True)),
    "v0_1997": (["--version", "0", "--omit", ".map", "--gen", "1=3", "--old-pal", "used", "--dor"],
                format_steps(0, True)),
    "v0": (["--version", "0", "--old-pal", "used", "--fill", ".say:1"], format_steps(0)),
    "v0_textbox_flags": (["--version", "0", "--old-pal", "used", "--records", str(len(FLAGS))] +
                         sum((["--set-word", ".say:%d=%d" % (211 * b + 174, 1 << b)] for b in range(len(FLAGS))), []),
                         textbox_flags),
    "v5": (["--version", "5", "--set-word", ".for:34=9", "--set-word", ".for:75=9"], format_steps(5)),
    "tiles_v1": (["--version", "1", "--tile158", "--old-pal", "used"], tiles_158(True)),
    "tiles_v2": (["--version", "2", "--tile158", "--old-pal", "used"], tiles_158(False)),
    "attack_bits_v3": (["--version", "3", "--old-pal", "used", "--gen", "101=193",
                        "--set-word", ".dt6:18=7", "--set-word", ".dt6:20=6", "--set-word", ".dt6:21=0x4000",
                        "--set-word", ".dt6:23=0x1800", "--set-word", ".dt6:58=5", "--set-word", ".dt6:63=0x0800"],
                       attack_bits),
    "palettes_v4": (["--version", "4", "--old-pal", "used"], palettes16(True)),
    "palettes_v4_zero": (["--version", "4", "--old-pal", "zero"], palettes16(False)),
    "map_garbage_v2": (["--version", "2", "--old-pal", "used", "--set-word", ".map:5=7"], map_garbage),
    "old_password_v2": (["--version", "2", "--old-pal", "used", "--password", "Key", "--password-form", "old"],
                        old_password),
    "attack_bin_created": (["--omit", "attack.bin", "--set-word", ".dt1:17=5", "--set-word", ".dt1:424=6"],
                           attack_bin_created),
    "attack_bin_kept": (["--set-word", ".dt1:17=5"], attack_bin_kept),
    "ammunition": (fixbits_without(0) + ["--set-word", "attack.bin:53=9", "--set-word", "attack.bin:367=9",
                                         "--set-word", "attack.bin:60=4"], ammunition),
    "hand_points_reset": (fixbits_without(1) + NO_HAND_POINTS + ["--set-word", ".dt0:857=0"], hand_points(True)),
    "hand_points_kept": (fixbits_without(1) + NO_HAND_POINTS + ["--set-word", ".dt0:857=0",
                                                                "--set-word", ".dt0:727=3"],
                         hand_points(False)),
    "stun_partial": (fixbits_without(2, 21) + ["--set-word", ".dt6:18=14", "--set-word", ".dt6:5=5",
                                               "--set-word", ".dt6:11=-1", "--set-word", ".dt6:58=14",
                                               "--set-word", ".dt6:45=5", "--set-word", ".dt6:63=0x1000"],
                     stun(False)),
    "door_links": (fixbits_without(7) + ["--fill", ".d00:0", "--set-word", ".d00:b813=3"], door_links),
    "npc_definitions_40": (fixbits_without(9) + ["--extra", ".n00:152"], npc_definitions(40)),
    "npc_definitions_none": (fixbits_without(9) + ["--empty", ".n00"], npc_definitions(0)),
    "songs_none": (["--omit", "songdata.bin"], songs([], 99)),
    "songs_lumps": (["--omit", "songdata.bin"] + sum((["--text", ".%d=x" % s] for s in range(5)), []),
                    songs([], 4)),
    "songs_named": (["--omit", "songdata.bin", "--text", '.sng="Overture",March\\nBattle, ,Fanfare'],
                    songs(["Overture", "March", "Battle", "", "Fanfare"], 4)),
    "master_palette_default": (["--omit", "palettes.bin", "--palettes", "1"], master_palette_default),
    "vehicles_missing": (["--omit", ".veh"], lambda r: r.expect_true("a .veh lump", not r.exists(".veh"))),
    "font_missing": (["--omit", ".fnt"], font_written),
    # three old hero sprites (15360 bytes of .pt0) with one default palette
    "defpal_short": (["--set-word", "defpal0.bin:0=5", "--gen", "26=2", "--omit", "heroes.rgfx",
                      "--set-word", ".pt0:7679=0"], defpal_short),
    "portraits_partial": (fixbits_without(11) + ["--set-word", ".say:202=4"], portraits(False)),
}
CASES.update(MENU_AND_UI_CASES)
# Cases upgraded more than once: the kinds of run, in order ("full" with
# "full-upgrade"); the others have one partial run.
RUNS = {
    "portraits_later_full": ["partial", "full"],
    "stun_full": ["full"],
}
CASES["portraits_later_full"] = (fixbits_without(11) + ["--set-word", ".say:202=4"], portraits(True))
CASES["fail_conditions"] = (fixbits_without(17) + ["--set-word", ".dt6:21=0x4020", "--set-word", ".dt6:62=0x10",
                                                  "--set-word", "attack.bin:141=7"], fail_conditions)
RUNS["fail_conditions"] = ["full"]
CASES["equipment_resists"] = (fixbits_without(19) + ["--set-word", ".itm:70=0x0103", "--set-word", ".itm:71=4",
                                                    "--set-word", ".itm:310=0x0200", "--set-word", ".itm:311=0"],
                              equipment_resists)
RUNS["equipment_resists"] = ["full"]
CASES["enemies_resaved"] = (fixbits_without(4, 18) + [
    "--set-word", ".dt1:22=5", "--set-word", ".dt1:23=6", "--set-word", ".dt1:30=9", "--set-word", ".dt1:74=0x0101",
    "--set-word", ".dt1:75=0x0202", "--set-word", ".dt1:446=0", "--set-word", ".dt1:447=0"], enemies_resaved)
RUNS["enemies_resaved"] = ["full"]
# Hero 0's old elemental bits: weak 0, 2, 4, 6; strong 0, 1, 5, 6; absorbing
# 3-6 (hero 1 keeps the builder's words).
OLD_HERO_BITS = ["--set-word", ".dt0:240=0x6355", "--set-word", ".dt0:241=0x0078"]
CASES["heroes_from_records"] = (fixbits_without(10, 15) + ["--omit", "heroes.reld"] + OLD_HERO_BITS,
                                heroes_upgraded(True, True, True))
CASES["heroes_resists_4_elements"] = (fixbits_without(15) + ["--omit", "heroes.reld", "--gen", "89=4"] +
                                      OLD_HERO_BITS, heroes_upgraded(False, True, True))
CASES["heroes_portraits"] = (fixbits_without(10), heroes_upgraded(True, False, False))
CASES["heroes_from_reld"] = (fixbits_without(10, 15), heroes_upgraded(True, True, False))
CASES["stun_full"] = (CASES["stun_partial"][0], stun(True))
OLD_SPRITES = ["--pt", "3", "--mxs", "1", "--extra", ".mxs:36000"]
CASES["sprites_converted"] = (OLD_SPRITES, converted(3))
RUNS["sprites_converted"] = ["full"]
CASES["sprites_partial"] = (OLD_SPRITES, old_lumps_kept)
CASES["sprites_documents_there"] = (sum((["--set-word", ".pt%d:0=1" % t] for t in range(9)), []) +
                                    ["--text", ".mxs=x"], old_lumps_deleted)
RUNS["sprites_documents_there"] = ["full"]
CASES["mxs_empty"] = (["--mxs", "1", "--empty", ".mxs"], mxs_empty)
RUNS["mxs_empty"] = ["full"]
for row in GENERAL:
    CASES["general_" + row[0]] = (general_options(row), general_check(row))


# The rules were written against the one-map game of two heroes.
OLD_GAME = ["--maps", "1", "--heroes", "2"]


def build(case, folder):
    options = OLD_GAME + CASES[case][0]
    for p in (folder, folder + ".orig"):
        shutil.rmtree(p, ignore_errors=True)
    r = subprocess.run([sys.executable, os.path.join(HERE, "testgame.py"), "build", folder] + options,
                       capture_output=True, text=True, check=False)
    if r.returncode != 0:
        sys.stdout.write(r.stdout + r.stderr)
        return 1
    shutil.copytree(folder, folder + ".orig")
    return 0


def read_log(path):
    out = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            level, _, text = line.rstrip("\n").partition(" ")
            out.append((int(level), text.replace("\\n", "\n")))
    return out


def main(argv):
    if argv[:1] == ["list"]:
        print("\n".join("%s %s" % (c, " ".join(RUNS.get(c, ["partial"]))) for c in CASES))
        return 0
    if len(argv) >= 3 and argv[0] == "build":
        return build(argv[1], argv[2])
    if len(argv) == 4 and argv[0] == "check":
        r = Result(argv[2], read_log(argv[3]))
        CASES[argv[1]][1](r)
        for e in r.errors:
            print(e)
        return 1 if r.errors else 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
