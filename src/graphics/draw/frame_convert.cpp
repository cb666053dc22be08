// Frames and 32-bit Surfaces: wrapping, converting, and filling a Frame.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"

Frame* frame_with_surface(Surface* surf) {
  Frame* f = frame_new(1, 1, 1, false, false, false, true);
  if (!f) return nullptr;
  f->surf = gfx_surfaceReference(surf);
  if (surf) {
    f->w = surf->width;
    f->h = surf->height;
    f->pitch = surf->pitch;
  }
  return f;
}

Surface* frame_to_surface32(Frame* f, const RGBcolor* masterpal, const Palette16* pal) {
  if (!f) return nullptr;
  if (f->surf) {
    debug_at_errlvl(ErrorLevel::DebugLine, "frame_to_surface32 called on a Surface-backed Frame");
    if (f->surf->format == SF_8bit) {
      report_engine_bug("Converting Frame w/ 8bit Surface to 32bit Surface unimplemented");
      return nullptr;
    }
    return gfx_surfaceReference(f->surf);
  }
  Surface* made = nullptr;
  if (gfx_surfaceCreate(f->w, f->h, SF_32bit, 2, &made) != 0) return nullptr;
  SurfacePtr surf(made);
  FramePtr wrapper(frame_with_surface(surf.get()));
  if (!wrapper) return nullptr;
  // Masked-out pixels keep the new Surface's 0, which is fully transparent.
  bool masked = f->mask != nullptr;
  DrawOptions opts = draw_options_for_scale(1);
  opts.write_mask = masked;
  // Drawing makes the wrapper the clip Frame; the caller's stays.
  ClipState saved = get_cliprect();
  FRAME_DRAW(f, masterpal, pal, 0, 0, masked, wrapper.get(), opts);
  get_cliprect() = saved;
  return surf.release();
}

void FRAME_CONVERT_TO_32BIT(Frame* f, const RGBcolor* masterpal, const Palette16* pal) {
  if (!f) return;
  if (f->flags & FRAME_CACHED) {
    debug_at_errlvl(ErrorLevel::BugScreen, "FRAME_CONVERT_TO_32BIT: refusing to clobber cached Frame");
    return;
  }
  Surface* surf = frame_to_surface32(f, masterpal, pal);
  // A failed conversion leaves the Frame as it was rather than without
  // pixels.
  if (!surf) return;
  if (f->surf) gfx_surfaceDestroy(&f->surf);
  f->surf = surf;
  // A view's pixels belong to its base.
  if (!(f->flags & FRAME_ISVIEW)) {
    std::free(f->image);
    std::free(f->mask);
  }
  f->image = f->mask = nullptr;
}

namespace {
// pitch * h bytes holding the w by h picture of src; rows are copied one by
// one because a view's last row ends before pitch * h bytes from its start.
std::uint8_t* copy_rows(const std::uint8_t* src, std::int32_t src_pitch, const Frame& f) {
  std::size_t bytes = std::size_t(f.pitch) * f.h;
  auto* out = static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
  if (out && src)
    for (std::int32_t y = 0; y < f.h; y++)
      std::memcpy(out + std::size_t(y) * f.pitch, src + std::size_t(y) * src_pitch, std::size_t(f.w));
  return out;
}

struct FreePixels {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using PixelsPtr = std::unique_ptr<std::uint8_t, FreePixels>;
}  // namespace

void frame_image_from_surface(Frame* f) {
  if (!f || !f->surf) return;
  if (!f->image) {
    Surface& s = *f->surf;
    PixelsPtr image(copy_rows(s.format == SF_8bit ? s.pixels : nullptr, s.pitch, *f));
    PixelsPtr mask(s.format == SF_8bit && s.mask ? copy_rows(s.mask, s.pitch, *f) : nullptr);
    // Without the copies the Frame keeps its Surface rather than lose its
    // picture.
    if (!image || (s.format == SF_8bit && s.mask && !mask)) {
      debug_at_errlvl(ErrorLevel::ErrorScreen, "Could not allocate sprite frames/surfaces");
      return;
    }
    f->image = image.release();
    f->mask = mask.release();
  }
  gfx_surfaceDestroy(&f->surf);
}

Frame* view_320x200() {
  Frame* page = current_page_frame();
  if (!page) return nullptr;
  return frame_new_view(page, round_to_int((page->w - 320) * 0.5), round_to_int((page->h - 200) * 0.5), 320, 200);
}

void frame_clear(Frame* f, std::int32_t colour) {
  if (!f) return;
  if (f->surf) {
    bool is8 = f->surf->format == SF_8bit;
    gfx_surfaceFill(is8 ? std::uint32_t(colour) : master_colour(colour), nullptr, f->surf);
    if (is8 && f->surf->mask)
      for (std::int32_t y = 0; y < f->surf->height; y++)
        std::memset(f->surf->mask + std::size_t(y) * f->surf->pitch, 0, std::size_t(f->surf->width));
    return;
  }
  // Row by row, so that a view clears only its own area of its base.
  for (std::int32_t y = 0; y < f->h; y++) {
    if (f->image) std::memset(f->image + std::size_t(y) * f->pitch, colour & 0xFF, std::size_t(f->w));
    if (f->mask) std::memset(f->mask + std::size_t(y) * f->pitch, 0, std::size_t(f->w));
  }
}
