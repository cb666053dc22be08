// The framebuffer library in memory: the screen is a buffer, the shown
// picture a copy taken at every flip, and input is whatever the state below
// is scripted to hold. For tests and headless runs.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "graphics/draw/palette.h"
#include "platform/fb/fbruntime.h"

struct FbMemoryJoystick {
  bool present = false;
  std::int32_t buttons = 0;
  float axes[8] = {FB_NO_AXIS, FB_NO_AXIS, FB_NO_AXIS, FB_NO_AXIS, FB_NO_AXIS, FB_NO_AXIS, FB_NO_AXIS, FB_NO_AXIS};
};

struct FbMemoryState {
  // Whether a display exists: without one screen_open fails.
  bool available = true;
  std::int32_t native_w = 1024, native_h = 768, native_depth = 24, refresh = 60;

  bool open = false;
  std::int32_t w = 0, h = 0, depth = 0;
  bool fullscreen = false;
  std::int32_t opens = 0;  // screen_open calls that succeeded
  std::vector<std::uint8_t> pixels;
  std::int32_t locks = 0;  // lock depth now
  // The picture as of the last flip, and the palette it was shown with.
  std::vector<std::uint8_t> shown;
  std::int32_t shown_depth = 0;
  std::int32_t flips = 0;
  RGBcolor palette[256] = {};
  std::int32_t palette_entry_sets = 0;  // set_palette_entry calls
  RGBcolor shown_palette[256] = {};
  std::string title;

  std::deque<FbEvent> events;
  bool keys[128] = {};
  std::deque<std::int32_t> key_codes;
  bool lock_on[128] = {};
  bool os_held[128] = {};

  bool mouse_inside = true;
  std::int32_t mouse_x = 0, mouse_y = 0, wheel = 0, buttons = 0;
  bool cursor_shown = true;
  bool confined = false;
  std::vector<std::pair<std::int32_t, std::int32_t>> warps;  // set_mouse calls

  FbMemoryJoystick joysticks[16];
};

const FbLibrary& fb_memory_library();
// The in-memory library's state, for the caller to script and inspect.
FbMemoryState& fbmem();
// A fresh state: a display exists, nothing is open.
void fbmem_reset();
// The shown picture as 0xRRGGBB words, row after row.
std::vector<std::uint32_t> fbmem_shown_rgb();
