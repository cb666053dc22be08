/*
 * Checks how a slice gets its screen position and size: placing it in a box by align, anchor and
 * clamp, filling a parent, covering children, clamping into another slice, and measuring bounds
 * and content boxes. Tables of cases drive the placing and covering tests, while the others build
 * small trees by hand and compare ScreenPos, Size or Pos afterwards. Several cases sit near the
 * ends of the 32-bit range, where results must stop at kMax or kMin instead of wrapping.
 */
#include <gtest/gtest.h>

#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"
#include "slices/slice_geometry.h"

namespace {

constexpr std::int32_t kMax = 2147483647, kMin = -2147483647 - 1;

// SetUp only resets the state, so a test that refreshes a tree, clamps or uses ScreenSlice calls
// init_slices itself.
class SliceGeometry : public ::testing::Test {
 protected:
  void SetUp() override { reset_slices_state(); }
  void TearDown() override { reset_slices_state(); }
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
};

struct PlaceCase {
  // Becomes the test's name suffix, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  XYWHRect box;
  std::int32_t x, width, align, anchor, clamp;
  std::int32_t screen_x;
};

// Align picks the left edge, middle or right edge of the box and anchor does the same on the
// slice, so the place is box point + x - anchor offset. Centred gives 50 + 0 - 5 = 45, both halves
// truncated. Clamp 0 holds the left edge and clamp 2 the right: WideClampToRight moves 10 to 30 -
// 50 = -20, left of the box. SaturatesAtTheTop would sum to 2147483800 and stops at kMax.
const PlaceCase kPlaceCases[] = {
    {"Centred", {0, 0, 100, 10}, 0, 11, 1, 1, 1, 45},
    {"AlignPointTruncates", {0, 0, 101, 10}, 0, 0, 1, 0, 1, 50},
    {"ClampToLeft", {10, 0, 100, 10}, -30, 5, 0, 0, 0, 10},
    {"NoClamp", {10, 0, 100, 10}, -30, 5, 0, 0, 1, -20},
    {"WideClampToRight", {10, 0, 20, 10}, 0, 50, 0, 0, 2, -20},
    {"RightAnchorRightEdge", {0, 0, 100, 10}, -3, 10, 2, 2, 1, 87},
    {"OtherValuesActAsZero", {4, 0, 100, 10}, 1, 10, 7, -1, 5, 5},
    // A document's positions and sizes may lie anywhere: places saturate.
    {"SaturatesAtTheTop", {2147483600, 0, 100, 10}, 100, 0, 2, 0, 1, kMax},
    {"SaturatesAtTheBottom", {-2147483600, 0, 0, 10}, -100, 100, 0, 2, 1, kMin},
    {"RightClampEdgeBeyondTheTop", {2147483600, 0, 100, 10}, 0, -100, 0, 0, 2, 2147483600},
};

class PlaceInRect : public SliceGeometry, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceInRect, HorizontalAndVerticalAgree) {
  const PlaceCase& c = GetParam();
  Slice* sl = NewSlice(nullptr);
  sl->Pos = {c.x, c.x};
  sl->Size = {c.width, c.width};
  sl->AlignHoriz = sl->AlignVert = c.align;
  sl->AnchorHoriz = sl->AnchorVert = c.anchor;
  sl->ClampHoriz = sl->ClampVert = c.clamp;
  // Swapping the box's axes puts the same numbers on the vertical, so one expected value serves
  // both directions.
  const XYWHRect flipped{c.box.y, c.box.x, c.box.high, c.box.wide};
  PlaceSliceInRect(sl, c.box);
  EXPECT_EQ(sl->ScreenPos.x, c.screen_x);
  PlaceSliceInRect(sl, flipped);
  EXPECT_EQ(sl->ScreenPos.y, c.screen_x);
  EXPECT_EQ(sl->Pos.x, c.x);
  DeleteSlice(sl);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceInRect, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& p) { return std::string(p.param.name); });

