// The backend operation table: one process-wide set of procedure slots
// through which the graphics library reaches the window, the picture, the
// keyboard, the mouse and the joysticks. A built-in backend fills it with
// its fill routine, a library backend through the loader, which binds each
// slot by its exported name. reset_backend_procs gives every optional slot a
// harmless default first, so callers only test the slots whose default is
// null. The software Surface slots of the same table are declared in
// graphics/surface.h.
//
// Booleans that cross the table are 32-bit integers: -1 (any non-zero) true,
// 0 false. Everything here is written on the main thread only, never while a
// backend call is in progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "graphics/palette.h"
#include "graphics/surface.h"

// ---- Records that cross the table ------------------------------------------

// The interface version a library backend must answer from gfx_getversion.
constexpr std::int32_t GFX_BACKEND_API_VERSION = 2;

// Filled by gfx_getwindowstate and owned by the backend, which overwrites it
// on every call. Read field N (counting structsize as 0) only when structsize
// is greater than N; a null record means nothing is known about the window.
struct WindowState {
  std::int32_t structsize;  // fields filled: WINDOWSTATE_SZ when all
  std::int32_t focused;     // -1 while the window has keyboard focus
  std::int32_t minimised;   // -1 while iconified
  std::int32_t fullscreen;  // -1 while fullscreen
  std::int32_t mouse_over;  // -1 while the pointer is inside the window
  XYPair windowsize;        // physical pixels
  std::int32_t zoom;
};
constexpr std::int32_t WINDOWSTATE_SZ = 8;

using TerminateCallback = void (*)();
// (error level, message) as debug_at_errlvl takes them.
using DebugMsgCallback = void (*)(std::int32_t errlvl, const char* message);
// (event, argument 1, argument 2) -> answer; see post_event below.
using PostEventCallback = std::int32_t (*)(std::int32_t event, std::int32_t arg1, std::int32_t arg2);

// Passed by address to gfx_Initialize. Native field sizes: it only crosses
// into libraries built for this machine.
struct GfxInitData {
  std::intptr_t structsize;  // the number of fields: 6
  const char* windowtitle;
  const char* windowicon;
  TerminateCallback PostTerminateSignal;
  DebugMsgCallback DebugMsg;
  PostEventCallback PostEvent;
};

// One per joystick, owned by the backend while it stays loaded.
struct JoystickInfo {
  std::int32_t structsize;   // 9
  std::int32_t instance_id;  // running count of joysticks opened, first 1
  std::int32_t unused[4];
  char name[80];
  std::int32_t have_bindings;  // non-zero: standard gamepad layout (left 0 here)
  std::int32_t num_buttons;    // at most 32
  std::int32_t num_axes;       // at most 8
  std::int32_t num_hats;       // at most 4
  std::int32_t num_balls;
};

// The caller zeroes it and sets structsize to 6 before io_get_joystick_state,
// so whatever the backend leaves unfilled reads as idle.
struct JoystickReading {
  std::int32_t structsize;
  std::int32_t buttons_down;  // bit i = button i
  std::int32_t buttons_new;   // pressed since the previous reading
  std::int32_t axes[8];       // -1000..1000; 0 is x, 1 is y
  std::int32_t hats[4];       // bit 0 left, 1 right, 2 up, 3 down
  JoystickInfo* info;
};

// Key state arrays hold 128 entries indexed by engine scancode. Bit 0: down
// now; bit 1: pressed since the previous io_keybits. 29, 56 and 97 are the
// combined Ctrl, Alt and Shift. Mouse buttons: bit 0 left, 1 right, 2 middle.
constexpr int KEYBITS_SIZE = 128;

// ---- The slots --------------------------------------------------------------
// In the order the loader binds them. "required" slots are demanded of a
// library backend and keep whatever they held at a reset; "null" slots are
// null after a reset and tested by their callers; the others hold defaults.

extern std::int32_t (*gfx_getversion)();                        // required, null
extern std::int32_t (*gfx_Initialize)(const GfxInitData* info);  // null
// (terminate callback, icon resource name, zeroed description buffer, its size
// less one): non-zero on success, leaving a one-line description or the reason
// for the failure in the buffer.
extern std::int32_t (*gfx_init)(TerminateCallback terminate, const char* windowicon, char* info_buffer,
                                std::int32_t info_buffer_size);
