/*
 * Draws one Frame onto another by handing both to gfx_surfaceCopy as Surfaces. A Frame without a
 * Surface of its own is wrapped in a stack record that borrows its pixels and mask for the length
 * of the call.
 */
#include "graphics/frame_draw_fallback.h"

#include <algorithm>

#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/relpos.h"
#include "graphics/surface.h"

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

void frame_draw_through_surfaces(Frame* src, const RGBcolor* masterpal, const Palette16* pal, std::int32_t x,
                                 std::int32_t y, bool trans, Frame* dest, const DrawOptions& opts) {
  if (!src || !dest || opts.scale != 1) return;
  ClipState& clip = get_cliprect(dest);
  x = relative_pos(x, dest->w, src->w) + src->offset.x;
  y = relative_pos(y, dest->h, src->h) + src->offset.y;
  Surface src_tmp, dest_tmp;
  Surface* s = src->surf;
  Surface* d = dest->surf;
  // A record is built only for a Frame without a Surface; if it has no image either, nothing is
  // drawn.
  if (!s && !temporary_surface_of(src, src_tmp)) return;
  if (!d && !temporary_surface_of(dest, dest_tmp)) return;
  if (!s) s = &src_tmp;
  if (!d) d = &dest_tmp;
  // What the clip cuts off at the left or top is skipped in the source too: with x = -5 and
  // clip.left = 0, copying starts at source column 5 and destination column 0. Right and bottom
  // edges are inclusive, hence the - 1.
  SurfaceRect srect{std::max(0, clip.left - x), std::max(0, clip.top - y), src->w - 1, src->h - 1};
  SurfaceRect drect{std::max(x, clip.left), std::max(y, clip.top), clip.right, clip.bottom};
  gfx_surfaceCopy(&srect, s, masterpal, pal, trans, &drect, d, &opts);
}
