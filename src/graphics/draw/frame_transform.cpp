// Whole-Frame transformations: flips, duplicates, rotation and zoom,
// scaling, resizing and palette remapping.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/messages.h"
#include "graphics/draw/blit_private.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/rotozoom.h"
#include "graphics/draw/surface.h"
#include "graphics/pages/window.h"

namespace {

std::uint8_t* row_of(std::uint8_t* plane, const Frame* f, std::int32_t y) {
  return plane + std::ptrdiff_t(y) * f->pitch;
}

// Checks shared by both flips; true when f may be flipped.
bool may_flip(Frame* f, const char* name) {
  if (!f) return false;
  if (!f->image) {
    debug_at_errlvl(ErrorLevel::ErrorLine, std::string(name) + ":  NULL Frame.image");
    return false;
  }
  // A flip rewrites the pixels in place, so every other holder would see its picture turn. A
  // NOREFC record is negative and passes.
  if (f->refcount > 1) {
    debug_at_errlvl(ErrorLevel::BugScreen, std::string(name) + ": illegal when refc>1");
    return false;
  }
  return true;
}

}  // namespace

void FRAME_FLIP_HORIZ(Frame* f) {
  if (!may_flip(f, "FRAME_FLIP_HORIZ")) return;
  // Image and mask are turned alike, or the transparency would no longer fit the picture.
  for (std::uint8_t* plane : {f->image, f->mask}) {
    if (!plane) continue;
    for (std::int32_t y = 0; y < f->h; y++) {
      std::uint8_t* row = row_of(plane, f, y);
      // Just the w bytes of the row are reversed, so a view leaves the rest of its base's row
      // alone.
      std::reverse(row, row + f->w);
    }
  }
}

void FRAME_FLIP_VERT(Frame* f) {
  if (!may_flip(f, "FRAME_FLIP_VERT")) return;
  for (std::uint8_t* plane : {f->image, f->mask}) {
    if (!plane) continue;
    // Rows are swapped in pairs from the outside in: with a height of 5, rows 0 and 4, then 1 and
    // 3, while row 2 stays.
    for (std::int32_t y = 0; y < f->h / 2; y++)
      std::swap_ranges(row_of(plane, f, y), row_of(plane, f, y) + f->w, row_of(plane, f, f->h - 1 - y));
  }
}

// Copies a single Frame, even from an array, into pixels of its own, so the result can be changed
// without touching src. The caller gets the one reference.
Frame* FRAME_DUPLICATE(Frame* src, bool clr, bool addmask) {
  if (!src) return nullptr;
  if (src->surf) {
    if (clr || addmask) {
      debug_at_errlvl(ErrorLevel::BugScreen, "FRAME_DUPLICATE: clr/addmask unimplemented for Surfaces");
      return nullptr;
    }
    SurfacePtr copy(surface_duplicate(src->surf));
    if (!copy) return nullptr;
    // The new Frame takes its own reference, and the one held by copy goes at the end of the
    // scope, which also frees the Surface if no Frame could be made.
    Frame* f = frame_with_surface(copy.get());
    if (f) f->offset = src->offset;
    return f;
  }
  // A Frame without pixels of its own gives a cleared copy.
  Frame* f = frame_new(src->w, src->h, 1, clr || !src->image, src->mask != nullptr);
  if (!f) return nullptr;
  f->offset = src->offset;
  f->frameid = src->frameid;
  f->defpal = src->defpal;
  if (!clr && src->image)
    for (std::int32_t y = 0; y < src->h; y++) {
      // The pitches may differ, as when src is a view and the copy is packed to its width, so one
      // memcpy of the whole plane would not do.
      std::memcpy(row_of(f->image, f, y), row_of(src->image, src, y), std::size_t(src->w));
      if (src->mask) std::memcpy(row_of(f->mask, f, y), row_of(src->mask, src, y), std::size_t(src->w));
    }
  if (addmask) FRAME_ADD_MASK(f, clr);
  return f;
}