extern void (*gfx_close)();                                       // required
extern void (*gfx_setdebugfunc)(DebugMsgCallback debug_func);     // null
extern void (*gfx_setpal)(const RGBcolor* pal);                   // required; 256 colours
// (file name without extension): non-zero when the backend saved it itself.
extern std::int32_t (*gfx_screenshot)(const char* fname);         // required
extern void (*gfx_setwindowed)(std::int32_t iswindow);            // required
extern void (*gfx_windowtitle)(const char* title);                // required
extern WindowState* (*gfx_getwindowstate)();                      // required
// Desktop size; 0 or less when unknown. Default: writes 0 and 0.
extern void (*gfx_get_screen_size)(std::int32_t* wide, std::int32_t* high);
extern void (*gfx_set_window_size)(XYPair newframesize, std::int32_t newzoom);  // null
extern std::int32_t (*gfx_supports_variable_resolution)();        // default false
// True when the user resized the window since the last call, writing the new
// size in game pixels. Default: false, nothing written.
extern std::int32_t (*gfx_get_resize)(XYPair* ret);
// Answers whether the window is now resizable. Default: false.
extern std::int32_t (*gfx_set_resizable)(std::int32_t enable, std::int32_t min_width, std::int32_t min_height);
extern void (*gfx_recenter_window_hint)();                        // default nothing
// (option name without dashes, argument or "") -> command-line words
// consumed: 0 not this backend's, 1 the name, 2 the name and the argument.
extern std::int32_t (*gfx_setoption)(const char* opt, const char* arg);  // required
// Help lines separated by CR LF, owned by the backend.
extern const char* (*gfx_describe_options)();                     // required
extern void (*gfx_printchar)(std::int32_t ch, std::int32_t x, std::int32_t y, std::int32_t col);  // null
extern float (*gfx_get_safe_zone_margin)();                       // default 0.0
extern void (*gfx_set_safe_zone_margin)(float margin);            // default nothing
extern std::int32_t (*gfx_supports_safe_zone_margin)();           // default false
// Shows a page (8 or 32 bits, game pixels) with, for an 8-bit page, the
// palette object built from the master palette (null for 32 bits). The
// caller owns both. 0 when shown, non-zero when skipped.
extern std::int32_t (*gfx_present)(Surface* surf, BackendPalette* pal);  // required
extern void (*io_init)();                                         // required
extern void (*io_pollkeyevents)();                                // default nothing
extern void (*io_waitprocessing)();                               // default nothing
// Default: hands out the polling thread's keys (polled_keys below).
extern void (*io_keybits)(std::int32_t* keybdarray);
// Polling thread only: ORs 8 into every key down now. Default: nothing.
extern void (*io_updatekeys)(std::int32_t* keybd);
extern void (*io_enable_textinput)(std::int32_t enable);          // default nothing
// (16-bit characters, buffer size in bytes): at most size/2 - 1 characters
// typed since the last call, then a zero.
extern void (*io_textinput)(char16_t* buf, std::int32_t bufsize);  // null
// A malloc'd text the caller frees, or null. Default: null.
extern char* (*io_get_clipboard_text)();
extern void (*io_set_clipboard_text)(const char* text);           // default nothing; null is ""
extern void (*io_show_virtual_keyboard)();                        // default nothing
extern void (*io_hide_virtual_keyboard)();                        // default nothing
extern void (*io_show_virtual_gamepad)();                         // default nothing
extern void (*io_hide_virtual_gamepad)();                         // default nothing
extern void (*io_remap_android_gamepad)(std::int32_t player, std::int32_t gp);       // default nothing
extern void (*io_remap_touchscreen_button)(std::int32_t button_id, std::int32_t ohr);  // default nothing
extern std::int32_t (*io_running_on_console)();                   // default false
extern std::int32_t (*io_running_on_ouya)();                      // default false
// (x, y in game pixels, wheel (120 a notch), buttons down, buttons pressed
// since the last call). Default: from io_getmouse and the polling thread.
extern void (*io_mousebits)(std::int32_t* mx, std::int32_t* my, std::int32_t* mwheel, std::int32_t* mbuttons,
                            std::int32_t* mclicks);
// -1 shown, 0 hidden, -2 shown only while windowed.
extern void (*io_setmousevisibility)(std::int32_t visibility);    // required
extern void (*io_getmouse)(std::int32_t* mx, std::int32_t* my, std::int32_t* mwheel,
                           std::int32_t* mbuttons);               // default nothing
extern void (*io_setmouse)(std::int32_t x, std::int32_t y);       // required
// Inclusive bounds in game pixels; left -1 frees the pointer.
extern void (*io_mouserect)(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax);  // required
// x and y -100..100; used only when io_get_joystick_state is null.
extern std::int32_t (*io_readjoysane)(std::int32_t joy, std::int32_t* button, std::int32_t* x,
                                      std::int32_t* y);  // null
// 0 read, 1 no such joystick, 3 not read for want of input focus.
extern std::int32_t (*io_get_joystick_state)(std::int32_t joynum, JoystickReading* state);  // null
// Not bound by name: true only for the library backend "directx", whose tick
// lengths of 16 and 33 ms are kept exact (set_tick_ms).
extern std::int32_t (*gfx_keep_exact_tick)();

// Runs install_software_surface_procs, nulls the null slots, puts the
// defaults into the others and leaves the required slots as they are.
void reset_backend_procs();

