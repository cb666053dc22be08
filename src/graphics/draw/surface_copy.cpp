// Fills and the Surface copy with palettes, transparency and blending.
#include <algorithm>
#include <cstdio>
#include <cstring>

#ifndef MVL_NO_TARGET_CLONES
#include <immintrin.h>
#endif

#include "core/messages.h"
#include "graphics/draw/blit_private.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/surface.h"

namespace {

// The rectangle (or the whole Surface) cut to the Surface; false when
// nothing is left.
bool clip_to_surface(const SurfaceRect* rect, const Surface& s, SurfaceRect& out) {
  out = rect ? *rect : SurfaceRect{0, 0, s.width - 1, s.height - 1};
  out.left = std::max(out.left, 0);
  out.top = std::max(out.top, 0);
  out.right = std::min(out.right, s.width - 1);
  out.bottom = std::min(out.bottom, s.height - 1);
  return out.left <= out.right && out.top <= out.bottom;
}

// The destination keeps its alpha byte.
RGBcolor blend(RGBcolor s, RGBcolor d, int a, int mode) {
  return RGBcolor{std::uint8_t(blend_channel(s.b, d.b, a, mode)), std::uint8_t(blend_channel(s.g, d.g, a, mode)),
                  std::uint8_t(blend_channel(s.r, d.r, a, mode)), d.a};
}

struct CopyArea {
  int sx, sy, dx, dy, w, h;
};

std::uint8_t* row8(const Surface& s, int x, int y) { return s.pixels + std::size_t(y) * s.pitch + x; }
std::uint8_t* mask_row(const Surface& s, int x, int y) {
  return s.mask ? s.mask + std::size_t(y) * s.pitch + x : nullptr;
}
RGBcolor* row32(const Surface& s, int x, int y) { return s.pixels32() + std::size_t(y) * s.pitch + x; }

struct Blending {
  bool on;
  int a;
  int mode;
};

// 32-bit rows with transparency or blending, a vector block of pixels at a
// time. Each channel is worked in a 16-bit lane: the products and sums of
// the three formulas stay below 65536 for weights 0..256. Only for areas
// that don't share memory.
struct Rows32 {
  const RGBcolor* s;
  std::ptrdiff_t spitch;  // in pixels
  RGBcolor* d;
  std::ptrdiff_t dpitch;
  std::int32_t w, rows;
  bool trans;
  std::uint32_t transcol;
  bool blend;
  int a, mode;
};

using Pixels4 = std::uint32_t __attribute__((vector_size(16)));
using Pixels8 = std::uint32_t __attribute__((vector_size(32)));
template <typename P>
struct LanesOf;
template <>
struct LanesOf<Pixels4> {
  using U16 = std::uint16_t __attribute__((vector_size(16)));
  using I16 = std::int16_t __attribute__((vector_size(16)));
};
template <>
struct LanesOf<Pixels8> {
  using U16 = std::uint16_t __attribute__((vector_size(32)));
  using I16 = std::int16_t __attribute__((vector_size(32)));
};

// The ways of blending a block: the modes of blend_channel, mixing done one
// way for weights up to 128 and the other way above.
enum BlockBlend { kNoBlend, kMixLight, kMixHeavy, kAdd, kMultiply };

// What every block of a copy uses, made once. A pixel's bytes b, g, r, a
// lie in 16-bit lanes as b, r in its even bytes and g, a in its odd ones.
// The alpha lane is weighed so that the destination's alpha byte comes
// out again: the source 0 and the destination 256, and in heavy mixing,
// which starts from the source, the difference to the destination 256.
template <typename P>
struct BlockConstants {
  using U16 = typename LanesOf<P>::U16;
  U16 wa_even, wd_even, wa_odd, wd_odd;  // the weights of source and destination
  U16 mix_even, mix_odd;                 // the weights of the difference in mixing
  P transcol;
};

template <typename P>
[[gnu::always_inline]] inline void block_constants(const Rows32& r, bool heavy, BlockConstants<P>& k) {
  using U16 = typename LanesOf<P>::U16;
  const auto a = std::uint32_t(r.a);
  k.wa_even = (U16)(P{} + (a << 16 | a));
  k.wd_even = (U16)(P{} + ((256 - a) << 16 | (256 - a)));
  k.wa_odd = (U16)(P{} + a);
  k.wd_odd = (U16)(P{} + (256u << 16 | (256 - a)));
  k.mix_even = heavy ? k.wd_even : k.wa_even;
  k.mix_odd = heavy ? k.wd_odd : k.wa_odd;
  k.transcol = P{} + r.transcol;
}

// blend_channel for channels in 16-bit lanes (0..255 each), into out.
template <typename P, BlockBlend how>
[[gnu::always_inline]] inline void blend_lanes(const typename LanesOf<P>::U16& sc, const typename LanesOf<P>::U16& dc,
                                               const typename LanesOf<P>::U16& wa,
                                               const typename LanesOf<P>::U16& wd, typename LanesOf<P>::U16& out) {
  using U16 = typename LanesOf<P>::U16;
  using I16 = typename LanesOf<P>::I16;
  if constexpr (how == kAdd) {
    const I16 t = (I16)(dc + ((sc * wa) >> 8));
    out = (U16)(t > 255 ? I16{} + 255 : t);
  } else {
    // (s * d * a) >> 8 from the two bytes of s * d; the sum that follows
    // is at most 256 * d, so the limit at 255 never bites.
    const U16 p = sc * dc;
    out = (dc * wd + (p >> 8) * wa + (((p & 0xFF) * wa) >> 8)) >> 8;
  }
}

// blend for every pixel of a block. Mixing, (d * (256 - a) + s * a) >> 8, is
// d + ((s - d) * a) >> 8 and equally s + ((d - s) * (256 - a)) >> 8, as 256 * d
// and 256 * s divide by 256: whichever weight is at most 128 keeps the
// product within 16 signed bits. The two parts are added to the pixels in
// place, since each channel's sum is a channel again and carries nothing
// into the next byte; the odd channels' part, the product's high byte,
// needs no shift. Products are taken unsigned, whose low 16 bits are the
// same.
template <typename P, BlockBlend how>
[[gnu::always_inline]] inline void blend_block(const P& s, P& d, const BlockConstants<P>& k) {
  using U16 = typename LanesOf<P>::U16;
  using I16 = typename LanesOf<P>::I16;
  const U16 s16 = (U16)s, d16 = (U16)d;
  if constexpr (how == kMixLight || how == kMixHeavy) {
    const U16 base = how == kMixLight ? d16 : s16, other = how == kMixLight ? s16 : d16;
    const U16 even = ((other & 0xFF) - (base & 0xFF)) * k.mix_even;
    const U16 odd = ((other >> 8) - (base >> 8)) * k.mix_odd;
    d = (P)(base + (U16)((I16)even >> 8) + (odd & 0xFF00));
  } else {
    U16 even, odd;
    blend_lanes<P, how>(s16 & 0xFF, d16 & 0xFF, k.wa_even, k.wd_even, even);
    blend_lanes<P, how>(s16 >> 8, d16 >> 8, k.wa_odd, k.wd_odd, odd);
    d = (P)(even | (odd << 8));
  }
}

// The pixels of one block as drawn, from the source's and the destination's.
template <typename P, bool trans, BlockBlend how>
[[gnu::always_inline]] inline void drawn_block(const RGBcolor* s, const RGBcolor* d, const BlockConstants<P>& k,
                                               P& out) {
  P vs, vd;
  load_block(vs, s);
  load_block(vd, d);
  out = vd;
  if constexpr (how != kNoBlend)
    blend_block<P, how>(vs, out, k);
  else
    out = vs;
  if constexpr (trans) out = vs == k.transcol ? vd : out;
}

// A row's last block, which may repeat part of the one before it, is worked
// out from the row's old pixels before any of them is written.
template <typename P, bool trans, BlockBlend how>
[[gnu::always_inline]] inline void rows32_blocks(const Rows32& r) {
  constexpr std::int32_t n = sizeof(P) / 4;
  BlockConstants<P> k;
  block_constants(r, how == kMixHeavy, k);
  const RGBcolor* s = r.s;
  RGBcolor* d = r.d;
  const std::ptrdiff_t spitch = r.spitch, dpitch = r.dpitch;
  const std::int32_t last = r.w - n, rows = r.rows;
  for (std::int32_t row = 0; row < rows; row++, s += spitch, d += dpitch) {
    P end, block;
    drawn_block<P, trans, how>(s + last, d + last, k, end);
    for (std::int32_t i = 0; i < last; i += n) {
      drawn_block<P, trans, how>(s + i, d + i, k, block);
      store_block(d + i, block);
    }
    store_block(d + last, end);
  }
}

template <typename P, bool trans>
[[gnu::always_inline]] inline void rows32_modes(const Rows32& r) {
  if (!r.blend)
    rows32_blocks<P, trans, kNoBlend>(r);
  else if (r.mode == 1)
    rows32_blocks<P, trans, kAdd>(r);
  else if (r.mode == 2)
    rows32_blocks<P, trans, kMultiply>(r);
  else if (r.a <= 128)
    rows32_blocks<P, trans, kMixLight>(r);
  else
    rows32_blocks<P, trans, kMixHeavy>(r);
}

template <typename P>
[[gnu::always_inline]] inline void rows32_of(const Rows32& r) {
  if (r.trans)
    rows32_modes<P, true>(r);
  else
    rows32_modes<P, false>(r);
}

// P is the widest block the processor does in one instruction; rows
// narrower than it take blocks of 4 pixels, and rows narrower than those go
// pixel by pixel.
template <typename P>
[[gnu::always_inline]] inline void rows32_with(const Rows32& r) {
  if (r.w >= std::int32_t(sizeof(P) / 4)) {
    rows32_of<P>(r);
    return;
  }
  if constexpr (sizeof(P) > sizeof(Pixels4)) {
    if (r.w >= 4) {
      rows32_of<Pixels4>(r);
      return;
    }
  }
  for (std::int32_t y = 0; y < r.rows; y++) {
    const RGBcolor* s = r.s + y * r.spitch;
    RGBcolor* d = r.d + y * r.dpitch;
    for (std::int32_t x = 0; x < r.w; x++) {
      if (r.trans && rgb_value(s[x]) == r.transcol) continue;
      d[x] = r.blend ? blend(s[x], d[x], r.a, r.mode) : s[x];
    }
  }
}

#ifndef MVL_NO_TARGET_CLONES
// Mixing at an even weight a = 2h, 2..254, is (d * (128 - h) + s * h) >> 7:
// both weights fit a signed byte, so each channel's two products and their
// sum are one pmaddubsw on the interleaved bytes of d and s, the sum at most
// 255 * 128. The alpha bytes and the transparent pixels take d's bytes.
// Every block of a row is worked out from the row's old pixels: the first,
// which brings the stores in the middle to 32-byte boundaries, and the last
// are stored after the others.
template <bool trans>
__attribute__((target("avx2"))) inline __m256i mixed_even(const RGBcolor* s, const RGBcolor* d, __m256i weights,
                                                          __m256i transcol) {
  const __m256i vs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i vd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  const __m256i lo = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(vd, vs), weights), 7);
  const __m256i hi = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(vd, vs), weights), 7);
  __m256i keep = _mm256_set1_epi32(std::int32_t(0xFF000000u));
  if constexpr (trans) keep = _mm256_or_si256(keep, _mm256_cmpeq_epi32(vs, transcol));
  return _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), vd, keep);
}

