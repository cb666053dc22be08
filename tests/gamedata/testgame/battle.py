"""Heroes, attacks, enemies, formations, formation sets and items."""
from .sprites import WALKABOUT_SETS
from .binary import (words_to_bytes, word_records, record, put_word_string, get_word_string, signed,
                     put_packed_string, get_packed_string, put_float, get_float, node, document)

ELEMENTS = 16
STAT_NAMES = ["HP", "MP", "Atk", "Aim", "Def", "Dodge", "Magic", "Will", "Speed", "Ctr", "MP~", "Hits"]
HERO_BASE = [60, 10, 12, 10, 8, 6, 8, 8, 10, 0, 1, 1]
HERO_TOP = [900, 200, 150, 120, 110, 90, 120, 110, 80, 50, 5, 4]


# The spells' attacks: Cure heals 5 HP (base stat 5 is 100, extra -95 %)
# inside battle and out, Bolt only in battle.
CURE, BOLT = 5, 6
ATTACKS = 7
# Each hero's spell lists: (name, kind, [(attack, learn level)]); a learn
# level L > 0 is learnt on reaching level L - 1, 0 only from an item.
# Kind 1 is a level-MP list.
SPELL_LISTS = {
    0: [("Skills", 0, [(CURE, 0), (BOLT, 4)])],
    1: [("Magic", 0, [(CURE, 1), (BOLT, 1)]), ("Runes", 1, [(CURE, 1)])],
}
OTHER_SPELL_LISTS = [("Skills", 0, [(0, 1)])]
# The items past the Stick (0) and the potions: a weapon that stacks to 20
# and a herb that stacks to 10, then the party corner's armour, spell book
# and key.
SWORD, HERB, MAIL, TOME, KEY = 2, 3, 4, 5, 6
ITEMS = 7
STACK_LIMITS = {SWORD: 20, HERB: 10}
ITEM_TEXTS = {0: ("Stick", "The heroes' first weapon"), SWORD: ("Sword", "A plain blade"),
              HERB: ("Herb", "A bitter leaf"), MAIL: ("Mail", "Rings of iron"), TOME: ("Tome", "Teaches Cure"),
              KEY: ("Key", "It opens nothing here")}
# The equipment slot each equipment item takes: 0 the weapon, 1 armour 1.
EQUIP_SLOTS = {0: 0, SWORD: 0, MAIL: 1}
# Heroes 0-4 may equip the Sword and the Mail (word 66 bit h).
EQUIP_HEROES = 0x1F
# Stat bonuses from word 54 on, by stat number.
ATK, DEF, SPEED = 2, 4, 8
BONUSES = {SWORD: {ATK: 5}, MAIL: {DEF: 4, SPEED: -2}}
# Word 50 the spell an item teaches, word 51 the attack it is used as
# (each attack + 1), word 73 1 when used up, 2 when it can't be dropped.
ITEM_WORDS = {HERB: {51: CURE + 1, 73: 1}, TOME: {50: CURE + 1, 73: 1}, KEY: {73: 2}}


def stat_at_level(level, low, high):
    """A stat on its curve from level 0 to level 99."""
    if level < 0:
        return 0
    return int(round(level * (level / 50 + 0.8) * (high - low) / 275.222 + low + 0.1))


# General word 65 + s caps stat s; the Def cap lies 2 above hero 0's Def
# at its first level, so that the Mail's +4 meets it.
DEF_CAP = stat_at_level(1, 8, 110) + 2


def stats_node(name, values):
    return node(name, None, *[node("stat", s, node("value", v)) for s, v in enumerate(values)])


def battle_menu(kind, value=None):
    return node("menu", None, node("kind", None, node(kind, value)), node("caption", ""), node("color", 0),
                node("enable_tag1", 0), node("enable_tag2", 0), node("hide_disabled", 0))


