/*
 * Measures by running the same layout as drawing, without a frame to draw into. Sizes come from
 * layout_text, and so does the place of a known character: the text is cut there, and the end of
 * the last line is the character's left edge. The way back, from a point to a character, lays out
 * lines with position commands until one ends below the point, then has find_line_hit walk along
 * it. Plain texts skip the layout and add up their advances.
 */
#include "graphics/text/text_measure.h"

#include <algorithm>

#include "core/numeric.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/relpos.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_layout.h"
#include "graphics/text/text_render.h"

namespace {

constexpr std::int32_t kUnlimited = 999999;

std::int32_t page_width(std::int32_t page) {
  const GraphicsHooks& h = graphics_hooks();
  Frame* f = h.page_frame(page == -1 ? h.current_page() : page);
  return f ? f->w : 0;
}

// Gives 0 outside the text, such as at its end, which char_size measures as a space.
std::int32_t code_at(const std::string& text, std::int32_t i) {
  return i >= 0 && i < std::int32_t(text.size()) ? static_cast<unsigned char>(text[std::size_t(i)]) : 0;
}

void fill(TextCharPos& pos, std::int32_t charnum, bool exact, std::int32_t x, std::int32_t y, std::int32_t line_h,
          const Font* font, std::int32_t code) {
  XYPair size = char_size(code, font);
  pos = TextCharPos{charnum, exact, x, y, size.x, size.y, line_h};
}

// A text without tags, codes or line breaks to honour lies on one line and
// measures as the sum of its advances, which spares building the line form.
bool one_plain_line(const std::string& text, bool withtags, bool withnewlines) {
  // The full layout stops at kUnlimited characters, so the shortcut leaves texts of that length or
  // more to it.
  if (text.size() >= std::size_t(kUnlimited)) return false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 8 || (c >= LINE_SET_FIELD && c <= LINE_REBUILD_PALETTE) || (withtags && c == '$') ||
        (withnewlines && c == '\n'))
      return false;
  }
  return true;
}

}  // namespace

XYPair char_size(std::int32_t code, const Font* font) {
  if (!font) return XYPair{0, 0};
  return XYPair{font->w[code == 0 ? ' ' : code & 255], font->h};
}

XYPair text_size(const std::string& text, std::int32_t wide, std::int32_t font, bool withtags, std::int32_t page) {
  TextLayoutSize size;
  layout_text(size, text, kUnlimited, kUnlimited, relative_pos(wide, page_width(page), 0), get_font(font, false),
              withtags, true);
  return XYPair{size.w, size.h};
}

std::int32_t text_width(const std::string& text, std::int32_t font, bool withtags, bool withnewlines) {
  Font* f = get_font(font, false);
  if (f && !text.empty() && one_plain_line(text, withtags, withnewlines)) {
    // The same limit that lay_out_line applies to a line starting at the font's offset. With an
    // offset of 1 and three characters 8 wide, x ends at 25, well below it.
    const std::int64_t wrap_at = std::int64_t(f->offset.x) + kUnlimited;
    std::int32_t x = f->offset.x;
    bool wraps = false;
    for (const char c : text) {
      x = saturate_int32(std::int64_t(x) + f->w[static_cast<unsigned char>(c)]);
      // Tested after every character, as the layout does; once the text would wrap, only the full
      // layout knows its widest line.
      if (x > wrap_at) wraps = true;
    }
    if (!wraps) return std::max(x, 0);  // as the widest line, which starts from 0
  }
  TextLayoutSize size;
  layout_text(size, text, kUnlimited, kUnlimited, kUnlimited, f, withtags, withnewlines);
  return size.w;
}

void find_text_char_position(TextCharPos& pos, const std::string& text, std::int32_t charnum, std::int32_t wide,
                             std::int32_t font, bool withtags, std::int32_t page) {
  TextLayoutSize size;
  layout_text(size, text, charnum, kUnlimited, relative_pos(wide, page_width(page), 0), get_font(font, false),
              withtags, true);
  // size.h is the bottom of the last line, so with two lines of 10 and no offset the cell's y is
  // 20 - 10 = 10. final_font is the font in force at the cut, after the tags before it.
  fill(pos, charnum, true, size.last_w, size.h - size.last_h, size.last_h, size.final_font, code_at(text, charnum));
}

// wide and start are taken as plain pixels here; they do not go through relative_pos as the width
// in text_size does.
void text_layout_info(TextCharPos& pos, XYPair point, const std::string& text, std::int32_t wide, XYPair start,
                      std::int32_t font, bool withtags, bool withnewlines) {
  pos = TextCharPos{};
  PrintState state;
  state.font = state.initial_font = get_font(font, false);
  if (!state.font) return;
  state.x = state.start_x = start.x + state.font->offset.x;
  state.y = start.y + state.font->offset.y;
  state.right_margin = wide;
  const auto len = std::int32_t(text.size());
  std::int32_t last_w = state.x, last_h = state.font->line_h;
  while (state.charnum < len) {
    std::int32_t lw = 0, lh = 0;
    std::string line = lay_out_line(text, len, state, lw, lh, wide, withtags, withnewlines, true);
    state.y += lh;
    last_w = lw;
    last_h = lh;
    // Takes the first line whose bottom lies below the point, so a point above the text counts as
    // on the first line.
    if (point.y < state.y) {
      // Moves the state: a hit leaves it on the character with that character's font, a miss
      // carries out the whole line, so charnum is then the next line's first character.
      LineHit hit = find_line_hit(state, line, point.x);
      // The y at which draw_glyph sets a cell of this font: 20 for a line ending at 30 and a
      // line_h of 10. It must follow the search, which may change the font.
      std::int32_t bottom = state.y - state.font->line_h;
      if (hit.found) {
        fill(pos, hit.charnum, true, hit.x, bottom, lh, state.font, code_at(text, hit.charnum));
        return;
      }
      // The point is right of the line. A space or line feed that ended it has no cell there but
      // counts as hit: when "ab cd" wraps at the space, next is 3 and the answer is character 2.
      // After a split word the answer is next itself, not as an exact hit.
      std::int32_t next = state.charnum;
      std::int32_t before = code_at(text, next - 1);
      if (next > 0 && (before == ' ' || (withnewlines && before == '\n')))
        fill(pos, next - 1, true, lw, bottom, lh, state.font, before);
      else
        fill(pos, next, false, lw, bottom, lh, state.font, code_at(text, next));
      return;
    }
    draw_line_fragment(nullptr, state, 1, line, false);
  }
  // Reached when the point is below the last line or the text is empty: the answer is the end of
  // the text.
  fill(pos, len, false, last_w, state.y - state.font->line_h, last_h, state.font, 0);
}
