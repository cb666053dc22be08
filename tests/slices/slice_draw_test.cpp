/*
 * Draws small slice trees onto a 160 by 120 page of one byte per pixel and checks which slices
 * were drawn, where they landed and what the pixels hold. The fixture resets the slice state, font
 * and UI colours and registers a page; tests then hang slices under root() and usually call
 * draw_slice_tree on the root. Results are read back from g_drawn, which recorder slices append
 * to, from the boxes and counts of a colour, from the messages in sink_, or by comparing the page
 * with a reference picture made by simpler drawing calls. Table-driven tests derive from the same
 * fixture and differ only in their case structs.
 */
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/framedraw.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/gfx_test_util.h"
#include "graphics/pages/pages.h"
#include "graphics/text/text_render.h"
#include "kit/message_sink.h"
#include "slices/draw_test_util.h"
#include "slices/slice_draw.h"
#include "slices/slice_types.h"

namespace {

constexpr int kW = 160, kH = 120;

// A Draw callback gets just the slice and the page number, so the record of draws is global. It
// grows across several draws within one test and is emptied between tests by SetUp and TearDown.
std::vector<Slice*> g_drawn;
void record_draw(Slice* sl, std::int32_t) { g_drawn.push_back(sl); }

// Tests must give each thing they check its own colour index, because box_of and count_of look at
// the whole page and can't tell two slices of one colour apart.
class SliceDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slices_state();
    init_slices();
    gfxtest::set_grey_master();
    drawtest::use_default_font();
    // UI colour i becomes palette index 100 + i, so a pixel names the UI colour it came from: 103
    // is UI colour 3. Plain colours used by the tests stay below 100 to keep the two apart.
    for (int i = 0; i < kUiColourCount; i++) uilook()[std::size_t(i)] = 100 + i;
    frame_.reset(frame_new(kW, kH, 1, true));
    page_ = register_page(frame_.get());
    g_drawn.clear();
  }
  void TearDown() override {
    // The page number is released while frame_ still lives; the frame itself goes later, when the
    // fixture's members are destroyed.
    freepage(page_);
    reset_slices_state();
    g_drawn.clear();
  }
  // The root is a container without a Draw of its own, so it never shows up in g_drawn. It is kept
  // in roots_ and deleted by the destructor; a test that deletes a root itself must also take it
  // out of roots_.
  Slice* root(XYPair size = {kW, kH}) {
    Slice* r = NewSliceByType(slContainer, nullptr, 0);
    r->Size = size;
    roots_.push_back(r);
    return r;
  }
  // Paints nothing: the Draw only notes the slice, so g_drawn gives the exact order of drawing.
  // With a null parent the slice is in no tree that roots_ holds, and the caller must delete it.
  Slice* recorder(Slice* parent, XYPair pos, XYPair size) {
    Slice* sl = NewSlice(parent);
    sl->Pos = pos;
    sl->Size = size;
    sl->Draw = record_draw;
    return sl;
  }
  Slice* filled_rect(Slice* parent, XYPair pos, XYPair size, std::int32_t col) {
    Slice* sl = NewSliceByType(slRectangle, parent, 0);
    sl->Pos = pos;
    sl->Size = size;
    // Both colours are the same, so the edge can't be told from the inside and count_of(col) is
    // the whole visible area.
    ChangeRectangleSlice(sl, -2, col, col, -2);
    return sl;
  }
  // A picture of what the tree should have drawn, made with the primitives.
  FramePtr reference() { return FramePtr(frame_new(kW, kH, 1, true)); }
  // Compares the image as one run of kW * kH bytes, so the wanted frame must have the same size as
  // the page.
  bool page_is(const Frame* want) const {
    return std::memcmp(frame_->image, want->image, std::size_t(kW * kH)) == 0;
  }
  // The bounding box of the pixels of colour c, or {-1,...} for none.
  XYWHRect box_of(std::uint8_t c) const {
    // The lower bounds start past the page and the upper ones before it, so the first hit sets all
    // four. Both ends are inclusive, hence the + 1 on return: pixels in columns 40 to 59 give x 40
    // and width 20.
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++)
        if (gfxtest::pix(frame_.get(), x, y) == c) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return {-1, -1, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  int count_of(std::uint8_t c) const {
    int n = 0;
    for (int i = 0; i < kW * kH; i++) n += frame_->image[i] == c;
    return n;
  }

  // Members are destroyed in reverse order, so this scope and the sink outlive the frame and the
  // list of roots.
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
  FramePtr frame_;
  std::int32_t page_ = -1;
  std::vector<Slice*> roots_;

 public:
  // Runs after TearDown but before any member is destroyed, so the sink and the state scope still
  // exist while the trees are deleted.
  ~SliceDraw() override {
    for (Slice*& r : roots_) DeleteSlice(r);
  }
};

TEST_F(SliceDraw, HiddenSubtreesAreNeitherDrawnNorRefreshed) {
  Slice* r = root();
  Slice* hidden = recorder(r, {5, 5}, {10, 10});
  Slice* under = recorder(hidden, {3, 3}, {2, 2});
  Slice* shown = recorder(r, {20, 20}, {10, 10});
  hidden->Visible = 0;
  // A position that no refresh would compute here. If the hidden slice's child were placed after
  // all, its ScreenPos would become something else and the check below would fail.
  hidden->ScreenPos = under->ScreenPos = {-77, -77};
  reset_drawn_slice_count();
  draw_slice_tree(r, page_);
  EXPECT_EQ(g_drawn, std::vector<Slice*>{shown});
  EXPECT_EQ(drawn_slice_count(), 1);  // the root container has no Draw of its own
  EXPECT_EQ(under->ScreenPos, (XYPair{-77, -77}));
  EXPECT_EQ(shown->ScreenPos, (XYPair{20, 20}));
}

struct ChildrenCase {
  // Becomes the test's name in GoogleTest, so it must be unique within the table and hold only
  // letters, digits and underscores. The same goes for the other case structs handed to
  // INSTANTIATE_TEST_SUITE_P.
  const char* name;
  std::int32_t type;
  bool clip;
  XYPair size;
  int children;
  std::vector<int> drawn;  // the children drawn, in order
};

// A 40 by 40 grid of two rows and two columns has four cells of 20 by 20, so with clipping
// children 4 and 5 have no cell and are skipped. A 1 by 1 grid has cells of 1 / 2 = 0 pixels, an
// empty clip, and draws none. The panel stops after two children whether it clips or not.
const ChildrenCase kChildrenCases[] = {
    {"ClippedContainerOfWidthZero", slContainer, true, {0, 40}, 3, {}},
    {"ContainerWithoutClipDrawsAll", slContainer, false, {0, 40}, 3, {0, 1, 2}},
    {"ClippedGridTwoByTwo", slGrid, true, {40, 40}, 6, {0, 1, 2, 3}},
    {"UnclippedGridDrawsAll", slGrid, false, {40, 40}, 6, {0, 1, 2, 3, 4, 5}},
    {"ClippedGridCellsOfNothing", slGrid, true, {1, 1}, 3, {}},
    {"PanelDrawsTwo", slPanel, false, {40, 40}, 4, {0, 1}},
    {"ClippedPanelDrawsTwo", slPanel, true, {40, 40}, 4, {0, 1}},
};

