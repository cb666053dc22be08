/*
 * Reads, converts and writes attack records, each split between a fixed 40-word .dt6 part and an
 * attack.bin part whose size the game sets. Loading joins the two into one word array, so word 40
 * is the first word of attack.bin, and convert_attack_record then spreads that array over the
 * fields of AttackData. Saving splits the array again at the same point. Game-wide settings, such
 * as the element count and the fix bits, change how the words are read.
 */
#include "gamedata/attacks.h"

#include <algorithm>
#include <vector>

#include "core/records.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

namespace {

constexpr int kDt6Words = 40;

// Bit n of the set starting at word `set`.
bool set_bit(std::span<const int> w, int set, int n) { return w[set + n / 16] >> (n % 16) & 1; }

std::string attack_bin() { return workingdir_file("attack.bin"); }

}  // namespace

// The 41 is the 40 .dt6 words plus one, since a last index is one less than a count: a last word
// of 307 gives 348 elements, enough for word 347, the highest converted.
std::int32_t attack_array_size() { return record_last_word(binATTACK) + 41; }

void load_attack_record(std::span<int> buffer, std::int32_t id) {
  loadrecord_from_file(buffer.first(kDt6Words), game_lump("dt6"), kDt6Words, id, true, false);
  const int n = GETBINSIZE(binATTACK) / 2;
  if (n <= 0) return;
  // Read into its own vector because the record in the file may be longer than the room left in
  // buffer; only what fits is copied.
  std::vector<int> rest(n, 0);
  loadrecord_from_file(rest, attack_bin(), n, id, true, false);
  const int room = static_cast<int>(buffer.size()) - kDt6Words;
  std::copy_n(rest.begin(), std::min(n, room), buffer.begin() + kDt6Words);
}

void load_attack_data(AttackData& attack, std::int32_t id) {
  // Zeroed first, so words the game's shorter record lacks convert as 0.
  std::vector<int> buffer(attack_array_size(), 0);
  load_attack_record(buffer, id);
  convert_attack_record(buffer, attack);
  attack.id = id;
}

