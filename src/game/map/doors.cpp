/*
 * Takes the party from a door tile to the door it leads to, on the same map or another. After a
 * step check_for_door looks up the door under the leader and passes its number to use_door, which
 * script requests also reach through a hook. There door_lookup picks the link, the destination is
 * checked, and only then are the current map, the doors in memory and the leader's position
 * changed and enter_map called. valid_map and valid_door fetch and test a door record for script
 * commands.
 */
#include "game/map/doors.h"

#include <string>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/party/trail.h"
#include "game/play_queues.h"
#include "game/state/tags.h"
#include "game/suspend_bits.h"
#include "game/vehicle_bits.h"
#include "gamedata/session.h"
#include "graphics/tiles/tilemap.h"
#include "script/scripterr.h"

namespace {

constexpr std::int32_t kDoorFadeColour = 47;
// The word of gen() with the highest map number, itself a valid map: a value of 4 allows maps 0 to
// 4.
constexpr std::int32_t kLastMapWord = 0;

// Tag 0 stands for no condition and is settled here, before the tag check is called.
bool link_condition_holds(std::int32_t tag) { return tag == 0 || check_tag_or_onetime(tag, true); }

// Fits use_door to the hook's signature: mode 0 goes through without a fade, other values fade.
void use_door_on_request(std::int32_t door, std::int32_t mode) { use_door(door, mode != 0); }

std::string door_text(std::int32_t door, std::int32_t map) {
  return "Door " + std::to_string(door) + " of map " + std::to_string(map);
}

}  // namespace

std::int32_t find_door_at(XYPair tile) {
  const MapDoors& doors = map_doors();
  for (std::int32_t i = 0; i < kMapDoors; i++) {
    if (doors[i].in_use && doors[i].x == tile.x && doors[i].y == tile.y) return i;
  }
  return -1;
}

// Index order decides between links that qualify: if links 3 and 7 both leave this door, 7 is
// returned only when a condition of 3 fails.
std::int32_t find_door_link(std::int32_t door, const Door& record, const MapDoorLinks& links) {
  if (!record.in_use) return -1;
  for (std::int32_t i = 0; i < kMapDoorLinks; i++) {
    const DoorLink& link = links[i];
    if (link.from_door == door && link_condition_holds(link.tag_a) && link_condition_holds(link.tag_b)) return i;
  }
  return -1;
}

// Writes out only on success, so a caller's link is untouched when this returns false. The current
// map's door comes from memory and another map's from its file, but the links are read from the
// lump in both cases.
bool door_lookup(DoorLink& out, std::int32_t door, std::int32_t map) {
  if (map == -1) map = current_map();
  if (door < 0 || door >= kMapDoors) {
    debug_at_errlvl(ErrorLevel::ErrorLine,
                    "Tried to lookup out-of-range door " + std::to_string(door) + " on map " + std::to_string(map));
    return false;
  }
  Door record;
  if (map == current_map()) {
    record = map_doors()[door];
  } else if (!read_one_door(record, map, door)) {
    return false;
  }
  if (!record.in_use) return false;
  // A links lump that can't be read leaves the links as they are: none.
  MapDoorLinks links;
  // The range check above has refused negative doors, so -1 here can match no door that is looked
  // up.
  for (DoorLink& link : links) link.from_door = -1;
  load_door_links(maplumpname(map, "d"), links);
  const std::int32_t i = find_door_link(door, record, links);
  if (i < 0) return false;
  out = links[i];
  return true;
}

void use_door(std::int32_t door, bool fade) {
  DoorLink link;
  if (!door_lookup(link, door, current_map())) return;
  // Game data can name a map or a door the game does not have; entering it
  // would load nothing and leave the party nowhere.
  if (link.to_map < 0 || link.to_map > gen()[0]) {
    debug_at_errlvl(ErrorLevel::ErrorLine, door_text(door, current_map()) + " leads to map " +
                                               std::to_string(link.to_map) + ", which does not exist");
    return;
  }
  if (link.to_door < 0 || link.to_door >= kMapDoors) {
    debug_at_errlvl(ErrorLevel::ErrorLine, door_text(door, current_map()) + " leads to door " +
                                               std::to_string(link.to_door) + " of map " +
                                               std::to_string(link.to_map) + ", which does not exist");
    return;
  }
  // Must be compared before current_map() is overwritten, or the two would be equal for any link.
  // enter_map reads the flag for vehicles and clears it at its end.
  same_map() = link.to_map == current_map();
  current_map() = link.to_map;
  // The leader has to stand on the destination before enter_map runs, so the new map's doors are
  // loaded here although enter_map loads them again. link is a copy, so replacing the doors in
  // memory does not disturb it.
  load_doors(game_lump("dox"), map_doors(), current_map());
  const Door& dest = map_doors()[link.to_door];
  cats()[0].x = dest.x * kTileSize;
  cats()[0].y = dest.y * kTileSize;
  // The fade out comes before the map is loaded, and the fade in is only queued, so the change of
  // map happens between them.
  if (fade) {
    fade_to_ui_colour(kDoorFadeColour);
    queue_fade_in(1, 0);
  }
  enter_map(false, false);
  play_state().random_battle_countdown = random_around(100, 60);
}

void check_for_door() {
  const VehicleState& vehicle = vehicle_state();
  if (vehicle.active && !vehicle_bit(kVehicleDoorsBit)) return;
  if (world_suspended(kSuspendDoors)) return;
  const std::int32_t door = find_door_at(hero_tile(0));
  if (door >= 0) use_door(door, true);
}

void install_doors_hooks() {
  GameLoopHooks h = game_loop_hooks();
  hooks::fill_if_default(h, default_game_loop_hooks(), &GameLoopHooks::use_door, use_door_on_request);
  set_game_loop_hooks(h);
}

// True means that a record was fetched, not that the door is in use; valid_door tests that. For
// doors in memory the id is checked here, for another map it is passed on to read_one_door.
bool valid_map(Door& door, std::int32_t id, std::int32_t map) {
  if (map == -1 || map == current_map()) {
    if (id < 0 || id >= kMapDoors) return false;
    door = map_doors()[std::size_t(id)];
    return true;
  }
  if (!check_arg_in_range(map, 0, gen()[kLastMapWord], "map number", nullptr, ErrorLevel::ErrorLine)) return false;
  return read_one_door(door, map, id);
}

// Judges the record alone; id serves only the message.
bool valid_door(const Door& door, std::int32_t id) {
  if (door.in_use) return true;
  scripterr(current_command_name() + ": invalid (non-existent) door object" + (id >= 0 ? " id " + std::to_string(id) : ""), 5);
  return false;
}
