// The game in play as the game data sees it: the folders and names the game
// loop fills when a game is chosen, the general-data array, and the screens
// of the parts of the program built above the game data, reached through
// hooks. Also the installation of the game data into the lower floors'
// hooks and the start-up slots of the core.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bounded_array.h"
#include "graphics/draw/palette.h"

struct GameSession {
  // The folder holding the game's unpacked lumps, without a trailing
  // separator; "" while no game is loaded.
  std::string working_folder;
  // The game's short lump prefix (lower case).
  std::string archinym;
  // The archive or folder the game was started from.
  std::string game_source_path;
  std::int32_t current_master_palette = 0;
};
// The record the game loop fills (tests set it).
GameSession& game_session();

// working_folder + "/" + name.
std::string workingdir_file(const std::string& name);
// The lump named by extension: working_folder + "/" + archinym + "." + ext.
std::string game_lump(const std::string& extension);

// The general data: 500 words, shared read-write by every subsystem.
constexpr std::int32_t kGenWords = 500;
BoundedArray<std::int32_t>& gen();

// The current master palette, 256 colours (the game's own array that the
// graphics library's palette hooks hand out).
RGBcolor* master();

// What the game data calls in the screens built above it. A null entry
// means the default given with it.
struct GameDataHooks {
  // A modal message box built from slices; waits for a key. Default: logs
  // the text.
  void (*slice_popup_message)(const std::string& text) = nullptr;
  // A box of word-wrapped text centred on a page. Default: logs the text.
  void (*centered_message_box)(const std::string& text, std::int32_t colour, std::int32_t page) = nullptr;
  // Fades the screen in to a palette. Default: nothing.
  void (*fadein_to_palette)(const RGBcolor* palette, double ms) = nullptr;
  // Waits for any key. Default: nothing.
  void (*wait_for_any_key)() = nullptr;
  // Guesses the default 16-colour palettes of a sprite type's sets from the
  // game's records into table (first to last). Default: all 0.
  void (*guessdefaultpals)(std::int32_t sprite_type, BoundedArray<std::int32_t>& table) = nullptr;
};
void set_gamedata_hooks(const GameDataHooks& hooks);
const GameDataHooks& gamedata_hooks();

// Fills the lower floors' hooks that the game data answers (the UI colours'
// box borders, the default palettes, the game master palette, the game's
// graphics files and data folders, the release mode of the messages) and
// the core's start-up slots of the master palette, UI colours and general
// data. The program's start-up calls it once.
void install_gamedata_hooks();

// Everything of the game data back to its start: session, gen, caches,
// hooks.
void reset_gamedata_state();
