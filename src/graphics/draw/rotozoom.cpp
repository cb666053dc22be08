// Rotation and zoom of Surfaces. Positions inside the sampling loops are
// 16.16 fixed-point numbers (65536 = one pixel), held in 64 bits so that no
// size overflows them.
#include "graphics/draw/rotozoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/messages.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/surface.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// The largest result made: its pixels must fit the 32-bit byte count of the
// design.
constexpr std::int64_t kMaxResultBytes = INT32_MAX;

struct Geometry {
  double zx, zy;
  bool rotated;
  // Set only when rotated is true; otherwise both stay 0.
  double sz, cz;  // sine and cosine, each times its zoom
  std::int64_t w, h;
};

// A magnitude of at least 0.001; NaN counts as 0.
double zoom_magnitude(double z) {
  double m = std::fabs(z);
  return m >= 0.001 ? m : 0.001;
}

std::int64_t at_least_one(double v) {
  // Written negated so that NaN gives 1 as well. The upper limit keeps the conversion to an
  // integer defined, and leaves room for the doubling in geometry.
  if (!(v >= 1)) return 1;
  return v >= 1e15 ? std::int64_t(1e15) : std::int64_t(v);
}

// Works out the result size from the zoom magnitudes; the signs matter only to rotozoom_surface,
// as flips. Unrotated sizes are rounded, so width 5 at zoom 1.5 gives 8.
Geometry geometry(std::int32_t width, std::int32_t height, double angle, double zoomx, double zoomy) {
  Geometry g{};
  g.zx = zoom_magnitude(zoomx);
  g.zy = zoom_magnitude(zoomy);
  g.rotated = !(std::fabs(angle) <= 0.001);
  if (!g.rotated) {
    g.w = at_least_one(std::floor(width * g.zx + 0.5));
    g.h = at_least_one(std::floor(height * g.zy + 0.5));
    return g;
  }
  double r = angle * kDegreesToRadians;
  g.sz = std::sin(r) * g.zx;
  g.cz = std::cos(r) * g.zy;
  double hw = width / 2, hh = height / 2;
  auto corner_max = [](double a, double b) {
    return std::max({std::fabs(a + b), std::fabs(a - b), std::fabs(-a + b), std::fabs(-a - b)});
  };
  // Half the bounding box of the four turned corners is rounded up and then doubled, so a rotated
  // result has even sides. A 10 by 10 picture at 45 degrees and zoom 1 reaches 7.07 from its
  // centre, which gives 8 and a side of 16.
  g.w = 2 * at_least_one(std::ceil(corner_max(g.cz * hw, g.sz * hh)));
  g.h = 2 * at_least_one(std::ceil(corner_max(g.sz * hw, g.cz * hh)));
  return g;
}

// The pitch counts pixels, so a byte offset is the whole pixel index times this.
std::size_t pixel_bytes(const Surface& s) { return s.format == SF_8bit ? 1 : 4; }

const RGBcolor& px32(const Surface& s, std::int64_t x, std::int64_t y) {
  return s.pixels32()[std::size_t(y) * s.pitch + std::size_t(x)];
}

// Per channel: across by ex first, then down by ey (fractions of 65536).
RGBcolor interpolate(RGBcolor c00, RGBcolor c01, RGBcolor c10, RGBcolor c11, int ex, int ey) {
  auto channel = [ex, ey](int v00, int v01, int v10, int v11) {
    // The shift rounds down for falling values too: halfway from 10 to 5 gives 10 - 3 = 7.
    int t1 = (v00 + (((v01 - v00) * ex) >> 16)) & 0xFF;
    int t2 = (v10 + (((v11 - v10) * ex) >> 16)) & 0xFF;
    return std::uint8_t(t1 + (((t2 - t1) * ey) >> 16));
  };
  return RGBcolor{channel(c00.b, c01.b, c10.b, c11.b), channel(c00.g, c01.g, c10.g, c11.g),
                  channel(c00.r, c01.r, c10.r, c11.r), channel(c00.a, c01.a, c10.a, c11.a)};
}

