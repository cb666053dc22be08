// Frame drawing for the library's own needs until the frame-drawing module
// fills its hook: scale 1, through temporary Surfaces and gfx_surfaceCopy.
#pragma once

#include <cstdint>

#include "graphics/drawoptions.h"
#include "graphics/palette.h"

struct Frame;
struct Surface;

void frame_draw_through_surfaces(Frame* src, const RGBcolor* masterpal, const Palette16* pal, std::int32_t x,
                                 std::int32_t y, bool trans, Frame* dest, const DrawOptions& opts);

// Fills a Surface record in place over an image Frame's pixels, never to be
// freed (count 999). False for a Frame that has no image of its own.
bool temporary_surface_of(Frame* f, Surface& out);