class ChildrenDrawn : public SliceDraw, public ::testing::WithParamInterface<ChildrenCase> {};

TEST_P(ChildrenDrawn, OnlyTheChildrenTheTypeShows) {
  const ChildrenCase& c = GetParam();
  Slice* holder = NewSliceByType(c.type, root(), 0);
  holder->Pos = {10, 10};
  holder->Size = c.size;
  holder->Clip = c.clip ? -1 : 0;
  // Two rows and two columns are what the expected lists in the table count on.
  if (c.type == slGrid) ChangeGridSlice(holder, 2, 2);
  std::vector<Slice*> kids;
  for (int i = 0; i < c.children; i++) kids.push_back(recorder(holder, {0, 0}, {5, 5}));
  // Drawing starts at the root, so the holder is placed and its own child drawing is chosen on the
  // way, as for any slice in a tree.
  draw_slice_tree(holder->Parent, page_);
  std::vector<Slice*> want;
  for (int i : c.drawn) want.push_back(kids[std::size_t(i)]);
  EXPECT_EQ(g_drawn, want);
}

INSTANTIATE_TEST_SUITE_P(Types, ChildrenDrawn, ::testing::ValuesIn(kChildrenCases),
                         [](const ::testing::TestParamInfo<ChildrenCase>& p) { return std::string(p.param.name); });

// Sizes and paddings from a document may reach past the 32-bit range at the
// far edge: the clip edge stays at the end of the range, so the child near
// the slice's own corner is drawn.
struct FarEdgeCase {
  const char* name;
  std::int32_t type;
  // A negative padding pushes the clip edge outwards: position 10 plus size 2147483647 is already
  // past the range, and -10 adds ten more.
  std::int32_t padding;  // right and bottom
};

const FarEdgeCase kFarEdgeCases[] = {
    {"Container", slContainer, -10},
    {"GridCell", slGrid, -10},
    {"PanelArea", slPanel, 0},
};

class FarClipEdge : public SliceDraw, public ::testing::WithParamInterface<FarEdgeCase> {};

TEST_P(FarClipEdge, StaysAtTheEndOfTheRange) {
  const FarEdgeCase& c = GetParam();
  Slice* holder = NewSliceByType(c.type, root(), 0);
  holder->Pos = {10, 10};
  holder->Size = {2147483647, 2147483647};
  holder->PaddingRight = holder->PaddingBottom = c.padding;
  holder->Clip = -1;
  if (c.type == slPanel) ChangePanelSlice(holder, -2, -1, -1, 1.0);
  Slice* kid = recorder(holder, {0, 0}, {5, 5});
  draw_slice_tree(holder->Parent, page_);
  // A far edge that wrapped round to a negative number would make the clip empty and the list
  // would stay empty too.
  EXPECT_EQ(g_drawn, std::vector<Slice*>{kid});
  EXPECT_EQ(kid->ScreenPos, (XYPair{10, 10}));
}

INSTANTIATE_TEST_SUITE_P(Types, FarClipEdge, ::testing::ValuesIn(kFarEdgeCases),
                         [](const ::testing::TestParamInfo<FarEdgeCase>& p) { return std::string(p.param.name); });

TEST_F(SliceDraw, LinesAndEllipsesOfSizesAtTheEndsOfTheRange) {
  // A short line near the end of the range stays there, off the page.
  Slice* line = NewSliceByType(slLine, root(), 0);
  // The line starts at 2147483642 and is 10 long, so its far end is past the range. A wrapped end
  // would be far to the left, and the line would then cross the page on row 10 and leave pixels of
  // colour 7.
  line->Pos = {2147483647 - 5, 10};
  line->Size = {10, 0};
  GetLineSliceData(line)->col = 7;
  draw_slice_tree(line->Parent, page_);
  EXPECT_EQ(count_of(7), 0);
  // The most negative size has no magnitude of its own; with the other
  // size 0 nothing is drawn or cached.
  for (XYPair size : {XYPair{-2147483647 - 1, 0}, XYPair{0, -2147483647 - 1}}) {
    Slice* e = NewSliceByType(slEllipse, root(), 0);
    e->Size = size;
    ChangeEllipseSlice(e, 8, 8);
    draw_slice_tree(e->Parent, page_);
    // The frame is where the slice keeps its rendered picture; null means that none was made for
    // the empty size.
    EXPECT_EQ(GetEllipseSliceData(e)->frame, nullptr);
  }
  EXPECT_EQ(count_of(8), 0);
}

// An ellipse too large to keep whole is drawn only where the page shows
// it, with the pixels its whole picture has there.
TEST_F(SliceDraw, LargeEllipsesShowTheirWholePicturesPixels) {
  // A fixed seed gives the same rounds on each run with one standard library. The values inside
  // braces are evaluated left to right, so the order of the draws from the generator is fixed as
  // well.
  std::mt19937 rng(17);
  int compared = 0;
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 12; round++) {
    // Rounds 0 and 1 of each four have a positive width and rounds 2 and 3 a negative one, which
    // puts the ellipse to the left of its position.
    const XYPair size{any(1000, 1400) * (round % 4 < 2 ? 1 : -1), any(1050, 1200)};
    const XYPair pos{any(-1500, 200), any(-1200, 150)};
    // Left and top come from the first half of the page and right and bottom from the second, so
    // the clip is never empty.
    const ClipState clip{frame_.get(), any(0, kW / 2), any(0, kH / 2), any(kW / 2, kW - 1), any(kH / 2, kH - 1)};
    frame_clear(frame_.get());
    Slice* e = NewSliceByType(slEllipse, root(), 0);
    e->Pos = pos;
    e->Size = size;
    ChangeEllipseSlice(e, 8, round % 3 ? 9 : 0);
    // DrawEllipseSlice is called directly here, not through a tree walk, so the position on the
    // screen has to be worked out first.
    RefreshSliceScreenPos(e);
    get_cliprect(frame_.get()) = clip;
    DrawEllipseSlice(e, page_);
    const std::int32_t w = std::abs(size.x), h = size.y;
    // The comparison is for pictures above 1048576 pixels; even 1000 by 1050, the smallest size
    // chosen above, has 1050000.
    if (w * h <= (1 << 20)) continue;
    EXPECT_EQ(GetEllipseSliceData(e)->frame, nullptr);
    FramePtr want(frame_new(kW, kH, 1, true));
    FramePtr whole(frame_new(w, h, 1, true));
    // Centre and radius are half the size less half a pixel, so the outline ends on the outermost
    // pixels: a width of 1000 gives centre and radius 499.5 and spans columns 0 to 999.
    draw_ellipse(whole.get(), w * 0.5 - 0.5, h * 0.5 - 0.5, w * 0.5 - 0.5, slice_color_to_index(8, true),
                 slice_color_to_index(round % 3 ? 9 : 0, true), h * 0.5 - 0.5);
    // A ClipState names the frame it belongs to, so the edges are copied into a new one for this
    // frame instead of assigning the page's clip.
    get_cliprect(want.get()) = ClipState{want.get(), clip.left, clip.top, clip.right, clip.bottom};
    // With a negative width the position is the right-hand side of the picture: at x 100 with
    // width -1200 the picture starts at -1100.
    frame_draw_default(whole.get(), nullptr, e->ScreenPos.x + std::min(0, size.x), e->ScreenPos.y, true, want.get());
    EXPECT_EQ(gfxtest::rows(frame_.get()), gfxtest::rows(want.get())) << size.x << "x" << size.y << " round " << round;
    compared++;
  }
  EXPECT_GE(compared, 4);
}

