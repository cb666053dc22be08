// Whole-picture enlargement by an integer factor for presenting pages, with
// optional smoothing of diagonal steps; large factors go through small
// smoothed stages so that diagonals stay smooth at every step.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/messages.h"
#include "graphics/draw/blit.h"

namespace {

// Each source row is widened into the first of its zoom destination rows,
// which is then copied to the others.
template <typename Out, typename Convert>
void widen_rows(const std::uint8_t* src_bytes, std::size_t src_pixel, Out* dest, std::int32_t w, std::int32_t h,
                std::int32_t destpitch, std::int32_t zoom, Convert convert) {
  // Counted from w, not from destpitch, so the copies below leave what lies past the picture's
  // right edge in each destination row alone.
  const std::size_t row_bytes = std::size_t(w) * zoom * sizeof(Out);
  for (std::int32_t y = 0; y < h; y++) {
    // The source has no pitch of its own: its rows must lie packed, w pixels apart.
    // multismoothblit keeps to this with its intermediate pictures.
    const std::uint8_t* s = src_bytes + std::size_t(y) * w * src_pixel;
    Out* first = dest + std::ptrdiff_t(y) * zoom * destpitch;
    Out* d = first;
    if (zoom == 2) {
      for (std::int32_t x = 0; x < w; x++, d += 2) d[0] = d[1] = convert(s, x);
    } else {
      for (std::int32_t x = 0; x < w; x++)
        for (std::int32_t k = 0; k < zoom; k++) *d++ = convert(s, x);
    }
    for (std::int32_t k = 1; k < zoom; k++) std::memcpy(first + std::ptrdiff_t(k) * destpitch, first, row_bytes);
  }
}

// Row r, columns 1 .. width - 2: a pixel between two equal diagonal
// neighbours takes their value, the up-right/down-left pair first.
template <typename P>
void smooth_row(P* dest, std::int32_t destpitch, std::int32_t r, std::int32_t width) {
  // Reads the rows above and below, so r must lie in 1 .. height - 2; the callers' loop limits see
  // to that. Only row r is written, so the order of columns doesn't matter, but when neighbouring
  // rows are smoothed in turn, each sees the row above already smoothed.
  P* p = dest + std::ptrdiff_t(r) * destpitch;
  const P* up = p - destpitch;
  const P* down = p + destpitch;
  for (std::int32_t c = 1; c <= width - 2; c++) {
    if (up[c + 1] == down[c - 1])
      p[c] = up[c + 1];
    else if (up[c - 1] == down[c + 1])
      p[c] = up[c - 1];
  }
}

// The 32-bit forms smooth every other row at zoom 2 and every row above.
template <typename P>
void smooth_32(P* dest, std::int32_t w, std::int32_t h, std::int32_t destpitch, std::int32_t zoom) {
  // At zoom 2 rows 1, 3, 5 and so on are the second copies of their source rows. Each then
  // compares its own source row above with the next one below, and both of those are still
  // unsmoothed.
  const std::int32_t step = zoom == 2 ? 2 : 1;
  for (std::int32_t r = 1; r < zoom * h - 1; r += step) smooth_row(dest, destpitch, r, zoom * w);
}

// Stages keep the source's depth; only the last one converts.
void zoom_same_depth(std::int32_t bits, const void* src, void* dest, std::int32_t w, std::int32_t h,
                     std::int32_t destpitch, std::int32_t zoom) {
  // The stages sent through here are x2 or x3, which multismoothblit turns down at once, so the
  // call back into the public functions goes no deeper.
  if (bits == 8)
    smoothzoomblit_8_to_8bit(static_cast<const std::uint8_t*>(src), static_cast<std::uint8_t*>(dest), w, h,
                             destpitch, zoom, 1);
  else
    smoothzoomblit_32_to_32bit(static_cast<const RGBcolor*>(src), static_cast<RGBcolor*>(dest), w, h, destpitch,
                               zoom, 1);
}

// The factors of one enlargement, in the order they are applied. Their product, with a scratch of
// 0 counted as 1, must equal the whole zoom: 12 is 2 * 3 * 2.
struct Stages {
  std::int32_t scratch;  // a first x2 stage into the destination, or 0
  std::int32_t buffer;   // the stage into the temporary buffer
  std::int32_t last;
  std::int32_t last_smooth;
};

// Factors without an entry, such as 5, 7 or 10, give false, and the caller then enlarges in a
// single step.
bool stages_for(std::int32_t zoom, Stages& out) {
  switch (zoom) {
    case 4: out = {0, 2, 2, 1}; return true;
    case 6: out = {0, 3, 2, 1}; return true;
    case 9: out = {0, 3, 3, 1}; return true;
    case 8: out = {2, 2, 2, 1}; return true;
    case 12: out = {2, 3, 2, 1}; return true;
    // The last stage is x4, itself a factor with an entry; smooth 0 keeps it from being split
    // again and makes it a plain widening.
    case 16: out = {2, 2, 4, 0}; return true;
    default: return false;
  }
}

}  // namespace

