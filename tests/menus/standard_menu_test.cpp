/*
 * Tests how a menu list gets its colours, size, position and pixels. Most tests open a DrawScope,
 * fill a MenuState and MenuOptions by hand, call one menu function on the scope's page and then
 * read pixels back, so the expected numbers are positions and palette colours. The colour rules
 * come first, then the scrollbars, the sizing and layout, and last whole lists drawn from items or
 * plain strings. Drawing also writes to the state (the flash toggle, spacing, rect and size), so
 * the order of calls within a test matters. Where misuse is tested, a message sink catches the
 * report.
 */
#include "menus/standard_menu.h"

#include <gtest/gtest.h>

#include "kit/message_sink.h"
#include "menus/menu_draw_util.h"

namespace {

using menutest::DrawScope;
using menutest::ui;

// The last row is 9, so the rows 2 and 3 that the colour tests ask about lie inside the list. The
// active field keeps its default, which a caller overwrites to test an inactive list.
MenuState active_state(int pt, int hover, int tog) {
  MenuState s;
  s.pt = pt;
  s.hover = hover;
  s.tog = tog;
  s.last = 9;
  return s;
}

// The cursor's row in an active list takes UI 3 + tog, or UI 5 + tog when disabled. Other rows
// take the first nonzero of their own colour and the menu's default, then UI 1; disabled rows use
// the two disabled colours instead, then UI 2. Hover tints only a selectable row of an active
// list, and the cursor outranks it.
TEST(MenuItemColor, SelectedFlashesDisabledAndOwnColoursAndTheHoverTint) {
  DrawScope s;
  struct Case {
    const char* what;
    int active, pt, hover, tog, index;
    bool disabled, unselectable;
    int col, disabled_col, def_col, def_disabled_col;
    int expected;
  };
  // Hover tint of a plain row: UI colour 37.
  for (const Case& c : {
           // Each row gives active, pt, hover, tog and index, the disabled and unselectable flags,
           // then the item's two colours and the menu's two. A negative colour n stands for UI
           // colour -n - 1, so -9 comes out as ui(8).
           Case{"selected", -1, 2, -1, 0, 2, false, false, 0, 0, 0, 0, ui(3)},
           Case{"selected, flash", -1, 2, -1, 1, 2, false, false, 0, 0, 0, 0, ui(4)},
           Case{"inactive", 0, 2, -1, 1, 2, false, false, 0, 0, 0, 0, ui(1)},
           Case{"selected disabled", -1, 2, -1, 1, 2, true, false, 0, 0, 0, 0, ui(6)},
           Case{"own colour", -1, 0, -1, 0, 2, false, false, 77, 0, 88, 0, 77},
           Case{"menu default", -1, 0, -1, 0, 2, false, false, 0, 0, 88, 0, 88},
           Case{"UI code", -1, 0, -1, 0, 2, false, false, -9, 0, 0, 0, ui(8)},
           Case{"disabled own", -1, 0, -1, 0, 2, true, false, 77, 55, 88, 66, 55},
           Case{"disabled default", -1, 0, -1, 0, 2, true, false, 77, 0, 88, 66, 66},
           Case{"disabled UI", -1, 0, -1, 0, 2, true, false, 77, 0, 88, 0, ui(2)},
           Case{"hovered", -1, 0, 2, 0, 2, false, false, 0, 0, 0, 0, ui(37)},
           Case{"hovered cursor", -1, 2, 2, 0, 2, false, false, 0, 0, 0, 0, ui(3)},
           Case{"hovered unselectable", -1, 0, 2, 0, 2, false, true, 0, 0, 0, 0, ui(1)},
           Case{"hovered, inactive", 0, 0, 2, 0, 2, false, false, 0, 0, 0, 0, ui(1)},
       }) {
    MenuState st = active_state(c.pt, c.hover, c.tog);
    st.active = c.active;
    EXPECT_EQ(menu_item_color(st, c.index, c.disabled, c.unselectable, c.col, c.disabled_col, c.def_col,
                              c.def_disabled_col),
              c.expected)
        << c.what;
  }
}

// The offset is UI 37 less UI 1, here 137 - 101 = 36, so 150 becomes 186. A negative code is
// resolved first: -1 is UI 1 and lands on UI 37 exactly.
TEST(ShiftedUiColor, MovesByTheHoverOffsetAvoidingTheBackground) {
  DrawScope s;  // greys: colour i is (i, i, i); UI 1 is 101, UI 37 is 137
  EXPECT_EQ(shifted_ui_color(-1), ui(37));
  EXPECT_EQ(shifted_ui_color(ui(1)), ui(37));
  EXPECT_EQ(shifted_ui_color(150), 186);
  // 64 + 36 is the background (UI 0 = 100): the hover colour instead.
  EXPECT_EQ(shifted_ui_color(64), ui(37));
  // A hovered row of its own colour takes the shifted colour.
  MenuState st = active_state(0, 3, 0);
  EXPECT_EQ(menu_item_color(st, 3, false, false, 150, 0, 0, 0), 186);
}

// The size field is one less than the rows that fit, so size 4 shows five. Three rows from top 0
// need no bar, but from top 1 the first is hidden and the bar appears.
TEST(MenuScrollbar, DrawnOnlyWhenRowsAreOutOfSight) {
  struct Case {
    int last, size, top;
    bool drawn;
    int thumb_y, thumb_h;  // of a 44-pixel rect: a 40-pixel track from y 2
  };
  // The thumb starts at 2 + 40 * top / rows and is 40 * 5 / rows high. Ten rows from top 5 give 2
  // + 20 = 22 and a height of 20; three rows from top 1 give 40 / 3 = 13.3, taken as 13, and 66.7,
  // taken as 67.
  for (const Case& c : {Case{2, 4, 0, false, 0, 0}, Case{2, 4, 1, true, 2 + 13, 67}, Case{9, 4, 5, true, 22, 20},
                        Case{9, 4, 0, true, 2, 20}, Case{-1, 4, 0, false, 0, 0}}) {
    DrawScope s;
    MenuState st;
    st.last = c.last;
    st.size = c.size;
    st.top = c.top;
    draw_menu_scrollbar(st, XYWHRect{10, 0, 40, 44}, 3, s.page, 2);
    // align 2: x = 10 + 2 + (40 - 8).
    const int x = 44;
    // Some of the track stays visible in UI 0 whenever a bar is drawn, even beside the overlong
    // thumb, which starts at y 15 and leaves the track above it bare. Finding no UI 0 on the page
    // therefore means no bar.
    EXPECT_EQ(s.holds(0, 0, 160, 100, ui(0)), c.drawn) << c.last << " " << c.top;
    if (!c.drawn) continue;
    EXPECT_EQ(s.first_row_of(x, 0, 43), c.thumb_y) << c.last << " " << c.top;
    int h = 0;
    for (int y = 0; y < 100; y++) h += s.at(x + 3, y) == 43;
    // The thumb may run past the track when the list is shorter than a page.
    EXPECT_EQ(h, c.thumb_h) << c.last << " " << c.top;
    // The bar is four pixels wide: column x + 3 still holds the thumb and x + 4 is untouched.
    EXPECT_EQ(s.at(x + 4, 20), 0);
  }
}

TEST(MenuScrollbar, ThePageBarRunsAlongTheWholePage) {
  DrawScope s(160, 100);
  MenuState st;
  // Twenty rows of which ten fit, so the thumb takes 96 * 10 / 20 = 48 pixels, from y 2 to 49. The
  // bare track follows from 50 to 97.
  st.last = 19;
  st.size = 9;
  draw_page_scrollbar(st, 0, s.page, 2);
  // x = 0 + 2 + 152; the track from y 2, 96 high; the thumb its first half.
  EXPECT_EQ(s.at(154, 2), 40);
  EXPECT_EQ(s.at(154, 49), 40);
  EXPECT_EQ(s.at(154, 50), ui(0));
  EXPECT_EQ(s.at(154, 97), ui(0));
  EXPECT_EQ(s.at(154, 98), 0);
}

// The ignored lines and pixels come off the page height before it is divided by the spacing, and
// one is taken away because size counts from zero. Spacing 10 gives 175 / 10 - 1 = 16 and spacing
// 8 gives 20, both in whole-number division.
TEST(RecalcMenuSize, FromThePageHeightOrKeptWhenSpacingWasNeverSet) {
  DrawScope s(160, 200);
  testkit::MessageSinkScope sink;
  MenuState st;
  st.spacing = 10;
  st.autosize_ignore_lines = 2;
  st.autosize_ignore_pixels = 5;
  recalc_menu_size(st);
  EXPECT_EQ(st.size, (200 - 20 - 5) / 10 - 1);
  st.spacing = 8;  // lines count at least 10 pixels
  recalc_menu_size(st);
  EXPECT_EQ(st.size, (200 - 20 - 5) / 8 - 1);
  EXPECT_TRUE(sink.messages().empty());
  // Zero spacing is normal before the first draw, so nothing is reported. Once has_been_drawn is
  // set it is a bug: the size stays 3 and a message goes out, with no division by zero.
  st.spacing = 0;
  st.size = 3;
  recalc_menu_size(st);
  EXPECT_TRUE(sink.messages().empty());
  st.has_been_drawn = -1;
  recalc_menu_size(st);
  EXPECT_EQ(st.size, 3);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugLine, "recalc_menu_size: .spacing didn't get set"}}));
}