TEST_F(SliceDraw, ClipsNestInsidePaddingAndAreRestored) {
  Slice* r = root();
  Slice* outer = NewSliceByType(slContainer, r, 0);
  outer->Pos = {10, 10};
  outer->Size = {50, 40};
  outer->PaddingLeft = 2, outer->PaddingTop = 3, outer->PaddingRight = 4, outer->PaddingBottom = 5;
  outer->Clip = -1;
  Slice* inner = NewSliceByType(slContainer, outer, 0);
  // Counted from outer's padded corner (12, 13), which puts inner at (42, -7). It reaches past
  // outer at the top, right and bottom, so there outer's clip decides and only the left edge is
  // inner's own.
  inner->Pos = {30, -20};
  inner->Size = {60, 60};
  inner->Clip = -1;
  filled_rect(inner, {-100, -100}, {300, 300}, 9);
  filled_rect(r, {100, 80}, {20, 20}, 10);  // after the clipped ones: drawn whole
  // The clip is read before and after the draw, since drawing narrows it on the way down and must
  // put it back for whatever is drawn on the page next.
  const ClipState before = get_cliprect(frame_.get());
  draw_slice_tree(r, page_);
  // outer's padded box is x 12..55, y 13..44; inner starts at (42, -7).
  EXPECT_EQ(box_of(9), (XYWHRect{42, 13, 14, 32}));
  // Columns 42 to 55 are 14 and rows 13 to 44 are 32, so a full count shows that the box has no
  // holes.
  EXPECT_EQ(count_of(9), 14 * 32);
  EXPECT_EQ(count_of(10), 400);
  const ClipState after = get_cliprect(frame_.get());
  EXPECT_EQ(after.frame, before.frame);
  EXPECT_EQ((std::vector<int>{after.left, after.top, after.right, after.bottom}),
            (std::vector<int>{before.left, before.top, before.right, before.bottom}));
}

// Declared ahead of its definition because the lambdas in the table below call it.
Slice* sprite_slice(Slice* parent, XYPair size, int frames);

// Pictures that a Draw renders into Frames of its own (an ellipse's cache,
// mirrored, turned and dissolved copies of a sprite) do not undo the
// narrowing of the page around it.
struct OwnFrameCase {
  const char* name;
  // Returns the new slice so that the test can move it; the size of 40 by 40 is needed to cover
  // the clipping box from where the test puts it.
  Slice* (*make)(Slice* parent);
};

const OwnFrameCase kOwnFrameCases[] = {
    {"Ellipse",
     [](Slice* parent) {
       Slice* e = NewSliceByType(slEllipse, parent, 0);
       e->Size = {40, 40};
       ChangeEllipseSlice(e, 7, 8);
       return e;
     }},
    {"MirroredTurnedSprite",
     [](Slice* parent) {
       Slice* sp = sprite_slice(parent, {40, 40}, 1);
       GetSpriteSliceData(sp)->flipx = -1;
       GetSpriteSliceData(sp)->rotate = 20;
       return sp;
     }},
    {"DissolvingSprite",
     [](Slice* parent) {
       Slice* sp = sprite_slice(parent, {40, 40}, 1);
       GetSpriteSliceData(sp)->dissolving = -1;
       GetSpriteSliceData(sp)->d_time = 4;
       // Tick 2 of 4 is midway, so the sprite is really drawn through the dissolve on both passes.
       GetSpriteSliceData(sp)->d_tick = 2;
       GetSpriteSliceData(sp)->d_type = 5;
       return sp;
     }},
};

class OwnFrames : public SliceDraw, public ::testing::WithParamInterface<OwnFrameCase> {};

