#include "graphics/text/text_measure.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_layout.h"
#include "graphics/text/text_render.h"
#include "graphics/text_test_util.h"

namespace {

struct TextMeasure : ::testing::Test {
  gfxtest::StateScope scope;
  void SetUp() override { texttest::use_block_fonts(); }
};

// The edged font adds one pixel each way for its outline, even to an empty text, which is 0 by 1.
// The font the text starts in decides this: a${F1}b started in font 0 stays 16 by 10. With line
// breaks off, the line feed counts as a character, so abc, feed and a make 5 * 8 = 40.
TEST_F(TextMeasure, Sizes) {
  struct Row {
    const char* text;
    std::int32_t font;
    XYPair size;
  };
  for (const Row& r : {Row{"", 0, {0, 0}}, Row{"", 1, {0, 1}}, Row{"ab", 0, {16, 10}}, Row{"ab", 1, {17, 11}},
                       Row{"abc\na", 0, {24, 20}}, Row{"a${F1}b", 0, {16, 10}}, Row{"ab", 7, {16, 10}}}) {
    EXPECT_EQ(text_size(r.text, 999999, r.font), r.size) << r.text << " in font " << r.font;
  }
  EXPECT_EQ(text_width("abc\na", 0), 24);
  EXPECT_EQ(text_width("abc\na", 0, true, false), 40);
  EXPECT_EQ(char_size(0, get_font(0)), (XYPair{8, 8}));
  EXPECT_EQ(char_size('a', get_font(1)), (XYPair{8, 10}));
}

// However a text is measured, its width is that of its laid-out lines: with
// codes, breaks, a far-reaching advance that wraps and a backward one.
TEST_F(TextMeasure, WidthsAreThoseOfTheLaidOutLines) {
  Font* plain = get_font(0);
  // Two of these reach 1200000, past the wrap width of 999999, so WW breaks between them. In W<W
  // the negative advance brings the pen back to -100000 before the second W ends at 500000.
  plain->w['W'] = 600000;
  plain->w['<'] = -700000;
  // The literal with 0x0f is split because a hex escape takes in every hex digit that follows, so
  // an adjoining b and c would become part of it.
  const std::string texts[] = {"", "abc", "a b c", "abc\na", "a${K3}b", "a${F1}b", "${", "$x",
                               std::string("a\x08" "{q}b"), std::string("a\x0f" "bc"), "WW", "W<W", "<<", "W W a"};
  for (const std::string& text : texts)
    for (std::int32_t font : {0, 1})
      for (bool tags : {false, true})
        for (bool newlines : {false, true}) {
          TextLayoutSize size;
          layout_text(size, text, 999999, 999999, 999999, get_font(font), tags, newlines);
          EXPECT_EQ(text_width(text, font, tags, newlines), size.w)
              << text << " in font " << font << " tags " << tags << " line breaks " << newlines;
        }
}

// Position 2 in ab is one past the last character and still counts as an exact hit, at x 16 with a
// width of 8. In the wrapped row the second line starts at character 7, so character 8 is at x 8,
// y 10.
TEST_F(TextMeasure, CharacterPositions) {
  struct Row {
    const char* text;
    std::int32_t charnum, wide;
    std::int32_t x, y, w, h, line_h;
  };
  for (const Row& r : {Row{"ab", 1, 999999, 8, 0, 8, 8, 10}, Row{"ab", 2, 999999, 16, 0, 8, 8, 10},
                       Row{"ab", 0, 999999, 0, 0, 8, 8, 10}, Row{"ab\ncd", 4, 999999, 8, 10, 8, 8, 10},
                       Row{"aaaaaa bbbbb", 8, 80, 8, 10, 8, 8, 10}}) {
    SCOPED_TRACE(std::string(r.text) + " at " + std::to_string(r.charnum));
    TextCharPos pos;
    find_text_char_position(pos, r.text, r.charnum, r.wide, 0);
    EXPECT_EQ(pos.charnum, r.charnum);
    EXPECT_TRUE(pos.exacthit);
    EXPECT_EQ((std::vector<int>{pos.x, pos.y, pos.w, pos.h, pos.line_h}),
              (std::vector<int>{r.x, r.y, r.w, r.h, r.line_h}));
  }
}

// The space at the break answers for the rest of its line: x 70 gives character 6, whose left edge
// is 48. A point right of the last line or below the text gives 12, the end of the text, and is
// not exact.
TEST_F(TextMeasure, CharactersUnderAPoint) {
  struct Row {
    XYPair point;
    std::int32_t charnum;
    bool exact;
    std::int32_t x, y;
  };
  // Wrapped at 80: 'aaaaaa' (width 48) ends at the space, then 'bbbbb'.
  for (const Row& r : {Row{{3, 5}, 0, true, 0, 0}, Row{{20, 5}, 2, true, 16, 0}, Row{{70, 5}, 6, true, 48, 0},
                       Row{{9, 15}, 8, true, 8, 10}, Row{{60, 15}, 12, false, 40, 10},
                       Row{{0, 100}, 12, false, 40, 10}}) {
    SCOPED_TRACE(std::to_string(r.point.x) + "," + std::to_string(r.point.y));
    TextCharPos pos;
    text_layout_info(pos, r.point, "aaaaaa bbbbb", 80, XYPair{0, 0}, 0);
    EXPECT_EQ(pos.charnum, r.charnum);
    EXPECT_EQ(pos.exacthit, r.exact);
    EXPECT_EQ(pos.x, r.x);
    EXPECT_EQ(pos.y, r.y);
    EXPECT_EQ(pos.line_h, 10);
  }
  TextCharPos pos;
  text_layout_info(pos, XYPair{30, 5}, "ab\ncd", 999999, XYPair{0, 0}, 0);
  EXPECT_EQ(pos.charnum, 2);  // the line feed
  EXPECT_TRUE(pos.exacthit);
}

// Random texts of the built-in font, with tags, line feeds and spaces, draw
// nothing outside their measured size.
TEST(TextMeasureRandom, TextsDrawInsideTheirSize) {
  gfxtest::StateScope scope;
  prepare_graphics_library();
  init_default_graphics();
  gfxtest::set_grey_master();
  // The fixed seed repeats the same texts on every run, and taking remainders of rng() avoids the
  // standard distributions, whose results differ between libraries.
  std::mt19937 rng(1234);
  // The lone ${ and } also produce broken tags, and the space is listed twice to double its
  // chance, which gives the wrapping more places to break.
  const std::string pieces[] = {"a", "W", "g", "|", " ", " ", "\n", "${K3}", "${F1}", "${F0}", "${F-1}", "${LM9}",
                                "${RM20}", "${KB4}", "_", "j", "${", "}", "q"};
  FramePtr f(frame_new(400, 400, 1, true));
  for (int round = 0; round < 300; round++) {
    std::string text;
    int n = int(rng() % 40);
    for (int i = 0; i < n; i++) text += pieces[rng() % std::size(pieces)];
    std::int32_t font = std::int32_t(rng() % 2) * 3 + std::int32_t(rng() % 2);  // 0, 1, 3, 4
    std::int32_t wide = 20 + std::int32_t(rng() % 200);
    // Pixels left from the round before would be taken for strays of this text.
    frame_clear(f.get());
    PrintState state;
    state.font = get_font(font);
    state.fgcolor = 9;
    state.bgcolor = 0;
    RENDER_TEXT(f.get(), state, text, 999999, 0, 0, wide, true, true);
    TextLayoutSize size;
    layout_text(size, text, 999999, 999999, wide, get_font(font), true, true);
    // A width of w covers columns 0 to w - 1, so x equal to size.w is already outside; the same
    // holds for rows.
    for (int y = 0; y < f->h; y++)
      for (int x = 0; x < f->w; x++)
        if (gfxtest::pix(f.get(), x, y) && (x >= size.w || y >= size.h))
          FAIL() << "pixel at " << x << "," << y << " outside " << size.w << "x" << size.h << " of font " << font
                 << " wide " << wide << ": " << text;
  }
}

}  // namespace
