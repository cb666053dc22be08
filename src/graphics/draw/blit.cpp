// Clipped 8-bit blits: plain, masked, palette-mapped and blended rows, and
// the integer-magnified form.
#include "graphics/draw/blit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/messages.h"
#include "graphics/draw/blit_private.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/surface.h"

std::int32_t blend_algorithm = 0;

void reset_blend_algorithm() { blend_algorithm = 0; }

bool AreaCopy::take(const ByteRows& from) {
  std::free(data_);
  data_ = static_cast<std::uint8_t*>(std::malloc(std::size_t(std::max<std::int64_t>(1, from.width * from.rows))));
  if (!data_) return false;
  for (std::int64_t row = 0; row < from.rows; row++)
    std::memcpy(data_ + row * from.width, from.first + row * from.pitch, std::size_t(from.width));
  return true;
}

namespace {

// Whole rows of an opaque or a masked blit, a vector block of bytes at a
// time, without a branch per pixel. Only for areas that don't share memory:
// a row's last, partial block is done again as the block ending at the
// row's end, which gives the same bytes since both operations are
// idempotent.
struct PlainRows {
  const std::uint8_t* s;
  const std::uint8_t* m;  // null: an opaque copy
  std::ptrdiff_t spitch;
  std::uint8_t* d;
  std::ptrdiff_t dpitch;
  std::int32_t w, rows;
};

template <typename V>
[[gnu::always_inline]] inline void copy_block(const std::uint8_t* s, std::uint8_t* d) {
  V v;
  load_block(v, s);
  store_block(d, v);
}

// d = m ? s : d.
template <typename V>
[[gnu::always_inline]] inline void masked_block(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d) {
  V vs, vm, vd;
  load_block(vs, s);
  load_block(vm, m);
  load_block(vd, d);
  vd = vm == 0 ? vd : vs;
  store_block(d, vd);
}

// The rows' pointers are kept apart from r, whose fields the compiler would
// otherwise read again after every store.
template <typename V>
[[gnu::always_inline]] inline void plain_blocks(const PlainRows& r) {
  const std::uint8_t* s = r.s;
  const std::uint8_t* m = r.m;
  std::uint8_t* d = r.d;
  const std::ptrdiff_t spitch = r.spitch, dpitch = r.dpitch;
  if (m)
    blocks_of_rows<sizeof(V)>(
        r.w, r.rows, [&](std::int32_t i) { masked_block<V>(s + i, m + i, d + i); },
        [&] { s += spitch, m += spitch, d += dpitch; });
  else
    blocks_of_rows<sizeof(V)>(
        r.w, r.rows, [&](std::int32_t i) { copy_block<V>(s + i, d + i); }, [&] { s += spitch, d += dpitch; });
}

// V is the widest block the processor does in one instruction; rows
// narrower than it take half blocks, and rows narrower than those go
// byte by byte.
template <typename V>
[[gnu::always_inline]] inline void plain_rows_with(const PlainRows& r) {
  using Half = typename HalfOf<V>::type;
  if (r.w >= std::int32_t(sizeof(V))) {
    plain_blocks<V>(r);
  } else if (r.w >= std::int32_t(sizeof(Half))) {
    plain_blocks<Half>(r);
  } else {
    for (std::int32_t row = 0; row < r.rows; row++) {
      const std::uint8_t* s = r.s + row * r.spitch;
      const std::uint8_t* m = r.m ? r.m + row * r.spitch : nullptr;
      std::uint8_t* d = r.d + row * r.dpitch;
      for (std::int32_t i = 0; i < r.w; i++) d[i] = !m || m[i] ? s[i] : d[i];
    }
  }
}

MVL_VECTOR_DEFAULT void plain_rows(const PlainRows& r) { plain_rows_with<Bytes16>(r); }
MVL_VECTOR_AVX2(void plain_rows(const PlainRows& r) { plain_rows_with<Bytes32>(r); })

// The scalar forms, for a picture drawn onto (part of) itself where the
// walk stays ahead of its writes.
void masked_row(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d, std::int32_t n) {
  for (std::int32_t i = 0; i < n; i++) d[i] = m[i] ? s[i] : d[i];
}

void mapped_row(const std::uint8_t* s, std::uint8_t* d, std::int32_t n, const std::uint8_t* map) {
  for (std::int32_t i = 0; i < n; i++) d[i] = map[s[i]];
}

void masked_mapped_row(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d, std::int32_t n,
                       const std::uint8_t* map) {
  for (std::int32_t i = 0; i < n; i++) d[i] = m[i] ? map[s[i]] : d[i];
}

int limit_byte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The pixels and mask (the pixels themselves without one) a blit reads,
// from the picture or, once copied, from copies of its area.
struct SourceArea {
  const std::uint8_t* px;
  const std::uint8_t* mk;
  std::ptrdiff_t pitch;
  AreaCopy px_copy, mk_copy;

