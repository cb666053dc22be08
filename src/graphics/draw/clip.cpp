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


// Products of two 33-bit line lengths.
__extension__ typedef __int128 Wide;

// The steps i of 0..count whose coordinate start + step * i lies within
// lo..hi, as first and last; first > last when none does.
std::pair<std::int64_t, std::int64_t> steps_within(std::int64_t start, int step, std::int64_t lo, std::int64_t hi,
                                                   std::int64_t count) {
  std::int64_t first = 0, last = count;
  if (step > 0) {
    first = std::max(first, lo - start);
    last = std::min(last, hi - start);
  } else if (step < 0) {
    first = std::max(first, start - hi);
    last = std::min(last, start - lo);
  } else if (start < lo || start > hi) {
    return {1, 0};
  }
  return {first, last};
}

// How many minor steps the line has taken after i major ones: the error term
// starts at -major, gains 2 * minor a step and drops by 2 * major at every
// minor step, staying within -2 * major + 1..0.
std::int64_t minor_steps(std::int64_t major, std::int64_t minor, std::int64_t i) {
  if (major == 0) return 0;
  const Wide n = 2 * Wide(minor) * i - major, d = 2 * Wide(major);
  return std::int64_t(n >= 0 ? (n + d - 1) / d : -((-n) / d));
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
  // Only the points whose major coordinate lies inside the clip rectangle
  // are walked; the walk starts in the state that stepping from the first
  // end point would have reached there.
  const auto [first, last] = x_major ? steps_within(x1, sx, clip.left, clip.right, major)
                                     : steps_within(y1, sy, clip.top, clip.bottom, major);
  if (first > last) return;
  const std::int64_t taken = minor_steps(major, minor, first);
  std::int64_t err = std::int64_t(-Wide(major) + 2 * Wide(minor) * first - 2 * Wide(major) * taken);
  std::int64_t x = x1 + sx * (x_major ? first : taken), y = y1 + sy * (x_major ? taken : first);
  std::int32_t dash = 0;
  std::uint32_t colour32 = master_colour(c);
  for (std::int64_t i = first; i <= last; i++) {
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
