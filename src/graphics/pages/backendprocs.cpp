/*
 * Supplies the fallback entries of the backend table and of the backend selection, plus the input
 * state behind the key and mouse fallbacks. The poll routines fetch raw state from the backend in
 * force and gather presses in g_polled; default_keybits and default_mousebits hand those presses
 * out and clear them. Both sides modify g_polled and nothing here locks, so callers must already
 * hold the graphics mutex.
 */
#include "graphics/pages/backendprocs.h"

#include "core/hook_tables.h"
#include "core/messages.h"
#include "graphics/input/keyarrays.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"

namespace {

void default_get_screen_size(std::int32_t* width, std::int32_t* height) {
  *width = 0;
  *height = 0;
}
std::int32_t answer_false() { return 0; }
std::int32_t default_get_resize(XYPair*) { return 0; }
std::int32_t default_set_resizable(std::int32_t, std::int32_t, std::int32_t) { return 0; }
void do_nothing() {}
float default_get_safe_zone_margin() { return 0.0f; }
void default_set_safe_zone_margin(float) {}
void default_updatekeys(std::int32_t*) {}
void default_enable_textinput(std::int32_t) {}
char* default_get_clipboard_text() { return nullptr; }
void default_set_clipboard_text(const char*) {}
void default_remap(std::int32_t /*button*/, std::int32_t /*target*/) {}
void default_getmouse(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) {}

struct PolledInput {
  std::int32_t keys[KEYBITS_SIZE] = {};
  std::int32_t last_buttons = 0;
  std::int32_t latched_clicks = 0;
};
PolledInput g_polled;

// A press that came and went between two reads still reaches the caller
// once: the polling thread keeps bit 1 until it is read here.
void default_keybits(std::int32_t* keys) {
  for (int i = 0; i < KEYBITS_SIZE; ++i) {
    keys[i] = g_polled.keys[i];
    // Reading consumes the press but keeps the down state: an entry of 3 is returned as 3 and
    // stays as 1, and a 2 (pressed and already released) becomes 0.
    g_polled.keys[i] &= 1;
  }
}

// A click shorter than a tick is still seen as down once.
void default_mousebits(std::int32_t* x, std::int32_t* y, std::int32_t* wheel, std::int32_t* buttons,
                       std::int32_t* clicks) {
  backend_getmouse(*x, *y, *wheel, *buttons);
  // Joins clicks latched by polls with any press since the last poll. With left held (last_buttons
  // 1), right tapped between reads (latched_clicks 2) and buttons now 1, this gives 2 | (1 & ~1) =
  // 2, and the caller sees buttons 3.
  std::int32_t new_clicks = g_polled.latched_clicks | (*buttons & ~g_polled.last_buttons);
  // Must store the raw buttons, before the clicks are merged in below; otherwise a finished tap
  // would count as still held and hide the next press.
  g_polled.last_buttons = *buttons;
  g_polled.latched_clicks = 0;
  *clicks = new_clicks;
  *buttons |= new_clicks;
}

void no_backend_init() { gfxlib_hooks().print_message_and_exit("No working graphics backend!", 0); }
std::int32_t no_backend_switch(const std::string&) { return 0; }

constexpr BackendSelection kDefaultSelection{no_backend_init, no_backend_switch, do_nothing};
BackendSelection g_selection = kDefaultSelection;

}  // namespace

BackendProcs default_backend_procs() {
  // Value-initialised, so a slot not assigned below stays null, which is how callers recognise it
  // as absent.
  BackendProcs p{};
  install_software_surface_procs(p);
  p.gfx_get_screen_size = default_get_screen_size;
  p.gfx_supports_variable_resolution = answer_false;
  p.gfx_get_resize = default_get_resize;
  p.gfx_set_resizable = default_set_resizable;
  p.gfx_recenter_window_hint = do_nothing;
  p.gfx_get_safe_zone_margin = default_get_safe_zone_margin;
  p.gfx_set_safe_zone_margin = default_set_safe_zone_margin;
  p.gfx_supports_safe_zone_margin = answer_false;
  p.io_pollkeyevents = do_nothing;
  p.io_waitprocessing = do_nothing;
  p.io_keybits = default_keybits;
  p.io_updatekeys = default_updatekeys;
  p.io_enable_textinput = default_enable_textinput;
  p.io_get_clipboard_text = default_get_clipboard_text;
  p.io_set_clipboard_text = default_set_clipboard_text;
  p.io_show_virtual_keyboard = do_nothing;
  p.io_hide_virtual_keyboard = do_nothing;
  p.io_show_virtual_gamepad = do_nothing;
  p.io_hide_virtual_gamepad = do_nothing;
  p.io_remap_android_gamepad = default_remap;
  p.io_remap_touchscreen_button = default_remap;
  p.io_running_on_console = answer_false;
  p.io_running_on_ouya = answer_false;
  p.io_mousebits = default_mousebits;
  p.io_getmouse = default_getmouse;
  p.gfx_keep_exact_tick = gfx_keep_exact_tick_false;
  return p;
}

std::int32_t gfx_keep_exact_tick_true() { return -1; }
std::int32_t gfx_keep_exact_tick_false() { return 0; }

void backend_terminate_callback() { set_quit_request(true); }

void backend_debug_callback(std::int32_t level, const char* message) {
  debug_at_errlvl(static_cast<ErrorLevel>(level), message ? message : "");
}

void poll_backend_input_once() {
  poll_backend_keys_once();
  poll_backend_mouse_once();
}

void poll_backend_keys_once() {
  // The array still carries the previous poll's bits when the backend adds to it, so
  // edge_detect_keys has to follow each update.
  backend_updatekeys(g_polled.keys);
  edge_detect_keys(g_polled.keys);
}

void poll_backend_mouse_once() {
  std::int32_t x = 0, y = 0, wheel = 0, buttons = 0;
  backend_getmouse(x, y, wheel, buttons);
  // ORed in, so a later poll that finds the button released does not lose the click.
  g_polled.latched_clicks |= buttons & ~g_polled.last_buttons;
  g_polled.last_buttons = buttons;
}

// A button still held across this reset counts as a fresh click at the next poll.
void reset_polled_buttons() {
  g_polled.last_buttons = 0;
  g_polled.latched_clicks = 0;
}

void reset_polled_input() { g_polled = PolledInput{}; }

void set_backend_selection(const BackendSelection& selection) {
  BackendSelection s = selection;
  // Gaps are filled from the defaults, not from g_selection, so nothing of an earlier registration
  // survives.
  hooks::fill_defaults(s, kDefaultSelection, &BackendSelection::init_preferred_gfx_backend,
                       &BackendSelection::SWITCH_GFX_BACKEND, &BackendSelection::gfx_backend_menu);
  g_selection = s;
}

const BackendSelection& backend_selection() { return g_selection; }
