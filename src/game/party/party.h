// The party's hero records: adding, deleting and swapping heroes in the 41
// slots (0-3 the active party, 4-40 the reserve), their counts, and what
// has to follow a change of the party (ranks, tags, walkabouts).
#pragma once

#include <cstdint>

#include "game/game_state.h"

// Occupied slots: all, the active ones, the free ones.
std::int32_t party_size();
std::int32_t active_party_size();
std::int32_t free_party_slot_count();
// The lowest occupied slot; an empty party is an engine bug.
std::int32_t first_used_party_slot();
// The active heroes' mean level, rounded halves to even; 0 without any.
std::int32_t average_party_level();

// Max stats from the base stats and the equipment, capped.
void recompute_hero_max_stats(std::int32_t slot);
// The level MP lists as at the hero's level.
void reset_hero_level_mp(HeroState& hero);

// Hero id joins in slot at level (-1 the hero's default). ask_name may
// show the naming screen; loading says a saved game is being built.
void addhero(std::int32_t id, std::int32_t slot, std::int32_t level, bool ask_name, bool loading);
// The slot becomes empty; erase skips the script and the refill of the
// active party.
void deletehero(std::int32_t slot, bool erase);
// Two slots exchange their heroes and walkabouts.
void swap_party_slots(std::int32_t a, std::int32_t b);
// With no active hero left, the lowest reserve hero moves into slot 0.
void fill_empty_active_slot();
// After any change of the party: ranks, hero and item tags, walkabouts and
// whatever depends on tags.
void party_changed();
// The ranks' slots from the occupied active slots.
void update_caterpillar_ranks();
// The slot's walkabout context names the slot again.
void update_hero_slice_slot(std::int32_t slot);
// Every slot empty, as a new game finds it.
void reset_party();

// Fills GameLoopHooks::addhero and the lower floors' questions about the
// party (InsertCodeHooks' hero id and name, PartyEquipmentHooks).
void install_party_hooks();
// Takes the insert code slots install_party_hooks filled out again.
void remove_party_hooks();
