// FRAME_DRAW: positions, clipping and the choice of pixel routine.
#include "graphics/draw/framedraw.h"

#include <algorithm>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "graphics/draw/blit.h"
#include "graphics/draw/blit_private.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/relpos.h"
#include "graphics/draw/surface.h"

namespace {

std::int32_t no_tile(const TileMap*, std::int32_t, std::int32_t, std::int32_t, const TileMap*) { return -1; }
Frame* no_strip(const TilesetData*) { return nullptr; }
std::int32_t no_offset(const TilesetData*, std::int32_t) { return 0; }

constexpr FrameDrawHooks kDefaultHooks{
    .calcblock = no_tile,
    .tileset_strip = no_strip,
    .tile_anim_offset = no_offset,
};

// Constant-initialised, so the table is ready even for static initialisers elsewhere that draw or
// set hooks before main.
constinit FrameDrawHooks g_hooks = kDefaultHooks;

// Saturates instead of wrapping: 3000000000 becomes 2147483647, so a far-off position stays off
// the same side and can't come round into view.
std::int32_t to_int32(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The clip rectangle as it stands, cut to the destination's own pixels, so
// that a clip state left for another Frame never reaches past them.
struct Area {
  // All four edges are inclusive, and an area with r below l or b below t is empty.
  std::int64_t l, t, r, b;
};
Area clip_area(std::int32_t w, std::int32_t h) {
  const ClipState& c = get_cliprect();
  return Area{std::max<std::int64_t>(c.left, 0), std::max<std::int64_t>(c.top, 0),
              std::min<std::int64_t>(c.right, w - 1), std::min<std::int64_t>(c.bottom, h - 1)};
}

}  // namespace

// The defaults are filled into a copy first, so g_hooks is replaced only by the completed table. A
// hook added to FrameDrawHooks needs an entry both in this list and in kDefaultHooks.
void set_frame_draw_hooks(const FrameDrawHooks& hooks) {
  FrameDrawHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &FrameDrawHooks::calcblock, &FrameDrawHooks::tileset_strip,
                       &FrameDrawHooks::tile_anim_offset);
  g_hooks = h;
}
const FrameDrawHooks& frame_draw_hooks() { return g_hooks; }
void reset_frame_draw_hooks() { g_hooks = kDefaultHooks; }

// Lays an 8-bit Surface record over f's own pixels without copying, so writes through out change
// f, and out must not be used after those pixels are gone. On false, out is left untouched.
bool temporary_surface_of(Frame* f, Surface& out) {
  if (!f || f->surf || !f->image) return false;
  out = Surface{};
  out.width = f->w;
  out.height = f->h;
  out.pitch = f->pitch;
  // Never reaches 0 through gfx_surfaceDestroy, so the record, which lives
  // in its caller's storage, is never freed.
  out.refcount = 999;
  out.isview = true;
  out.format = SF_8bit;
  out.usage = 0;
  out.base_frame = f;
  out.pixels = f->image;
  out.mask = f->mask;
  return true;
}

void FRAME_DRAW(Frame* src, const RGBcolor* masterpal, const Palette16* pal, std::int32_t x, std::int32_t y,
                bool trans, Frame* dest, const DrawOptions& opts) {
  if (!src || !dest) {
    debug_at_errlvl(ErrorLevel::BugScreen, "FRAME_DRAW: trying to draw from/to null frame");
    return;
  }
  // Must come before the drawing: it makes dest the clip Frame, and the routines further down call
  // get_cliprect() without naming a Frame.
  get_cliprect(dest);
  // The position is resolved first and the Frame's offset added after, enlarged with the picture:
  // an offset of 5 at scale 3 moves it by 15. The sum is taken in 64 bits and then clamped.
  x = to_int32(std::int64_t(relative_pos(x, dest->w, src->w)) + std::int64_t(src->offset.x) * opts.scale);
  y = to_int32(std::int64_t(relative_pos(y, dest->h, src->h)) + std::int64_t(src->offset.y) * opts.scale);
  FRAME_DRAW_INTERNAL(src, masterpal, pal, x, y, trans, dest, opts);
}

// Works out which part of a w by h box shows in dest. A box 20 wide whose left edge resolves to
// -5, in a clip from 0 to 319, gives x0 = 0 and x1 = 14: at is 0, origin 5 and size 15. When
// nothing shows, out keeps its old contents.
bool visible_part(Frame* dest, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, VisiblePart& out) {
  if (!dest || w < 1 || h < 1) return false;
  const ClipState& clip = get_cliprect(dest);
  const std::int64_t left = relative_pos(x, dest->w, w), top = relative_pos(y, dest->h, h);
  const std::int64_t x0 = std::max<std::int64_t>(left, clip.left);
  const std::int64_t x1 = std::min<std::int64_t>(left + w - 1, clip.right);
  const std::int64_t y0 = std::max<std::int64_t>(top, clip.top);
  const std::int64_t y1 = std::min<std::int64_t>(top + h - 1, clip.bottom);
  if (x0 > x1 || y0 > y1) return false;
  out.at = {std::int32_t(x0), std::int32_t(y0)};
  out.origin = {std::int32_t(x0 - left), std::int32_t(y0 - top)};
  out.size = {std::int32_t(x1 - x0 + 1), std::int32_t(y1 - y0 + 1)};
  return true;
}

void frame_draw_default(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans, Frame* dest,
                        const DrawOptions& opts) {
  FRAME_DRAW(src, library_master_palette(), pal, x, y, trans, dest, opts);
}

