// Experience and levels of party heroes: the level cap, experience given
// to one hero or shared by the party, and what a change of level does to
// the stats, level MP and spells. Battles and script commands share them.
#pragma once

#include <cstdint>

// min(general words 87, 191).
std::int32_t level_cap();
// The slot holds a hero below the level cap.
bool can_gain_level(std::int32_t slot);
// lev_gain 0, then amount added and levels taken while the experience
// covers the next one, up to the cap (where the experience becomes 0).
// False for a slot outside 0-40 or a hero that cannot gain a level.
// However many levels the amount buys, the answer comes at once.
bool give_hero_experience(std::int32_t slot, std::int32_t amount);
// amount shared by weight: 1 an active hero, general word 90 / 100 an
// unlocked reserve hero, 91 / 100 a locked one, 0 an empty slot and a dead
// hero (unless general bitset 19); divided by the total weight unless
// bitset 30. Every hero then gets its share and the level change. The
// share of one hero, or 0 when nobody could gain experience.
std::int32_t distribute_party_experience(std::int32_t amount);
// After lev_gain levels were gained (or lost, when negative): the base
// stats move along the hero's growth curve, max stats again, HP, MP and
// level MP refilled unless bitsets 2 and 3 say otherwise, and the spells
// as at the new level (updateherospells).
void apply_hero_level_change(std::int32_t slot, bool forget);