TEST(StandardMenuLayout, WidthFromTheTextsAndTheRectKeptOnThePage) {
  DrawScope s(160, 100);
  const std::vector<BasicMenuItem> items{{"abc"}, {"abcdefg"}, {"abcdefghijkl"}};
  MenuState st;
  st.last = 1;  // the widest row is past last
  st.size = 5;
  MenuOptions o;
  o.calc_width = true;
  o.fixed_width = 20;
  o.scrollbar = true;
  o.itemgap = 2;
  // Spacing is the 8-pixel font plus the gap of 2. The text width is that of "abcdefg", 7 * 8 =
  // 56, since rows past last are not measured.
  standard_menu_layout(st, o, 150, 10, s.page, &items);
  EXPECT_EQ(st.spacing, 10);
  EXPECT_EQ(st.has_been_drawn, -1);
  // 56 + 6 wide, two rows; x 150 leaves 10 pixels of the page.
  EXPECT_EQ((std::vector<int>{st.rect.x, st.rect.y, st.rect.wide, st.rect.high}),
            (std::vector<int>{150, 10, 10, 20}));
  o = MenuOptions{};
  o.fixed_width = 40;
  o.edged = true;
  // The edge adds one pixel to the 8-pixel rows. With these options the height covers all six rows
  // that size 5 allows, although last is still 1 and only two rows are in the list.
  standard_menu_layout(st, o, 0, 0, s.page, &items);
  EXPECT_EQ((std::vector<int>{st.spacing, st.rect.wide, st.rect.high}), (std::vector<int>{9, 40, 6 * 9}));
}

