// The SDL backend under SDL's dummy video driver: no window, but a real
// screen surface to read back, and events put into SDL's own queue.
#include "platform/sdl/gfx_sdl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/draw/blit.h"
#include "graphics/pages/gfxlib.h"
#include "kit/message_sink.h"
#include "platform/backend_test_util.h"
#include "platform/platform.h"

namespace {

using backend_test::TestPage;
using backend_test::table;

// SDL 1.2 key symbols.
constexpr int SYM_RETURN = 13, SYM_a = 97, SYM_x = 120, SYM_UP = 273, SYM_RSHIFT = 303, SYM_F4 = 285;

// Shared ground for the SDL tests. SetUp() leaves the backend installed but not started, so a test
// can set options first and then call start(). Input is pushed into SDL's queue and shows up in
// the table's answers after io_waitprocessing().
class SdlDummyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be set before gfx_init, because SDL picks its video driver when video starts. The 1
    // overwrites a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_test::reset_through_platform();
    backend_test::install_backend(gfx_sdl_setprocptrs);
  }
  void TearDown() override { backend_test::reset_through_platform(); }
  void start() {
    // Zeroed and one byte longer than the 511 passed on, so the text still ends in a zero if the
    // backend fills all it was given.
    char info[512] = {};
    ASSERT_NE(table().gfx_init(backend_terminate_callback, "icon", info, 511), 0) << info;
    description_ = info;
  }
  std::int32_t option(const char* name, const char* arg) { return table().gfx_setoption(name, arg); }
  // One call reads the whole key array, and reading changes it: the "newly pressed" bit is gone at
  // the next read. A test that wants several keys from one moment must call io_keybits itself and
  // look at its own array.
  std::int32_t keybits(int scancode) {
    std::int32_t keys[KEYBITS_SIZE];
    table().io_keybits(keys);
    return keys[scancode];
  }
  // The event only waits in SDL's queue after this; the key state changes when io_waitprocessing()
  // takes it out.
  void press(int sym, int unicode = 0, bool alt = false) { ASSERT_TRUE(gfx_sdl_push_key(true, sym, unicode, alt)); }
  void release(int sym) { ASSERT_TRUE(gfx_sdl_push_key(false, sym, 0, false)); }

  std::string description_;
};

struct PresentCase {
  std::int32_t zoom;
  bool eight;
};

class SdlPresentTest : public SdlDummyTest, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(SdlPresentTest, ShowsExactlyThePresentedPixels) {
  const PresentCase c = GetParam();
  // Set before start(), so the first window is already made at this zoom.
  option("zoom", std::to_string(c.zoom).c_str());
  start();
  TestPage page(320, 200, c.eight);
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
  std::vector<std::uint32_t> shown;
  XYPair size{};
  ASSERT_TRUE(gfx_sdl_read_screen(shown, size));
  // The screen must be exactly the enlarged page, with no border: zoom 2 gives 640 by 400.
  EXPECT_EQ(size.x, 320 * c.zoom);
  EXPECT_EQ(size.y, 200 * c.zoom);
  EXPECT_EQ(page.mismatches(shown, size.x, c.zoom), 0);
}

INSTANTIATE_TEST_SUITE_P(ZoomAndDepth, SdlPresentTest,
                         ::testing::Values(PresentCase{1, true}, PresentCase{2, true}, PresentCase{1, false},
                                           PresentCase{2, false}),
                         [](const auto& c) {
                           // Test names may hold letters, digits and underscores, so the parts are
                           // joined as in "zoom2_8bit".
                           return "zoom" + std::to_string(c.param.zoom) + (c.param.eight ? "_8bit" : "_32bit");
                         });

