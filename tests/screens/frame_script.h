// Keys and the mouse scripted frame by frame for the modal screens' tests:
// the fake backend's present hook taps the key given for that frame, holds
// a button down for the one frame a click names, and moves the pointer,
// holds buttons and turns the wheel as the mouse steps say; past give_up
// frames Esc is held, so a screen that ignores its script still ends.
#pragma once

#include <algorithm>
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

// The pointer from a frame on, until the next step: where it stands, the
// buttons held (one newly held is pressed there, with the backend's click)
// and the wheel turned by notches, positive towards later rows.
struct MouseStep {
  int frame, x, y;
  int buttons = 0;
  int wheel = 0;
};

inline std::vector<int> keys;  // the key tapped after each presented frame, 0 none
inline std::vector<Click> clicks;
inline std::vector<MouseStep> mouse;
inline int held_buttons = 0;  // as the last mouse step left them
inline int frames = 0;
inline int give_up = 40;

constexpr int kEscape = 1;

// The backend's mouse as a step leaves it, for the next sample; also for
// tests that sample ticks themselves.
inline void put_mouse(const MouseStep& m) {
  fakeinput::dev.mouse_x = m.x;
  fakeinput::dev.mouse_y = m.y;
  fakeinput::dev.clicks |= m.buttons & ~held_buttons;
  fakeinput::dev.buttons = held_buttons = m.buttons;
  // The backend counts 120 a notch, negative towards later rows.
  fakeinput::dev.wheel -= 120 * m.wheel;
}

inline void after_frame() {
  const int k = frames++;
  fakeinput::dev.buttons = held_buttons;
  for (const MouseStep& m : mouse)
    if (m.frame == k) put_mouse(m);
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
  mouse.clear();
  held_buttons = 0;
  frames = 0;
  give_up = give_up_after;
  fakegfx::backend.on_present = after_frame;
}

// A press of button at (x, y) after frame, released there after the next.
inline void press_and_release(int frame, int x, int y, int button = 1) {
  mouse.push_back({frame, x, y, button});
  mouse.push_back({frame + 1, x, y, 0});
}

// The left button pressed at (x, y0) after frame, the pointer then moved
// step pixels a frame to y1 and the button released there a frame later.
inline void drag(int frame, int x, int y0, int y1, int step) {
  const int dir = y1 < y0 ? -1 : 1;
  mouse.push_back({frame, x, y0, 1});
  int y = y0;
  while (y != y1) {
    y = dir < 0 ? std::max(y1, y - step) : std::min(y1, y + step);
    mouse.push_back({++frame, x, y, 1});
  }
  mouse.push_back({frame + 1, x, y1, 0});
}

}  // namespace framescript
