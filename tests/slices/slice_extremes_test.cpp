// Trees whose every number is one a document could give, at or near the
// ends of the 32-bit range, laid out, drawn, moved, clamped, scrolled and
// searched. The checks are those of the sanitizer build: no signed overflow
// or out-of-range conversion anywhere on the way; the plain build checks
// that the tree comes through whole.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/frame.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/uicolors.h"
#include "graphics/gfx_test_util.h"
#include "graphics/pages/pages.h"
#include "kit/limited_run.h"
#include "kit/message_sink.h"
#include "slices/draw_test_util.h"
#include "slices/slice_draw.h"
#include "slices/slice_geometry.h"
#include "slices/slice_motion.h"
#include "slices/slice_sprite.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kMax = 2147483647, kMin = -2147483647 - 1;

// The types whose drawing is this floor's own. Ellipse and sprite pictures
// are frames made as large as asked, a line is drawn point by point, off
// the page too, and rectangle borders, grid lines and text are placed by
// the graphics floor, which sums in 32 bits.
constexpr std::int32_t kTypes[] = {slContainer, slMap, slGrid, slScroll, slSelect, slPanel, slLayout};

class Extremes : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slices_state();
    init_slices();
    frame_.reset(frame_new(64, 48, 1, true));
    page_ = register_page(frame_.get());
  }
  void TearDown() override {
    freepage(page_);
    reset_slices_state();
  }

  std::int32_t any() {
    static constexpr std::int32_t kValues[] = {kMin, kMin + 1, -1000000000, -70000, -1, 0,
                                               1,    7,        70000,       1000000000, kMax - 1, kMax};
    return kValues[pick(std::size(kValues))];
  }
  std::int32_t small(std::int32_t below) { return std::int32_t(pick(std::size_t(below))); }
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  void fill_with_extremes(Slice* sl) {
    sl->Pos = {any(), any()};
    sl->Size = {any(), any()};
    sl->PaddingLeft = any();
    sl->PaddingTop = any();
    sl->PaddingRight = any();
    sl->PaddingBottom = any();
    sl->AlignHoriz = small(4);
    sl->AlignVert = small(4);
    sl->AnchorHoriz = small(4);
    sl->AnchorVert = small(4);
    sl->ClampHoriz = small(4);
    sl->ClampVert = small(4);
    sl->Fill = small(2) ? -1 : 0;
    sl->FillMode = small(4);
    sl->CoverChildren = small(4);
    sl->Clip = small(2) ? -1 : 0;
    sl->VelX = any();
    sl->VelY = any();
    sl->VelTicksX = any();
    sl->VelTicksY = any();
    sl->TargX = any();
    sl->TargY = any();
    sl->TargTicks = small(2) ? any() : small(3);
    sl->AutoSort = small(6);
    sl->Sort = any();
    switch (sl->SliceType) {
      case slText:
        ChangeTextSlice(sl, "a few words of text", -999, -2, small(2) ? 1 : 0);
        break;
      case slGrid:
        // Cell lines are the graphics floor's outlines, not drawn here.
        ChangeGridSlice(sl, 1 + small(3), 1 + small(3), 0);
        break;
      case slScroll:
        ChangeScrollSlice(sl, small(20), small(3));
        break;
      case slSelect:
        ChangeSelectSlice(sl, small(3), small(2) - 1);
        break;
      case slPanel: {
        auto* dat = GetPanelSliceData(sl);
        dat->vertical = small(2) ? -1 : 0;
        dat->primary = small(2);
        dat->pixels = any();
        dat->padding = any();
        dat->percent = small(2) ? 1e12 : -3.5;
        break;
      }
      case slLayout: {
        auto* dat = GetLayoutSliceData(sl);
        dat->dir0 = small(4);
        dat->dir1 = small(4);
        dat->padding0 = any();
        dat->padding1 = any();
        dat->min_breadth = any();
        dat->justified = small(2) ? -1 : 0;
        dat->cell_align = small(3);
        dat->row_align = small(3);
        break;
      }
      default:
        break;
    }
  }

  Slice* tree(Slice* parent, int depth) {
    Slice* sl = NewSliceByType(kTypes[pick(std::size(kTypes))], parent, 0);
    fill_with_extremes(sl);
    if (depth > 0) {
      const int n = small(4);
      for (int i = 0; i < n; i++) tree(sl, depth - 1);
    }
    return sl;
  }

  static int count(Slice* root) {
    int n = 0;
    for (Slice* s = root; s; s = NextSliceInTree(s, root)) n++;
    return n;
  }

  std::mt19937 rng_{20261227};
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
  FramePtr frame_;
  std::int32_t page_ = -1;
};

TEST_F(Extremes, LaidOutDrawnMovedAndSearched) {
  for (int round = 0; round < 300; round++) {
    Slice* root = tree(nullptr, 3);
    const int slices = count(root);
    std::vector<Slice*> all;
    for (Slice* s = root; s; s = NextSliceInTree(s, root)) all.push_back(s);
    Slice* some = all[pick(all.size())];

    RefreshSliceTree(root);
    draw_slice_tree(root, page_);
    for (int tick = 0; tick < 3; tick++) AdvanceSlice(root);
    draw_slice_tree(root, page_);
    DRAWSLICEAT(some, any(), any(), any(), any(), page_, small(2) != 0);

    if (!some->Fill) SliceClamp(root, some);
    XYPair tl{}, br{};
    SliceContentsBounds(root, tl, br);
    std::int32_t n = 0;
    FindSliceAtPoint(root, {any(), any()}, n);
    n = 1;
    FindSliceCollision(root, some, n);
    SliceIsInvisibleOrClipped(some);
    if (some != root) ScrollToChild(root, some, small(2) != 0);
    if (root->SliceType != slGrid) ScrollAllChildren(root, any(), any());
    SliceRealign(some);
    RefreshSliceScreenPos(some);
    draw_slice_tree(root, page_);

    EXPECT_EQ(count(root), slices) << "round " << round;
    DeleteSlice(root);
  }
}

