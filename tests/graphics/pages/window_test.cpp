/*
 * Exercises window scaling, resolution limits, backend resizes, the safe zone margin, desktop size
 * and colour depth against a fake backend. A test first sets the backend's answers, then calls the
 * library, then compares the resolution, the pages, the logged texts and the options or calls the
 * backend recorded. Slots and hooks are filled with lambdas that capture nothing, so what they see
 * goes into namespace-scope variables, and the recording lists are cleared before use. Pages are
 * allocated before the calls that resize or convert them.
 */
#include <gtest/gtest.h>

#include "graphics/fake_backend.h"

using namespace fakegfx;

namespace {

class Window : public GfxTest {};

// Written by the gfx_set_window_size lambda of the table test. It outlives a single case, so
// without the clear at the start a case would also see the calls of the one before.
std::vector<std::pair<XYPair, std::int32_t>> window_size_calls;

// The fields up to accepts set up the call, the rest is what it must leave behind. The expected
// options are the attempts in order, refused ones included: with only "zoom" accepted, "zoomonly"
// is still listed first.
struct ScaleCase {
  std::int32_t zoom;
  bool change_windowsize;
  std::int32_t version;
  XYPair window;
  bool has_set_window_size;
  std::vector<std::string> accepts;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::pair<XYPair, std::int32_t>> window_sizes;
  XYPair resolution;
};

class ScaleFactor : public GfxTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleFactor, Table) {
  const ScaleCase& c = GetParam();
  window_size_calls.clear();
  allocatepage();
  backend.ws.structsize = c.version;
  backend.ws.windowsize = c.window;
  backend.accepts = c.accepts;
  // Filling this slot changes the route: the size and zoom then go out in one call, and in the
  // 700x300 case no option is tried at all.
  if (c.has_set_window_size)
    set_slot(&BackendProcs::gfx_set_window_size,
             [](XYPair size, std::int32_t zoom) { window_size_calls.emplace_back(size, zoom); });
  set_scale_factor(c.zoom, c.change_windowsize);
  EXPECT_EQ(backend.options, c.options);
  EXPECT_EQ(window_size_calls, c.window_sizes);
  EXPECT_EQ(get_resolution(), c.resolution);
}

using Opts = std::vector<std::pair<std::string, std::string>>;
using Sizes = std::vector<std::pair<XYPair, std::int32_t>>;

// The zoom is held to 1 to 16, so 20 becomes 16 and 0 becomes 1. In the first case "zoom" is
// refused and the window size is given in pixels instead: 320 * 16 = 5120 and 200 * 16 = 3200. The
// resolution stays 320x200 throughout, even where the backend is asked for 350x200.
INSTANTIATE_TEST_SUITE_P(
    Window, ScaleFactor,
    ::testing::Values(
        // Zoom 20 is 16; the backend takes no "zoom", so width and height.
        ScaleCase{20, true, 8, {640, 400}, false, {}, Opts{{"zoom", "16"}, {"width", "5120"}, {"height", "3200"}},
                  Sizes{}, {320, 200}},
        ScaleCase{0, true, 8, {640, 400}, false, {"zoom"}, Opts{{"zoom", "1"}}, Sizes{}, {320, 200}},
        // 500x300 at zoom 2 is 250x150: too small, so the resolution grows
        // to 320x200 and the zoom goes through "zoom".
        ScaleCase{2, false, 8, {500, 300}, false, {"zoom", "zoomonly"}, Opts{{"zoom", "2"}}, Sizes{}, {320, 200}},
        // 700x300 at zoom 2 is 350x150, raised to 350x200.
        ScaleCase{2, false, 8, {700, 300}, true, {}, Opts{}, Sizes{{{350, 200}, 2}}, {320, 200}},
        ScaleCase{2, false, 8, {700, 300}, false, {"zoomonly"}, Opts{{"zoomonly", "2"}}, Sizes{}, {320, 200}},
        ScaleCase{2, false, 8, {700, 300}, false, {"zoom"}, Opts{{"zoomonly", "2"}, {"zoom", "2"}}, Sizes{},
                  {320, 200}},
        // A window state without the size fields: straight to "zoomonly".
        ScaleCase{3, false, 7, {500, 300}, true, {"zoomonly"}, Opts{{"zoomonly", "3"}}, Sizes{}, {320, 200}}));