void smoothzoomblit_8_to_8bit(const std::uint8_t* src, std::uint8_t* dest, std::int32_t w, std::int32_t h,
                              std::int32_t destpitch, std::int32_t zoom, std::int32_t smooth) {
  if (!src || !dest || zoom < 1 || w < 1 || h < 1) return;
  // False comes back before anything is written to dest, even when the temporary buffer can't be
  // had, so the direct way below can start afresh.
  if (multismoothblit(8, 8, src, dest, w, h, destpitch, zoom, smooth, nullptr)) return;
  if (zoom == 1) {
    for (std::int32_t y = 0; y < h; y++)
      std::memcpy(dest + std::ptrdiff_t(y) * destpitch, src + std::ptrdiff_t(y) * w, std::size_t(w));
    return;
  }
  widen_rows(src, 1, dest, w, h, destpitch, zoom, [](const std::uint8_t* s, std::int32_t x) { return s[x]; });
  if (smooth != 1) return;
  // Zoom 3 smooths every inner row; other factors smooth only the last copy of each source row,
  // the one that borders on the next. With zoom 5 and h 3 that is rows 4 and 9; row 14 is the
  // bottom edge and has no row below.
  const std::int32_t first = zoom == 3 ? 1 : zoom - 1, step = zoom == 3 ? 1 : zoom;
  for (std::int32_t r = first; r < zoom * h - 1; r += step) smooth_row(dest, destpitch, r, zoom * w);
}

void smoothzoomblit_8_to_32bit(const std::uint8_t* src, RGBcolor* dest, std::int32_t w, std::int32_t h,
                               std::int32_t destpitch, std::int32_t zoom, std::int32_t smooth, const RGBcolor* pal) {
  if (!src || !dest || !pal || zoom < 1 || w < 1 || h < 1) return;
  if (multismoothblit(8, 32, src, dest, w, h, destpitch, zoom, smooth, pal)) return;
  // Colours are looked up while widening, so the smoothing after it compares colours: two indices
  // with the same colour count as equal here, but not in the 8-bit stages.
  widen_rows(src, 1, dest, w, h, destpitch, zoom, [pal](const std::uint8_t* s, std::int32_t x) { return pal[s[x]]; });
  // RGBcolor compares as whole 32-bit values.
  if (smooth == 1 && zoom > 1) smooth_32(dest, w, h, destpitch, zoom);
}

void smoothzoomblit_32_to_32bit(const RGBcolor* src, RGBcolor* dest, std::int32_t w, std::int32_t h,
                                std::int32_t destpitch, std::int32_t zoom, std::int32_t smooth) {
  if (!src || !dest || zoom < 1 || w < 1 || h < 1) return;
  if (multismoothblit(32, 32, src, dest, w, h, destpitch, zoom, smooth, nullptr)) return;
  widen_rows(reinterpret_cast<const std::uint8_t*>(src), 4, dest, w, h, destpitch, zoom,
             [](const std::uint8_t* s, std::int32_t x) {
               // The source is walked as bytes, so the pixel is put together by memcpy rather than
               // read through a cast pointer.
               RGBcolor c;
               std::memcpy(&c, s + std::size_t(x) * 4, 4);
               return c;
             });
  if (smooth == 1 && zoom > 1) smooth_32(dest, w, h, destpitch, zoom);
}

bool multismoothblit(std::int32_t srcbitdepth, std::int32_t destbitdepth, const void* src, void* dest,
                     std::int32_t w, std::int32_t h, std::int32_t destpitch, std::int32_t zoom, std::int32_t smooth,
                     const RGBcolor* pal) {
  // This also ends the recursion: the x2 and x3 stages come back through here and are turned down.
  if (zoom < 4 || smooth == 0) return false;
  bool depths_ok = srcbitdepth == 32 ? destbitdepth == 32 : srcbitdepth == 8 && (destbitdepth == 8 || destbitdepth == 32);
  if (!depths_ok) {
    debug_at_errlvl(ErrorLevel::FatalBug, "multismoothblit: assertion failed: bit depths " +
                                              std::to_string(srcbitdepth) + " to " + std::to_string(destbitdepth));
    return false;
  }
  Stages st;
  if (!stages_for(zoom, st)) return false;
  const std::size_t pixel = srcbitdepth == 8 ? 1 : 4;
  // The buffer's enlargement over the source along each axis. For zoom 12 it is 2 * 3 = 6, so a 10
  // by 10 source needs 60 by 60 pixels at the source's depth.
  const std::int32_t f = (st.scratch ? st.scratch : 1) * st.buffer;
  void* buffer = std::malloc(std::size_t(w) * h * f * f * pixel);
  if (!buffer) {
    debug_at_errlvl(ErrorLevel::FatalError, "multismoothblit: malloc failed");
    return false;
  }
  const void* from = src;
  std::int32_t fw = w, fh = h;
  // The destination serves as scratch room for the x2 picture, packed at 2 * w whatever destpitch
  // is; that pitch holds because every scratch factor in the table is 2. The next stage moves the
  // picture on into the buffer before the last one writes dest.
  if (st.scratch) {
    zoom_same_depth(srcbitdepth, src, dest, w, h, 2 * w, st.scratch);
    from = dest;
    fw *= st.scratch;
    fh *= st.scratch;
  }
  // Written packed, with the enlarged width as pitch, because the last stage reads its source that
  // way.
  zoom_same_depth(srcbitdepth, from, buffer, fw, fh, fw * st.buffer, st.buffer);
  fw *= st.buffer;
  fh *= st.buffer;
  // Only here do destpitch and the palette come in. For zoom 12 and w 10 the widths run 20, 60,
  // then 120 in dest.
  if (srcbitdepth == 32)
    smoothzoomblit_32_to_32bit(static_cast<const RGBcolor*>(buffer), static_cast<RGBcolor*>(dest), fw, fh, destpitch,
                               st.last, st.last_smooth);
  else if (destbitdepth == 32)
    smoothzoomblit_8_to_32bit(static_cast<const std::uint8_t*>(buffer), static_cast<RGBcolor*>(dest), fw, fh,
                              destpitch, st.last, st.last_smooth, pal);
  else
    smoothzoomblit_8_to_8bit(static_cast<const std::uint8_t*>(buffer), static_cast<std::uint8_t*>(dest), fw, fh,
                             destpitch, st.last, st.last_smooth);
  std::free(buffer);
  return true;
}
