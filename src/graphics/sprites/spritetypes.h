// The sprite types: their names, frame sizes, frames per set, palettes,
// the gen word that bounds their set numbers, and files.
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"

constexpr std::int32_t kSpriteTypeFirst = -1;  // "Frame or Asset": no file, no limit
constexpr std::int32_t kSpriteTypeLast = 12;

struct SpriteTypeInfo {
  std::string name;
  XYPair size;
  std::int32_t frames;
  std::string rgfx_file;  // the type's graphics document; "" for type -1
  bool paletted;          // 16-colour palettes
  // The highest set number is gen word limit_word (-1: none) + limit_offset.
  std::int32_t limit_word;
  std::int32_t limit_offset;
};

// The type's entry while the table is filled (between the core module's
// start-up and shut-down), else null; null outside -1..12.
const SpriteTypeInfo* sprite_sizes(std::int32_t type);
void init_sprite_type_table();
void free_sprite_type_table();
// Puts the two routines above into the core module's start-up and shut-down
// slots; the program's main routine calls it before core_module_startup.
void register_sprite_type_steps();
