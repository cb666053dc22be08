// State and routines the fb backend's picture and input halves share.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/pages/backendprocs.h"
#include "platform/fb/fbruntime.h"

struct FbBackendState {
  bool initialised = false;
  std::int32_t zoom = 2;
  std::int32_t depth = 32;
  std::int32_t border = 0;
  std::int32_t border_offset = 0;
  std::int32_t smooth = 0;
  XYPair windowsize{640, 400};
  // Also holds the backend's own focused, fullscreen and mouse-over flags.
  WindowState ws{};
  RGBcolor saved_palette[256] = {};
  // Whether the library's palette entries are saved_palette: a screen opened
  // again may have lost them.
  bool palette_sent = false;
  std::string title;
  TerminateCallback terminate = nullptr;
  // Per engine scancode, 8 while held according to key events: the keys
  // that share a scancode in the library's own key state.
  std::int32_t keyevents[KEYBITS_SIZE] = {};
  std::string pending_text;
  std::int32_t mouse_x = 0, mouse_y = 0, mouse_wheel = 0, mouse_buttons = 0;
  bool mouse_captured = false;
  std::int32_t rect_left = 0, rect_right = 0, rect_top = 0, rect_bottom = 0;  // window pixels
  std::int32_t cursor_visibility = -2;
  JoystickInfo joystick_info[16] = {};
  std::int32_t joystick_seen[16] = {};
  std::uint32_t joystick_seen_mask = 0;  // bit n: joystick_seen[n] is set
  std::int32_t joysticks_seen = 0;
};

extern FbBackendState fbs;

inline const FbLibrary& fbl() { return fb_library(); }

// ---- Input half (gfx_fb_input.cpp) ----
void fb_fill_input_procs(BackendProcs& p);
void fb_process_events();
void fb_apply_cursor_visibility();
