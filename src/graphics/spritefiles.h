// The game's graphics files: where the sprite, backdrop and palette files
// of the current game, or of the engine's default graphics, are found.
#pragma once

#include <string>

// A name without a dot is an extension: with a game loaded, the game base
// (working folder + short name) + "." + name; a name with a dot is a file
// in the working folder. With no game loaded the same names are looked up
// in the engine's "defaultgfx" data folder, an extension as
// "maverlin." + name; "" when that folder is missing. An existing file is
// found whatever the case of its name.
std::string graphics_file(const std::string& name);

// What graphics_file reads from the game loop and the game data. A null
// entry means the default given with it.
struct GameFileHooks {
  // The working folder + the game's short name; "" when no game is loaded.
  // Default: "".
  std::string (*game_base)() = nullptr;
  // The folder the game's files were copied or unlumped into. Default: "".
  std::string (*working_dir)() = nullptr;
  // The engine data folder of that name, "" when missing; report_missing
  // asks for an error screen then (finddatadir). Default: "".
  std::string (*finddatadir)(const std::string& name, bool report_missing) = nullptr;
};
void set_game_file_hooks(const GameFileHooks& hooks);
const GameFileHooks& game_file_hooks();
void reset_game_file_hooks();
