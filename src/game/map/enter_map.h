// Entering the current map: saving the map left, loading the new one from
// its state files or lumps, music, slices, doors, the party's trail and the
// map's autorun or after-battle script.
#pragma once

#include <cstdint>

// A map's script word v against the game's default: negative none (0), 0
// the default, else v.
std::int32_t pick_script_id(std::int32_t v, std::int32_t dflt);
// Whether map-state word w belongs to the layers (saved with the tiles).
bool is_layer_gmap_word(std::int32_t w);
// The ranks that walk: 1 without the caterpillar party (general bitset 1),
// else the occupied active slots.
std::int32_t walking_party_size();

// The map's name, its text codes expanded, in the message line for map
// word 4's ticks, the countdown starting again.
void show_map_name();

// after_battle: coming back from a fight (no map script, NPCs kept);
// loading: from a saved game (the trail kept, the leader standing).
void enter_map(bool after_battle, bool loading);

// Fills GameLoopHooks::enter_map.
void install_enter_map_hooks();
