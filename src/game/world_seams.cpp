/*
 * Holds the one table of function pointers through which world code calls modules that fill their
 * slots separately. The table starts as a full set of do-nothing routines, so a call through a
 * slot works before any module has installed its own. A module copies the current table, changes
 * its slots and sets it back; empty slots are then refilled with the defaults.
 */
#include "game/world_seams.h"

#include "core/hook_tables.h"
#include "game/game_state.h"

namespace {

// Flips only positive ids, so 5 becomes -5 while 0 and ids already negative stay put. Running it
// twice therefore changes nothing more, and the number survives in the magnitude.
void default_refresh_npc_visibility() {
  NPCInstances& npcs = npc_instances();
  for (auto& npc : npcs) {
    if (npc.id > 0) npc.id = -npc.id;
  }
}
bool default_movers_collide(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                            std::int32_t, std::int32_t) {
  return false;
}
bool default_within_a_tile(XYPair, XYPair, std::int32_t) { return false; }
bool default_npc_move_blocked(std::int32_t, std::int32_t, std::int32_t, std::int32_t&) { return false; }
void default_update_npc_zones(std::int32_t) {}
std::int32_t default_npc_grid_cell(const NpcGrid*, std::int32_t, std::int32_t) { return 0; }
bool default_hero_is_pathfinding(std::int32_t) { return false; }
void default_cancel_hero_pathing(std::int32_t) {}
void default_cancel_mouse_hero_pathing(std::int32_t, bool) {}
void default_cancel_offmap_pathing() {}
bool default_tile_matches_type(std::int32_t, std::int32_t) { return false; }
void default_dismount_at_once() {}
void default_vehicle_same_map_heights() {}
void default_clear_textbox_speaker() {}
bool default_textbox_backdrop_trans() { return false; }
bool default_rename_hero(std::int32_t) { return false; }
bool default_walk_through_walls() { return false; }
bool default_random_battles_disabled() { return false; }
void default_editor_map_backups() {}

// Filled by position, so the order must follow the fields of WorldSeams. The compiler catches a
// mismatch only where signatures differ: swapping walk_through_walls and random_battles_disabled,
// both bool(), would build and misroute the calls.
constexpr WorldSeams kDefaultSeams{default_refresh_npc_visibility,
                                   default_movers_collide,
                                   default_within_a_tile,
                                   default_npc_move_blocked,
                                   default_update_npc_zones,
                                   default_npc_grid_cell,
                                   default_hero_is_pathfinding,
                                   default_cancel_hero_pathing,
                                   default_cancel_mouse_hero_pathing,
                                   default_cancel_offmap_pathing,
                                   default_tile_matches_type,
                                   default_dismount_at_once,
                                   default_vehicle_same_map_heights,
                                   default_clear_textbox_speaker,
                                   default_textbox_backdrop_trans,
                                   default_rename_hero,
                                   default_walk_through_walls,
                                   default_random_battles_disabled,
                                   default_editor_map_backups};

// Initialised from a constant, so it is ready before other globals' run-time initialisers run.
WorldSeams g_seams = kDefaultSeams;

}  // namespace

void set_world_seams(const WorldSeams& seams) {
  // Worked on as a copy: the argument is const, and g_seams should change only once the table is
  // complete.
  WorldSeams s = seams;
  // Slots are named one by one. A field added to WorldSeams must be added here as well as to
  // kDefaultSeams, or an empty one gets no default.
  hooks::fill_defaults(s, kDefaultSeams, &WorldSeams::refresh_npc_visibility, &WorldSeams::movers_collide,
                       &WorldSeams::within_a_tile, &WorldSeams::npc_move_blocked, &WorldSeams::update_npc_zones,
                       &WorldSeams::npc_grid_cell, &WorldSeams::hero_is_pathfinding, &WorldSeams::cancel_hero_pathing,
                       &WorldSeams::cancel_mouse_hero_pathing, &WorldSeams::cancel_offmap_pathing,
                       &WorldSeams::tile_matches_type, &WorldSeams::dismount_at_once,
                       &WorldSeams::vehicle_same_map_heights, &WorldSeams::clear_textbox_speaker,
                       &WorldSeams::textbox_backdrop_trans, &WorldSeams::rename_hero, &WorldSeams::walk_through_walls,
                       &WorldSeams::random_battles_disabled, &WorldSeams::editor_map_backups);
  g_seams = s;
}

// A reference to the live table: a later set_world_seams shows through it, so copy it before
// editing.
const WorldSeams& world_seams() { return g_seams; }
void reset_world_seams() { g_seams = kDefaultSeams; }
