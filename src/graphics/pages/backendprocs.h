// The backend operation table: one record of procedure slots through which
// the graphics library reaches the window, the picture, the keyboard, the
// mouse and the joysticks, and makes its Surfaces. A built-in backend fills
// a candidate record with its fill routine, a library backend through the
// loader, which binds each slot by its exported name; only a record that was
// filled whole is installed (graphics/pages/backend_calls.h holds the one in
// force). Every record starts as the reset value, which gives each optional
// slot a harmless default, so callers only test the slots whose default is
// null.
//
// Booleans that cross the table are 32-bit integers: -1 (any non-zero) true,
// 0 false.
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"
#include "graphics/draw/drawoptions.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/surface.h"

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
using DebugMsgCallback = void (*)(std::int32_t level, const char* message);
// (event, value 1, value 2) -> answer; see post_event below.
using PostEventCallback = std::int32_t (*)(std::int32_t event, std::int32_t value1, std::int32_t value2);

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
// library backend and are null in the reset value (every backend fills
// them; the library's wrappers test them); "null" slots are null in the
// reset value and tested by their callers; the others hold defaults.

struct BackendProcs {
  std::int32_t (*gfx_getversion)();                        // required, null
  std::int32_t (*gfx_Initialize)(const GfxInitData* info);  // null
  // (terminate callback, icon resource name, zeroed description buffer, its
  // size less one): non-zero on success, leaving a one-line description or
  // the reason for the failure in the buffer.
  std::int32_t (*gfx_init)(TerminateCallback terminate, const char* windowicon, char* info_buffer,
                           std::int32_t info_buffer_size);
  void (*gfx_close)();                                        // required
  void (*gfx_setdebugfunc)(DebugMsgCallback debug_callback);  // null
  void (*gfx_setpal)(const RGBcolor* colours);                // required; 256 colours
  // (file name without extension): non-zero when the backend saved it itself.
  std::int32_t (*gfx_screenshot)(const char* filename);  // required
  void (*gfx_setwindowed)(std::int32_t windowed);        // required
  void (*gfx_windowtitle)(const char* title);            // required
  WindowState* (*gfx_getwindowstate)();                  // required
  // Desktop size; 0 or less when unknown. Default: writes 0 and 0.
  void (*gfx_get_screen_size)(std::int32_t* width, std::int32_t* height);
  void (*gfx_set_window_size)(XYPair size, std::int32_t zoom);  // null
  std::int32_t (*gfx_supports_variable_resolution)();           // default false
  // True when the user resized the window since the last call, writing the
  // new size in game pixels. Default: false, nothing written.
  std::int32_t (*gfx_get_resize)(XYPair* size);
  // Answers whether the window is now resizable. Default: false.
  std::int32_t (*gfx_set_resizable)(std::int32_t enable, std::int32_t min_width, std::int32_t min_height);
  void (*gfx_recenter_window_hint)();  // default nothing
  // (option name without dashes, argument or "") -> command-line words
  // consumed: 0 not this backend's, 1 the name, 2 the name and the argument.
  std::int32_t (*gfx_setoption)(const char* option, const char* argument);  // required
  // Help lines separated by CR LF, owned by the backend.
  const char* (*gfx_describe_options)();  // required
  void (*gfx_printchar)(std::int32_t character, std::int32_t x, std::int32_t y, std::int32_t colour);  // null
  float (*gfx_get_safe_zone_margin)();               // default 0.0
  void (*gfx_set_safe_zone_margin)(float fraction);  // default nothing
  std::int32_t (*gfx_supports_safe_zone_margin)();  // default false
  // Shows a page (8 or 32 bits, game pixels) with, for an 8-bit page, the
  // palette object built from the master palette (null for 32 bits). The
  // caller owns both. 0 when shown, non-zero when skipped.
  std::int32_t (*gfx_present)(Surface* surface, BackendPalette* palette);  // required
  void (*io_init)();                                                       // required
  void (*io_pollkeyevents)();                                              // default nothing
  void (*io_waitprocessing)();                                             // default nothing
  // Default: hands out the polling thread's keys.
  void (*io_keybits)(std::int32_t* keys);
  // Polling thread only: ORs 8 into every key down now. Default: nothing.
  void (*io_updatekeys)(std::int32_t* keys);
  void (*io_enable_textinput)(std::int32_t enable);  // default nothing
  // (16-bit characters, capacity in bytes): at most capacity/2 - 1
  // characters typed since the last call, then a zero.
  void (*io_textinput)(char16_t* buffer, std::int32_t capacity);  // null
  // A malloc'd text the caller frees, or null. Default: null.
  char* (*io_get_clipboard_text)();
  void (*io_set_clipboard_text)(const char* text);  // default nothing; null is ""
  void (*io_show_virtual_keyboard)();               // default nothing
  void (*io_hide_virtual_keyboard)();               // default nothing
  void (*io_show_virtual_gamepad)();                // default nothing
  void (*io_hide_virtual_gamepad)();                // default nothing
  void (*io_remap_android_gamepad)(std::int32_t button, std::int32_t target);     // default nothing
  void (*io_remap_touchscreen_button)(std::int32_t button, std::int32_t target);  // default nothing
  std::int32_t (*io_running_on_console)();                                        // default false
  std::int32_t (*io_running_on_ouya)();                                           // default false
  // (x, y in game pixels, wheel (120 a notch), buttons down, buttons pressed
  // since the last call). Default: from io_getmouse and the polling thread.
  void (*io_mousebits)(std::int32_t* x, std::int32_t* y, std::int32_t* wheel, std::int32_t* buttons,
                       std::int32_t* clicks);
  // -1 shown, 0 hidden, -2 shown only while windowed.
  void (*io_setmousevisibility)(std::int32_t visibility);  // required
  void (*io_getmouse)(std::int32_t* x, std::int32_t* y, std::int32_t* wheel, std::int32_t* buttons);  // default nothing
  void (*io_setmouse)(std::int32_t x, std::int32_t y);  // required
  // Inclusive bounds in game pixels; x_min -1 frees the pointer.
  void (*io_mouserect)(std::int32_t x_min, std::int32_t x_max, std::int32_t y_min, std::int32_t y_max);  // required
  // x and y -100..100; used only when io_get_joystick_state is null.
  std::int32_t (*io_readjoysane)(std::int32_t number, std::int32_t* buttons, std::int32_t* x, std::int32_t* y);  // null
  // 0 read, 1 no such joystick, 3 not read for want of input focus.
  std::int32_t (*io_get_joystick_state)(std::int32_t number, JoystickReading* reading);  // null
  // Not bound by name: the backend's own promise about the two queries
  // above. Bit n clear: asking for joystick n now would leave the reading
  // empty and change nothing the backend keeps (no joystick there, none
  // still counted as there, or no input focus), so the caller may leave the
  // query out. A set bit promises nothing. Null: every joystick is asked.
  std::uint32_t (*io_joysticks_present)();  // null
  // Not bound by name: true only for the library backend "directx", whose
  // tick lengths of 16 and 33 ms are kept exact (set_tick_ms).
  std::int32_t (*gfx_keep_exact_tick)();