TEST(StandardMenu, StateFirstMustBeZero) {
  DrawScope s;
  testkit::MessageSinkScope sink;
  MenuState st;
  st.first = 1;
  st.last = 3;
  STANDARDMENU({{"abc"}, {"def"}}, st, 0, 0, s.page, MenuOptions{});
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{
                {ErrorLevel::BugScreen, "STANDARDMENU: state.first <> 0 not supported for BasicMenuItem menus!"}}));
  // Ordinary rows would be drawn in UI 1, so its absence shows that the call gave up before
  // drawing text.
  EXPECT_FALSE(s.holds(0, 0, 160, 100, ui(1)));
}

// Rows of 13 blanks then 12 blocks: 200 pixels, in a box of 100. The start
// shows only blanks (and half a block), the end only blocks.
TEST(StandardMenu, LongRowsShowTheirEndWhereAsked) {
  const std::string text = std::string(13, ' ') + std::string(12, 'X');
  struct Case {
    bool show_long_ends, no_long_shift;
    bool end0, end1;  // row 0 (the cursor's), row 1
  };
  // By default only the cursor's row shifts to show its end. With show_long_ends the other row
  // does too, and no_long_shift overrides both, the cursor's row included.
  for (const Case& c : {Case{false, false, true, false}, Case{true, false, true, true}, Case{true, true, false, false}}) {
    DrawScope s;
    MenuState st;
    st.last = 1;
    st.size = 1;
    MenuOptions o;
    o.fixed_width = 100;
    o.show_long_ends = c.show_long_ends;
    o.no_long_shift = c.no_long_shift;
    STANDARDMENU({{text}, {text}}, st, 20, 10, s.page, o);
    // The first draw turns the toggle to 1, so the cursor's row is in UI 4 and the other in UI 1.
    // Column 25 is blank while a row shows its start and inside a block once it shows its end.
    EXPECT_EQ(s.at(25, 10 + 2) == ui(4), c.end0) << c.show_long_ends << c.no_long_shift;
    EXPECT_EQ(s.at(25, 18 + 2) == ui(1), c.end1) << c.show_long_ends << c.no_long_shift;
    // Nothing is drawn past the box's right edge.
    EXPECT_FALSE(s.holds(120, 0, 40, 100, ui(1)));
    EXPECT_FALSE(s.holds(120, 0, 40, 100, ui(4)));
  }
}