TEST_P(OwnFrames, ClippingHoldsAcrossThem) {
  Slice* r = root();
  Slice* box = NewSliceByType(slContainer, r, 0);
  box->Pos = {10, 10};
  box->Size = {20, 20};
  box->Clip = -1;
  // At (-10, -10) from the box the slice covers 0 to 39 on the page in both directions, around the
  // whole box at 10 to 29. A clip that was lost while it was drawn would let the rectangle after
  // it spill outside.
  GetParam().make(box)->Pos = {-10, -10};
  filled_rect(box, {-5, -5}, {60, 60}, 9);  // drawn after it, over it
  // The second pass draws slices that have been drawn before, so a picture kept from the first
  // pass is covered as well as a newly made one. Clearing the page keeps the first pass out of the
  // counts.
  for (int pass = 0; pass < 2; pass++) {
    clear_page(page_, 0);
    draw_slice_tree(r, page_);
    EXPECT_EQ(box_of(9), (XYWHRect{10, 10, 20, 20})) << pass;
    EXPECT_EQ(count_of(9), 400) << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OwnFrames, ::testing::ValuesIn(kOwnFrameCases),
                         [](const ::testing::TestParamInfo<OwnFrameCase>& p) { return std::string(p.param.name); });

struct ThumbCase {
  const char* name;
  std::int32_t content_y, content_h;
  // With 100 of 200 pixels shown the length is 50.5, which rounds to 50. With 100 of 133 it is
  // about 75.9, so 76, and being scrolled by 16 of 133 moves the thumb down about 12, from 5 to
  // 17.
  std::int32_t thumb_y, thumb_len;
};

// A 100-pixel slice at y 5: a thumb of round(ratio * 101), ties to even.
const ThumbCase kThumbCases[] = {
    {"HalfShown", 0, 200, 5, 50},
    {"HalfShownScrolledToTheEnd", -100, 200, 55, 50},
    {"ThreeQuartersShownHalfway", -16, 133, 17, 76},
};

class ScrollThumb : public SliceDraw, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(ScrollThumb, VerticalBarRightOfTheSlice) {
  const ThumbCase& c = GetParam();
  // Colour 4 marks the thumb and 2 the rest of the bar. The scroll below is told to use style 1,
  // so this entry must be set before the draw.
  boxlook()[1] = BoxStyle{4, 2, 0};
  Slice* scroll = NewSliceByType(slScroll, root(), 0);
  scroll->Pos = {10, 5};
  scroll->Size = {100, 100};
  ChangeScrollSlice(scroll, 1);
  filled_rect(scroll, {0, c.content_y}, {50, c.content_h}, 9);
  draw_slice_tree(scroll->Parent, page_);
  std::vector<int> column;
  // The bar takes columns 110 to 113, right after the slice's last column 109, so column 111 runs
  // through its middle.
  for (int y = 0; y < kH; y++) column.push_back(gfxtest::pix(frame_.get(), 111, y));
  std::vector<int> want(kH, 0);
  // The whole length of the slice, rows 5 to 104, is bar first, and the thumb is then laid over
  // it.
  for (int y = 5; y < 105; y++) want[std::size_t(y)] = 2;
  for (int y = c.thumb_y; y < c.thumb_y + c.thumb_len; y++) want[std::size_t(y)] = 4;
  EXPECT_EQ(column, want);
  EXPECT_EQ(box_of(4).wide, 4);       // 4 pixels thick, and no horizontal bar:
  EXPECT_EQ(box_of(2).x, 110);  // the content is not wider than the slice
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollThumb, ::testing::ValuesIn(kThumbCases),
                         [](const ::testing::TestParamInfo<ThumbCase>& p) { return std::string(p.param.name); });

TEST_F(SliceDraw, ScrollContentLongerThanTheRangeStillGetsItsBar) {
  boxlook()[1] = BoxStyle{4, 2, 0};
  Slice* scroll = NewSliceByType(slScroll, root(), 0);
  scroll->Pos = {10, 5};
  scroll->Size = {100, 100};
  ChangeScrollSlice(scroll, 1);
  // From 2147483635 above the page down to the slice's bottom: more than
  // 2^31 pixels, so the thumb is too thin to show.
  filled_rect(scroll, {0, -2147483640}, {50, 2147483647}, 9);
  draw_slice_tree(scroll->Parent, page_);
  EXPECT_EQ(box_of(2), (XYWHRect{110, 5, 4, 100}));
  // The content spans 2147483635 + 105 = 2147483740 pixels, and 100 / 2147483740 * 101 rounds to
  // 0. A span that overflowed could give a wrong ratio and a visible thumb.
  EXPECT_EQ(count_of(4), 0);
}

// What a scroll's bar counts, whichever way its children are drawn: a
// 100-pixel scroll at y 5 whose content, if counted, reaches 200 pixels
// down shows a thumb of 50 at the top; content not counted leaves no bar.
struct ScrollContentCase {
  const char* name;
  // The first two cases build the same tree and differ only here: with 0 the grandchild counts,
  // with 1 counting stops at the scroll's own children.
  std::int32_t check_depth;
  bool counted;
  void (*build)(Slice* scroll);
};

// Twice the height of the 100-pixel scroll, which is what gives the thumb of 50, and narrower than
// the scroll so that no horizontal bar appears.
Slice* tall_rect(Slice* parent) {
  Slice* sl = NewSliceByType(slRectangle, parent, 0);
  sl->Size = {20, 200};
  ChangeRectangleSlice(sl, -2, 9, 9, -2);
  return sl;
}

const ScrollContentCase kScrollContentCases[] = {
    {"GrandchildBelowAContainer", 0, true,
     [](Slice* scroll) {
       Slice* box = NewSliceByType(slContainer, scroll, 0);
       // The container is smaller than its child and doesn't clip, so only looking at the child
       // itself can find the content below the scroll.
       box->Size = {10, 10};
       tall_rect(box);
     }},
    {"GrandchildDeeperThanTheDepth", 1, false,
     [](Slice* scroll) {
       Slice* box = NewSliceByType(slContainer, scroll, 0);
       box->Size = {10, 10};
       tall_rect(box);
     }},
    {"HiddenChild", 0, false, [](Slice* scroll) { tall_rect(scroll)->Visible = 0; }},
    {"TextGrownByItsDraw", 0, true,
     [](Slice* scroll) {
       Slice* text = NewSliceByType(slText, scroll, 0);
       std::string lines = "a";
       for (int i = 1; i < 20; i++) lines += "\na";
       ChangeTextSlice(text, lines);
       // The height given here is far below the scroll's 100. Drawing sets it to 20 lines of 10
       // pixels, 200, so the bar has to be measured with the size the text has after its draw.
       text->Size = {20, 10};
     }},
    // The second child of a one-cell clipped grid is never drawn, so it
    // keeps the place it was given.
    {"ChildAClippedGridLeavesUndrawn", 0, true,
     [](Slice* scroll) {
       Slice* grid = NewSliceByType(slGrid, scroll, 0);
       grid->Size = {10, 10};
       grid->Clip = -1;
       ChangeGridSlice(grid, 1, 1);
       NewSliceByType(slContainer, grid, 0);
       // No refresh reaches this child, so its place is written by hand, at the scroll's own
       // corner. From y 5 its 200 pixels go down to 205, and the bar counts them although the
       // child isn't painted.
       tall_rect(grid)->ScreenPos = {10, 5};
     }},
    {"ChildWithItsOwnDraw", 0, true,
     [](Slice* scroll) {
       Slice* sl = NewSlice(scroll);
       sl->Size = {20, 200};
       sl->Draw = record_draw;
     }},
};

class ScrollContent : public SliceDraw, public ::testing::WithParamInterface<ScrollContentCase> {};

TEST_P(ScrollContent, BarCountsTheVisibleDescendantsDownToTheDepth) {
  const ScrollContentCase& c = GetParam();
  boxlook()[1] = BoxStyle{4, 2, 0};
  Slice* scroll = NewSliceByType(slScroll, root(), 0);
  scroll->Pos = {10, 5};
  scroll->Size = {100, 100};
  ChangeScrollSlice(scroll, 1, c.check_depth);
  c.build(scroll);
  // The first draw changes sizes and positions that the second one starts from; the bar must come
  // out the same both times.
  for (int frame = 0; frame < 2; frame++) {
    clear_page(page_, 0);
    draw_slice_tree(scroll->Parent, page_);
    if (c.counted) {
      EXPECT_EQ(box_of(4), (XYWHRect{110, 5, 4, 50})) << "frame " << frame;
    } else {
      EXPECT_EQ(count_of(4), 0) << "frame " << frame;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollContent, ::testing::ValuesIn(kScrollContentCases),
                         [](const ::testing::TestParamInfo<ScrollContentCase>& p) { return std::string(p.param.name); });

TEST_F(SliceDraw, EllipseOfNegativeWidthLiesLeftAndIsCached) {
  Slice* e = NewSliceByType(slEllipse, root(), 0);
  e->Pos = {60, 20};
  e->Size = {-20, 10};
  ChangeEllipseSlice(e, 7, 8);
  draw_slice_tree(e->Parent, page_);
  // Position 60 and width -20 cover columns 40 to 59.
  EXPECT_EQ(box_of(7), (XYWHRect{40, 20, 20, 10}));
  EXPECT_GT(count_of(8), 0);
  auto* dat = GetEllipseSliceData(e);
  Frame* first = dat->frame;
  draw_slice_tree(e->Parent, page_);
  // An unchanged slice must keep its picture: a new pointer would mean that it was rendered again
  // on each draw.
  EXPECT_EQ(dat->frame, first);
  // Only the border colour changes. The slice remembers the colour its picture was made with, and
  // the difference is what causes a new render.
  ChangeEllipseSlice(e, 11);
  draw_slice_tree(e->Parent, page_);
  EXPECT_EQ(dat->last_bordercol, 11);
  EXPECT_GT(count_of(11), 0);
  // A size of zero must draw nothing, even though a picture from the earlier size was made before.
  e->Size = {0, 10};
  clear_page(page_, 0);
  draw_slice_tree(e->Parent, page_);
  EXPECT_EQ(count_of(11), 0);
}

struct LinesCase {
  const char* name;
  std::int32_t first_line, line_limit;
  std::vector<int> lines;  // drawn from the slice's top
  std::int32_t height;
};

const LinesCase kLinesCases[] = {
    {"LimitTwoFromLineOne", 1, 2, {1, 2}, 20},
    {"NegativeFirstLineIsZero", -3, -1, {0, 1, 2, 3, 4}, 50},
    {"FromLineThreeToTheEnd", 3, -1, {3, 4}, 50},
    {"LimitPastTheEnd", 4, 3, {4}, 30},
    {"LimitZero", 0, 0, {}, 0},
};

class TextLines : public SliceDraw, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(TextLines, DrawnTenPixelsApart) {
  const LinesCase& c = GetParam();
  const std::vector<std::string> all = {"line 0", "LINE 1", "line 2", "LINE 3", "l 4"};
  Slice* t = NewSliceByType(slText, root(), 0);
  t->Pos = {8, 12};
  ChangeTextSlice(t, "line 0\nLINE 1\nline 2\nLINE 3\nl 4", 9);
  // Set straight in the slice's data, so a negative first line reaches the draw as it is and the
  // draw has to bring it to 0.
  GetTextSliceData(t)->first_line = c.first_line;
  GetTextSliceData(t)->line_limit = c.line_limit;
  draw_slice_tree(t->Parent, page_);
  EXPECT_EQ(t->Size.y, c.height);
  FramePtr want = reference();
  // print_string takes a page number, so the reference frame has to be registered for as long as
  // the lines are printed.
  const std::int32_t refpage = register_page(want.get());
  textcolor(9, 0);
  for (std::size_t i = 0; i < c.lines.size(); i++)
    print_string(all[std::size_t(c.lines[i])], 8, 12 + 10 * std::int32_t(i), refpage);
  freepage(refpage);
  EXPECT_TRUE(page_is(want.get()));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLines, ::testing::ValuesIn(kLinesCases),
                         [](const ::testing::TestParamInfo<LinesCase>& p) { return std::string(p.param.name); });

struct CursorCase {
  const char* name;
  const char* text;
  std::int32_t width;  // wrapped when not 0
  // A character index from 0 that counts line breaks too: in "ab\ncd\nef" index 2 is the first
  // break, shown after "ab", and 6 is the "e". Index 8, the length, is still a valid place behind
  // the last character; 9 is not.
  std::int32_t insert;
  XYPair cell;  // column and row of the cursor square; row -1 none
};

const CursorCase kCursorCases[] = {
    {"StartOfThirdLine", "ab\ncd\nef", 0, 6, {0, 2}},
    {"EndOfALine", "ab\ncd\nef", 0, 2, {2, 0}},
    {"PastTheTextOnTheLastLine", "ab\ncd\nef", 0, 8, {2, 2}},
    {"BeyondTheText", "ab\ncd\nef", 0, 9, {0, -1}},
    {"WrapAtASpace", "hello world foo", 40, 6, {0, 1}},
    {"WrapInsideAWord", "abcdefgh", 40, 6, {1, 1}},
};

class TextCursor : public SliceDraw, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(TextCursor, BlinksOnItsCharacter) {
  const CursorCase& c = GetParam();
  Slice* t = NewSliceByType(slText, root(), 0);
  t->Pos = {16, 8};
  // Glyphs are 8 pixels wide, so a width of 40 wraps after 5 characters. Index 6 of "abcdefgh" is
  // the "g", the second character of the line "fgh", hence column 1 and row 1.
  t->Size.x = c.width;
  ChangeTextSlice(t, c.text, 9, -2, c.width ? 1 : 0);
  auto* dat = GetTextSliceData(t);
  dat->show_insert = -1;
  dat->insert = c.insert;
  for (int draw = 0; draw < 2; draw++) {
    clear_page(page_, 0);
    draw_slice_tree(t->Parent, page_);
    // The square switches between UI colours 8 and 7, so it is 108 on the first draw and 107 on
    // the second.
    const int square = 100 + 7 + (draw == 0 ? 1 : 0);
    const XYWHRect at = box_of(std::uint8_t(square));
    if (c.cell.y < 0) {
      EXPECT_EQ(at.x, -1);
    } else {
      EXPECT_EQ(at.x, 16 + 8 * c.cell.x) << draw;
      EXPECT_EQ(at.y, 8 + 10 * c.cell.y) << draw;
      EXPECT_LE(at.wide, 8);
    }
    // The blink phase turns over on each draw, even when the cursor lies beyond the text and no
    // square is shown.
    EXPECT_EQ(dat->insert_tog, draw == 0 ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextCursor, ::testing::ValuesIn(kCursorCases),
                         [](const ::testing::TestParamInfo<CursorCase>& p) { return std::string(p.param.name); });

TEST_F(SliceDraw, DrawSliceAtLeavesTheSliceInItsPlace) {
  Slice* r = root();
  recorder(r, {1, 1}, {5, 5});
  Slice* b = recorder(r, {7, 9}, {5, 5});
  recorder(r, {2, 2}, {5, 5});
  Slice* last = recorder(r, {3, 3}, {5, 5});
  // With true as the last argument the slice lands exactly on the given corner (40, 30) and its
  // own position is left out of the sum.
  DRAWSLICEAT(b, 40, 30, 20, 20, page_, true);
  EXPECT_EQ(b->ScreenPos, (XYPair{40, 30}));
  EXPECT_EQ(g_drawn, std::vector<Slice*>{b});
  EXPECT_EQ(b->Parent, r);
  // The slice must be back between its siblings, not appended at the end, since the order of
  // children is also the order of drawing.
  EXPECT_EQ(SliceIndexInParent(b), 1);
  EXPECT_EQ(b->Pos, (XYPair{7, 9}));
  // With false the slice's own position counts as well: 40 + 3 and 30 + 3. This one is the last
  // child, so the parent's LastChild link has to be put back too.
  DRAWSLICEAT(last, 40, 30, 20, 20, page_, false);
  EXPECT_EQ(last->ScreenPos, (XYPair{43, 33}));
  EXPECT_EQ(r->LastChild, last);
  EXPECT_EQ(r->NumChildren, 4);

  // A slice without a parent must come out without one, with no link left to whatever held it
  // during the draw.
  Slice* lone = recorder(nullptr, {0, 0}, {5, 5});
  DRAWSLICEAT(lone, 4, 4, 10, 10, page_, false);
  EXPECT_EQ(lone->Parent, nullptr);
  DeleteSlice(lone);
  DRAWSLICEAT(nullptr, 0, 0, 1, 1, page_, false);
  EXPECT_EQ(sink_.texts(), std::vector<std::string>{"DRAWSLICEAT: null ptr"});
}

// Grid lines against the picture of every cell's top and left edge drawn
// one by one, whatever the signs of the sizes and however much of the grid
// lies off the page.
TEST_F(SliceDraw, GridLinesAreEveryCellsTopAndLeftEdge) {
  struct Case {
    XYPair pos, size;
    std::int32_t rows, cols;
  };
  for (const Case& c : {Case{{10, 10}, {40, 30}, 2, 2}, Case{{60, 50}, {-40, -30}, 2, 2},
                        Case{{5, 7}, {41, 31}, 3, 4}, Case{{-50, 3}, {400, 300}, 7, 9},
                        Case{{100, 90}, {-300, -200}, 5, 6}, Case{{20, 20}, {0, 30}, 2, 3}}) {
    Slice* grid = NewSliceByType(slGrid, root(), 0);
    grid->Pos = c.pos;
    grid->Size = c.size;
    ChangeGridSlice(grid, c.rows, c.cols, 1);
    clear_page(page_, 0);
    draw_slice_tree(grid->Parent, page_);
    FramePtr want = reference();
    const std::int32_t col = uilook_at(13);
    draw_box_outline(want.get(), c.pos.x, c.pos.y, c.size.x, c.size.y, col, 1);
    // The division drops the remainder, so 41 pixels in 4 columns make cells of 10 and one column
    // is left over before the outline. Negative sizes give negative cells, -300 / 6 = -50, and the
    // grid then runs left and up from its position.
    const std::int32_t cw = c.size.x / c.cols, ch = c.size.y / c.rows;
    for (std::int32_t r = 0; r < c.rows; r++)
      for (std::int32_t k = 0; k < c.cols; k++) {
        // Each cell adds one row along its top and one column along its left side; right and
        // bottom edges come from the neighbouring cells or from the outline drawn before.
        frame_rectangle(want.get(), c.pos.x + k * cw, c.pos.y + r * ch, cw, 1, col);
        frame_rectangle(want.get(), c.pos.x + k * cw, c.pos.y + r * ch, 1, ch, col);
      }
    EXPECT_TRUE(page_is(want.get())) << c.size.x << " x " << c.size.y;
    DeleteSlice(grid);
  }
  // Cells of nothing, as many as a document may ask for: the outline alone,
  // drawn without visiting each cell.
  Slice* grid = NewSliceByType(slGrid, root(), 0);
  grid->Pos = {10, 10};
  grid->Size = {40, 30};
  // Here 40 / 2147483647 and 30 / 2147483647 are both 0. A loop over rows times columns would take
  // about 4.6 * 10^18 steps and never end in practice.
  ChangeGridSlice(grid, 2147483647, 2147483647, 1);
  clear_page(page_, 0);
  draw_slice_tree(grid->Parent, page_);
  FramePtr want = reference();
  draw_box_outline(want.get(), 10, 10, 40, 30, uilook_at(13), 1);
  EXPECT_TRUE(page_is(want.get()));
}

// A class slice that keeps the base's child operations and notes its draws.
struct NotingClass : ClassSlice {
  void Draw(Slice* sl, std::int32_t) override { g_drawn.push_back(sl); }
};

TEST_F(SliceDraw, AClassSliceForwardsToItsObjectWhoseBasePlacesAndDrawsChildren) {
  Slice* r = root();
  Slice* cls = NewSlice(r);
  cls->Pos = {10, 20};
  cls->Size = {50, 50};
  // The object is attached before the draw because the callbacks that SetupClassSlice installs
  // look it up through SliceData when they are called.
  cls->SliceData = new NotingClass;
  SetupClassSlice(cls);
  Slice* child = filled_rect(cls, {5, 6}, {4, 3}, 7);
  Slice* grandchild = filled_rect(child, {1, 1}, {2, 1}, 8);
  draw_slice_tree(r, page_);
  EXPECT_EQ(g_drawn, std::vector<Slice*>{cls});
  // Positions add up along the path: 10 + 5 and 20 + 6 for the child, then one more in each
  // direction for the grandchild.
  EXPECT_EQ(child->ScreenPos, (XYPair{15, 26}));
  EXPECT_EQ(grandchild->ScreenPos, (XYPair{16, 27}));
  EXPECT_EQ(box_of(7), (XYWHRect{15, 26, 4, 3}));
  EXPECT_EQ(box_of(8), (XYWHRect{16, 27, 2, 1}));
  EXPECT_TRUE(sink_.empty());

  // What the base can't do is an engine bug; without its object each
  // forwarder says which it is.
  cls->Clone(cls, nullptr);
  cls->Save(cls, nullptr);
  cls->Load(cls, nullptr);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"This ClassSlice can't be cloned", "This ClassSlice can't be saved",
                                                     "This ClassSlice can't be loaded"}));
  sink_.clear();
  // Set up like the slice above but without an object, so each callback has to notice the missing
  // SliceData, report its own name and return.
  Slice* empty = NewSlice(r);
  SetupClassSlice(empty);
  empty->Draw(empty, page_);
  empty->Clone(empty, nullptr);
  empty->Save(empty, nullptr);
  empty->Load(empty, nullptr);
  empty->ChildRefresh(empty, child, 0, true);
  empty->ChildrenRefresh(empty);
  empty->ChildDraw(empty, page_);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"DrawClassSlice null ptr", "CloneClassSlice null ptr",
                                                     "SaveClassSlice null ptr", "LoadClassSlice null ptr",
                                                     "ClassSliceChildRefresh null ptr",
                                                     "ClassSliceChildrenRefresh null ptr",
                                                     "ClassSliceChildDraw null ptr"}));
}