// The picture the window must show: the page enlarged as 8-bit indices
// (smoothing decides on indices, not colours) and then coloured, or as
// 32-bit colours.
std::vector<std::uint32_t> expected_screen(const Surface* page, const RGBcolor* pal, std::int32_t zoom,
                                           std::int32_t smooth) {
  const std::int32_t w = page->width, h = page->height, zw = w * zoom, zh = h * zoom;
  // One factor is widened before multiplying, so the product is not worked out in 32 bits.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(zw) * zh);
  if (page->format == SF_8bit) {
    std::vector<std::uint8_t> src(static_cast<std::size_t>(w) * h), big(out.size());
    // Copies row by row into a buffer without gaps, because the blitter gets only a width for its
    // source. With a pitch of 107 and a width of 100, row 1 is read from offset 107 and stored at
    // 100.
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) src[y * w + x] = page->pixels[y * page->pitch + x];
    smoothzoomblit_8_to_8bit(src.data(), big.data(), w, h, zw, zoom, smooth);
    // Colours are looked up after the enlargement, so smoothing has compared indices. The mask
    // drops the top byte, which carries no visible colour.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = rgb_value(pal[big[i]]) & 0xFFFFFF;
  } else {
    std::vector<RGBcolor> src(static_cast<std::size_t>(w) * h), big(out.size());
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) src[y * w + x] = page->pixels32()[y * page->pitch + x];
    // Here the smoothing compares the colours themselves, as a 32-bit page has no indices.
    smoothzoomblit_32_to_32bit(src.data(), big.data(), w, h, zw, zoom, smooth);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = rgb_value(big[i]) & 0xFFFFFF;
  }
  return out;
}

// Counts the pixels that differ. Pictures of unequal size give -1, so a check against 0 fails for
// a wrong size as well as for a wrong pixel, and the loop never reads past the shorter one.
std::int64_t differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return -1;
  std::int64_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// One route from page to screen: the page's depth, the screen's depth, the enlargement, and
// whether the page's rows lie next to each other. The size is the page's, before zooming.
struct ScreenCase {
  const char* name;
  std::int32_t zoom;
  std::int32_t smooth;
  bool eight_page;
  bool eight_screen;
  XYPair size;
  bool page_is_view;  // a view into a wider page: rows further apart than the width
};

// Lets googletest print the case's name on failure instead of a dump of its bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class SdlScreenTest : public SdlDummyTest, public ::testing::WithParamInterface<ScreenCase> {};

