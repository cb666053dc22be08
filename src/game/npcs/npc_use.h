// Using an NPC (the use key, a click, a touch, stepping on it, a script)
// and its visibility by the game's tags and one-time flags.
#pragma once

#include <cstdint>

// Modes of use_npc.
constexpr std::int32_t kUseByKey = 0;
constexpr std::int32_t kUseByTouch = 1;
constexpr std::int32_t kUseByScript = 2;

// true when the NPC was used.
bool use_npc(std::int32_t mode, std::int32_t index);
// The instance on the tile in front of the leader, -1 none; may pull one
// walking off that tile back onto it.
std::int32_t npc_in_front_of_leader();
// Every instance enabled or disabled by its appearance conditions, its
// walkabout made or deleted to match.
void refresh_npc_visibility();

// Fills GameLoopHooks::use_npc (index -1: the NPC in front of the leader)
// and WorldSeams::refresh_npc_visibility. The text boxes turn the speaker
// back and forget it themselves.
void install_npc_use_hooks();