template <bool trans>
__attribute__((target("avx2"))) void mix_rows_even_weight(const Rows32& r) {
  const int h = r.a / 2;
  const __m256i weights = _mm256_set1_epi16(std::int16_t(h << 8 | (128 - h)));
  const __m256i transcol = _mm256_set1_epi32(std::int32_t(r.transcol));
  const RGBcolor* s = r.s;
  RGBcolor* d = r.d;
  const std::ptrdiff_t spitch = r.spitch, dpitch = r.dpitch;
  const std::int32_t last = r.w - 8, rows = r.rows;
  for (std::int32_t row = 0; row < rows; row++, s += spitch, d += dpitch) {
    const __m256i first = mixed_even<trans>(s, d, weights, transcol);
    const __m256i end = mixed_even<trans>(s + last, d + last, weights, transcol);
    std::int32_t i = std::int32_t(32 - (reinterpret_cast<std::uintptr_t>(d) & 31)) / 4;
    for (; i < last; i += 8)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), mixed_even<trans>(s + i, d + i, weights, transcol));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + last), end);
  }
}
#endif

MVL_VECTOR_DEFAULT void rows32(const Rows32& r) { rows32_with<Pixels4>(r); }
MVL_VECTOR_AVX2(void rows32(const Rows32& r) {
  if (r.blend && r.mode != 1 && r.mode != 2 && r.w >= 8 && r.a > 0 && r.a < 256 && r.a % 2 == 0) {
    if (r.trans)
      mix_rows_even_weight<true>(r);
    else
      mix_rows_even_weight<false>(r);
    return;
  }
  rows32_with<Pixels8>(r);
})

