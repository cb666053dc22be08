// The per-thread clip rectangle, single pixels and lines.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"

namespace {

thread_local ClipState t_clip{};

// Upper bound last, so that an empty Frame (w 0) gets right -1 and an empty
// rectangle.
std::int32_t limit(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

}  // namespace

void reset_cliprect() { t_clip = ClipState{}; }

ClipState& get_cliprect(Frame* f) {
  if (f && f != t_clip.frame) {
    t_clip.frame = f;
    t_clip.left = 0;
    t_clip.top = 0;
    t_clip.right = f->w - 1;
    t_clip.bottom = f->h - 1;
  }
  return t_clip;
}

void setclip(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, Frame* f) {
  if (!f) f = t_clip.frame;
  if (!f) {
    report_engine_bug("Trying to setclip with no Frame");
    return;
  }
  ClipState& c = get_cliprect(f);
  c.left = limit(left, 0, f->w);
  c.top = limit(top, 0, f->h);
  c.right = limit(right, 0, f->w - 1);
  c.bottom = limit(bottom, 0, f->h - 1);
}

bool shrinkclip(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, Frame* f) {
  if (!f) f = t_clip.frame;
  if (!f) return false;
  ClipState& c = get_cliprect(f);
  c.left = limit(std::max(c.left, left), 0, f->w);
  c.top = limit(std::max(c.top, top), 0, f->h);
  c.right = limit(std::min(c.right, right), 0, f->w - 1);
  c.bottom = limit(std::min(c.bottom, bottom), 0, f->h - 1);
  return c.left <= c.right && c.top <= c.bottom;
}

void PUTPIXEL(Frame* f, std::int32_t x, std::int32_t y, std::uint32_t c) {
  if (!f || x < 0 || y < 0 || x >= f->w || y >= f->h) return;
  if (f->surf) {
    if (f->surf->format == SF_8bit) {
      debug_at_errlvl(ErrorLevel::ErrorScreen, "PUTPIXEL: surf isn't 32bit");
      return;
    }
    f->surf->pixels32()[std::size_t(y) * f->surf->pitch + x] = rgbcolor_from_value(c);
  } else if (f->image) {
    f->image[std::size_t(y) * f->pitch + x] = std::uint8_t(c);
  } else {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "PUTPIXEL: NULL image and surface");
  }
}

void DRAWLINE(Frame* f, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t c,
              std::int32_t dash_cycle, std::int32_t dash_len) {
  if (!f) return;
  ClipState& clip = get_cliprect(f);
  if (f->surf) {
    if (f->surf->format == SF_8bit) {
      debug_at_errlvl(ErrorLevel::ErrorScreen, "DRAWLINE: surf not 32bit");
      return;
    }
    if (f->surf->pitch != f->pitch) {
      debug_at_errlvl(ErrorLevel::ErrorScreen, "DRAWLINE: mismatched pitch");
      return;
    }
  } else if (!f->image) {
    report_engine_bug("drawline: bad Frame");
    return;
  }
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // Widened: end points may lie anywhere in the 32-bit range.
  std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
  int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  int sy = y1 < y2 ? 1 : 0;
  dx = std::llabs(dx);
  bool x_major = dy < dx;
  std::int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  std::int64_t err = -major, x = x1, y = y1;
  std::int32_t dash = 0;
  std::uint32_t colour32 = master_colour(c);
  for (std::int64_t i = 0; i <= major; i++) {
    if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom) {
      if (dash_cycle == 0 || dash < dash_len) {
        if (f->surf)
          f->surf->pixels32()[std::size_t(y) * f->surf->pitch + std::size_t(x)] = rgbcolor_from_value(colour32);
        else
          f->image[std::size_t(y) * f->pitch + std::size_t(x)] = std::uint8_t(c);
      }
      if (dash_cycle != 0 && ++dash >= dash_cycle) dash = 0;
    }
    err += 2 * minor;
    if (err > 0) {
      err -= 2 * major;
      if (x_major)
        y += sy;
      else
        x += sx;
    }
    if (x_major)
      x += sx;
    else
      y += sy;
  }
}

void drawline_page(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t c,
                   std::int32_t page, std::int32_t dash_cycle, std::int32_t dash_len) {
  DRAWLINE(graphics_hooks().page_frame(page), x1, y1, x2, y2, c, dash_cycle, dash_len);
}
