// Filled, dithered and translucent rectangles and rectangle styles.
#include <algorithm>
#include <cstring>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/primitives_private.h"
#include "graphics/draw/relpos.h"
#include "graphics/draw/surface.h"

bool prepare_rect(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, PreparedRect& out) {
  // f must not be null. If it was not the clip Frame before, the clip rectangle is reset to its
  // whole area.
  ClipState& clip = get_cliprect(f);
  // Sizes are resolved before positions because an anchored position is shifted by the final size,
  // for example by half of it when centred.
  w = relative_pos(w, f->w, 0);
  h = relative_pos(h, f->h, 0);
  // Widened: plain coordinates may lie anywhere in the 32-bit range.
  std::int64_t rx = relative_pos(x, f->w, w), ry = relative_pos(y, f->h, h), rw = w, rh = h;
  // x 50 with w -10 becomes x 41 with w 10, covering columns 41 to 50.
  flip_negative_size(rx, ry, rw, rh);
  if (rx + rw - 1 > clip.right) rw = clip.right - rx + 1;
  if (ry + rh - 1 > clip.bottom) rh = clip.bottom - ry + 1;
  std::int64_t cut_left = 0, cut_top = 0;
  // With clip.left 0, x -5 and w 20 give cut_left 5, width 15 and x 0. The cut amount lets a
  // pattern continue as if the hidden part had been drawn.
  if (rx < clip.left) {
    cut_left = clip.left - rx;
    rw -= cut_left;
    rx = clip.left;
  }
  if (ry < clip.top) {
    cut_top = clip.top - ry;
    rh -= cut_top;
    ry = clip.top;
  }
  // A rectangle wholly outside the clip ends up here with a width or height of 0 or less.
  if (rw <= 0 || rh <= 0) return false;
  // What is left lies inside the clip rectangle; only the cut amounts can
  // still be large.
  out = PreparedRect{std::int32_t(rx), std::int32_t(ry), std::int32_t(rw), std::int32_t(rh),
                     std::int32_t(std::min<std::int64_t>(cut_left, INT32_MAX)),
                     std::int32_t(std::min<std::int64_t>(cut_top, INT32_MAX))};
  return true;
}

namespace {

// SurfaceRect corners are inclusive: x 10 with w 5 ends at 14.
SurfaceRect as_surface_rect(const PreparedRect& r) { return {r.x, r.y, r.x + r.w - 1, r.y + r.h - 1}; }

}  // namespace

void frame_rectangle(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t c) {
  if (!f) return;
  PreparedRect r;
  if (!prepare_rect(f, x, y, w, h, r)) return;
  if (f->surf) {
    SurfaceRect sr = as_surface_rect(r);
    // An 8-bit Surface takes the palette index itself, a 32-bit one the master colour behind it.
    gfx_surfaceFill(f->surf->format == SF_8bit ? std::uint32_t(c) : master_colour(c), &sr, f->surf);
  } else if (f->image) {
    for (std::int32_t row = 0; row < r.h; row++)
      std::memset(f->image + std::size_t(r.y + row) * f->pitch + r.x, c & 0xFF, std::size_t(r.w));
  }
}

void rectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t c, std::int32_t page) {
  frame_rectangle(graphics_hooks().page_frame(page), x, y, w, h, c);
}

namespace {

// Row steps of the stipple for fuzz factors 0 to 50 (100 - f above 50).
constexpr std::int32_t kFuzzRowStep[51] = {50, 46, 42, 38, 38, 40, 41, 39, 26, 38, 30, 36, 42, 31, 39, 38, 41,
                                           26, 27, 28, 40, 35, 35, 31, 39, 50, 41, 30, 29, 28, 45, 37, 24, 43,
                                           23, 42, 21, 28, 11, 16, 20, 22, 18, 17, 19, 32, 17, 16, 15, 14, 50};

}  // namespace

