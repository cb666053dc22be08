// How large a text is and where its characters land, exactly as
// RENDER_TEXT would draw it, markup and wrapping included.
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"

struct Font;

struct TextCharPos {
  std::int32_t charnum = 0;
  bool exacthit = false;  // the point lay on that character
  std::int32_t x = 0, y = 0;  // the top-left corner of its cell
  std::int32_t w = 0, h = 0;  // its advance (a space's for code 0 and the end) and the glyph height
  std::int32_t line_h = 0;  // the height of its line
};

// Line feeds honoured; page -1 is the current video page, whose width
// resolves a coded wide.
XYPair text_size(const std::string& text, std::int32_t wide, std::int32_t font, bool withtags = true,
                 std::int32_t page = -1);
// The widest line, not wrapped.
std::int32_t text_width(const std::string& text, std::int32_t font, bool withtags = true,
                        bool withnewlines = true);
void find_text_char_position(TextCharPos& pos, const std::string& text, std::int32_t charnum, std::int32_t wide,
                             std::int32_t font, bool withtags = true, std::int32_t page = -1);
// The character under point of the text drawn at start.
void text_layout_info(TextCharPos& pos, XYPair point, const std::string& text, std::int32_t wide, XYPair start,
                      std::int32_t font, bool withtags = true, bool withnewlines = true);
// Advance width (a space's for code 0) and glyph height.
XYPair char_size(std::int32_t code, const Font* font);
