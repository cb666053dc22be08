// The spells a party hero knows: learning one from an item or a script,
// and the lists brought in line with the hero's level.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct AttackData;
struct HeroDefinition;

// spell is an attack id + 1. Written into every empty entry whose place in
// the hero's definition holds it with learn level 0 (learnt from items);
// true when any was. An empty slot is logged and answers false.
bool trylearn(std::int32_t hero, std::int32_t spell);
// Some empty entry's place in the hero's definition holds spell with learn
// level learn (0 learnt from items). False for an empty slot and a spell
// below 1.
bool can_learn_spell(std::int32_t hero, std::int32_t spell, std::int32_t learn);
// The learnt-now bits cleared, then every entry the definition teaches by
// level (learn level L > 0) that is empty and due (level >= L - 1) is
// written and its bit set; with forget, one holding that attack before it
// is due is emptied.
void updateherospells(std::int32_t hero, bool forget);
// Some spell list that the hero's battle menus show is named and paid with
// level MP (kind 1). An empty slot is logged and answers false.
bool hero_uses_lmp(std::int32_t hero);
// One cast of attack from hero's list of kind (0 paid with MP, 1 with
// level MP) at spell level level: its MP after the hero's FOCUS is there
// for kind 0, the level's counter is not spent for kind 1, and the hero
// lives. False for an empty slot and a level outside 0-7.
bool spell_castable_outside_battle(const AttackData& attack, std::int32_t hero, std::int32_t kind,
                                   std::int32_t level);
// Takes one cast's MP (never below 0, nor cutting MP held above the
// maximum) and, for kind 1, one of the level's counter.
void spend_spell_cost(const AttackData& attack, std::int32_t hero, std::int32_t kind, std::int32_t level);
// Each spell list (0-3) that the definition's battle menus show, in order,
// until each answers false; a child other than "menu" is reported as where
// followed by "unexpected node hero_node:/battle_menus/<name>".
void walk_battle_menu_spell_lists(const HeroDefinition& definition, const std::string& where,
                                  const std::function<bool(std::int32_t)>& each);