TEST_F(SliceDraw, NullSlicesAndGridsOfAnotherType) {
  DrawSliceRecurse(nullptr, page_, 0);
  Slice* box = recorder(root(), {0, 0}, {20, 20});
  box->Clip = -1;
  recorder(box, {0, 0}, {5, 5});
  // The box has a child that would be recorded, so the empty g_drawn shows that the call gave up
  // on the wrong slice type before drawing anything.
  GridChildDraw(box, page_);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"DrawSliceRecurse null ptr", "GridChildDraw illegal slice type"}));
  EXPECT_TRUE(g_drawn.empty());
}

// Gives each context a readable name, so that a whole stack can be compared as one string such as
// "outer/leaf/".
struct NamedContext : SliceContext {
  std::string name;
  explicit NamedContext(std::string n) : name(std::move(n)) {}
  std::string description() override { return name; }
};

// Filled by lambdas without captures, so it is global. SetUp doesn't clear it; each test that uses
// it does so first.
std::vector<std::string> g_stacks;

TEST_F(SliceDraw, ContextsOfTheDrawingPath) {
  g_stacks.clear();
  Slice* r = root();
  r->Context = new NamedContext("outer");
  Slice* mid = NewSlice(r);
  Slice* leaf = NewSlice(mid);
  leaf->Context = new NamedContext("leaf");
  Slice* sibling = NewSlice(r);
  auto note = [](Slice*, std::int32_t) {
    std::string s;
    for (SliceContext* c : slice_draw_context_stack()) s += c->description() + "/";
    g_stacks.push_back(s);
  };
  mid->Draw = leaf->Draw = sibling->Draw = note;
  draw_slice_tree(r, page_);
  // The slice in the middle has no context and adds nothing to the path. The sibling is drawn
  // after the leaf and must see "outer/" alone, which shows that the leaf's context was taken off
  // again.
  EXPECT_EQ(g_stacks, (std::vector<std::string>{"outer/", "outer/leaf/", "outer/"}));
  EXPECT_TRUE(slice_draw_context_stack().empty());
}