void convert_attack_record(std::span<const int> w, AttackData& a) {
  a.name = int_array_string(w, 24, 10, 1);
  a.description = int_array_packed_string(w, 73, 38);
  a.picture = w[0];
  a.palette = w[1];
  a.alt_enabled = w[313] > 0;
  if (a.alt_enabled) {
    // Word 313 is stored one up, with 0 for none: 5 gives alt_a 4.
    a.alt_a = w[313] - 1;
    a.alt_b = w[314];
    a.alt_pairs[0][0] = w[315], a.alt_pairs[0][1] = w[316];
    a.alt_pairs[1][0] = w[317], a.alt_pairs[1][1] = w[318];
  } else {
    a.alt_a = -1;
    a.alt_b = -1;
  }
  a.value_2 = w[2];
  a.target_class = w[3];
  // Source words in values_a order. Word 58 sits out of sequence at index 4, and the accessors
  // rely on these positions.
  constexpr int kValuesA[19] = {4, 5, 6, 7, 58, 8, 9, 10, 11, 14, 15, 16, 319, 320, 17, 18, 19, 100, 36};
  for (int i = 0; i < 19; i++) a.values_a[i] = w[kValuesA[i]];
  a.caption = int_array_packed_string(w, 37, 38);
  a.value_57 = w[57];
  for (int t = 0; t < 2; t++) {
    for (int i = 0; i < 3; i++) a.triples[t][i] = w[59 + 3 * t + i];
  }
  for (int p = 0; p < 3; p++) {
    for (int i = 0; i < 2; i++) a.pairs[p][i] = w[93 + 2 * p + i];
  }
  // Limited to 64, the size of the per-element arrays.
  const int elements = std::clamp(gen()[89], 0, 64);
  const bool new_conditions = GETFIXBIT(17);
  for (int k = 0; k < elements; k++) {
    ElementalFailCondition& c = a.elemental_fail_conditions[k];
    if (new_conditions) {
      // Three words per element, the kind and then the amount: element 2 has its kind in word 127
      // and its amount from word 128.
      c.kind = w[121 + 3 * k];
      c.amount = float_from_words(w, 122 + 3 * k);
    } else if (k < 16 && set_bit(w, 20, 21 + k)) {
      c.kind = k < 8 ? 3 : 5;
      c.amount = 1.0f;
    } else {
      c.kind = 0;
    }
  }
  a.value_99 = w[99];
  // Columns are attack, rate, mode, value_a, value_b and flags. In the second and third rows rate
  // lies after mode in the record, hence 107 before 106.
  constexpr int kChains[3][6] = {{12, 13, 101, 102, 103, 104}, {105, 107, 106, 108, 109, 110},
                                 {111, 113, 112, 114, 115, 116}};
  for (int c = 0; c < 3; c++) {
    AttackChain& ch = a.chains[c];
    ch.attack = w[kChains[c][0]];
    ch.rate = w[kChains[c][1]];
    ch.mode = w[kChains[c][2]];
    ch.value_a = w[kChains[c][3]];
    ch.value_b = w[kChains[c][4]];
    for (int b = 0; b < 5; b++) ch.flags[b] = w[kChains[c][5]] >> b & 1;
  }
  a.values_b = {w[117], w[118] - 1, w[119], w[120], w[339]};
  a.base_acc_stat = w[323];
  a.base_dog_stat = w[324];
  for (int i = 0; i < 5; i++) a.floats_a[i] = float_from_words(w, 325 + 2 * i);
  a.value_337 = w[337];
  a.float_b = float_from_words(w, 335);
  a.values_c = {w[338], w[344], w[345], w[346], w[347]};
  for (int b = 0; b < 5; b++) a.flags_a[b] = set_bit(w, 20, b);
  // Elements from 16 on moved to a second set: element 20 is bit 4 of word 70, and element 63 ends
  // in word 72, just before the description.
  for (int k = 0; k < elements; k++) a.element_flags[k] = k < 16 ? set_bit(w, 20, 5 + k) : set_bit(w, 70, k - 16);
  for (int b = 0; b < 8; b++) a.flags_b[b] = set_bit(w, 20, 37 + b);
  for (int b = 0; b < 4; b++) a.flags_c[b] = set_bit(w, 20, 45 + b);
  for (int b = 0; b < 8; b++) a.flags_d[b] = set_bit(w, 20, 49 + b);
  for (int b = 0; b < 2; b++) a.flags_e[b] = set_bit(w, 65, 26 + b);
  for (int b = 0; b < 3; b++) a.flags_f[b] = set_bit(w, 20, 57 + b);
  a.flag_not_65_25 = !set_bit(w, 65, 25);
  for (int b = 0; b < 4; b++) a.flags_g[b] = set_bit(w, 20, 60 + b);
  a.flags_h[0] = set_bit(w, 65, 21);
  a.flags_h[1] = set_bit(w, 65, 22);
  for (int b = 0; b <= 20; b++) a.flags_h[2 + b] = set_bit(w, 65, b);
  a.value_340 = w[340];
  for (int b = 0; b < 2; b++) a.flags_i[b] = set_bit(w, 65, 23 + b);
  // Without this fix bit the loaded multipliers are replaced. It must come after flags_g is
  // filled, as bit 61 of set 20 picks between 0 and 20. floats_a[4] keeps its loaded value.
  if (!GETFIXBIT(29)) {
    for (int i = 0; i < 4; i++) a.floats_a[i] = 1.0f;
    a.float_b = 1.0f;
    a.value_337 = a.flags_g[1] ? 0 : 20;
  }
}

// The arguments 24, 10 and 1 match the name's place in convert_attack_record. The name lies wholly
// in the .dt6 part, so attack.bin is not read.
std::string read_attack_name(std::int32_t id) {
  return read_record_string(id, game_lump("dt6"), kDt6Words * 2, 24, 10, 1, true);
}

void save_attack_record(std::span<const int> buffer, std::int32_t id) {
  storerecord_to_file(buffer.first(kDt6Words), game_lump("dt6"), kDt6Words, id);
  const int m = curbinsize(binATTACK) / 2;
  std::vector<int> rest(m, 0);
  // A buffer shorter than the full record leaves the rest of the words zero instead of reading
  // past its end.
  const int have = std::max(0, static_cast<int>(buffer.size()) - kDt6Words);
  std::copy_n(buffer.begin() + kDt6Words, std::min(m, have), rest.begin());
  storerecord_to_file(rest, attack_bin(), GETBINSIZE(binATTACK) / 2, id);
}
