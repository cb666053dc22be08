#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "graphics/text/text_measure.h"
#include "graphics/text_test_util.h"
#include "kit/message_sink.h"
#include "slices/slice_types.h"

namespace {

class SliceText : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slices_state();
    texttest::use_block_fonts();  // 8 pixels a character
  }
  void TearDown() override { reset_slices_state(); }
  // With wrap at -1, both the width and the screen position decide where lines break, so they are
  // set by hand here.
  Slice* text_slice(const std::string& s, std::int32_t wrap, std::int32_t width, std::int32_t screen_x) {
    TextSliceData d;
    d.s = s;
    d.wrap = wrap;
    Slice* sl = NewTextSlice(nullptr, d);
    sl->Size.x = width;
    sl->ScreenPos.x = screen_x;
    return sl;
  }
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
};

// line_limit caps the height alone: a limit of 2 on five lines gives 20 pixels, yet all five stay
// in the list and in line_count. The narrow cases, widths 7 and 0, wrap at the screen's right edge
// instead: at x 300 that leaves 20 pixels, or two characters a line, and past the edge one
// character a line remains.
struct LinesCase {
  const char* name;
  const char* text;
  std::int32_t wrap, width, screen_x, line_limit;
  std::vector<std::string> lines;
  std::int32_t height;
};

// 320 minus this value does not fit in 32 bits, and the case using it still expects one unbroken
// line.
constexpr std::int32_t kFarLeft = std::numeric_limits<std::int32_t>::min();

// The screen is 320 pixels wide.
const std::vector<LinesCase> kLinesCases = {
    {"FortyPixelsFiveCharacters", "abcdefghij", -1, 40, 0, -1, {"abcde", "fghij"}, 20},
    {"BreaksAtSpaces", "one two three", -1, 40, 0, -1, {"one", "two", "three"}, 30},
    {"WidthSevenAtThreeHundred", "abcdef", -1, 7, 300, -1, {"ab", "cd", "ef"}, 30},
    {"NarrowPastTheRightEdge", "abc", -1, 0, 330, -1, {"a", "b", "c"}, 30},
    {"NarrowFarLeft", "abc def", -1, 0, kFarLeft, -1, {"abc def"}, 10},
    {"LineLimitTwoOfFive", "a\nb\nc\nd\ne", 0, 0, 0, 2, {"a", "b", "c", "d", "e"}, 20},
    {"LineLimitAboveTheCount", "a\nb", 0, 0, 0, 9, {"a", "b"}, 20},
    {"LineLimitZero", "a\nb", 0, 0, 0, 0, {"a", "b"}, 0},
    {"UnwrappedKeepsLongLines", "abcdefghij\nxy", 0, 40, 0, -1, {"abcdefghij", "xy"}, 20},
    {"Empty", "", 0, 0, 0, -1, {""}, 10},
};

class TextLines : public SliceText, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(TextLines, SplitAndSize) {
  const LinesCase& c = GetParam();
  Slice* sl = text_slice(c.text, c.wrap, c.width, c.screen_x);
  GetTextSliceData(sl)->line_limit = c.line_limit;
  // The leftover entry shows that splitting replaces the list instead of adding to it.
  std::vector<std::string> lines{"stale"};
  SplitTextSliceLines(sl, lines);
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(GetTextSliceData(sl)->line_count, std::int32_t(c.lines.size()));
  UpdateTextSlice(sl);
  EXPECT_EQ(sl->Size.y, c.height);
  std::size_t longest = 0;
  for (const std::string& l : c.lines) longest = std::max(longest, l.size());
  // A wrapped slice keeps its width; an unwrapped one takes its text's.
  EXPECT_EQ(sl->Size.x, c.wrap ? c.width : 8 * std::int32_t(longest));
  EXPECT_TRUE(sink_.empty());
  DeleteSlice(sl);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLines, ::testing::ValuesIn(kLinesCases),
                         [](const ::testing::TestParamInfo<LinesCase>& p) { return std::string(p.param.name); });

TEST_F(SliceText, RichTextWrapWidthNeverDropsBelowOnePixel) {
  // The line height is measured, not taken as 10, and has to be positive for the comparison with 3
  // * line_h to mean anything.
  const std::int32_t line_h = text_size("a", 999999999, 0).y;
  ASSERT_GT(line_h, 0);
  Slice* sl = text_slice("abc", -1, 0, 330);
  GetTextSliceData(sl)->use_render_text = -1;
  UpdateTextSlice(sl);
  EXPECT_EQ(sl->Size, (XYPair{0, 3 * line_h}));
  // Without wrapping the text is measured on one line.
  ChangeTextSlice(sl, kTextSliceUnchanged, -999, -2, 0);
  EXPECT_EQ(sl->Size, (XYPair{24, line_h}));
  DeleteSlice(sl);
}

TEST_F(SliceText, ChangingTheTextLaysItOutAgain) {
  Slice* sl = text_slice("", 0, 0, 0);
  ChangeTextSlice(sl, "ab\ncdef");
  EXPECT_EQ(sl->Size, (XYPair{32, 20}));
  EXPECT_EQ(GetTextSliceData(sl)->line_count, 2);
  DeleteSlice(sl);
}

TEST_F(SliceText, OnlyTextSlicesAreLaidOut) {
  Slice* rect = NewRectangleSlice(nullptr, {});
  std::vector<std::string> lines{"kept?"};
  // The list is emptied even though the slice is refused, and each of the three calls leaves one
  // message.
  SplitTextSliceLines(rect, lines);
  UpdateTextSlice(rect);
  UpdateTextSliceSize(nullptr);
  EXPECT_TRUE(lines.empty());
  ASSERT_EQ(sink_.messages().size(), 3u);
  EXPECT_EQ(sink_.messages()[0].text.rfind("Attempt to treat slice Rectangle slice", 0), 0u);
  EXPECT_EQ(sink_.messages()[2].text, "UpdateTextSlice null ptr");
  DeleteSlice(rect);
}

}  // namespace