  // The Surface slots, which the reset value fills with the software
  // implementations (graphics/draw/surface.h) and no backend here replaces. All
  // return 0 on success and -1 on failure unless stated; a null rect means
  // the whole Surface.
  int (*gfx_surfaceCreate)(std::int32_t width, std::int32_t height, std::int32_t format, std::int32_t usage,
                           Surface** out);
  int (*gfx_surfaceDestroy)(Surface** var);
  Surface* (*gfx_surfaceReference)(Surface* surf);
  int (*gfx_surfaceCreateView)(Surface* base, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                               Surface** out);
  int (*gfx_surfaceCreateFrameView)(Frame* frame, Surface** out);
  int (*gfx_surfaceCreatePixelsView)(void* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch,
                                     std::int32_t format, Surface** out);
  int (*gfx_surfaceFill)(std::uint32_t colour, const SurfaceRect* rect, Surface* surf);
  int (*gfx_surfaceFillAlpha)(std::uint32_t rgb, double opacity, const SurfaceRect* rect, Surface* surf);
  int (*gfx_surfaceCopy)(const SurfaceRect* srect, Surface* src, const RGBcolor* masterpal, const Palette16* pal,
                         bool trans, const SurfaceRect* drect, Surface* dest, const DrawOptions* opts);
  int (*gfx_paletteCreate)(BackendPalette** out);
  int (*gfx_paletteFromRGB)(const RGBcolor* colours, BackendPalette** out);
  int (*gfx_paletteDestroy)(BackendPalette** var);

  bool operator==(const BackendProcs&) const = default;
};

// The reset value: the software Surface slots (install_software_surface_procs),
// the defaults, gfx_keep_exact_tick answering false, and null in the null
// and the required slots.
BackendProcs default_backend_procs();

// The two answers gfx_keep_exact_tick can be pointed at.
std::int32_t gfx_keep_exact_tick_true();
std::int32_t gfx_keep_exact_tick_false();

// The callbacks handed to a backend (gfx_init, gfx_setdebugfunc,
// GfxInitData) besides post_event (graphics/pages/gfxlib.h): the terminate
// callback sets the library's quit request, the debug callback reports
// through debug_at_errlvl.
void backend_terminate_callback();
void backend_debug_callback(std::int32_t level, const char* message);

// ---- The polling thread's side of the defaults -----------------------------
// The polled keys (bit 0 down as of the last poll, bit 1 pressed since they
// were last read), the buttons down at the previous poll and the clicks
// latched since the last default io_mousebits are shared by the input
// polling thread and the default io_keybits and io_mousebits, always under
// the graphics mutex; these routines are the only way to them.

// One poll of the backend as the polling thread makes it, the graphics mutex
// already held: io_updatekeys into the polled keys, each entry turned into
// the reported form, then io_getmouse for the buttons.
void poll_backend_input_once();
// Its two halves: the keys, then the buttons.
void poll_backend_keys_once();
void poll_backend_mouse_once();
// The previous buttons and the latched clicks back to none.
void reset_polled_buttons();
// Keys, previous buttons and clicks back to none.
void reset_polled_input();

// ---- The selection above the library ----------------------------------------

// The backend selection (src/platform) sits above the graphics library and
// registers these at start-up (register_gfx_backends). Defaults: no backends
// at all, so init_preferred_gfx_backend prints "No working graphics
// backend!" and ends the program through the library's
// print_message_and_exit, SWITCH_GFX_BACKEND answers 0 and gfx_backend_menu
// does nothing.
struct BackendSelection {
  void (*init_preferred_gfx_backend)() = nullptr;
  std::int32_t (*SWITCH_GFX_BACKEND)(const std::string& name) = nullptr;
  void (*gfx_backend_menu)() = nullptr;
};
// Empty entries take their defaults.
void set_backend_selection(const BackendSelection& selection);
const BackendSelection& backend_selection();