  ByteRows pixels(std::int64_t w, std::int64_t rows) const { return {px, pitch, w, rows}; }
  ByteRows mask(std::int64_t w, std::int64_t rows) const { return {mk, pitch, w, rows}; }
  // False when the copies can't be had.
  bool copy(std::int64_t w, std::int64_t rows) {
    const bool own_mask = mk != px;
    if (!px_copy.take(pixels(w, rows)) || (own_mask && !mk_copy.take(mask(w, rows)))) return false;
    px = px_copy.data();
    mk = own_mask ? mk_copy.data() : px;
    pitch = w;
    return true;
  }
};

struct BlendRows {
  const std::uint8_t* sp;  // source pixels at the area's first pixel
  const std::uint8_t* sm;  // its mask (the pixels themselves without one)
  std::ptrdiff_t spitch;
  std::uint8_t* dp;
  std::ptrdiff_t dpitch;
  std::int32_t w, rows, starty;
  bool odd_gap;  // the source picture's pitch less w is odd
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
  // The phase runs on across rows as though the source picture were walked
  // without skipping: an odd gap at the row end flips it by itself.
  const bool flip_at_row_end = !b.odd_gap;
  for (std::int32_t row = 0; row < b.rows; row++) {
    const std::uint8_t* s = b.sp + std::ptrdiff_t(row) * b.spitch;
    const std::uint8_t* m = b.sm + std::ptrdiff_t(row) * b.spitch;
    std::uint8_t* d = b.dp + std::ptrdiff_t(row) * b.dpitch;
    const bool odd_row = ((b.starty + row) & 1) != 0;
    int er = 0, eg = 0, eb = 0;
    for (std::int32_t i = 0; i < b.w; i++, phase ^= 1) {
      if (b.trans && m[i] == 0) continue;
      RGBcolor dc = master[d[i]];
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
        if (algo != 1) weight = odd_row && ((b.w - 1 - i) & 1) ? 3 : 2;
        RGBcolor chosen = master[index];
        er = weight * (r - chosen.r) / 4;
        eg = weight * (g - chosen.g) / 4;
        eb = weight * (bl - chosen.b) / 4;
      }
      d[i] = index;
    }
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
  if (!picture8_of(src, s) || !picture8_of(dest, d)) return;
  blit_picture8(s, d, pal, srcoffset, startx, starty, endx, endy, trans, *opts);
}

void blit_picture8(const Picture8& s, const Picture8& d, const Palette16* pal, std::int32_t srcoffset,
                   std::int32_t startx, std::int32_t starty, std::int32_t endx, std::int32_t endy, bool trans,
                   const DrawOptions& opts) {
  if (endy < starty || endx < startx) return;
  const std::int32_t w = endx - startx + 1, rows = endy - starty + 1;
  SourceArea src_area{s.pixels + srcoffset, (s.mask ? s.mask : s.pixels) + srcoffset, s.pitch, {}, {}};
  std::uint8_t* dp = d.pixels + std::ptrdiff_t(starty) * d.pitch + startx;
  std::uint8_t* dm = opts.write_mask && d.mask ? d.mask + std::ptrdiff_t(starty) * d.pitch + startx : nullptr;

  // The pixels are written in one walk, the mask in a second one, which
  // reads the source mask after the first has written the pixels. Areas in
  // memory of their own, the common case, need none of the finer checks.
  const ByteRows src_px = src_area.pixels(w, rows), src_mk = src_area.mask(w, rows), dest_px{dp, d.pitch, w, rows};
  const ByteRows dest_mk{dm, d.pitch, w, rows};
  const bool shared = rows_overlap(src_px, dest_px) || (s.mask && rows_overlap(src_mk, dest_px)) ||
                      (dm && rows_overlap(src_mk, dest_mk));
  bool from_copy = false;
  if (shared) {
    from_copy = walk_reads_own_writes(src_px, dest_px) || walk_reads_own_writes(src_mk, dest_px);
    if (dm) from_copy = from_copy || rows_overlap(src_mk, dest_px) || walk_reads_own_writes(src_mk, dest_mk);
    if (from_copy && !src_area.copy(w, rows)) return;
  }
  const std::uint8_t* sp = src_area.px;
  const std::uint8_t* sm = src_area.mk;
  const std::ptrdiff_t spitch = src_area.pitch;
  const bool pixels_apart = !shared || from_copy || !rows_overlap({sp, spitch, w, rows}, dest_px);

  if (opts.with_blending && (opts.opacity < 1 || opts.blend_mode != 0)) {
    int a = alpha_weight(opts.opacity);
    const bool odd_gap = ((s.pitch - w) & 1) != 0;
    if (a > 0) blend_rows({sp, sm, spitch, dp, d.pitch, w, rows, starty, odd_gap, trans, pal, a, opts.blend_mode});
  } else if (!pal && pixels_apart) {
    plain_rows({sp, trans ? sm : nullptr, spitch, dp, d.pitch, w, rows});
  } else {
    for (std::int32_t row = 0; row < rows; row++) {
      const std::uint8_t* srow = sp + std::ptrdiff_t(row) * spitch;
      const std::uint8_t* mrow = sm + std::ptrdiff_t(row) * spitch;
      std::uint8_t* drow = dp + std::ptrdiff_t(row) * d.pitch;
      if (pal) {
        if (trans)
          masked_mapped_row(srow, mrow, drow, w, pal->col);
        else
          mapped_row(srow, drow, w, pal->col);
      } else if (trans) {
        masked_row(srow, mrow, drow, w);
      } else {
        std::memmove(drow, srow, std::size_t(w));
      }
    }
  }

  if (dm) {
    for (std::int32_t row = 0; row < rows; row++)
      std::memmove(dm + std::ptrdiff_t(row) * d.pitch, sm + std::ptrdiff_t(row) * spitch, std::size_t(w));
  }
}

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
  if (scale < 1 || endy < starty || endx < startx || !picture8_of(src, s) || !picture8_of(dest, d)) return;
  const bool mask_out = opts->write_mask && d.mask;
  // The source rows and columns the area reads, from (col0, row0).
  auto cell = [&](std::int32_t to, std::int32_t from) { return (std::int64_t(to) - from) / scale; };
  const std::int64_t col0 = cell(startx, x), row0 = cell(starty, y);
  const std::int64_t cols = cell(endx, x) - col0 + 1, src_rows = cell(endy, y) - row0 + 1;
  const std::ptrdiff_t first = row0 * s.pitch + col0;
  SourceArea src_area{s.pixels + first, (s.mask ? s.mask : s.pixels) + first, s.pitch, {}, {}};
  // Each source pixel is read for several destination pixels, some after
  // writes around it, so any shared memory means drawing from a copy.
  const std::int64_t w = endx - startx + 1, rows = endy - starty + 1;
  const std::ptrdiff_t dfirst = std::ptrdiff_t(starty) * d.pitch + startx;
  const ByteRows src_px = src_area.pixels(cols, src_rows), src_mk = src_area.mask(cols, src_rows);
  const ByteRows dest_px{d.pixels + dfirst, d.pitch, w, rows};
  bool from_copy = rows_overlap(src_px, dest_px) || rows_overlap(src_mk, dest_px);
  if (mask_out) {
    const ByteRows dest_mk{d.mask + dfirst, d.pitch, w, rows};
    from_copy = from_copy || rows_overlap(src_px, dest_mk) || rows_overlap(src_mk, dest_mk);
  }
  if (from_copy && !src_area.copy(cols, src_rows)) return;
  const std::uint8_t* sp = src_area.px;
  const std::uint8_t* sm = src_area.mk;
  const std::ptrdiff_t spitch = src_area.pitch;
  for (std::int32_t ty = starty; ty <= endy; ty++) {
    std::ptrdiff_t srow = (cell(ty, y) - row0) * spitch;
    std::uint8_t* drow = d.pixels + std::ptrdiff_t(ty) * d.pitch;
    std::uint8_t* dmrow = mask_out ? d.mask + std::ptrdiff_t(ty) * d.pitch : nullptr;
    for (std::int32_t tx = startx; tx <= endx; tx++) {
      std::ptrdiff_t at = srow + cell(tx, x) - col0;
      std::uint8_t m = sm[at];
      if (!trans || m) drow[tx] = pal ? pal->col[sp[at]] : sp[at];
      if (dmrow) dmrow[tx] = m;
    }
  }
}
