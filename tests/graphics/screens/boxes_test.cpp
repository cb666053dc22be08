/*
 * Draws boxes and message boxes on small 8-bit pages and reads single pixels back to check
 * position, size, colours and text wrapping. Numbered box styles give each style its own edge and
 * background colour, so a pixel value tells which style drew it. Where a text is involved, the
 * expected box is worked out with text_size and relative_pos and compared with what
 * centered_message_box drew and returned. The last test goes through the library hook and compares
 * a whole picture with a stored one.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/relpos.h"
#include "graphics/draw/uicolors.h"
#include "graphics/golden_util.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/boxes.h"
#include "graphics/text/text_measure.h"
#include "graphics/text_test_util.h"
#include "kit/message_sink.h"

namespace {

using gfxtest::pix;

// Box style n: edge 40 + n, background 60 + n, border n % 3 (0 plain).
void numbered_box_styles() {
  // box refers to the live table, so the draws that follow use these values. Style 3, for example,
  // gets edge 43, background 63 and border 0, a plain outline. No colour is 0, which is what the
  // pages are cleared to.
  BoxLook box = boxlook();
  for (int n = 0; n < kBoxStyleCount; n++) box[n] = BoxStyle{40 + n, 60 + n, n % 3};
}

// The result is the style's border less one: style 14 has border 14 % 3 = 2 and gives 1, while
// style 0 has border 0 and gives -1, no border. Style 15 is one past the table, gives 0 and logs a
// debug line.
TEST(CheckBoxBorder, NegativeUnchangedBeyondTheTableZeroElseBorderLessOne) {
  gfxtest::StateScope state;
  testkit::MessageSinkScope sink;
  numbered_box_styles();
  struct Case {
    std::int32_t style, expected;
  };
  for (Case c : {Case{-1, -1}, Case{-7, -7}, Case{0, -1}, Case{1, 0}, Case{2, 1}, Case{14, 1}, Case{15, 0}})
    EXPECT_EQ(check_box_border(c.style), c.expected) << c.style;
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::DebugLine, "bad box border 15"}}));
}

// The state member comes first, so it is set up before the page is allocated and torn down after
// the destructor has freed the page. The page starts as all 0, so any other value was drawn by the
// test.
struct BoxScope {
  gfxtest::StateScope state;
  std::int32_t page;
  explicit BoxScope(std::int32_t w = 40, std::int32_t h = 30) {
    numbered_box_styles();
    page = allocatepage(w, h);
    frame_clear(page_frame(page), 0);
  }
  ~BoxScope() { freepage(page); }
  std::uint8_t at(int x, int y) const { return pix(page_frame(page), x, y); }
};

TEST(Edgeboxstyle, FillsWithTheStyleBackgroundAndOutlinesInItsEdge) {
  BoxScope s;
  // At 4,5 with size 10 by 8 the last pixel is 13,12. The checks at 3,5 and 14,12 are therefore
  // one pixel outside on either side.
  edgeboxstyle(4, 5, 10, 8, 3, s.page, false, true);
  EXPECT_EQ(s.at(4, 5), 43);    // plain edge: a 1-pixel outline
  EXPECT_EQ(s.at(13, 12), 43);
  EXPECT_EQ(s.at(8, 9), 63);
  EXPECT_EQ(s.at(3, 5), 0);
  EXPECT_EQ(s.at(14, 12), 0);
}

TEST(Edgeboxstyle, ResolvesRelativeSizeAndPositionAgainstThePage) {
  BoxScope s(40, 30);
  // Centred 10 by 8: x 15 to 24, y 11 to 18.
  edgeboxstyle(40400000, 40400000, 10, 8, 0, s.page, false, true);
  EXPECT_EQ(s.at(15, 11), 40);
  EXPECT_EQ(s.at(24, 18), 40);
  EXPECT_EQ(s.at(14, 11), 0);
  EXPECT_EQ(s.at(20, 15), 60);
}

TEST(Edgeboxstyle, AnInvalidStyleIsAnErrorScreenAndDrawsNothing) {
  for (std::int32_t style : {-1, 15}) {
    BoxScope s;
    testkit::MessageSinkScope sink;
    edgeboxstyle(0, 0, 10, 10, style, s.page);
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                   {ErrorLevel::ErrorScreen, "edgeboxstyle: invalid boxstyle " + std::to_string(style)}}));
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 40; x++) ASSERT_EQ(s.at(x, y), 0);
  }
}

TEST(Edgebox, TranslucentLeavesSomeOfThePageShowing) {
  BoxScope s;
  edgebox(0, 0, 20, 20, 77, 9, s.page, true, -1);
  int kept = 0, filled = 0;
  // Runs from 1 to 18 to leave out the outermost ring of the 20 by 20 box, so only the translucent
  // filling is counted.
  for (int y = 1; y < 19; y++)
    for (int x = 1; x < 19; x++) (s.at(x, y) == 0 ? kept : filled)++;
  EXPECT_GT(kept, 0);
  EXPECT_GT(filled, 0);
}

// A long text of 8-pixel words: the wrap width decides the box width.
std::string many_words() {
  std::string t;
  for (int i = 0; i < 120; i++) t += "a ";
  return t;
}

// wrap is the default width the box must choose, the smaller of the page width less 20 and 450:
// 320 gives 300, while 640 gives 620 and is cut to 450.
struct WrapCase {
  std::int32_t page_w, wrap;
};

class CenteredMessageBox : public testing::TestWithParam<WrapCase> {};

TEST_P(CenteredMessageBox, WrapsAtTheDefaultWidthAndReturnsTheBottom) {
  const WrapCase& c = GetParam();
  BoxScope s(c.page_w, 400);
  texttest::use_block_fonts();
  numbered_box_styles();
  std::string text = many_words();
  XYPair size = text_size(text, c.wrap, 1, true, s.page);
  XYPair narrower = text_size(text, c.wrap - 16, 1, true, s.page);
  // Guards the test itself. If a wrap 16 pixels narrower gave the same width, the edge checks
  // below would also pass for a box wrapped at the wrong width.
  ASSERT_NE(size.x, narrower.x);
  std::int32_t top = relative_pos(40400000, 400, size.y);
  // top is where the text starts. The box begins 5 rows above it, and the value returned is 10
  // rows past the end of the text.
  EXPECT_EQ(centered_message_box(text, -1, s.page, 40400000, -1, false, true, 1), top + 10 + size.y);
  // The box (style 2) is w + 10 wide, centred.
  std::int32_t left = relative_pos(40400000, c.page_w, size.x + 10);
  EXPECT_EQ(s.at(left, top - 5), 42);
  EXPECT_EQ(s.at(left - 1, top - 5), 0);
  EXPECT_EQ(s.at(left + size.x + 9, top - 5), 42);
  EXPECT_EQ(s.at(left + size.x + 10, top - 5), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, CenteredMessageBox, testing::Values(WrapCase{320, 300}, WrapCase{640, 450}),
                         [](const testing::TestParamInfo<WrapCase>& p) { return std::to_string(p.param.page_w); });

struct InsideCase {
  const char* text;
  std::int32_t page_w;
  bool centre_lines;
};
void PrintTo(const InsideCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.text) << " on " << c.page_w << (c.centre_lines ? ", centred" : "");
}

class CenteredMessageBoxText : public testing::TestWithParam<InsideCase> {};

// Every pixel the text draws lies inside the box's edge.
TEST_P(CenteredMessageBoxText, LiesInsideItsBox) {
  const InsideCase& c = GetParam();
  BoxScope s(c.page_w, 200);
  texttest::use_block_fonts();
  numbered_box_styles();
  XYPair size = text_size(c.text, std::min(c.page_w - 20, 450), 1, true, s.page);
  std::int32_t top = relative_pos(40400000, 200, size.y);
  centered_message_box(c.text, 7, s.page, 40400000, -1, c.centre_lines, true, 1);
  std::int32_t left = relative_pos(40400000, c.page_w, size.x + 10);
  int text_pixels = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < c.page_w; x++) {
      std::uint8_t p = s.at(x, y);
      // Skips the bare page (0) and the edge (42) and background (62) of style 2. What remains was
      // drawn by the text.
      if (p == 0 || p == 42 || p == 62) continue;
      text_pixels++;
      // The comparisons are strict because left and left + size.x + 9 are the edge columns
      // themselves; rows work the same way. Text on the edge would count as outside.
      ASSERT_TRUE(x > left && x < left + size.x + 9 && y > top - 5 && y < top + size.y + 4)
          << "pixel " << int(p) << " at " << x << "," << y << ", box " << left << "," << top - 5 << " "
          << size.x + 10 << "x" << size.y + 10;
    }
  // Without this the test would pass if no text were drawn at all.
  EXPECT_GT(text_pixels, 0);
}

// The odd width 321 brings rounding into the centring. The long text has 83 characters, too many
// for one line at a wrap of 300, so lines broken by wrapping are covered too.
INSTANTIATE_TEST_SUITE_P(
    Texts, CenteredMessageBoxText,
    testing::Values(InsideCase{"Game saved.\nPress any key...", 320, false},
                    InsideCase{"Game saved.\nPress any key...", 640, false},
                    InsideCase{"Game saved.\nPress any key...", 320, true},
                    InsideCase{"x", 321, false},
                    InsideCase{"a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i j k l m n o p", 320,
                               false}));

// The text may not start above row 6, for 0 and for a negative position alike. The result then
// follows as 6 + 10 + size.y.
TEST(CenteredMessageBoxTop, IsAtLeastSixFromTheTop) {
  BoxScope s(320, 200);
  texttest::use_block_fonts();
  XYPair size = text_size("hi", 300, 1, true, s.page);
  EXPECT_EQ(centered_message_box("hi", -1, s.page, 0, -1, true, false, 1), 6 + 10 + size.y);
  EXPECT_EQ(centered_message_box("hi", -1, s.page, -50, -1, true, false, 1), 6 + 10 + size.y);
}

TEST(CenteredMessageBoxTop, TheLibraryHookDrawsIt) {
  gfxtest::StateScope state;
  prepare_graphics_library();
  EXPECT_EQ(gfxlib_hooks().centered_message_box, &centered_message_box);
}

// The presenter's overlay message, in the default palette, UI colours and
// font.
TEST(CenteredMessageBoxGolden, OverlayMessage) {
  gfxtest::StateScope state;
  prepare_graphics_library();
  init_default_graphics();
  overlay_message().text = "Replaying input: 12.5s of 40.0s";
  // An expiry far in the future, so the message cannot run out before it is drawn.
  overlay_message().expiry = 1e12;
  clear_page(vpage, uilook_at(0));
  draw_debug_overlays(vpage);
  Frame* f = page_frame(vpage);
  int drawn = 0;
  for (int y = 0; y < f->h; y++)
    for (int x = 0; x < f->w; x++) drawn += pix(f, x, y) != uilook_at(0);
  // Makes sure the overlay really appeared before the picture is compared, which also gives a
  // clearer failure than a picture mismatch.
  EXPECT_GT(drawn, 100);
  // The default palette leaves alpha 0; the picture shows it opaque.
  for (int i = 0; i < 256; i++) library_master_palette()[i].a = 255;
  golden::compare_with_golden("overlay_message_box", f);
}

}  // namespace
