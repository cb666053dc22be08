#include "core/debuglog.h"
#include "core/messages.h"
#include "game/display.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/play_queues.h"
#include "game/program_paths.h"
#include "game/tick.h"
#include "gamedata/general.h"
#include "gamedata/gamefolder.h"
#include "gamedata/masterpal.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/fades.h"
#include "graphics/pages/pages.h"
#include "player/ending.h"
#include "player/headless.h"
#include "player/player_main.h"
#include "script/fibres.h"

namespace {

// General bitsets the routing reads.
constexpr std::int32_t kSkipTitle = 11;
constexpr std::int32_t kSkipLoadMenu = 12;
constexpr std::int32_t kKeepMusic = 40;

// UI colours of the fades.
constexpr std::int32_t kFadeNewGame = 43;
constexpr std::int32_t kFadeLoadGame = 44;
constexpr std::int32_t kFadeQuit = 46;

// The load menu's quit answer.
constexpr std::int32_t kLoadMenuQuit = -2;

void queue_music_stop() {
  if (!read_general_bitset(kKeepMusic)) queue_delayed_song(2, -1);
}

// A: the start of each pass over the prepared game.
void begin_game_pass() {
  PlayState& play = play_state();
  const GameLoopHooks& hooks = game_loop_hooks();
  load_palette_and_uicolors(gen()[78]);
  play.master_palette = gen()[78];
  apply_master_palette();
  set_tick_ms(gen()[198]);
  set_tick_ms_reference(gen()[198]);

  hooks.place_party_at_start();
  clear_game_pass_state();
  play.load_menu_quit = false;

  dim_remembered_menu_pts(gen()[80]);

  load_script_names();
  hooks.make_script_data_copies();

  load_non_elemental_elements(non_elemental_elements());

  hooks.load_tag_tables();
  play.game_running = true;

  if (hooks.read_gen_bool("/mouse/show_cursor")) show_mouse_cursor();
}

// B.6: the new game itself.
void start_new_game() {
  PlayState& play = play_state();
  const GameLoopHooks& hooks = game_loop_hooks();
  fade_to_ui_colour(kFadeNewGame);
  clear_page(vpage, -1);
  clear_page(game_draw_page(), -1);
  hooks.addhero(gen()[206], 0, -1);
  play.script_requests.textbox_request = gen()[207];
  if (gen()[41] > 0) {
    const std::int32_t n = std::int32_t(play.new_game_args.size());
    trigger_script(gen()[41], n + 1, true, "newgame", "", 0);
    for (std::int32_t i = 0; i < n; i++) TRIGGER_SCRIPT_ARG(i, play.new_game_args[std::size_t(i)], "arg");
    play.new_game_args.clear();
  }
  hooks.enter_map(false, false);
  note_new_game();
}

// B: the title screen, the load menu or a new game. False when the game is
// to be quit without playing.
bool title_load_or_new_game() {
  PlayState& play = play_state();
  const GameLoopHooks& hooks = game_loop_hooks();
  bool new_game = play.new_game_flag;
  if (!new_game) {
    queue_fade_in(0, 0);
    apply_master_palette();
    if (!read_general_bitset(kSkipTitle)) {
      if (title_screen_loop() == "quit") return false;
      new_game = read_general_bitset(kSkipLoadMenu);
    } else if (read_general_bitset(kSkipLoadMenu)) {
      new_game = true;
    } else {
      play_title_music();
      clear_page(vpage, -1);
    }
  }
  if (new_game) {
    play.new_game_flag = false;
    queue_music_stop();
    start_new_game();
    return true;
  }
  const std::int32_t answer = hooks.load_menu();
  play.new_game_flag = false;
  queue_music_stop();
  if (answer == kLoadMenuQuit) {
    fade_to_ui_colour(kFadeQuit);
    return false;
  }
  if (answer < 0) {
    start_new_game();
  } else {
    fade_to_ui_colour(kFadeLoadGame);
    hooks.load_game_slot(answer, "");
  }
  return true;
}

// C, then D until the loop is left.
void play_until_left() {
  const GameLoopHooks& hooks = game_loop_hooks();
  queue_fade_in(0, 0);
  apply_master_palette();
  hooks.evaluate_hero_tags();
  hooks.place_party_walkabouts();
  SETKEYS(false);
  for (;;) {
    if (!game_tick()) return;
    headless_tick_ran();
    if (headless_frame_shown(true)) {
      play_state().quit_flag = true;
      return;
    }
  }
}

// I.2: after the tick loop, whether the game is quit rather than started
// again.
bool quit_after_play() {
  const PlayState& play = play_state();
  if (headless_end_requested()) return true;
  if (!play.switch_game_path.empty()) return true;
  if (play.new_game_flag) return false;
  return read_general_bitset(kSkipTitle) &&
         (read_general_bitset(kSkipLoadMenu) || play.load_menu_quit || game_loop_hooks().count_used_save_slots() == 0);
}

}  // namespace

void run_game() {
  for (;;) {
    begin_game_pass();
    if (title_load_or_new_game()) {
      play_until_left();
      // The dump shows the game as it was left: resetting it deletes its
      // map state files.
      take_headless_state_snapshot();
      game_loop_hooks().reset_game();
      free_all_sound_slots();
      if (!quit_after_play()) continue;
    } else {
      take_headless_state_snapshot();
    }
    break;
  }
  log_message("...Quit the game.\r\n");
  quit_current_game();
}
