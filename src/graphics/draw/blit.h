// The inner pixel loops: clipped copies of one 8-bit picture onto another
// (with transparency, palette mapping, mask writing and blending that maps
// the blended colours back to the master palette), the same at an integer
// magnification, and the whole-picture enlargement used when a page is
// presented, optionally smoothing diagonal steps.
#pragma once

#include <cstdint>

#include "graphics/draw/drawoptions.h"
#include "graphics/draw/palette.h"

struct Frame;

// How blended pixels drawn onto 8-bit pictures are dithered: 0 "Dither",
// 1 "Less dither", 2 "No dithering". The slice tree sets it from the
// game's general data before each tree is drawn.
extern std::int32_t blend_algorithm;
// blend_algorithm 0.
void reset_blend_algorithm();

// Draws the destination area startx..endx by starty..endy (inclusive,
// already clipped). The source pixel for (startx, starty) is at srcoffset
// bytes into the source; both advance together by their own pitches. Both
// pictures are 8-bit (an image Frame or a Frame with an 8-bit Surface).
void blitmvl(Frame* src, Frame* dest, const Palette16* pal, std::int32_t srcoffset, std::int32_t startx,
             std::int32_t starty, std::int32_t endx, std::int32_t endy, bool trans, const DrawOptions* opts);
// The same area rule; the source pixel for destination (tx, ty) is
// ((tx - x) div scale, (ty - y) div scale). Never blends.
void blitmvlscaled(Frame* src, Frame* dest, const Palette16* pal, std::int32_t x, std::int32_t y,
                   std::int32_t startx, std::int32_t starty, std::int32_t endx, std::int32_t endy, bool trans,
                   const DrawOptions* opts);

// Enlarge a w by h picture (pitch w) by zoom into dest (pitch destpitch, in
// pixels). smooth 1 smooths diagonal steps. pal holds 256 colours for the
// 8-to-32-bit form and is not used by the others.
void smoothzoomblit_8_to_8bit(const std::uint8_t* src, std::uint8_t* dest, std::int32_t w, std::int32_t h,
                              std::int32_t destpitch, std::int32_t zoom, std::int32_t smooth);
void smoothzoomblit_8_to_32bit(const std::uint8_t* src, RGBcolor* dest, std::int32_t w, std::int32_t h,
                               std::int32_t destpitch, std::int32_t zoom, std::int32_t smooth, const RGBcolor* pal);
void smoothzoomblit_32_to_32bit(const RGBcolor* src, RGBcolor* dest, std::int32_t w, std::int32_t h,
                                std::int32_t destpitch, std::int32_t zoom, std::int32_t smooth);
// True when it did the whole enlargement in smoothed stages (zoom 4, 6, 8,
// 9, 12 or 16 with smoothing on); false when the caller must do it. Bit
// depths are 8 or 32; a 32-bit source needs a 32-bit destination.
bool multismoothblit(std::int32_t srcbitdepth, std::int32_t destbitdepth, const void* src, void* dest,
                     std::int32_t w, std::int32_t h, std::int32_t destpitch, std::int32_t zoom, std::int32_t smooth,
                     const RGBcolor* pal);
