// The sprite types: their names, frame sizes, frames per set and files.
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"

constexpr std::int32_t kSpriteTypeLast = 12;

struct SpriteTypeInfo {
  std::string name;
  XYPair size;
  std::int32_t frames;
  std::string rgfx_file;  // the type's graphics document
};

// The type's entry while the table is filled (between the core module's
// start-up and shut-down), else null; null outside 0..12.
const SpriteTypeInfo* sprite_sizes(std::int32_t type);
void init_sprite_type_table();
void free_sprite_type_table();
// Puts the two routines above into the core module's start-up and shut-down
// slots; the program's main routine calls it before core_module_startup.
void register_sprite_type_steps();