// Every way onto the screen shows the same picture as the page enlarged on
// its own, before and after a new palette.
TEST_P(SdlScreenTest, ShowsThePageEnlargedAndRecolouredByANewPalette) {
  const ScreenCase c = GetParam();
  option("zoom", std::to_string(c.zoom).c_str());
  option("smooth", std::to_string(c.smooth).c_str());
  start();
  // A view case needs room around the view. The 7 spare columns and 2 spare rows, with the view at
  // (5, 1), leave 2 columns to its right and 1 row below, so a wrong offset or row distance picks
  // up pixels from outside.
  TestPage whole(c.size.x + (c.page_is_view ? 7 : 0), c.size.y + (c.page_is_view ? 2 : 0), c.eight_page);
  Surface* page = whole.surf;
  if (c.page_is_view) {
    ASSERT_EQ(gfx_surfaceCreateView(whole.surf, 5, 1, c.size.x, c.size.y, &page), 0);
  }
  // Pairs of indices share a colour, so smoothing by colour and smoothing
  // by index differ.
  std::vector<RGBcolor> colours = backend_test::test_palette();
  // Clearing the lowest bit gives both of a pair the even entry: 6 and 7 take colour 6. Working in
  // place is fine, since an even entry is copied onto itself and is not changed before its odd
  // neighbour reads it.
  for (int i = 0; i < 256; ++i) colours[i] = colours[i & ~1];
  BackendPalette* pal = nullptr;
  // For a 32-bit page the palette stays null, and is presented that way.
  if (c.eight_page) gfx_paletteFromRGB(colours.data(), &pal);
  if (c.eight_screen) {
    ASSERT_EQ(table().gfx_present(page, pal), 0);  // the mode for the page's size
    // The first present has settled the screen's size, so this changes the depth and the next
    // present meets an 8-bit screen that already fits.
    ASSERT_EQ(gfx_sdl_setvideomode(8, true), 1);
    ASSERT_EQ(gfx_sdl_screen_bpp(), 8);
  }
  ASSERT_EQ(table().gfx_present(page, pal), 0);
  if (c.eight_screen) {
    // An 8-bit page keeps the 8-bit screen. A 32-bit page cannot be shown through 256 colours, so
    // presenting it must bring back a 32-bit mode.
    EXPECT_EQ(gfx_sdl_screen_bpp(), c.eight_page ? 8 : 32);
  }
  std::vector<std::uint32_t> shown;
  XYPair size{};
  ASSERT_TRUE(gfx_sdl_read_screen(shown, size));
  ASSERT_EQ(size.x, c.size.x * c.zoom);
  ASSERT_EQ(size.y, c.size.y * c.zoom);
  EXPECT_EQ(differing(shown, expected_screen(page, colours.data(), c.zoom, c.smooth)), 0);
  if (c.eight_page) {
    // Swaps green and blue, so (10, 20, 30) becomes (10, 30, 20). Paired indices still share a
    // colour afterwards. Nothing is presented again: gfx_setpal alone must redraw the page, by
    // whichever route it was shown.
    for (int i = 0; i < 256; ++i) colours[i] = RGBcolor{colours[i].r, colours[i].b, colours[i].g, 0};
    table().gfx_setpal(colours.data());
    ASSERT_TRUE(gfx_sdl_read_screen(shown, size));
    EXPECT_EQ(differing(shown, expected_screen(page, colours.data(), c.zoom, c.smooth)), 0) << "after gfx_setpal";
    gfx_paletteDestroy(&pal);
  }
  // Destroyed only if it was created above; otherwise page is the surface held by whole.
  if (c.page_is_view) gfx_surfaceDestroy(&page);
}

// The odd sizes are deliberate in effect: 321 pixels, and 107 at zoom 3, which is 321 again, do
// not divide by 4. An 8-bit screen may pad such rows, so code that takes the screen's row length
// for its width shows up here.
INSTANTIATE_TEST_SUITE_P(
    PagesAndScreens, SdlScreenTest,
    ::testing::Values(ScreenCase{"smooth_zoom2", 2, 1, true, false, {320, 200}, false},
                      ScreenCase{"smooth_zoom5", 5, 1, true, false, {64, 40}, false},
                      ScreenCase{"view_zoom3", 3, 0, true, false, {100, 60}, true},
                      ScreenCase{"view_32bit_smooth_zoom2", 2, 1, false, false, {100, 60}, true},
                      ScreenCase{"screen8_zoom1", 1, 0, true, true, {321, 201}, false},
                      ScreenCase{"screen8_smooth_zoom3_view", 3, 1, true, true, {107, 67}, true},
                      ScreenCase{"screen8_32bit_page", 2, 0, false, true, {321, 201}, false}),
    [](const auto& c) { return std::string(c.param.name); });