void copy_32_to_32(const CopyArea& c, const Surface& src, const RGBcolor* masterpal, bool trans, Surface& dest,
                   const Blending& bl) {
  std::uint32_t transcol = masterpal ? rgb_value(masterpal[0]) : 0;
  const RGBcolor* s0 = row32(src, c.sx, c.sy);
  RGBcolor* d0 = row32(dest, c.dx, c.dy);
  const std::ptrdiff_t sbytes = std::ptrdiff_t(src.pitch) * 4, dbytes = std::ptrdiff_t(dest.pitch) * 4;
  if ((trans || bl.on) && !rows_overlap({reinterpret_cast<const std::uint8_t*>(s0), sbytes, c.w * 4, c.h},
                                        {reinterpret_cast<const std::uint8_t*>(d0), dbytes, c.w * 4, c.h})) {
    rows32({s0, src.pitch, d0, dest.pitch, c.w, c.h, trans, transcol, bl.on, bl.a, bl.mode});
    return;
  }
  for (int y = 0; y < c.h; y++) {
    const RGBcolor* s = row32(src, c.sx, c.sy + y);
    RGBcolor* d = row32(dest, c.dx, c.dy + y);
    if (!trans && !bl.on) {
      std::memmove(d, s, std::size_t(c.w) * 4);
      continue;
    }
    for (int x = 0; x < c.w; x++) {
      if (trans && rgb_value(s[x]) == transcol) continue;
      d[x] = bl.on ? blend(s[x], d[x], bl.a, bl.mode) : s[x];
    }
  }
}

