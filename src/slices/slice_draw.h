// Drawing slice trees onto video pages: the walk from a root, parents before
// children and children in sibling order, refreshing each slice's screen
// position just before it is drawn (so drawing also lays the tree out),
// the clipping of children, which nests, and each type's own picture.
// Hidden slices are skipped with their whole subtree, refresh included.
#pragma once

#include <cstdint>
#include <vector>

#include "core/xypair.h"
#include "slices/slice.h"

// The whole tree from root onto page, with the game's blend algorithm
// (general data word 233) handed to the blitter first.
void draw_slice_tree(Slice* root, std::int32_t page);
// The name the screens give the same walk.
inline void DrawSlice(Slice* root, std::int32_t page) { draw_slice_tree(root, page); }
// sl and its subtree as the only child of a box at (x, y, wide, high); sl is
// put back where it was, with its position when zero_position moved it to 0.
void DRAWSLICEAT(Slice* sl, std::int32_t x, std::int32_t y, std::int32_t wide, std::int32_t high, std::int32_t page,
                 bool zero_position);
// One slice and its subtree; childindex is its index under its parent, -1
// when not known.
void DrawSliceRecurse(Slice* sl, std::int32_t page, std::int32_t childindex);

// The contexts of the slices on the path being drawn, outermost first;
// empty outside draw_slice_tree.
const std::vector<SliceContext*>& slice_draw_context_stack();
// Slices whose Draw ran since the last reset; the game's frame drawing
// resets it every frame.
std::int32_t drawn_slice_count();
void reset_drawn_slice_count();

// The current frame of a sprite slice whose image is loaded, at pos on page,
// with its flips, rotation and zoom, and the step of its dissolve (which an
// auto dissolve advances).
void draw_sprite_slice_image(Slice* sl, std::int32_t page, XYPair pos);

// Fills the popup's slice seam (graphics/screens/slice_popup.h) with this tree's
// operations; init_slices() calls it.
void install_slice_popup_seam();

// The drawing state (context stack, counter) back to its start.
void reset_slice_draw_state();
