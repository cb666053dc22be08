// Rectangle outlines, backgrounds and the progress band.
#include <algorithm>
#include <climits>

#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/primitives_private.h"
#include "graphics/draw/relpos.h"
#include "graphics/draw/surface.h"

namespace {

struct WideBox {
  std::int64_t x, y, w, h;
};

// Sizes resolved against the Frame (object size 0), then positions against
// the Frame and the resolved size; a negative size becomes positive and
// moves the position so that the same rows or columns are covered, summed
// wide: a box at the ends of the range may reach beyond them.
WideBox resolve_box(const Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  w = relative_pos(w, f->w, 0);
  h = relative_pos(h, f->h, 0);
  WideBox b{relative_pos(x, f->w, w), relative_pos(y, f->h, h), w, h};
  flip_negative_size(b.x, b.y, b.w, b.h);
  return b;
}

// One edge of an outline. Those that the 32-bit range holds are drawn as
// given; a wider one is first cut to a span no page reaches beyond, whose
// ends carry no alignment codes.
void outline_edge(Frame* f, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int32_t c) {
  constexpr std::int64_t kLo = INT32_MIN, kHi = INT32_MAX, kFar = std::int64_t{1} << 30;
  auto fits = [](std::int64_t v) { return v >= kLo && v <= kHi; };
  if (!(fits(x) && fits(w) && fits(x + w))) {
    const std::int64_t from = std::max(x, -kFar), to = std::min(x + w, kFar);
    if (from >= to) return;
    x = from;
    w = to - from;
  }
  if (!(fits(y) && fits(h) && fits(y + h))) {
    const std::int64_t from = std::max(y, -kFar), to = std::min(y + h, kFar);
    if (from >= to) return;
    y = from;
    h = to - from;
  }
  frame_rectangle(f, std::int32_t(x), std::int32_t(y), std::int32_t(w), std::int32_t(h), c);
}

bool is_32bit(const Frame* f) { return f->surf && f->surf->format != SF_8bit; }

ProgressTextArea g_progress;

}  // namespace

void draw_box_outline(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t c,
                      std::int32_t thickness) {
  if (!f) return;
  const auto [bx, by, bw, bh] = resolve_box(f, x, y, w, h);
  if (bw == 0 || bh == 0) return;
  const std::int64_t tw = std::min<std::int64_t>(thickness, bw), th = std::min<std::int64_t>(thickness, bh);
  outline_edge(f, bx, by, bw, th, c);
  if (th < bh) outline_edge(f, bx, by + bh - th, bw, th, c);
  outline_edge(f, bx, by, tw, bh, c);
  if (tw < bw) outline_edge(f, bx + bw - tw, by, tw, bh, c);
}

void draw_rect_outline_pixels(Frame* f, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                              std::int32_t c) {
  if (!f) return;
  const GraphicsHooks& hooks = graphics_hooks();
  if (c == -1) c = hooks.uilook(13);
  std::int32_t c2 = hooks.uilook(0);
  std::uint32_t colours[3] = {0, std::uint32_t(c), std::uint32_t(c2)};
  if (is_32bit(f)) {
    colours[1] = master_colour(c);
    colours[2] = master_colour(c2);
  }
  // Boxes beyond the 32-bit range are taken as its wrapped sums.
  const WideBox b = resolve_box(f, x, y, w, h);
  x = std::int32_t(std::uint32_t(b.x));
  y = std::int32_t(std::uint32_t(b.y));
  w = std::int32_t(std::uint32_t(b.w));
  h = std::int32_t(std::uint32_t(b.h));
  std::int64_t tick = hooks.tick_counter();
  auto dot = [&](std::int32_t px, std::int32_t py, std::int32_t i) {
    std::int64_t k = std::int64_t(x) + y + i + tick;
    int phase = int(((k % 3) + 3) % 3);
    if (phase) PUTPIXEL(f, px, py, colours[phase]);
  };
  for (std::int32_t i = 0; i <= std::max(h - 1, 0); i++) {
    dot(x, y + i, i);
    if (w != 0) dot(x + w - 1, y + i, i);
  }
  for (std::int32_t i = 0; i <= std::max(w - 1, 0); i++) {
    dot(x + i, y, i);
    if (h != 0) dot(x + i, y + h - 1, i);
  }
}

void draw_background(Frame* f, std::int32_t c, std::int32_t counter, std::int32_t x, std::int32_t y, std::int32_t w,
                     std::int32_t h) {
  if (!f) return;
  w = relative_pos(w, f->w, 0);
  h = relative_pos(h, f->h, 0);
  x = relative_pos(x, f->w, w);
  y = relative_pos(y, f->h, h);
  if (c >= 0) {
    frame_rectangle(f, x, y, w, h, c);
    return;
  }
  const GraphicsHooks& hooks = graphics_hooks();
  frame_rectangle(f, x, y, w, h, hooks.uilook(0));
  fuzzyrect(f, x, y, w, h, hooks.uilook(2), 25, false, 3, c == -1 ? counter / 4 : 0);
}

const ProgressTextArea& progress_text_area() { return g_progress; }
void reset_progress_text_area() { g_progress = ProgressTextArea{}; }

void clear_page_band(std::int32_t top, std::int32_t bottom) {
  Frame* page = current_page_frame();
  if (!page) return;
  std::int32_t background = graphics_hooks().uilook(0);
  g_progress.left_margin = 4;
  g_progress.text_x = 4;
  g_progress.text_y = top + 4;
  g_progress.band_top = top;
  g_progress.band_height = page->h - top - bottom;
  g_progress.background = background;
  Frame* band = frame_new_view(page, 0, top, page->w, page->h - top - bottom);
  frame_clear(band, background);
  frame_unload(&band);
}
