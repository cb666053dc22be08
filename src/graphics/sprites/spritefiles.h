// The game's graphics files: where the sprite, backdrop and palette files
// of the current game, or of the engine's default graphics, are found, and
// the loaders of sprite sets from the 4-bit files and the mxs pages.
#pragma once

#include <cstdint>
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

// ---- Sprite and backdrop files ----------------------------------------------

namespace RELOAD {
struct ReloadDocument;
}  // namespace RELOAD
struct Frame;
struct Palette16;

// A new sprite set of type 0..12 from the game's rgfx document, 4-bit file
// or mxs page (types 11 and 12 from the tileset pages, with no sprite set);
// null when it can't be had.
Frame* FRAME_LOAD_UNCACHED(std::int32_t type, std::int32_t record);
// `frames` Frames of w by h from a 4-bit file (column by column, the high
// nibble the upper pixel); null when the file can't be opened.
Frame* frame_load_4bit(const std::string& file, std::int32_t record, std::int32_t frames, std::int32_t w,
                       std::int32_t h);
// Page `page` of an mxs file: always a 320x200 Frame, blank when the page
// can't be read.
Frame* frame_load_mxs(const std::string& file, std::int32_t page);
// The type's graphics document, or null; the caller frees it.
RELOAD::ReloadDocument* open_sprite_type_rgfx(std::int32_t type, std::int32_t option1, std::int32_t option2);
// The cached set and its 16-colour palette (-1: the set's default) into the
// two variables, whatever they held before being unloaded first. Types
// without palettes get none; a type outside 0..12 leaves both null.
void load_sprite_and_pal(Frame** sprite, std::int32_t type, std::int32_t record, Palette16** pal,
                         std::int32_t palnum);
