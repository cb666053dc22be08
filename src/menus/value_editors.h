// Editing a value in place while its menu row is selected: each editor is
// called once a tick and changes the variable from the keys, the mouse
// wheel and the clipboard chords. Typed state (a pending minus, the text
// typed into a decimal) is menus/menu_typing.h's editor_typing(), which
// every cursor move forgets.
#pragma once

#include <cstdint>
#include <string>

#include "slices/planks.h"

// less_key and more_key are key codes (0 none); scrollwheel 0 none, 1 the
// wheel steps, 2 the wheel steps only while the right button is held.
// Stepping past an end wraps to the other; typed digits build the number
// (clamped, even without autoclamp). True when the value changed, or with
// return_input when keys were taken.
bool intgrabber64(std::int64_t& var, std::int64_t min, std::int64_t max, std::int32_t less_key,
                  std::int32_t more_key, bool return_input, bool use_clipboard,
                  bool autoclamp, std::int32_t scrollwheel);
bool intgrabber(std::int32_t& var, std::int32_t min, std::int32_t max, std::int32_t less_key,
                std::int32_t more_key, bool return_input, bool use_clipboard,
                bool autoclamp, std::int32_t scrollwheel);

// var holds a fraction shown and typed as a percentage of digits
// significant digits; text is the caller's text of it (in and out).
bool floatgrabber(double& var, std::string& text, double min, double max, std::int32_t digits,
                  bool return_on_text_change);
bool floatgrabber_single(float& var, std::string& text, double min, double max, std::int32_t digits,
                         bool return_on_text_change);
// The text being typed into var, else its percentage.
std::string float_edit_text(const double& var, std::int32_t digits);
std::string float_edit_text(const float& var, std::int32_t digits);

// Left, right or a confirm key.
bool toggle_key_pressed(MenuState& state);
// var is 0 or -1; anything else is repaired to -1.
bool boolgrabber(std::int32_t& var, MenuState& state);
bool xorgrabber(std::int32_t& var, std::int32_t mask, MenuState& state);

// The editors' clipboards back to 0.
void reset_value_editors_state();
