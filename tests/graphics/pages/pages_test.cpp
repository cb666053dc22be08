/*
 * Checks the page table and the way from a page to the screen. Pages are frames in numbered slots;
 * setvispage composes overlays on a temporary work page, presents that and frees it, so the
 * caller's page stays as drawn. When its second argument allows it, it skips presents to limit the
 * frame rate and remembers the page it skipped. The tests set hooks and options and compare what
 * the fake backend recorded, moving a fake clock by hand where time matters. The last group drives
 * wait_for_any_key through hooks that script each input round.
 */
#include <gtest/gtest.h>

#include "graphics/fake_backend.h"

using namespace fakegfx;

namespace {

class Pages : public GfxTest {};

TEST_F(Pages, RegisterTakesTheLowestFreeSlotOrGrowsByOne) {
  for (int i = 0; i < 6; i++) EXPECT_EQ(allocatepage(), i);
  freepage(2);
  Frame* f = frame_new(10, 10);
  EXPECT_EQ(register_page(f), 2);
  // One reference from frame_new plus one for the slot; a second slot holding the same frame adds
  // another.
  EXPECT_EQ(f->refcount, 2);
  EXPECT_EQ(register_page(f), 6);
  EXPECT_EQ(page_table_size(), 7);
  freepage(2);
  freepage(6);
  EXPECT_EQ(f->refcount, 1);
  frame_unload(&f);
  EXPECT_TRUE(sink.empty());
}

TEST_F(Pages, BadFreesAndDepthsAreReported) {
  allocatepage();
  freepage(-1);
  freepage(1);
  freepage(0);
  freepage(0);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Tried to free unallocated/invalid page -1",
                                                    "Tried to free unallocated/invalid page 1",
                                                    "Tried to free unallocated/invalid page 0"}));
  sink.clear();
  set_window_size_state(XYPair{400, 300});
  // A size of -1 takes the window size, and the unknown depth falls back to an 8-bit page: pixels
  // in image, no surf.
  std::int32_t p = allocatepage(-1, -1, 16);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"allocatepage: Bad bitdepth 16"});
  Frame* f = page_frame(p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->w, 400);
  EXPECT_EQ(f->h, 300);
  EXPECT_EQ(f->surf, nullptr);
  EXPECT_NE(f->image, nullptr);
  sink.clear();
  RESIZEPAGE(9, 10, 10);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "RESIZEPAGE: NULL page"));
}

TEST_F(Pages, ResizeKeepsTheTopLeftAndFillsWithTheBackground) {
  GraphicsHooks h = graphics_hooks();
  h.uilook = [](std::int32_t i) { return i == 0 ? 7 : 0; };
  set_graphics_hooks(h);
  std::int32_t p = allocatepage(4, 3);
  Frame* f = page_frame(p);
  for (int i = 0; i < 12; i++) f->image[i] = std::uint8_t(i + 1);
  f->flags |= FRAME_FIXED_SIZE;
  RESIZEPAGE(p, 6, 2);
  f = page_frame(p);
  ASSERT_EQ(f->w, 6);
  EXPECT_EQ(f->flags & FRAME_FIXED_SIZE, std::uint32_t(FRAME_FIXED_SIZE));
  std::vector<std::uint8_t> got(f->image, f->image + 12);
  // The old rows were 1 to 4, 5 to 8 and 9 to 12: both kept rows gain two background pixels on the
  // right and the third row is cut off. The 7 after the 6 is a picture pixel.
  EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2, 3, 4, 7, 7, 5, 6, 7, 8, 7, 7}));
}

TEST_F(Pages, DuplicateIsAFlaggedCopy) {
  std::int32_t p = allocatepage(5, 5, 32);
  PUTPIXEL(page_frame(p), 2, 3, 0xFF123456u);
  std::int32_t d = duplicate_page(p);
  Frame* f = page_frame(d);
  ASSERT_NE(f->surf, nullptr);
  EXPECT_EQ(rgb_value(f->surf->pixels32()[3 * f->surf->pitch + 2]), 0xFF123456u);
  EXPECT_TRUE(f->flags & FRAME_PAGE_COPY);
  EXPECT_NE(page_frame(d), page_frame(p));
}