// Starts from 200x100, so that 320x200 afterwards must come from the call itself. At zoom 2 the
// 500x300 window gives 250x150, which is below the least size on both axes.
TEST_F(Window, TooSmallWindowRaisesTheResolution) {
  allocatepage();
  set_window_size_state(XYPair{200, 100});
  backend.ws.windowsize = XYPair{500, 300};
  backend.accepts = {"zoom"};
  set_scale_factor(2, false);
  EXPECT_EQ(get_resolution(), (XYPair{320, 200}));
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, " ...too small, increasing res"));
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, " ...current window size 500,300"));
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Setting graphics scaling to x2 change_windowsize=0"));
}

// The minimum applies to each axis by itself: 100x100 becomes 320x200, while 400x150 keeps its
// width and only the height is raised to 200. Page 0 takes the new width as well. Locking drops
// the minimum to 0,0.
TEST_F(Window, MinimumSizeAndResizableFlag) {
  allocatepage();
  unlock_resolution(320, 200);
  EXPECT_TRUE(window_is_resizable());
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "unlock_resolution(320,200)"));
  set_resolution(100, 100);
  EXPECT_EQ(get_resolution(), (XYPair{320, 200}));
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "set_resolution 100*100"));
  set_resolution(400, 150);
  EXPECT_EQ(get_resolution(), (XYPair{400, 200}));
  EXPECT_EQ(page_frame(0)->w, 400);
  backend.resizable_answer = 0;
  lock_resolution();
  EXPECT_FALSE(window_is_resizable());
  EXPECT_EQ(minimum_resolution(), (XYPair{0, 0}));

  // Without variable resolution only the minimum is kept.
  backend.variable_resolution = false;
  // Cleared so that the comparison below covers unlock_resolution alone: it may ask whether
  // variable resolution is supported, but must not go on to any other backend call.
  backend.calls.clear();
  unlock_resolution(500, 500);
  EXPECT_EQ(minimum_resolution(), (XYPair{500, 500}));
  EXPECT_EQ(backend.calls, std::vector<std::string>{"gfx_supports_variable_resolution"});
  try_set_resolution(600, 600);
  EXPECT_EQ(get_resolution(), (XYPair{400, 200}));
}

TEST_F(Window, SafeZoneAndDesktop) {
  backend.safe_zone = 0.25f;
  EXPECT_EQ(get_safe_zone_margin(), 10);
  // A margin of 0.25 is cut to 10 percent, and 0.057 reads as 5 rather than 6, so the fraction is
  // dropped. Plain truncation would be risky here, as a float such as 0.01f lies just below its
  // decimal value; the loop further down checks that no whole percent is lost that way.
  backend.safe_zone = 0.057f;
  EXPECT_EQ(get_safe_zone_margin(), 5);
  set_safe_zone_margin(-3);
  EXPECT_EQ(backend.safe_zone, 0.0f);
  set_safe_zone_margin(7);
  EXPECT_FLOAT_EQ(backend.safe_zone, 0.07f);
  // Every percent the setter takes reads back as itself.
  for (std::int32_t percent = 0; percent <= 10; ++percent) {
    set_safe_zone_margin(percent);
    EXPECT_EQ(get_safe_zone_margin(), percent);
  }

  backend.screen_w = 1920;
  backend.screen_h = 1080;
  std::int32_t w, h;
  get_desktop_size(w, h);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Falling back to gfx_get_screen_size",
                                                    "Desktop resolution: 1920*1080"}));
  sink.clear();
  GfxLibHooks hk = gfxlib_hooks();
  // Once this hook is set its size is used and the fallback line is no longer logged. With "sdl2"
  // as the current backend the backend's own 1920 wins again, although the hook is still in place.
  hk.os_desktop_size = [](std::int32_t& wide, std::int32_t& high) {
    wide = 1280;
    high = 1024;
  };
  set_gfxlib_hooks(hk);
  get_desktop_size(w, h);
  EXPECT_EQ(h, 1024);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"Desktop resolution: 1280*1024"});
  note_current_backend("sdl2", false);
  get_desktop_size(w, h);
  EXPECT_EQ(w, 1920);
  note_current_backend("", false);
}

std::vector<std::pair<std::string, double>> overlay_messages;
// The root slice hook hands out a pointer to this, so the library writes the new size straight
// into it.
XYPair root_size{320, 200};

