// Area-averaging resize of 32-bit Surfaces, in fixed point with 4096 units
// a source pixel.
#include <cstdio>

#include "core/messages.h"
#include "graphics/draw/surface.h"

namespace {

constexpr std::int64_t kUnit = 4096;

// Resamples n source pixels, stride apart, into m output pixels, stride
// apart, of `step` units each. Every output pixel takes the rest of the
// current source pixel, then whole ones, then part of the next, each
// weighted by the units taken.
void resample_line(const RGBcolor* in, std::ptrdiff_t in_stride, std::int64_t n, RGBcolor* out,
                   std::ptrdiff_t out_stride, std::int64_t m, std::int64_t step) {
  std::int64_t pos = 0;
  for (std::int64_t i = 0; i < m; i++) {
    std::int64_t sum_b = 0, sum_g = 0, sum_r = 0, need = step;
    while (need > 0) {
      std::int64_t index = pos / kUnit;
      if (index >= n) break;  // step * m never passes n * kUnit
      std::int64_t take = kUnit - pos % kUnit;
      if (take > need) take = need;
      const RGBcolor& p = in[index * in_stride];
      sum_b += p.b * take;
      sum_g += p.g * take;
      sum_r += p.r * take;
      pos += take;
      need -= take;
    }
    out[i * out_stride] = RGBcolor{std::uint8_t(sum_b / step), std::uint8_t(sum_g / step),
                                   std::uint8_t(sum_r / step), 255};
  }
}

}  // namespace

Surface* surface_scale(Surface* src, std::int32_t w, std::int32_t h) {
  if (!src || src->format == SF_8bit) {
    debug_at_errlvl(ErrorLevel::BugScreen, "surface_scale: input must be 32-bit Surface");
    return nullptr;
  }
  std::int64_t xstep = w > 0 ? src->width * kUnit / w : 0;
  std::int64_t ystep = h > 0 ? src->height * kUnit / h : 0;
  // A step of 0 units (a size over 4096 times the source's, or an empty
  // source) would divide by zero: such sizes are refused like invalid ones.
  if (w <= 0 || h <= 0 || xstep == 0 || ystep == 0) {
    char text[160];
    std::snprintf(text, sizeof text, "surface_scale: invalid dest size %d*%d (src size %d*%d)", w, h, src->width,
                  src->height);
    debug_at_errlvl(ErrorLevel::ErrorLine, text);
    return nullptr;
  }
  Surface* made = nullptr;
  if (gfx_surfaceCreate(w, h, SF_32bit, 2, &made) != 0) return nullptr;
  SurfacePtr result(made);
  if (gfx_surfaceCreate(w, src->height, SF_32bit, 2, &made) != 0) return nullptr;
  SurfacePtr middle(made);
  for (std::int32_t y = 0; y < src->height; y++)
    resample_line(src->pixels32() + std::ptrdiff_t(y) * src->pitch, 1, src->width,
                  middle->pixels32() + std::ptrdiff_t(y) * middle->pitch, 1, w, xstep);
  for (std::int32_t x = 0; x < w; x++)
    resample_line(middle->pixels32() + x, middle->pitch, src->height, result->pixels32() + x, result->pitch, h,
                  ystep);
  return result.release();
}
