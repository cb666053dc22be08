// Clipped 8-bit blits: plain, masked, palette-mapped and blended rows, and
// the integer-magnified form.
#include "graphics/blit.h"

#include <algorithm>
#include <cstring>

#include "core/messages.h"
#include "graphics/blit_private.h"
#include "graphics/colormatch.h"
#include "graphics/frame.h"
#include "graphics/surface.h"

// Draws clipped areas of one 8-bit picture onto another, at the same size through blitmvl or
// magnified through blitmvlscaled. Both turn their Frames into Picture8 views, refuse 32-bit ones
// with a message and quietly skip empty areas. blitmvl then takes one of three routes: blend_rows
// when blending has an effect, the block loops when there is no palette and the areas are apart in
// memory, and the scalar rows otherwise. A separate pass afterwards copies the mask, whichever
// route drew the pixels. The global blend_algorithm is read once per blend_rows call.
std::int32_t blend_algorithm = 0;

void reset_blend_algorithm() { blend_algorithm = 0; }

// A Surface takes precedence: once surf is set, the Frame's own image is not looked at, even if
// the Surface has no pixels. out may be filled in although the result is false, so callers must go
// by the result.
bool picture8_of(Frame* f, Picture8& out) {
  if (!f) return false;
  if (Surface* s = f->surf) {
    if (s->format != SF_8bit) return false;
    out = Picture8{s->pixels, s->mask, s->pitch, s->width, s->height};
    return s->pixels != nullptr;
  }
  out = Picture8{f->image, f->mask, f->pitch, f->w, f->h};
  return f->image != nullptr;
}

// A null Frame counts as not 32-bit, so the blits leave null to picture8_of, which ends the draw
// without a message.
bool is_32bit_frame(const Frame* f) { return f && f->surf && f->surf->format != SF_8bit; }