// The two routes on which SDL is given a palette, so that gfx_sdl_colour_sets() has something to
// count.
struct ColourCase {
  const char* name;
  std::int32_t smooth;  // 1 takes the way through the screen buffer
  bool eight_screen;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class SdlColoursTest : public SdlDummyTest, public ::testing::WithParamInterface<ColourCase> {};

// A page presented again with the colours already set sets none; a palette
// changed between two presents of it is shown by the second, and a new mode
// of an 8-bit screen gets its colours again.
TEST_P(SdlColoursTest, ColoursAreSetOnlyWhenTheyMayHaveChanged) {
  const ColourCase c = GetParam();
  option("smooth", std::to_string(c.smooth).c_str());
  start();
  TestPage page(320, 200, true);
  // Forces a fresh 8-bit mode, whose colours have not been set yet. In the screen buffer case it
  // does nothing, so the same sequence of steps serves both routes.
  auto new_mode = [&] {
    if (c.eight_screen) {
      ASSERT_EQ(gfx_sdl_setvideomode(8, true), 1);
      ASSERT_EQ(gfx_sdl_screen_bpp(), 8);
    }
  };
  // The picture is expected at zoom 2, the default, because this test sets no zoom.
  auto shows_page = [&](const char* when) {
    std::vector<std::uint32_t> shown;
    XYPair size{};
    ASSERT_TRUE(gfx_sdl_read_screen(shown, size));
    EXPECT_EQ(differing(shown, expected_screen(page.surf, page.pal->col, 2, c.smooth)), 0) << when;
  };
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);  // the mode for the page's size
  new_mode();
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
  // Read after the first presents have settled, and later counts are compared with it, so the
  // checks do not depend on how often colours were set before.
  const std::int64_t sets = gfx_sdl_colour_sets();
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
  EXPECT_EQ(gfx_sdl_colour_sets(), sets) << "the same palette again";
  shows_page("the same palette again");

  // Changes the colours inside the same palette object. The pointer handed to gfx_present stays
  // equal, so the backend has to compare the colours to notice.
  for (RGBcolor& col : page.pal->col) col = RGBcolor{col.g, col.r, col.b, col.a};
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
  EXPECT_EQ(gfx_sdl_colour_sets(), sets + 1) << "a new palette";
  shows_page("a new palette");

  if (c.eight_screen) {
    new_mode();
    ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
    // The palette is the one last shown, yet one more set is needed, because the new 8-bit screen
    // does not have those colours.
    EXPECT_EQ(gfx_sdl_colour_sets(), sets + 2) << "a new mode";
    shows_page("a new mode");
  }
  // Closing must also forget which colours were set, or the reopened screen would be left without
  // them. The options are not given again, and the picture is still expected with the same
  // smoothing.
  table().gfx_close();
  start();
  const std::int64_t reopened = gfx_sdl_colour_sets();
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
  new_mode();
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
  // Either route needs one set over the two presents. With the screen buffer the first present
  // sets the colours and the second finds them unchanged; with an 8-bit screen it is the second,
  // after new_mode().
  EXPECT_EQ(gfx_sdl_colour_sets(), reopened + 1) << "a screen made again";
  shows_page("a screen made again");
}

INSTANTIATE_TEST_SUITE_P(Routes, SdlColoursTest,
                         ::testing::Values(ColourCase{"screen_buffer", 1, false}, ColourCase{"screen8", 0, true}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SdlDummyTest, StartsWithADescriptionAndA640By400Screen) {
  start();
  // rfind with position 0 can match only at the start, so this is a test for the prefix.
  EXPECT_EQ(description_.rfind("SDL ", 0), 0u);
  EXPECT_NE(description_.find(" joysticks) Driver:dummy"), std::string::npos);
  WindowState* ws = table().gfx_getwindowstate();
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(ws->structsize, WINDOWSTATE_SZ);
  EXPECT_EQ(ws->windowsize.x, 640);
  // Before any page is presented the window is sized for 320 by 200 at the default zoom of 2.
  EXPECT_EQ(ws->windowsize.y, 400);
  EXPECT_EQ(ws->zoom, 2);
  EXPECT_EQ(ws->fullscreen, 0);
  EXPECT_EQ(table().gfx_supports_variable_resolution(), -1);
  EXPECT_EQ(table().gfx_screenshot("x"), 0);
  // SDL's position hints are removed, not left set to an empty value.
  EXPECT_EQ(std::getenv("SDL_VIDEO_CENTERED"), nullptr);
  EXPECT_EQ(std::getenv("SDL_VIDEO_WINDOW_POS"), nullptr);
}

TEST_F(SdlDummyTest, ANewPaletteRedrawsTheShownPage) {
  start();
  TestPage page(320, 200, true);
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
  RGBcolor grey[256];
  // Entry i is the grey with i in each channel, so a shown colour tells which index it came from:
  // index 5 appears as 0x050505.
  for (int i = 0; i < 256; ++i) grey[i] = RGBcolor{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                                   static_cast<std::uint8_t>(i), 0};
  table().gfx_setpal(grey);
  std::vector<std::uint32_t> shown;
  XYPair size{};
  ASSERT_TRUE(gfx_sdl_read_screen(shown, size));
  std::int64_t bad = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      // Halving both coordinates undoes the zoom: screen pixel (5, 3) comes from page pixel (2,
      // 1).
      const std::uint32_t v = page.surf->pixels[(y / 2) * page.surf->pitch + x / 2];
      if (shown[y * 640 + x] != (v << 16 | v << 8 | v)) ++bad;
    }
  EXPECT_EQ(bad, 0);
}

