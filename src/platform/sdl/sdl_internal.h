// State and routines the SDL backend's video and input halves share.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/pages/backendprocs.h"

struct SdlJoystick {
  SDL_Joystick* handle = nullptr;
  JoystickInfo info{};
  std::int32_t new_buttons = 0;
  std::string last_debug_line;
};

struct SdlState {
  // Video (window, mode, presenting).
  std::int32_t zoom = 2;
  std::int32_t windowed = -1;
  std::int32_t resizable = 0;
  std::int32_t zoom_before_fallback = -1;
  std::int32_t smooth = 0;
  bool reset_videomode = false;
  bool recenter_pending = false;
  XYPair framesize{320, 200};
  XYPair windowsize{0, 0};
  SDL_Surface* screen = nullptr;
  bool screen_is_rgb = false;
  // Whether SDL's renderer draws with the graphics card, learnt once a
  // gfx_init has a window; whether the user's environment asks for a
  // scaling or filter of its own.
  bool renderer_scales = false;
  bool user_env_keeps_zoom = false;
  // How much SDL enlarges the screen into the window: the zoom when the
  // renderer scales (the screen is then the frame size), else 1.
  std::int32_t window_scale = 1;
  SDL_Surface* screenbuffer = nullptr;
  // The last 8-bit page, unzoomed, until a 32-bit page follows: every
  // route onto the screen enlarges it from here, a new palette too.
  std::vector<std::uint8_t> page8;
  XYPair page8_size{0, 0};
  SDL_Color palette[256] = {};
  // Whether the screen's and the screen buffer's colours are the palette
  // above: a new palette, mode or buffer makes them stale, and setting them
  // again costs SDL a new colour mapping on the next blit or flip.
  bool screen_colours_set = false;
  bool buffer_colours_set = false;
  std::int64_t colour_sets = 0;  // SDL_SetColors calls
  bool resize_requested = false;
  XYPair resize_request{0, 0};
  std::string windowtitle;
  XYPair desktop_size{0, 0};
  float safe_zone_margin = 0.0f;
  SDL_Rect dest_rect{0, 0, 0, 0};
  WindowState windowstate{};
  TerminateCallback terminate = nullptr;

  // Input.
  std::int32_t keybdstate[KEYBITS_SIZE] = {};
  std::u16string input_buffer;
  XYPair mouse{0, 0};
  XYPair last_pointer{0, 0};
  bool mouse_captured = false;
  std::int32_t mouserect_left = 0, mouserect_right = 0, mouserect_top = 0, mouserect_bottom = 0;
  std::int32_t requested_rect[4] = {-1, -1, -1, -1};
  std::int32_t mouseclicks = 0;
  std::int32_t mousewheel = 0;
  std::int32_t cursor_visibility = -2;
  SdlJoystick joysticks[8];
  std::int32_t joysticks_opened = 0;
};

extern SdlState sdl;

// ---- Input half (gfx_sdl_input.cpp) ----
void sdl_fill_input_procs(BackendProcs& p);
void sdl_process_events();
void sdl_update_mouse();
void sdl_apply_cursor_visibility();
void sdl_apply_mouserect();
void sdl_close_joysticks();
void sdl_clear_keys();
// The engine scancode of an SDL key symbol, 0 when it is ignored.
std::int32_t sdl_scancode_of_key(int sym);

// ---- Video half (gfx_sdl_video.cpp) ----
void sdl_resize_event(int w, int h);
void sdl_setwindowed(std::int32_t windowed);

// Game pixels to screen pixels: the zoom when the backend enlarges the
// picture itself, 1 when SDL does.
inline std::int32_t sdl_screen_zoom() { return sdl.window_scale > 1 ? 1 : sdl.zoom; }
// The window's size in its own pixels, 0 by 0 without a screen.
inline XYPair sdl_window_size() {
  return sdl.screen ? XYPair{sdl.screen->w * sdl.window_scale, sdl.screen->h * sdl.window_scale} : XYPair{0, 0};
}

// ---- Scaling (gfx_sdl_scaling.cpp) ----
// Whether the renderer of sdl12-compat's window draws with the graphics
// card; false without a window or an SDL 2 to ask.
bool sdl_renderer_is_accelerated();
// Whether the user's environment sets sdl12-compat's window scaling or a
// scaling filter other than the nearest pixel.
bool sdl_user_env_keeps_backend_zoom();
// The window scale the next mode should have (1: the backend zooms).
std::int32_t sdl_wanted_window_scale();
// SDL_SetVideoMode with sdl12-compat enlarging the screen window_scale times,
// nearest pixel, into its window.
SDL_Surface* sdl_set_video_mode(int w, int h, int bpp, Uint32 flags, std::int32_t window_scale);
// SDL_WarpMouse for a point on the screen surface: sdl12-compat places the
// pointer in window pixels, though it reports it in screen pixels.
void sdl_warp_mouse(XYPair screen_point);
