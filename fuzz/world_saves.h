// What the save fuzz targets share beside the world kit: their built test
// game, each input's start on it as a load finds it (the save folder
// beside the game, a new game's party on map 0) and its end.
#pragma once

#include "core/filelayer.h"
#include "core/random.h"
#include "core/records.h"
#include "fuzz_files.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/map/map_data.h"
#include "game/program_paths.h"
#include "savegame/save_slots.h"
#include "savegame/savegame_floor.h"
#include "script/script_state.h"
#include "world_game.h"

namespace fuzzworld {

inline const BuiltGame& save_test_game() {
  static const BuiltGame g = build_game("--maps 2 --quiet-autorun");
  return g;
}

// Everything of that start but the new game itself.
inline void prepare_saved_game(const BuiltGame& g) {
  reset_script_state();
  reset_game_floor_state();
  reset_savegame_floor_state();
  reset_record_caches();
  reset_random();
  open_built_game(g);
  program_paths().game_path = g.folder;
  program_paths().settings_dir = fuzzfiles::folder().file("settings");
  init_save_dir();
  install_game_hooks();
  install_savegame_hooks();
  dim_gmap_for_game();
  game_slice_tree_setup();
}

inline void start_saved_game(const BuiltGame& g) {
  prepare_saved_game(g);
  start_new_game();
}

// The floors back to their start, the files the input opened closed.
inline void end_saved_game() {
  reset_savegame_floor_state();
  reset_game_floor_state();
  reset_script_state();
  close_lazyclosed_files();
}

}  // namespace fuzzworld
