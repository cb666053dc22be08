#include "game/game_floor.h"

#include "game/display.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/program_paths.h"
#include "game/state/audio.h"
#include "game/state/tags.h"
#include "game/tick.h"
#include "script/run_hooks.h"

namespace {

std::int32_t last_battle_result() { return play_state().last_battle_result; }

}  // namespace

void install_game_hooks() {
  ScriptRunHooks run = script_run_hooks();
  run.last_battle_result = last_battle_result;
  set_script_run_hooks(run);
  install_display_hooks();
  install_tags_hooks();
  install_audio_hooks();
}

void reset_game_floor_state() {
  ScriptRunHooks run = script_run_hooks();
  if (run.last_battle_result == &last_battle_result) run.last_battle_result = nullptr;
  set_script_run_hooks(run);
  main_module_init();
  reset_program_paths();
  reset_game_loop_hooks();
  reset_tick_state();
  reset_game_screen_state();
  reset_display_state();
  reset_tags_state();
  reset_audio_state();
}
