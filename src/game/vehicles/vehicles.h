// Vehicles: boarding an NPC's vehicle, rising, riding, landing and getting
// off, one vehicle at a time (vehicle_state()).
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"
#include "game/game_state.h"

// Reads vehicle record id of the vehicle lump into state's definition and
// name; false (the definition zeroed) when it cannot.
bool load_vehicle_def(const std::string& file, VehicleState& state, std::int32_t id);
void mount_vehicle(std::int32_t vehicle, std::int32_t npc, bool forced);
void mount_npc_vehicle(std::int32_t npc);
void update_vehicle();
// true when every hero of the active party has arrived at (x, y).
bool walk_party_to(XYPair target);
void force_dismount();
void dismount_at_once();
void dismount_if_riding();
void reload_vehicle_definition();
bool vehicle_busy();
// The tile-type test of a pass map word; type 0 gives dflt.
bool tile_matches_type(std::int32_t type, std::int32_t pass_word, bool dflt);

// Fills the loop's vehicle slots and the world's vehicle seams.
void install_vehicles_hooks();
void reset_vehicles_state();
