// The backend operation table in force and the graphics library's calls
// into it, one wrapper a slot (the Surface slots are called by their own
// names, graphics/draw/surface.h), so that the rest of the program never calls
// through the table. The gated calls run inside GFX_ENTER and are skipped
// (false) when the gate is already held; the others are the queries the
// library makes without it.
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"
#include "graphics/draw/palette.h"
#include "graphics/pages/backendprocs.h"

// The table in force: the reset value (default_backend_procs) until a
// backend's table is installed. It is replaced whole, on the main thread
// only, never while a backend call is in progress.
void install_backend_procs(const BackendProcs& procs);
// Installs the reset value.
void reset_backend_procs();
// The reset value, and no backend current.
void reset_backend_calls();
// A copy of the table in force.
BackendProcs installed_backend_procs();
// What the selection tells the library of the backend it made current:
// its short name ("" while none) and whether it needs the input polling
// thread.
void note_current_backend(const std::string& name, bool wants_polling_thread);

// Through the gate.
bool gated_present(Surface* surface, BackendPalette* palette);
bool gated_setpal(const RGBcolor* colours);
bool gated_windowtitle(const std::string& title);

// Without the gate.
// True when the backend wrote its own screenshot of the window to basename
// with an extension of its choice.
bool backend_screenshot(const std::string& basename);
bool backend_supports_variable_resolution();
// True when the user resized the window; then size holds the new size.
bool backend_get_resize(XYPair& size);
bool backend_set_resizable(bool enable, std::int32_t min_w, std::int32_t min_h);
// The window-state words the library reads; version 0 when the backend has
// no record.
struct WindowStateView {
  std::int32_t version = 0;
  bool fullscreen = false;
  XYPair windowsize;
};
WindowStateView backend_getwindowstate();
// The backend's own text drawing, told of every character printed.
bool backend_has_printchar();
void backend_printchar(std::int32_t character, std::int32_t x, std::int32_t y, std::int32_t colour);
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
// The backend's clipboard: a malloc'd UTF-8 text the caller frees, or null
// when the backend has no clipboard; setting null sets "".
char* backend_get_clipboard_text();
void backend_set_clipboard_text(const char* text);
// The polling thread's reads (graphics mutex held).
void backend_updatekeys(std::int32_t* keys);
void backend_getmouse(std::int32_t& x, std::int32_t& y, std::int32_t& wheel, std::int32_t& buttons);

// The window's focus and pointer-inside flags; not known when the backend
// gives no record (or one too short for the flag).
struct WindowFocus {
  bool known = false;
  bool focused = false;
  bool mouse_over = false;
};
WindowFocus backend_window_focus();
// The input calls of the sampling and the pointer code. The gated ones run
// inside the gate without building a call object, so a tick's sampling
// allocates nothing; false when the gate was held and the call skipped. The
// sampling reads the window state inside the same gate, since a backend may
// update it from the polling thread.
bool gated_keybits(std::int32_t* keys, WindowFocus& window);
bool gated_mousebits(std::int32_t& x, std::int32_t& y, std::int32_t& wheel, std::int32_t& buttons,
                     std::int32_t& clicks, WindowFocus& window);
bool gated_mouserect(std::int32_t x_min, std::int32_t x_max, std::int32_t y_min, std::int32_t y_max);
bool gated_setmouse(std::int32_t x, std::int32_t y);
// Without the gate: io_keybits, io_mousebits as above; io_enable_textinput.
void backend_keybits(std::int32_t* keys);
void backend_mousebits(std::int32_t& x, std::int32_t& y, std::int32_t& wheel, std::int32_t& buttons,
                       std::int32_t& clicks);
void backend_enable_textinput(bool enable);
// io_textinput: false when the backend has none. Fills at most
// characters - 1 UTF-16 characters and a terminating zero.
bool backend_has_textinput();
void backend_textinput(char16_t* buffer, std::int32_t characters);
// The joystick slots: has_* tells whether the slot is set; the reading's
// answer (0 read) and the legacy query's (true when read).
bool backend_has_get_joystick_state();
std::int32_t backend_get_joystick_state(std::int32_t number, JoystickReading& reading);
bool backend_has_readjoysane();
bool backend_readjoysane(std::int32_t number, std::int32_t& buttons, std::int32_t& x, std::int32_t& y);
// The joysticks worth asking (io_joysticks_present); every one without the slot.
std::uint32_t backend_joysticks_present();
// The virtual keyboard and gamepad of touch devices.
void backend_show_virtual_keyboard();
void backend_hide_virtual_keyboard();
void backend_show_virtual_gamepad();
void backend_hide_virtual_gamepad();
void backend_remap_android_gamepad(std::int32_t button, std::int32_t target);
void backend_remap_touchscreen_button(std::int32_t button, std::int32_t target);
// The calls the backend selection makes while it makes a backend current:
// gfx_setdebugfunc when set; gfx_Initialize (false when null or it failed);
// gfx_init (false when it failed), of which has_init tells whether the slot
// is set; gfx_setwindowed; gfx_supports_safe_zone_margin (0 when null).
void backend_setdebugfunc(DebugMsgCallback debug_callback);
bool backend_Initialize(const GfxInitData& init);
bool backend_has_init();
bool backend_init(TerminateCallback terminate, const char* windowicon, char* info_buffer,
                  std::int32_t info_buffer_size);
void backend_setwindowed(bool windowed);
std::int32_t backend_supports_safe_zone_margin();

// The backend selection's part of start-up and switching
// (backend_selection()), and what it noted of the backend in use.
void backend_init_preferred();
bool backend_switch(const std::string& name);
void backend_menu();
std::string backend_name();
bool backend_needs_polling_thread();