TEST_F(Pages, PresentShowsThePageWithTheScreenPalette) {
  std::int32_t p = allocatepage(3, 2);
  Frame* f = page_frame(p);
  for (int i = 0; i < 6; i++) f->image[i] = std::uint8_t(10 * i);
  setvispage(p, false);
  ASSERT_EQ(backend.presents.size(), 1u);
  const Presented& shown = backend.presents[0];
  EXPECT_TRUE(shown.is8);
  EXPECT_TRUE(shown.had_palette);
  EXPECT_EQ(shown.pixels, (std::vector<std::uint32_t>{0, 10, 20, 30, 40, 50}));
  // The work page is freed again.
  EXPECT_EQ(page_frame(p + 1), nullptr);

  std::int32_t q = allocatepage(2, 1, 32);
  PUTPIXEL(page_frame(q), 1, 0, 0xFF00FF00u);
  setvispage(q, false);
  ASSERT_EQ(backend.presents.size(), 2u);
  EXPECT_FALSE(backend.presents[1].is8);
  EXPECT_FALSE(backend.presents[1].had_palette);
  EXPECT_EQ(backend.presents[1].at(1, 0), 0xFF00FF00u);
}

TEST_F(Pages, OverlaysGoOnTheWorkPageOnly) {
  gfx_options().show_mouse = true;
  GfxLibHooks h = gfxlib_hooks();
  h.mouse_state = [] { return MouseOverlayState{XYPair{10, 10}, 1}; };
  set_gfxlib_hooks(h);
  GraphicsHooks g = graphics_hooks();
  g.uilook = [](std::int32_t i) { return i == 3 ? 99 : 0; };
  set_graphics_hooks(g);
  std::int32_t p = allocatepage(30, 30);
  setvispage(p, false);
  const Presented& shown = backend.presents.at(0);
  EXPECT_EQ(shown.at(6, 10), 99u);
  EXPECT_EQ(shown.at(14, 10), 99u);
  EXPECT_EQ(shown.at(10, 6), 99u);
  EXPECT_EQ(shown.at(8, 8), 99u);  // the held left button's block
  // The cross reaches 4 pixels from the pointer at (10, 10), so 6 and 14 are set and 15 is not.
  EXPECT_EQ(shown.at(15, 10), 0u);
  Frame* f = page_frame(p);
  for (int i = 0; i < 900; i++) ASSERT_EQ(f->image[i], 0) << i;
}

TEST_F(Pages, FixedResolutionBackendGetsA320x200Page) {
  backend.variable_resolution = false;
  std::int32_t p = allocatepage(640, 400);
  // The last pixel of the top left 320x200 part: finding it at the same place shows that the page
  // is cropped, not scaled.
  PUTPIXEL(page_frame(p), 319, 199, 5);
  setvispage(p, false);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen,
                       "setvispage: page was not 320x200 even though gfx backend forbade it"));
  const Presented& shown = backend.presents.at(0);
  EXPECT_EQ(shown.w, 320);
  EXPECT_EQ(shown.h, 200);
  EXPECT_EQ(shown.at(319, 199), 5u);
}

TEST_F(Pages, FlatColourIsShownIn32BitMode) {
  std::int32_t p = allocatepage(4, 4);
  switch_to_32bit_color();
  // The first member is blue, so 3, 2, 1 becomes 0xFF010203.
  flat_colour_state() = FlatColourState{false, RGBcolor{3, 2, 1, 255}};
  setvispage(p, false);
  const Presented& shown = backend.presents.at(0);
  EXPECT_FALSE(shown.is8);
  for (std::uint32_t px : shown.pixels) EXPECT_EQ(px, 0xFF010203u);
}

TEST_F(Pages, GatedPresentSkippedPresentsNothing) {
  std::int32_t p = allocatepage(4, 4);
  // The flag must outlive a refused present, or the pending palette change would be lost.
  set_screen_palette_changed(true);
  GFX_ENTER([&] { setvispage(p, false); });
  EXPECT_TRUE(backend.presents.empty());
  EXPECT_TRUE(sink.has(ErrorLevel::BugLine, "GFX_ENTER reentered!"));
  EXPECT_TRUE(screen_palette_changed());
}