// Walks the destination and looks up the source position of each pixel, so the turned picture gets
// no holes. Destination pixels that map outside the source are skipped and keep what the new
// Surface held.
void rotate_into(const Surface& src, Surface& dst, const Geometry& g, bool flipx, bool flipy, bool smooth) {
  const double k = 65536 / (g.zx * g.zx);
  const std::int64_t isin = clamp_to_int(k * g.sz), icos = clamp_to_int(k * g.cz);
  const std::int64_t cx = dst.width / 2, cy = dst.height / 2;
  // The destination centre maps to the source centre.
  const std::int64_t sx0 = std::int64_t(src.width - dst.width) * 32768 + cx * 65536 + cy * isin - cx * icos;
  // At x = cx, y = cy the isin and icos terms cancel out, leaving half the source size in 16.16
  // form.
  const std::int64_t sy0 = std::int64_t(src.height - dst.height) * 32768 + cy * 65536 - cx * isin - cy * icos;
  const bool is8 = src.format == SF_8bit;
  for (std::int64_t y = 0; y < dst.height; y++) {
    std::int64_t sx = sx0 - y * isin, sy = sy0 + y * icos;
    // The source position advances in the loop header, so the continue statements below can't
    // leave it behind.
    for (std::int64_t x = 0; x < dst.width; x++, sx += icos, sy += isin) {
      // The shift rounds towards minus infinity, so a position just left of the source becomes -1
      // and is rejected instead of counting as column 0.
      std::int64_t px = sx >> 16, py = sy >> 16;
      if (flipx) px = src.width - 1 - px;
      if (flipy) py = src.height - 1 - py;
      std::size_t at = std::size_t(y) * dst.pitch + std::size_t(x);
      if (smooth) {
        // Interpolation reads the pixel to the right and the row below, so the last column and row
        // can't be a starting point.
        if (px < 0 || py < 0 || px >= src.width - 1 || py >= src.height - 1) continue;
        RGBcolor c00 = px32(src, px, py), c01 = px32(src, px + 1, py);
        RGBcolor c10 = px32(src, px, py + 1), c11 = px32(src, px + 1, py + 1);
        // Under a flip the source index falls while sx rises. Swapping the samples makes a growing
        // fraction lean towards the lower index.
        if (flipx) std::swap(c00, c01), std::swap(c10, c11);
        if (flipy) std::swap(c00, c10), std::swap(c01, c11);
        dst.pixels32()[at] = interpolate(c00, c01, c10, c11, int(sx & 0xFFFF), int(sy & 0xFFFF));
      } else {
        if (px < 0 || py < 0 || px >= src.width || py >= src.height) continue;
        std::size_t from = std::size_t(py) * src.pitch + std::size_t(px);
        if (is8)
          dst.pixels[at] = src.pixels[from];
        else
          dst.pixels32()[at] = src.pixels32()[from];
      }
    }
  }
}

// Positions sx(0) = 0, sx(i) = min(sx(i - 1) + step, (n << 16) - 1) for i
// up to m; null when they can't be allocated.
std::int64_t* step_table(std::int64_t n, std::int64_t m, std::int64_t step) {
  // Holds m + 1 entries and is freed by the caller. With n 2, m 4 and step 32768 the positions are
  // 0, 32768, 65536, 98304 and 131071; the limit keeps the whole-pixel part at n - 1 or below.
  auto* t = static_cast<std::int64_t*>(std::malloc(std::size_t(m + 1) * sizeof(std::int64_t)));
  if (!t) return nullptr;
  t[0] = 0;
  for (std::int64_t i = 1; i <= m; i++) t[i] = std::min(t[i - 1] + step, (n << 16) - 1);
  return t;
}

// A whole-pixel index mirrored under flip.
std::int64_t mirrored(std::int64_t v, std::int64_t n, bool flip) { return flip ? n - 1 - v : v; }

void zoom_32_into(const Surface& src, Surface& dst, bool flipx, bool flipy, bool smooth) {
  std::int64_t csx, csy;
  // Smooth steps run from the first source pixel to the last: width 3 to 5 steps by 32768, giving
  // 0, 0.5, 1, 1.5 and 2. Plain steps divide the full width instead, so 3 to 6 shows columns 0 0 1
  // 1 2 2.
  if (smooth) {
    // A one-pixel result has no second sample to step to.
    csx = dst.width > 1 ? clamp_to_int((src.width - 1) * 65536.0 / (dst.width - 1)) : 0;
    csy = dst.height > 1 ? clamp_to_int((src.height - 1) * 65536.0 / (dst.height - 1)) : 0;
  } else {
    csx = clamp_to_int(src.width * 65536.0 / dst.width);
    csy = clamp_to_int(src.height * 65536.0 / dst.height);
  }
  std::int64_t* sx = step_table(src.width, dst.width, csx);
  std::int64_t* sy = step_table(src.height, dst.height, csy);
  if (!sx || !sy) debug_at_errlvl(ErrorLevel::ErrorScreen, "rotozoom_surface: out of memory");
  if (sx && sy) {
    for (std::int64_t j = 0; j < dst.height; j++) {
      std::int64_t row = sy[j] >> 16;
      std::int64_t y0 = mirrored(row, src.height, flipy);
      // The neighbour is limited to the last row before mirroring, so the edge blends with itself
      // and the fraction keeps its meaning under a flip.
      std::int64_t y1 = mirrored(std::min<std::int64_t>(row + 1, src.height - 1), src.height, flipy);
      RGBcolor* out = dst.pixels32() + std::size_t(j) * dst.pitch;
      for (std::int64_t i = 0; i < dst.width; i++) {
        std::int64_t col = sx[i] >> 16;
        std::int64_t x0 = mirrored(col, src.width, flipx);
        if (!smooth) {
          out[i] = px32(src, x0, y0);
          continue;
        }
        std::int64_t x1 = mirrored(std::min<std::int64_t>(col + 1, src.width - 1), src.width, flipx);
        out[i] = interpolate(px32(src, x0, y0), px32(src, x1, y0), px32(src, x0, y1), px32(src, x1, y1),
                             int(sx[i] & 0xFFFF), int(sy[j] & 0xFFFF));
      }
    }
  }
  // Reached on failure too, when one table may exist without the other; free accepts null.
  std::free(sx);
  std::free(sy);
}

