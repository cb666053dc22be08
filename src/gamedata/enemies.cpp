/*
 * Translates between flat word records in the game's files and the structs for enemies, formations
 * and formation sets. Loading fills a zeroed word buffer from a file and picks the fields out of
 * it; saving puts them back at the same positions, so the two directions must agree word for word.
 * An enemy is saved over its stored record, while a formation is rebuilt from zeros. Formation
 * slots, music and set entries are stored one higher than used, so 0 in a record means -1 in
 * memory.
 */
#include "gamedata/enemies.h"

#include <algorithm>
#include <vector>

#include "core/filesys.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/records.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

namespace {

// Eight slots of four words fill words 0-31, the single values follow in 32-38, and word 39 is not
// used here.
constexpr int kFormationWords = 40;
constexpr int kFormationSetWords = 25;
constexpr int kFlagsSet = 74;

std::string enemy_file(bool use_temp) { return use_temp ? tmpdir_path() + "dt1.tmp" : game_lump("dt1"); }

// Each word holds sixteen bits: with set 74, bit 54 is bit 6 of word 77.
bool bit_of(std::span<const int> w, int set, int n) { return w[set + n / 16] >> (n % 16) & 1; }

void put_bit(std::span<int> w, int set, int n, bool on) {
  int& word = w[set + n / 16];
  const int mask = 1 << (n % 16);
  // Words are kept as signed 16-bit values, so setting bit 15 of a zero word gives -32768 rather
  // than 32768.
  word = static_cast<std::int16_t>(on ? (word | mask) : (word & ~mask));
}

// The clamp keeps loops over this count inside the 64-entry arrays, whatever gen word 89 holds.
int element_count() { return std::clamp(gen()[89], 0, 64); }

// The entries lie in two separate blocks, and base_high is already reduced by 8 so that k is added
// unchanged. With bases 83 and 175, entry 7 is word 90 and entry 8 is word 183.
int per_element_word(int base_low, int base_high, int k) { return k < 8 ? base_low + k : base_high + k; }

// The record must reach word 371. Per-element entries past element_count() are not touched, so
// loading into a used struct keeps its old ones there.
void convert_from_record(std::span<const int> w, EnemyDefinition& e) {
  e.name = int_array_string(w, 0, 16);
  for (int i = 0; i < 4; i++) e.values_a[i] = w[18 + i];
  e.value_17 = w[17];
  for (int i = 0; i < 4; i++) e.values_b[i] = w[58 + i];
  e.values_c = {w[56], w[57]};
  if (GETFIXBIT(4)) {
    e.values_d = {w[22], w[23]};
  } else {
    e.values_d = {0, 0};
  }
  e.values_e = {w[369], w[370]};
  e.values_f = {w[24], w[25], w[26]};
  e.values_g = {w[53], w[54], w[55]};
  for (int i = 0; i < 12; i++) e.stats[i] = w[62 + i];
  const int elements = element_count();
  const bool floats = GETFIXBIT(18);
  for (int k = 0; k < elements; k++) {
    if (floats) {
      e.elementals[k] = float_from_words(w, 239 + 2 * k);
    } else if (k < 8) {
      // Without stored floats the value is put together from three bits. For element 3 these are
      // bits 3, 11 and 19; with all three set, 2.0 times 0.12, negated, gives -0.24.
      float r = bit_of(w, kFlagsSet, k) ? 2.0f : 1.0f;
      if (bit_of(w, kFlagsSet, k + 8)) r *= 0.12f;
      if (bit_of(w, kFlagsSet, k + 16)) r = -r;
      e.elementals[k] = r;
    } else if (k < 16) {
      e.elementals[k] = bit_of(w, kFlagsSet, k + 16) ? 1.8f : 1.0f;
    } else {
      e.elementals[k] = 1.0f;
    }
    e.per_element_a[k] = w[per_element_word(83, 175, k)];
    e.per_element_b[k] = w[per_element_word(107, 119, k)];
  }
  e.value_91 = w[91];
  for (int i = 0; i < 4; i++) e.values_h[i] = w[79 + i];
  e.flag_371 = w[371] != 0;
  for (int i = 0; i < 5; i++) {
    e.values_i[i] = w[92 + i];
    e.values_j[i] = w[97 + i];
    e.values_k[i] = w[102 + i];
  }
  e.value_368 = w[368];
  for (int i = 0; i < 12; i++) e.values_l[i] = w[115 + i];
  e.value_367 = w[367];
  for (int b = 0; b < 11; b++) e.flags[b] = bit_of(w, kFlagsSet, 54 + b);
}

// Writes over a record that may already hold data and leaves the words and bits without a field
// alone. Names are cut at 16 characters, one to a word, and the 17 name words are cleared first so
// that no end of a longer name remains.
void convert_to_record(EnemyDefinition& e, std::span<int> w) {
  for (int i = 0; i <= 16; i++) w[i] = 0;
  const std::int32_t length = std::min<std::int32_t>(static_cast<std::int32_t>(e.name.size()), 16);
  w[0] = length;
  for (int i = 0; i < length; i++) w[1 + i] = static_cast<unsigned char>(e.name[i]);
  for (int i = 0; i < 4; i++) w[18 + i] = e.values_a[i];
  w[17] = e.value_17;
  for (int i = 0; i < 4; i++) w[58 + i] = e.values_b[i];
  w[56] = e.values_c[0], w[57] = e.values_c[1];
  w[22] = e.values_d[0], w[23] = e.values_d[1];
  w[369] = e.values_e[0], w[370] = e.values_e[1];
  for (int i = 0; i < 3; i++) w[24 + i] = e.values_f[i];
  for (int i = 0; i < 3; i++) w[53 + i] = e.values_g[i];
  for (int i = 0; i < 12; i++) w[62 + i] = e.stats[i];
  const int elements = element_count();
  // This clears entries in the caller's struct too, so e can't be const.
  for (int k = elements; k < 64; k++) e.per_element_a[k] = e.per_element_b[k] = 0;
  for (int k = 0; k < 64; k++) {
    // Past the element count a neutral 1.0 is stored, the same value that loading falls back on
    // for elements without bits.
    float_to_words(k < elements ? e.elementals[k] : 1.0f, w, 239 + 2 * k);
    w[per_element_word(83, 175, k)] = e.per_element_a[k];
    w[per_element_word(107, 119, k)] = e.per_element_b[k];
  }
  w[91] = e.value_91;
  for (int i = 0; i < 4; i++) w[79 + i] = e.values_h[i];
  w[371] = e.flag_371 ? 1 : 0;
  for (int i = 0; i < 5; i++) {
    w[92 + i] = e.values_i[i];
    w[97 + i] = e.values_j[i];
    w[102 + i] = e.values_k[i];
  }
  w[368] = e.value_368;
  for (int i = 0; i < 12; i++) w[115 + i] = e.values_l[i];
  w[367] = e.value_367;
  for (int b = 0; b < 11; b++) put_bit(w, kFlagsSet, 54 + b, e.flags[b]);
}

}  // namespace

