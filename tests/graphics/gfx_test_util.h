// Small fixtures shared by the graphics tests (header only: every test file
// is its own program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"
#include "graphics/graphics_state.h"
#include "kit/state.h"

namespace gfxtest {

// Master colour i is the grey (i, i, i) with alpha 255: the nearest master
// index of a grey is its level (1 for black, which index 0 can't answer).
inline void set_grey_master() {
  RGBcolor* m = library_master_palette();
  for (int i = 0; i < 256; i++) m[i] = RGBcolor{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 255};
  rebuild_palette_lookup();
}

// The graphics library and the floors below it at their start.
inline void reset_through_graphics() {
  reset_graphics_state();
  testkit::reset_through_core();
}

// Starts and ends at reset_through_graphics.
struct StateScope {
  StateScope() { reset_through_graphics(); }
  ~StateScope() { reset_through_graphics(); }
};

inline std::uint8_t pix(const Frame* f, int x, int y) { return f->image[y * f->pitch + x]; }
inline RGBcolor pix32(const Frame* f, int x, int y) { return f->surf->pixels32()[y * f->surf->pitch + x]; }

// The image rows as text, one character a pixel: '.' for 0, else 'a' + v - 1
// (v up to 26) so that small pictures can be compared at a glance.
inline std::vector<std::string> rows(const Frame* f) {
  std::vector<std::string> out;
  for (int y = 0; y < f->h; y++) {
    std::string row;
    for (int x = 0; x < f->w; x++) {
      int v = pix(f, x, y);
      row += v == 0 ? '.' : v <= 26 ? char('a' + v - 1) : '#';
    }
    out.push_back(row);
  }
  return out;
}

// The columns of row y that hold colour c.
inline std::vector<int> columns_of(const Frame* f, int y, int c) {
  std::vector<int> out;
  for (int x = 0; x < f->w; x++)
    if (pix(f, x, y) == c) out.push_back(x);
  return out;
}

}  // namespace gfxtest
