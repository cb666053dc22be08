// The doors: using one, the door at a tile, and what a door of this or
// another map is and where it leads.
#include <algorithm>
#include <array>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "game/game_state.h"
#include "game/map/doors.h"
#include "game/map/map_data.h"
#include "gamedata/maplumps.h"
#include "gamedata/session.h"
#include "script/fibres.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kLastMapWord = 0;  // general word: the highest map

// The tick uses the door (its number + 1 in the request) and the wait ends.
void usedoor() {
  const std::int32_t fade = commands::arg_or(1, 1);
  ScriptRequests& r = play_state().script_requests;
  r.door_request = std::int32_t(std::min<std::int64_t>(std::int64_t(arg(0)) + 1, INT32_MAX));
  r.door_mode = fade != 0 ? 1 : 0;
  script_start_waiting(0, 0);
}

void dooratspot() { give(find_door_at(XYPair{arg(0), arg(1)})); }

// The door argument of a map (optional argument 1, -1 the current map)
// that exists, else false with the command's value -1.
bool existing_door(Door& door) {
  give(-1);
  const std::int32_t map = commands::arg_or(1, -1);
  return valid_map(door, arg(0), map) && valid_door(door, arg(0));
}

void door_position(bool x) {
  Door door;
  if (existing_door(door)) give(x ? door.x : door.y);
}
void doorx() { door_position(true); }
void doory() { door_position(false); }

void doorexists() {
  Door door;
  const std::int32_t map = commands::arg_or(1, -1);
  if (valid_map(door, arg(0), map)) give(door.in_use ? 1 : 0);
}

// Where the door's link leads (its door or its map), -1 when it has none.
void door_destination(bool door) {
  give(-1);
  const std::int32_t map = commands::arg_or(1, -1);
  if (map != -1 && !check_arg_in_range(map, 0, gen()[kLastMapWord], "map number", nullptr, ErrorLevel::ErrorLine))
    return;
  DoorLink link;
  if (door_lookup(link, arg(0), map)) give(door ? link.to_door : link.to_map);
}
void doordestinationdoor() { door_destination(true); }
void doordestinationmap() { door_destination(false); }

constexpr auto kRows = std::to_array<CommandRow>({
    {15, usedoor},
    {521, doorx},
    {522, doory},
    {523, doordestinationdoor},
    {524, doordestinationmap},
    {525, doorexists},
    {550, dooratspot},
});

}  // namespace

std::span<const CommandRow> world_door_commands() { return kRows; }