// The drawing types at sizes and positions a document may give, each drawn
// in a child process that may take 1 GiB and a few seconds: whatever the
// numbers, a frame costs what the 64 by 48 page shows of it, and shows the
// pixels that land there.
constexpr std::size_t kAddressLimit = std::size_t{1} << 30;
constexpr unsigned kSeconds = 4;

// Box-border sprites of 16 pieces of 16 by 16, piece n in colour n + 1.
void load_border(Frame** sprite, std::int32_t, std::int32_t, Palette16** pal, std::int32_t) {
  *sprite = frame_new(16, 16, 16, true);
  for (int n = 0; n < 16; n++) frame_clear(&(*sprite)[n], n + 1);
  *pal = nullptr;
}
std::int32_t one_border() { return 1; }

struct DrawnCase {
  const char* name;
  std::int32_t type;
  XYPair pos, size;
  // A page pixel and the colour the slice gives it; -1 for none checked.
  XYPair probe;
  std::int32_t colour;
};

void PrintTo(const DrawnCase& c, std::ostream* os) { *os << c.name; }

class DrawnExtremes : public ::testing::TestWithParam<DrawnCase> {
 protected:
  void SetUp() override {
    reset_slices_state();
    init_slices();
    drawtest::use_default_font();
    GraphicsHooks h = graphics_hooks();
    h.load_sprite_and_pal = load_border;
    h.highest_box_border = one_border;
    set_graphics_hooks(h);
    uilook()[3] = 40;
  }
  void TearDown() override { reset_slices_state(); }
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
};

TEST_P(DrawnExtremes, CostOnlyWhatThePageShows) {
  const DrawnCase& c = GetParam();
  const testkit::LimitedRun run = testkit::run_limited_checks(
      [&] {
        FramePtr frame(frame_new(64, 48, 1, true));
        const std::int32_t page = register_page(frame.get());
        Slice* sl = NewSliceByType(c.type, nullptr, 0);
        switch (c.type) {
          case slRectangle:
            ChangeRectangleSlice(sl, -2, 0, 7, -3, 2, 0, 0);
            GetRectangleSliceData(sl)->use_raw_box_border = -1;
            break;
          case slLine:
            GetLineSliceData(sl)->col = 9;
            break;
          case slEllipse:
            ChangeEllipseSlice(sl, 9, 11);
            break;
          case slSprite:
            SETSPRITETOASSET(sl, "none.png", false);
            break;
          case slText:
            ChangeTextSlice(sl, "some words of a text that wraps", 9, 0, -1);
            break;
        }
        sl->Pos = c.pos;
        sl->Size = c.size;
        if (c.type == slSprite) SETSPRITETOASSET(sl, "none.png", false);
        for (int n = 0; n < 2; n++) {
          RefreshSliceTree(sl);
          draw_slice_tree(sl, page);
        }
        if (c.colour >= 0) {
          EXPECT_EQ(gfxtest::pix(frame.get(), c.probe.x, c.probe.y), c.colour);
        }
        for (const testkit::Message& msg : sink_.messages()) ADD_FAILURE() << msg.text;
        DeleteSlice(sl);
        freepage(page);
      },
      kAddressLimit, kSeconds);
  EXPECT_TRUE(run.passed()) << c.name << ": " << run.how;
}

INSTANTIATE_TEST_SUITE_P(
    Types, DrawnExtremes,
    ::testing::Values(
        // The top edge's pieces run along row 0 (the box starts at row 8).
        DrawnCase{"widest bordered box", slRectangle, {-1000, 8}, {kMax, 100}, {30, 2}, 3},
        DrawnCase{"widest bordered box, from the far end", slRectangle, {kMax, 8}, {kMin, 100}, {30, 2}, 3},
        DrawnCase{"tallest bordered box", slRectangle, {8, -1000}, {100, kMax}, {2, 30}, 8},
        DrawnCase{"longest diagonal", slLine, {-1000000000, -1000000000}, {kMax, kMax}, {10, 10}, 9},
        DrawnCase{"longest line back", slLine, {kMax, 20}, {kMin, 0}, {33, 20}, 9},
        DrawnCase{"huge filled ellipse over the page", slEllipse, {-19968, -19976}, {40000, 40000}, {32, 24}, 11},
        DrawnCase{"widest ellipse", slEllipse, {-1000000000, -100}, {kMax, 300}, {32, 24}, 11},
        DrawnCase{"huge missing-asset cross", slSprite, {-100, -100}, {1000000000, 1000000000}, {10, 10}, 40},
        DrawnCase{"widest missing-asset cross, off the page", slSprite, {kMin, kMin}, {kMax, kMax}, {0, 0}, -1},
        DrawnCase{"widest text", slText, {kMin, kMin}, {kMax, kMax}, {0, 0}, -1},
        DrawnCase{"text at the far corner", slText, {kMax, kMax}, {kMin, kMin}, {0, 0}, -1}),
    [](const ::testing::TestParamInfo<DrawnCase>& param) { return "case" + std::to_string(param.index); });

}  // namespace
