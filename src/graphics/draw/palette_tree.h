// The colour tree: a median-cut partition of a palette's colours that
// answers nearest-colour questions without a search over every entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/draw/palette.h"

struct GifPaletteTree;

// A tree over the first 2^bitdepth entries of a fixed palette. Entries below
// firstindex stand in as copies of entry firstindex, so no index below it
// is ever returned. Null when bitdepth is outside 1 to 8 or memory runs out.
GifPaletteTree* new_palette_tree(const RGBcolor* colours, std::int32_t bitdepth, std::int32_t firstindex);
// The palette index nearest to colour (alpha is not looked at), measured as
// 2*dr^2 + 4*dg^2 + 3*db^2. The pruning on each split is not exact, so this
// is not always the true nearest colour.
std::int32_t palette_tree_nearest(const GifPaletteTree* tree, RGBcolor colour);
void free_palette_tree(GifPaletteTree* tree);

// A palette made from count colours by the median cut: at most
// 2^bitdepth - 1 boxes, each giving its colours' rounded mean to one entry
// from 1 upwards; entry 0 stays black and is never returned by a search
// that starts from a leaf. count may be 0. Null when bitdepth is outside
// 1 to 8 or memory runs out.
GifPaletteTree* median_cut_palette_tree(const RGBcolor* colours, std::size_t count, std::int32_t bitdepth);
// The 256 colours of the tree's palette (entries past the used ones black).
const RGBcolor* palette_tree_palette(const GifPaletteTree* tree);
// The search of palette_tree_nearest, starting with first_best as the best
// index found so far.
std::int32_t palette_tree_nearest_from(const GifPaletteTree* tree, RGBcolor colour, std::int32_t first_best);
