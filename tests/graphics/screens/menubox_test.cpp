/*
 * Checks how a menu box is measured and placed on a page. A table of cases supplies the items and
 * layout settings; each case copies them into a MenuBox, runs position_menu against a fresh page
 * 200 high, and compares the rectangle left in menu.rect. The block fonts have to be chosen first,
 * because the expected sizes count 8 pixels a character.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/pages/pages.h"
#include "graphics/screens/menubox.h"
#include "graphics/text_test_util.h"

namespace {

TEST(AlignOffset, CentreTruncatesTowardZeroRightIsTheLength) {
  struct Case {
    std::int32_t mode, length, expected;
  };
  // Halving -81 gives -40, where rounding down would give -41. Modes outside 0 to 2 add no offset.
  for (Case c : {Case{0, 81, 0}, Case{1, 81, 40}, Case{1, -81, -40}, Case{2, 81, 81}, Case{3, 81, 0},
                 Case{-1, 81, 0}})
    EXPECT_EQ(align_offset(c.mode, c.length), c.expected) << c.mode << " " << c.length;
}

// Block font 0: every printable character 8 wide.
struct PositionCase {
  // Becomes the test's name suffix, so it must be unique and hold nothing but letters, digits or
  // underscores.
  const char* what;
  std::vector<MenuBoxItem> items;
  std::int32_t border, spacing, maxrows, min_chars;
  XYPair align, anchor, offset;
  std::int32_t page_w;
  XYWHRect expected;
};

std::vector<MenuBoxItem> widths_40_64_8() { return {{"abcde"}, {"abcdefgh"}, {"a"}}; }

class PositionMenu : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionMenu, MeasuresAndPlaces) {
  gfxtest::StateScope state;
  texttest::use_block_fonts();
  const PositionCase& c = GetParam();
  std::int32_t page = allocatepage(c.page_w, 200);
  MenuBox menu;
  menu.items = c.items;
  menu.bordersize = c.border;
  menu.itemspacing = c.spacing;
  menu.maxrows = c.maxrows;
  menu.min_chars = c.min_chars;
  menu.align = c.align;
  menu.anchor = c.anchor;
  menu.offset = c.offset;
  position_menu(menu, page);
  EXPECT_EQ(menu.rect.x, c.expected.x);
  EXPECT_EQ(menu.rect.y, c.expected.y);
  EXPECT_EQ(menu.rect.wide, c.expected.wide);
  EXPECT_EQ(menu.rect.high, c.expected.high);
  freepage(page);
}

const std::vector<MenuBoxItem> kHiddenFirst = {
    {"abcdefghij", true, true, 0}, {"ab"}, {"abc"}};

// ThreeItems shows the sums: the widest text is 64, so 64 + 16 + 2 * 1 border = 82 wide, and three
// rows of 10 with two gaps of 2 give 16 + 2 + 30 + 4 = 52 high. Centred then puts x at 320 / 2 -
// 82 / 2 = 119. CutToThePage would be 336 wide; its x of 0 is 50 - 50, taken from the cut width.
INSTANTIATE_TEST_SUITE_P(
    Menus, PositionMenu,
    testing::Values(
        PositionCase{"Empty", {}, 0, 0, 0, 0, {0, 0}, {0, 0}, {0, 0}, 320, {0, 0, 16, 16}},
        PositionCase{"ThreeItems", widths_40_64_8(), 1, 2, 0, 0, {0, 0}, {0, 0}, {0, 0}, 320, {0, 0, 82, 52}},
        PositionCase{"TwoRowsAtMost", widths_40_64_8(), 1, 2, 2, 0, {0, 0}, {0, 0}, {0, 0}, 320, {0, 0, 82, 40}},
        PositionCase{"Centred", widths_40_64_8(), 1, 2, 0, 0, {1, 1}, {1, 1}, {0, 0}, 320, {119, 100 - 26, 82, 52}},
        PositionCase{"RightBottomWithOffset", widths_40_64_8(), 1, 2, 0, 0, {2, 2}, {2, 2}, {-3, 4}, 320,
                     {320 - 82 - 3, 200 - 52 + 4, 82, 52}},
        PositionCase{"MinimumCharacters", {{"a"}}, 0, 0, 0, 12, {0, 0}, {0, 0}, {0, 0}, 320, {0, 0, 16 + 96, 26}},
        PositionCase{"CutToThePage", {{std::string(40, 'x')}}, 0, 0, 0, 0, {1, 0}, {1, 0}, {0, 0}, 100,
                     {0, 0, 100, 26}},
        // The hidden first item is not measured, yet items 1 and 2 both add
        // the spacing: 16 + (10 + 5) + (10 + 5) = 46.
        PositionCase{"SkippedItemsCountForSpacing", kHiddenFirst, 0, 5, 0, 0, {0, 0}, {0, 0}, {0, 0}, 320,
                     {0, 0, 16 + 24, 46}},
        // A disabled item whose further field is -1 stays measured.
        PositionCase{"DisabledButFieldMinusOneIsMeasured", {{"abcdefghij", true, true, -1}}, 0, 0, 0, 0, {0, 0},
                     {0, 0}, {0, 0}, 320, {0, 0, 96, 26}}),
    [](const testing::TestParamInfo<PositionCase>& p) { return std::string(p.param.what); });

}  // namespace
