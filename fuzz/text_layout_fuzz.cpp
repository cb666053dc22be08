// libFuzzer target for wrapping, laying out and drawing texts with markup.
// Input: byte 0 the wordwrap width in characters, bytes 1-2 the wrap width
// in pixels (little-endian), byte 3 how far above the page the text starts
// (low 7 bits, in pixels) and its font (top bit: the edged font 1), then the
// text itself.
// - wordwrap's lines are never longer than the width, and
//   split_line_positions finds every one of them in the original.
// - Measuring and hit-testing stay within the text.
// - A text drawn with its top above a page gives the same pixels there as
//   the same text drawn wholly on a taller page: lines above the clip keep
//   the markup state of a drawn text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/strings.h"
#include "graphics/draw/frame.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool g_bug_reported = false;

void note(void*, ErrorLevel level, const std::string& text) {
  if (level == ErrorLevel::BugScreen && text.rfind("split_line_positions", 0) == 0) g_bug_reported = true;
}

constexpr int kPageW = 96, kPageH = 24, kAbove = 127;

void draw(Frame* f, const std::string& text, std::int32_t font, std::int32_t y, std::int32_t wide) {
  frame_clear(f, 0);
  PrintState state;
  state.font = get_font(font);
  state.fgcolor = 7;
  RENDER_TEXT(f, state, text, 999999, 0, y, wide, true, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    set_message_sink(note, nullptr);
    std::vector<std::int32_t> bitmap(FONT_BITMAP_WORDS);
    get_default_font(bitmap.data());
    rebuild_fonts(bitmap.data());
    return true;
  }();
  (void)ready;
  if (size < 4) return 0;
  const std::int32_t chars = data[0];
  const std::int32_t wide = data[1] | (data[2] << 8);
  const std::int32_t above = data[3] & 127;
  const std::int32_t font = data[3] >> 7;
  const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);

  const std::string wrapped = wordwrap(text, chars, "\n");
  std::vector<std::string> lines;
  split_string(wrapped, lines, "\n");
  for (const std::string& line : lines) check(line.size() <= std::size_t(chars < 1 ? 1 : chars));
  std::vector<std::int32_t> positions;
  g_bug_reported = false;
  split_line_positions(text, lines, positions, "\n");
  check(!g_bug_reported);

  const XYPair measured = text_size(text, wide, font, true, -1);
  check(measured.x >= 0 && measured.y >= 0);
  TextCharPos pos;
  find_text_char_position(pos, text, std::int32_t(text.size() / 2), wide, font);
  text_layout_info(pos, XYPair{wide / 2, measured.y / 2}, text, wide, XYPair{0, 0}, font);
  check(pos.charnum >= 0 && std::size_t(pos.charnum) <= text.size());

  static FramePtr page{frame_new(kPageW, kPageH, 1, true)};
  static FramePtr whole{frame_new(kPageW, kPageH + kAbove, 1, true)};
  draw(page.get(), text, font, -above, wide);
  draw(whole.get(), text, font, 0, wide);
  for (int y = 0; y < kPageH; y++)
    for (int x = 0; x < kPageW; x++)
      check(page->image[std::size_t(y) * std::size_t(page->pitch) + std::size_t(x)] ==
            whole->image[std::size_t(y + above) * std::size_t(whole->pitch) + std::size_t(x)]);
  return 0;
}
