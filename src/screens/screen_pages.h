// The pages a screen draws on, and its centred captions: private to the
// screens floor.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/pages/pages.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"

namespace screens {

// The page as the screen found it, kept as its background, and the
// 320 by 200 view of the page on show that the screen draws in.
struct ScreenPages {
  KeptScreen background;
  std::int32_t view = duplicatepage();
  ScreenPages() = default;
  ScreenPages(const ScreenPages&) = delete;
  ScreenPages& operator=(const ScreenPages&) = delete;
  ~ScreenPages() {
    if (view >= 0) freepage(view);
  }
  // Each frame starts from the page the screen found.
  void start_frame() const { copy_page(background.page, vpage); }
};

// The text centred on cx, its top at y, in the given font.
inline void print_centred(const std::string& text, std::int32_t cx, std::int32_t y, std::int32_t colour,
                          std::int32_t page, std::int32_t font = 1) {
  print_text_at(text, cx - text_width(text, font, false, false) / 2, y, colour, page, false, false);
}

// The text at (x, y) in the menus' font, fg on a bg background.
inline void print_row(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t fg, std::int32_t bg,
                      std::int32_t page) {
  textcolor(fg, bg);
  print_string(text, x, y, page, false, 1);
}

}  // namespace screens
