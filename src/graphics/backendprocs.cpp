/*
 * Holds the process-wide table of backend slots, the fallbacks for what a backend lacks, and the
 * hooks through which backends reach the program above them. reset_backend_procs lays down the
 * fallbacks, and a backend then overwrites the slots it supports. For input,
 * poll_backend_input_once gathers key presses and clicks into shared variables, which the default
 * io_keybits and io_mousebits later drain; both sides need the graphics mutex. The hook table is
 * kept free of null entries, so hooks are called without a test.
 */
#include "graphics/backendprocs.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "core/messages.h"
#include "graphics/pages.h"

// The slots start null, optional ones included; the defaults arrive only with the first
// reset_backend_procs.
std::int32_t (*gfx_getversion)() = nullptr;
std::int32_t (*gfx_Initialize)(const GfxInitData*) = nullptr;
std::int32_t (*gfx_init)(TerminateCallback, const char*, char*, std::int32_t) = nullptr;
void (*gfx_close)() = nullptr;
void (*gfx_setdebugfunc)(DebugMsgCallback) = nullptr;
void (*gfx_setpal)(const RGBcolor*) = nullptr;
std::int32_t (*gfx_screenshot)(const char*) = nullptr;
void (*gfx_setwindowed)(std::int32_t) = nullptr;
void (*gfx_windowtitle)(const char*) = nullptr;
WindowState* (*gfx_getwindowstate)() = nullptr;
void (*gfx_get_screen_size)(std::int32_t*, std::int32_t*) = nullptr;
void (*gfx_set_window_size)(XYPair, std::int32_t) = nullptr;
std::int32_t (*gfx_supports_variable_resolution)() = nullptr;
std::int32_t (*gfx_get_resize)(XYPair*) = nullptr;
std::int32_t (*gfx_set_resizable)(std::int32_t, std::int32_t, std::int32_t) = nullptr;
void (*gfx_recenter_window_hint)() = nullptr;
std::int32_t (*gfx_setoption)(const char*, const char*) = nullptr;
const char* (*gfx_describe_options)() = nullptr;
void (*gfx_printchar)(std::int32_t, std::int32_t, std::int32_t, std::int32_t) = nullptr;
float (*gfx_get_safe_zone_margin)() = nullptr;
void (*gfx_set_safe_zone_margin)(float) = nullptr;
std::int32_t (*gfx_supports_safe_zone_margin)() = nullptr;
std::int32_t (*gfx_present)(Surface*, BackendPalette*) = nullptr;
void (*io_init)() = nullptr;
void (*io_pollkeyevents)() = nullptr;
void (*io_waitprocessing)() = nullptr;
void (*io_keybits)(std::int32_t*) = nullptr;
void (*io_updatekeys)(std::int32_t*) = nullptr;
void (*io_enable_textinput)(std::int32_t) = nullptr;
void (*io_textinput)(char16_t*, std::int32_t) = nullptr;
char* (*io_get_clipboard_text)() = nullptr;
void (*io_set_clipboard_text)(const char*) = nullptr;
void (*io_show_virtual_keyboard)() = nullptr;
void (*io_hide_virtual_keyboard)() = nullptr;
void (*io_show_virtual_gamepad)() = nullptr;
void (*io_hide_virtual_gamepad)() = nullptr;
void (*io_remap_android_gamepad)(std::int32_t, std::int32_t) = nullptr;
void (*io_remap_touchscreen_button)(std::int32_t, std::int32_t) = nullptr;
std::int32_t (*io_running_on_console)() = nullptr;
std::int32_t (*io_running_on_ouya)() = nullptr;
void (*io_mousebits)(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) = nullptr;
void (*io_setmousevisibility)(std::int32_t) = nullptr;
void (*io_getmouse)(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) = nullptr;
void (*io_setmouse)(std::int32_t, std::int32_t) = nullptr;
void (*io_mouserect)(std::int32_t, std::int32_t, std::int32_t, std::int32_t) = nullptr;
std::int32_t (*io_readjoysane)(std::int32_t, std::int32_t*, std::int32_t*, std::int32_t*) = nullptr;
std::int32_t (*io_get_joystick_state)(std::int32_t, JoystickReading*) = nullptr;
// Unlike the slots above, this one has its default from the start and can be called before any
// reset.
std::int32_t (*gfx_keep_exact_tick)() = gfx_keep_exact_tick_false;

