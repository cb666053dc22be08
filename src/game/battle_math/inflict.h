// One attack from one battle slot on another: hit or miss, the amount, the
// stat it changes, the bookkeeping that chains and counterattacks read and
// the floating harm text. The battle calls it per target and hit; using
// cure spells and items on the party outside battle calls it on two
// temporary slots. It draws nothing and plays nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>


struct AttackData;
struct Slice;

constexpr int kBattleStatCount = 16;  // 12 stats, then the poison, regen, stun and mute registers
constexpr int kBattleSlotCount = 12;  // 0-3 heroes, 4-11 enemies

// The part of a battle slot that a hit reads and writes.
struct BattleSlot {
  std::string name;
  Slice* sprite = nullptr;  // its screen position and size place the harm text; null: (0, 0)
  std::array<std::int32_t, kBattleStatCount> cur_stat{}, max_stat{};
  std::array<float, 64> elemental_resist = filled_resists();
  std::string harm_text;
  std::int32_t harm_colour = 0;
  std::int32_t harm_x = 0, harm_y = 0;
  std::int32_t harm_ticks = 0;
  bool last_hit = false;
  std::int32_t last_damage_taken = 0, last_cure_taken = 0, last_damage_dealt = 0;
  std::int32_t last_harmed_by = -1, last_cured_by = -1, last_attacker = -1;
  std::array<bool, kBattleSlotCount> harmed_by{}, cured_by{}, attacked{}, stored_targets{};
  bool stored_target_side = false;
  bool harmed_by_cure = false;  // an enemy's; heroes never

  static std::array<float, 64> filled_resists() {
    std::array<float, 64> a;
    a.fill(1.0f);
    return a;
  }
};

enum InflictResult : std::int32_t { kInflictFail = 0, kInflictMiss = 1, kInflictHit = 2 };

// attacker and target are slot numbers 0-11, attacker_slot and target_slot
// their records (they may be one record). target_count is the number of
// targets of the whole attack (below 1 counts as 1). amount (positive
// damage, negative cure) and stat mean something only for a hit.
std::int32_t inflict(std::int32_t& amount, std::int32_t& stat, std::int32_t attacker, std::int32_t target,
                     BattleSlot& attacker_slot, BattleSlot& target_slot, const AttackData& attack,
                     std::int32_t target_count);
// Whether slot is in a target class that reaches slots no longer shown:
// classes 4 and 10 heroes, 9 heroes when flag, 14 every slot, 15 and 16
// enemies.
bool target_class_includes_slot(std::int32_t slot, const AttackData& attack, bool flag);
// value - change, limited to -32768..32767 and rounded (halves to even);
// a change that is not a number leaves value.
std::int32_t stat_after_change(double value, double change);
