// A menu loaded from menus.bin and menuitem.bin made of the input, with the
// highest menu and menu-item numbers (general words 80 and 81) and the two
// record sizes taken from it, then navigated by keys and the mouse and
// drawn onto a 320x200 page after every step, as the menu stack does.
// Input:
//   bytes 0-1, 2-3: general words 80 and 81 (int16);
//   bytes 4-5: the record to load (int16);
//   bytes 6-7, 8-9: the record sizes of menus.bin and menuitem.bin
//     (binsize.bin words 5 and 6; 0xFFFF in either leaves binsize.bin out,
//     so both take the sizes of a game from before the two files);
//   bytes 10-11: the length of menus.bin (cut to what follows);
//   bytes 12-13: the length of menuitem.bin (cut to what follows);
//   then the two files, one after the other;
//   the rest: the steps, a byte a tick: bits 0-1 the key (none, Up, Down,
//     Use), bit 2 the left button down, bits 3-7 the pointer's row (its y
//     in 8-pixel steps, x at the screen's middle). At most 64 steps.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "fuzz_files.h"
#include "game/game_floor.h"
#include "game/menus/menu_defs.h"
#include "game/menus/menu_engine_hooks.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyarrays.h"
#include "graphics/pages/pages.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "menus/menus_floor.h"
#include "slices/planks.h"

namespace {

using fuzzfiles::check;

constexpr std::size_t kHeader = 14;
constexpr std::size_t kMaxSteps = 64;
constexpr std::uint16_t kAbsent = 0xFFFF;
constexpr std::int32_t kBinsizeWords = 13;

std::int32_t word_at(const std::uint8_t* data, std::size_t at) {
  return std::int16_t(std::uint16_t(data[at] | data[at + 1] << 8));
}
std::size_t length_at(const std::uint8_t* data, std::size_t at) { return std::size_t(data[at] | data[at + 1] << 8); }

// The default font and UI colours; a page of the input's own, freed after.
void prepare_drawing() {
  static bool fonts = [] {
    std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
    get_default_font(font.data());
    rebuild_fonts(font.data());
    return true;
  }();
  (void)fonts;
  for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 16 + i;
}

void write_binsize(const std::string& path, std::int32_t menus, std::int32_t items) {
  std::vector<std::uint8_t> bytes;
  for (std::int32_t kind = 0; kind < kBinsizeWords; kind++) {
    std::int32_t size = kind == binMENUS ? menus : kind == binMENUITEM ? items : curbinsize(kind);
    bytes.push_back(std::uint8_t(size & 0xFF));
    bytes.push_back(std::uint8_t(size >> 8 & 0xFF));
  }
  fuzzfiles::folder().write(path, bytes.data(), bytes.size());
}

// One tick of input: the controls pressed this tick, the pointer and its
// left button.
void set_input(std::uint8_t step, bool was_down) {
  InputState& in = real_input();
  in.controls.clear();
  static constexpr std::int32_t kKeys[4] = {0, -2, -3, -6};
  if (std::int32_t key = kKeys[step & 3]) in.controls[key] = 3 | 4;
  MouseState& m = get_mouse_state();
  const bool down = (step & 4) != 0;
  m.previous_position = m.position;
  m.position = {160, 8 * (step >> 3)};
  m.active = -1;
  m.previous_held = was_down ? 1 : 0;
  m.held = down ? 1 : 0;
  m.new_clicks = down && !was_down ? 1 : 0;
  m.released = was_down && !down ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  static bool once = [] {
    // MVL_FUZZ_VERBOSE=1 prints every message, to see what an input does.
    if (std::getenv("MVL_FUZZ_VERBOSE"))
      set_message_sink([](void*, ErrorLevel, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); },
                       nullptr);
    return true;
  }();
  (void)once;
  const fuzzfiles::Folder& dir = fuzzfiles::folder();

  reset_menus_floor_state();
  reset_game_floor_state();
  reset_record_caches();
  clear_binsize_cache();
  install_game_hooks();
  install_menus_hooks();
  game_session().working_folder = dir.file("");

  gen()[80] = word_at(data, 0);
  gen()[81] = word_at(data, 2);
  const std::int32_t record = word_at(data, 4);
  const std::string binsize = dir.file("binsize.bin");
  close_lazyclosed_files();
  std::error_code ec;
  std::filesystem::remove(binsize, ec);
  if (length_at(data, 6) != kAbsent && length_at(data, 8) != kAbsent)
    write_binsize(binsize, word_at(data, 6), word_at(data, 8));

  std::size_t at = kHeader;
  const std::array<std::string, 2> files = {dir.file("menus.bin"), dir.file("menuitem.bin")};
  for (std::size_t f = 0; f < 2; f++) {
    const std::size_t n = std::min(length_at(data, 10 + 2 * f), size - at);
    dir.write(files[f], data + at, n);
    at += n;
  }

  prepare_drawing();
  const std::int32_t page = allocatepage(320, 200, 8);
  MenuDef menu;
  load_menu_data(files, menu, record);
  check(menu.items.size() == std::size_t(menu.itemlist.count));
  MenuState state;
  init_menu_state_for_menu(state, &menu);
  const MenuEngineHooks& engine = menu_engine_hooks();
  bool was_down = false;
  for (std::size_t step = 0; at < size && step < kMaxSteps; step++, at++) {
    set_input(data[at], was_down);
    was_down = (data[at] & 4) != 0;
    if (engine.menu_state_from_items) engine.menu_state_from_items(state, menu, -2, -3);
    if (engine.mouse_drag_menu) engine.mouse_drag_menu(state, 1, 10, 1.0);
    if (engine.mouse_menu_left_click) engine.mouse_menu_left_click(state);
    if (engine.draw_menu) engine.draw_menu(menu, state, page);
  }
  if (engine.draw_menu) engine.draw_menu(menu, state, page);
  freepage(page);
  close_lazyclosed_files();
  return 0;
}