void copy_32_to_8(const CopyArea& c, const Surface& src, const RGBcolor* masterpal, Surface& dest,
                  const Blending& bl) {
  for (int y = 0; y < c.h; y++) {
    const RGBcolor* s = row32(src, c.sx, c.sy + y);
    std::uint8_t* d = row8(dest, c.dx, c.dy + y);
    for (int x = 0; x < c.w; x++) {
      RGBcolor col = bl.on ? blend(s[x], masterpal[d[x]], bl.a, bl.mode) : s[x];
      d[x] = rgb_to_master_index_cached(col);
    }
  }
}

void copy_8_to_8(const CopyArea& c, const Surface& src, const Palette16* pal, bool trans, Surface& dest) {
  for (int y = 0; y < c.h; y++) {
    const std::uint8_t* s = row8(src, c.sx, c.sy + y);
    const std::uint8_t* m = mask_row(src, c.sx, c.sy + y);
    std::uint8_t* d = row8(dest, c.dx, c.dy + y);
    if (!pal && !trans) {
      std::memmove(d, s, std::size_t(c.w));
      continue;
    }
    for (int x = 0; x < c.w; x++) {
      if (trans && (m ? m[x] : s[x]) == 0) continue;
      d[x] = pal ? pal->col[s[x]] : s[x];
    }
  }
}

