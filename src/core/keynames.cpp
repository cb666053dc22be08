/*
 * Turns a key or gamepad code into a readable name by indexing two constant tables, one for codes
 * from -9 and one for codes from 128. An empty table entry means that the code has no name, and
 * the function then builds a numbered one. No code gives an empty result.
 */
#include <iterator>

#include "core/strings.h"

namespace {

// Codes -9 to 121. Punctuation keys carry their symbol, a blank and their
// long name.
constexpr int kFirstKeyCode = -9;
// The index is the code plus 9: "Cancel" (-9) is entry 0 and "Esc" (1) entry 10. A name can occur
// under several codes, as "Up" does for -2 and 72, so names cannot be turned back into codes.
constexpr const char* kKeyNames[] = {
    "Cancel", "Flee", "Menu", "Use", "Right", "Left", "Down", "Up", "Any Key",         // -9 to -1
    "", "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=",              // 0 to 13
    "Backspace", "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",              // 14 to 25
    "[ Left Bracket", "] Right Bracket", "Enter", "Ctrl",                               // 26 to 29
    "A", "S", "D", "F", "G", "H", "J", "K", "L",                                       // 30 to 38
    "; Semicolon", "' Quote", "` Backquote", "Left Shift", "\\ Backslash",             // 39 to 43
    "Z", "X", "C", "V", "B", "N", "M", ", Comma", ". Period", "/ Slash",               // 44 to 53
    "Right Shift", "Numpad Asterisk", "Unfiltered Alt", "Space", "Caps Lock",          // 54 to 58
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",                       // 59 to 68
    "Num Lock", "Scroll Lock", "Home", "Up", "Page Up", "Numpad Minus", "Left", "",    // 69 to 76
    "Right", "Numpad Plus", "End", "Down", "Page Down", "Insert", "Delete",            // 77 to 83
    "", "", "", "F11", "F12", "", "",                                                  // 84 to 90
    "Left Command/Win", "Right Command/Win", "Context", "F13", "F14", "F15",           // 91 to 96
    "Shift", "Left Alt", "Right Alt", "Left Ctrl", "Right Ctrl",                       // 97 to 101
    "Numpad Slash", "Numpad Enter", "Numpad 7", "Numpad 8", "Numpad 9", "",            // 102 to 107
    "Numpad 4", "Numpad 5", "Numpad 6", "",                                            // 108 to 111
    "Numpad 1", "Numpad 2", "Numpad 3", "Numpad 0", "Numpad Period",                   // 112 to 116
    "Print Screen", "Pause", "Alt", "Any Enter", "Command/Win",                        // 117 to 121
};
// Catches an entry added or dropped by mistake, which would shift the names of all later codes; it
// cannot notice two entries that were swapped.
static_assert(std::size(kKeyNames) == 121 - kFirstKeyCode + 1);

// Codes 128 to 151.
constexpr int kFirstGamepadCode = 128;
// Indexed by code - 128. The empty entries for 141 to 143 hold the place of those codes so that
// "Gamepad Left" stays at 144.
constexpr const char* kGamepadNames[] = {
    "Gamepad A", "Gamepad B", "Gamepad X", "Gamepad Y",                                // 128 to 131
    "Gamepad Left Stick", "Gamepad Right Stick", "Gamepad Back", "Gamepad Guide",      // 132 to 135
    "Gamepad Start", "Gamepad L1", "Gamepad R1", "Gamepad L2", "Gamepad R2",           // 136 to 140
    "", "", "",                                                                        // 141 to 143
    "Gamepad Left", "Gamepad Right", "Gamepad Up", "Gamepad Down",                     // 144 to 147
    "Gamepad R Stick Left", "Gamepad R Stick Right", "Gamepad R Stick Up",             // 148 to 150
    "Gamepad R Stick Down",                                                            // 151
};
static_assert(std::size(kGamepadNames) == 151 - kFirstGamepadCode + 1);

// Codes 152 to 163 lie past the table but still count as gamepad buttons, so they get a button
// number and not a scancode text.
constexpr int kLastGamepadButton = 163;

}  // namespace

// long_form matters only for the punctuation keys, whose entries hold both a symbol and a name.
std::string key_name_of_scancode(int32_t code, bool long_form) {
  std::string name;
  if (code >= kFirstKeyCode && code < kFirstKeyCode + static_cast<int>(std::size(kKeyNames))) {
    name = kKeyNames[static_cast<std::size_t>(code - kFirstKeyCode)];
  } else if (code >= kFirstGamepadCode && code <= kLastGamepadButton) {
    if (code < kFirstGamepadCode + static_cast<int>(std::size(kGamepadNames)))
      name = kGamepadNames[static_cast<std::size_t>(code - kFirstGamepadCode)];
    // Buttons are numbered from 1: code 141, which has an empty entry, gives "Gamepad Button 14",
    // and 152 gives "Gamepad Button 25".
    if (name.empty()) return "Gamepad Button " + std::to_string(code - 127);
  }
  // Reached with no name by codes outside both ranges, such as 125 or 200, and by empty keyboard
  // entries: 76 gives "Scancode 76".
  if (name.empty()) return "Scancode " + std::to_string(code);
  // A blank as second character marks a symbol entry: "[ Left Bracket" gives "Left Bracket" in
  // long form and "[" otherwise. The size test comes first so that one-letter names such as "Q"
  // pass through whole.
  if (name.size() > 2 && name[1] == ' ') return long_form ? name.substr(2) : name.substr(0, 1);
  return name;
}
