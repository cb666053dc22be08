/*
 * Compares the spell entries in a party hero's state with the same places in the hero's
 * definition, and handles the cost of casting outside battle. trylearn and updateherospells fill
 * entries, the first for places with learn level 0 and the second for those taught by level, while
 * can_learn_spell asks the same question without writing. An entry of 0 is free in both the state
 * and the definition. Functions given a slot check that it holds a hero before they touch its
 * data.
 */
#include "game/party/hero_spells.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

#include "core/debuglog.h"
#include "game/battle_math/focus_cost.h"
#include "game/game_state.h"
#include "gamedata/attacks.h"
#include "gamedata/heroes.h"
#include "storage/reload.h"

namespace {

// holds comes first because it guards the indexing of the party that follows.
bool hero_present(std::int32_t hero) { return party().holds(hero) && party()[hero].id >= 0; }

// Places are numbered list by list and packed 16 to a word: place 37 is bit 5 of word 2.
void set_learnt_bit(HeroState& h, std::size_t list, std::size_t entry) {
  const std::size_t n = list * std::size_t(kHeroSpellSlots) + entry;
  h.learnt_spells[n / 16] |= 1 << (n % 16);
}

bool level_in_range(std::int32_t level) {
  return level >= 0 && level < std::int32_t(std::tuple_size_v<decltype(HeroState::level_mp)>);
}

}  // namespace

// A definition without a node or without menus calls nothing. A menu lacking a kind or spells
// child is passed over, and an unexpected child is logged without ending the walk.
void walk_battle_menu_spell_lists(const HeroDefinition& definition, const std::string& where,
                                  const std::function<bool(std::int32_t)>& each) {
  RELOAD::ReloadNode* menus = definition.node ? RELOAD::ChildByName(definition.node, "battle_menus") : nullptr;
  if (!menus) return;
  for (RELOAD::ReloadNode* ch = RELOAD::FirstChildNode(menus); ch; ch = RELOAD::NextSiblingNode(ch)) {
    if (RELOAD::NodeName(ch) != "menu") {
      debug(where + "unexpected node hero_node:/battle_menus/" + RELOAD::NodeName(ch));
      continue;
    }
    RELOAD::ReloadNode* kind = RELOAD::ChildByName(ch, "kind");
    RELOAD::ReloadNode* spells = kind ? RELOAD::ChildByName(kind, "spells") : nullptr;
    if (!spells) continue;
    // A list number outside 0-3 names no list of the hero's.
    const std::int64_t list = RELOAD::NodeInteger(spells);
    if (list < 0 || list >= kHeroSpellLists) continue;
    if (!each(std::int32_t(list))) return;
  }
}

bool spell_castable_outside_battle(const AttackData& attack, std::int32_t hero, std::int32_t kind,
                                   std::int32_t level) {
  if (!hero_present(hero)) return false;
  const HeroState& h = party()[hero];
  // Stat 0 is HP, 1 is MP and 10 is FOCUS. Kinds other than 0 and 1 have no cost test here and
  // need only a living hero.
  if (kind == 0 && focuscost(attack.mp_cost(), h.stats.cur[10]) > h.stats.cur[1]) return false;
  // The range test must stay left of the counter test, since level indexes the array.
  if (kind == 1 && (!level_in_range(level) || h.level_mp[std::size_t(level)] == 0)) return false;
  return h.stats.cur[0] > 0;
}

void spend_spell_cost(const AttackData& attack, std::int32_t hero, std::int32_t kind, std::int32_t level) {
  if (!hero_present(hero)) return;
  HeroState& h = party()[hero];
  std::int32_t& mp = h.stats.cur[1];
  // MP is charged whatever the kind; a cast of kind 1 also pays from its counter below. Whether
  // the hero can afford it is not tested here, so spell_castable_outside_battle has to be asked
  // first.
  const std::int64_t left = std::int64_t(mp) - focuscost(attack.mp_cost(), h.stats.cur[10]);
  // The upper bound is the larger of max and current MP: 120 MP of 100 less a cost of 15 stays at
  // 105 instead of dropping to 100.
  mp = std::int32_t(std::clamp<std::int64_t>(left, 0, std::max(h.stats.max[1], mp)));
  if (kind != 1 || !level_in_range(level)) return;
  std::int32_t& counter = h.level_mp[std::size_t(level)];
  // At the int32 minimum one less would overflow, so the counter stays there.
  if (counter > std::numeric_limits<std::int32_t>::min()) --counter;
}

