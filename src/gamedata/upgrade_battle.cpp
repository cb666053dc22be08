// Battle-data steps: the extended attack lump, stale words of attacks,
// enemies and heroes, and old attack bits turned into their current form.
#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "core/filesys.h"
#include "gamedata/attacks.h"
#include "gamedata/enemies.h"
#include "gamedata/heroes.h"
#include "gamedata/heroes_old.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"

namespace upgrade_detail {
namespace {

// Words first..last of records 0..last_record of a lump image set to 0.
void zero_words(Bytes& bytes, std::int32_t record_bytes, std::int32_t last_record, std::int32_t first,
                std::int32_t last) {
  // Records too short to hold word last are left alone; otherwise the writes would run into the
  // record that follows.
  if (record_bytes / 2 <= last) return;
  for (std::int64_t r = 0, end = last_record_held(bytes, record_bytes / 2, last_record); r <= end; r++)
    for (std::int32_t w = first; w <= last; w++) set_word_at(bytes, r * (record_bytes / 2) + w, 0);
}

// Bits are numbered across consecutive 16-bit words: bit 60 is bit 12 of the fourth word, since 60
// / 16 = 3 and 60 % 16 = 12.
bool bit_set(const Bytes& bytes, std::int64_t first_word, std::int32_t bit) {
  return (word_at(bytes, first_word + bit / 16) >> (bit % 16)) & 1;
}
// Rewrites the whole word with one bit altered, so its fifteen neighbours keep their values. The
// numbering is that of bit_set.
void change_bit(Bytes& bytes, std::int64_t first_word, std::int32_t bit, bool value) {
  std::int32_t w = word_at(bytes, first_word + bit / 16);
  w = value ? (w | (1 << (bit % 16))) : (w & ~(1 << (bit % 16)));
  set_word_at(bytes, first_word + bit / 16, w);
}

// The conditions the attack loader reads from the old bits of the joined
// record (fix bit 17 is still unset on disk while its step runs).
std::array<ElementalFailCondition, 64> old_fail_conditions(const Bytes& dt6, const Bytes& bin, std::int64_t attack,
                                                           std::int64_t bin_words) {
  // Rebuilds the joined record: words 0-39 from dt6, the rest from attack.bin. The buffer is at
  // least as long as the loader's full record, so words that a short file lacks read as 0.
  std::vector<int> buffer(std::size_t(std::max(attack_array_size(), std::int32_t(40 + bin_words))), 0);
  for (std::int64_t w = 0; w < 40; w++) buffer[std::size_t(w)] = word_at(dt6, 40 * attack + w);
  for (std::int64_t w = 0; w < bin_words; w++) buffer[std::size_t(40 + w)] = word_at(bin, attack * bin_words + w);
  AttackData data;
  convert_attack_record(buffer, data);
  return data.elemental_fail_conditions;
}

void put_float_words(Bytes& bytes, std::int64_t index, float value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  // The low half goes first: 1.0 is 0x3F800000, stored as 0 and then 0x3F80.
  set_word_at(bytes, index, std::int32_t(bits & 0xFFFF));
  set_word_at(bytes, index + 1, std::int32_t(bits >> 16));
}

}  // namespace

// The flags combine: weak and strong together give 2.0 * 0.12 = 0.24, and absorb turns that into
// -0.24. With no flag set the result is 1.0.
double legacy_elemental_multiplier(bool weak, bool strong, bool absorb) {
  double m = weak ? 2.0 : 1.0;
  if (strong) m *= 0.12;
  return absorb ? -m : m;
}

void create_attack_data() {
  rpgfix("Init extended attack data...");
  // Records the 616-byte size that the lump created at the end of this step is built with.
  mark_binsize(binATTACK, 616);
  rpgfix("Re-init recycled enemy data...");
  std::string enemies = game_lump("dt1");
  if (lump_exists(enemies)) {
    Bytes dt1 = lump_bytes(enemies);
    zero_words(dt1, GETBINSIZE(binDT1), gen()[36], 17, 52);
    put_lump(enemies, std::move(dt1));
  }
  // Created last: the lump itself is the step's mark.
  put_lump(workingdir_file("attack.bin"), Bytes(std::size_t(616) * std::size_t(std::max(0, gen()[34] + 1)), 0));
}

void zero_ammunition_data() {
  // The fix bit decides whether the step is due, so values entered in these words after the
  // upgrade are not zeroed by a later run.
  if (!begin_fix_step(0, "Zero new ammunition data...")) return;
  std::string path = workingdir_file("attack.bin");
  if (!lump_exists(path)) return;
  Bytes bytes = lump_bytes(path);
  zero_words(bytes, GETBINSIZE(binATTACK), gen()[34], 53, 59);
  put_lump(path, std::move(bytes));
}

void reset_hero_hand_points() {
  if (!begin_fix_step(1, "Reset hero hand points...")) return;
  std::string path = game_lump("dt0");
  if (!lump_exists(path)) return;
  Bytes bytes = lump_bytes(path);
  std::int64_t words = GETBINSIZE(binDT0) / 2;
  // Word 300 is the last one touched, so a record needs at least 301 words.
  if (words <= 300) return;
  const std::int64_t last = last_record_held(bytes, words, gen()[35]);
  // One non-zero hand point in any hero ends the step for all of them: the data is then taken to
  // be in use already. The check finishes before the first write, so no hero is changed by halves.
  for (std::int64_t h = 0; h <= last; h++)
    for (std::int32_t w = 297; w <= 300; w++)
      if (word_at(bytes, h * words + w) != 0) return;
  for (std::int64_t h = 0; h <= last; h++) {
    // Every hero gets the same four words: 24, 0, -20, 0.
    set_word_at(bytes, h * words + 297, 24);
    set_word_at(bytes, h * words + 299, -20);
    for (std::int32_t w : {298, 300}) set_word_at(bytes, h * words + w, 0);
  }
  put_lump(path, std::move(bytes));
}

void init_hero_definitions() {
  // Both answers are taken before the bits are marked below; read afterwards, they would say that
  // nothing is due.
  bool portraits = !GETFIXBIT(10), resists = !GETFIXBIT(15);
  if (!portraits && !resists) return;
  mark_fixbit(10);
  mark_fixbit(15);
  rpgfix(std::string("Initialize hero ") + (portraits ? "portraits" : "") + (portraits && resists ? " and " : "") +
         (resists ? "elemental resists" : ""));
  // Each hero is loaded from the lumps on disk, which none of this step's
  // saves has changed: a hero's saves touch only its own record and node.
  std::string dt0_path = game_lump("dt0"), reld_path = workingdir_file("heroes.reld");
  Bytes dt0 = lump_bytes(dt0_path);
  RELOAD::ReloadDocument* doc = RELOAD::LOADDOCUMENT(reld_path, RELOAD::LOAD_WHOLE_TREE | RELOAD::LOAD_MISSING_OK);
  // The game's element count is held to 0-64 because it bounds the loops that index hero.elements.
  const std::int32_t elements = std::clamp(gen()[89], 0, 64);
  bool any = false, saved = false;
  const std::int64_t last = last_record_held(dt0, GETBINSIZE(binDT0) / 2, gen()[35]);
  for (std::int32_t id = 0; id <= last; id++) {
    any = true;
    HeroDefinition hero;
    load_hero_definition(hero, id);
    if (portraits) hero.portrait_pic = -1, hero.portrait_pal = -1;
    if (resists) {
      // The old form kept three flags for each of eight elements: element 3 is weak by bit 3,
      // strong by bit 11 and absorbing by bit 19.
      for (std::int32_t e = 0; e < std::min(8, elements); e++)
        hero.elements[std::size_t(e)] = float(
            legacy_elemental_multiplier(hero_bit(hero, e), hero_bit(hero, e + 8), hero_bit(hero, e + 16)));
      // Elements from 8 on had no old bits, so they get the neutral 1.0.
      for (std::int32_t e = 8; e < elements; e++) hero.elements[std::size_t(e)] = 1.0f;
    }
    // Fix bit 15 is this step's own mark: set once the heroes are saved.
    put_hero_to_old_dt0(dt0, hero, id, true);
    // The call stands to the left of || on purpose: with saved first, one success would keep the
    // later heroes from being saved.
    saved = save_hero_into_document(hero, id, doc) || saved;
  }
  if (any) put_lump(dt0_path, std::move(dt0));
  // The document is either handed over to put_document or freed here, so each path releases it
  // exactly once.
  if (saved)
    put_document(reld_path, RELOAD::DocPtr(doc));
  else
    RELOAD::FreeDocument(doc);
}

// Three independent repairs share one walk over the attacks, so both lumps are loaded once and
// written back at most once.
void attack_pass() {
  bool stun = !GETFIXBIT(2);
  // This repair and the next need the full-upgrade option. When it is off their fix bits stay
  // unset, so a later full upgrade still finds them due.
  bool damage_mp = !GETFIXBIT(21) && full_upgrade_enabled();
  bool failures = !GETFIXBIT(17) && full_upgrade_enabled();
  if (!stun && !damage_mp && !failures) return;
  if (stun) {
    rpgfix("Target disabling old stun attacks...");
    mark_fixbit(2);
  }
  if (damage_mp) {
    rpgfix("Remove obsolete 'Damage MP' bit...");
    mark_fixbit(21);
  }
  if (failures) {
    rpgfix("Init attack elemental failure conditions...");
    mark_fixbit(17);
  }
  std::string dt6_path = game_lump("dt6"), bin_path = workingdir_file("attack.bin");
  Bytes dt6 = lump_bytes(dt6_path), bin = lump_bytes(bin_path);
  std::int64_t bin_words = GETBINSIZE(binATTACK) / 2;
  bool dt6_changed = false, bin_changed = false;
  // The two lumps may hold different numbers of records, and the walk covers the longer one.
  const std::int64_t last =
      std::max(last_record_held(dt6, 40, gen()[34]), last_record_held(bin, bin_words, gen()[34]));
  for (std::int64_t a = 0; a <= last; a++) {
    std::int64_t at = 40 * a;
    // An attack qualifies when word 18 is 14, bit 0 is clear and word 25 exists in attack.bin,
    // unless word 5 is 5 or 6 with word 11 at 0 or more. With word 5 at 5 and word 11 at -1 it
    // still qualifies.
    if (stun && word_at(dt6, at + 18) == 14 && !bit_set(dt6, at + 20, 0) &&
        !((word_at(dt6, at + 5) == 5 || word_at(dt6, at + 5) == 6) && word_at(dt6, at + 11) >= 0) && bin_words > 25) {
      change_bit(bin, a * bin_words + 25, 12, true);
      bin_changed = true;
    }
    // Bit 60 from word 20 lies in word 23 as its bit 12. After it is cleared, a 0 in word 18
    // becomes 1, while other values there are kept.
    if (damage_mp && bit_set(dt6, at + 20, 60)) {
      change_bit(dt6, at + 20, 60, false);
      if (word_at(dt6, at + 18) == 0) set_word_at(dt6, at + 18, 1);
      dt6_changed = true;
    }
    // Needs room for 64 elements of three words from word 81, which is 273 words; a 616-byte
    // record has 308.
    if (failures && bin_words >= 81 + 3 * 64) {
      // The joined record's words 121 on are attack.bin's from its word 81.
      std::int64_t at_bin = a * bin_words + 81;
      const auto conditions = old_fail_conditions(dt6, bin, a, bin_words);
      for (std::size_t e = 0; e < conditions.size(); e++) {
        // Each element takes its kind and then a float in two words: element 2 uses words 87, 88
        // and 89 of the record.
        set_word_at(bin, at_bin + 3 * std::int64_t(e), conditions[e].kind);
        put_float_words(bin, at_bin + 3 * std::int64_t(e) + 1, conditions[e].amount);
      }
      bin_changed = true;
    }
  }
  // A lump that no repair touched is not written again.
  if (dt6_changed) put_lump(dt6_path, std::move(dt6));
  if (bin_changed) put_lump(bin_path, std::move(bin));
}

void init_equipment_resists() {
  if (!begin_fix_step(19, "Initialising equipment elemental resists...")) return;
  std::string path = game_lump("itm");
  std::int64_t words = GETBINSIZE(binITM) / 2;
  // The table is 64 floats of two words from word 82, so it ends at word 209 and needs 210 words.
  if (!lump_exists(path) || words < 82 + 2 * 64) return;
  Bytes bytes = lump_bytes(path);
  std::vector<float> resistances;
  for (std::int32_t item = 0, last = std::int32_t(last_record_held(bytes, words, gen()[82])); item <= last; item++) {
    // Read from the lump on disk, which no earlier part of this step changed.
    load_item_elementals(item, resistances);
    // Elements past the game's count have no old data: 1.0, as elements 8 on.
    for (std::size_t e = 0; e < 64; e++)
      put_float_words(bytes, item * words + 82 + 2 * std::int64_t(e), e < resistances.size() ? resistances[e] : 1.0f);
  }
  put_lump(path, std::move(bytes));
}

void reinit_enemies() {
  // The loader converts the old fade and the old elemental bits together, so if either is due the
  // whole record is converted and both bits are marked.
  bool fade = !GETFIXBIT(4), resists = !GETFIXBIT(18);
  if (!fade && !resists) return;
  if (fade) rpgfix("Initializing default enemy fade (per enemy)...");
  if (resists) rpgfix("Initialising enemy elemental resists...");
  mark_fixbit(4);
  mark_fixbit(18);
  std::string path = game_lump("dt1");
  if (!lump_exists(path)) return;
  Bytes bytes = lump_bytes(path);
  std::int64_t words = GETBINSIZE(binDT1) / 2;
  // Sized for whichever is longer, the file's record or the highest word the writer uses, so
  // enemy_to_record stays in bounds when the file's records are short.
  std::vector<int> record(std::size_t(std::max<std::int64_t>(record_last_word(binDT1) + 1, words)), 0);
  for (std::int32_t id = 0, last = std::int32_t(last_record_held(bytes, words, gen()[36])); id <= last; id++) {
    // Loaded from the lump on disk, where both fix bits are still unset, so
    // the old fade and elemental bits are converted.
    EnemyDefinition enemy;
    load_enemy(enemy, id, false);
    // Refilled for each enemy, so words that enemy_to_record does not set keep their stored values
    // and nothing carries over from the enemy before.
    for (std::int64_t w = 0; w < std::int64_t(record.size()); w++)
      record[std::size_t(w)] = w < words ? word_at(bytes, id * words + w) : 0;
    enemy_to_record(enemy, record);
    // Copies back only as many words as the file's record holds; any beyond that would land in the
    // next enemy.
    for (std::int64_t w = 0; w < words; w++) set_word_at(bytes, id * words + w, record[std::size_t(w)]);
  }
  put_lump(path, std::move(bytes));
}

}  // namespace upgrade_detail
