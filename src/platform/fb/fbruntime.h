// The small framebuffer graphics library under the fb backend: one screen
// (a window, or fullscreen) with a palette, a lockable pixel buffer, an
// event queue, key and mouse state and joysticks. Two implementations share
// this table: the Xlib one draws into a real window, the in-memory one
// (fbmem.h) serves tests and headless runs with scripted input.
//
// Scancodes are the engine's numbering, with this library's quirk kept:
// a keypad key and the matching key of the cursor block (71 to 83) share a
// scancode; a keypad key's events carry its character while Num Lock is on.
#pragma once

#include <cstdint>
#include <string>

enum FbEventType : std::int32_t {
  FB_EVENT_NONE = 0,
  FB_EVENT_KEY_PRESS = 1,
  FB_EVENT_KEY_REPEAT = 2,
  FB_EVENT_KEY_RELEASE = 3,
  FB_EVENT_WINDOW_GOT_FOCUS = 4,
  FB_EVENT_WINDOW_LOST_FOCUS = 5,
  FB_EVENT_MOUSE_BUTTON = 6,  // press or release; anything else is an "other"
  FB_EVENT_OTHER = 7,
};

struct FbEvent {
  std::int32_t type = FB_EVENT_NONE;
  std::int32_t scancode = 0;
  std::int32_t ascii = 0;  // the key's character, 0 when it has none
};

// The pending key code the window's close button leaves.
constexpr std::int32_t FB_KEY_CLOSE = 27647;
// An axis value read_joystick gives for an axis the device lacks.
constexpr float FB_NO_AXIS = -1000.0f;

struct FbLibrary {
  const char* name;
  // Opens (or re-opens at a new size) the screen: depth 8 (with the
  // palette) or 32 bits a pixel, rows of w pixels. False when there is no
  // display to open it on.
  bool (*screen_open)(std::int32_t w, std::int32_t h, std::int32_t depth, std::int32_t pages, bool fullscreen);
  void (*screen_close)();
  // The open screen's size, depth, refresh rate and driver; before a screen
  // is open, the display's own (all 0 and "" when there is none).
  void (*screen_info)(std::int32_t* w, std::int32_t* h, std::int32_t* depth, std::int32_t* refresh,
                      std::string* driver);
  void (*desktop_size)(std::int32_t* w, std::int32_t* h);
  // The window's display and id; false while no screen is open.
  bool (*window_handle)(void** display, unsigned long* window);
  void (*lock)();
  void (*unlock)();
  // The screen's pixels while locked: rows of w pixels, depth / 8 bytes each.
  std::uint8_t* (*pixels)();
  // Shows what was drawn.
  void (*flip)();
  void (*set_palette_entry)(std::int32_t index, std::int32_t r, std::int32_t g, std::int32_t b);
  void (*set_title)(const std::string& title);
  // The next pending event; false when none is left.
  bool (*next_event)(FbEvent* ev);
  bool (*key_down)(std::int32_t scancode);
  // The next pending key code, 0 when none.
  std::int32_t (*next_key_code)();
  // Window pixels, wheel steps (up positive) and buttons (bit 0 left, 1 right,
  // 2 middle); false while the pointer is outside the window.
  bool (*get_mouse)(std::int32_t* x, std::int32_t* y, std::int32_t* wheel, std::int32_t* buttons);
  void (*set_mouse)(std::int32_t x, std::int32_t y);
  void (*show_cursor)(bool shown);
  // Keeps the pointer inside the window, or frees it.
  void (*confine_cursor)(bool confined);
  // Button bits and eight axes from -1.0 to 1.0 (FB_NO_AXIS when missing);
  // false when there is no such joystick.
  bool (*read_joystick)(std::int32_t n, std::int32_t* buttons, float axes[8]);
  // From the operating system: whether the toggle of Num Lock (69) or
  // Scroll Lock (70) is on, and whether numpad 5 (109), Print Screen (117)
  // or Pause (118) is held.
  bool (*lock_key_on)(std::int32_t scancode);
  bool (*os_key_held)(std::int32_t scancode);
  // Bit n set for each joystick n that read_joystick would find; null
  // counts every one as there.
  std::uint32_t (*joysticks_present)();
};

// The library the fb backend uses; null puts back the Xlib one.
void fb_set_library(const FbLibrary* lib);
const FbLibrary& fb_library();
const FbLibrary& fb_xlib_library();
