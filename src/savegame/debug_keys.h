// The debug keys of play: one table of entries, each a caption and a key
// binding, that serves the keys pressed in a tick and (with captions
// collected) a menu of the same entries. The entries of the quick-save,
// the quick-load and the save and load menus are here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Modifiers of a binding: neither Ctrl nor Shift held, or either held;
// another value is a scancode that must be held.
constexpr std::int32_t kDebugNoModifier = 0;
constexpr std::int32_t kDebugCtrlOrShift = 1000;

struct DebugCommandState {
  bool menu_mode = false;             // collecting captions, or running the chosen one
  std::vector<std::string> captions;  // menu mode: the entries' captions in order
  std::string chosen;                 // menu mode: empty while collecting
};

// Menu mode: true for the chosen caption; while collecting, a non-empty
// caption is appended and the answer is false. Key mode: the modifier
// holds, key is not 0 and it was newly pressed in this tick.
bool debug_key_pressed(DebugCommandState& state, std::int32_t modifier, std::int32_t key,
                       const std::string& caption);
void run_debug_commands(DebugCommandState& state);
// run_debug_commands in key mode, once a tick.
void check_debug_keys();

// Fills the loop's check_debug_keys slot.
void install_debug_keys_hooks();
void reset_debug_keys_state();