TEST_F(SliceGeometry, FillFollowsPaddedBoxAndIgnoresPosition) {
  init_slices();
  Slice* root = NewSlice(nullptr);
  root->Pos = {3, 5};
  root->Size = {100, 80};
  root->PaddingLeft = 4;
  root->PaddingRight = 6;
  root->PaddingTop = 2;
  Slice* fill = NewSlice(root);
  fill->Fill = -1;
  fill->FillMode = 1;
  fill->Pos = {50, 7};
  fill->Size = {1, 9};
  fill->ClampHoriz = 2;
  RefreshSliceTree(root);
  EXPECT_EQ(root->ScreenPos.x, 3);
  // 3 + 4 from the root's place and left padding; the fill's own Pos.x of 50 plays no part.
  // FillMode 1 fills the width only, so y still counts Pos.y (5 + 2 + 7 = 14) and the height stays
  // 9.
  EXPECT_EQ(fill->ScreenPos.x, 7);
  EXPECT_EQ(fill->Size.x, 90);
  EXPECT_EQ(fill->ScreenPos.y, 14);
  EXPECT_EQ(fill->Size.y, 9);
  root->PaddingRight = 0;
  RefreshSliceScreenPos(fill);
  EXPECT_EQ(fill->Size.x, 96);
  DeleteSlice(root);
}

TEST_F(SliceGeometry, RootIsPlacedAgainstTheScreen) {
  init_slices();
  ScreenSlice()->Size = {320, 200};
  Slice* root = NewSlice(nullptr);
  root->Size = {20, 10};
  root->AlignHoriz = 2;
  root->AnchorHoriz = 1;
  root->Pos = {-5, 0};
  RefreshSliceScreenPos(root);
  EXPECT_EQ(root->ScreenPos.x, 320 - 5 - 10);
  DeleteSlice(root);
}

struct CoverCase {
  const char* name;
  std::int32_t align, x, width, fill, fillmode;
  std::int32_t covered;
};

// The trailing 3 is the two paddings. A centred child reaches 10 left of the middle, and the
// parent must be wide enough on both sides, hence 20. A right-aligned child counts the distance
// from its left edge to the parent's right edge, 12. A child filling the width is left out, as its
// width comes from the parent, but fill mode 2 leaves the width its own.
const CoverCase kCoverCases[] = {
    {"CentreNeedsTwiceTheFarSide", 1, -10, 4, 0, 0, 20 + 3},
    {"LeftAligned", 0, 6, 4, 0, 0, 10 + 3},
    {"RightAligned", 2, -12, 4, 0, 0, 12 + 3},
    {"FillingChildLeftOut", 0, 6, 4, -1, 0, 3},
    {"VerticalFillCountsTheWidth", 0, 6, 4, -1, 2, 13},
    {"RightAlignedAtTheRangeEnd", 2, kMin, 0, 0, 0, kMax},
    {"CentredBeyondTheRange", 1, 2000000000, 2000000000, 0, 0, kMax},
};

class CoverChildren : public SliceGeometry, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverChildren, WidthFollowsChildren) {
  const CoverCase& c = GetParam();
  Slice* sl = NewSlice(nullptr);
  sl->CoverChildren = 1;
  sl->PaddingLeft = 1;
  sl->PaddingRight = 2;
  sl->Size = {999, 999};
  Slice* ch = NewSlice(sl);
  ch->AlignHoriz = c.align;
  ch->Pos.x = c.x;
  ch->Size.x = c.width;
  ch->Fill = c.fill;
  ch->FillMode = c.fillmode;
  Slice* hidden = NewSlice(sl);
  hidden->Visible = 0;
  hidden->Size.x = 5000;
  UpdateCoverSize(sl);
  EXPECT_EQ(sl->Size.x, c.covered);
  EXPECT_EQ(sl->Size.y, 999);
  DeleteSlice(sl);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoverChildren, ::testing::ValuesIn(kCoverCases),
                         [](const ::testing::TestParamInfo<CoverCase>& p) { return std::string(p.param.name); });