namespace {

using v32u8 = std::uint8_t __attribute__((vector_size(32)));
using v64u8 = std::uint8_t __attribute__((vector_size(64)));

// Row loops without a branch per pixel, a block of bytes at a time; a row's
// last, partial block is done again as the block ending at the row's end,
// which gives the same bytes since both operations are idempotent. Only for
// pictures that don't overlap. Built for AVX2 and AVX-512 too, used where
// the processor has them.
template <typename V>
inline void copy_block(const std::uint8_t* s, std::uint8_t* d) {
  V v;
  std::memcpy(&v, s, sizeof v);
  std::memcpy(d, &v, sizeof v);
}

// d = m ? s : d.
template <typename V>
inline void masked_block(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d) {
  V vs, vm, vd;
  std::memcpy(&vs, s, sizeof vs);
  std::memcpy(&vm, m, sizeof vm);
  std::memcpy(&vd, d, sizeof vd);
  // The comparison gives 0xFF in each byte whose mask is 0 and 0 elsewhere, so keep selects the
  // old destination bytes and ~keep the source bytes.
  V keep = (V)(vm == 0);
  vd = (vd & keep) | (vs & ~keep);
  std::memcpy(d, &vd, sizeof vd);
}

// Needs w to be at least one block, or w - n would be negative; the callers' width tests see to
// that. With w = 70 and 64-byte blocks it runs block(0) and then block(6), doing bytes 6 to 63
// twice.
template <typename V, typename Block>
inline void blocks_of_row(std::int32_t w, Block block) {
  constexpr std::int32_t n = sizeof(V);
  std::int32_t i = 0;
  for (; i + n <= w; i += n) block(i);
  if (i < w) block(w - n);
}

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void copy_rows(const std::uint8_t* s,
                                                                             std::ptrdiff_t spitch, std::uint8_t* d,
                                                                             std::ptrdiff_t dpitch, std::int32_t w,
                                                                             std::int32_t rows) {
  for (std::int32_t row = 0; row < rows; row++, s += spitch, d += dpitch) {
    if (w >= 64)
      blocks_of_row<v64u8>(w, [&](std::int32_t i) { copy_block<v64u8>(s + i, d + i); });
    else if (w >= 32)
      blocks_of_row<v32u8>(w, [&](std::int32_t i) { copy_block<v32u8>(s + i, d + i); });
    else
      std::memcpy(d, s, std::size_t(w));
  }
}

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void masked_rows(const std::uint8_t* s,
                                                                               const std::uint8_t* m,
                                                                               std::ptrdiff_t spitch, std::uint8_t* d,
                                                                               std::ptrdiff_t dpitch, std::int32_t w,
                                                                               std::int32_t rows) {
  for (std::int32_t row = 0; row < rows; row++, s += spitch, m += spitch, d += dpitch) {
    if (w >= 64) {
      blocks_of_row<v64u8>(w, [&](std::int32_t i) { masked_block<v64u8>(s + i, m + i, d + i); });
    } else if (w >= 32) {
      blocks_of_row<v32u8>(w, [&](std::int32_t i) { masked_block<v32u8>(s + i, m + i, d + i); });
    } else {
      for (std::int32_t i = 0; i < w; i++) d[i] = m[i] ? s[i] : d[i];
    }
  }
}

// The scalar forms, for a picture drawn onto (part of) itself.
void masked_row(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d, std::int32_t n) {
  for (std::int32_t i = 0; i < n; i++) d[i] = m[i] ? s[i] : d[i];
}

// Whether the bytes of two areas of rows may share memory.
bool areas_overlap(const std::uint8_t* a, std::ptrdiff_t apitch, const std::uint8_t* b, std::ptrdiff_t bpitch,
                   std::int32_t w, std::int32_t rows) {
  auto begin_a = reinterpret_cast<std::uintptr_t>(a), begin_b = reinterpret_cast<std::uintptr_t>(b);
  // The end is one past the last row's last byte, so the gaps between rows count too: at pitch
  // 320, 10 wide and 2 rows, an area spans 330 bytes, and one starting 20 bytes further right is
  // reported as overlapping.
  std::uintptr_t end_a = begin_a + std::uintptr_t(apitch) * (rows - 1) + w;
  std::uintptr_t end_b = begin_b + std::uintptr_t(bpitch) * (rows - 1) + w;
  return begin_a < end_b && begin_b < end_a;
}

void mapped_row(const std::uint8_t* s, std::uint8_t* d, std::int32_t n, const std::uint8_t* map) {
  for (std::int32_t i = 0; i < n; i++) d[i] = map[s[i]];
}

void masked_mapped_row(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d, std::int32_t n,
                       const std::uint8_t* map) {
  for (std::int32_t i = 0; i < n; i++) d[i] = m[i] ? map[s[i]] : d[i];
}

// Needed once carried error is added, which can push a channel below 0 or above 255 before it is
// narrowed to a byte.
int limit_byte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

struct BlendRows {
  const std::uint8_t* sp;  // source pixels at the area's first pixel
  const std::uint8_t* sm;  // its mask (the pixels themselves without one)
  std::int32_t spitch;
  std::uint8_t* dp;
  std::int32_t dpitch;
  std::int32_t w, rows, starty;
  bool trans;
  const Palette16* pal;
  int a, mode;
};

// Blended colours are mapped back to the master palette; the error of the
// match is carried (in part) to the next drawn pixel on every other pixel,
// so that neighbouring pixels of one blend can alternate between colours.
void blend_rows(const BlendRows& b) {
  const RGBcolor* master = library_master_palette();
  const int algo = blend_algorithm;
  int phase = 0;
  // The phase runs on across rows as though the source were walked without
  // skipping: an odd gap at the row end flips it by itself.
  const bool flip_at_row_end = ((b.spitch - b.w) & 1) == 0;
  for (std::int32_t row = 0; row < b.rows; row++) {
    const std::uint8_t* s = b.sp + std::ptrdiff_t(row) * b.spitch;
    const std::uint8_t* m = b.sm + std::ptrdiff_t(row) * b.spitch;
    std::uint8_t* d = b.dp + std::ptrdiff_t(row) * b.dpitch;
    const bool odd_row = ((b.starty + row) & 1) != 0;
    int er = 0, eg = 0, eb = 0;
    // The phase steps in the loop header so that transparent pixels and the algo 2 shortcut flip
    // it too. A transparent pixel also leaves the carried error waiting for the next drawn one.
    for (std::int32_t i = 0; i < b.w; i++, phase ^= 1) {
      if (b.trans && m[i] == 0) continue;
      RGBcolor dc = master[d[i]];
      // pal is applied before blending, since it turns the source byte into a master index, which
      // the destination byte already is.
      RGBcolor sc = master[b.pal ? b.pal->col[s[i]] : s[i]];
      int r = blend_channel(sc.r, dc.r, b.a, b.mode);
      int g = blend_channel(sc.g, dc.g, b.a, b.mode);
      int bl = blend_channel(sc.b, dc.b, b.a, b.mode);
      if (algo == 2) {
        d[i] = rgb_to_master_index_cached(RGBcolor{std::uint8_t(bl), std::uint8_t(g), std::uint8_t(r), 0});
        continue;
      }
      r = limit_byte(r + er);
      g = limit_byte(g + eg);
      bl = limit_byte(bl + eb);
      std::uint8_t index = rgb_to_master_index_cached(RGBcolor{std::uint8_t(bl), std::uint8_t(g), std::uint8_t(r), 0});
      er = eg = eb = 0;
      if (phase) {
        int weight = 1;
        // The share passed on is a quarter for algo 1, otherwise a half, or three quarters on odd
        // destination rows at an odd distance from the area's right edge. A channel 10 above its
        // match carries 2, 5 or 7, as the division truncates.
        if (algo != 1) weight = odd_row && ((b.w - 1 - i) & 1) ? 3 : 2;
        RGBcolor chosen = master[index];
        er = weight * (r - chosen.r) / 4;
        eg = weight * (g - chosen.g) / 4;
        eb = weight * (bl - chosen.b) / 4;
      }
      d[i] = index;
    }
    // With the w flips of the loop, this starts the next row on the opposite phase when the pitch
    // is even and on the same one when it is odd: w = 4 gives 5 flips at pitch 10, but 4 at pitch
    // 9.
    if (flip_at_row_end) phase ^= 1;
  }
}

}  // namespace