void copy_8_to_32(const CopyArea& c, const Surface& src, const RGBcolor* masterpal, const Palette16* pal, bool trans,
                  Surface& dest, const Blending& bl) {
  RGBcolor table[256];
  for (int i = 0; i < 256; i++) table[i] = pal ? masterpal[pal->col[i]] : masterpal[i];
  for (int y = 0; y < c.h; y++) {
    const std::uint8_t* s = row8(src, c.sx, c.sy + y);
    const std::uint8_t* m = mask_row(src, c.sx, c.sy + y);
    RGBcolor* d = row32(dest, c.dx, c.dy + y);
    for (int x = 0; x < c.w; x++) {
      if (trans && (m ? m[x] : s[x]) == 0) continue;
      d[x] = bl.on ? blend(table[s[x]], d[x], bl.a, bl.mode) : table[s[x]];
    }
  }
}

// A source area that shares memory with the destination area in a way the
// copy's walk would read its own writes is replaced by a Surface over a
// copy of the area, which the area then starts at. False when the copy
// can't be had.
bool copy_source_if_shared(CopyArea& c, const Surface*& src, const Surface& dest, Surface& holder, AreaCopy& px,
                           AreaCopy& mk) {
  const std::int64_t sbytes = src->format == SF_8bit ? 1 : 4, dbytes = dest.format == SF_8bit ? 1 : 4;
  const std::ptrdiff_t sfirst = std::ptrdiff_t(c.sy) * src->pitch + c.sx;
  const std::ptrdiff_t dfirst = std::ptrdiff_t(c.dy) * dest.pitch + c.dx;
  const ByteRows src_px{src->pixels + sfirst * sbytes, src->pitch * sbytes, c.w * sbytes, c.h};
  const ByteRows dest_px{dest.pixels + dfirst * dbytes, dest.pitch * dbytes, c.w * dbytes, c.h};
  const bool has_mask = src->format == SF_8bit && src->mask;
  const ByteRows src_mk{has_mask ? src->mask + sfirst : nullptr, src->pitch, has_mask ? c.w : 0, c.h};
  // Pixels of different sizes are not walked in step.
  auto shared = [&](const ByteRows& from) {
    return sbytes == dbytes ? walk_reads_own_writes(from, dest_px) : rows_overlap(from, dest_px);
  };
  if (!shared(src_px) && !shared(src_mk)) return true;
  if (!px.take(src_px) || (has_mask && !mk.take(src_mk))) return false;
  holder = *src;
  holder.width = c.w;
  holder.height = c.h;
  holder.pitch = c.w;
  holder.pixels = px.data();
  holder.mask = has_mask ? mk.data() : nullptr;
  src = &holder;
  c.sx = c.sy = 0;
  return true;
}

}  // namespace

int surfaceFill_SW(std::uint32_t colour, const SurfaceRect* rect, Surface* surf) {
  if (!surf) return -1;
  SurfaceRect r;
  if (!clip_to_surface(rect, *surf, r)) return 0;
  for (int y = r.top; y <= r.bottom; y++) {
    if (surf->format == SF_8bit)
      std::memset(row8(*surf, r.left, y), int(colour & 0xFF), std::size_t(r.right - r.left + 1));
    else
      std::fill_n(row32(*surf, r.left, y), r.right - r.left + 1, rgbcolor_from_value(colour));
  }
  return 0;
}

