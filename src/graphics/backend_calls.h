// The graphics library's calls into the backend operation table, one
// wrapper a slot, so that the rest of the library never touches the table.
// The gated ones run inside GFX_ENTER and are skipped (false) when the gate
// is already held; the others are the queries the library makes without it.
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"
#include "graphics/palette.h"

struct Surface;
struct BackendPalette;

// Through the gate.
bool gated_present(Surface* surf, BackendPalette* pal);
bool gated_setpal(const RGBcolor* colours);
bool gated_windowtitle(const std::string& title);

// Without the gate.
bool backend_supports_variable_resolution();
// True when the user resized the window; then size holds the new size.
bool backend_get_resize(XYPair& size);
bool backend_set_resizable(bool enable, std::int32_t min_w, std::int32_t min_h);
// The window-state words the library reads; version 0 when the backend has
// no record.
struct WindowStateView {
  std::int32_t version = 0;
  XYPair windowsize;
};
WindowStateView backend_getwindowstate();
bool backend_has_set_window_size();
void backend_set_window_size(XYPair size, std::int32_t zoom);
// 0 when the backend did not take the option (or has no gfx_setoption).
std::int32_t backend_setoption(const std::string& name, const std::string& value);
void backend_get_screen_size(std::int32_t& w, std::int32_t& h);
double backend_get_safe_zone_margin();
void backend_set_safe_zone_margin(double fraction);
void backend_pollkeyevents();
void backend_waitprocessing();
void backend_io_init();
void backend_setmousevisibility(std::int32_t visibility);
void backend_close();

// The backend selector's part of start-up and switching, and what it knows
// of the backend in use.
void backend_init_preferred();
bool backend_switch(const std::string& name);
std::string backend_name();
bool backend_needs_polling_thread();
void backend_menu();
// last_polled_buttons and latched_clicks of the polling side back to 0.
void backend_reset_polled_buttons();
