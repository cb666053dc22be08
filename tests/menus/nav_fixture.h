// Lists driven by a scripted keyboard and mouse: the fake input backend,
// the menu engine's hooks installed, mouse menus on unless a test turns
// them off (header only: every test file is its own program).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "game/loop_hooks.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/window.h"
#include "graphics/text_test_util.h"
#include "graphics/input_fixture.h"
#include "menus/menus_floor.h"
#include "slices/planks.h"

namespace navtest {

inline bool g_mouse_menus = true;

class NavTest : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    reset_menus_floor_state();
    g_mouse_menus = true;
    GameLoopHooks h;
    h.read_gen_bool = [](const std::string& path) { return path == "/mouse/mouse_menus" && g_mouse_menus; };
    set_game_loop_hooks(h);
    install_menus_hooks();
  }
  void TearDown() override {
    reset_menus_floor_state();
    reset_game_loop_hooks();
    InputTest::TearDown();
  }
  // The screen the modal screens' tests draw on: the start pages of a 320
  // by 200 window, the block fonts and box styles 40 + n on 60 + n.
  void start_modal_screen() {
    make_start_pages();
    set_window_size_state({320, 200});
    texttest::use_block_fonts();
    for (int n = 0; n < kBoxStyleCount; n++) boxlook()[n] = BoxStyle{40 + n, 60 + n, 0};
  }
  // One tick with the keys newly down, then released for the next.
  void keys(std::initializer_list<std::int32_t> scancodes) {
    for (std::int32_t sc : scancodes) press(sc);
    tick();
    for (std::int32_t sc : scancodes) release(sc);
  }
  // The mouse as sampled this tick, set after the tick that sampled it.
  static MouseState& mouse() { return get_mouse_state(); }
  // A list laid out as if drawn: rows of 10 pixels from (0, 0), 100 wide.
  static MenuState drawn(std::int32_t last, std::int32_t size, std::int32_t pt = 0, std::int32_t top = 0) {
    MenuState s;
    s.last = last;
    s.size = size;
    s.pt = pt;
    s.top = top;
    s.has_been_drawn = -1;
    s.spacing = 10;
    s.rect = {0, 0, 100, 10 * (size + 1)};
    return s;
  }
  // The pointer over the window at (x, y), no button, no wheel.
  static void point(std::int32_t x, std::int32_t y) {
    MouseState& m = mouse();
    m = MouseState{};
    m.active = -1;
    m.position = {x, y};
  }
};

// Scancodes of the default keyboard.
constexpr std::int32_t kUp = 72, kDown = 80, kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81;

}  // namespace navtest
