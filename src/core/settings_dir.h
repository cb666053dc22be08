// The per-user settings folder.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/MAVERLIN, else $HOME/.config/MAVERLIN, else the folder
// "MAVERLIN-settings" in the program's folder; created when missing. No
// trailing slash.
std::string settings_dir();