void frame_draw_page(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans,
                     std::int32_t page, const DrawOptions& opts) {
  FRAME_DRAW(src, library_master_palette(), pal, x, y, trans, graphics_hooks().page_frame(page), opts);
}

// Expects x and y already resolved and the clip state already set for dest, as FRAME_DRAW leaves
// them. Two Frames that aren't 32-bit go to the 8-bit routines; if either is 32-bit, both are
// treated as Surfaces, which takes scale 1 only.
void FRAME_DRAW_INTERNAL(Frame* src, const RGBcolor* masterpal, const Palette16* pal, std::int32_t x,
                         std::int32_t y, bool trans, Frame* dest, const DrawOptions& opts) {
  if (!src || !dest) return;
  if (!is_32bit_frame(src) && !is_32bit_frame(dest)) {
    if (opts.scale == 1)
      draw_clipped(src, pal, x, y, trans, dest, opts);
    else if (!src->surf && !dest->surf)
      draw_clipped_scaled(src, pal, x, y, trans, dest, opts);
    else
      debug_at_errlvl(ErrorLevel::BugScreen, "FRAME_DRAW_INTERNAL: 32-bit Frames don't support scale<>1");
    return;
  }
  if (opts.scale != 1) {
    debug_at_errlvl(ErrorLevel::BugScreen, "FRAME_DRAW_INTERNAL: scale not supported with 32-bit Frames");
    return;
  }
  // These records live on the stack for the length of the call. Since dest_tmp shares dest's
  // pixels, drawing into it needs no copying back.
  Surface src_tmp, dest_tmp;
  Surface* s = src->surf;
  Surface* d = dest->surf;
  if (!s) {
    if (!temporary_surface_of(src, src_tmp)) return;
    s = &src_tmp;
  }
  if (!d) {
    if (!temporary_surface_of(dest, dest_tmp)) return;
    d = &dest_tmp;
  }
  draw_clipped_surf(s, masterpal, pal, x, y, trans, d, opts);
}

void draw_clipped(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans, Frame* dest,
                  const DrawOptions& opts) {
  Picture8 s, d;
  if (!picture8_of(src, s) || !picture8_of(dest, d)) return;
  // The smaller of the Frame's size and its picture's size is used, for source and destination
  // alike, so a mismatch can't lead outside the pixels.
  Area a = clip_area(std::min(dest->w, d.w), std::min(dest->h, d.h));
  const std::int64_t sw = std::min(src->w, s.w), sh = std::min(src->h, s.h);
  // sw and sh are 64-bit, so the far edge of a picture placed near the int32 limit doesn't
  // overflow.
  const std::int64_t startx = std::max<std::int64_t>(x, a.l), endx = std::min(x + sw - 1, a.r);
  const std::int64_t starty = std::max<std::int64_t>(y, a.t), endy = std::min(y + sh - 1, a.b);
  if (startx > endx || starty > endy) return;
  // Skips the source pixels that were clipped away: at x -3, y -2 with the clip starting at 0 and
  // a pitch of 16, the first pixel read is 3 + 2 * 16 = 35.
  const std::int64_t srcoffset = (startx - x) + (starty - y) * s.pitch;
  blit_picture8(s, d, pal, std::int32_t(srcoffset), std::int32_t(startx), std::int32_t(starty), std::int32_t(endx),
                std::int32_t(endy), trans, opts);
}

void draw_clipped_scaled(Frame* src, const Palette16* pal, std::int32_t x, std::int32_t y, bool trans, Frame* dest,
                         const DrawOptions& opts) {
  Picture8 s, d;
  if (opts.scale < 1 || !picture8_of(src, s) || !picture8_of(dest, d)) return;
  Area a = clip_area(std::min(dest->w, d.w), std::min(dest->h, d.h));
  const std::int64_t scale = opts.scale;
  // Each source pixel covers scale destination pixels, so a picture 8 wide at x 10 and scale 3
  // ends at 9 + 24 = 33, inclusive.
  const std::int64_t startx = std::max<std::int64_t>(a.l, x), endx = std::min(a.r, x - 1 + std::min(src->w, s.w) * scale);
  const std::int64_t starty = std::max<std::int64_t>(a.t, y), endy = std::min(a.b, y - 1 + std::min(src->h, s.h) * scale);
  if (startx > endx || starty > endy) return;
  blitmvlscaled(src, dest, pal, x, y, std::int32_t(startx), std::int32_t(starty), std::int32_t(endx),
                std::int32_t(endy), trans, &opts);
}

void draw_clipped_surf(Surface* srcsurf, const RGBcolor* masterpal, const Palette16* pal, std::int32_t x,
                       std::int32_t y, bool trans, Surface* destsurf, const DrawOptions& opts) {
  if (!srcsurf || !destsurf) return;
  const ClipState& c = get_cliprect();
  // What the clip cuts off at the left or top is skipped in the source too, so the picture doesn't
  // shift. With c.left 0 and x -5, srect starts at 5 and drect at 0; with x 10 they start at 0 and
  // 10.
  SurfaceRect srect{to_int32(std::max<std::int64_t>(0, std::int64_t(c.left) - x)),
                    to_int32(std::max<std::int64_t>(0, std::int64_t(c.top) - y)), srcsurf->width - 1,
                    srcsurf->height - 1};
  SurfaceRect drect{std::max(x, c.left), std::max(y, c.top), c.right, c.bottom};
  if (gfx_surfaceCopy(&srect, srcsurf, masterpal, pal, trans, &drect, destsurf, &opts) != 0)
    debug_at_errlvl(ErrorLevel::DebugLine, "gfx_surfaceCopy error");
}
