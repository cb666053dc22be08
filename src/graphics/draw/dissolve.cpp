// The dissolve styles 0 to 11: a copy of the sprite with pixels erased
// (mask 0) or moved, for tick t of tlength.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/messages.h"
#include "core/random.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxmath.h"

namespace {

// What every effect works from; f is t / tlength, from 0 to 1. The accessors check no bounds, so
// each effect must keep x and y inside the picture itself.
struct Work {
  Frame* d;  // the copy, with a mask
  std::int32_t w, h, pitch;
  std::int32_t t, tlength;
  double f;

  std::uint8_t* img(std::int32_t x, std::int32_t y) const { return d->image + std::ptrdiff_t(y) * pitch + x; }
  std::uint8_t* msk(std::int32_t x, std::int32_t y) const { return d->mask + std::ptrdiff_t(y) * pitch + x; }
  void erase(std::int32_t x, std::int32_t y) const { *msk(x, y) = 0; }
  void erase_row(std::int32_t y) const { std::memset(msk(0, y), 0, std::size_t(w)); }
  // memmove, since sink_into_ground copies a row onto itself while its shift is still 0.
  void copy_row(std::int32_t from, std::int32_t to) const {
    std::memmove(img(0, to), img(0, from), std::size_t(w));
    std::memmove(msk(0, to), msk(0, from), std::size_t(w));
  }
  void copy_pixel(std::int32_t x, std::int32_t from, std::int32_t to) const {
    *img(x, to) = *img(x, from);
    *msk(x, to) = *msk(x, from);
  }
};

// The same pixels stay erased as t grows: the generator's sequence depends
// only on tlength and the width, and the cutoff rises with t.
void random_scatter(const Work& k) {
  std::uint32_t state = std::uint32_t(k.tlength) * std::uint32_t(k.w);
  // state >> 12 is a 20-bit number, 0..1048575. At t = tlength the cutoff lies above that range
  // and every pixel goes; tick 5 of 10 gives 551882, about 53% of them.
  const std::int64_t cutoff = round_to_int(k.t * 1048576.0 / (k.tlength - 0.5));
  for (std::int32_t y = 0; y < k.h; y++)
    for (std::int32_t x = 0; x < k.w; x++) {
      state = state * 1103515245u + 12345u;
      if ((state >> 12) < cutoff) k.erase(x, y);
    }
}

// The pixels with x + y even go in the first half, the odd ones after.
void crossfade(const Work& k) {
  const double area = double(k.w) * k.h;
  // Each half sweeps the whole area once, row by row. For 10 by 10 pixels and tlength 20, tick 5
  // gives n = 50, the even pixels of the first five rows; tick 15 has all even pixels gone and the
  // odd ones of those rows.
  double n = area * 2 * k.t / k.tlength;
  int parity = 0;
  if (k.t > k.tlength / 2.0) {
    for (std::int32_t y = 0; y < k.h; y++)
      for (std::int32_t x = 0; x < k.w; x++)
        if ((x + y) % 2 == 0) k.erase(x, y);
    n = (k.t - k.tlength / 2.0) * area * 2 / k.tlength;
    parity = 1;
  }
  const std::int64_t count = std::clamp<std::int64_t>(round_to_int(n), 1, std::int64_t(k.w) * k.h);
  for (std::int64_t i = 0; i < count; i++) {
    std::int32_t x = std::int32_t(i % k.w), y = std::int32_t(i / k.w);
    if ((x + y) % 2 == parity) k.erase(x, y);
  }
}

void diagonal_vanish(const Work& k) {
  const std::int64_t n = round_to_int(k.t * k.w * 2.0 / k.tlength);
  for (std::int32_t y = 0; y < k.h && y <= n; y++)
    for (std::int32_t x = 0; x < k.w && x + y <= n; x++) k.erase(x, y);
}

void sink_into_ground(const Work& k) {
  const std::int32_t n = round_to_int(double(k.t) * k.h / k.tlength);
  // Bottom-up, because each row is read from n rows above and must not have been overwritten yet.
  // With h = 40 at a quarter of the time n is 10: row 39 takes row 29, and rows 0..9 are erased.
  for (std::int32_t y = k.h - 1; y >= 0; y--) {
    if (y < n)
      k.erase_row(y);
    else
      k.copy_row(y - n, y);
  }
}

void squash(const Work& k) {
  // Rows only move down, so going bottom-up leaves row y untouched until its turn. At f = 0.5 and
  // h = 40, row 0 lands on 20 and row 10 on 25. Where several rows share a target, the topmost one
  // is written last and stays.
  for (std::int32_t y = k.h - 1; y >= 0; y--) {
    std::int32_t r = std::clamp(round_to_int(y * (1 - k.f) + k.f * k.h), 0, k.h - 1);
    if (r > y) {
      k.copy_row(y, r);
      k.erase_row(y);
    }
  }
}

// Each column fills from the bottom: a pixel falls to the column's fill
// level (in 1/256 pixels), which rises fast for low rows early on.
void melt(const Work& k) {
  auto* level = static_cast<std::int32_t*>(std::calloc(std::size_t(k.w) + 2, sizeof(std::int32_t)));
  auto* speed = static_cast<std::int32_t*>(std::malloc(std::size_t(k.h) * sizeof(std::int32_t)));
  if (!level || !speed) debug_at_errlvl(ErrorLevel::ErrorScreen, "FRAME_DISSOLVED: out of memory");
  if (level && speed) {
    // 256 means a full pixel of height for each pixel that falls, less means they pile up on each
    // other. Entry 0 is 256 at f = 0 and 0 at f = 1.
    for (std::int32_t y = 0; y < k.h; y++)
      speed[y] = round_to_int(256 * std::exp(-std::exp(double(y) / k.h * 6 + k.f * 10 - 8)));
    std::int32_t* lv = level + 1;  // lv[-1] .. lv[w]
    for (std::int32_t y = k.h - 1; y >= 0; y--) {
      for (std::int32_t x = 0; x < k.w; x++) {
        std::uint8_t pixel = *k.img(x, y), opaque = *k.msk(x, y);
        // Erased before the write below, since the pixel may land where it already is. The level
        // grows by at most 256 a row, so the target is never above y and no unread pixel is lost.
        k.erase(x, y);
        std::int32_t filled = std::clamp(lv[x] >> 8, 0, k.h - 1);
        std::int32_t to = k.h - 1 - filled;
        *k.img(x, to) = pixel;
        *k.msk(x, to) = opaque;
        // A transparent pixel raises the level too, but by the speed of its source row instead of
        // that of the fill height.
        lv[x] += opaque ? speed[filled] : speed[y];
      }
      // The spare cells repeat the edge columns, so the smoothing needs no special case there.
      // Every third column, shifted by one each row, is averaged with its neighbours: levels 0,
      // 256, 0 turn the middle one into 128.
      lv[-1] = lv[0];
      lv[k.w] = lv[k.w - 1];
      for (std::int32_t x = y % 3; x < k.w; x += 3) lv[x] = lv[x - 1] / 4 + lv[x] / 2 + lv[x + 1] / 4;
    }
  }
  std::free(level);
  std::free(speed);
}

void vapourise(const Work& k) {
  const std::int32_t n = round_to_int(k.f * (k.h - 1));
  const std::int32_t m = std::max(round_to_int(double(k.h) / k.tlength), 1);
  for (std::int32_t x = 0; x < k.w; x++) {
    std::int32_t r = random_int_below(m + 5);
    std::int32_t rise = -2;
    // The count starts at -2, so the first two steps add no height; the cap ends the loop whatever
    // is drawn.
    for (int draws = 0; draws < 10000 && random_unit() >= 0.3; draws++) rise++;
    rise = std::max(rise, 0);
    // The r rows starting at b are shown starting at a, and the other rows down to n are erased.
    // With n = 20, r = 4 and rise = 3, rows 17..20 appear at 14..17. As b is never less than a,
    // the top-down loop reads only rows it hasn't changed yet.
    const std::int32_t a = std::max(n - rise - r + 1, 0), b = std::max(n - r + 1, 0);
    for (std::int32_t y = 0; y <= n; y++) {
      std::int32_t from = b + (y - a);
      if (y >= a && y < a + r && from < k.h)
        k.copy_pixel(x, from, y);
      else
        k.erase(x, y);
    }
  }
}

void phase_out(const Work& k) {
  const std::int32_t n = round_to_int(k.f * (k.h - 2) + 1);
  for (std::int32_t y = 0; y <= n - 2 && y < k.h; y++) k.erase_row(y);
  // A picture one row high can round n up to 1, past its only row.
  if (n >= k.h) return;
  const std::int32_t streak_top = std::max(n - 10, 0);
  for (std::int32_t x = 0; x < k.w; x++) {
    if (!*k.msk(x, n)) continue;
    const std::uint8_t c = *k.img(x, n);
    // Row n - 1 is read now because the streak below overwrites it. With n = 30 its colour fills
    // rows 9..19, above row n's own colour in rows 20..30.
    const bool above = n >= 1 && *k.msk(x, n - 1);
    const std::uint8_t c_above = n >= 1 ? *k.img(x, n - 1) : 0;
    for (std::int32_t y = n; y >= streak_top; y--) *k.img(x, y) = c, *k.msk(x, y) = 1;
    if (above)
      for (std::int32_t y = streak_top - 1; y >= streak_top - 11 && y >= 0; y--) *k.img(x, y) = c_above, *k.msk(x, y) = 1;
  }
}

// Squeeze (8), Shrink (9) and Shrink to Center (11) write every source pixel
// into the cleared copy at its place in the shrunken picture.
void shrink(const Work& k, Frame* src, std::int32_t style) {
  // Without a mask the pixels serve as their own, so colour 0 stays transparent.
  const std::uint8_t* smask = src->mask ? src->mask : src->image;
  const double f = k.f;
  for (std::int32_t y = 0; y < k.h; y++) {
    std::int32_t ty = y;
    if (style == 9) ty = round_to_int(f * (k.h - 1) + (1 - f) * y);
    if (style == 11) ty = round_to_int(f * (k.h - 1) * 0.5 + (1 - f) * y);
    for (std::int32_t x = 0; x < k.w; x++) {
      // With w = 41 and f = 0.5, columns 0..40 land on 10..30. Source pixels that share a place
      // overwrite each other, mask included, and the last one read stays.
      std::int32_t tx = round_to_int(f * (k.w - 1) * 0.5 + (1 - f) * x);
      std::ptrdiff_t from = std::ptrdiff_t(y) * src->pitch + x;
      *k.img(tx, ty) = src->image[from];
      *k.msk(tx, ty) = smask[from];
    }
  }
}

// Runs of hidden ticks that grow longer and more frequent toward the end.
bool flicker_hidden(const Work& k) {
  // Replays the ticks from 0, so the answer depends only on t and tlength. Once v exceeds the
  // period, u jumps ahead, and a t that it jumps over is hidden. With tlength 100, v first passes
  // the period at u = 14 (63 against 55); u becomes 15, so tick 14 is hidden and tick 15 is shown.
  std::int64_t u = 0, v = 0;
  while (u <= k.t) {
    std::int64_t period = std::max(round_to_int(60 - 35.0 * u / k.tlength), 1);
    v += round_to_int(60.0 * u / k.tlength);
    if (period < v) {
      u += v / period;
      v %= 100;
      if (u > k.t) return true;
    }
    u++;
  }
  return false;
}

}  // namespace

