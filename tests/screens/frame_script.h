// Keys and clicks scripted frame by frame for the modal screens' tests: the
// fake backend's present hook taps the key given for that frame and holds a
// button down for the one frame a click names; past give_up frames Esc is
// held, so a screen that ignores its script still ends.
#pragma once

#include <cstddef>
#include <vector>

#include "graphics/fake_backend.h"
#include "graphics/input_fixture.h"

namespace framescript {

// A button (1 left, 2 right) down for one frame at a point, then up.
struct Click {
  int frame, x, y;
  int button = 1;
};

inline std::vector<int> keys;  // the key tapped after each presented frame, 0 none
inline std::vector<Click> clicks;
inline int frames = 0;
inline int give_up = 40;

constexpr int kEscape = 1;

inline void after_frame() {
  const int k = frames++;
  fakeinput::dev.buttons = 0;
  for (const Click& c : clicks)
    if (c.frame == k) {
      fakeinput::dev.mouse_x = c.x;
      fakeinput::dev.mouse_y = c.y;
      fakeinput::dev.buttons = c.button;
    }
  if (k < int(keys.size()) && keys[std::size_t(k)]) fakeinput::dev.pressed[keys[std::size_t(k)]] = true;
  if (k >= give_up) fakeinput::dev.pressed[kEscape] = true;
}

// An empty script that gives up after give_up_after frames, hooked to the
// backend's presents.
inline void start(int give_up_after) {
  keys.clear();
  clicks.clear();
  frames = 0;
  give_up = give_up_after;
  fakegfx::backend.on_present = after_frame;
}

}  // namespace framescript
