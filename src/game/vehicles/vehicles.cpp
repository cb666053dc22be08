// Interim: filled in by the vehicles work.
#include "game/vehicles/vehicles.h"

bool load_vehicle_def(const std::string&, VehicleState& state, std::int32_t) {
  state.definition = {};
  return false;
}
void mount_vehicle(std::int32_t, std::int32_t, bool) {}
void mount_npc_vehicle(std::int32_t) {}
void update_vehicle() {}
bool walk_party_to(XYPair) { return true; }
void force_dismount() {}
void dismount_at_once() {}
void dismount_if_riding() {}
void reload_vehicle_definition() {}
bool vehicle_busy() { return false; }
bool tile_matches_type(std::int32_t, std::int32_t, bool dflt) { return dflt; }
void install_vehicles_hooks() {}
void reset_vehicles_state() {}
