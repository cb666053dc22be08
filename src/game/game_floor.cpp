#include "game/game_floor.h"

#include "core/hook_tables.h"
#include "game/display.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_defs.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/menus/menu_stack.h"
#include "game/npcs/npc_blocking.h"
#include "game/npcs/npc_movement.h"
#include "game/npcs/npc_table.h"
#include "game/npcs/npc_use.h"
#include "game/party/outside_battle.h"
#include "game/pathing/astar.h"
#include "game/pathing/hero_pathing.h"
#include "game/map/camera.h"
#include "game/map/doors.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/map/map_slices.h"
#include "game/map/map_state_files.h"
#include "game/party/party.h"
#include "game/party/party_movement.h"
#include "game/party/trail.h"
#include "game/program_paths.h"
#include "game/state/audio.h"
#include "game/state/inventory.h"
#include "game/state/party_queries.h"
#include "game/state/play_time.h"
#include "game/state/shop_stock.h"
#include "game/state/tags.h"
#include "game/textboxes/textboxes.h"
#include "game/tick.h"
#include "game/timers/script_timers.h"
#include "game/vehicles/vehicles.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "gamedata/session.h"
#include "script/run_hooks.h"

namespace {

std::int32_t last_battle_result() { return play_state().last_battle_result; }

std::int32_t map_in_play() { return current_map(); }

std::int32_t map_onkey_script() { return gmap_word(15); }

// The script engine's questions about the world that no single module
// answers.
void install_script_run_answers() {
  ScriptRunHooks run = script_run_hooks();
  run.last_battle_result = last_battle_result;
  run.hero_walking = hero_walking;
  run.current_map = map_in_play;
  run.map_onkey_script = map_onkey_script;
  set_script_run_hooks(run);
}

void remove_script_run_answers() {
  ScriptRunHooks run = script_run_hooks();
  if (run.last_battle_result == &last_battle_result) run.last_battle_result = nullptr;
  if (run.hero_walking == &hero_walking) run.hero_walking = nullptr;
  if (run.current_map == &map_in_play) run.current_map = nullptr;
  if (run.map_onkey_script == &map_onkey_script) run.map_onkey_script = nullptr;
  set_script_run_hooks(run);
}

// Until the game's whole reset is built, a game starts on the map general
// word 104 names (a map the game lacks gives map 0).
void interim_reset_game_state() {
  const std::int32_t start = gen()[104];
  current_map() = start >= 0 && start <= gen()[0] ? start : 0;
  dim_shop_stock_for_game();
}

void install_reset_game() {
  GameLoopHooks h = game_loop_hooks();
  hooks::fill_if_default(h, default_game_loop_hooks(), &GameLoopHooks::reset_game, interim_reset_game);
  hooks::fill_if_default(h, default_game_loop_hooks(), &GameLoopHooks::reset_game_state, interim_reset_game_state);
  hooks::fill_if_default(h, default_game_loop_hooks(), &GameLoopHooks::update_playtime, update_playtime);
  set_game_loop_hooks(h);
}

}  // namespace

bool hero_walking(std::int32_t rank) {
  if (!hero_motion().holds(rank)) return false;
  const HeroMotion& m = hero_motion()[rank];
  return m.xgo != 0 || m.ygo != 0 || world_seams().hero_is_pathfinding(rank);
}

void interim_reset_game() {
  reset_textbox();
  clear_menu_stack();
  // While the tree still holds them: the instances' walkabouts and the
  // path marker are deleted with their records. The riding tag goes with
  // the game's tags.
  free_npc_instances();
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank) cancel_hero_pathing(rank);
  vehicle_state() = VehicleState{};
  reset_party();
  reset_outside_battle_targets();
  clear_inventory(inventory());
  // The last game's maps as it left them must not be read by the next.
  delete_all_map_states();
  reset_map_data();
  // The formation rotation is not reset: it lives as long as the program.
  reset_trail_state();
  reset_script_timers();
}

void install_game_hooks() {
  install_script_run_answers();
  install_reset_game();
  install_display_hooks();
  install_party_movement_hooks();
  install_camera_hooks();
  install_tags_hooks();
  install_audio_hooks();
  install_party_queries_hooks();
  install_map_slices_hooks();
  install_enter_map_hooks();
  install_doors_hooks();
  install_map_state_files_hooks();
  install_walkabouts_hooks();
  install_party_hooks();
  install_inventory_hooks();
  install_textboxes_hooks();
  install_menu_defs_hooks();
  install_menu_stack_hooks();
  install_npc_table_hooks();
  install_npc_blocking_hooks();
  install_npc_movement_hooks();
  install_npc_use_hooks();
  install_astar_hooks();
  install_hero_pathing_hooks();
  install_vehicles_hooks();
  install_script_timers_hooks();
}

void reset_game_floor_state() {
  remove_script_run_answers();
  remove_party_hooks();
  reset_textboxes_state();
  remove_menu_defs_hooks();
  // The tree goes while the party and the NPC table still hold their
  // walkabouts, so those out of the tree go with it.
  reset_game_screen_state();
  main_module_init();
  reset_program_paths();
  reset_game_loop_hooks();
  reset_tick_state();
  reset_walkabouts_state();
  reset_display_state();
  reset_world_seams();
  reset_menu_engine_hooks();
  reset_menu_screen_hooks();
  reset_menu_stack_state();
  reset_map_data();
  // The formation rotation is not reset: it lives as long as the program.
  reset_trail_state();
  reset_tags_state();
  reset_audio_state();
  reset_npc_table_state();
  reset_astar_state();
  reset_hero_pathing_state();
  reset_vehicles_state();
  reset_script_timers_state();
  reset_shop_stock_state();
  reset_play_time_state();
  reset_outside_battle_targets();
}
