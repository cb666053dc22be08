/*
 * Checks how marked-up text is broken into lines and drawn, using block glyphs in 8-pixel cells so
 * that one row of pixels reads as one colour per character. The drawing tests go through draw and
 * read the page back with cells; the others call lay_out_line, layout_text or text_width and
 * compare numbers. PrintState links layout to drawing: it brings the font and right margin in, and
 * its charnum moves on as a laid-out line is run.
 */
#include "graphics/text/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "graphics/text_test_util.h"
#include "kit/message_sink.h"

namespace {

using texttest::cells;

struct TextLayout : ::testing::Test {
  gfxtest::StateScope scope;
  FramePtr page{frame_new(320, 40, 1, true)};
  void SetUp() override { texttest::use_block_fonts(); }

  // Draws text in font `font`, colour 7 on 0, at (0, 0).
  void draw(const std::string& text, std::int32_t font = 0, std::int32_t wide = 999999,
            std::int32_t endchar = 999999) {
    // The 999999 defaults lie far beyond the texts used here, so wrapping and endchar take no part
    // unless a test asks for them.
    PrintState state;
    state.font = get_font(font);
    state.fgcolor = 7;
    RENDER_TEXT(page.get(), state, text, endchar, 0, 0, wide, true, true);
  }
};

struct MarkupCase {
  const char* text;
  std::int32_t font;
  std::vector<int> centres;  // colour of each cell's middle, row 4 (+1 in the edged font)
};

struct Markup : TextLayout, ::testing::WithParamInterface<MarkupCase> {};

TEST_P(Markup, DrawsTheCellsInTheirColours) {
  const MarkupCase& c = GetParam();
  draw(c.text, c.font);
  int shift = c.font == 1 ? 1 : 0;
  EXPECT_EQ(cells(page.get(), 4 + shift, 3, shift), c.centres);
}

const std::vector<int> kSeven(std::size_t n) { return std::vector<int>(n, 7); }

// A tag that is not accepted is drawn as its own characters, so the expected count is the length
// of the text: ${K256}x gives 8 cells and ${K015}, with its leading zero, gives 7. An accepted tag
// takes no cell. In ${LM8}a the a stays in cell 0: the margin does not move the line it is set on.
INSTANTIATE_TEST_SUITE_P(
    Tags, Markup,
    ::testing::Values(MarkupCase{"${K15}red${K-1}back", 0, {15, 15, 15, 7, 7, 7, 7}},
                      MarkupCase{"${k15}a", 0, {15}},
                      MarkupCase{"${K256}x", 0, kSeven(8)},
                      MarkupCase{"${K015}", 0, kSeven(7)},
                      MarkupCase{"${K}a", 0, kSeven(5)},
                      MarkupCase{"${F9}a", 0, kSeven(6)},
                      MarkupCase{"${F3}a${F-1}b", 0, {7, 7}},
                      MarkupCase{"${KB5}a", 0, {7}},
                      MarkupCase{"${KFIVE9}a", 0, kSeven(10)},
                      MarkupCase{"${K15 }a", 0, {7, 7, 7, 7, 7, 0, 7, 7}},
                      MarkupCase{"${LM8}a", 0, {7}},
                      // Palette 0 is not in the cache: a blank palette draws colour 0.
                      MarkupCase{"${KP0}a", 0, {}},
                      MarkupCase{"${KP1}a", 0, kSeven(7)}),
    [](const ::testing::TestParamInfo<MarkupCase>& p) { return "case" + std::to_string(p.index); });

TEST_F(TextLayout, FontTagsSwitchAndReturnToTheFirstFont) {
  // In the edged font the outline runs one row below each glyph; after
  // ${F0} there is none, after ${F-1} it is back.
  draw("a${F0}b${F-1}c", 1);
  // Glyphs of the edged font cover rows 1 to 8, so row 9 holds outline alone; 114 is UI colour 14.
  EXPECT_EQ(cells(page.get(), 9, 3, 1), (std::vector<int>{114, 0, 114}));
  EXPECT_EQ(cells(page.get(), 4, 3, 1), (std::vector<int>{7, 7, 7}));
}

TEST_F(TextLayout, AnOpaqueBackgroundFillsTheEmptyColumn) {
  draw("${KB5}ab${KB-1}c");
  // Column 7 lies outside the glyph and shows the background. The cell of c is 0 there, and cells
  // drops trailing zeros, so three characters leave two entries.
  EXPECT_EQ(cells(page.get(), 4, 7), (std::vector<int>{5, 5}));
}

// Where the first line of text ends when wrapped at wide in font 0.
struct Break {
  const char* text;
  std::int32_t wide;
  std::int32_t width;  // of the first line
  std::int32_t next;  // the next line's first character
};

// The figure held against 3/5 of the width runs from the last space to the right edge of the
// overflowing character: 88 - 48 = 40 in the first row. A break at a space skips that space, so
// the next line starts at 7, not 6.
TEST_F(TextLayout, LinesBreakAtASpaceUnlessTheWordIsLong) {
  for (const Break& b : {
           Break{"aaaaaa bbbbb", 80, 48, 7},     // 40 < 48: at the space
           Break{"aaaaa bbbbbbb", 80, 80, 10},   // 48 is not below 3/5 of 80: inside the word
           Break{"aa bbbbbbbbbbbb", 80, 80, 10},
           Break{"abc", 4, 8, 1},                // an oversize character alone on its line
           Break{"ab\ncd", 999999, 16, 3},
           Break{"${LM16}aaaaaa bbbbb", 80, 80, 17},  // 3/5 of (80 - 16) is 38: 40 is not below
       }) {
    SCOPED_TRACE(b.text);
    PrintState state;
    state.font = state.initial_font = get_font(0);
    state.right_margin = b.wide;
    std::int32_t w = 0, h = 0;
    std::string line = lay_out_line(b.text, 999999, state, w, h, b.wide, true, true);
    EXPECT_EQ(w, b.width);
    EXPECT_EQ(h, 10);
    // There is no frame to draw on; the call runs the codes in the line, which bring state.charnum
    // to the start of the next line.
    draw_line_fragment(nullptr, state, 1, line, false);
    EXPECT_EQ(state.charnum, b.next);
  }
}

TEST_F(TextLayout, EveryCharacterWiderThanTheWrapWidthHasALineOfItsOwn) {
  TextLayoutSize size;
  layout_text(size, "abc", 999999, 999999, 4, get_font(0), true, true);
  EXPECT_EQ(size.lines, 3);
  EXPECT_EQ(size.w, 8);
  EXPECT_EQ(size.h, 30);
}

// The break is chosen from the whole text, not from the part up to endchar. With endchar 7 the
// visible 'Hello w' is 56 wide and would fit in 72, yet the w already stands on the second line,
// at row 14.
TEST_F(TextLayout, TypingToAnEndCharacterMovesNoWord) {
  // Wrapped after 'Hello' at 72: 'world' would overflow the line.
  draw("Hello world", 0, 72, 5);
  EXPECT_EQ(cells(page.get(), 4), kSeven(5));
  EXPECT_EQ(cells(page.get(), 14), std::vector<int>{});
  frame_clear(page.get());
  draw("Hello world", 0, 72, 7);
  EXPECT_EQ(cells(page.get(), 4), kSeven(5));
  EXPECT_EQ(cells(page.get(), 14), kSeven(1));
  TextLayoutSize size;
  layout_text(size, "Hello world", 5, 999999, 72, get_font(0), true, true);
  EXPECT_EQ(size.lines, 1);
  EXPECT_EQ(size.w, 40);
}

// An unclosed hidden span hides nothing, so its four characters measure 32. The bytes 0x0F to 0x12
// swallow the byte after them, and a 0x0F that ends the text takes no width either. ${K-0} is a
// tag, but ${K-01} is eight cells of plain text with its a.
TEST_F(TextLayout, HiddenSpansAndReservedBytesTakeNoWidth) {
  struct Row {
    std::string text;
    std::int32_t width;
  };
  for (const Row& r : {Row{"a\b{hidden}b", 16}, Row{"a\b{x", 32}, Row{std::string("a\x0FXb"), 16},
                       Row{std::string("a\x10Xb\x11Yc\x12Z"), 24}, Row{std::string("ab\x0F"), 16},
                       Row{"${K-0}a", 8}, Row{"${K-01}a", 64}}) {
    EXPECT_EQ(text_width(r.text, 0), r.width) << r.text;
  }
  draw(std::string("\b{hid}a\x0F!b"));
  EXPECT_EQ(cells(page.get(), 4), kSeven(2));
}

// The positions let a reader of the line find its place in the text again: 5 is the a after the
// tag, 10 the b after the hidden span, and 11 the end of the text.
TEST_F(TextLayout, LineFormCarriesPositionsAfterTags) {
  PrintState state;
  state.font = state.initial_font = get_font(0);
  state.right_margin = 999999;
  std::int32_t w = 0, h = 0;
  std::string line = lay_out_line("${K3}a\b{z}b", 999999, state, w, h, 999999, true, true, true);
  std::vector<std::int32_t> charnums;
  for (std::size_t i = 0; i < line.size();) {
    auto c = static_cast<unsigned char>(line[i]);
    // A field code is 7 bytes long, with the field at i + 1 and a four-byte value from i + 3. The
    // walk must step over whole codes, or a byte of a value could be taken for a code.
    if (c == LINE_SET_FIELD) {
      if (line[i + 1] == FIELD_CHARNUM) charnums.push_back(line_value(line, i + 3));
      i += 7;
    } else {
      i += c == LINE_PALETTE || c == LINE_FONT ? 5 : 1;
    }
  }
  EXPECT_EQ(charnums, (std::vector<std::int32_t>{5, 10, 11}));
}

}  // namespace