def hero_node(h, game):
    """heroes.reld "hero" = id: name, appearance, default_level,
    default_weapon, exp_mult, stats, battle_menus, spell_lists, elements,
    tags, stat_options, counterattacks."""
    own = SPELL_LISTS.get(h, OTHER_SPELL_LISTS)
    lists = []
    for k in range(4):
        name, kind, spells = own[k] if k < len(own) else ("", 0, [])
        entries = [node("spell", e, node("attack", attack),
                        node("learnlev", learn - 1) if learn > 0 else node("itemlearn"))
                   for e, (attack, learn) in enumerate(spells)]
        lists.append(node("list", k, node("name", name), node("spells", None, *entries),
                          *([node("use_lmp")] if kind == 1 else [])))
    menus = [battle_menu("weapon")] + [battle_menu("spells", k) for k in range(4)] + [battle_menu("items")]
    return node("hero", h,
                node("name", "Tester%s" % (h or "")),
                node("appearance", None,
                     node("walkabout", None, node("pic", h % WALKABOUT_SETS), node("pal", 0)),
                     node("portrait", None, node("pic", 0), node("pal", 0)),
                     node("battle", None, node("pic", 0), node("pal", 0),
                          node("hand_a", None, node("x", 20), node("y", 24)),
                          node("hand_b", None, node("x", 12), node("y", 24)))),
                node("default_level", 1),
                node("default_weapon", 0),
                node("exp_mult", 0.2),
                stats_node("stats_at_zero", HERO_BASE),
                stats_node("stats_at_max", HERO_TOP),
                node("battle_menus", None, *menus),
                node("spell_lists", None, *lists),
                node("elements", None, node("element", 1, node("damage", 2.0))),
                node("tags", None, node("checks", None)),
                node("stat_options", None),
                node("counterattacks", None, node("nonelemental", None), node("elemental", None),
                     node("statdamage", None)))


def heroes_lump(game):
    """heroes.reld: root "heroes", one "hero" node per hero id."""
    return document(node("heroes", None, *[hero_node(h, game) for h in range(game.counts["heroes"])]))


def dt0_record(h):
    """.dt0 (kind 10): hero h as an older editor kept it. Every number word
    w holds w + h, so a reader that takes one word for another is seen;
    words 0-16 the name, 243-286 four list names of 11 words, 288-291 the
    list kinds 0-2, 296 the name limit; bytes 602 on 64 floats, 0.5 +
    0.25 e for the elements in use, 1.0 after."""
    w = [i + h for i in range(301)]
    put_word_string(w, 0, "Tester%s" % (h or ""), 16)
    for i in range(len("Tester%s" % (h or "")) + 1, 17):
        w[i] = 0
    for k in range(4):
        at = 243 + 11 * k
        w[at:at + 11] = [0] * 11
        put_word_string(w, at, ["Skills", "Magic", "", "Old list"][k], 10)
    w[288:292] = [0, 1, 2, 0]
    w[296] = 16
    floats = record(128)
    for e in range(64):
        put_float(floats, 2 * e, 0.5 + 0.25 * e if e < ELEMENTS else 1.0)
    return w + floats


def dt0_lump(game):
    return b"".join(words_to_bytes(dt0_record(h), game.size(10)) for h in range(game.counts["heroes"]))


