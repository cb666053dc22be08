// A scripted keyboard, mouse, window and joystick behind the fake backend
// table, and a fixture that samples ticks of input on the fake clock (header
// only: every test file is its own program).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"

namespace fakeinput {

struct Devices {
  bool down[128] = {};
  bool pressed[128] = {};  // since the last io_keybits
  std::int32_t mouse_x = 0, mouse_y = 0, wheel = 0, buttons = 0, clicks = 0;
  JoystickReading joystick[4] = {};
  std::u16string typed;
  std::vector<std::string> calls;  // the input calls, in order
  std::vector<std::vector<std::int32_t>> mouserects;
  std::vector<std::int32_t> exits;  // exit_program codes
};
inline Devices dev;

inline void fill_input_slots() {
  using fakegfx::set_slot;
  set_slot(&BackendProcs::io_keybits, [](std::int32_t* keys) {
    dev.calls.push_back("io_keybits");
    for (int i = 0; i < 128; i++) {
      keys[i] = (dev.down[i] ? 1 : 0) | (dev.pressed[i] ? 2 : 0);
      dev.pressed[i] = false;
    }
  });
  set_slot(&BackendProcs::io_mousebits,
           [](std::int32_t* x, std::int32_t* y, std::int32_t* wheel, std::int32_t* buttons, std::int32_t* clicks) {
             dev.calls.push_back("io_mousebits");
             *x = dev.mouse_x;
             *y = dev.mouse_y;
             *wheel = dev.wheel;
             *buttons = dev.buttons | dev.clicks;
             *clicks = dev.clicks;
             dev.clicks = 0;
           });
  set_slot(&BackendProcs::io_get_joystick_state, [](std::int32_t joy, JoystickReading* r) -> std::int32_t {
    dev.calls.push_back("io_get_joystick_state");
    JoystickReading want = dev.joystick[joy];
    want.structsize = r->structsize;
    *r = want;
    return 0;
  });
  set_slot(&BackendProcs::io_enable_textinput,
           [](std::int32_t on) { dev.calls.push_back("io_enable_textinput " + std::to_string(on)); });
  set_slot(&BackendProcs::io_mouserect, [](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    dev.mouserects.push_back({a, b, c, d});
  });
}

// Every test starts with the fake table and clock, the scripted devices
// idle, the library's input slots installed and a focused window.
class InputTest : public fakegfx::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    dev = Devices{};
    fill_input_slots();
    GfxLibHooks h = gfxlib_hooks();
    h.exit_program = [](std::int32_t code) { dev.exits.push_back(code); };
    set_gfxlib_hooks(h);
    install_input_hooks();
    fakegfx::backend.ws.mouse_over = -1;
  }
  void TearDown() override {
    GfxTest::TearDown();
    dev = Devices{};
  }
  // One tick of ms on the fake clock, then SETKEYS.
  void tick(std::int32_t ms = 16, bool text = false) {
    fakegfx::now += ms / 1000.0;
    SETKEYS(text);
  }
  void press(std::int32_t sc) { dev.down[sc] = dev.pressed[sc] = true; }
  void release(std::int32_t sc) { dev.down[sc] = false; }
  // Down and up again before the next tick.
  void tap(std::int32_t sc) {
    dev.pressed[sc] = true;
    dev.down[sc] = false;
  }
  // The backend's own text input, typing dev.typed at the next read.
  static void add_textinput_slot() {
    fakegfx::set_slot(&BackendProcs::io_textinput, [](char16_t* buf, std::int32_t bytes) {
      dev.calls.push_back("io_textinput");
      std::size_t n = std::min(dev.typed.size(), std::size_t(bytes / 2 - 1));
      dev.typed.copy(buf, n);
      buf[n] = 0;
      dev.typed.erase(0, n);
    });
  }
  static std::int32_t real_key(std::int32_t sc) { return KEYVAL_EX(sc, 0, 0, true); }
};

}  // namespace fakeinput
