// Attacks: the attack array joined from the .dt6 record (words 0-39) and
// the attack.bin record (words 40 on), its conversion into AttackData, the
// attack's name alone and the writing back.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// Gathered from six words that do not lie together in the record; the kChains table in
// convert_attack_record gives their places.
struct AttackChain {
  std::int32_t attack = 0;
  std::int32_t rate = 0;
  std::int32_t mode = 0;
  std::int32_t value_a = 0;
  std::int32_t value_b = 0;
  // The low five bits of the chain's sixth word: a stored 6 sets flags[1] and flags[2]. Higher
  // bits are dropped.
  std::array<bool, 5> flags{};
};

// With fix bit 17 on, both fields come from the record. Otherwise a single bit decides: when set,
// the kind is 3 for elements 0-7 or 5 for 8-15, with an amount of 1.0.
struct ElementalFailCondition {
  // Test this before amount: when an older record's bit is clear, kind becomes 0 and amount keeps
  // what it held.
  std::int32_t kind = 0;
  float amount = 0.0f;
};

// The groups keep the stored order; the names the battle code uses are
// the accessors after them.
struct AttackData {
  // Set by load_attack_data, not by convert_attack_record, so code that converts an array itself
  // must fill it in.
  std::int32_t id = 0;
  std::string name;
  std::string description;
  std::int32_t picture = 0;
  std::int32_t palette = 0;
  bool alt_enabled = false;
  // Word 313 less one, or -1 when alt_enabled is false. alt_b is copied from word 314 without that
  // shift.
  std::int32_t alt_a = -1;
  std::int32_t alt_b = -1;
  // Valid only while alt_enabled is true; an object used again for an attack without them still
  // holds the earlier pairs.
  std::int32_t alt_pairs[2][2] = {{0, 0}, {0, 0}};
  std::int32_t value_2 = 0;
  std::int32_t target_class = 0;
  // The order is that of kValuesA, not of the word numbers. The accessors below use fixed indexes,
  // so an entry put in the middle would shift every accessor after it.
  std::array<std::int32_t, 19> values_a{};
  std::string caption;
  std::int32_t value_57 = 0;
  std::int32_t triples[2][3] = {{0, 0, 0}, {0, 0, 0}};
  std::int32_t pairs[3][2] = {{0, 0}, {0, 0}, {0, 0}};
  // Only the entries below the game's element count are written on conversion; later ones keep
  // their earlier contents.
  std::array<ElementalFailCondition, 64> elemental_fail_conditions{};
  std::int32_t value_99 = 0;
  std::array<AttackChain, 3> chains{};
  std::array<std::int32_t, 5> values_b{};
  std::int32_t base_acc_stat = 0;
  std::int32_t base_dog_stat = 0;
  // With fix bit 29 off, the first four become 1.0 whatever the record holds, while the fifth
  // keeps the stored number.
  std::array<float, 5> floats_a{};
  // Word 337 when fix bit 29 is on; otherwise 0 if flags_g[1] is set and 20 if not.
  std::int32_t value_337 = 0;
  float float_b = 0.0f;
  std::array<std::int32_t, 5> values_c{};
  std::array<bool, 5> flags_a{};
  // Joins two bit sets, 0-15 from the one at word 20 and 16 up from the one at word 70, so readers
  // can index by element alone.
  std::array<bool, 64> element_flags{};
  std::array<bool, 8> flags_b{};
  std::array<bool, 4> flags_c{};
  std::array<bool, 8> flags_d{};
  std::array<bool, 2> flags_e{};
  std::array<bool, 3> flags_f{};
  // The stored bit is inverted, so a record of zeros converts to true, while an AttackData not yet
  // converted holds false.
  bool flag_not_65_25 = false;
  std::array<bool, 4> flags_g{};
  // Bits of the set at word 65, not in bit order: index 0 is bit 21, index 1 is bit 22, and bits
  // 0-20 follow from index 2.
  std::array<bool, 23> flags_h{};
  std::int32_t value_340 = 0;
  std::array<bool, 2> flags_i{};