// Whole-pixel steps: destination column i shows source column
// floor(i * width / dstwidth), rows likewise.
void zoom_8_into(const Surface& src, Surface& dst, bool flipx, bool flipy) {
  auto* cols = static_cast<std::int64_t*>(std::malloc(std::size_t(dst.width) * sizeof(std::int64_t)));
  if (!cols) debug_at_errlvl(ErrorLevel::ErrorScreen, "rotozoom_surface: out of memory");
  if (cols) {
    // The columns are worked out once and reused for all rows. Width 5 to 3 picks columns 0, 1 and
    // 3.
    for (std::int64_t i = 0; i < dst.width; i++) cols[i] = mirrored(i * src.width / dst.width, src.width, flipx);
    for (std::int64_t j = 0; j < dst.height; j++) {
      std::int64_t row = mirrored(j * src.height / dst.height, src.height, flipy);
      const std::uint8_t* in = src.pixels + std::size_t(row) * src.pitch;
      std::uint8_t* out = dst.pixels + std::size_t(j) * dst.pitch;
      for (std::int64_t i = 0; i < dst.width; i++) out[i] = in[cols[i]];
    }
  }
  std::free(cols);
}

}  // namespace

XYPair rotozoom_size(std::int32_t width, std::int32_t height, double angle, double zoomx, double zoomy) {
  // Uses the same geometry as rotozoom_surface, so a Surface made with the same arguments has this
  // size.
  Geometry g = geometry(width, height, angle, zoomx, zoomy);
  return XYPair{std::int32_t(std::min<std::int64_t>(g.w, INT32_MAX)),
                std::int32_t(std::min<std::int64_t>(g.h, INT32_MAX))};
}

// The caller owns the result. Null means no source, a result that is too large, or a failed
// creation; if a zoom's table can't be allocated, the Surface still comes back, undrawn.
Surface* rotozoom_surface(Surface* src, double angle, double zoomx, double zoomy, std::int32_t smooth) {
  if (!src) return nullptr;
  Geometry g = geometry(src->width, src->height, angle, zoomx, zoomy);
  // Dividing avoids the overflow that w * h * 4 could cause, and h is at least 1. At 40000 by
  // 20000 the limit is 536870911 / 20000 = 26843, so the request is refused. Passing also means
  // that both sides fit 32 bits.
  if (g.w > kMaxResultBytes / 4 / g.h) return nullptr;
  Surface* dst = nullptr;
  if (gfx_surfaceCreate(std::int32_t(g.w), std::int32_t(g.h), src->format, 2, &dst) != 0) return nullptr;
  // An empty source has no pixel to sample, so the new Surface is returned as created.
  if (src->width < 1 || src->height < 1) return dst;
  const bool flipx = zoomx < 0, flipy = zoomy < 0;
  const bool is8 = src->format == SF_8bit;
  // 8-bit pixels are palette indices, and a value between two indices is not a colour between
  // theirs.
  const bool interpolated = smooth != 0 && !is8;
  if (g.rotated)
    rotate_into(*src, *dst, g, flipx, flipy, interpolated);
  else if (is8)
    zoom_8_into(*src, *dst, flipx, flipy);
  else
    zoom_32_into(*src, *dst, flipx, flipy, interpolated);
  return dst;
}

// Positive turns go clockwise. The caller owns the new Surface, and src is left unchanged.
Surface* rotateSurface90Degrees(Surface* src, std::int32_t turns) {
  if (!src) {
    debug_at_errlvl(ErrorLevel::BugScreen, "rotateSurface90Degrees: NULL source surface");
    return nullptr;
  }
  turns %= 4;
  // The remainder keeps the sign of turns, so -1 becomes 3.
  if (turns < 0) turns += 4;
  const bool odd = turns & 1;
  const std::int32_t dw = odd ? src->height : src->width, dh = odd ? src->width : src->height;
  Surface* dst = nullptr;
  if (gfx_surfaceCreate(dw, dh, src->format, 2, &dst) != 0) return nullptr;
  const std::size_t bytes = pixel_bytes(*src);
  for (std::int32_t y = 0; y < src->height; y++)
    for (std::int32_t x = 0; x < src->width; x++) {
      std::int32_t tx = x, ty = y;
      // For a 3 by 2 source turned once, dw is 2 and dh is 3: pixel (0, 0) goes to (1, 0) and (2,
      // 1) to (0, 2).
      if (turns == 1) tx = dw - 1 - y, ty = x;
      if (turns == 2) tx = dw - 1 - x, ty = dh - 1 - y;
      if (turns == 3) tx = y, ty = dh - 1 - x;
      std::memcpy(dst->pixels + (std::size_t(ty) * dst->pitch + tx) * bytes,
                  src->pixels + (std::size_t(y) * src->pitch + x) * bytes, bytes);
    }
  return dst;
}