bool hero_uses_lmp(std::int32_t hero) {
  if (!hero_present(hero)) {
    debug("hero_uses_lmp: empty hero slot " + std::to_string(hero));
    return false;
  }
  HeroDefinition definition(party()[hero].id);
  load_hero_definition(definition, party()[hero].id);
  bool uses = false;
  walk_battle_menu_spell_lists(definition, "menustuf:1950, in hero_uses_lmp: ", [&](std::int32_t list) {
    const std::size_t n = std::size_t(list);
    // The answer is overwritten for each list, but returning !uses ends the walk at the first
    // match, so a true result can't be lost to a later list.
    uses = definition.list_types[n] == 1 && !definition.list_names[n].empty();
    return !uses;
  });
  return uses;
}

bool trylearn(std::int32_t hero, std::int32_t spell) {
  if (!hero_present(hero)) {
    debug("trylearn fail on empty party slot " + std::to_string(hero));
    return false;
  }
  HeroState& h = party()[hero];
  HeroDefinition definition(h.id);
  load_hero_definition(definition, h.id);
  bool learnt = false;
  for (std::size_t l = 0; l < std::size_t(kHeroSpellLists); ++l) {
    for (std::size_t e = 0; e < std::size_t(kHeroSpellSlots); ++e) {
      const SpellSlot& s = definition.spell_lists[l][e];
      // Spell 0 would match every empty entry of the definition.
      if (spell <= 0 || h.spell_lists[l][e] != 0 || s.attack != spell || s.learn != 0) continue;
      // The search goes on after a match, so a spell that the definition holds in several free
      // places is written into all of them. The learnt bits are not touched.
      h.spell_lists[l][e] = spell;
      learnt = true;
    }
  }
  return learnt;
}

bool can_learn_spell(std::int32_t hero, std::int32_t spell, std::int32_t learn) {
  if (!hero_present(hero) || spell < 1) return false;
  const HeroState& h = party()[hero];
  HeroDefinition definition(h.id);
  load_hero_definition(definition, h.id);
  for (std::size_t l = 0; l < std::size_t(kHeroSpellLists); ++l) {
    for (std::size_t e = 0; e < std::size_t(kHeroSpellSlots); ++e) {
      const SpellSlot& s = definition.spell_lists[l][e];
      // With learn 0 this is the very test trylearn makes, so true here means that trylearn would
      // write at least one entry.
      if (h.spell_lists[l][e] == 0 && s.attack == spell && s.learn == learn) return true;
    }
  }
  return false;
}

void updateherospells(std::int32_t hero, bool forget) {
  if (!hero_present(hero)) return;
  HeroState& h = party()[hero];
  // The bits describe this call alone; a spell learnt by an earlier level change must not show as
  // new again.
  h.learnt_spells.fill(0);
  HeroDefinition definition(h.id);
  load_hero_definition(definition, h.id);
  for (std::size_t l = 0; l < std::size_t(kHeroSpellLists); ++l) {
    for (std::size_t e = 0; e < std::size_t(kHeroSpellSlots); ++e) {
      const SpellSlot& s = definition.spell_lists[l][e];
      // Places with learn level 0 belong to trylearn and are neither filled nor emptied here.
      if (s.attack <= 0 || s.learn <= 0) continue;
      // A learn level of 5 is due from hero level 4: 4 >= 5 - 1 holds, while at level 3 the entry
      // stays empty or, with forget, is emptied.
      const bool due = std::int64_t(h.lev) >= std::int64_t(s.learn) - 1;
      std::int32_t& entry = h.spell_lists[l][e];
      if (entry == 0 && due) {
        entry = s.attack;
        set_learnt_bit(h, l, e);
      } else if (forget && entry == s.attack && !due) {
        entry = 0;
      }
    }
  }
}
