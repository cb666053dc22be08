// What an attack costs, as the spell lists show it: items, money, HP, MP
// after the caster's focus with the MP it has, and a level-MP list's level.
#pragma once

#include <cstdint>
#include <string>

struct AttackData;

// The parts joined by one blank; empty for an attack without costs.
// list_kind 1 with level >= 0 adds "Level MP <level + 1>: <level_mp>".
std::string attack_cost_text(const AttackData& attack, std::int32_t focus, std::int32_t mp, std::int32_t max_mp,
                             std::int32_t list_kind, std::int32_t level, std::int32_t level_mp);
// The same for party slot party_slot's FOCUS and MP, and its level MP of
// level (0 for a level it has none of); empty for a slot outside 0-40.
std::string hero_stat_text(const AttackData& attack, std::int32_t party_slot, std::int32_t list_kind,
                           std::int32_t level);
