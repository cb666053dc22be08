/*
 * Turns colours into indices of the shared 256-entry palette. The palette table, the search tree
 * made from it and the answer cache are process-wide state: the first lookup builds the tree, and
 * a rebuild empties the cache with it. Whoever writes to the table through library_master_palette
 * must call rebuild_palette_lookup afterwards, or lookups keep answering for the old colours.
 * nearest_palette_colour stands apart and searches the palette it is given.
 */
#include "graphics/draw/colormatch.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "graphics/draw/palette_tree.h"

namespace {
RGBcolor g_master[256];
GifPaletteTree* g_lookup = nullptr;
// 0 means not asked yet: the tree never answers 0.
std::uint8_t g_cache565[65536];

const GifPaletteTree* lookup_tree() {
  if (!g_lookup) rebuild_palette_lookup();
  return g_lookup;
}

std::int32_t limit_byte(std::int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
}  // namespace

RGBcolor* library_master_palette() { return g_master; }

void rebuild_palette_lookup() {
  free_palette_tree(g_lookup);
  g_lookup = new_palette_tree(g_master, 8, 1);
  std::memset(g_cache565, 0, sizeof g_cache565);
}

void reset_palette_lookup() {
  std::fill(std::begin(g_master), std::end(g_master), RGBcolor{});
  free_palette_tree(g_lookup);
  g_lookup = nullptr;
  std::memset(g_cache565, 0, sizeof g_cache565);
}

std::int32_t rgb_to_master_index(std::int32_t r, std::int32_t g, std::int32_t b) {
  RGBcolor c{std::uint8_t(limit_byte(b)), std::uint8_t(limit_byte(g)), std::uint8_t(limit_byte(r)), 0};
  std::int32_t index = palette_tree_nearest(lookup_tree(), c);
  // Only a tree that could not be built answers 0.
  return index ? index : 1;
}

std::uint8_t rgb_to_master_index_cached(RGBcolor c) {
  unsigned key = unsigned(c.r >> 3) << 11 | unsigned(c.g >> 2) << 5 | unsigned(c.b >> 3);
  std::uint8_t& entry = g_cache565[key];
  if (!entry) {
    // Keeps the cell's high bits and sets the low ones near the middle (red 200..207 becomes 203),
    // so the answer doesn't depend on which colour of the cell is asked for first.
    RGBcolor centre{std::uint8_t((c.b & ~7) | 3), std::uint8_t((c.g & ~3) | 1), std::uint8_t((c.r & ~7) | 3), 0};
    entry = std::uint8_t(rgb_to_master_index(centre.r, centre.g, centre.b));
  }
  return entry;
}

std::int32_t nearest_palette_colour(const RGBcolor* pal, std::int32_t r, std::int32_t g, std::int32_t b,
                                    std::int32_t firstindex, std::int32_t hint, std::int32_t avoid) {
  if (hint >= 0 && hint >= firstindex && hint <= 255) {
    RGBcolor h = pal[hint];
    if (h.r == r && h.g == g && h.b == b) return hint;
  }
  bool avoiding = avoid >= 0 && avoid <= 255;
  std::uint32_t avoided = avoiding ? rgb_value(pal[avoid]) : 0;
  std::int64_t rc = limit_byte(r);
  std::int32_t best = 0;
  // For components in 0..255 the distance stays below 585,000, so the first entry not skipped
  // replaces this start value. Index 0 comes back when no entry is left to compare.
  std::int64_t bestdist = 1000000;
  for (int i = firstindex < 0 ? 0 : firstindex; i <= 255; i++) {
    if (avoiding && rgb_value(pal[i]) == avoided) continue;
    std::int64_t dr = r - pal[i].r, dg = g - pal[i].g, db = b - pal[i].b;
    std::int64_t rm = (rc + pal[i].r) >> 1;
    std::int64_t dist = ((dr * dr * (rm + 512)) >> 8) + 4 * dg * dg + ((db * db * (767 - rm)) >> 8);
    if (dist == 0) return i;
    if (dist < bestdist) {
      bestdist = dist;
      best = i;
    }
  }
  return best;
}