TEST_F(SliceGeometry, ClampMovesInsideAndRefusesFill) {
  init_slices();
  Slice* outer = NewSlice(nullptr);
  outer->Pos = {10, 10};
  outer->Size = {50, 50};
  struct Case {
    XYPair pos, size, moved;
  };
  // The outer slice spans 10 to 60. An 80-wide slice cannot fit: starting at 15 it is pulled back
  // to end at 60, so x is -20, but starting at 0 it is moved to the left edge and stays there.
  for (const Case& c : {Case{{5, 0}, {10, 10}, {10, 10}}, Case{{55, 55}, {10, 10}, {50, 50}},
                        Case{{15, 15}, {80, 10}, {-20, 15}}, Case{{0, 15}, {80, 10}, {10, 15}},
                        Case{{kMin, 15}, {10, 10}, {10, 15}}}) {
    Slice* sl = NewSlice(nullptr);
    sl->Pos = c.pos;
    sl->Size = c.size;
    SliceClamp(outer, sl);
    EXPECT_EQ(sl->Pos.x, c.moved.x) << c.pos.x;
    EXPECT_EQ(sl->Pos.y, c.moved.y) << c.pos.y;
    DeleteSlice(sl);
  }
  Slice* fill = NewSlice(nullptr);
  fill->Fill = -1;
  fill->Pos = {-40, 0};
  SliceClamp(outer, fill);
  EXPECT_EQ(fill->Pos.x, -40);
  EXPECT_TRUE(sink_.has(ErrorLevel::ErrorLine, "SliceClamp cannot move slices with .Fill=ON"));
  DeleteSlice(fill);
  DeleteSlice(outer);
}

TEST_F(SliceGeometry, BoundsLeaveOutHiddenAndDeepChildren) {
  Slice* root = NewSlice(nullptr);
  root->ScreenPos = {10, 10};
  root->Size = {5, 5};
  Slice* ch = NewSlice(root);
  ch->ScreenPos = {0, 12};
  ch->Size = {4, 4};
  Slice* deep = NewSlice(ch);
  deep->ScreenPos = {100, 100};
  Slice* hidden = NewSlice(root);
  hidden->Visible = 0;
  hidden->ScreenPos = {-50, -50};
  XYPair tl{}, br{};
  // Depth 1 takes in the root and its direct children, so the slice at (100, 100) counts only in
  // the call without a limit.
  SliceContentsBounds(root, tl, br, 1);
  EXPECT_EQ(tl.x, 0);
  EXPECT_EQ(tl.y, 10);
  EXPECT_EQ(br.x, 15);
  EXPECT_EQ(br.y, 16);
  SliceContentsBounds(root, tl, br);
  EXPECT_EQ(br.x, 100);
  root->ScreenPos = {kMax - 2, kMin};
  SliceContentsBounds(root, tl, br, 1);
  EXPECT_EQ(br.x, kMax);
  EXPECT_EQ(tl.y, kMin);
  DeleteSlice(root);
}

TEST_F(SliceGeometry, ContentBoxOfDocumentValuesSaturates) {
  Slice* sl = NewSlice(nullptr);
  sl->ScreenPos = {kMax - 1, kMin + 1};
  sl->Size = {10, 10};
  sl->PaddingLeft = 5;
  sl->PaddingTop = -5;
  sl->PaddingRight = kMin;
  // The width is 10 - 5 + 2147483648, past the range, while the negative top padding makes the box
  // taller: 10 + 5 = 15.
  const XYWHRect box = SliceContentBox(sl);
  EXPECT_EQ(box.x, kMax);
  EXPECT_EQ(box.y, kMin);
  EXPECT_EQ(box.wide, kMax);
  EXPECT_EQ(box.high, 15);
  DeleteSlice(sl);
}

}  // namespace
