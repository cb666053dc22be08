// Attacks on the active party outside battle: which hero an attack may
// reach, the picker's cursor over them, and the hit itself, through the
// battle's inflict on two temporary slots built from the heroes' stats.
// The picker screens and script commands call these.
#pragma once

#include <cstdint>

// The picker's target (party slot 0-3, -1 none) and whether it points at
// the whole party. They outlive each picker, so a repeated cast starts on
// the same hero; a new game puts them back.
struct OutsideBattleTargets {
  std::int32_t cursor = -1;
  bool all = false;
};
OutsideBattleTargets& outside_battle_targets();
void reset_outside_battle_targets();

// Whether party slot target may receive attack (-1: nothing to apply)
// from user (party slot, -1 none). An attack id past gen word 34 or below
// -1 reaches nobody.
bool valid_outside_battle_target(std::int32_t user, std::int32_t target, std::int32_t attack);
// Up to four wrapping steps of direction over slots 0-3 to a valid target;
// false and cursor -1 when there is none.
bool step_target_cursor(std::int32_t direction, std::int32_t user, std::int32_t& cursor, std::int32_t attack);
// The first valid target of slots 0-3, or -1.
std::int32_t first_outside_battle_target(std::int32_t user, std::int32_t attack);
// One hero (target) or every valid one of slots 0-3 (all_targets) gets the
// attack; true when one did. In every case the next tick checks for a
// party wipe and the hero and item tags are evaluated again.
bool use_attack_on_party(std::int32_t attack, std::int32_t target, std::int32_t user, bool all_targets);
// One hero receives the attack from user (-1: the average of the active
// heroes' stats); stats 2-11 change the hero's base for good unless
// general bit 31 is set. HP and the rest are cut to their caps (gen 65-76).
void apply_attack_to_hero(std::int32_t user, std::int32_t target, std::int32_t attack, std::int32_t target_count);
// The next occupied slot of 0-3 after slot in direction -1 or 1, wrapping;
// slot itself for any other direction or an empty party.
std::int32_t next_party_hero(std::int32_t slot, std::int32_t direction);
