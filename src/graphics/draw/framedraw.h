// Drawing one Frame onto another: FRAME_DRAW with its options (integer
// scale, mask writing, blending), the choice of pixel routine for each
// pairing of 8- and 32-bit pictures, the sprite effects (dissolves, fades,
// puffs), and the whole-Frame transformations: flips, duplicates, resizing,
// rotation and zoom, palette remapping, and the drawing of a tile map layer.
// Every Frame returned is a new reference owned by the caller, or null.
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"
#include "graphics/draw/drawoptions.h"
#include "graphics/draw/palette.h"

struct Frame;
struct Surface;
struct TileMap;
struct TilesetData;

// Positions may carry relative-position codes; the source's offset (times
// the scale) is added. Clipped by the calling thread's clip rectangle, for
// which dest becomes the clip Frame.
void FRAME_DRAW(Frame* src, const RGBcolor* masterpal, const Palette16* pal, std::int32_t x, std::int32_t y,
                bool trans, Frame* dest, const DrawOptions& opts = def_drawoptions);
// With the library's master palette.
void frame_draw_default(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans, Frame* dest,
                        const DrawOptions& opts = def_drawoptions);
// Onto video page `page`.
void frame_draw_page(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans,
                     std::int32_t page, const DrawOptions& opts = def_drawoptions);
// The part of a w by h picture without an offset, drawn onto dest at (x,
// y) as FRAME_DRAW places it, that dest's clip rectangle lets through:
// where it lands on dest, its top-left pixel in the picture, its size. False
// when none does. dest becomes the clip Frame.
struct VisiblePart {
  XYPair at, origin, size;
};
bool visible_part(Frame* dest, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, VisiblePart& out);
// Final positions (no codes, no offset), clipped by the clip rectangle as it
// stands: the caller has set it up for dest.
void FRAME_DRAW_INTERNAL(Frame* src, const RGBcolor* masterpal, const Palette16* pal, std::int32_t x,
                         std::int32_t y, bool trans, Frame* dest, const DrawOptions& opts = def_drawoptions);
void draw_clipped(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans, Frame* dest,
                  const DrawOptions& opts);
void draw_clipped_scaled(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans, Frame* dest,
                         const DrawOptions& opts);
void draw_clipped_surf(Surface* srcsurf, const RGBcolor* masterpal, const Palette16* pal, std::int32_t x,
                       std::int32_t y, bool trans, Surface* destsurf, const DrawOptions& opts);

// Fills a Surface record in place over an image Frame's pixels, never to be
// freed (count 999). False for a Frame that has a Surface or no image.
bool temporary_surface_of(Frame* f, Surface& out);

// Draws a sprite at tick t of an effect of tlength ticks (styles 0 to 17).
void frame_draw_with_effects(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans,
                             Frame* dest, const DrawOptions& opts, std::int32_t tlength, std::int32_t t,
                             std::int32_t style);
// The name users see for an effect style; any other style is its number
// followed by " Invalid!".
std::string transition_name(std::int32_t style);
// The dissolved picture of an 8-bit image Frame at tick t, as a new Frame.
Frame* FRAME_DISSOLVED(Frame* src, std::int32_t tlength, std::int32_t t, std::int32_t style);
// The dissolve styles 0 to 11 for 0 < t <= tlength.
Frame* frame_dissolved(Frame* src, std::int32_t tlength, std::int32_t t, std::int32_t style);

// Mirror an 8-bit image Frame in place; refused while it has other holders.
void FRAME_FLIP_HORIZ(Frame* f);
void FRAME_FLIP_VERT(Frame* f);
// A single uncached Frame with a copy (clr: a cleared copy) of the picture;
// addmask gives it a mask.
Frame* FRAME_DUPLICATE(Frame* src, bool clr = false, bool addmask = false);
// angle in degrees. smooth 1 interpolates and 2 area-averages (without
// rotation), both only in 32-bit colour mode.
Frame* FRAME_ROTOZOOM(Frame* src, const Palette16* pal, double angle, double zoomx, double zoomy,
                      std::int32_t smooth = 0);
// A 32-bit Frame of w by h, area-averaged.
Frame* frame_scale(Frame* src, std::int32_t w, std::int32_t h, const RGBcolor* masterpal, const Palette16* pal);
// A new array like src of w by h Frames cleared to bgcol, src's pictures
// drawn at (shiftx, shifty).
Frame* frame_resized(Frame* src, std::int32_t w, std::int32_t h, std::int32_t shiftx, std::int32_t shifty,
                     std::int32_t bgcol);
// Every pixel inside f's clip rectangle through pal's colour map.
void REMAP_TO_PALETTE(Frame* f, const Palette16* pal);
// The same with the game's palette palnum.
void REMAP_TO_PALETTE(Frame* f, std::int32_t palnum);

// One tile map layer with the camera at (x, y), onto video page `page`
// from row ystart for yheight rows (-1: to the bottom).
void drawmap(const TileMap* map, std::int32_t x, std::int32_t y, const TilesetData* tileset, std::int32_t page,
             bool trans, std::int32_t overheadmode, const TileMap* passmap, std::int32_t ystart,
             std::int32_t yheight, bool noanim, const Palette16* pal, const DrawOptions& opts = def_drawoptions);

// What frame drawing calls in parts built above it. A null entry means the
// default given with it.
struct FrameDrawHooks {
  // The tile to draw at (x, y) of a layer, -1 for none (calcblock).
  // Default: -1.
  std::int32_t (*calcblock)(const TileMap* map, std::int32_t x, std::int32_t y, std::int32_t overheadmode,
                            const TileMap* passmap) = nullptr;
  // The tileset's strip of 20 by 20 tiles, one under another. Default: null.
  Frame* (*tileset_strip)(const TilesetData* tileset) = nullptr;
  // The current tile offset of animation pattern 0 or 1. Default: 0.
  std::int32_t (*tile_anim_offset)(const TilesetData* tileset, std::int32_t pattern) = nullptr;
};

void set_frame_draw_hooks(const FrameDrawHooks& hooks);
// The hooks in force, defaults filled in.
const FrameDrawHooks& frame_draw_hooks();
void reset_frame_draw_hooks();
