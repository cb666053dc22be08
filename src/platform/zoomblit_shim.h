// The whole-page enlargement the backends present through, until the
// graphics library's smooth-zoom blitters are linked in: the plain integer
// zoom only; the smooth flag is accepted and ignored. Replacing this header
// by the library's declarations of the same three routines changes no call.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/palette.h"

namespace zoomblit_shim {

// Each source row of w pixels becomes zoom rows of w * zoom pixels; dest rows
// are destpitch pixels apart. The source rows are contiguous (pitch w).
template <class Src, class Dest, class Map>
void zoom_rows(const Src* src, Dest* dest, std::int32_t w, std::int32_t h, std::int32_t destpitch,
               std::int32_t zoom, Map map) {
  for (std::int32_t y = 0; y < h; ++y) {
    Dest* row = dest + static_cast<std::ptrdiff_t>(y) * zoom * destpitch;
    const Src* s = src + static_cast<std::ptrdiff_t>(y) * w;
    Dest* d = row;
    for (std::int32_t x = 0; x < w; ++x) {
      Dest v = map(s[x]);
      for (std::int32_t i = 0; i < zoom; ++i) *d++ = v;
    }
    for (std::int32_t r = 1; r < zoom; ++r)
      std::memcpy(row + static_cast<std::ptrdiff_t>(r) * destpitch, row, sizeof(Dest) * w * zoom);
  }
}

inline void smoothzoomblit_8_to_8bit(const std::uint8_t* srcbuffer, std::uint8_t* destbuffer, std::int32_t w,
                                     std::int32_t h, std::int32_t destpitch, std::int32_t zoom, std::int32_t) {
  zoom_rows(srcbuffer, destbuffer, w, h, destpitch, zoom, [](std::uint8_t v) { return v; });
}

inline void smoothzoomblit_8_to_32bit(const std::uint8_t* srcbuffer, RGBcolor* destbuffer, std::int32_t w,
                                      std::int32_t h, std::int32_t destpitch, std::int32_t zoom, std::int32_t,
                                      const RGBcolor* pal) {
  zoom_rows(srcbuffer, destbuffer, w, h, destpitch, zoom, [pal](std::uint8_t v) { return pal[v]; });
}

inline void smoothzoomblit_32_to_32bit(const RGBcolor* srcbuffer, RGBcolor* destbuffer, std::int32_t w,
                                       std::int32_t h, std::int32_t destpitch, std::int32_t zoom, std::int32_t) {
  zoom_rows(srcbuffer, destbuffer, w, h, destpitch, zoom, [](RGBcolor v) { return v; });
}

}  // namespace zoomblit_shim

using zoomblit_shim::smoothzoomblit_32_to_32bit;
using zoomblit_shim::smoothzoomblit_8_to_32bit;
using zoomblit_shim::smoothzoomblit_8_to_8bit;