int surfaceFillAlpha_SW(std::uint32_t rgb, double opacity, const SurfaceRect* rect, Surface* surf) {
  if (!surf || surf->format == SF_8bit) return -1;
  SurfaceRect r;
  if (!clip_to_surface(rect, *surf, r)) return 0;
  int a = alpha_weight(opacity);
  int nr = (rgb >> 16) & 0xFF, ng = (rgb >> 8) & 0xFF, nb = rgb & 0xFF;
  for (int y = r.top; y <= r.bottom; y++) {
    RGBcolor* p = row32(*surf, r.left, y);
    for (int x = 0; x <= r.right - r.left; x++) {
      p[x].r = std::uint8_t((p[x].r * (256 - a) + nr * a) >> 8);
      p[x].g = std::uint8_t((p[x].g * (256 - a) + ng * a) >> 8);
      p[x].b = std::uint8_t((p[x].b * (256 - a) + nb * a) >> 8);
      p[x].a = 255;
    }
  }
  return 0;
}

int surfaceCopy_SW(const SurfaceRect* srect, Surface* src, const RGBcolor* masterpal, const Palette16* pal,
                   bool trans, const SurfaceRect* drect, Surface* dest, const DrawOptions* opts) {
  if (!src || !dest || !opts) {
    char text[128];
    std::snprintf(text, sizeof text, "surfaceCopy_SW: NULL ptr %p %p %p", static_cast<void*>(src),
                  static_cast<void*>(dest), static_cast<const void*>(opts));
    debug_at_errlvl(ErrorLevel::BugScreen, text);
    return -1;
  }
  SurfaceRect sr = srect ? *srect : SurfaceRect{0, 0, src->width - 1, src->height - 1};
  SurfaceRect dr = drect ? *drect : SurfaceRect{0, 0, dest->width - 1, dest->height - 1};
  // Widened: rectangles may reach far outside either Surface.
  std::int64_t sl = sr.left, st = sr.top, dl = dr.left, dt = dr.top;
  if (dl < 0) sl -= dl, dl = 0;
  if (dt < 0) st -= dt, dt = 0;
  if (sl < 0) dl -= sl, sl = 0;
  if (st < 0) dt -= st, st = 0;
  std::int64_t w = std::min<std::int64_t>(sr.right, src->width - 1) - sl + 1;
  w = std::min(w, std::min<std::int64_t>(dr.right, dest->width - 1) - dl + 1);
  std::int64_t h = std::min<std::int64_t>(sr.bottom, src->height - 1) - st + 1;
  h = std::min(h, std::min<std::int64_t>(dr.bottom, dest->height - 1) - dt + 1);
  if (w <= 0 || h <= 0) return 0;
  CopyArea area{int(sl), int(st), int(dl), int(dt), int(w), int(h)};

  Blending bl{false, 256, opts->blend_mode};
  if (opts->with_blending) {
    if (opts->opacity <= 0) return 0;
    bl.a = alpha_weight(opts->opacity);
    bl.on = opts->opacity < 1 || opts->blend_mode != 0;
  }

  bool src8 = src->format == SF_8bit, dest8 = dest->format == SF_8bit;
  if (src8 != dest8 && !masterpal) {
    debug_at_errlvl(ErrorLevel::BugScreen, "surfaceCopy_SW: NULL palette");
    return -1;
  }
  const Surface* from = src;
  Surface old_pixels;
  AreaCopy px_copy, mk_copy;
  if (!copy_source_if_shared(area, from, *dest, old_pixels, px_copy, mk_copy)) return -1;
  if (src8 && dest8)
    copy_8_to_8(area, *from, pal, trans, *dest);
  else if (!src8 && !dest8)
    copy_32_to_32(area, *from, masterpal, trans, *dest, bl);
  else if (!src8)
    copy_32_to_8(area, *from, masterpal, *dest, bl);
  else
    copy_8_to_32(area, *from, masterpal, pal, trans, *dest, bl);
  return 0;
}
