/*
 * Checks how grid, select, panel and layout slices place or show their children. Each test hangs
 * the slice under a root container, adds children, sets sizes and type data, runs a refresh or
 * calls the type's own function, and then compares screen rectangles, visibility or logged
 * messages. Tables cover panel splits and layout rows with worked numbers, and a seeded random
 * test checks properties that hold for whatever settings it draws. As in the geometry tests,
 * extreme numbers must saturate rather than wrap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"
#include "slices/slice_motion.h"
#include "slices/slice_types.h"

namespace {

class SliceLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slices_state();
    init_slices();
  }
  void TearDown() override {
    DeleteSlice(root_);
    reset_slices_state();
  }
  // A root container at (0, 0) holding the slice under test.
  Slice* under_root(Slice* sl) {
    root_ = NewSlice(nullptr);
    root_->Size = {320, 200};
    SetSliceParent(sl, root_);
    return sl;
  }
  // Children are appended in order, so a position in the returned vector is also the child's index
  // under a parent that had none before.
  static std::vector<Slice*> children(Slice* par, int n, XYPair size) {
    std::vector<Slice*> out;
    for (int i = 0; i < n; ++i) {
      Slice* ch = NewSlice(par);
      ch->Size = size;
      out.push_back(ch);
    }
    return out;
  }
  gfxtest::StateScope state_;
  // Members outlive TearDown, so messages logged while the slices are deleted still go to this
  // sink.
  testkit::MessageSinkScope sink_;
  Slice* root_ = nullptr;
};

// Joins the refreshed place with the current size, so one comparison covers both.
XYWHRect screen_rect(const Slice* sl) { return {sl->ScreenPos.x, sl->ScreenPos.y, sl->Size.x, sl->Size.y}; }

TEST_F(SliceLayout, GridCellsCarryThePaddingAndOverflowIntoRowsBelow) {
  Slice* grid = under_root(NewGridSlice(nullptr, {}));
  grid->Pos = {10, 5};
  grid->Size = {90, 40};
  ChangeGridSlice(grid, 2, 3);
  for (Slice* ch : children(grid, 8, {0, 0})) ch->Fill = -1;
  RefreshSliceTree(grid);
  // Cells are 90/3 by 40/2, that is 30 by 20, and index 4 is row 1, column 1. The parentheses
  // around the rectangle keep the macro from splitting it at its commas.
  EXPECT_EQ(screen_rect(SliceChildByIndex(grid, 4)), (XYWHRect{10 + 30, 5 + 20, 30, 20}));
  // Child 7 lies past the 2 x 3 cells: row 2, below the grid.
  EXPECT_EQ(screen_rect(SliceChildByIndex(grid, 7)), (XYWHRect{10 + 30, 5 + 40, 30, 20}));

  grid->PaddingLeft = 2;
  grid->PaddingRight = 3;
  grid->PaddingTop = 1;
  RefreshSliceTree(grid);
  // Paddings shrink every cell rather than the grid as a whole: the cell still starts 30 further
  // right, but is 30 - 2 - 3 wide and 20 - 1 high.
  EXPECT_EQ(screen_rect(SliceChildByIndex(grid, 4)), (XYWHRect{10 + 2 + 30, 5 + 1 + 20, 25, 19}));

  // The child aligns within its cell, and a refresh without an index finds it.
  Slice* ch5 = SliceChildByIndex(grid, 5);
  ch5->Fill = 0;
  ch5->Size = {4, 4};
  ch5->AlignHoriz = ch5->AnchorHoriz = 2;
  RefreshSliceScreenPos(ch5);
  EXPECT_EQ(ch5->ScreenPos.x, 10 + 2 + 60 + 25 - 4);
}

TEST_F(SliceLayout, GridCellOfDocumentPaddingsSaturates) {
  Slice* grid = under_root(NewGridSlice(nullptr, {}));
  grid->Size = {100, 100};
  grid->PaddingLeft = -2147483647 - 1;
  grid->PaddingTop = 2000000000;
  grid->PaddingBottom = 2000000000;
  Slice* ch = children(grid, 1, {0, 0})[0];
  ch->Fill = -1;
  RefreshSliceTree(grid);
  // The width 100 + 2147483648 stops at the top of the range and the height 100 - 4000000000 at
  // the bottom; negative sizes are kept, not cut to zero.
  EXPECT_EQ(screen_rect(ch), (XYWHRect{-2147483647 - 1, 2000000000, 2147483647, -2147483647 - 1}));
}

TEST_F(SliceLayout, GridWithoutColumnsActsAsOneColumn) {
  Slice* grid = under_root(NewGridSlice(nullptr, {}));
  grid->Size = {50, 30};
  // Written straight into the data, as a zero here would otherwise become a divisor when an index
  // is turned into a row and column. With one column, the three children stack 30/3 = 10 apart.
  GetGridSliceData(grid)->cols = 0;
  GetGridSliceData(grid)->rows = 3;
  std::vector<Slice*> kids = children(grid, 3, {5, 5});
  RefreshSliceTree(grid);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kids[std::size_t(i)]->ScreenPos, (XYPair{0, 10 * i}));
}

TEST_F(SliceLayout, GridSkipsHiddenChildrenWhenAskedForVisibleOnes) {
  Slice* grid = under_root(NewGridSlice(nullptr, {}));
  grid->Size = {20, 20};
  ChangeGridSlice(grid, 2, 2);
  Slice* ch = children(grid, 2, {1, 1})[1];
  ch->Visible = 0;
  // A marker no cell of this grid would give, so an unchanged value proves the child was skipped.
  ch->ScreenPos = {-7, -7};
  GridChildRefresh(grid, ch, 1, true);
  EXPECT_EQ(ch->ScreenPos, (XYPair{-7, -7}));
  GridChildRefresh(grid, ch, 1, false);
  EXPECT_EQ(ch->ScreenPos, (XYPair{10, 0}));
}

TEST_F(SliceLayout, SelectShowsTheOverrideOrElseTheIndex) {
  Slice* sel = under_root(NewSelectSlice(nullptr, {}));
  sel->Size = {30, 30};
  std::vector<Slice*> kids = children(sel, 3, {5, 5});
  const auto shown = [&] {
    std::vector<bool> v;
    for (Slice* k : kids) v.push_back(k->Visible != 0);
    return v;
  };
  ChangeSelectSlice(sel, 2);
  RefreshSliceTree(sel);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  // An index of -2 leaves the stored index alone. The override 0 wins while it is set, and taking
  // it away with -1 below brings child 2 back.
  ChangeSelectSlice(sel, -2, 0);
  RefreshSliceTree(sel);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  ChangeSelectSlice(sel, -2, -1);
  // Refreshing only the hidden child is enough to make its parent decide the visibility again.
  RefreshSliceScreenPos(kids[2]);
  EXPECT_TRUE(kids[2]->Visible);
}

// The primary child, 0 or 1, gets pixels plus percent of the length left after the padding, and
// the other child gets the rest.
struct PanelCase {
  const char* name;
  std::int32_t vertical, primary, pixels;
  double percent;
  std::int32_t padding;
  XYWHRect first, second;
};

// A 100 x 50 panel at (0, 0) with paddings left 0, right 0 unless vertical.
const PanelCase kPanelCases[] = {
    {"PrimaryFirst", 0, 0, 10, 0.5, 4, {0, 0, 58, 50}, {62, 0, 38, 50}},
    {"PrimarySecond", 0, 1, 10, 0.5, 4, {0, 0, 38, 50}, {42, 0, 58, 50}},
    {"PercentFloors", 0, 0, 0, 0.333, 0, {0, 0, 33, 50}, {33, 0, 67, 50}},
    {"Vertical", -1, 0, 0, 0.5, 2, {0, 0, 100, 24}, {0, 26, 100, 24}},
    {"PixelsPastTheLength", 0, 0, 150, 0.0, 0, {0, 0, 150, 50}, {150, 0, -50, 50}},
};

class PanelAreas : public SliceLayout, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelAreas, SplitTheMainAxis) {
  const PanelCase& c = GetParam();
  Slice* panel = under_root(NewPanelSlice(nullptr, {}));
  panel->Size = {100, 50};
  ChangePanelSlice(panel, c.vertical, c.primary, c.pixels, c.percent, c.padding);
  std::vector<Slice*> kids = children(panel, 3, {0, 0});
  for (Slice* k : kids) k->Fill = -1;
  kids[2]->Size = {7, 7};
  kids[2]->ScreenPos = {-1, -1};
  RefreshSliceTree(panel);
  EXPECT_EQ(screen_rect(kids[0]), c.first);
  EXPECT_EQ(screen_rect(kids[1]), c.second);
  // A third child is not positioned at all.
  EXPECT_EQ(screen_rect(kids[2]), (XYWHRect{-1, -1, 7, 7}));
  XYWHRect r{};
  CalcPanelArea(r, panel, 2);
  EXPECT_EQ(r, (XYWHRect{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelAreas, ::testing::ValuesIn(kPanelCases),
                         [](const ::testing::TestParamInfo<PanelCase>& p) { return std::string(p.param.name); });

TEST_F(SliceLayout, PanelPaddingsAndPositionOffsetTheAreas) {
  Slice* panel = under_root(NewPanelSlice(nullptr, {}));
  panel->Pos = {20, 30};
  panel->Size = {100, 50};
  panel->PaddingLeft = 5;
  panel->PaddingRight = 3;
  panel->PaddingTop = 2;
  panel->PaddingBottom = 4;
  RefreshSliceScreenPos(panel);
  XYWHRect r0{}, r1{};
  CalcPanelArea(r0, panel, 0);
  CalcPanelArea(r1, panel, 1);
  // The split works on the padded box: 100 - 5 - 3 = 92 gives 46 each, starting at 20 + 5.
  EXPECT_EQ(r0, (XYWHRect{25, 32, 46, 44}));
  EXPECT_EQ(r1, (XYWHRect{71, 32, 46, 44}));
}

TEST_F(SliceLayout, PanelShareOfAHugeOrUndefinedPercentStaysInRange) {
  Slice* panel = under_root(NewPanelSlice(nullptr, {}));
  panel->Size = {100, 50};
  XYWHRect r{};
  GetPanelSliceData(panel)->percent = 1e300;
  CalcPanelArea(r, panel, 0);
  // The share is far outside 32 bits, and converting such a double directly is undefined in C++,
  // so it has to be limited first. The undefined percent below has no order to limit by and counts
  // as 0.
  EXPECT_EQ(r.wide, 2147483647);
  GetPanelSliceData(panel)->percent = std::nan("");
  CalcPanelArea(r, panel, 0);
  EXPECT_EQ(r.wide, 0);
  // The other child's share and place are what remains, also at the ends.
  GetPanelSliceData(panel)->percent = -1e300;
  CalcPanelArea(r, panel, 1);
  // The primary share sinks to the bottom of the range, so what remains, 100 + 2147483648, stops
  // at the top while the second area's start follows the share down.
  EXPECT_EQ(r.wide, 2147483647);
  EXPECT_EQ(r.x, -2147483647 - 1);
  GetPanelSliceData(panel)->percent = 0.5;
  GetPanelSliceData(panel)->padding = -2147483647 - 1;
  CalcPanelArea(r, panel, 1);
  EXPECT_EQ(r.wide, 1073741874);  // half of 100 + 2^31
  EXPECT_EQ(r.x, 1073741874 - 2147483648LL);
}

// The expected positions are in child order, not in order along the row, which matters when rows
// run left or stack up.
struct LayoutCase {
  const char* name;
  LayoutSliceData dat;
  XYPair size;
  std::vector<XYPair> child_sizes;
  std::vector<XYPair> expected;  // screen positions
};

// Directions are 0 up, 1 right, 2 down and 3 left; dir0 runs along a row and dir1 is the way rows
// stack. The remaining fields keep their defaults.
LayoutSliceData layout(std::int32_t dir0, std::int32_t dir1) {
  LayoutSliceData d;
  d.dir0 = dir0;
  d.dir1 = dir1;
  return d;
}
// Takes a plain function pointer, so the lambdas in the table cannot capture anything.
LayoutSliceData with(LayoutSliceData d, void (*f)(LayoutSliceData&)) {
  f(d);
  return d;
}

// A slice starts a new row when it no longer fits: 40 + 40 + 40 passes 100, so the third wraps.
// RowsGrowLeft still packs its row against the left edge, as row_align is 0: three 30s take 90, so
// the first sits at 60. RowAlignCentreTruncates shifts by (100 - 67) / 2 = 16. CellAlignCentre
// puts a 5-high slice in a 20-high row at 15/2 = 7. JustifiedLastRowToo spreads 31 over 2 gaps, so
// the slices land at 0, 38.5 floored, and 77.
const std::vector<LayoutCase> kLayoutCases = {
    {"TwoRowsRightThenDown", layout(1, 2), {100, 100}, {{40, 10}, {40, 10}, {40, 10}},
     {{0, 0}, {40, 0}, {0, 10}}},
    {"BreadthIsTheThickestSlice", layout(1, 2), {100, 100}, {{40, 10}, {40, 25}, {40, 10}},
     {{0, 0}, {40, 0}, {0, 25}}},
    {"PaddingsBetweenSlicesAndRows", with(layout(1, 2), [](LayoutSliceData& d) { d.padding0 = 20, d.padding1 = 3; }),
     {100, 100}, {{40, 10}, {40, 10}, {40, 10}}, {{0, 0}, {60, 0}, {0, 13}}},
    {"OverhangingSliceTakesARowOfItsOwn", layout(1, 2), {50, 100}, {{80, 10}, {10, 10}},
     {{0, 0}, {0, 10}}},
    {"StackUpFromTheBottom", layout(1, 0), {100, 100}, {{40, 10}, {40, 10}, {40, 10}},
     {{0, 90}, {40, 90}, {0, 80}}},
    {"RowsGrowLeft", layout(3, 2), {100, 100}, {{30, 10}, {30, 10}, {30, 10}, {30, 10}},
     {{60, 0}, {30, 0}, {0, 0}, {0, 10}}},
    {"ColumnsDownThenRight", layout(2, 1), {100, 25}, {{10, 10}, {10, 10}, {10, 10}},
     {{0, 0}, {0, 10}, {10, 0}}},
    {"RowAlignCentreTruncates", with(layout(1, 2), [](LayoutSliceData& d) { d.row_align = 1; }), {100, 100},
     {{33, 10}, {34, 10}}, {{16, 0}, {49, 0}}},
    {"RowAlignFarEnd", with(layout(1, 2), [](LayoutSliceData& d) { d.row_align = 2; }), {100, 100},
     {{30, 10}}, {{70, 0}}},
    {"CellAlignCentre", with(layout(1, 2), [](LayoutSliceData& d) { d.cell_align = 1; }), {100, 100},
     {{10, 20}, {10, 5}}, {{0, 0}, {10, 7}}},
    {"CellAlignEnd", with(layout(1, 0), [](LayoutSliceData& d) { d.cell_align = 2; }), {100, 100},
     {{10, 20}, {10, 5}}, {{0, 80}, {10, 95}}},
    {"MinBreadth", with(layout(1, 2), [](LayoutSliceData& d) { d.min_breadth = 30; }), {100, 100},
     {{60, 10}, {60, 10}}, {{0, 0}, {0, 30}}},
    {"JustifiedRowsSpreadTheLastKeepsThePreviousSpacing",
     with(layout(1, 2), [](LayoutSliceData& d) { d.justified = -1; }), {100, 100},
     {{23, 10}, {23, 10}, {23, 10}, {23, 10}, {23, 10}, {23, 10}, {23, 10}},
     // Row 1 spreads its leftover 8 over 3 gaps (2.67 each, floored at each
     // slice). Row 2 keeps that spacing although it could spread 31 over 2.
     {{0, 0}, {25, 0}, {51, 0}, {77, 0}, {0, 10}, {25, 10}, {51, 10}}},
    {"JustifiedLastRowToo",
     with(layout(1, 2), [](LayoutSliceData& d) { d.justified = -1, d.last_row_justified = -1; }), {100, 100},
     {{23, 10}, {23, 10}, {23, 10}, {23, 10}, {23, 10}, {23, 10}, {23, 10}},
     {{0, 0}, {25, 0}, {51, 0}, {77, 0}, {0, 10}, {38, 10}, {77, 10}}},
    // Sizes read from a document may be anything: the row and the stack
    // are summed wide, and a place past the 32-bit range stays at its end.
    {"HugeSlicesEachTakeARow", layout(1, 2), {100, 100}, {{2000000000, 10}, {2000000000, 10}, {10, 10}},
     {{0, 0}, {0, 10}, {0, 20}}},
    {"HugeRowsStackToTheEndOfTheRange", layout(1, 2), {100, 100},
     {{60, 2000000000}, {60, 2000000000}, {60, 10}},
     {{0, 0}, {0, 2000000000}, {0, 2147483647}}},
    {"JustifiedSingleSliceRowAligns",
     with(layout(1, 2), [](LayoutSliceData& d) { d.justified = -1, d.row_align = 2; }), {100, 100},
     {{30, 10}}, {{70, 0}}},
};

class LayoutRows : public SliceLayout, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutRows, PlaceEveryChild) {
  const LayoutCase& c = GetParam();
  Slice* lay = under_root(NewLayoutSlice(nullptr, c.dat));
  lay->Size = c.size;
  std::vector<Slice*> kids;
  // Sizes differ from child to child, so each one is added by its own call.
  for (XYPair s : c.child_sizes) kids.push_back(children(lay, 1, s)[0]);
  RefreshSliceTree(lay);
  // Stops here on a faulty table entry, before the loop could index past the expected positions.
  ASSERT_EQ(kids.size(), c.expected.size());
  for (std::size_t i = 0; i < kids.size(); ++i) EXPECT_EQ(kids[i]->ScreenPos, c.expected[i]) << "child " << i;
  EXPECT_TRUE(sink_.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutRows, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

// Whatever the directions, alignments, paddings and justification, no two
// children of a layout overlap, and a child no longer than a row lies
// inside the padded box along the row.
TEST_F(SliceLayout, RandomLayoutsNeverOverlapAndKeepRowsInside) {
  // The fixed seed repeats the same rounds on each run of a build, so the round number in a
  // failure message leads back to its layout.
  std::mt19937 rng(20261227);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 400; ++round) {
    // Both directions may fall on one axis, which also exercises the replacement of dir1 during
    // the refresh.
    LayoutSliceData d = layout(pick(0, 3), pick(0, 3));
    d.padding0 = pick(0, 6);
    d.padding1 = pick(0, 6);
    d.min_breadth = pick(0, 20);
    d.justified = -pick(0, 1);
    d.last_row_justified = -pick(0, 1);
    d.cell_align = pick(0, 2);
    d.row_align = pick(0, 2);
    d.skip_hidden = -pick(0, 1);
    Slice* lay = under_root(NewLayoutSlice(nullptr, d));
    lay->Size = {pick(20, 160), pick(20, 160)};
    lay->PaddingLeft = pick(0, 5);
    lay->PaddingRight = pick(0, 5);
    lay->PaddingTop = pick(0, 5);
    lay->PaddingBottom = pick(0, 5);
    const int n = pick(1, 14);
    for (int i = 0; i < n; ++i) {
      Slice* ch = children(lay, 1, {pick(1, 50), pick(1, 50)})[0];
      if (pick(0, 5) == 0) ch->Visible = 0;
    }
    RefreshSliceTree(lay);
    const bool rows_across = GetLayoutSliceData(lay)->dir0 == 1 || GetLayoutSliceData(lay)->dir0 == 3;
    const XYWHRect box = SliceContentBox(lay);
    // Only the axis along the rows is checked against the box. The stack of rows may grow longer
    // than the layout, so nothing is asked of the other axis.
    const std::int32_t start = rows_across ? box.x : box.y;
    const std::int32_t avail = rows_across ? box.wide : box.high;
    std::vector<Slice*> placed;
    for (Slice* ch = lay->FirstChild; ch; ch = ch->NextSibling) {
      // Hidden children keep their place unless skipping is on, so they are left out of the checks
      // only then; a skipped child was given no place to compare.
      if (d.skip_hidden && !ch->Visible) continue;
      const std::int32_t pos = rows_across ? ch->ScreenPos.x : ch->ScreenPos.y;
      const std::int32_t len = rows_across ? ch->Size.x : ch->Size.y;
      // The padded box can be as short as 10 while slices reach 50, so a longer one has to
      // overhang and only its overlap with others is checked.
      if (len <= avail) {
        EXPECT_GE(pos, start) << "round " << round;
        EXPECT_LE(pos + len, start + avail) << "round " << round;
      }
      for (Slice* other : placed) EXPECT_FALSE(SliceCollide(ch, other)) << "round " << round;
      placed.push_back(ch);
    }
    DeleteSlice(root_);
    // One broken rule tends to fail in many rounds, so the first failing round ends the test.
    if (HasFailure()) break;
  }
}

TEST_F(SliceLayout, LayoutOnOneAxisStoresTheReplacedStackingDirection) {
  struct Case {
    std::int32_t dir0, dir1, stored;
  };
  // Rows and stacking must lie on different axes. A horizontal dir0 with a horizontal dir1 gets 0
  // (up) stored, a vertical pair gets 1 (right), and the last case, already on two axes, keeps its
  // 2.
  for (const Case& c : {Case{1, 3, 0}, Case{3, 1, 0}, Case{0, 2, 1}, Case{2, 2, 1}, Case{1, 2, 2}}) {
    Slice* lay = under_root(NewLayoutSlice(nullptr, layout(c.dir0, c.dir1)));
    lay->Size = {100, 100};
    // The layout has no children here, so the direction is corrected even when there is nothing to
    // place.
    LayoutChildrenRefresh(lay);
    EXPECT_EQ(GetLayoutSliceData(lay)->dir1, c.stored) << c.dir0 << " " << c.dir1;
    DeleteSlice(root_);
  }
}

TEST_F(SliceLayout, LayoutPlacesBesidePaddingsAndKeepsOffsetsAndFillers) {
  Slice* lay = under_root(NewLayoutSlice(nullptr, {}));
  lay->Pos = {7, 9};
  lay->Size = {100, 60};
  lay->PaddingLeft = 4;
  lay->PaddingRight = 6;
  lay->PaddingTop = 3;
  lay->PaddingBottom = 7;
  Slice* a = children(lay, 1, {40, 10})[0];
  a->Pos = {1, 2};  // an offset from its place
  a->AlignHoriz = a->AnchorHoriz = 2;  // plays no part
  Slice* filler = children(lay, 1, {1, 5})[0];
  filler->Fill = -1;
  filler->FillMode = 1;
  RefreshSliceTree(lay);
  EXPECT_EQ(a->ScreenPos, (XYPair{7 + 4 + 1, 9 + 3 + 2}));
  // The filler takes the inner width and so a row of its own.
  EXPECT_EQ(filler->Size, (XYPair{90, 5}));
  // The second row starts below a's height of 10. The offset of 2 that moves a down is not
  // counted, so an offset child does not push later rows.
  EXPECT_EQ(filler->ScreenPos, (XYPair{7 + 4, 9 + 3 + 10}));
}

TEST_F(SliceLayout, InnerSizeOfDocumentSizesAndPaddingsSaturates) {
  Slice* lay = under_root(NewLayoutSlice(nullptr, {}));
  lay->Size = {2000000000, -2000000000};
  lay->PaddingLeft = -2000000000;
  lay->PaddingBottom = 2000000000;
  lay->PaddingTop = 2000000000;
  Slice* filler = children(lay, 1, {1, 1})[0];
  filler->Fill = -1;
  RefreshSliceTree(lay);
  // The inner width is 2000000000 + 2000000000 and the inner height -2000000000 - 4000000000, both
  // past the range.
  EXPECT_EQ(filler->Size, (XYPair{2147483647, -2147483647 - 1}));
}

TEST_F(SliceLayout, LayoutHiddenChildrenTakePlaceUnlessSkipped) {
  for (std::int32_t skip : {0, -1}) {
    LayoutSliceData d;
    d.skip_hidden = skip;
    Slice* lay = under_root(NewLayoutSlice(nullptr, d));
    lay->Size = {100, 100};
    std::vector<Slice*> kids = children(lay, 4, {30, 10});
    kids[0]->Visible = 0;
    kids[2]->Visible = 0;
    RefreshSliceTree(lay);
    if (skip) {
      // Skipping closes the gaps, so the two visible children stand side by side. Otherwise all
      // four count, and the fourth wraps, since 4 * 30 passes 100.
      EXPECT_EQ(kids[1]->ScreenPos, (XYPair{0, 0}));
      EXPECT_EQ(kids[3]->ScreenPos, (XYPair{30, 0}));
    } else {
      EXPECT_EQ(kids[1]->ScreenPos, (XYPair{30, 0}));
      EXPECT_EQ(kids[3]->ScreenPos, (XYPair{0, 10}));
    }
    DeleteSlice(root_);
  }
}

TEST_F(SliceLayout, LayoutChildRefreshNeverUndoesTheLayout) {
  Slice* lay = under_root(NewLayoutSlice(nullptr, {}));
  lay->Size = {100, 100};
  std::vector<Slice*> kids = children(lay, 3, {40, 10});
  // Plain placement would use this alignment and send the child to the right edge. Refreshing it
  // alone, with no tree refresh before, must still give its place in the second row.
  kids[2]->AlignHoriz = 2;
  RefreshSliceScreenPos(kids[2]);
  EXPECT_EQ(kids[2]->ScreenPos, (XYPair{0, 10}));
  DeleteSliceChildren(lay);
  RefreshSliceTree(lay);  // an empty layout does nothing
  EXPECT_TRUE(sink_.empty());
}

TEST_F(SliceLayout, SpaceRowWithNothingToPlaceIsABug) {
  Slice* lay = under_root(NewLayoutSlice(nullptr, {}));
  Slice* hidden = children(lay, 1, {5, 5})[0];
  hidden->Visible = 0;
  LayoutSliceData d;
  d.skip_hidden = -1;
  // Filled beforehand so that the empty vector below shows SpaceRow cleared it.
  std::vector<std::int32_t> offsets{1, 2};
  std::int32_t breadth = -1;
  // The settings passed in, not the slice's own data, turn skipping on, which leaves the row
  // without a single child.
  SpaceRow(d, lay, hidden, 0, 1, offsets, breadth);
  EXPECT_TRUE(offsets.empty());
  EXPECT_TRUE(sink_.has(ErrorLevel::BugScreen, "SpaceRow: no children"));
}

TEST_F(SliceLayout, NullArgumentsAreLogged) {
  Slice* sl = under_root(NewSlice(nullptr));
  GridChildRefresh(sl, nullptr, 0, false);
  SelectChildRefresh(sl, nullptr, 0, false);
  PanelChildRefresh(sl, nullptr, 0, false);
  XYWHRect r{1, 2, 3, 4};
  CalcPanelArea(r, nullptr, 0);
  LayoutChildrenRefresh(nullptr);
  // Comparing the whole list also checks that each call logs exactly one message, in call order.
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"GridChildRefresh null ptr", "SelectChildRefresh null ptr",
                                                     "PanelChildRefresh null ptr", "CalcPanelArea null par ptr",
                                                     "LayoutChildrenRefresh null ptr"}));
  // With no panel given, the caller's rectangle is left as it was.
  EXPECT_EQ(r, (XYWHRect{1, 2, 3, 4}));
}

}  // namespace
