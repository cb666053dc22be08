/*
 * Checks what moves, orders and locates slices: timed moves and velocity, child sorting, overlap
 * and point tests, clipping and scrolling. The tests set fields such as Pos, Size and ScreenPos
 * directly, call the function under test and compare fields, the order of the sibling list or the
 * slice returned. The fixture resets the slice state around each test and collects reports, which
 * the scrolling test uses to check refusals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"
#include "slices/slice_motion.h"

namespace {

class SliceMotion : public ::testing::Test {
 protected:
  void SetUp() override { reset_slices_state(); }
  void TearDown() override { reset_slices_state(); }
  // Follows the sibling links from the first child, so the result is the order that a sort has
  // just left in the list.
  std::vector<Slice*> kids(Slice* sl) {
    std::vector<Slice*> out;
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) out.push_back(ch);
    return out;
  }
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
};

TEST_F(SliceMotion, TimedMoveRoundsTiesToEvenAndLands) {
  Slice* sl = NewSlice(nullptr);
  sl->Pos = {5, 7};
  sl->VelX = 3;
  sl->VelTicksX = -1;
  // Ten pixels in four ticks are 2.5 a tick. The tie in the first step goes to 2, the four steps
  // still add up to 10, and the fifth tick moves nothing, so the earlier endless velocity does not
  // resume.
  SetSliceTarg(sl, 15, 7, 4);
  std::vector<std::int32_t> steps;
  for (int k = 0; k < 5; ++k) {
    const std::int32_t before = sl->Pos.x;
    AdvanceSlice(sl);
    steps.push_back(sl->Pos.x - before);
  }
  EXPECT_EQ(steps, (std::vector<std::int32_t>{2, 3, 3, 2, 0}));
  EXPECT_EQ(sl->Pos.x, 15);
  EXPECT_EQ(sl->Pos.y, 7);
  DeleteSlice(sl);
}

TEST_F(SliceMotion, VelocityTicksAndPausing) {
  struct Case {
    std::int32_t ticks, paused_parent;
    std::vector<std::int32_t> xs;
    std::int32_t vel_after;
  };
  // Ticks of -1 move without end, 1 moves once and then clears the velocity, and 0 holds still but
  // keeps it. In the last case the parent is paused, which also stops the child.
  for (const Case& c : {Case{-1, 0, {2, 4, 6}, 2}, Case{1, 0, {2, 2, 2}, 0}, Case{0, 0, {0, 0, 0}, 2},
                        Case{-1, -1, {0, 0, 0}, 2}}) {
    Slice* par = NewSlice(nullptr);
    par->Paused = c.paused_parent;
    Slice* sl = NewSlice(par);
    sl->VelX = 2;
    sl->VelTicksX = c.ticks;
    std::vector<std::int32_t> xs;
    for (int k = 0; k < 3; ++k) {
      // The parent is advanced, not the child, so the child moves through the walk down the tree.
      AdvanceSlice(par);
      xs.push_back(sl->Pos.x);
    }
    EXPECT_EQ(xs, c.xs) << c.ticks << " " << c.paused_parent;
    EXPECT_EQ(sl->VelX, c.vel_after);
    DeleteSlice(par);
  }
}

TEST_F(SliceMotion, HugeVelocityWraps) {
  Slice* sl = NewSlice(nullptr);
  sl->Pos.x = 1;
  // 1 + INT32_MAX must come out as INT32_MIN. Plain signed addition would be undefined here, so
  // the sum has to be reckoned in a way that wraps.
  sl->VelX = INT32_MAX;
  sl->VelTicksX = -1;
  AdvanceSlice(sl);
  EXPECT_EQ(sl->Pos.x, INT32_MIN);
  DeleteSlice(sl);
}

TEST_F(SliceMotion, SortsAreStable) {
  Slice* par = NewSlice(nullptr);
  Slice* a = NewSlice(par);
  Slice* b = NewSlice(par);
  Slice* c = NewSlice(par);
  Slice* d = NewSlice(par);
  // Three equal keys show the stability: d moves to the front with 1, and a, b, c keep their
  // order.
  a->Sort = b->Sort = c->Sort = 5;
  d->Sort = 1;
  par->AutoSort = 1;
  AutoSortChildren(par);
  EXPECT_EQ(kids(par), (std::vector<Slice*>{d, a, b, c}));
  // Feet order: a tall slice higher up can stand in front of a short one.
  a->Pos.y = 10;
  a->Size.y = 50;
  b->Pos.y = 40;
  b->Size.y = 5;
  c->Pos.y = 0;
  c->Size.y = 5;
  d->Pos.y = 30;
  d->Size.y = 5;
  d->AnchorVert = 2;
  // Mode 5 compares feet: c is at 5, b at 45 and a at 60. d comes between c and b whether its
  // height is added to 30 or not.
  par->AutoSort = 5;
  AutoSortChildren(par);
  EXPECT_EQ(kids(par), (std::vector<Slice*>{c, d, b, a}));
  // Mode 2 leaves the height out: 0, 10, 30 and 40 give c, a, d, b.
  par->AutoSort = 2;
  AutoSortChildren(par);
  EXPECT_EQ(kids(par), (std::vector<Slice*>{c, a, d, b}));
  // The true argument also clears the sort keys.
  SortChildSlicesByKey(par, true);
  for (Slice* ch : kids(par)) EXPECT_EQ(ch->Sort, 0);
  DeleteSlice(par);
}

TEST_F(SliceMotion, CollisionsNeedOverlapNotTouch) {
  struct Case {
    std::int32_t bx;
    bool collide;
  };
  for (const Case& c : {Case{9, true}, Case{10, false}, Case{-9, true}, Case{-10, false}}) {
    Slice* a = NewSlice(nullptr);
    Slice* b = NewSlice(nullptr);
    a->Size = b->Size = {10, 10};
    // The screen position is set by hand because nothing in this test works it out from Pos.
    b->ScreenPos = {c.bx, 0};
    EXPECT_EQ(SliceCollide(a, b), c.collide) << c.bx;
    // Slice a covers 0 to 9. At -9 the ten-wide b still shares column 0 with it, but the point -9
    // itself lies outside.
    EXPECT_EQ(SliceContainsPoint(a, c.bx, 0), c.collide && c.bx >= 0) << c.bx;
    DeleteSlice(a);
    DeleteSlice(b);
  }
}

TEST_F(SliceMotion, HiddenOrClippedAway) {
  Slice* root = NewSlice(nullptr);
  root->Size = {100, 100};
  Slice* clip = NewSlice(root);
  clip->Size = {10, 10};
  Slice* sl = NewSlice(clip);
  sl->Size = {5, 5};
  struct Case {
    std::int32_t clip, x, root_visible;
    bool gone;
  };
  // With clipping off, x 50 counts as visible though it is outside the ten-wide parent. With
  // clipping on, 5 is inside and 10 is just past the edge. The last case is hidden by an ancestor
  // alone.
  for (const Case& c : {Case{0, 50, -1, false}, Case{-1, 5, -1, false}, Case{-1, 10, -1, true},
                        Case{-1, 5, 0, true}}) {
    clip->Clip = c.clip;
    sl->ScreenPos.x = c.x;
    root->Visible = c.root_visible;
    EXPECT_EQ(SliceIsInvisibleOrClipped(sl), c.gone) << c.clip << " " << c.x;
  }
  DeleteSlice(root);
}

TEST_F(SliceMotion, NthHitInPreOrderPassesThroughSpecial) {
  init_slices();
  Slice* root = NewSliceByType(slContainer, nullptr, 0);
  root->Size = {100, 100};
  // NewSlice makes a Special slice. It contains the point but is never the hit, while its child
  // inner is.
  Slice* special = NewSlice(root);
  special->Size = {50, 50};
  Slice* inner = NewSliceByType(slContainer, special, 0);
  inner->Size = {20, 20};
  Slice* clipped = NewSliceByType(slContainer, root, 0);
  clipped->Pos = {60, 60};
  clipped->Size = {5, 5};
  clipped->Clip = -1;
  Slice* outside = NewSliceByType(slContainer, clipped, 0);
  // 60 - 55 puts this slice at 5, so it covers the point (8, 8). Its clipping parent covers 60 to
  // 64, so it must not be hit.
  outside->Pos = {-55, -55};
  outside->Size = {10, 10};
  Slice* last = NewSliceByType(slContainer, root, 0);
  last->Size = {30, 30};
  struct Case {
    std::int32_t n;
    Slice* hit;
  };
  for (const Case& c : {Case{0, inner}, Case{1, last}, Case{2, nullptr}}) {
    std::int32_t n = c.n;
    EXPECT_EQ(FindSliceAtPoint(root, {8, 8}, n), c.hit) << c.n;
  }
  std::int32_t n = 0;
  // Searching for collisions with last finds inner first and then nothing, so last is not reported
  // as colliding with itself.
  EXPECT_EQ(FindSliceCollision(root, last, n), inner);
  n = 1;
  EXPECT_EQ(FindSliceCollision(root, last, n), nullptr);
  DeleteSlice(root);
}

// Positions, sizes and targets from a document may lie at the ends of the
// range: moves, sort keys and scrolls are reckoned wide.
TEST_F(SliceMotion, DocumentValuesAtTheEndsOfTheRange) {
  constexpr std::int32_t kMax = 2147483647, kMin = -2147483647 - 1;
  init_slices();
  Slice* far = NewSlice(nullptr);
  // The way from kMin to kMax is 4294967295, too wide for 32 bits. Half of it rounds to
  // 2147483648, which added to kMin gives 0.
  far->Pos = {0, kMin};
  SetSliceTarg(far, 0, kMax, 2);
  AdvanceSlice(far);
  EXPECT_EQ(far->Pos.y, 0);  // half of 2^32 - 1, the tie rounded to even
  AdvanceSlice(far);
  EXPECT_EQ(far->Pos.y, kMax);
  DeleteSlice(far);

  Slice* par = NewSlice(nullptr);
  Slice* low = NewSlice(par);
  // The lower edge is kMax + 5. Wrapped to 32 bits it would be negative and sort low before high.
  low->Pos.y = kMax - 5;
  low->Size.y = 10;
  Slice* high = NewSlice(par);
  EdgeYSortChildSlices(par, 2);
  EXPECT_EQ(kids(par), (std::vector<Slice*>{high, low}));

  // Both coordinates have room for a move of 1 and are asked to move 10. They stop at the ends of
  // the range, unlike a velocity, which wraps.
  high->Pos = {kMax - 1, kMin + 1};
  ScrollAllChildren(par, 10, -10);
  EXPECT_EQ(high->Pos, (XYPair{kMax, kMin}));
  DeleteSlice(par);

  Slice* scroll = NewSlice(nullptr);
  // The right edges are kMax + 40 for the parent and kMax + 95 for the child, so the child moves
  // by -55, from 5 to -50.
  scroll->Pos = {kMax - 10, 0};
  scroll->Size = {50, 50};
  Slice* ch = NewSlice(scroll);
  ch->Pos = {5, 0};
  ch->Size = {100, 10};
  ScrollToChild(scroll, ch, false);
  EXPECT_EQ(ch->Pos.x, -50);  // right edges meet past the end of the range
  DeleteSlice(scroll);
}

TEST_F(SliceMotion, ScrollingMovesChildrenAndRefusesGrid) {
  init_slices();
  Slice* scroll = NewSlice(nullptr);
  scroll->Size = {50, 50};
  Slice* ch = NewSlice(scroll);
  // The child spans 70 to 80 in a window of 50, so it moves 30 to the left. Its y already fits and
  // stays.
  ch->Pos = {70, 10};
  ch->Size = {10, 10};
  Slice* fill = NewSlice(scroll);
  fill->Fill = -1;
  // This slice fills its parent's width, so scrolling leaves its x alone but still moves its y, as
  // the second scroll shows with 5.
  fill->FillMode = 1;
  ScrollToChild(scroll, ch, false);
  EXPECT_EQ(ch->Pos.x, 40);
  EXPECT_EQ(ch->Pos.y, 10);
  EXPECT_EQ(fill->Pos.x, 0);
  ch->Pos.y = -5;
  ScrollToChild(scroll, ch, false);
  EXPECT_EQ(ch->Pos.y, 0);
  EXPECT_EQ(fill->Pos.y, 5);
  // A slice outside the subtree is refused with a report, and so is scrolling the children of a
  // Grid.
  Slice* stranger = NewSlice(nullptr);
  ScrollToChild(scroll, stranger, false);
  scroll->SliceType = slGrid;
  ScrollAllChildren(scroll, 3, 3);
  EXPECT_EQ(ch->Pos.x, 40);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"ScrollToChild: can't scroll to a slice that's not a descendant",
                                                     "ScrollAllChildren: can't scroll a Grid slice"}));
  DeleteSlice(stranger);
  DeleteSlice(scroll);
}

}  // namespace
