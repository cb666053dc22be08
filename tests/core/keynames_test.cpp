/*
 * Pins the short and long display names of key codes, including negative, gamepad and unassigned
 * ones. One table drives both forms through key_name_of_scancode, whose second argument picks the
 * long one.
 */
#include <gtest/gtest.h>

#include "core/strings.h"

namespace {

TEST(KeyNameOfScancode, ShortAndLongForms) {
  struct Case {
    int32_t code;
    std::string short_name, long_name;
  };
  // The two names differ only in the first eight rows. From 128 to 163 a gamepad button without a
  // name of its own is numbered as the code minus 127: 141 gives 14 and 163 gives 36. Codes such
  // as 107, 122 and 164 lie outside the named ranges and fall back to the plain Scancode text with
  // the number.
  const Case cases[] = {
      {26, "[", "Left Bracket"},
      {27, "]", "Right Bracket"},
      {39, ";", "Semicolon"},
      {40, "'", "Quote"},
      {41, "`", "Backquote"},
      {43, "\\", "Backslash"},
      {51, ",", "Comma"},
      {53, "/", "Slash"},
      {12, "-", "-"},
      {-9, "Cancel", "Cancel"},
      {-1, "Any Key", "Any Key"},
      {0, "Scancode 0", "Scancode 0"},
      {1, "Esc", "Esc"},
      {2, "1", "1"},
      {11, "0", "0"},
      {16, "Q", "Q"},
      {50, "M", "M"},
      {57, "Space", "Space"},
      {59, "F1", "F1"},
      {72, "Up", "Up"},
      {76, "Scancode 76", "Scancode 76"},
      {83, "Delete", "Delete"},
      {87, "F11", "F11"},
      {91, "Left Command/Win", "Left Command/Win"},
      {104, "Numpad 7", "Numpad 7"},
      {107, "Scancode 107", "Scancode 107"},
      {115, "Numpad 0", "Numpad 0"},
      {116, "Numpad Period", "Numpad Period"},
      {121, "Command/Win", "Command/Win"},
      {122, "Scancode 122", "Scancode 122"},
      {128, "Gamepad A", "Gamepad A"},
      {140, "Gamepad R2", "Gamepad R2"},
      {141, "Gamepad Button 14", "Gamepad Button 14"},
      {144, "Gamepad Left", "Gamepad Left"},
      {151, "Gamepad R Stick Down", "Gamepad R Stick Down"},
      {152, "Gamepad Button 25", "Gamepad Button 25"},
      {163, "Gamepad Button 36", "Gamepad Button 36"},
      {164, "Scancode 164", "Scancode 164"},
      {200, "Scancode 200", "Scancode 200"},
      {-10, "Scancode -10", "Scancode -10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_name_of_scancode(c.code, false), c.short_name) << c.code;
    EXPECT_EQ(key_name_of_scancode(c.code, true), c.long_name) << c.code;
  }
}

}  // namespace
