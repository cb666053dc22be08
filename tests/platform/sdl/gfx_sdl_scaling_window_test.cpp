// What reaches the sdl backend's window on an X server of the test's own,
// read back from the server with ImageMagick's import: with SDL's OpenGL
// renderer, which enlarges the unzoomed picture itself, and with its
// software renderer, where the backend zooms. Also what keeps the enlarging
// in the backend, and that the backend's own settings of SDL's variables
// never outlive the call that reads them.
#include "platform/sdl/gfx_sdl.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "kit/fixtures.h"
#include "kit/temp_dir.h"
#include "platform/backend_test_util.h"
#include "platform/xvfb_env.h"

namespace {

using backend_test::TestPage;
using backend_test::table;

const auto* const xvfb =
    ::testing::AddGlobalTestEnvironment(new xvfb_test::XvfbEnvironment({"Xvfb", "import", "convert", "compare"}));

const char* const kOurVariables[] = {"SDL12COMPAT_WINDOW_SCALING", "SDL_RENDER_SCALE_QUALITY"};

class SdlWindowScaling : public ::testing::Test {
 protected:
  void SetUp() override {
    if (xvfb_test::XvfbEnvironment::display().empty()) GTEST_SKIP() << "no X server could start (Xvfb and ImageMagick)";
  }
  void TearDown() override {
    xvfb_test::stop_window();
    for (const char* name : {"SDL_RENDER_DRIVER", "SDL12COMPAT_WINDOW_SCALING", "SDL12COMPAT_SCALE_METHOD",
                             "SDL_RENDER_SCALE_QUALITY"})
      unsetenv(name);
  }
  void start(const char* renderer, std::int32_t zoom) {
    setenv("SDL_RENDER_DRIVER", renderer, 1);
    ASSERT_EQ(xvfb_test::start_window(gfx_sdl_setprocptrs, zoom), "");
  }
  void present(const TestPage& page) {
    for (int i = 0; i < 3; ++i) {
      table().gfx_present(page.surf, page.pal);
      usleep(20000);
    }
  }
  XYPair window_size() { return table().gfx_getwindowstate()->windowsize; }
  // The window's pixels as the X server has them, compared with the page
  // enlarged zoom times by ImageMagick (-scale repeats each pixel): the
  // number of pixels that differ, as compare counts them, or its complaint.
  std::string differing_from_page(const TestPage& page, std::int32_t zoom) {
    const std::string raw = dir_.file("page.rgb"), shot = dir_.file("shot.png"), want = dir_.file("want.png");
    {
      std::ofstream out(raw, std::ios::binary);
      for (std::int32_t y = 0; y < page.surf->height; ++y)
        for (std::int32_t x = 0; x < page.surf->width; ++x) {
          const std::uint32_t c = page.rgb(x, y);
          const char rgb[3] = {char(c >> 16), char(c >> 8), char(c)};
          out.write(rgb, 3);
        }
    }
    const std::string size = std::to_string(page.surf->width) + "x" + std::to_string(page.surf->height);
    // import asks for a click when it is given no window: never wait for one.
    const auto window = gfx_sdl_x11_window();
    if (window == 0) return "no X window";
    EXPECT_EQ(testkit::run_tool({"timeout", "30", "import", "-window", std::to_string(window), "png:" + shot}).status,
              0);
    EXPECT_EQ(testkit::run_tool({"convert", "-size", size, "-depth", "8", "rgb:" + raw, "-scale",
                                 std::to_string(zoom * 100) + "%", "png:" + want})
                  .status,
              0);
    return testkit::run_tool({"sh", "-c", "compare -metric AE \"$0\" \"$1\" null: 2>&1", shot, want}).out;
  }