// Global so that the Draw lambda, which captures nothing, can reach the second tree.
Slice* g_elsewhere = nullptr;

// A Draw that draws another tree of its own (as a class slice may) leaves
// the contexts of the path it was called on as they were.
TEST_F(SliceDraw, ATreeDrawnFromADrawKeepsTheOuterContexts) {
  g_stacks.clear();
  Slice* r = root();
  r->Context = new NamedContext("outer");
  Slice* mid = NewSlice(r);
  mid->Context = new NamedContext("mid");
  g_elsewhere = NewSlice(nullptr);
  g_elsewhere->Context = new NamedContext("other");
  auto note = [](Slice*, std::int32_t) {
    std::string s;
    for (SliceContext* c : slice_draw_context_stack()) s += c->description() + "/";
    g_stacks.push_back(s);
  };
  g_elsewhere->Draw = note;
  mid->Draw = [](Slice* sl, std::int32_t page) {
    // The nested tree sees only its own context, "other/". It is recorded first because mid notes
    // its stack after this call, when "outer/mid/" must be back in place.
    DRAWSLICEAT(g_elsewhere, 0, 0, 10, 10, page, false);
    std::string s;
    for (SliceContext* c : slice_draw_context_stack()) s += c->description() + "/";
    g_stacks.push_back(s);
    (void)sl;
  };
  NewSlice(mid)->Draw = note;
  NewSlice(r)->Draw = note;
  draw_slice_tree(r, page_);
  EXPECT_EQ(g_stacks, (std::vector<std::string>{"other/", "outer/mid/", "outer/mid/", "outer/"}));
  EXPECT_TRUE(slice_draw_context_stack().empty());
  // Made without a parent and not by root(), so the fixture's destructor doesn't know about it.
  DeleteSlice(g_elsewhere);
}