TEST_F(Window, BackendResizeReachesThePages) {
  overlay_messages.clear();
  GfxLibHooks hk = gfxlib_hooks();
  hk.show_overlay_message = [](const std::string& t, double s) { overlay_messages.emplace_back(t, s); };
  hk.root_slice_size = [] { return &root_size; };
  set_gfxlib_hooks(hk);
  make_start_pages();
  PUTPIXEL(page_frame(0), 5, 5, 42);
  std::int32_t fixed = allocatepage(50, 50);
  page_frame(fixed)->flags |= FRAME_FIXED_SIZE;
  // Keeps the old page 0 alive through the resize. The new frame then cannot land at the same
  // address, which makes the check of the view's base meaningful.
  Frame* old0 = frame_reference(page_frame(0));
  // A view page, as a screen keeps one: based on page 0.
  Frame* v = view_320x200();
  std::int32_t view = register_page(v);
  frame_unload(&v);
  EXPECT_FALSE(check_screen_resized(true));
  backend.resize_pending = true;
  backend.resize_to = XYPair{400, 300};
  // The pending resize is picked up while a page is being shown; nothing in the test asks for it
  // directly.
  setvispage(0, false);
  EXPECT_EQ(get_resolution(), (XYPair{400, 300}));
  EXPECT_EQ(overlay_messages, (std::vector<std::pair<std::string, double>>{{"400 x 300", 0.7}}));
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(page_frame(i)->w, 400) << i;
    EXPECT_EQ(page_frame(i)->h, 300) << i;
  }
  EXPECT_EQ(page_frame(0)->image[5 * page_frame(0)->pitch + 5], 42);
  EXPECT_EQ(page_frame(fixed)->w, 50);
  // The view was based on the replaced page 0 and now views the new one.
  v = page_frame(view);
  EXPECT_TRUE(v->flags & FRAME_ISVIEW);
  EXPECT_EQ(v->base, page_frame(vpage));
  EXPECT_EQ(v->w, 320);
  // The 320x200 view is centred again on the 400x300 page: (300 - 200) / 2 = 50 rows down and (400
  // - 320) / 2 = 40 pixels in.
  EXPECT_EQ(v->image, page_frame(0)->image + 50 * page_frame(0)->pitch + 40);
  frame_unload(&old0);
  // The root slice learnt the new size; the latch holds until cleared.
  EXPECT_EQ(root_size, (XYPair{400, 300}));
  // Passing false only looks at the latch. Passing true reads and clears it, so the third call
  // finds nothing.
  EXPECT_TRUE(check_screen_resized(false));
  EXPECT_TRUE(check_screen_resized(true));
  EXPECT_FALSE(check_screen_resized(true));
}

TEST_F(Window, ColourSwitchesKeepOrClearPictures) {
  GraphicsHooks g = graphics_hooks();
  // UI colour 0 is 3 here, a value that can be told from a zeroed page when the switch back to 8
  // bits clears the pages.
  g.uilook = [](std::int32_t i) { return i == 0 ? 3 : 0; };
  set_graphics_hooks(g);
  make_start_pages();
  PUTPIXEL(page_frame(0), 1, 1, 200);
  std::int32_t copy = duplicate_page(0);
  Frame* v = view_320x200();
  std::int32_t view = register_page(v);
  frame_unload(&v);

  EXPECT_TRUE(toggle_32bit_color());
  EXPECT_TRUE(using_32bit_color());
  Frame* f = page_frame(0);
  ASSERT_NE(f->surf, nullptr);
  // Index 200 is 0xC8, shown as an opaque grey, so the picture was converted and not cleared.
  // Adding 1 to the pitch addresses pixel 1,1.
  EXPECT_EQ(rgb_value(f->surf->pixels32()[f->surf->pitch + 1]), 0xFFC8C8C8u);
  EXPECT_EQ(page_frame(copy)->surf, nullptr);  // page copies are left alone
  EXPECT_NE(page_frame(view)->surf, nullptr);
  EXPECT_EQ(page_frame(view)->base, page_frame(0));
  // New pages take the new depth.
  EXPECT_NE(page_frame(allocatepage())->surf, nullptr);

  EXPECT_FALSE(toggle_32bit_color());
  f = page_frame(0);
  ASSERT_EQ(f->surf, nullptr);
  ASSERT_NE(f->image, nullptr);
  // Going back to 8 bits does not convert: pixel 1,1 is now 3 like the rest, while the page copy
  // still has its 200.
  for (int i = 0; i < 320 * 200; i++) ASSERT_EQ(f->image[i], 3) << i;
  EXPECT_EQ(page_frame(copy)->image[page_frame(copy)->pitch + 1], 200);
  EXPECT_EQ(page_frame(view)->image, f->image);
  ensure_8bit_color();
  EXPECT_FALSE(using_32bit_color());
  EXPECT_EQ(screen_bitdepth(), 8);
}

}  // namespace