void blitmvl(Frame* src, Frame* dest, const Palette16* pal, std::int32_t srcoffset, std::int32_t startx,
             std::int32_t starty, std::int32_t endx, std::int32_t endy, bool trans, const DrawOptions* opts) {
  if (!opts) {
    debug_at_errlvl(ErrorLevel::BugScreen, "blitmvl: opts not optional!");
    return;
  }
  if (is_32bit_frame(src) || is_32bit_frame(dest)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "blitmvl[scaled]: 32bit sprite!");
    return;
  }
  Picture8 s, d;
  if (endy < starty || endx < startx || !picture8_of(src, s) || !picture8_of(dest, d)) return;
  const std::int32_t w = endx - startx + 1, rows = endy - starty + 1;
  const std::uint8_t* sp = s.pixels + srcoffset;
  // Without a mask the pixels stand in for it, which makes colour 0 the transparent one.
  const std::uint8_t* sm = (s.mask ? s.mask : s.pixels) + srcoffset;
  std::uint8_t* dp = d.pixels + std::ptrdiff_t(starty) * d.pitch + startx;

  if (opts->with_blending && (opts->opacity < 1 || opts->blend_mode != 0)) {
    int a = alpha_weight(opts->opacity);
    // An opacity below 1/256 truncates to weight 0 and draws no pixels, but the mask pass below
    // still runs.
    if (a > 0) blend_rows({sp, sm, s.pitch, dp, d.pitch, w, rows, starty, trans, pal, a, opts->blend_mode});
  } else if (!pal && !areas_overlap(sp, s.pitch, dp, d.pitch, w, rows)) {
    if (trans)
      masked_rows(sp, sm, s.pitch, dp, d.pitch, w, rows);
    else
      copy_rows(sp, s.pitch, dp, d.pitch, w, rows);
  } else {
    for (std::int32_t row = 0; row < rows; row++) {
      const std::uint8_t* srow = sp + std::ptrdiff_t(row) * s.pitch;
      const std::uint8_t* mrow = sm + std::ptrdiff_t(row) * s.pitch;
      std::uint8_t* drow = dp + std::ptrdiff_t(row) * d.pitch;
      if (pal) {
        if (trans)
          masked_mapped_row(srow, mrow, drow, w, pal->col);
        else
          mapped_row(srow, drow, w, pal->col);
      } else if (trans) {
        masked_row(srow, mrow, drow, w);
      } else {
        // Without a palette this loop is reached only when the areas may share memory, hence
        // memmove rather than memcpy.
        std::memmove(drow, srow, std::size_t(w));
      }
    }
  }

  // The mask is copied for the whole area, zeros included, so it also replaces destination mask
  // bytes where transparent pixels were skipped.
  if (opts->write_mask && d.mask) {
    std::uint8_t* dm = d.mask + std::ptrdiff_t(starty) * d.pitch + startx;
    for (std::int32_t row = 0; row < rows; row++)
      std::memmove(dm + std::ptrdiff_t(row) * d.pitch, sm + std::ptrdiff_t(row) * s.pitch, std::size_t(w));
  }
}

// x and y are where the source's top left pixel lands: with x = 10 and scale 3, columns 10 to 12
// show source column 0 and 13 starts column 1. The area must not start before x or y, since the
// division truncates towards zero. The blending options are not read.
void blitmvlscaled(Frame* src, Frame* dest, const Palette16* pal, std::int32_t x, std::int32_t y,
                   std::int32_t startx, std::int32_t starty, std::int32_t endx, std::int32_t endy, bool trans,
                   const DrawOptions* opts) {
  if (!opts) {
    debug_at_errlvl(ErrorLevel::BugScreen, "blitmvlscaled: opts not optional!");
    return;
  }
  if (is_32bit_frame(src) || is_32bit_frame(dest)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "blitmvl[scaled]: 32bit sprite!");
    return;
  }
  Picture8 s, d;
  const std::int32_t scale = opts->scale;
  // Testing scale here also keeps zero out of the divisions below.
  if (scale < 1 || endy < starty || endx < startx || !picture8_of(src, s) || !picture8_of(dest, d)) return;
  const std::uint8_t* smask = s.mask ? s.mask : s.pixels;
  const bool mask_out = opts->write_mask && d.mask;
  for (std::int32_t ty = starty; ty <= endy; ty++) {
    std::ptrdiff_t srow = std::ptrdiff_t((ty - y) / scale) * s.pitch;
    std::uint8_t* drow = d.pixels + std::ptrdiff_t(ty) * d.pitch;
    std::uint8_t* dmrow = mask_out ? d.mask + std::ptrdiff_t(ty) * d.pitch : nullptr;
    for (std::int32_t tx = startx; tx <= endx; tx++) {
      std::ptrdiff_t at = srow + (tx - x) / scale;
      std::uint8_t m = smask[at];
      if (!trans || m) drow[tx] = pal ? pal->col[s.pixels[at]] : s.pixels[at];
      if (dmrow) dmrow[tx] = m;
    }
  }
}
