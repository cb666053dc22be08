// Vehicles: boarding an NPC's vehicle, rising, riding, landing and getting
// off, one vehicle at a time (vehicle_state()).
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"
#include "game/game_state.h"

// Reads vehicle record id of file into state's definition (the 40 words as
// read) and name; false (the definition zeroed, the record reader's lines
// logged) when it cannot. A tile-type word outside 0-8 is reported once,
// here, as one error line.
bool load_vehicle_def(const std::string& file, VehicleState& state, std::int32_t id);
// Boards vehicle with NPC instance npc; not forced, only from a leader's
// tile of the vehicle's mount-from type (else the state stays inactive,
// its definition loaded).
void mount_vehicle(std::int32_t vehicle, std::int32_t npc, bool forced);
// An instance whose definition names a vehicle: off any vehicle at once,
// then onto that one, forced. Another instance changes nothing.
void mount_npc_vehicle(std::int32_t npc);
// Once a tick while a vehicle is in use: mounting, rising, falling, the
// landing test, getting off, walking ahead, the buttons, the NPC's height.
void update_vehicle();
// Walks the active party's ranks toward pixel position target; true when
// every one has arrived (then the on-mount action, the riding speed and
// every rank's walk cleared). On a wrapping map each one-tile move goes
// the short way round, chosen when it is set.
bool walk_party_to(XYPair target);
// The leader stops, then falls or (no riding height) tests its landing.
void force_dismount();
// Off the vehicle without its phases; the NPC keeps its height, walk and
// shadow.
void dismount_at_once();
void dismount_if_riding();
// Before boarding another vehicle: off the ridden one at once, its NPC
// brought down and stopped, its shadow gone. Nothing when not riding.
void get_off_for_another_vehicle();
// After the vehicle lump changed: the ridden vehicle's definition again.
void reload_vehicle_definition();
// A phase of boarding or getting off is running.
bool vehicle_busy();
// The tile-type test of a pass map word (1 bit 16, 2 bit 32, 3 both, 4
// either, 5 not 16, 6 not 32, 7 neither, 8 every tile); 0, or any other
// type, gives dflt.
bool tile_matches_type(std::int32_t type, std::int32_t pass_word, bool dflt);
// A vehicle in use that is not being boarded, left or walked off, and does
// not show the party: its walkabouts are hidden.
bool party_inside_vehicle();

// Fills the loop's vehicle slots and the world's vehicle seams.
void install_vehicles_hooks();
void reset_vehicles_state();