Frame* FRAME_DISSOLVED(Frame* src, std::int32_t tlength, std::int32_t t, std::int32_t style) {
  if (!src || !src->image) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "FRAME_DISSOLVED:  NULL Frame.image");
    return nullptr;
  }
  if (t > tlength) return FRAME_DUPLICATE(src, true);
  if (t <= 0) return FRAME_DUPLICATE(src);
  return frame_dissolved(src, tlength, t, style);
}

// Unlike FRAME_DISSOLVED, this runs the effect at the end ticks too: a t past tlength is drawn as
// f = 1, not replaced by a cleared copy.
Frame* frame_dissolved(Frame* src, std::int32_t tlength, std::int32_t t, std::int32_t style) {
  if (!src || !src->image) return nullptr;
  // Ticks outside 0..tlength would move pixels outside the picture.
  tlength = std::max(tlength, 1);
  t = std::clamp(t, 0, tlength);
  const bool cleared = style == 8 || style == 9 || style == 11;
  Frame* d = FRAME_DUPLICATE(src, cleared, true);
  // The effects write to the mask without testing for it, so a copy that has none is given up
  // here.
  if (!d || !d->mask) {
    frame_unload(&d);
    return nullptr;
  }
  Work k{d, d->w, d->h, d->pitch, t, tlength, double(t) / tlength};
  switch (style) {
    case 0: random_scatter(k); break;
    case 1: crossfade(k); break;
    case 2: diagonal_vanish(k); break;
    case 3: sink_into_ground(k); break;
    case 4: squash(k); break;
    case 5: melt(k); break;
    case 6: vapourise(k); break;
    case 7: phase_out(k); break;
    case 8:
    case 9:
    case 11: shrink(k, src, style); break;
    case 10:
      if (flicker_hidden(k)) frame_clear(d, 0);
      break;
    default:
      debug_at_errlvl(ErrorLevel::DebugLine, "frame_dissolved: unsupported effect " + std::to_string(style));
      break;
  }
  return d;
}