// Smoothing in 32-bit colour needs real colours, so src is first converted through pal. Otherwise
// the work is done on the 8-bit indices through a temporary Surface laid over src's pixels, and
// pal is not used. The result is a new Frame for the caller to unload.
Frame* FRAME_ROTOZOOM(Frame* src, const Palette16* pal, double angle, double zoomx, double zoomy,
                      std::int32_t smooth) {
  if (!src) return nullptr;
  const bool colour32 = using_32bit_color();
  Surface tmp;
  // The converted picture, when one is made, is this routine's own.
  SurfacePtr converted;
  Surface* surf = nullptr;
  if (smooth >= 1 && colour32) {
    converted.reset(frame_to_surface32(src, library_master_palette(), pal));
    surf = converted.get();
  } else if (temporary_surface_of(src, tmp)) {
    surf = &tmp;
  }
  SurfacePtr result;
  if (surf) {
    // This route only scales and takes no account of angle. The floor of 1 keeps a tiny zoom from
    // giving an empty picture: a width of 10 at 0.02 comes to 0.2 and is raised to 1.
    if (smooth == 2 && colour32)
      result.reset(surface_scale(surf, round_to_int(std::max(1.0, surf->width * zoomx)),
                                 round_to_int(std::max(1.0, surf->height * zoomy))));
    else
      result.reset(rotozoom_surface(surf, angle, zoomx, zoomy, smooth));
  }
  if (!result) {
    debug_at_errlvl(ErrorLevel::BugScreen, "FRAME_ROTOZOOM: rotozoom returned NULL");
    return nullptr;
  }
  return frame_with_surface(result.get());
}

Frame* frame_scale(Frame* src, std::int32_t w, std::int32_t h, const RGBcolor* masterpal, const Palette16* pal) {
  if (!src) return nullptr;
  // Either branch yields a reference of this routine's own, so SurfacePtr can release both in the
  // same way. The palettes matter only for a src without a Surface.
  SurfacePtr surf(src->surf ? gfx_surfaceReference(src->surf) : frame_to_surface32(src, masterpal, pal));
  if (!surf) return nullptr;
  SurfacePtr scaled(surface_scale(surf.get(), w, h));
  if (!scaled) return nullptr;
  return frame_with_surface(scaled.get());
}

// Resizes the canvas and not the picture: each element is drawn unscaled at shiftx, shifty on a
// background of bgcol. src must be the head of its array, because the loop indexes arraylen
// elements from it.
Frame* frame_resized(Frame* src, std::int32_t w, std::int32_t h, std::int32_t shiftx, std::int32_t shifty,
                     std::int32_t bgcol) {
  if (!src) return nullptr;
  const bool surf32 = is_32bit_frame(src);
  Frame* out = frame_new(w, h, src->arraylen, false, src->mask && !surf32, surf32);
  if (!out) return nullptr;
  // Drawing makes each new Frame the clip Frame; the caller's stays.
  ClipState saved = get_cliprect();
  DrawOptions opts = draw_options_for_scale(1);
  opts.write_mask = true;
  for (std::int32_t i = 0; i < src->arraylen; i++) {
    // frame_clear also zeroes the mask, so in a masked Frame the area that the old picture doesn't
    // cover ends up transparent.
    frame_clear(&out[i], bgcol);
    FRAME_DRAW(&src[i], library_master_palette(), nullptr, shiftx, shifty, false, &out[i], opts);
    out[i].frameid = src[i].frameid;
  }
  get_cliprect() = saved;
  return out;
}

void REMAP_TO_PALETTE(Frame* f, const Palette16* pal) {
  if (!f || !f->image) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "REMAP_TO_PALETTE:  NULL Frame.image");
    return;
  }
  if (!pal) return;
  // Only pixels inside f's clip rectangle are remapped, with both ends included. The change is
  // made in place, so a second call would map the already mapped indices again.
  const ClipState& c = get_cliprect(f);
  for (std::int32_t y = c.top; y <= c.bottom; y++) {
    std::uint8_t* row = row_of(f->image, f, y);
    for (std::int32_t x = c.left; x <= c.right; x++) row[x] = pal->col[row[x]];
  }
}

// If the load gives null, the other overload returns early and f stays unchanged.
void REMAP_TO_PALETTE(Frame* f, std::int32_t palnum) {
  Palette16* pal = palette16_load(palnum, -2, 0, true);
  REMAP_TO_PALETTE(f, pal);
  palette16_unload(&pal);
}
