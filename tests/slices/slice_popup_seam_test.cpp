// The screens' sliding popup built of real slices through the seam that
// init_slices() fills.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/framedraw.h"
#include "graphics/draw/uicolors.h"
#include "graphics/golden_util.h"
#include "graphics/input_fixture.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/slice_popup.h"
#include "slices/draw_test_util.h"
#include "slices/slice_draw.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kEsc = 1, kDown = 80;

// The draw hook and the tests share this: a test sets the frame numbers to act on, and the hook
// fills in what it saw. Frames count from 0, so a capture_at of -1 captures nothing, while a
// close_at of 0 presses Escape on the very first draw.
struct Watch {
  int frames = 0;
  int capture_at = -1;
  FramePtr captured;
  std::vector<std::int32_t> line_counts;
  std::vector<std::int32_t> first_lines;
  Slice* text = nullptr;
  std::vector<int> down_frames;
  int close_at = 0;
};
Watch g_watch;

// Stands in for the seam's DrawSlice, so it runs from inside the popup's own loop and can press
// keys there while the test is still waiting for slice_popup_message() to return.
void watching_draw(Slice* root, std::int32_t page) {
  draw_slice_tree(root, page);
  Slice* box = root->FirstChild;
  g_watch.text = box && box->FirstChild ? box->FirstChild->FirstChild : nullptr;
  if (g_watch.text) {
    g_watch.line_counts.push_back(GetTextSliceData(g_watch.text)->line_count);
    g_watch.first_lines.push_back(GetTextSliceData(g_watch.text)->first_line);
  }
  // The copy keeps this frame's picture however the page is used later. It is taken before Escape
  // is pressed below, so a test may capture and close on the same frame.
  if (g_watch.frames == g_watch.capture_at) g_watch.captured.reset(FRAME_DUPLICATE(page_frame(page)));
  for (int f : g_watch.down_frames)
    if (f == g_watch.frames) fakeinput::dev.pressed[kDown] = true;
  if (g_watch.frames == g_watch.close_at) fakeinput::dev.pressed[kEsc] = true;
  g_watch.frames++;
}

const char kMessage[] =
    "The scripts in this game appear to be corrupt. Ask the game's author for a fixed copy, or play on "
    "and expect trouble.\n\nLine one\nLine two\nLine three\nLine four\nLine five\nLine six\nLine seven\n"
    "Line eight\nLine nine\nLine ten\nLast line";

class SlicePopupSeam : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    make_start_pages();
    reset_slices_state();
    init_slices();
    golden::set_scene_master();
    drawtest::use_default_font();
    uilook()[13] = 7;
    boxlook()[2] = BoxStyle{11, 3, 0};
    for (int p = 0; p < 4; p++) clear_page(p, 20);
    // Copies the seam that init_slices() filled and swaps one function in it, so the rest stays
    // real.
    SliceSeam seam = slice_seam();
    seam.DrawSlice = watching_draw;
    set_slice_seam(seam);
    g_watch = Watch{};
  }
  void TearDown() override {
    g_watch = Watch{};
    reset_slices_state();
    InputTest::TearDown();
  }
};

TEST_F(SlicePopupSeam, ABoxOfStyleTwoWithFifteenWrappedLines) {
  g_watch.capture_at = 20;
  g_watch.close_at = 20;
  slice_popup_message(kMessage);
  ASSERT_TRUE(g_watch.captured);
  golden::compare_with_golden("slice_popup", g_watch.captured.get());
  // 264 pixels of text a line: 33 characters.
  EXPECT_EQ(g_watch.line_counts.back(), 16);
}

TEST_F(SlicePopupSeam, DownScrollsTheRealTextToItsLastPage) {
  // Down is pressed in fourteen frames, 16 to 29, yet the first line must end at 1: scrolling has
  // to stop at the end of the text.
  for (int f = 16; f < 30; f++) g_watch.down_frames.push_back(f);
  g_watch.close_at = 40;
  slice_popup_message(kMessage);
  EXPECT_EQ(g_watch.first_lines.back(), 1);
  EXPECT_TRUE(sink.empty());
}

}  // namespace
