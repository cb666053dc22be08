// Test pages for the backends: a drawn 8- or 32-bit page, its palette, and
// the picture a backend must show for it at a zoom; and the backend's table
// installed as the selection would install it.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/draw/surface.h"
#include "graphics/graphics_state.h"
#include "graphics/pages/backend_calls.h"
#include "kit/state.h"
#include "platform/platform.h"

namespace backend_test {

// The platform library and every floor below it at their start.
inline void reset_through_platform() {
  reset_platform_library();
  reset_graphics_state();
  testkit::reset_through_core();
}

// The reset value filled by a backend's fill routine, installed.
inline void install_backend(std::int32_t (*fill)(BackendProcs&)) {
  BackendProcs procs = default_backend_procs();
  fill(procs);
  install_backend_procs(procs);
}

// The table in force, to call the backend's operations as the library does.
inline BackendProcs table() { return installed_backend_procs(); }

// 256 distinct colours, none black but colour 0.
inline std::vector<RGBcolor> test_palette() {
  std::vector<RGBcolor> pal(256);
  for (int i = 0; i < 256; ++i)
    pal[i] = RGBcolor{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>((i * 7) & 0xFF), 255};
  return pal;
}

// A page with a pattern in which neighbouring pixels differ, so that a
// picture shifted or scaled wrongly by one pixel shows.
struct TestPage {
  Surface* surf = nullptr;
  BackendPalette* pal = nullptr;
  TestPage(std::int32_t w, std::int32_t h, bool eight) {
    gfx_surfaceCreate(w, h, eight ? SF_8bit : SF_32bit, 2, &surf);
    std::vector<RGBcolor> colours = test_palette();
    if (eight) gfx_paletteFromRGB(colours.data(), &pal);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        const std::uint32_t v = static_cast<std::uint32_t>(x * 3 + y * 5 + (x * y) % 7);
        if (eight)
          surf->pixels[y * surf->pitch + x] = static_cast<std::uint8_t>(v);
        else
          surf->pixels32()[y * surf->pitch + x] =
              RGBcolor{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 3),
                       static_cast<std::uint8_t>(x ^ y), 255};
      }
  }
  ~TestPage() {
    if (pal) gfx_paletteDestroy(&pal);
    gfx_surfaceDestroy(&surf);
  }
  TestPage(const TestPage&) = delete;
  TestPage& operator=(const TestPage&) = delete;

  // The colour of page pixel (x, y) as 0xRRGGBB.
  std::uint32_t rgb(std::int32_t x, std::int32_t y) const {
    const RGBcolor c = surf->format == SF_8bit ? pal->col[surf->pixels[y * surf->pitch + x]]
                                               : surf->pixels32()[y * surf->pitch + x];
    return rgb_value(c) & 0xFFFFFF;
  }

  // The number of pixels of a shown picture (rows of stride, the page
  // starting at row top) that differ from the page enlarged by zoom.
  std::int64_t mismatches(const std::vector<std::uint32_t>& shown, std::int32_t stride, std::int32_t zoom,
                          std::int32_t top = 0) const {
    std::int64_t bad = 0;
    for (std::int32_t y = 0; y < surf->height * zoom; ++y)
      for (std::int32_t x = 0; x < surf->width * zoom; ++x) {
        const std::size_t at = static_cast<std::size_t>(y + top) * stride + x;
        if (at >= shown.size() || shown[at] != rgb(x / zoom, y / zoom)) ++bad;
      }
    return bad;
  }
};

}  // namespace backend_test