// The two answers gfx_keep_exact_tick can be pointed at.
std::int32_t gfx_keep_exact_tick_true();
std::int32_t gfx_keep_exact_tick_false();

// The callbacks handed to a backend (gfx_init, gfx_setdebugfunc,
// GfxInitData): the terminate callback and post_event go to the host hooks
// below, the debug callback to debug_at_errlvl.
void backend_terminate_callback();
std::int32_t backend_post_event_callback(std::int32_t event, std::int32_t arg1, std::int32_t arg2);
void backend_debug_callback(std::int32_t errlvl, const char* message);

// ---- The polling thread's side of the defaults -----------------------------
// Shared by the input polling thread and the default io_keybits and
// io_mousebits, always under the graphics mutex.

// Bit 0 down as of the last poll, bit 1 pressed since it was last read.
extern std::int32_t polled_keys[KEYBITS_SIZE];
// Buttons down at the previous poll (or default io_mousebits call).
extern std::int32_t last_polled_buttons;
// Buttons that went down at a poll since the last default io_mousebits.
extern std::int32_t latched_clicks;

// One poll of the backend as the polling thread makes it, the graphics mutex
// already held: io_updatekeys into polled_keys, each entry turned into the
// reported form, then io_getmouse for the buttons.
void poll_backend_input_once();
// Zeroes polled_keys, last_polled_buttons and latched_clicks.
void reset_polled_input();

// ---- The current backend, as the selection leaves it -----------------------

// The current backend's short name ("sdl", "fb"), "" while none.
extern std::string gfx_backend_name;
// "gfx_" + name, plus " \"<description>\"" after a successful gfx_init; ""
// while none.
extern std::string gfx_backend_info_text;
// Whether the graphics library must run its input polling thread.
extern bool gfx_backend_wants_polling_thread;

// The selection (src/platform/backends) sits above the graphics library and
// fills these when it is linked in. Defaults: no backends at all, so
// init_preferred_gfx_backend prints "No working graphics backend!" and ends
// through print_message_and_exit, SWITCH_GFX_BACKEND answers 0 and
// gfx_backend_menu does nothing.
extern void (*init_preferred_gfx_backend)();
extern std::int32_t (*SWITCH_GFX_BACKEND)(const std::string& name);
extern void (*gfx_backend_menu)();

// ---- What the backends call above themselves --------------------------------

struct BackendHostHooks {
  // The library's input-debugging flag (input_debug_flag): the backends log
  // their input debug lines while it is set. Default: off.
  bool (*input_debug_flag)() = nullptr;
  // The terminate callback: sets the library's quit-request flag
  // (quit_requested). Default: nothing.
  void (*post_terminate_signal)() = nullptr;
  // post_event(event, arg1, arg2): 0 the window was closed, 1 the user
  // toggled fullscreen (arg1 the new state). Default: answers 0 and records
  // nothing.
  std::int32_t (*post_event)(std::int32_t event, std::int32_t arg1, std::int32_t arg2) = nullptr;
  // GFX_ENTER taken by a backend itself: false, after reporting
  // "GFX_ENTER reentered!" at level 6, when the flag is already set; else
  // sets it and locks the graphics mutex, which gfx_leave releases. Default:
  // the graphics library's own gate (graphics/pages.h).
  bool (*gfx_enter)() = nullptr;
  void (*gfx_leave)() = nullptr;
  // The operating system clipboard through a window handle (for X11 the
  // SDL or fb window's display and window). get answers a malloc'd text or
  // null. Defaults: null, and nothing.
  char* (*clipboard_get_text)(void* display, unsigned long window) = nullptr;
  void (*clipboard_set_text)(void* display, unsigned long window, const char* text) = nullptr;
  // Whether the player runs under the editor (running_under_editor).
  // Default: false.
  bool (*running_under_editor)() = nullptr;
  // Prints the text and ends the program with status 0; must not return.
  // Default: the text and a line end to standard output, then the orderly
  // end of the message hooks with code 0.
  void (*print_message_and_exit)(const std::string& text) = nullptr;
  // (caption, choices, default choice, escape value) -> the choice or the
  // escape value. Default: the escape value.
  std::int32_t (*multiple_choice_menu)(const std::string& caption, const std::vector<std::string>& choices,
                                       std::int32_t defaultval, std::int32_t escval) = nullptr;
  // switch_gfx(name): the library shut down, SWITCH_GFX_BACKEND, started
  // again. Default: SWITCH_GFX_BACKEND alone.
  void (*switch_gfx)(const std::string& name) = nullptr;
};
// Replaces all hooks; fill one with: h = backend_host_hooks(); h.x = ...; set.
void set_backend_host_hooks(const BackendHostHooks& hooks);
// The hooks in force, defaults filled in.
const BackendHostHooks& backend_host_hooks();
void reset_backend_host_hooks();

// Shorthands for the hooks.
bool input_debugging();
bool backend_gfx_enter();
void backend_gfx_leave();