// Along a row an accumulator grows by the fuzz factor per cell, and a cell is drawn when it passes
// 100. Each row of cells starts shifted by a step from kFuzzRowStep. With factor 50, zoom 1 and no
// offset or cut, the first row draws columns 0, 2, 4 and the second 1, 3, 5: a chequer.
void fuzzyrect(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t c,
               std::int32_t fuzzfactor, bool stationary, std::int32_t zoom, std::int32_t offset) {
  if (!f) return;
  // The limits keep some cells drawn and some empty, even for factors of 0 or 100.
  std::int32_t fz = std::clamp(fuzzfactor, 1, 99);
  std::int32_t z = std::max(zoom, 1);
  PreparedRect r;
  if (!prepare_rect(f, x, y, w, h, r)) return;
  bool is32 = f->surf && f->surf->format != SF_8bit;
  std::uint8_t* rows8 = f->surf ? (is32 ? nullptr : f->surf->pixels) : f->image;
  if (!is32 && !rows8) {
    report_engine_bug("fuzzyrect: bad dest Frame");
    return;
  }
  std::int32_t pitch = f->surf ? f->surf->pitch : f->pitch;
  RGBcolor colour32 = rgbcolor_from_value(master_colour(c));

  // A stationary pattern is fixed to the Frame, so a moving rectangle slides over it. Otherwise
  // the pattern starts at the rectangle's own corner, and the cut amounts skip its hidden part.
  std::int64_t ox = stationary ? r.x : r.cut_left, oy = stationary ? r.y : r.cut_top;
  ox += offset;
  oy += offset;
  // Factors above 50 share the step of their mirror image: 70 uses entry 30, which is 45.
  std::int64_t g = kFuzzRowStep[fz <= 50 ? fz : 100 - fz];
  std::int64_t cx = ox % z, ry = oy % z;
  std::int64_t s = ((ox / z + 1) * fz + (oy / z + 1) * g) % 100;
  for (std::int32_t row = 0; row < r.h; row++) {
    // A start below fz means the accumulator has just wrapped on this cell. Putting the 100 back
    // makes the test below draw it.
    std::int64_t a = s < fz ? s + 100 : s;
    // s moves on only after zoom rows, and after this row has taken its start, so the rows of one
    // cell look alike.
    if (++ry >= z) {
      ry = 0;
      s = (s + g) % 100;
    }
    bool draw = a > 99;
    if (draw) a -= 100;
    std::int64_t cell_left = z - cx;
    std::size_t at = std::size_t(r.y + row) * pitch + r.x;
    for (std::int32_t col = 0; col < r.w; col++) {
      if (cell_left == 0) {
        cell_left = z;
        a += fz;
        draw = a >= 100;
        if (draw) a -= 100;
      }
      cell_left--;
      if (!draw) continue;
      if (is32)
        f->surf->pixels32()[at + col] = colour32;
      else
        rows8[at + col] = std::uint8_t(c);
    }
  }
}

void fuzzyrect_page(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t c, std::int32_t page,
                    std::int32_t fuzzfactor, bool stationary, std::int32_t zoom, std::int32_t offset) {
  fuzzyrect(graphics_hooks().page_frame(page), x, y, w, h, c, fuzzfactor, stationary, zoom, offset);
}

void TRANS_RECTANGLE(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     std::uint32_t rgbcolour, double opacity) {
  if (!f) return;
  PreparedRect r;
  if (!prepare_rect(f, x, y, w, h, r)) return;
  if (f->surf) {
    if (f->surf->format == SF_8bit) {
      debug_at_errlvl(ErrorLevel::BugScreen, "TRANS_RECTANGLE: 8-bit Surface backed Frame not supported");
      return;
    }
    SurfaceRect sr = as_surface_rect(r);
    gfx_surfaceFillAlpha(rgbcolour, opacity, &sr, f->surf);
    return;
  }
  if (!f->image) return;
  // Each index is mapped to the master colour nearest to its tinted colour,
  // and the rectangle is redrawn onto itself through that map.
  Palette16* tint = palette16_new(256);
  if (!tint) return;
  // Starts as the identity map, which the transform then tints.
  for (int i = 0; i < 256; i++) tint->col[i] = std::uint8_t(i);
  palette16_transform(tint, rgbcolour, opacity, 0, 1.0);
  // Drawing into the view can make it the thread's clip Frame. Restoring the saved state
  // afterwards brings back the caller's rectangle and leaves no pointer to the unloaded view.
  ClipState saved = get_cliprect();
  Frame* view = frame_new_view(f, r.x, r.y, r.w, r.h);
  if (view) FRAME_DRAW(view, library_master_palette(), tint, 0, 0, false, view, def_drawoptions);
  frame_unload(&view);
  get_cliprect() = saved;
  palette16_unload(&tint);
}

void draw_rect_style(Frame* f, XYPair pos, XYPair size, std::int32_t c, std::int32_t style, std::int32_t fuzzfactor,
                     bool fz_stationary, std::int32_t fz_zoom) {
  switch (style) {
    case 0:
      frame_rectangle(f, pos.x, pos.y, size.x, size.y, c);
      break;
    case 1:
      fuzzyrect(f, pos.x, pos.y, size.x, size.y, c, fuzzfactor, fz_stationary, fz_zoom, 0);
      break;
    case 3:
      // The mask drops the alpha byte, and a fuzzfactor of 50 becomes opacity 0.5.
      TRANS_RECTANGLE(f, pos.x, pos.y, size.x, size.y, master_colour(c) & 0xFFFFFF, fuzzfactor / 100.0);
      break;
    default:
      break;
  }
}
