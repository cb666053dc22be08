#include "game/game_floor.h"

#include "core/hook_tables.h"
#include "game/display.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/program_paths.h"
#include "game/tick.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "script/run_hooks.h"

namespace {

std::int32_t last_battle_result() { return play_state().last_battle_result; }

bool hero_walking(std::int32_t rank) {
  if (!hero_motion().holds(rank)) return false;
  const HeroMotion& m = hero_motion()[rank];
  return m.xgo != 0 || m.ygo != 0 || world_seams().hero_is_pathfinding(rank);
}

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

void install_reset_game() {
  GameLoopHooks h = game_loop_hooks();
  hooks::fill_if_default(h, default_game_loop_hooks(), &GameLoopHooks::reset_game, interim_reset_game);
  set_game_loop_hooks(h);
}

}  // namespace

void interim_reset_game() {
  // Still to come here, before the map data: reset_party() (every slot
  // emptied) and delete_all_map_states() (the last game's map state files).
  reset_map_data();
}

void install_game_hooks() {
  install_script_run_answers();
  install_reset_game();
  install_display_hooks();
  install_walkabouts_hooks();
}

void reset_game_floor_state() {
  remove_script_run_answers();
  main_module_init();
  reset_program_paths();
  reset_game_loop_hooks();
  reset_tick_state();
  reset_walkabouts_state();
  reset_game_screen_state();
  reset_display_state();
  reset_world_seams();
  reset_map_data();
}