TEST_F(SdlDummyTest, PageOfAnotherSizeResetsTheMode) {
  start();
  TestPage page(300, 180, true);
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
  std::vector<std::uint32_t> shown;
  XYPair size{};
  ASSERT_TRUE(gfx_sdl_read_screen(shown, size));
  // 300 by 180 at zoom 2, in place of the 640 by 400 that start() made.
  EXPECT_EQ(size.x, 600);
  EXPECT_EQ(size.y, 360);
  EXPECT_EQ(page.mismatches(shown, size.x, 2), 0);
}

// The answer is how many words the option used: 2 with its argument, 1 alone, 0 if the backend
// does not know it. The rows run in order on shared state, so zoom_after carries over. Zoom 17 is
// out of range and still answers 2, but leaves the zoom at 3. No start() is needed for options or
// the window state.
TEST_F(SdlDummyTest, OptionAnswersAndEffects) {
  const struct {
    const char* name;
    const char* arg;
    std::int32_t answer;
    std::int32_t zoom_after;
  } cases[] = {
      {"zoom", "3", 2, 3},    {"zoom", "17", 2, 3}, {"z", "abc", 1, 3}, {"z", "1", 2, 1},
      {"smooth", "", 1, 1},   {"s", "0", 2, 1},     {"reset-videomode", "", 1, 1},
      {"border", "1", 0, 1},  {"width", "640", 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(option(c.name, c.arg), c.answer) << c.name << " " << c.arg;
    EXPECT_EQ(table().gfx_getwindowstate()->zoom, c.zoom_after) << c.name << " " << c.arg;
  }
  EXPECT_STREQ(table().gfx_describe_options(),
               "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
               "-s -smooth          Enable smoothing filter for zoom modes (default off)\r\n"
               "-reset-videomode    Reset SDL video subsys when changing video mode; may work around problems");
}

// At zoom 3 a window of 640 by 400 holds 213 by 133 whole pixels (213.3 and 133.3). The request is
// handed out once: the answer is 0 before the option, -1 with the size after it, then 0 again.
TEST_F(SdlDummyTest, ZoomOnlyKeepsTheWindowAndAsksForAResize) {
  start();
  XYPair size{};
  EXPECT_EQ(table().gfx_get_resize(&size), 0);
  EXPECT_EQ(option("zoomonly", "3"), 2);
  EXPECT_EQ(table().gfx_getwindowstate()->windowsize.x, 640);
  ASSERT_EQ(table().gfx_get_resize(&size), -1);
  EXPECT_EQ(size.x, 213);
  EXPECT_EQ(size.y, 133);
  EXPECT_EQ(table().gfx_get_resize(&size), 0);
}

TEST_F(SdlDummyTest, UserResizeOfAResizableWindowGivesTheFrameSizeRoundedUp) {
  start();
  table().gfx_set_resizable(-1, 320, 200);
  // Odd sizes show the rounding at zoom 2: 641 / 2 is 320.5 and gives 321, and 401 / 2 is 200.5
  // and gives 201. Rounding down would give 320 by 200.
  ASSERT_TRUE(gfx_sdl_push_resize(641, 401));
  table().io_waitprocessing();
  XYPair size{};
  ASSERT_EQ(table().gfx_get_resize(&size), -1);
  EXPECT_EQ(size.x, 321);
  EXPECT_EQ(size.y, 201);
}

// Bit 0 says the key is down now, bit 1 that it went down since the last read. So 3 is a fresh
// press still held, 1 a key held from before, and 2 a tap that was over before the read.
TEST_F(SdlDummyTest, KeyStatesAcrossReads) {
  start();
  press(SYM_a, 'a');
  release(SYM_a);
  table().io_waitprocessing();
  EXPECT_EQ(keybits(30), 2);  // pressed and released between two reads
  EXPECT_EQ(keybits(30), 0);

  press(SYM_x, 'x');
  press(SYM_x, 'x');  // key repeat
  table().io_waitprocessing();
  EXPECT_EQ(keybits(45), 3);
  // A further key-down for a key that is already held is a repeat, so it does not count as a new
  // press: the answer is 1, not 3.
  press(SYM_x, 'x');
  table().io_waitprocessing();
  EXPECT_EQ(keybits(45), 1);
  release(SYM_x);

  press(SYM_RSHIFT);
  table().io_waitprocessing();
  // The three entries come from one read, since a second read would no longer show the new press.
  // Right shift fills its own entry 54 and also 97, but must leave 42 alone.
  std::int32_t keys[KEYBITS_SIZE];
  table().io_keybits(keys);
  EXPECT_EQ(keys[54], 3);
  EXPECT_EQ(keys[97], 3);
  EXPECT_EQ(keys[42], 0);
  release(SYM_RSHIFT);

  press(SYM_UP);
  table().io_waitprocessing();
  EXPECT_EQ(keybits(72), 3);
}

TEST_F(SdlDummyTest, InputDebugLinesOnlyWhileInputDebuggingIsOn) {
  start();
  testkit::MessageSinkScope sink;
  press(SYM_a, 'a');
  table().io_waitprocessing();
  // Reading is covered too, as it writes a line of its own when debugging is on. This read also
  // uses up the "newly pressed" bit of key 30.
  keybits(30);
  EXPECT_TRUE(sink.empty());
  gfx_options().input_debug = true;
  press(SYM_x, 'x');
  table().io_waitprocessing();
  keybits(45);
  // Switched off before the checks, because a failing ASSERT leaves the test at once and the
  // setting is shared.
  gfx_options().input_debug = false;
  const std::vector<std::string> texts = sink.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("SDL_KEYDOWN 120 -> scan=45 (", 0), 0u) << texts[0];
  EXPECT_NE(texts[0].find(") char=120 prev_keystate=0"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1].rfind("io_sdl_keybits returning:  key[30](", 0), 0u) << texts[1];
  // Key 30 was never released, and its press was reported by the earlier read, so it appears here
  // as 1.
  EXPECT_NE(texts[1].find(")=1  key[45]("), std::string::npos) << texts[1];
}