  testkit::TempDir dir_;
};

struct PictureCase {
  const char* name;
  const char* renderer;
  std::int32_t zoom;
  bool eight;
  bool screen8;               // the 8-bit page on an 8-bit screen
  std::int32_t window_scale;  // 1: the backend zooms
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class SdlWindowPicture : public SdlWindowScaling, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(SdlWindowPicture, TheWindowShowsThePageEnlargedPixelByPixel) {
  const PictureCase& c = GetParam();
  start(c.renderer, c.zoom);
  TestPage page(320, 200, c.eight);
  present(page);
  if (c.screen8) {
    ASSERT_EQ(gfx_sdl_setvideomode(8, true), 1);
    ASSERT_EQ(gfx_sdl_screen_bpp(), 8);
    present(page);
  }
  EXPECT_EQ(gfx_sdl_window_scale(), c.window_scale);
  EXPECT_EQ(window_size(), (XYPair{320 * c.zoom, 200 * c.zoom}));
  EXPECT_EQ(differing_from_page(page, c.zoom), "0");
  for (const char* name : kOurVariables) EXPECT_EQ(std::getenv(name), nullptr) << name << " left set";
}

INSTANTIATE_TEST_SUITE_P(Renderers, SdlWindowPicture,
                         ::testing::Values(PictureCase{"opengl_zoom2_8bit", "opengl", 2, true, false, 2},
                                           PictureCase{"opengl_zoom3_32bit", "opengl", 3, false, false, 3},
                                           PictureCase{"opengl_zoom2_32bit", "opengl", 2, false, false, 2},
                                           PictureCase{"opengl_zoom3_screen8", "opengl", 3, true, true, 3},
                                           PictureCase{"software_zoom2_8bit", "software", 2, true, false, 1},
                                           PictureCase{"software_zoom3_32bit", "software", 3, false, false, 1},
                                           PictureCase{"software_zoom2_screen8", "software", 2, true, true, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// With the OpenGL renderer: what the user's environment or an option asks
// for that the renderer's enlarging cannot give.
TEST_F(SdlWindowScaling, TheBackendZoomsWhereSdlsScalingWouldShowAnotherPicture) {
  struct Case {
    const char* name;
    const char* variable;  // the user's, with its value
    const char* value;
    const char* option;
    std::int32_t window_scale;
  };
  const Case cases[] = {
      {"plain", nullptr, nullptr, nullptr, 2},
      {"user's own window scaling", "SDL12COMPAT_WINDOW_SCALING", "1", nullptr, 1},
      {"user's linear filter", "SDL12COMPAT_SCALE_METHOD", "linear", nullptr, 1},
      {"user's renderer filter", "SDL_RENDER_SCALE_QUALITY", "linear", nullptr, 1},
      {"user's nearest filter", "SDL_RENDER_SCALE_QUALITY", "nearest", nullptr, 2},
      {"smoothing", nullptr, nullptr, "smooth", 1},
  };
  for (const Case& c : cases) {
    if (c.variable) setenv(c.variable, c.value, 1);
    setenv("SDL_RENDER_DRIVER", "opengl", 1);
    unsetenv("SDL_VIDEODRIVER");  // an earlier test's stop_window left the dummy driver
    backend_test::reset_through_platform();
    backend_test::install_backend(gfx_sdl_setprocptrs);
    if (c.option) table().gfx_setoption(c.option, "1");
    char info[512] = {};
    ASSERT_NE(table().gfx_init(backend_terminate_callback, "icon", info, 511), 0) << info;
    TestPage page(320, 200, true);
    present(page);
    EXPECT_EQ(gfx_sdl_window_scale(), c.window_scale) << c.name;
    EXPECT_EQ(window_size(), (XYPair{640, 400})) << c.name;
    // Smoothing shows another picture whoever enlarges.
    if (c.window_scale == 1 && !c.option) {
      EXPECT_EQ(differing_from_page(page, 2), "0") << c.name;
    }
    for (const char* name : kOurVariables) {
      if (!c.variable || std::string(name) != c.variable) {
        EXPECT_EQ(std::getenv(name), nullptr) << c.name;
      }
    }
    if (c.variable) {
      EXPECT_STREQ(std::getenv(c.variable), c.value) << c.name << ": the user's value stays";
      unsetenv(c.variable);
    }
  }
}

// Options changed while the window is up move the enlarging between SDL and
// the backend; the window keeps its size.
TEST_F(SdlWindowScaling, OptionsMoveTheEnlargingAtTheNextPresent) {
  start("opengl", 2);
  TestPage page(320, 200, false);
  present(page);
  ASSERT_EQ(gfx_sdl_window_scale(), 2);

  table().gfx_setoption("smooth", "1");
  present(page);
  EXPECT_EQ(gfx_sdl_window_scale(), 1);
  EXPECT_EQ(window_size(), (XYPair{640, 400}));
  table().gfx_setoption("smooth", "0");
  present(page);
  EXPECT_EQ(gfx_sdl_window_scale(), 2);
  EXPECT_EQ(differing_from_page(page, 2), "0");

  table().gfx_set_resizable(-1, 0, 0);
  present(page);
  EXPECT_EQ(gfx_sdl_window_scale(), 1) << "sdl12-compat scales no resizable window";
  EXPECT_EQ(window_size(), (XYPair{640, 400}));
  table().gfx_set_resizable(0, 0, 0);
  present(page);
  EXPECT_EQ(gfx_sdl_window_scale(), 2);

  table().gfx_setwindowed(0);
  present(page);
  EXPECT_EQ(gfx_sdl_window_scale(), 1) << "fullscreen";
  table().gfx_setwindowed(-1);
  present(page);
  EXPECT_EQ(gfx_sdl_window_scale(), 2);
  EXPECT_EQ(window_size(), (XYPair{640, 400}));

  // The window is 640 by 400 whoever enlarges.
  EXPECT_EQ(table().gfx_setoption("zoomonly", "3"), 2);
  XYPair request{0, 0};
  ASSERT_EQ(table().gfx_get_resize(&request), -1);
  EXPECT_EQ(request, (XYPair{213, 133}));

  TestPage small(213, 133, true);
  present(small);
  EXPECT_EQ(gfx_sdl_window_scale(), 3);
  EXPECT_EQ(window_size(), (XYPair{639, 399}));
  EXPECT_EQ(differing_from_page(small, 3), "0");
}

}  // namespace