void load_enemy_record(std::span<int> buffer, std::int32_t id, bool use_temp) {
  // The size is in bytes while the record functions count words, hence the halving.
  loadrecord_from_file(buffer, enemy_file(use_temp), GETBINSIZE(binDT1) / 2, id, true, false);
}

void save_enemy_record(std::span<const int> buffer, std::int32_t id, bool use_temp) {
  storerecord_to_file(buffer, enemy_file(use_temp), GETBINSIZE(binDT1) / 2, id);
}

void load_enemy(EnemyDefinition& enemy, std::int32_t id, bool use_temp) {
  std::vector<int> w(record_last_word(binDT1) + 1, 0);
  load_enemy_record(w, id, use_temp);
  convert_from_record(w, enemy);
}

void save_enemy(EnemyDefinition& enemy, std::int32_t id, bool use_temp) {
  // Starting from the stored record keeps the words and bits no field
  // covers, which a zero start would drop on every rename.
  std::vector<int> w(record_last_word(binDT1) + 1, 0);
  loadrecord_from_file(w, enemy_file(use_temp), GETBINSIZE(binDT1) / 2, id, false, true);
  convert_to_record(enemy, w);
  save_enemy_record(w, id, use_temp);
}

void enemy_to_record(EnemyDefinition& enemy, std::span<int> record) { convert_to_record(enemy, record); }

