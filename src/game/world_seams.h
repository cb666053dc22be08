// Seams between the modules of the world built now and the ones built
// later (NPCs, pathing, vehicles, text boxes, naming, the debug keys, the
// editor link). Each slot names the routine that will fill it; an empty
// slot takes the default given with it, the one a map with no NPCs, no
// vehicle and no text box plays on.
#pragma once

#include <cstdint>

#include "core/xypair.h"

// The NPC occupancy grid that pathfinding builds; only its owner sees
// inside it.
struct NpcGrid;

struct WorldSeams {
  // NPCs.
  // refresh_npc_visibility: enables and disables the map's NPC instances by
  // their appearance tags. Default: every instance disabled (a positive id
  // becomes its negative), so a map shows no NPC until the NPCs' module
  // decides.
  void (*refresh_npc_visibility)() = nullptr;
  // movers_collide(ax, ay, axgo, aygo, bx, by, bxgo, bygo): whether two
  // movers are bound for the same tile. Default: false.
  bool (*movers_collide)(std::int32_t ax, std::int32_t ay, std::int32_t axgo, std::int32_t aygo, std::int32_t bx,
                         std::int32_t by, std::int32_t bxgo, std::int32_t bygo) = nullptr;
  // within_a_tile(a, b, radius): two pixel positions within a tile of each
  // other. Default: false.
  bool (*within_a_tile)(XYPair a, XYPair b, std::int32_t radius) = nullptr;
  // npc_move_blocked(instance, xgo, ygo, reason): the instance's own move
  // test, reason set when blocked. Default: false (free).
  bool (*npc_move_blocked)(std::int32_t instance, std::int32_t xgo, std::int32_t ygo, std::int32_t& reason) = nullptr;
  // update_npc_zones(instance): the zones the instance stands in. Default:
  // nothing.
  void (*update_npc_zones)(std::int32_t instance) = nullptr;
  // The occupancy grid's cell at tile (x, y). Default: 0 (free).
  std::int32_t (*npc_grid_cell)(const NpcGrid* grid, std::int32_t x, std::int32_t y) = nullptr;

  // Pathing.
  // hero_is_pathfinding(rank). Default: false.
  bool (*hero_is_pathfinding)(std::int32_t rank) = nullptr;
  // cancel_hero_pathing(rank). Default: nothing.
  void (*cancel_hero_pathing)(std::int32_t rank) = nullptr;
  // cancel_mouse_hero_pathing(rank, mouse_only): with mouse_only only a path
  // a click started. Default: nothing.
  void (*cancel_mouse_hero_pathing)(std::int32_t rank, bool mouse_only) = nullptr;
  // cancel_offmap_pathing: drops paths whose target left the map. Default:
  // nothing.
  void (*cancel_offmap_pathing)() = nullptr;

  // Vehicles.
  // tile_matches_type(type, pass_word): the vehicles' tile-type test of a
  // pass map word. Default: false.
  bool (*tile_matches_type)(std::int32_t type, std::int32_t pass_word) = nullptr;
  // dismount_at_once: off the vehicle without its landing. Default: nothing.
  void (*dismount_at_once)() = nullptr;
  // The riding heights kept on a door into the same map. Default: nothing.
  void (*vehicle_same_map_heights)() = nullptr;

  // Text boxes.
  // clear_textbox_speaker: the box's speaking NPC is forgotten. Default:
  // nothing.
  void (*clear_textbox_speaker)() = nullptr;
  // Whether the text box asks for a transparent backdrop. Default: false.
  bool (*textbox_backdrop_trans)() = nullptr;

  // Naming.
  // rename_hero(slot): the naming screen; true when the name was changed.
  // Default: false (the name is kept).
  bool (*rename_hero)(std::int32_t slot) = nullptr;

  // The debug keys.
  // The walk-through-walls switch. Default: off.
  bool (*walk_through_walls)() = nullptr;
  // The switch that stops random battles. Default: off.
  bool (*random_battles_disabled)() = nullptr;

  // The editor link.
  // editor_map_backups: the editor's copies of the map being left.
  // Default: nothing.
  void (*editor_map_backups)() = nullptr;
};

// Replaces all seams; empty ones take their defaults. Fill one with:
// s = world_seams(); s.x = ...; set.
void set_world_seams(const WorldSeams& seams);
const WorldSeams& world_seams();
void reset_world_seams();
