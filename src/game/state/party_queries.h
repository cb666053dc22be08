// Finding heroes and free places in the party's 41 slots: 0-3 the active
// party in caterpillar order, 4-40 the reserve.
#pragma once

#include <cstdint>

// The first slot holding hero id, searching up from 0 (direction 1) or down
// from 40 (direction -1); -1 when none, reported at errlvl when above 0:
// "Couldn't find hero with ID <id> in the party".
std::int32_t find_hero_in_party(std::int32_t id, std::int32_t direction, std::int32_t errlvl);
// The first empty active slot, else the first empty reserve slot, else -1.
std::int32_t first_free_party_slot();
// The active slot of the rank-th occupied active slot (from 0), or -1.
std::int32_t party_rank_to_slot(std::int32_t rank);
// For script commands: 0 <= slot <= last_slot ("invalid hero party slot
// <n>") and the slot holds a hero ("Party hero slot <n> is empty"), at
// level (0 silent).
bool valid_hero_party_slot(std::int32_t slot, std::int32_t last_slot, std::int32_t level);

// Fills the loop's cancel_mouse_hero_pathing(rank) slot: the pathing
// seam's cancel of a path a click started (mouse_only true).
void install_party_queries_hooks();