def set_bit(w, at, bit):
    """Bit n of the bit set at word `at`: bit n mod 16 of word at + n / 16."""
    w[at + bit // 16] |= 1 << (bit % 16)
    w[at + bit // 16] = signed(w[at + bit // 16])


# Attack words: 3 target class, 4 target setting, 5 damage math, 6 aim
# math, 7 base attack stat, 8 MP cost, 11 extra damage %, 18 target stat.
# Set 20 bit 0 cures instead of harming, bit 61 takes the randomness away
# (the record is older than fix bit 29); set 65 bit 24 lets it be used
# outside battle.
SPELLS = {
    CURE: dict(name="Cure", description="Heals a little HP", words={3: 1, 4: 2, 5: 3, 7: 5, 8: 3, 11: -95},
               bits=[(20, 0), (20, 61), (65, 24)]),
    BOLT: dict(name="Bolt", description="Lightning on one foe", words={3: 0, 4: 0, 5: 0, 7: 1, 8: 4},
               bits=[]),
}


def attack_array(a):
    """The joined attack: words 0-39 the .dt6 record, 40 on attack.bin."""
    w = record(348)
    w[0], w[1] = 0, -1
    w[3] = 0
    spell = SPELLS.get(a)
    put_word_string(w, 24, spell["name"] if spell else "Strike%s" % (a or ""), 10, skip=1)
    put_packed_string(w, 37, "", 38)
    put_packed_string(w, 73, spell["description"] if spell else "A plain hit", 38)
    w[323], w[324] = 3, 5
    for k in range(5):
        put_float(w, 325 + 2 * k, 1.0)
    put_float(w, 335, 0.0)
    if spell:
        for at, value in spell["words"].items():
            w[at] = value
        for at, bit in spell["bits"]:
            set_bit(w, at, bit)
    return w


def dt6_lump(game):
    """.dt6: 80-byte records, the first 40 words of each attack."""
    return b"".join(words_to_bytes(attack_array(a)[:40]) for a in range(game.counts["attacks"]))


def attack_bin_lump(game):
    """attack.bin: kind 0 records, the attack's words from 40 on."""
    return b"".join(words_to_bytes(attack_array(a)[40:], game.size(0)) for a in range(game.counts["attacks"]))


def enemy_record(e, game):
    """.dt1: name at 0 (16 one a word), 53-55 picture, palette, size,
    62-73 stats, 239 + 2k damage of element k as floats."""
    w = record(372)
    put_word_string(w, 0, "Slime%s" % (e or ""), 16)
    w[53], w[54], w[55] = 0, 0, 0
    w[62:74] = [20, 0, 8, 6, 4, 2, 0, 2, 6, 0, 0, 1]
    for k in range(ELEMENTS):
        put_float(w, 239 + 2 * k, 1.0)
    return w


def dt1_lump(game):
    """.dt1: kind 11 records of the enemy words above."""
    return b"".join(words_to_bytes(enemy_record(e, game), game.size(11)) for e in range(game.counts["enemies"]))


def formation_record(f, game):
    """.for: slot k words 4k (enemy + 1), 4k+1 x, 4k+2 y, 4k+3 0; 32
    background, 33 music + 1, 34 frames - 1, 35-38 values."""
    w = record(40)
    w[0], w[1], w[2] = 1 + f % game.counts["enemies"], 100, 60
    return w


def for_lump(game):
    """.for: 80-byte formation records."""
    return b"".join(words_to_bytes(formation_record(f, game)) for f in range(game.counts["formations"]))


def efs_lump(game):
    """.efs: 25 words; set N is record N - 1: word 0 frequency, 1-20
    formations + 1, 21 tag."""
    w = record(25)
    w[0], w[1] = 20, 1
    return words_to_bytes(w)


def item_record(i, game):
    """.itm: name at 0 (8), description at 9 (36), 49 old slot, 50 the
    spell taught + 1, 51 the attack used + 1, 52/53 weapon picture and
    palette, 54 + s stat s's bonus, 66 bit h hero h may equip it, 73 1
    used up, 2 kept, 82 + 2k resist floats, 210 stack limit, 239 slot bits
    with bit 15 set."""
    w = record(240)
    name, description = ITEM_TEXTS.get(i, ("Potion%s" % (i if i > 1 else ""), "Restores a little HP"))
    put_word_string(w, 0, name, 8)
    put_word_string(w, 9, description, 36)
    slot = EQUIP_SLOTS.get(i)
    if slot is not None:
        w[49] = slot + 1
        w[239] = 1 << slot
    if slot == 0:
        w[78:82] = [4, 20, 20, 4]
    for k in range(ELEMENTS):
        put_float(w, 82 + 2 * k, 1.0)
    w[210] = STACK_LIMITS.get(i, 0)
    w[239] = signed(w[239] | 0x8000)
    if i in (SWORD, MAIL):
        w[66] = EQUIP_HEROES
    for stat, bonus in BONUSES.get(i, {}).items():
        w[54 + stat] = bonus
    for at, value in ITEM_WORDS.get(i, {}).items():
        w[at] = value
    return w


def itm_lump(game):
    """.itm: kind 12 records of the item words above."""
    return b"".join(words_to_bytes(item_record(i, game), game.size(12)) for i in range(game.counts["items"]))


# Dumps

def dump_attacks(data, ctx, part):
    """part 1: .dt6 words 0-39; part 2: attack.bin words from 40."""
    size = 80 if part == 1 else (ctx.size(0) or 616)
    out = ["record size %d" % size]
    for a, w in word_records(data, size):
        if part == 1:
            out.append("attack %d: picture %d, palette %d, value_2 %d, target class %d, name %r" % (
                a, w[0], w[1], w[2], w[3], get_word_string(w, 24, 10, 1)))
        else:
            full = [0] * 40 + w
            full += [0] * max(0, 348 - len(full))
            out.append("attack %d: description %r, acc stat %d, dodge stat %d, floats %s, float_b %r" % (
                a, get_packed_string(full, 73, 38), full[323], full[324],
                [get_float(full, 325 + 2 * k) for k in range(5)], get_float(full, 335)))
        out += ["  word %d = %d" % (i + (0 if part == 1 else 40), v) for i, v in enumerate(w) if v]
    return out


def dump_enemies(data, ctx):
    size = ctx.size(11) or 744
    out = ["record size %d" % size]
    for e, w in word_records(data, size, 372):
        out.append("enemy %d: name %r, picture %d, palette %d, size %d" % (e, get_word_string(w, 0, 16), w[53], w[54], w[55]))
        out.append("  stats %s" % dict(zip(STAT_NAMES, w[62:74])))
        out.append("  element damage %s" % [get_float(w, 239 + 2 * k) for k in range(ELEMENTS)])
    return out


def dump_formations(data, ctx):
    out = []
    for f, w in word_records(data, 80):
        slots = ["(%d at %d,%d)" % (w[4 * k] - 1, w[4 * k + 1], w[4 * k + 2]) for k in range(8) if w[4 * k]]
        out.append("formation %d: enemies %s, background %d, music %d, frames %d, values %s" % (
            f, " ".join(slots), w[32], w[33] - 1, w[34] + 1, w[35:39]))
    return out


def dump_formation_sets(data, ctx):
    out = []
    for s, w in word_records(data, 50):
        out.append("set %d: frequency %d, formations %s, tag %d" % (s + 1, w[0], [v - 1 for v in w[1:21]], w[21]))
    return out


def dump_items(data, ctx):
    size = ctx.size(12) or 480
    out = ["record size %d" % size]
    for i, w in word_records(data, size, 240):
        out.append("item %d: name %r, description %r, old slot %d, weapon %d/%d, stack %d, slot bits 0x%04X" % (
            i, get_word_string(w, 0, 8), get_word_string(w, 9, 36), w[49], w[52], w[53], w[210], w[239] & 0xFFFF))
        out.append("  weapon points (%d, %d) (%d, %d), summary words %s" % (tuple(w[78:82]) + (w[74:78],)))
        out.append("  teaches %d, used as %d, use word %d, heroes 0x%04X, bonuses %s" % (
            w[50], w[51], w[73], w[66] & 0xFFFF, {STAT_NAMES[s]: w[54 + s] for s in range(12) if w[54 + s]}))
        out.append("  resists %s" % [get_float(w, 82 + 2 * k) for k in range(ELEMENTS)])
    return out


def heroform_lump(game):
    """heroform.reld: root "heroforms", "form" = number, "slot" = 0-3,
    "stance" = 0 with "x" and "y"."""
    slots = [node("slot", s, node("stance", 0, node("x", 230 + 10 * s), node("y", 40 + 20 * s)))
             for s in range(4)]
    return document(node("heroforms", None, node("form", 0, *slots)))