std::int32_t polled_keys[KEYBITS_SIZE] = {};
std::int32_t last_polled_buttons = 0;
std::int32_t latched_clicks = 0;

std::string gfx_backend_name;
std::string gfx_backend_info_text;
bool gfx_backend_wants_polling_thread = false;

namespace {

void default_get_screen_size(std::int32_t* wide, std::int32_t* high) {
  *wide = 0;
  *high = 0;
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
void default_remap(std::int32_t, std::int32_t) {}
// Leaves all four outputs untouched, so callers must set them beforehand; default_mousebits reads
// *mbuttons straight after such a call.
void default_getmouse(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) {}

// A press that came and went between two reads still reaches the caller
// once: the polling thread keeps bit 1 until it is read here.
void default_keybits(std::int32_t* keybd) {
  // Reading clears bit 1 and keeps bit 0. A key tapped between two reads stands at 2: the caller
  // gets 2 and 0 remains. A held key at 3 is handed out as 3, then as 1 on later reads.
  for (int i = 0; i < KEYBITS_SIZE; ++i) {
    keybd[i] = polled_keys[i];
    polled_keys[i] &= 1;
  }
}

// A click shorter than a tick is still seen as down once.
void default_mousebits(std::int32_t* mx, std::int32_t* my, std::int32_t* mwheel, std::int32_t* mbuttons,
                       std::int32_t* mclicks) {
  io_getmouse(mx, my, mwheel, mbuttons);
  // Joins clicks latched by earlier polls with buttons that went down since the last look. After a
  // quick left click, latched_clicks is 1 and the button reads 0, so clicks is 1 and *mbuttons is
  // raised to 1 as well. A button held since the last look adds nothing.
  std::int32_t clicks = latched_clicks | (*mbuttons & ~last_polled_buttons);
  // Stored before clicks are merged into *mbuttons. Otherwise a click already released would count
  // as still held, and a real press right after it would be missed.
  last_polled_buttons = *mbuttons;
  latched_clicks = 0;
  *mclicks = clicks;
  *mbuttons |= clicks;
}

// ---- Host hooks and their defaults ----

bool default_input_debug_flag() { return false; }
void default_post_terminate_signal() {}
std::int32_t default_post_event(std::int32_t, std::int32_t, std::int32_t) { return 0; }

char* default_clipboard_get_text(void*, unsigned long) { return nullptr; }
void default_clipboard_set_text(void*, unsigned long, const char*) {}
bool default_running_under_editor() { return false; }

void default_print_message_and_exit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputs("\n", stdout);
  // Flushed here because _exit does not flush the standard streams.
  std::fflush(stdout);
  message_hooks().cleanup_and_terminate(false, 0);
  // Reached only if the hook above returns; it keeps the rule that this function never returns,
  // and runs no exit handlers or static destructors.
  _exit(0);
}

std::int32_t default_multiple_choice_menu(const std::string&, const std::vector<std::string>&, std::int32_t,
                                          std::int32_t escval) {
  // With no menu to show, the caller sees the same answer as when the user backs out.
  return escval;
}

// Looks up the selector pointer at the time of the call, so it uses whichever selector is
// installed by then. The answer is dropped, so callers cannot learn here whether the switch
// worked.
void default_switch_gfx(const std::string& name) { SWITCH_GFX_BACKEND(name); }

// A hook added to the struct needs a default here and a null check in set_backend_host_hooks, or
// callers that do not test it would call null.
BackendHostHooks default_hooks() {
  BackendHostHooks h;
  h.input_debug_flag = default_input_debug_flag;
  h.post_terminate_signal = default_post_terminate_signal;
  h.post_event = default_post_event;
  h.gfx_enter = gfx_enter;
  h.gfx_leave = gfx_leave;
  h.clipboard_get_text = default_clipboard_get_text;
  h.clipboard_set_text = default_clipboard_set_text;
  h.running_under_editor = default_running_under_editor;
  h.print_message_and_exit = default_print_message_and_exit;
  h.multiple_choice_menu = default_multiple_choice_menu;
  h.switch_gfx = default_switch_gfx;
  return h;
}

// Filled by a function call at start-up, so static initialisers in other source files must not
// count on it being ready.
BackendHostHooks g_hooks = default_hooks();

// Goes through the hook, not straight to the default, so a replaced print_message_and_exit also
// handles this case.
void no_backend_init() { backend_host_hooks().print_message_and_exit("No working graphics backend!"); }
std::int32_t no_backend_switch(const std::string&) { return 0; }

}  // namespace

