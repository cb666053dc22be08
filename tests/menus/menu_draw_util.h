// A small page to draw menus on, with colours that tell every part apart
// (header only: every test file is its own program).
#pragma once

#include <cstdint>
#include <string>

#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "graphics/text_test_util.h"

namespace menutest {

// UI colour n is master index 100 + n; box style n has edge 40 + n,
// background 60 + n and no border sprites; the fonts are blocks 7 pixels
// wide in cells of 8; master colours are greys.
struct DrawScope {
  gfxtest::StateScope state;
  std::int32_t page;
  explicit DrawScope(std::int32_t w = 160, std::int32_t h = 100) {
    texttest::use_block_fonts();
    for (int n = 0; n < kUiColourCount; n++) uilook()[n] = 100 + n;
    for (int n = 0; n < kBoxStyleCount; n++) boxlook()[n] = BoxStyle{40 + n, 60 + n, 0};
    page = allocatepage(w, h);
    vpage = page;
    clear();
  }
  ~DrawScope() { freepage(page); }
  void clear() const { frame_clear(page_frame(page), 0); }
  std::uint8_t at(int x, int y) const { return gfxtest::pix(page_frame(page), x, y); }
  // Whether any pixel of the rectangle holds colour c.
  bool holds(int x, int y, int w, int h, int c) const {
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++)
        if (at(i, j) == c) return true;
    return false;
  }
  // The first row at or below y0 in column x that holds colour c, or -1.
  int first_row_of(int x, int y0, int c) const {
    for (int y = y0; y < page_frame(page)->h; y++)
      if (at(x, y) == c) return y;
    return -1;
  }
};

constexpr std::int32_t ui(std::int32_t n) { return 100 + n; }

}  // namespace menutest