TEST(StandardMenu, RowsHighlightFlashAndBackgrounds) {
  DrawScope s;
  std::vector<BasicMenuItem> items{{"ab"}, {"cd"}, {"ef"}};
  items[2].bgcol = 33;
  MenuState st;
  st.last = 2;
  st.size = 4;
  st.pt = 1;
  st.hover = -1;
  MenuOptions o;
  o.highlight = true;
  o.fixed_width = 40;
  STANDARDMENU(items, st, 0, 0, s.page, o);
  EXPECT_EQ(st.tog, 1);
  // Row 1 from y 8: its text in the flash colour over the bar of UI 7.
  EXPECT_EQ(s.at(1, 9), ui(4));
  // The two letters take 16 pixels. The bar fills the gap after the second glyph at x 15 but does
  // not reach x 17, whereas an item's own bgcol runs on across the row, as x 30 shows.
  EXPECT_EQ(s.at(15, 9), ui(7));
  EXPECT_EQ(s.at(17, 9), 0);
  EXPECT_EQ(s.at(1, 1), ui(1));
  EXPECT_EQ(s.at(30, 17), 33);
  st.active = 0;
  s.clear();
  STANDARDMENU(items, st, 0, 0, s.page, o);
  EXPECT_EQ(st.tog, 1);  // an inactive list does not flash
  EXPECT_EQ(s.at(1, 9), ui(1));
  EXPECT_EQ(s.at(15, 9), 0);
  // A top above the list leaves its rows empty: row 0 then is the second.
  st.top = -1;
  // The page is cleared so that pixels of the last draw cannot pass for this one. With the list
  // one row lower, the item with bgcol 33 moves from y 16 to y 24.
  s.clear();
  STANDARDMENU(items, st, 0, 0, s.page, o);
  EXPECT_FALSE(s.holds(0, 0, 40, 8, ui(1)));
  EXPECT_EQ(s.at(1, 9), ui(1));
  EXPECT_EQ(s.at(30, 25), 33);
}

// With neither calc_width nor fixed_width the rect stays 0 wide, and then the bar and the item
// background must be left out along with the text.
TEST(StandardMenu, AListOfNoWidthDrawsNoRows) {
  DrawScope s;
  std::vector<BasicMenuItem> items{{"ab"}, {"cd"}, {"ef"}};
  items[2].bgcol = 33;
  MenuState st;
  st.last = 2;
  st.size = 4;
  MenuOptions o;
  o.highlight = true;
  STANDARDMENU(items, st, 0, 0, s.page, o);
  EXPECT_EQ(st.rect.wide, 0);
  EXPECT_FALSE(s.holds(0, 0, 160, 100, 33));
  EXPECT_FALSE(s.holds(0, 0, 160, 100, ui(4)));
  EXPECT_FALSE(s.holds(0, 0, 160, 100, ui(7)));
}

TEST(StandardMenuForStrings, AnyFirstAndShadedRows) {
  DrawScope s;
  testkit::MessageSinkScope sink;
  const std::vector<std::string> texts{"a", "b", "c", "d", "e"};
  MenuState st;
  st.first = 2;
  st.top = 2;
  st.pt = 3;
  st.hover = 1;
  st.last = 4;
  st.size = 4;
  MenuOptions o;
  o.calc_width = true;
  // The shaded flags are indexed by the text's own number, not by the row on screen: flag 3
  // belongs to "d", which is drawn second.
  standardmenu_for_strings(texts, std::vector<bool>{false, false, false, true, false}, st, 0, 0, s.page, o);
  // The caller's state keeps its own numbering after the draw, though the list starts at index 2.
  EXPECT_EQ((std::vector<int>{st.first, st.top, st.pt, st.hover, st.last}), (std::vector<int>{2, 2, 3, 1, 4}));
  // Rows "c", "d" (the cursor's, disabled: UI 5 + tog) and "e".
  EXPECT_EQ(s.at(1, 1), ui(1));
  EXPECT_EQ(s.at(1, 9), ui(6));
  EXPECT_EQ(s.at(1, 17), ui(1));
  EXPECT_FALSE(s.holds(0, 24, 160, 76, ui(1)));
  EXPECT_TRUE(sink.messages().empty());
  s.clear();
  // One flag cannot cover a list that runs to index 4, so the call reports it and draws no rows.
  standardmenu_for_strings(texts, std::vector<bool>{false}, st, 0, 0, s.page, o);
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "STANDARDMENU: shaded() too small"}}));
  EXPECT_FALSE(s.holds(0, 0, 160, 100, ui(1)));
}

TEST(MenuItemsFromStrings, OneRowPerIndexOfTheState) {
  MenuState st;
  st.first = 1;
  st.last = 4;  // index 4 is past the texts: an empty row
  // The flags may be shorter than the texts here: index 1 disables "b", while "d" at index 3 has
  // no flag and stays enabled.
  const std::vector<bool> flags{false, true, false};
  const std::vector<BasicMenuItem> items = menu_items_from_strings({"a", "b", "c", "d"}, st, &flags);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "b");
  EXPECT_TRUE(items[0].disabled && items[0].unselectable);
  EXPECT_EQ(items[2].text, "d");
  EXPECT_FALSE(items[2].disabled);
  EXPECT_EQ(items[3].text, "");
}

}  // namespace