void (*init_preferred_gfx_backend)() = no_backend_init;
std::int32_t (*SWITCH_GFX_BACKEND)(const std::string&) = no_backend_switch;
void (*gfx_backend_menu)() = do_nothing;

std::int32_t gfx_keep_exact_tick_true() { return -1; }
std::int32_t gfx_keep_exact_tick_false() { return 0; }

// Required slots such as gfx_close and gfx_present are not touched and still point at the previous
// backend until the next one overwrites them. A new optional slot must be added here, or it would
// keep the old backend's procedure.
void reset_backend_procs() {
  install_software_surface_procs();
  // Null carries meaning for this group: backend_has_set_window_size, for one, tells from it that
  // the feature is missing.
  gfx_getversion = nullptr;
  gfx_Initialize = nullptr;
  gfx_setdebugfunc = nullptr;
  gfx_set_window_size = nullptr;
  gfx_printchar = nullptr;
  io_textinput = nullptr;
  io_readjoysane = nullptr;
  io_get_joystick_state = nullptr;

  gfx_get_screen_size = default_get_screen_size;
  gfx_supports_variable_resolution = answer_false;
  gfx_get_resize = default_get_resize;
  gfx_set_resizable = default_set_resizable;
  gfx_recenter_window_hint = do_nothing;
  gfx_get_safe_zone_margin = default_get_safe_zone_margin;
  gfx_set_safe_zone_margin = default_set_safe_zone_margin;
  gfx_supports_safe_zone_margin = answer_false;
  io_pollkeyevents = do_nothing;
  io_waitprocessing = do_nothing;
  // This default only hands out what poll_backend_input_once has gathered, so a backend that
  // leaves it in place reports no keys unless polling runs.
  io_keybits = default_keybits;
  io_updatekeys = default_updatekeys;
  io_enable_textinput = default_enable_textinput;
  io_get_clipboard_text = default_get_clipboard_text;
  io_set_clipboard_text = default_set_clipboard_text;
  io_show_virtual_keyboard = do_nothing;
  io_hide_virtual_keyboard = do_nothing;
  io_show_virtual_gamepad = do_nothing;
  io_hide_virtual_gamepad = do_nothing;
  io_remap_android_gamepad = default_remap;
  io_remap_touchscreen_button = default_remap;
  io_running_on_console = answer_false;
  io_running_on_ouya = answer_false;
  // This default calls io_getmouse itself, so a backend that supplies only io_getmouse still gets
  // click detection, even without polling.
  io_mousebits = default_mousebits;
  io_getmouse = default_getmouse;
  gfx_keep_exact_tick = gfx_keep_exact_tick_false;
}

void backend_terminate_callback() { backend_host_hooks().post_terminate_signal(); }

std::int32_t backend_post_event_callback(std::int32_t event, std::int32_t arg1, std::int32_t arg2) {
  return backend_host_hooks().post_event(event, arg1, arg2);
}

