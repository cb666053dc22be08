// The vehicle in use: getting off it, gently or at once, and which vehicle
// and NPC it is.
#include <array>

#include "commands/command_rows.h"
#include "game/game_state.h"
#include "game/vehicles/vehicles.h"

namespace {

using commands::give;

// The phased getting off: a fall first when the vehicle flies.
void dismountvehicle() {
  if (vehicle_state().active) force_dismount();
}

// The leader stops; a ride ends at once, and a boarding that is still
// walking to the vehicle is cleaned up by the next update.
void forcedismount() {
  HeroMotion& leader = hero_motion()[0];
  leader.xgo = leader.ygo = 0;
  VehicleState& v = vehicle_state();
  if (!v.active) return;
  if (v.mounting)
    v.trigger_cleanup = true;
  else
    dismount_at_once();
}

void currentvehicleid() { give(vehicle_state().active ? vehicle_state().id : -1); }

void currentvehiclenpc() { give(vehicle_state().active ? ~vehicle_state().npc : 0); }

constexpr auto kRows = std::to_array<CommandRow>({
    {34, dismountvehicle},
    {710, forcedismount},
    {666, currentvehicleid},
    {667, currentvehiclenpc},
});

}  // namespace

std::span<const CommandRow> world_vehicle_commands() { return kRows; }