  // The battle's names for the groups' members.
  std::int32_t animation_setting() const { return value_2; }
  // True when word 313 is positive; alt_a, alt_b and alt_pairs then hold the record's data.
  bool own_weapon_picture() const { return alt_enabled; }
  std::int32_t target_setting() const { return values_a[0]; }
  std::int32_t damage_math() const { return values_a[1]; }
  std::int32_t aim_math() const { return values_a[2]; }
  std::int32_t base_attack_stat() const { return values_a[3]; }
  // Comes from word 58, although its neighbours in values_a come from words 7 and 8.
  std::int32_t base_defense_stat() const { return values_a[4]; }
  std::int32_t mp_cost() const { return values_a[5]; }
  std::int32_t hp_cost() const { return values_a[6]; }
  std::int32_t money_cost() const { return values_a[7]; }
  std::int32_t extra_damage_percent() const { return values_a[8]; }
  std::int32_t attacker_animation() const { return values_a[9]; }
  std::int32_t animation_pattern() const { return values_a[10]; }
  std::int32_t delay() const { return values_a[11]; }
  std::int32_t turn_delay() const { return values_a[12]; }
  std::int32_t initial_wait() const { return values_a[13]; }
  std::int32_t hits() const { return values_a[14]; }
  std::int32_t target_stat() const { return values_a[15]; }
  std::int32_t prefer_target() const { return values_a[16]; }
  std::int32_t prefer_target_stat() const { return values_a[17]; }
  std::int32_t caption_time() const { return values_a[18]; }
  std::int32_t caption_delay() const { return value_57; }
  std::int32_t sound_effect() const { return value_99; }
  // The fields behind values_b are words 117-120 and then 339, so its last entry is far from the
  // others in the record.
  std::int32_t learn_sound() const { return values_b[0]; }
  const AttackChain& chain() const { return chains[0]; }
  const AttackChain& else_chain() const { return chains[1]; }
  const AttackChain& instead_chain() const { return chains[2]; }
  // One less than the stored word, so a stored 0 reads as -1 and a stored 1 as 0.
  std::int32_t change_foe_enemy() const { return values_b[1]; }
  std::int32_t change_foe_hp_rule() const { return values_b[2]; }
  std::int32_t change_foe_stat_rule() const { return values_b[3]; }
  std::int32_t change_foe_rewards() const { return values_b[4]; }
  float acc_multiplier() const { return floats_a[0]; }
  float dog_multiplier() const { return floats_a[1]; }
  float attack_multiplier() const { return floats_a[2]; }
  float defense_multiplier() const { return floats_a[3]; }
  float hit_chance_bonus() const { return floats_a[4]; }
  std::int32_t damage_randomness() const { return value_337; }
  // Also forced to 1.0 when fix bit 29 is off.
  float absorb_rate() const { return float_b; }
  std::int32_t damage_colour() const { return values_c[0]; }
  std::int32_t sprite_x_offset() const { return values_c[1]; }
  std::int32_t sprite_y_offset() const { return values_c[2]; }
  std::int32_t halign() const { return values_c[3]; }
  std::int32_t valign() const { return values_c[4]; }
  std::int32_t counterattack_provoke() const { return value_340; }
  bool cure_instead_of_harm() const { return flags_a[0]; }
  bool divide_among_targets() const { return flags_a[1]; }
  bool absorb_damage() const { return flags_a[2]; }
  bool never_mirror() const { return flags_a[3]; }
  bool can_steal() const { return flags_a[4]; }
  bool automatic_targeting() const { return flags_d[5]; }  // set 20 bit 54
  bool damage_mp() const { return flags_g[0]; }             // set 20 bit 60
  // Already inverted during conversion, so it must not be negated again.
  bool usable_in_battle() const { return flag_not_65_25; }
  bool usable_outside_battle() const { return flags_i[1]; }  // set 65 bit 24
  // Set 20 bits 51-58 and 62; set 65 bits 2-22 (flags_h[2 + bit] for 0-20,
  // flags_h[1] for bit 22).
  bool show_damage_only() const { return flags_d[2]; }
  // flags_d starts at bit 49 of set 20, so index 3 is bit 52.
  bool store_target() const { return flags_d[3]; }
  bool delete_stored_targets() const { return flags_d[4]; }
  bool show_attack_name() const { return flags_d[6]; }
  bool hide_damage() const { return flags_d[7]; }
  bool reset_target_stat() const { return flags_f[0]; }
  bool allow_above_maximum() const { return flags_f[1]; }
  // On a non-const attack this overload is chosen, and assigning through it changes flags_f[1] in
  // that object only, not the stored record.
  bool& allow_above_maximum() { return flags_f[1]; }
  bool allow_zero_damage() const { return flags_g[2]; }
  // The leading 2 skips the two entries placed ahead of bit 0, so the second number is the bit
  // itself: here bit 2 of set 65.
  bool fail_if_poisoned() const { return flags_h[2 + 2]; }
  bool fail_if_regenerating() const { return flags_h[2 + 3]; }
  bool fail_if_stunned() const { return flags_h[2 + 4]; }
  bool fail_if_muted() const { return flags_h[2 + 5]; }
  bool percentage_damage() const { return flags_h[2 + 6]; }
  bool cure_poison() const { return flags_h[2 + 8]; }
  bool cure_regen() const { return flags_h[2 + 9]; }
  bool cure_stun() const { return flags_h[2 + 10]; }
  bool cure_mute() const { return flags_h[2 + 11]; }
  bool limit_to_stat() const { return flags_h[2 + 17]; }
  // Bit 22, one of the two stored ahead, so the 2 + bit rule does not apply.
  bool register_overflow() const { return flags_h[1]; }
  // Item costs: item id + 1 (0 none) and a count (negative gives items).
  std::int32_t item_cost_item(int k) const { return pairs[k][0]; }
  // k runs from 0 to 2. A pair of 5 and -2 gives two of item 4.
  std::int32_t item_cost_count(int k) const { return pairs[k][1]; }
};

// The elements an attack array needs.
std::int32_t attack_array_size();
// buffer is attack_array_size() elements or more; with a game record size
// of 0 the words from 40 on keep what they held.
void load_attack_record(std::span<int> buffer, std::int32_t id);
// Loads and converts in one step. Start from a fresh AttackData unless the fields that conversion
// may skip are meant to keep their contents.
void load_attack_data(AttackData& attack, std::int32_t id);
// Fields the array does not give (the alternative pairs when word 313 is
// not positive, elements past gen word 89) keep their contents.
void convert_attack_record(std::span<const int> buffer, AttackData& attack);
// Cheaper than a full load when only the name is needed, as one string is read and nothing is
// converted.
std::string read_attack_name(std::int32_t id);
// Takes the joined word array, not an AttackData, so changes made to converted fields are not
// written. The buffer must hold at least the 40 .dt6 words.
void save_attack_record(std::span<const int> buffer, std::int32_t id);