// A null message is passed on as empty text. The level is cast unchecked, so it must already be an
// ErrorLevel value.
void backend_debug_callback(std::int32_t errlvl, const char* message) {
  debug_at_errlvl(static_cast<ErrorLevel>(errlvl), message ? message : "");
}

void poll_backend_input_once() {
  io_updatekeys(polled_keys);
  for (std::int32_t& key : polled_keys) {
    std::int32_t v = key;
    // Bit 3 means down at this poll, and bit 0 still means down at the previous one, so bit 3
    // without bit 0 is a new press. Bit 1 is only ever set here, so an unread press outlasts the
    // key's release.
    if ((v & 8) && !(v & 1)) v |= 2;
    // Bit 0 now takes over the state from bit 3. This must follow the test above, which needs the
    // old bit 0. A new press goes 8, 10, 11 and is stored as 3; a key released before it was read
    // goes from 3 to 2.
    v = (v & ~1) | ((v >> 3) & 1);
    // Bit 3 has to be cleared before the next poll: io_updatekeys only ORs it in, so a leftover
    // bit would keep the key down for good.
    key = v & ~8;
  }
  // The zeros matter when io_getmouse is the default, which writes nothing: the buttons then read
  // as up. Position and wheel are not used here.
  std::int32_t x = 0, y = 0, wheel = 0, buttons = 0;
  io_getmouse(&x, &y, &wheel, &buttons);
  // ORed in, so clicks from several polls add up until default_mousebits takes them. The
  // comparison needs the previous buttons, so last_polled_buttons is updated afterwards.
  latched_clicks |= buttons & ~last_polled_buttons;
  last_polled_buttons = buttons;
}

void reset_polled_input() {
  for (std::int32_t& key : polled_keys) key = 0;
  last_polled_buttons = 0;
  latched_clicks = 0;
}

// A null entry selects the default, not the hook that was in force before. To change one hook and
// keep the rest, start from a copy of backend_host_hooks().
void set_backend_host_hooks(const BackendHostHooks& hooks) {
  BackendHostHooks d = default_hooks();
  g_hooks = hooks;
  if (!g_hooks.input_debug_flag) g_hooks.input_debug_flag = d.input_debug_flag;
  if (!g_hooks.post_terminate_signal) g_hooks.post_terminate_signal = d.post_terminate_signal;
  if (!g_hooks.post_event) g_hooks.post_event = d.post_event;
  // The two are replaced as a pair: a host's enter with the default leave would release a mutex
  // that enter never locked. Supplying only one of them therefore has no effect.
  if (!g_hooks.gfx_enter || !g_hooks.gfx_leave) {
    g_hooks.gfx_enter = d.gfx_enter;
    g_hooks.gfx_leave = d.gfx_leave;
  }
  if (!g_hooks.clipboard_get_text) g_hooks.clipboard_get_text = d.clipboard_get_text;
  if (!g_hooks.clipboard_set_text) g_hooks.clipboard_set_text = d.clipboard_set_text;
  if (!g_hooks.running_under_editor) g_hooks.running_under_editor = d.running_under_editor;
  if (!g_hooks.print_message_and_exit) g_hooks.print_message_and_exit = d.print_message_and_exit;
  if (!g_hooks.multiple_choice_menu) g_hooks.multiple_choice_menu = d.multiple_choice_menu;
  if (!g_hooks.switch_gfx) g_hooks.switch_gfx = d.switch_gfx;
}

// Refers to the live table, so a held reference shows later changes; copy it to keep a snapshot.
const BackendHostHooks& backend_host_hooks() { return g_hooks; }
void reset_backend_host_hooks() { g_hooks = default_hooks(); }

bool input_debugging() { return g_hooks.input_debug_flag(); }
// Call backend_gfx_leave only after this has answered true; on false the gate belongs to an
// earlier entry.
bool backend_gfx_enter() { return g_hooks.gfx_enter(); }
void backend_gfx_leave() { g_hooks.gfx_leave(); }