TEST_F(SdlDummyTest, AltEnterTogglesFullscreenAndStillReportsEnter) {
  start();
  press(SYM_RETURN, 13, true);
  table().io_waitprocessing();
  EXPECT_EQ(table().gfx_getwindowstate()->fullscreen, -1);
  EXPECT_TRUE(window_mode_changed_by_user());
  EXPECT_EQ(keybits(28), 3);
  // Checked before Alt+F4 is pressed, so the quit request below can come only from that key.
  EXPECT_FALSE(get_quit_request());
  press(SYM_F4, 0, true);
  table().io_waitprocessing();
  EXPECT_TRUE(get_quit_request());
}

TEST_F(SdlDummyTest, TypedTextIsKeptAndHandedOutInPieces) {
  start();
  for (int i = 0; i < 200; ++i) {
    press(SYM_a, 'A' + i % 26);
    if (i % 50 == 49) table().io_waitprocessing();  // SDL's queue holds fewer than 200
  }
  char16_t buf[300];
  table().io_textinput(buf, sizeof buf);
  std::u16string got(buf);
  // Of the 200 characters the newest 127 are kept. The first of them is therefore number 73, and
  // 73 % 26 is 21, which makes it 'V'.
  ASSERT_EQ(got.size(), 127u);
  EXPECT_EQ(got[0], u'A' + (200 - 127) % 26);

  for (int i = 0; i < 40; ++i) press(SYM_a, 'a');
  table().io_waitprocessing();
  char16_t small[32];
  // The size is in bytes: 64 bytes are 32 units, one of them for the closing zero. The 40
  // characters come out as 31, then 9, then an empty string.
  table().io_textinput(small, 64);
  EXPECT_EQ(std::u16string(small).size(), 31u);
  table().io_textinput(small, 64);
  EXPECT_EQ(std::u16string(small).size(), 9u);
  table().io_textinput(small, 64);
  EXPECT_EQ(small[0], 0);
}

