/*
 * Runs the slice popup against a recording double of the slice tree, with scripted input and a
 * fake clock. For each frame DrawSlice notes the box's Y, the first text line and the time; the
 * scrollbar call that follows runs on_frame, where a test presses keys for the popup to read on
 * its next tick. Everything is gathered in g_tree, which the fixtures renew before installing the
 * seam. The popup makes its slices in a fixed order, so made holds the root, the box, the
 * rectangle and the text at 0 to 3.
 */
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/input_fixture.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/screens/modal.h"
#include "graphics/screens/slice_popup.h"

// Must stay outside the unnamed namespace: in there it would be a different type from the Slice
// that the seam's functions point to.
struct Slice {
  std::int32_t type = 0;
  Slice* parent = nullptr;
  PopupSliceLayout layout;
  std::int32_t first_line = 0, lines_shown = 0;
  std::string text;
};

namespace {

// The recording double of the slice tree: slices made, the calls in order,
// and at every drawn frame the box's Y, the first shown line and the time.
struct Tree {
  // Keeps the slices alive after the popup has deleted them, since DeleteSlice below just counts
  // and clears the pointer. Tests can therefore still read layouts and text once the popup has
  // closed.
  std::vector<std::unique_ptr<Slice>> owned;
  std::vector<Slice*> made;  // of the latest popup
  std::vector<std::string> calls;
  std::int32_t line_count = 0;
  // These grow together, one entry a frame, so an index into them is the frame's index.
  std::vector<std::int32_t> ys, firsts;
  std::vector<double> times;
  std::vector<PopupScroll> scrolls;
  std::function<void(int)> on_frame;  // given the index of the frame just drawn
  std::int32_t deleted = 0;
};
Tree g_tree;

SliceSeam recording_seam() {
  SliceSeam s;
  s.NewSliceByType = [](std::int32_t type, Slice* parent, std::int32_t lookup) {
    // A slice without a parent is a new popup's root, so the indices into made start again from
    // it.
    if (!parent) g_tree.made.clear();
    g_tree.owned.push_back(std::make_unique<Slice>());
    Slice* sl = g_tree.owned.back().get();
    sl->type = type;
    sl->parent = parent;
    g_tree.made.push_back(sl);
    g_tree.calls.push_back("new " + std::to_string(type) + " " + std::to_string(lookup));
    return sl;
  };
  s.set_layout = [](Slice* sl, const PopupSliceLayout& l) { sl->layout = l; };
  s.set_y = [](Slice* sl, std::int32_t y) { sl->layout.y = y; };
  s.ChangeRectangleSlice = [](Slice*, std::int32_t style, std::int32_t fg, std::int32_t bg, std::int32_t border,
                              std::int32_t trans, std::int32_t fuzz, std::int32_t raw) {
    g_tree.calls.push_back("rect " + std::to_string(style) + " " + std::to_string(fg) + " " + std::to_string(bg) +
                           " " + std::to_string(border) + " " + std::to_string(trans) + " " + std::to_string(fuzz) +
                           " " + std::to_string(raw));
  };
  s.ChangeTextSlice = [](Slice* sl, const std::string& text, std::int32_t colour, std::int32_t outline,
                         std::int32_t wrap, std::int32_t bg) {
    sl->text = text;
    g_tree.calls.push_back("text " + std::to_string(colour) + " " + std::to_string(outline) + " " +
                           std::to_string(wrap) + " " + std::to_string(bg));
  };
  s.text_first_line = [](Slice* sl) { return sl->first_line; };
  s.set_text_first_line = [](Slice* sl, std::int32_t line) { sl->first_line = line; };
  s.set_text_lines_shown = [](Slice* sl, std::int32_t lines) { sl->lines_shown = lines; };
  s.text_line_count = [](Slice*) { return g_tree.line_count; };
  s.DrawSlice = [](Slice* root, std::int32_t) {
    // A failure here leaves this lambda, not the test, and the popup goes on running.
    ASSERT_EQ(root, g_tree.made[0]);
    g_tree.ys.push_back(g_tree.made[1]->layout.y);
    g_tree.firsts.push_back(g_tree.made[3]->first_line);
    g_tree.times.push_back(fakegfx::now);
  };
  s.DeleteSlice = [](Slice** sl) {
    g_tree.deleted++;
    *sl = nullptr;
  };
  s.draw_page_scrollbar = [](const PopupScroll& scroll, std::int32_t option, std::int32_t, std::int32_t style) {
    EXPECT_EQ(option, 0);
    EXPECT_EQ(style, 2);
    g_tree.scrolls.push_back(scroll);
    // The frame is already in ys at this point, so its index is the size less one.
    if (g_tree.on_frame) g_tree.on_frame(int(g_tree.ys.size()) - 1);
  };
  return s;
}

constexpr std::int32_t kEsc = 1, kDown = 80;

class SlicePopup : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    make_start_pages();
    g_tree = Tree{};
    set_slice_seam(recording_seam());
  }
  void TearDown() override {
    g_tree = Tree{};
    InputTest::TearDown();
  }
  // Esc tapped once the frame with this index has been drawn.
  static void close_after(int frame) {
    // The frame number is captured by value because the function runs after close_after has
    // returned.
    g_tree.on_frame = [frame](int f) {
      if (f == frame) fakeinput::dev.pressed[kEsc] = true;
    };
  }
};

