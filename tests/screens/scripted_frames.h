// Keys and clicks scripted frame by frame for the modal screens' tests:
// after start_scripted_frames, after_frame taps them after each presented
// frame (header only: every test file is its own program).
#pragma once

#include <cstddef>
#include <vector>

#include "graphics/fake_backend.h"
#include "graphics/input_fixture.h"

namespace screentest {

constexpr int kEsc = 1, kEnter = 28, kUpKey = 72, kDownKey = 80, kRightKey = 77;
// A menu that ignores every scripted key is ended this many frames on.
constexpr int kGiveUp = 40;

inline std::vector<int> g_keys;  // the key tapped after each presented frame, 0 none
// The left button down for one frame at a point after that frame, then up.
struct Click {
  int frame, x, y;
};
inline std::vector<Click> g_clicks;
inline int g_frames = 0;

inline void after_frame() {
  using fakeinput::dev;
  const int k = g_frames++;
  dev.buttons = 0;
  for (const Click& c : g_clicks)
    if (c.frame == k) {
      dev.mouse_x = c.x;
      dev.mouse_y = c.y;
      dev.buttons = 1;
    }
  if (k < int(g_keys.size()) && g_keys[std::size_t(k)]) dev.pressed[g_keys[std::size_t(k)]] = true;
  if (k >= kGiveUp) dev.pressed[kEsc] = true;
}

// Nothing scripted yet; after_frame taps from the next frame on.
inline void start_scripted_frames() {
  g_keys.clear();
  g_clicks.clear();
  g_frames = 0;
  fakegfx::backend.on_present = after_frame;
}

}  // namespace screentest
