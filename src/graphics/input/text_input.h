// The small services of the input layer besides key states: the text typed
// in a tick, the pointer's visibility and confinement, the virtual keyboard
// and gamepad of touch devices, system error reports, and helpers around
// the text markup. (The quit request is the library's, graphics/pages/gfxlib.h;
// the clipboard is the platform's.)
#pragma once

#include <cstdint>
#include <string>

// The text typed this tick (the replayed text while a replay runs); logs
// "getinputtext: not enabled" from the second read without text input on.
std::string getinputtext();
// The typed text since the last tick, in the font's code set: the backend's
// text when it has text input, else (or for Alt+key) text_from_keys.
std::string read_tick_text();
// What this tick's key presses type by the US keyboard table; nothing while
// Ctrl is down.
std::string text_from_keys();

// -1 shown, 0 hidden, -2 the backend's default; any other value is an
// engine bug and changes nothing.
void setcursorvisibility(std::int32_t state);
void show_mouse_cursor();
void hidemousecursor();
void default_mouse_cursor();
std::int32_t get_cursorvisibility();

// Confines the pointer to the rectangle (game-screen pixels, inclusive);
// all four -1 release it. Under fb and sdl the window title tells how to
// free the pointer.
void set_mouse_capture(std::int32_t x_min, std::int32_t x_max, std::int32_t y_min, std::int32_t y_max);
// Whether the game wants the pointer confined.
bool mouse_confinement_wanted();
// Scroll Lock: frees the pointer, remembering that the game wants it and
// the user freed it.
void release_mouse_confinement();
// After a click: confines the pointer again when the user had freed it.
void restore_mouse_confinement();

void show_virtual_keyboard();
void hide_virtual_keyboard();
void show_virtual_gamepad();
void hide_virtual_gamepad();
void remap_android_gamepad(std::int32_t button, std::int32_t target);
void remap_touchscreen_button(std::int32_t button, std::int32_t target);

// Logs "message: <the system's text for the last error>"; answers -1.
std::int32_t report_system_error(const std::string& message);

// The text in a text colour / background colour tag, closed after it.
std::string color_markup(const std::string& text, std::int32_t colour);
std::string background_markup(const std::string& text, std::int32_t colour);
inline std::string key_name_markup(const std::string& text, std::int32_t colour) {
  return color_markup(text, colour);
}
inline std::string keyboard_button_markup(const std::string& text, std::int32_t colour) {
  return background_markup(text, colour);
}
// From position (1-based) on: true with position at the "$" of the next
// valid tag and tag_end just after its "}". Invalid tags are skipped; a
// "${" that does not parse ends the search.
bool find_next_markup_tag(const std::string& text, std::int32_t& position, std::int32_t& tag_end);
// The text's valid tags only, in order.
std::string collect_markup_tags(const std::string& text);
inline std::string strip_text_markup(const std::string& text) { return collect_markup_tags(text); }

// Confinement, cursor and text-input warning back to their start.
void reset_text_input();
