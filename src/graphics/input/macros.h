// Macros: an input recording kept in one private file per running player,
// recorded and played back with Ctrl/Shift+F11 and a small menu.
#pragma once

#include <string>

// The macro file: tmpdir + "macro" + process id + ".mvlkeys", set by the
// library's preparation and deleted at its shutdown.
void set_macro_file(const std::string& path);
const std::string& macro_file();
void delete_macro_file();

// Ctrl/Shift+F11: ends a macro recording or playback, else opens the menu.
void macro_hotkey();
// Set while macro_hotkey runs, so its menu's input samples don't enter it.
bool macro_hotkey_guard();
void macro_menu();

// Fills the library's macro slots that still hold their defaults.
void install_macro_hooks();
void reset_macro_state();
