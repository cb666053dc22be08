// Master palettes (palettes.bin, or the oldest games' single .mas lump),
// the screen palette and UI colours that follow the current one, and the
// tables of default 16-colour palettes (defpal<type>.bin).
#pragma once

#include <cstdint>

#include "core/bounded_array.h"
#include "graphics/draw/palette.h"

// 256 colours of master palette number; a palette past the file's end is
// black. Without palettes.bin the .mas lump (a missing one is fatal).
void loadpalette(RGBcolor* palette, std::int32_t number);
// The current master palette number's colours as the screen palette.
void apply_master_palette();
// Palette number into the global master palette, then its UI colours.
void load_palette_and_uicolors(std::int32_t number);
// The .mas lump from master palette gen 78, components 0-63.
void write_mas_lump();

// The default palette of a sprite set; -1 for a bad type or no table.
std::int32_t getdefaultpal(std::int32_t sprite_type, std::int32_t set);
// Entries first..last of the table; 0 past the file's end; the guess
// without a file.
void loaddefaultpals(std::int32_t sprite_type, BoundedArray<std::int32_t>& table);
void savedefaultpals(std::int32_t sprite_type, const BoundedArray<std::int32_t>& table, std::int32_t last);