TEST_F(SdlDummyTest, WheelAndClicks) {
  start();
  ASSERT_TRUE(gfx_sdl_push_mouse_button(true, 4));
  ASSERT_TRUE(gfx_sdl_push_mouse_button(true, 4));
  ASSERT_TRUE(gfx_sdl_push_mouse_button(true, 3));  // right
  ASSERT_TRUE(gfx_sdl_push_mouse_button(false, 3));
  table().io_waitprocessing();
  std::int32_t x, y, wheel, buttons, clicks;
  table().io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  // Wheel notches arrive as presses of button 4, each worth 120.
  EXPECT_EQ(wheel, 240);
  // Clicks are bits, with 2 for the right button. The button was released before the read, yet
  // both clicks and buttons still report it, so a quick click is not lost between reads.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(buttons & 2, 2);
  table().io_mousebits(&x, &y, &wheel, &buttons, &clicks);
  EXPECT_EQ(clicks, 0);
  // Clicks are cleared by reading, but the wheel is a running total and stays at 240.
  EXPECT_EQ(wheel, 240);
}

TEST_F(SdlDummyTest, JoysticksThatDoNotExist) {
  start();
  JoystickReading r{};
  r.structsize = 6;
  EXPECT_EQ(table().io_get_joystick_state(8, &r), 1);
  EXPECT_EQ(table().io_get_joystick_state(0, &r), 1);  // the dummy driver has none
  EXPECT_EQ(r.info, nullptr);
  // So none is worth asking: the sampling leaves the queries out.
  EXPECT_EQ(table().io_joysticks_present(), 0u);
}

// After one failed start SDL may answer a second one as if video had
// started; every attempt must still fail with the reason, and a later start
// with a display must work.
TEST_F(SdlDummyTest, NoDisplayFailsToStartWithTheReasonEveryTime) {
  setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
  std::string first_reason;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    char info[512] = {};
    EXPECT_EQ(table().gfx_init(backend_terminate_callback, "icon", info, 511), 0);
    // Keeps the first line only. If there is no line break, find gives npos and substr takes the
    // whole text.
    const std::string reason = std::string(info).substr(0, std::string(info).find("\r\n"));
    if (attempt == 1) first_reason = reason;
    EXPECT_EQ(reason.rfind("Can't start SDL (video): ", 0), 0u) << "attempt " << attempt << ": " << info;
    EXPECT_EQ(reason, first_reason) << "attempt " << attempt;
  }
  // The prefix alone would mean that SDL's own reason was lost.
  EXPECT_GT(first_reason.size(), std::string("Can't start SDL (video): ").size());
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Starts the same installed backend, with no reset since the failures, so they must have left
  // nothing behind that blocks it.
  start();
  EXPECT_EQ(table().gfx_getwindowstate()->windowsize.x, 640);
}

}  // namespace