std::string enemy_name(std::int32_t id) {
  EnemyDefinition enemy;
  load_enemy(enemy, id, true);
  return enemy.name;
}

void WRITEENEMYNAME(std::int32_t id, const std::string& name) {
  // Without fixbit 4 loading gives 0 for values_d, and without fixbit 18 the elementals come from
  // bits. Saving such an enemy again would write these substitutes over words 22 and 23 and the
  // float words, so the rename is refused.
  if (!GETFIXBIT(4) || !GETFIXBIT(18)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "WRITEENEMYNAME: doesn't support obsolete .rpgs");
    return;
  }
  EnemyDefinition enemy;
  load_enemy(enemy, id, true);
  enemy.name = name;
  save_enemy(enemy, id, true);
}

void init_formation(Formation& formation) {
  formation = Formation{};
  formation.music = gen()[4] - 1;
}

void formation_destruct(Formation&) {}

void LoadFormation(Formation& formation, const std::string& file, std::int32_t id) {
  std::vector<int> w(kFormationWords, 0);
  // A negative id is turned away before the file is read. After a failed load the caller still
  // gets a usable formation: empty slots and the default music.
  if (id < 0 || !loadrecord_from_file(w, file, kFormationWords, id, true, false)) {
    debug_at_errlvl(ErrorLevel::DebugLine, "LoadFormation: invalid index " + std::to_string(id));
    init_formation(formation);
    return;
  }
  // An all-zero slot gives enemy -1, the empty slot. The fourth word of a slot is skipped: slot 2
  // takes words 8, 9 and 10.
  for (int k = 0; k < 8; k++) formation.slots[k] = {w[4 * k] - 1, w[4 * k + 1], w[4 * k + 2]};
  formation.background = w[32];
  formation.music = w[33] - 1;
  // At least one frame even when the game counts no backdrops: battles
  // take the frame number modulo this.
  formation.background_frames = std::max(1, limit_to_range(w[34] + 1, 1, gen()[100]));
  for (int i = 0; i < 4; i++) formation.values[i] = w[35 + i];
}

void load_temp_formation(Formation& formation, std::int32_t id) {
  LoadFormation(formation, tmpdir_path() + "for.tmp", id);
}

void save_formation_record(const Formation& formation, const std::string& file, std::int32_t id) {
  std::vector<int> w(kFormationWords, 0);
  for (int k = 0; k < 8; k++) {
    w[4 * k] = formation.slots[k].enemy + 1;
    w[4 * k + 1] = formation.slots[k].x;
    w[4 * k + 2] = formation.slots[k].y;
  }
  w[32] = formation.background;
  w[33] = formation.music + 1;
  // Three frames are stored as 2, which mirrors the + 1 in LoadFormation.
  w[34] = formation.background_frames - 1;
  for (int i = 0; i < 4; i++) w[35 + i] = formation.values[i];
  storerecord_to_file(w, file, kFormationWords, id);
}

void save_temp_formation(const Formation& formation, std::int32_t id) {
  save_formation_record(formation, tmpdir_path() + "for.tmp", id);
}

void LOADFORMATIONSET(FormationSet& set, std::int32_t number) {
  if (number < 1 || number > 255) {
    debug_at_errlvl(ErrorLevel::BugScreen, "LOADFORMATIONSET: invalid formation set " + std::to_string(number));
    return;
  }
  std::vector<int> w(kFormationSetWords, 0);
  // Set numbers start at 1 but records at 0, so set 1 is record 0.
  loadrecord_from_file(w, game_lump("efs"), kFormationSetWords, number - 1, true, false);
  set.frequency = w[0];
  set.tag = w[21];
  for (int i = 0; i < 20; i++) set.formations[i] = w[1 + i] - 1;
}