TEST_F(SliceDraw, RectangleAppliesAPendingStyle) {
  boxlook()[3] = BoxStyle{6, 12, 0};
  Slice* rect = NewSliceByType(slRectangle, root(), 0);
  rect->Pos = {10, 10};
  rect->Size = {20, 10};
  auto* dat = GetRectangleSliceData(rect);
  dat->style = 3;
  // Zero marks the style as not yet applied. The colours come from the style table during the
  // draw, which then sets the mark.
  dat->style_loaded = 0;
  draw_slice_tree(rect->Parent, page_);
  EXPECT_NE(dat->style_loaded, 0);
  EXPECT_EQ(box_of(6), (XYWHRect{10, 10, 20, 10}));  // the plain-line border
  // The border takes one pixel on each side, so (20 - 2) * (10 - 2) = 144 pixels of background are
  // left.
  EXPECT_EQ(count_of(12), 18 * 8);
}

TEST_F(SliceDraw, UiColourCodesAndTheDefaultTextColour) {
  Slice* r = root();
  Slice* line = NewSliceByType(slLine, r, 0);
  line->Pos = {5, 5};
  line->Size = {10, 0};
  // A negative colour -n stands for UI colour n - 1, so -4 is UI colour 3, which SetUp made
  // palette index 103.
  GetLineSliceData(line)->col = -4;  // UI colour 3
  Slice* text = NewSliceByType(slText, r, 0);
  text->Pos = {5, 20};
  ChangeTextSlice(text, "X");
  draw_slice_tree(r, page_);
  // A line of size 10 covers 11 pixels, since both of its ends are drawn.
  EXPECT_EQ(box_of(103), (XYWHRect{5, 5, 11, 1}));
  // The text was given no colour, so it falls back to UI colour 13, palette index 113.
  EXPECT_GT(count_of(113), 0);
}

// A sprite slice with frames of a pattern of its own.
Slice* sprite_slice(Slice* parent, XYPair size, int frames) {
  // Pixel i of frame n is 20 + n + i % 7, so the same place differs by one between neighbouring
  // frames and a pixel tells which frame was shown. No pixel is 0.
  Frame* f = frame_new(size.x, size.y, frames, true);
  for (int n = 0; n < frames; n++)
    for (int i = 0; i < size.x * size.y; i++) f[n].image[i] = std::uint8_t(20 + n + i % 7);
  return drawtest::sprite_showing(parent, f);
}

TEST_F(SliceDraw, SpriteFramesOutOfRangeAndMissingImages) {
  Slice* r = root();
  Slice* sp = sprite_slice(r, {4, 4}, 2);
  // Two frames have the numbers 0 and 1, so 2 is the first one out of range. The draw reports it,
  // goes back to frame 0 and still shows the sprite.
  GetSpriteSliceData(sp)->frame = 2;
  Slice* empty = NewSliceByType(slSprite, r, 0);
  GetSpriteSliceData(empty)->loaded = -1;
  draw_slice_tree(r, page_);
  EXPECT_EQ(GetSpriteSliceData(sp)->frame, 0);
  // Pixel 1 of frame 0 is 20 + 0 + 1 = 21; frame 1 would show 22.
  EXPECT_EQ(gfxtest::pix(frame_.get(), 1, 0), 21);
  // A sprite without an image is hidden by the draw, so it is not tried again, and the message is
  // given once.
  EXPECT_EQ(empty->Visible, 0);
  const std::vector<std::string> texts = sink_.texts();
  // Stops the test here if the count is wrong, because the next lines index the list.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "out of range frame 2 for slice " + SliceDebugPath(sp));
  EXPECT_EQ(texts[1], "null sprite ptr for slice");
}

struct DissolveCase {
  const char* name;
  XYPair size;
  std::int32_t time, start;
  bool back;
  // The length that a time of -1 works out to fits a tenth of width plus height: (32 + 40) / 10 =
  // 7.2 gives 7, and (10 + 15) / 10 = 2.5 gives 2, the even neighbour.
  std::int32_t length;
  // Both ends are shown, so a length of 3 takes four draws. Backwards the step is the length less
  // the tick: 3, 2, 1, 0.
  std::vector<int> steps;  // shown on successive draws before it ends
};

