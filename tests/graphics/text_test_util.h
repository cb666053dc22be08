// Fonts and pictures shared by the text tests (header only).
#pragma once

#include <cstdint>
#include <vector>

#include "gfx_test_util.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_render.h"

namespace texttest {

// Codes 33 to 126 are blocks of columns 0 to 6 in all eight rows (column 7
// stays empty, so an opaque background shows there); the space and every
// other code are empty.
inline std::vector<std::int32_t> block_bitmap() {
  std::vector<std::int32_t> b(FONT_BITMAP_WORDS, 0);
  for (int c = 33; c < 127; c++) {
    b[4 * c] = b[4 * c + 1] = b[4 * c + 2] = 0xFFFF;
    b[4 * c + 3] = 0x00FF;
  }
  return b;
}

// UI colour n is master index 100 + n.
inline std::int32_t ui_plus_100(std::int32_t n) { return 100 + n; }

// Block fonts in every slot, UI colours 100 + n, grey masters.
inline void use_block_fonts() {
  auto b = block_bitmap();
  rebuild_fonts(b.data());
  rebuild_default_fonts(b.data());
  GraphicsHooks h = graphics_hooks();
  h.uilook = ui_plus_100;
  set_graphics_hooks(h);
  gfxtest::set_grey_master();
}

// The colour at (8 * i + dx, y) for each 8-pixel cell i across the Frame.
inline std::vector<int> cells(const Frame* f, int y, int dx = 3, int first_x = 0) {
  std::vector<int> out;
  for (int x = first_x + dx; x < f->w; x += 8) out.push_back(gfxtest::pix(f, x, y));
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

}  // namespace texttest
