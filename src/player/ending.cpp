// Quitting a game and the orderly end of the program.
#include "player/ending.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/debuglog.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/intstack.h"
#include "core/messages.h"
#include "gamedata/general.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "game/display.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/program_paths.h"
#include "game/walkabouts/walkabouts.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/fades.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spriteset.h"
#include "platform/music/music.h"
#include "platform/music/sound.h"
#include "player/headless.h"
#include "player/tempfolders.h"
#include "script/interpreter.h"
#include "script/scriptdata.h"

namespace {

constexpr double kFadeMs = 500;

void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }

void free_map_data() {
  for (SpriteHolder*& holder : layer_tilesets()) free_sprite_holder(&holder);
  for (TileMap& map : map_tiles().items()) map = TileMap{};
}

}  // namespace

void free_all_sound_slots() {
  if (music_audio_state() != 1) return;
  for (std::int32_t slot = 0; slot <= sound_last_slot(); ++slot) sound_free_slot(slot);
}

void free_script_stacks() {
  // Killing the scripts releases the code each instance holds and empties
  // the interpreter's stack; freeing the stack first would drop the
  // instances with their references still counted, so their code could
  // never be freed.
  reset_script_interpreter();
  reset_script_interpreter_state();
  release_stack();
}

void quit_current_game() {
  PlayState& play = play_state();
  ProgramPaths& paths = program_paths();
  play.game_running = false;
  write_fullscreen_if_changed();
  if (play.switch_game_path.empty()) set_shared_fullscreen(false);
  set_window_mode_changed(false);
  game_loop_hooks().reset_textbox();
  reset_script_interpreter();

  free_map_data();
  delete_walkabout_slices();
  free_game_slices();

  close_general_reld();
  clear_binsize_cache();
  clear_fixbits_cache();
  game_loop_hooks().stop_current_song();
  free_all_sound_slots();

  clean_stale_temp_dirs();

  paths.game_prefix.clear();
  paths.game_path.clear();
  game_session() = GameSession{};
  sprite_empty_cache();
  PALETTE16_RELOAD_CACHE();

  if (!paths.game_chosen.in_browser && play.switch_game_path.empty()) cleanup_and_terminate(true, 0);
  recreate_tmpdir();
  fadeout_to_master_colour(uilook_at(43), kFadeMs);
}

void cleanup_and_terminate(bool fade, std::int32_t status) {
  log_line("Cleaning up and terminating " + std::to_string(status));
  play_state().game_running = false;
  if (fade) fadeout_to_master_colour(uilook_at(46), kFadeMs);
  free_script_stacks();
  close_music();
  log_line("Deleting tmpdir " + tmpdir_path());
  killdir(tmpdir_path(), true);
  // The pages still exist here: a headless run's final shot is taken now.
  write_headless_outputs();
  // An end that skips quitting the game (the window closed at the title)
  // still holds the game's sprites and palettes.
  sprite_empty_cache();
  palette16_empty_cache();
  close_gfx_library();
  log_line("End.");
  end_program(status);
}

void end_program(std::int32_t status) {
  if (status == 0) end_debug();
  close_lazyclosed_files();
  std::fflush(nullptr);
  std::exit(status);
}

void exit_program(bool fade) {
  if (!program_paths().game_path.empty() && window_mode_changed()) write_fullscreen_setting();
  cleanup_and_terminate(fade, 0);
}

void exit_program_with_code(std::int32_t code) {
  if (code == 0) exit_program(false);
  cleanup_and_terminate(false, code);
}
