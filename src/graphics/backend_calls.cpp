/*
 * Passes the library's requests on to the backend table, testing each gfx_ and io_ slot for null
 * and converting between C++ types and the table's integers and C strings. The gated calls hold
 * the graphics gate while the slot runs; the others take no lock here. The last group deals with
 * the backend selector and the polled mouse state.
 */
#include "graphics/backend_calls.h"

#include "graphics/pages.h"
#include "graphics/backendprocs.h"

// Required slots are tested too: they are null until the first backend
// fills the table, and the library may present or set a title before that.

bool gated_present(Surface* surf, BackendPalette* pal) {
  // gfx_present's own status is dropped, so true does not prove that a frame was shown.
  return GFX_ENTER([&] {
    if (gfx_present) gfx_present(surf, pal);
  });
}

bool gated_setpal(const RGBcolor* colours) {
  return GFX_ENTER([&] {
    if (gfx_setpal) gfx_setpal(colours);
  });
}

bool gated_windowtitle(const std::string& title) {
  return GFX_ENTER([&] {
    if (gfx_windowtitle) gfx_windowtitle(title.c_str());
  });
}

bool backend_supports_variable_resolution() {
  return gfx_supports_variable_resolution && gfx_supports_variable_resolution() != 0;
}

bool backend_get_resize(XYPair& size) {
  if (!gfx_get_resize) return false;
  // The backend writes to a copy, so size stays unchanged whenever the answer is false.
  XYPair got = size;
  if (!gfx_get_resize(&got)) return false;
  size = got;
  return true;
}

bool backend_set_resizable(bool enable, std::int32_t min_w, std::int32_t min_h) {
  return gfx_set_resizable && gfx_set_resizable(enable ? -1 : 0, min_w, min_h) != 0;
}

WindowStateView backend_getwindowstate() {
  WindowStateView view;
  const WindowState* ws = gfx_getwindowstate ? gfx_getwindowstate() : nullptr;
  if (!ws) return view;
  // A record of 6 words ends at word 5, halfway through windowsize, so the size is taken only from
  // 7 words up.
  view.version = ws->structsize;
  // The window size is words 5 and 6.
  if (ws->structsize > 6) view.windowsize = ws->windowsize;
  return view;
}

bool backend_has_set_window_size() { return gfx_set_window_size != nullptr; }
void backend_set_window_size(XYPair size, std::int32_t zoom) {
  if (gfx_set_window_size) gfx_set_window_size(size, zoom);
}

std::int32_t backend_setoption(const std::string& name, const std::string& value) {
  return gfx_setoption ? gfx_setoption(name.c_str(), value.c_str()) : 0;
}

void backend_get_screen_size(std::int32_t& w, std::int32_t& h) {
  // Zeroed first, so a null slot reads as size unknown.
  w = h = 0;
  if (gfx_get_screen_size) gfx_get_screen_size(&w, &h);
}

double backend_get_safe_zone_margin() { return gfx_get_safe_zone_margin ? gfx_get_safe_zone_margin() : 0.0; }
void backend_set_safe_zone_margin(double fraction) {
  if (gfx_set_safe_zone_margin) gfx_set_safe_zone_margin(float(fraction));
}

void backend_pollkeyevents() {
  if (io_pollkeyevents) io_pollkeyevents();
}
void backend_waitprocessing() {
  if (io_waitprocessing) io_waitprocessing();
}
void backend_io_init() {
  if (io_init) io_init();
}
void backend_setmousevisibility(std::int32_t visibility) {
  if (io_setmousevisibility) io_setmousevisibility(visibility);
}
void backend_close() {
  if (gfx_close) gfx_close();
}

// The selector pointers start at built-in defaults and are called untested, so null must not be
// stored in them.
void backend_init_preferred() { init_preferred_gfx_backend(); }
bool backend_switch(const std::string& name) { return SWITCH_GFX_BACKEND(name) != 0; }
std::string backend_name() { return gfx_backend_name; }
bool backend_needs_polling_thread() { return gfx_backend_wants_polling_thread; }
void backend_menu() { gfx_backend_menu(); }
// Leaves polled_keys alone, unlike reset_polled_input. A button still held counts as a new click
// at the next poll.
void backend_reset_polled_buttons() {
  last_polled_buttons = 0;
  latched_clicks = 0;
}