TEST_F(SlicePopup, BuildsTheTreeAndDeletesIt) {
  close_after(20);
  slice_popup_message("Hello");
  EXPECT_EQ(std::vector<std::string>(g_tree.calls.begin(), g_tree.calls.end()),
            (std::vector<std::string>{"new 2 0", "new 2 0", "new 3 0", "rect 2 -999 -999 -3 -1 0 -3", "new 5 0",
                                      "text -999 -2 -1 -999"}));
  ASSERT_EQ(g_tree.made.size(), 4u);
  EXPECT_EQ(g_tree.made[0]->layout.fill, -1);
  const PopupSliceLayout& box = g_tree.made[1]->layout;
  EXPECT_EQ(box.width, 280);
  EXPECT_EQ(box.height, 160);
  // Sums stand for the single fields: 1 for each of the four here, and 8 for each side of the
  // padding below.
  EXPECT_EQ(box.align_h + box.align_v + box.anchor_h + box.anchor_v, 4);
  const PopupSliceLayout& rect = g_tree.made[2]->layout;
  EXPECT_EQ(rect.pad_top + rect.pad_left + rect.pad_right + rect.pad_bottom, 32);
  EXPECT_EQ(g_tree.made[3]->lines_shown, 15);
  EXPECT_EQ(g_tree.made[3]->text, "Hello");
  EXPECT_EQ(g_tree.deleted, 1);
}

// The frames drawn before the box starts to slide away.
std::size_t open_frames() {
  // The box rises or rests while open, so the first Y greater than the one before it is the first
  // closing frame. For 13, 0, 0, 13 the count is 3.
  std::size_t open = 0;
  while (open < g_tree.ys.size() && (open == 0 || g_tree.ys[open] <= g_tree.ys[open - 1])) open++;
  return open;
}

TEST_F(SlicePopup, IgnoresKeysForFifteenTicks) {
  // Esc after each of the frames 0 to 13: read on ticks 1 to 14, all ignored;
  // then after frame 30.
  g_tree.on_frame = [](int f) {
    if (f < 14 || f == 30) fakeinput::dev.pressed[kEsc] = true;
  };
  slice_popup_message("x");
  // Frames 0 to 30 make 31; the Esc pressed after frame 30 already moves the next one.
  EXPECT_EQ(open_frames(), 31u);
  // The first tick that answers is the sixteenth.
  close_after(14);
  // The frame index comes from the size of ys and open_frames reads from its front, so the second
  // popup needs it empty.
  g_tree.ys.clear();
  slice_popup_message("x");
  EXPECT_EQ(open_frames(), 15u);
}

TEST_F(SlicePopup, SlidesByAFifteenthOfThePageOnSeventeenMsTicks) {
  close_after(20);
  slice_popup_message("x");
  // 21 open frames, 0 to 20, and 15 closing ones. It also guards the iterator sums below.
  ASSERT_GE(g_tree.ys.size(), 36u);
  // 200 div 15 = 13 a tick, up to 0, then down again until past 200.
  std::vector<std::int32_t> opening(g_tree.ys.begin(), g_tree.ys.begin() + 17);
  std::vector<std::int32_t> expected;
  // The fifteenth frame is at 200 - 195 = 5; the sixteenth would be at -8 and is held at 0.
  for (int i = 1; i <= 17; i++) expected.push_back(std::max(200 - 13 * i, 0));
  EXPECT_EQ(opening, expected);
  std::vector<std::int32_t> closing(g_tree.ys.begin() + 21, g_tree.ys.end());
  std::vector<std::int32_t> down;
  // Ends at 195, as the next step, 208, is past 200 and is not drawn.
  for (int y = 13; y <= 200; y += 13) down.push_back(y);
  EXPECT_EQ(closing, down);
  // One tick apart, but where each loop starts its schedule.
  for (std::size_t i = 2; i < g_tree.times.size(); i++)
    if (i < 21 || i > 22) {
      EXPECT_NEAR(g_tree.times[i] - g_tree.times[i - 1], 0.017, 1e-6) << i;
    }
}

