// The per-user settings folder.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/MAVERLIN, else $HOME/.config/MAVERLIN, else the folder
// "MAVERLIN-settings" in the program's folder; created when missing. No
// trailing slash.
std::string settings_dir();

// The folder for the user's own copies of help pages and the like: the
// first writable one of the documents folder, $HOME/Desktop and the current
// folder; else the program's folder. No trailing slash.
std::string documents_dir();
