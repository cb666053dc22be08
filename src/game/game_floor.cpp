#include "game/game_floor.h"

#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/program_paths.h"

void install_game_hooks() {}

void reset_game_floor_state() {
  main_module_init();
  reset_program_paths();
  reset_game_loop_hooks();
}