struct ScrollCase {
  std::int32_t lines, expected_max;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class SlicePopupScroll : public SlicePopup, public testing::WithParamInterface<ScrollCase> {};

TEST_P(SlicePopupScroll, DownScrollsToTheLastPage) {
  g_tree.line_count = GetParam().lines;
  g_tree.on_frame = [](int f) {
    // Starts at frame 15, once keys are answered, and goes on for 45 frames so that the scrolling
    // runs into its limit.
    if (f >= 15 && f < 60) fakeinput::dev.pressed[kDown] = true;
    if (f == 70) fakeinput::dev.pressed[kEsc] = true;
  };
  slice_popup_message("lines");
  // The maximum shows that no frame scrolled too far, the last value that the text stayed there
  // while the box slid away.
  EXPECT_EQ(*std::max_element(g_tree.firsts.begin(), g_tree.firsts.end()), GetParam().expected_max);
  EXPECT_EQ(g_tree.firsts.back(), GetParam().expected_max);
  EXPECT_EQ(g_tree.scrolls.back().last, GetParam().lines - 1);
  EXPECT_EQ(g_tree.scrolls.back().size, 16);
}

// With 15 lines shown, 40 lines stop at 40 - 15 = 25, while 10 lines fit and do not scroll.
INSTANTIATE_TEST_SUITE_P(Texts, SlicePopupScroll, testing::Values(ScrollCase{10, 0}, ScrollCase{40, 25}),
                         [](const testing::TestParamInfo<ScrollCase>& p) {
                           return std::to_string(p.param.lines) + "Lines";
                         });

TEST_F(SlicePopup, AMouseClickClosesItAndIsConsumed) {
  g_tree.on_frame = [](int f) {
    if (f == 20) fakeinput::dev.clicks = 1;
  };
  slice_popup_message("x");
  // The popup has used up the click, so the caller's next look at the mouse does not see it.
  EXPECT_EQ(get_mouse_state().new_clicks, 0);
  EXPECT_LT(g_tree.ys.size(), 60u);
}

// On a page lower than 15 pixels the box still moves a pixel a tick, so
// the popup ends. Run in a child that gives up after a bounded number of
// frames: a box that never moves would keep the popup open for ever.
class SlicePopupLowPage : public fakeinput::InputTest, public testing::WithParamInterface<std::int32_t> {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // Pages of the tested height take the place of the usual start pages, which is why this
    // fixture does not derive from SlicePopup.
    for (int i = 0; i < 4; i++) {
      Frame* f = frame_new(320, GetParam(), 1, true);
      register_page(f);
      frame_unload(&f);
    }
    g_tree = Tree{};
    set_slice_seam(recording_seam());
  }
  void TearDown() override {
    g_tree = Tree{};
    InputTest::TearDown();
  }
};

// The exit code carries the result out of the child: 0 for the expected path, 1 for another path,
// 2 for a popup still open after 1000 frames.
[[noreturn]] void open_and_close_after_twenty_frames() {
  g_tree.on_frame = [](int f) {
    if (f == 20) fakeinput::dev.pressed[kEsc] = true;
    if (f > 1000) std::_Exit(2);
  };
  slice_popup_message("x");
  std::vector<std::int32_t> expected;
  // The slide starts from 200 whatever the page's height. Frames 0 to 20 go from 199 to 179, then
  // the box goes back down, and 200 itself is still drawn because it is not past 200.
  for (int y = 199; y >= 179; y--) expected.push_back(y);
  for (int y = 180; y <= 200; y++) expected.push_back(y);
  std::_Exit(g_tree.ys == expected ? 0 : 1);
}

TEST_P(SlicePopupLowPage, SlidesAPixelATickAndEnds) {
  EXPECT_EXIT(open_and_close_after_twenty_frames(), testing::ExitedWithCode(0), "");
}

// All three heights give 0 when divided by 15, and 14 is the largest that does, so each needs the
// one-pixel minimum.
INSTANTIATE_TEST_SUITE_P(Heights, SlicePopupLowPage, testing::Values(1, 10, 14),
                         [](const testing::TestParamInfo<std::int32_t>& p) { return std::to_string(p.param); });

}  // namespace
