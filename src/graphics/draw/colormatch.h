// Matching colours to palette indices: the master palette's lookup tree and
// its 5-6-5 cache, and a plain search over any 256-colour palette.
#pragma once

#include <cstdint>

#include "graphics/draw/palette.h"

// Builds the lookup tree anew over the library's master palette from index
// 1 (index 0 is never chosen) and forgets every cached answer.
void rebuild_palette_lookup();
// A black library master palette with no lookup built yet, as at program
// start.
void reset_palette_lookup();
// The master index nearest to a colour; components are limited to 0..255
// first. Never 0.
std::int32_t rgb_to_master_index(std::int32_t r, std::int32_t g, std::int32_t b);
// The same through a 65,536-entry cache indexed by the colour's 5-6-5 form;
// a cell is answered once, for its centre colour. For blitting.
std::uint8_t rgb_to_master_index_cached(RGBcolor c);
// The index of pal (256 colours) nearest to (r, g, b) by the "redmean"
// distance, from firstindex on; hint is returned when it matches exactly;
// every entry equal (alpha included) to entry avoid is skipped.
std::int32_t nearest_palette_colour(const RGBcolor* pal, std::int32_t r, std::int32_t g, std::int32_t b,
                                    std::int32_t firstindex = 0, std::int32_t hint = -1, std::int32_t avoid = -1);
