// A text box of a .say lump made of the input, shown in a new game on map 0
// of the test game and advanced as the player would: its lines revealed a
// frame at a time, the choice moved, the box advanced once all show and
// what it leaves for the end of the tick served, until no box is up or the
// step budget is spent (a chain of next boxes may go round for ever).
// The game is built once with the test-game builder; each input replaces
// its .say lump.
// Input:
//   bytes 0-1: general word 39, the highest text box number (int16);
//   bytes 2-3: the box to show (int16);
//   byte 4: the choices made, one bit a box advanced (bit 0 first, then
//     round again): 1 takes the second option;
//   the rest: the .say lump.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/random.h"
#include "fuzz_files.h"
#include "world_game.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/party/party.h"
#include "game/party/party_movement.h"
#include "game/state/tags.h"
#include "game/textboxes/textboxes.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/pages/timing.h"
#include "menus/menus_floor.h"
#include "script/script_state.h"

namespace {

using fuzzfiles::check;

constexpr std::size_t kHeader = 5;
constexpr std::int32_t kSteps = 400;

const fuzzworld::BuiltGame& game() {
  static const fuzzworld::BuiltGame g = fuzzworld::build_game("--quiet-autorun");
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const fuzzworld::BuiltGame& g = game();
  fuzzworld::set_up_once();

  reset_script_state();
  reset_menus_floor_state();
  reset_game_floor_state();
  reset_record_caches();
  reset_random();
  install_game_hooks();
  install_menus_hooks();
  fuzzworld::open_built_game(g);
  close_lazyclosed_files();
  std::error_code ec;
  std::filesystem::create_directories(g.tmp, ec);
  gen()[39] = std::int16_t(std::uint16_t(data[0] | data[1] << 8));
  const std::int32_t box = std::int16_t(std::uint16_t(data[2] | data[3] << 8));
  const std::uint8_t choices = data[4];
  fuzzfiles::folder().write(game_lump("say"), data + kHeader, size - kHeader);

  dim_gmap_for_game();
  game_slice_tree_setup();
  fuzzworld::start_new_game();
  show_textbox(box);
  const MenuEngineHooks& engine = menu_engine_hooks();
  TextboxState& state = textbox_state();
  std::int32_t advanced = 0;
  for (std::int32_t step = 0; step < kSteps && state.showing; step++) {
    if (engine.update_textbox_reveal) engine.update_textbox_reveal();
    if (!state.fully_shown) continue;
    state.choice_state.pt = choices >> (advanced++ % 8) & 1;
    advance_textbox();
    serve_textbox_actions();
    check(current_map() >= 0 && current_map() <= gen()[0]);
    check(play_state().money >= 0 && play_state().money <= 2000000000);
  }
  if (std::getenv("MVL_FUZZ_VERBOSE"))
    std::fprintf(stderr, "%d boxes advanced, box %d up with %d lines shown, money %d\n", advanced,
                 state.showing ? state.id : -1, state.lines_shown, play_state().money);
  reset_textbox();
  free_game_slices();
  close_lazyclosed_files();
  return 0;
}