TEST_F(Pages, DisplayRateOverlay) {
  gfx_options().debug_overlay_mode = 1;
  static std::vector<std::pair<std::string, XYPair>> printed;
  printed.clear();
  GfxLibHooks h = gfxlib_hooks();
  h.print_text_at = [](const std::string& t, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, bool) {
    printed.emplace_back(t, XYPair{x, y});
  };
  set_gfxlib_hooks(h);
  std::int32_t p = allocatepage(8, 8);
  reset_fps_counter();
  // 61 frames of 1/60 s cover slightly more than one second, so a full second has passed despite
  // rounding in the sum.
  for (int k = 1; k <= 61; k++) {
    now += 1.0 / 60;
    setvispage(p, false);
  }
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed.back().first, "Display:60.0 FPS");
  EXPECT_EQ(printed.back().second, (XYPair{10100000 * 8 - 14, 10100000 * 8}));
  gfx_options().debug_overlay_mode = 2;
  setvispage(p, false);
  EXPECT_EQ(printed.back().first, "Draw:60.0 FPS");
}

TEST_F(Pages, ShownKeysStrip) {
  gfx_options().show_keys = true;
  static std::int32_t held_a = 1;
  static std::string strip;
  GfxLibHooks h = gfxlib_hooks();
  h.video_recorder_active = [] { return true; };
  h.real_keyval = [](std::int32_t k) -> std::int32_t {
    if (k == 42 || k == 97 || k == 75) return 1;
    return k == 30 ? held_a : 0;
  };
  h.key_down_ms = [](std::int32_t k) { return k == 30 ? 100 : 0; };
  h.input_elapsed_ms = [] { return 250; };
  h.color_markup = [](const std::string& t, std::int32_t c) { return "<" + t + ":" + std::to_string(c) + ">"; };
  h.print_text_at = [](const std::string& t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool) {
    strip = t;
  };
  set_gfxlib_hooks(h);
  std::int32_t p = allocatepage(300, 20);
  setvispage(p, false);
  EXPECT_EQ(strip, "LShift A Left");
  // Released: listed 300 more ms (400 - 100 held), so one tick of 250 ms
  // still shows it, the next does not.
  held_a = 0;
  setvispage(p, false);
  EXPECT_EQ(strip, "LShift <A:1> Left");
  // Cleared so that an old strip cannot pass for a new one.
  strip.clear();
  setvispage(p, false);
  EXPECT_EQ(strip, "LShift Left");
}

struct SkipCase {
  double maxfps;
  double tick_ms;
  const char* pattern;  // one letter a frame from counter 1: P presented, s skipped
};

class FrameSkip : public GfxTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(FrameSkip, Table) {
  const SkipCase& c = GetParam();
  gfx_options().maxfps = c.maxfps;
  std::int32_t p = allocatepage(2, 2);
  std::string got;
  for (std::size_t i = 0; i < std::string(c.pattern).size(); i++) {
    // The tick length gives the wanted rate, 1000 / tick_ms: 10 ms is 100 frames a second, above a
    // cap of 25, while 20 ms is 50 and stays under 60.
    schedule_tick(c.tick_ms, 0);
    std::size_t before = backend.presents.size();
    setvispage(p, true);
    got += backend.presents.size() > before ? 'P' : 's';
    now += c.tick_ms / 1000.0;
  }
  EXPECT_EQ(got, c.pattern);
}

INSTANTIATE_TEST_SUITE_P(Pages, FrameSkip,
                         ::testing::Values(SkipCase{60, 20, "PPPPPPPPPPPP"},
                                           // Counters 2 and 3 of every 4 are skipped.
                                           SkipCase{25, 10, "PssPPssPPssPPssP"},
                                           SkipCase{50, 10, "PPPPPPPPPPPP"}));