const DissolveCase kDissolveCases[] = {
    {"DefaultLengthFromTheSize", {32, 40}, -1, 0, false, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
    {"TimeThree", {16, 16}, 3, 0, false, 3, {0, 1, 2, 3}},
    {"TimeThreeBackwards", {16, 16}, 3, 0, true, 3, {3, 2, 1, 0}},
    {"StartedLate", {16, 16}, 4, 3, false, 4, {3, 4}},
    {"DefaultLengthTiesToEven", {10, 15}, -1, 0, false, 2, {0, 1, 2}},
};

class SpriteDissolve : public SliceDraw, public ::testing::WithParamInterface<DissolveCase> {};

TEST_P(SpriteDissolve, AutoDissolveStepsThenEnds) {
  const DissolveCase& c = GetParam();
  Slice* sp = sprite_slice(root(), c.size, 1);
  sp->Pos = {8, 8};
  auto* dat = GetSpriteSliceData(sp);
  dat->dissolving = dat->d_auto = -1;
  dat->d_time = c.time;
  dat->d_tick = c.start;
  dat->d_back = c.back ? -1 : 0;
  dat->d_type = 3;
  // Goes one draw beyond the listed steps, to see the plain sprite once the dissolve is over.
  for (std::size_t i = 0; i <= c.steps.size(); i++) {
    SCOPED_TRACE(i);
    const bool ended = i == c.steps.size();
    // Checked before the draw, so the draw that shows the last step must itself have switched the
    // dissolve off.
    EXPECT_EQ(dat->dissolving != 0, !ended);
    clear_page(page_, 0);
    draw_slice_tree(sp->Parent, page_);
    FramePtr want = reference();
    if (ended)
      FRAME_DRAW(dat->img.sprite, library_master_palette(), nullptr, 8, 8, true, want.get());
    else
      frame_draw_with_effects(dat->img.sprite, nullptr, 8, 8, true, want.get(), def_drawoptions, c.length,
                              c.steps[i], 3);
    EXPECT_TRUE(page_is(want.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteDissolve, ::testing::ValuesIn(kDissolveCases),
                         [](const ::testing::TestParamInfo<DissolveCase>& p) { return std::string(p.param.name); });

// A document may give the longest dissolve and a tick at either end of it.
TEST_F(SliceDraw, DissolveOfTheLongestTimeAtItsEnds) {
  constexpr std::int32_t kLongest = 2147483647;
  Slice* sp = sprite_slice(root(), {16, 16}, 1);
  sp->Pos = {8, 8};
  auto* dat = GetSpriteSliceData(sp);
  dat->dissolving = dat->d_auto = dat->d_back = -1;
  dat->d_time = kLongest;
  // Backwards from tick -1 the step would be 2147483647 + 1, past the range. It must be held at
  // the longest time, and the tick then moves on to 0.
  dat->d_tick = -1;
  dat->d_type = 3;
  draw_slice_tree(sp->Parent, page_);
  FramePtr want = reference();
  frame_draw_with_effects(dat->img.sprite, nullptr, 8, 8, true, want.get(), def_drawoptions, kLongest, kLongest, 3);
  EXPECT_TRUE(page_is(want.get()));
  EXPECT_EQ(dat->d_tick, 0);

  dat->d_back = 0;
  // The tick is already at its last value, and adding one would overflow, so the draw has to end
  // the dissolve and clear d_auto without that sum going wrong.
  dat->d_tick = kLongest;
  draw_slice_tree(sp->Parent, page_);
  EXPECT_EQ(dat->dissolving, 0);
  EXPECT_EQ(dat->d_auto, 0);
}

}  // namespace

// Texts in a clipping box, some of their lines in view, some beyond it by
// less or more than a glyph: what shows is what printing every line under
// the clip shows, and the text is left as drawing leaves it (its height,
// line count, blink phase, first line) whether or not a line was printed.
TEST_F(SliceDraw, TextsAroundAClipShowWhatPrintingEveryLineShows) {
  // Both rows are inside the clip, so the box is 69 - 40 + 1 = 30 pixels high.
  constexpr int kTop = 40, kBottom = 69, kCol = 5;
  struct Case {
    const char* what;
    int y;
    const char* text;
    bool outline;
    int line_limit, first_line;
  } cases[] = {
      {"far above", -300, "Far", false, -1, 0},
      {"ends a row above", kTop - 18, "Near", false, -1, 0},
      {"bottom row touches the top", kTop - 6, "Edge", false, -1, 0},
      {"inside", kTop + 10, "In", false, -1, 0},
      {"top row touches the bottom", kBottom - 3, "Low", false, -1, 0},
      {"just below", kBottom + 1, "Below", false, -1, 0},
      {"far below", 600, "Deep", false, -1, 0},
      {"three lines, the last in view", kTop - 25, "a\nb\nc", false, -1, 0},
      {"edged, its outline reaching in", kTop - 9, "Rim", true, -1, 0},
      {"edged and far below", 400, "Rim", true, -1, 0},
      {"a line limit from a later line", kTop - 30, "1\n2\n3\n4\n5", false, 2, 3},
      {"a line limit far above", -500, "1\n2\n3\n4\n5", false, 2, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slice* r = root();
    Slice* box = NewSliceByType(slContainer, r, 0);
    box->Pos = {0, kTop};
    box->Size = {kW, kBottom - kTop + 1};
    box->Clip = -1;
    Slice* text = NewSliceByType(slText, box, 0);
    ChangeTextSlice(text, c.text, kCol, c.outline ? -1 : 0);
    // The box starts at kTop, so taking kTop off makes c.y a row on the page, the same row that
    // the reference printing uses.
    text->Pos = {8, c.y - kTop};
    TextSliceData* dat = GetTextSliceData(text);
    dat->line_limit = c.line_limit;
    dat->first_line = c.first_line;
    std::memset(frame_->image, 0, std::size_t(kW * kH));
    draw_slice_tree(r, page_);

    FramePtr want = reference();
    const std::int32_t want_page = register_page(want.get());
    setclip(0, kTop, kW - 1, kBottom, want.get());
    std::vector<std::string> lines;
    // Splits at line breaks. When none is left, find returns npos, substr takes the whole rest as
    // the last line and the loop ends, so even a text without a break yields one line.
    for (std::string rest = c.text;;) {
      const std::size_t at = rest.find('\n');
      lines.push_back(rest.substr(0, at));
      if (at == std::string::npos) break;
      rest = rest.substr(at + 1);
    }
    const int count = int(lines.size());
    const int first = std::max(0, c.first_line);
    const int last = c.line_limit < 0 ? count - 1 : std::min(count - 1, first + c.line_limit - 1);
    for (int i = first; i <= last; i++) {
      // The first line shown is printed at the text's own top, so skipped lines take no space.
      const int y = c.y + 10 * (i - first);
      if (c.outline) {
        print_text_at(lines[std::size_t(i)], 8, y, kCol, want_page, false, false);
      } else {
        textcolor(kCol, 0);
        print_string(lines[std::size_t(i)], 8, y, want_page);
      }
    }
    setclip(0, 0, kW - 1, kH - 1, want.get());
    freepage(want_page);
    EXPECT_TRUE(page_is(want.get()));
    EXPECT_EQ(dat->line_count, count);
    // Skipped lines don't lower the height: five lines with a limit of 2 give 20, whatever the
    // first line is.
    EXPECT_EQ(text->Size.y, 10 * (c.line_limit < 0 ? count : std::min(count, c.line_limit)));
    EXPECT_EQ(dat->insert_tog, 1);
    // A negative first line is written back as 0 by the draw, so -4 reads 0 afterwards.
    EXPECT_EQ(dat->first_line, first);
    // The text colours are the text's, as printing its last line leaves them.
    std::memset(frame_->image, 0, std::size_t(kW * kH));
    setclip(0, 0, kW - 1, kH - 1, frame_.get());
    // Sets a colour that the text doesn't use, so kCol in the "X" below can only come from the
    // draw in between. The page is wiped first to remove the text's own pixels, and the "X" at row
    // 100 lies outside the box but inside the full clip.
    textcolor(77, 0);
    draw_slice_tree(r, page_);
    std::memset(frame_->image, 0, std::size_t(kW * kH));
    print_string("X", 100, 100, page_);
    if (first <= last) {
      EXPECT_GT(count_of(kCol), 0);
    }
    DeleteSlice(r);
    // The tree is already gone; leaving its pointer in the list would make the destructor delete
    // it a second time.
    roots_.pop_back();
  }
}
