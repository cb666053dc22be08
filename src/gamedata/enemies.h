// Enemies (.dt1, lump kind 11), battle formations (.for) and formation sets
// (.efs), with the working copies dt1.tmp and for.tmp in the temporary
// folder that script commands change while a game runs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The groups keep the stored order; the names the battle code uses are
// the accessors after them.
struct EnemyDefinition {
  std::string name;
  std::array<std::int32_t, 4> values_a{};
  std::int32_t value_17 = 0;
  std::array<std::int32_t, 4> values_b{};
  std::array<std::int32_t, 2> values_c{};
  std::array<std::int32_t, 2> values_d{};
  std::array<std::int32_t, 2> values_e{};
  std::array<std::int32_t, 3> values_f{};
  std::array<std::int32_t, 3> values_g{};  // picture, palette, size (0-2)
  std::array<std::int32_t, 12> stats{};
  std::array<float, 64> elementals{};
  std::int32_t value_91 = 0;
  std::array<std::int32_t, 4> values_h{};
  std::array<std::int32_t, 64> per_element_a{};
  bool flag_371 = false;
  std::array<std::int32_t, 5> values_i{};
  std::array<std::int32_t, 5> values_j{};
  std::array<std::int32_t, 5> values_k{};
  std::array<std::int32_t, 64> per_element_b{};
  std::int32_t value_368 = 0;
  std::array<std::int32_t, 12> values_l{};
  std::int32_t value_367 = 0;
  std::array<bool, 11> flags{};

  std::int32_t picture() const { return values_g[0]; }
  std::int32_t palette() const { return values_g[1]; }
  std::int32_t size() const { return values_g[2]; }
  std::int32_t steal_item() const { return values_a[0]; }
  std::int32_t steal_chance() const { return values_a[1]; }
  std::int32_t steal_rare_item() const { return values_a[2]; }
  std::int32_t steal_rare_chance() const { return values_a[3]; }
  std::int32_t steal_availability() const { return value_17; }
  std::int32_t gold() const { return values_c[0]; }
  std::int32_t experience() const { return values_c[1]; }
  std::int32_t reward_item() const { return values_b[0]; }
  std::int32_t reward_item_chance() const { return values_b[1]; }
  std::int32_t reward_rare_item() const { return values_b[2]; }
  std::int32_t reward_rare_item_chance() const { return values_b[3]; }
  std::int32_t death_dissolve() const { return values_d[0]; }
  std::int32_t appear_dissolve() const { return values_d[1]; }
  std::int32_t death_dissolve_length() const { return values_e[0]; }
  std::int32_t appear_dissolve_length() const { return values_e[1]; }
  std::int32_t death_sound() const { return values_f[0]; }
  std::int32_t cursor_offset_x() const { return values_f[1]; }
  std::int32_t cursor_offset_y() const { return values_f[2]; }
  std::int32_t spawn_count() const { return value_91; }
  std::int32_t spawn_on_death() const { return values_h[0]; }
  std::int32_t spawn_on_non_elemental_death() const { return values_h[1]; }
  std::int32_t spawn_when_alone() const { return values_h[2]; }
  std::int32_t spawn_on_non_elemental_hit() const { return values_h[3]; }
  std::int32_t spawn_on_element(int k) const { return per_element_a[k]; }
  bool spawn_on_all_elements() const { return flag_371; }
  std::span<const std::int32_t, 5> regular_ai() const { return values_i; }
  std::span<const std::int32_t, 5> desperation_ai() const { return values_j; }
  std::span<const std::int32_t, 5> alone_ai() const { return values_k; }
  std::int32_t element_counter_attack(int k) const { return per_element_b[k]; }
  std::int32_t non_elemental_counter_attack() const { return value_368; }
  std::int32_t stat_counter_attack(int stat) const { return values_l[stat]; }
  std::int32_t death_attack() const { return value_367; }
};

// buffer holds record_last_word(kind 11) + 1 words or more.
void load_enemy_record(std::span<int> buffer, std::int32_t id, bool use_temp);
void save_enemy_record(std::span<const int> buffer, std::int32_t id, bool use_temp);
void load_enemy(EnemyDefinition& enemy, std::int32_t id, bool use_temp);
// Entries of per_element_a and per_element_b past gen word 89 are cleared
// in enemy. Words no field covers are kept from the stored record.
void save_enemy(EnemyDefinition& enemy, std::int32_t id, bool use_temp);
// The fields into a record of record_last_word(kind 11) + 1 words or more,
// the uncovered words kept, as save_enemy writes it.
void enemy_to_record(EnemyDefinition& enemy, std::span<int> record);
std::string enemy_name(std::int32_t id);
void WRITEENEMYNAME(std::int32_t id, const std::string& name);

struct FormationSlot {
  std::int32_t enemy = -1;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Formation {
  std::array<FormationSlot, 8> slots{};
  std::int32_t music = -1;
  std::int32_t background = 0;
  std::int32_t background_frames = 1;  // at least 1
  std::array<std::int32_t, 4> values{};

  std::int32_t background_ticks() const { return values[0]; }
  std::int32_t outcome_tag() const { return values[1]; }
  bool survive_defeat() const { return values[2] != 0; }
  std::int32_t hero_formation() const { return values[3]; }
};

struct FormationSet {
  std::int32_t frequency = 0;
  std::int32_t tag = 0;
  std::array<std::int32_t, 20> formations{};
};

void LoadFormation(Formation& formation, const std::string& file, std::int32_t id);
void load_temp_formation(Formation& formation, std::int32_t id);
void save_formation_record(const Formation& formation, const std::string& file, std::int32_t id);
void save_temp_formation(const Formation& formation, std::int32_t id);
void init_formation(Formation& formation);
void formation_destruct(Formation& formation);
// Sets 1-255; any other number is refused and leaves set as it was.
void LOADFORMATIONSET(FormationSet& set, std::int32_t number);