TEST_F(Pages, NearlyEqualRatesSkipOnceIn25000) {
  // Replaces the recording slot so that 50000 palettes are not stored.
  set_slot(&BackendProcs::gfx_setpal, [](const RGBcolor*) {});
  std::int32_t skipped = 0;
  for (int i = 0; i < 50000; i++) {
    // 16.666 ms is about 60.0024 frames a second, 0.00004 over the cap of 60 in proportion, so
    // about one frame in 25000 is skipped: two in this loop, give or take one.
    schedule_tick(16.666, 0);
    present_palette();
    // A skipped present leaves the changed flag set, which is how it is counted here.
    if (screen_palette_changed()) skipped++;
    now += 0.016666;
  }
  EXPECT_GE(skipped, 1);
  EXPECT_LE(skipped, 3);
}

TEST_F(Pages, SkippedPageIsRemembered) {
  gfx_options().maxfps = 25;
  std::int32_t p = allocatepage(2, 2);
  schedule_tick(10, 0);
  setvispage(p, true);
  // With a cap of 25 and 10 ms ticks the first frame is presented and this second one is skipped.
  setvispage(p, true);
  EXPECT_EQ(skipped_page(), p);
  EXPECT_EQ(last_shown_page(), p);
  setvispage(p, false);
  EXPECT_EQ(skipped_page(), -1);
}

// wait_for_any_key: what the input hooks report each round.
std::int32_t rounds = 0;
// First round in which a keyboard answer is reported.
std::int32_t key_from_round = 0;
// Values from 180 stand for mouse buttons. SetUp does not reset this, so each test sets its own.
std::int32_t answer = 0;
bool grow_window = false;
std::int32_t input_ends_after = 0;  // rounds; 0 never

class WaitForKey : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    rounds = 0;
    key_from_round = 0;
    grow_window = false;
    input_ends_after = 0;
    GfxLibHooks h = gfxlib_hooks();
    h.input_ended = [] { return input_ends_after > 0 && rounds >= input_ends_after; };
    h.SETKEYS = [](bool) {
      if (grow_window) set_window_size_state(XYPair{400, 300});
    };
    h.first_pressed_key = [](bool, bool mouse, std::int32_t) -> std::int32_t {
      // Called once a round, so it also does the counting; mouse buttons are reported only when
      // the caller accepts them.
      rounds++;
      if (answer >= 180) return mouse ? answer : 0;
      return rounds >= key_from_round ? answer : 0;
    };
    set_gfxlib_hooks(h);
    allocatepage();
  }
};

TEST_F(WaitForKey, KeyboardKeyInTheFirstRound) {
  answer = 57;
  key_from_round = 1;
  EXPECT_EQ(wait_for_any_key(false, 2), 57);
  EXPECT_EQ(rounds, 1);
  EXPECT_TRUE(speed_control());
}

TEST_F(WaitForKey, MouseButtonOnlyAfterTheGraceRounds) {
  answer = 180;
  set_speed_control(false);
  EXPECT_EQ(wait_for_any_key(false, 2), 180);
  // Mouse buttons are not accepted in the first five rounds, so a button already down answers in
  // the sixth.
  EXPECT_EQ(rounds, 6);
  // The wait puts back the speed control setting it found, off here and on in the test above.
  EXPECT_FALSE(speed_control());
}

TEST_F(WaitForKey, ResizeAnswers200) {
  answer = 0;
  grow_window = true;
  // The answer 200 reports that the window size changed during the wait, not a key.
  EXPECT_EQ(wait_for_any_key(true, 2), 200);
  EXPECT_EQ(rounds, 1);
}

// A headless run whose input has ended gives up the wait with no key, but a
// key sampled in the same round still answers.
TEST_F(WaitForKey, GivesUpOnceTheInputHasEnded) {
  answer = 0;
  input_ends_after = 3;
  set_speed_control(false);
  EXPECT_EQ(wait_for_any_key(false, 2), 0);
  EXPECT_EQ(rounds, 3);
  EXPECT_FALSE(speed_control());
  // Without this reset the input would count as ended from the start. The key arrives in the third
  // round, the same one in which the input ends, and wins.
  rounds = 0;
  answer = 57;
  key_from_round = 3;
  EXPECT_EQ(wait_for_any_key(false, 2), 57);
}

}  // namespace
