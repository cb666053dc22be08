// The sdl backend's pointer in a real window at zoom 2, on an X server of
// the test's own: capture with its relative motion and clamping, moving the
// pointer, and what a focus change does to a captured pointer. The real
// pointer is moved and read back with xdotool. Each test runs with SDL's
// OpenGL renderer, which enlarges the picture itself (its screen and
// pointer are in game pixels), and with its software renderer, where the
// backend zooms.
#include "platform/sdl/gfx_sdl.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "kit/fixtures.h"
#include "platform/backend_test_util.h"
#include "platform/platform.h"
#include "platform/xvfb_env.h"

namespace {

using backend_test::table;

const auto* const xvfb = ::testing::AddGlobalTestEnvironment(new xvfb_test::XvfbEnvironment({"Xvfb", "xdotool"}));

constexpr int kZoom = 2;

struct Point {
  int x = -1, y = -1;
  bool operator==(const Point&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Point& p) { return os << "(" << p.x << ", " << p.y << ")"; }

std::string xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return testkit::run_tool(argv).out;
}

// The number after key in xdotool's "key:N" or "Key: N,M" output.
int field(const std::string& out, const std::string& key) {
  const std::size_t at = out.find(key);
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + key.size());
}

class SdlPointer : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (xvfb_test::XvfbEnvironment::display().empty()) GTEST_SKIP() << "no X server could start (Xvfb and xdotool needed)";
    setenv("SDL_RENDER_DRIVER", GetParam(), 1);
    ASSERT_EQ(xvfb_test::start_window(gfx_sdl_setprocptrs, kZoom), "");
    window_ = std::to_string(gfx_sdl_x11_window());
    ASSERT_NE(window_, "0");
    ASSERT_EQ(gfx_sdl_window_scale(), std::string(GetParam()) == "opengl" ? kZoom : 1) << "who enlarges";
    root_ = xdotool({"search", "--maxdepth", "0", ""});
    focus(window_);
    const std::string geometry = xdotool({"getwindowgeometry", window_});
    origin_ = Point{field(geometry, "Position: "), field(geometry.substr(geometry.find("Position: ") + 10), ",")};
  }
  void TearDown() override {
    xvfb_test::stop_window();
    unsetenv("SDL_RENDER_DRIVER");
  }
  void focus(const std::string& window) {
    xdotool({"windowfocus", "--sync", window});
    settle();
  }
  // Lets SDL take the events the last X request caused.
  void settle() {
    for (int i = 0; i < 5; ++i) {
      usleep(20000);
      table().io_waitprocessing();
    }
  }
  // The real pointer in window pixels.
  Point pointer() {
    const std::string out = xdotool({"getmouselocation"});
    return Point{field(out, "x:") - origin_.x, field(out, "y:") - origin_.y};
  }
  void move_pointer(Point window_pixel) {
    xdotool({"mousemove", std::to_string(origin_.x + window_pixel.x), std::to_string(origin_.y + window_pixel.y)});
    settle();
  }
  void move_pointer_by(int dx, int dy) {
    xdotool({"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
    settle();
  }
  // The position the backend reports, in game pixels.
  Point reported() {
    std::int32_t x, y, wheel, buttons, clicks;
    table().io_mousebits(&x, &y, &wheel, &buttons, &clicks);
    return Point{x, y};
  }

  std::string window_, root_;
  Point origin_;
  const Point centre_{320 * kZoom / 2, 200 * kZoom / 2};
};

TEST_P(SdlPointer, ACapturedPointerMovesRelativelyAndIsClampedToTheRectangle) {
  move_pointer({200, 100});
  ASSERT_EQ(reported(), (Point{100, 50}));
  table().io_mouserect(0, 319, 0, 199);
  settle();
  EXPECT_EQ(pointer(), centre_) << "the real pointer waits at the window's centre";
  EXPECT_EQ(reported(), (Point{100, 50})) << "the position where the capture began";

  move_pointer_by(60, 30);
  EXPECT_EQ(reported(), (Point{130, 65}));
  // Far beyond every edge: the real pointer returns to the centre each time
  // it strays, the position stops at the rectangle's last pixels.
  for (int i = 0; i < 4; ++i) move_pointer_by(150, 120);
  EXPECT_EQ(reported(), (Point{319, 199}));
  EXPECT_EQ(pointer(), centre_);
  for (int i = 0; i < 8; ++i) move_pointer_by(-150, -120);
  EXPECT_EQ(reported(), (Point{0, 0}));

  // A smaller rectangle clamps at its own edges, in game pixels × zoom.
  table().io_mouserect(40, 59, 10, 19);
  move_pointer_by(4, 2);
  EXPECT_EQ(reported(), (Point{40, 10}));
  for (int i = 0; i < 3; ++i) move_pointer_by(100, 100);
  EXPECT_EQ(reported(), (Point{59, 19}));

  // Freeing it puts the real pointer where the position was: to the window
  // pixel when the backend zooms, to the game pixel's first one when SDL
  // does.
  table().io_mouserect(-1, -1, -1, -1);
  settle();
  const int within = gfx_sdl_window_scale() > 1 ? 0 : 1;
  EXPECT_EQ(pointer(), (Point{59 * kZoom + within, 19 * kZoom + within}));
  move_pointer({300, 50});
  EXPECT_EQ(reported(), (Point{150, 25})) << "the real pointer again";
}

TEST_P(SdlPointer, SetMouseMovesTheRealPointerOnlyWhenNotCaptured) {
  table().io_setmouse(30, 40);
  settle();
  EXPECT_EQ(pointer(), (Point{60, 80}));
  EXPECT_EQ(reported(), (Point{30, 40}));

  table().io_mouserect(0, 319, 0, 199);
  settle();
  table().io_setmouse(10, 20);
  settle();
  EXPECT_EQ(pointer(), centre_);
  EXPECT_EQ(reported(), (Point{10, 20}));
}

TEST_P(SdlPointer, FocusChangesHandTheCapturedPointerBackAndTakeItAgain) {
  move_pointer({100, 100});
  table().io_mouserect(0, 319, 0, 199);
  settle();
  move_pointer_by(40, 0);
  ASSERT_EQ(reported(), (Point{70, 50}));

  focus(root_);
  EXPECT_EQ(pointer(), (Point{140, 100})) << "losing focus puts the real pointer at the position";
  // Inside the window's middle quarter, so that the mouse update that runs
  // before the focus event is handled does not pull it back to the centre.
  move_pointer({340, 220});
  EXPECT_EQ(reported(), (Point{70, 50})) << "without focus nothing moves it";

  focus(window_);
  EXPECT_EQ(reported(), (Point{170, 110})) << "gaining focus takes the real pointer's place";
}

void no_exit(std::int32_t) {}

// The graphics library's input on top: SETKEYS samples the backend once a
// tick, after the backend has taken its events as the wait between ticks
// lets it.
class SdlThroughTheLibrary : public SdlPointer {
 protected:
  void SetUp() override {
    SdlPointer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GfxLibHooks h = gfxlib_hooks();
    h.exit_program = no_exit;
    set_gfxlib_hooks(h);
    install_input_hooks();
    note_current_backend("sdl", false);
    allmodex_init_io();
  }
  void tick() {
    settle();
    SETKEYS(false);
  }
};

TEST_P(SdlThroughTheLibrary, KeyPressesReadByKeyvalAndAConfinedPointer) {
  tick();
  xdotool({"key", "a"});
  tick();
  EXPECT_EQ(keyval(30), 6) << "a tap: pressed and released within the tick";
  tick();
  EXPECT_EQ(keyval(30), 0);
  xdotool({"keydown", "Right"});
  tick();
  EXPECT_EQ(keyval(77) & 3, 3) << "newly pressed, held";
  tick();
  EXPECT_EQ(keyval(77) & 3, 1) << "held, not newly pressed";
  xdotool({"keyup", "Right"});
  tick();
  EXPECT_EQ(keyval(77) & 1, 0);

  move_pointer({100, 100});
  tick();
  set_mouse_capture(10, 200, 20, 150);
  EXPECT_NE(xdotool({"getwindowname", window_}).find(" (ScrlLock to free mouse)"), std::string::npos);
  for (int i = 0; i < 4; ++i) move_pointer_by(-150, -120);
  tick();
  EXPECT_EQ(get_mouse_state().position.x, 10);
  EXPECT_EQ(get_mouse_state().position.y, 20);
  for (int i = 0; i < 6; ++i) move_pointer_by(150, 120);
  tick();
  EXPECT_EQ(get_mouse_state().position.x, 200);
  EXPECT_EQ(get_mouse_state().position.y, 150);
  set_mouse_capture(-1, -1, -1, -1);
  EXPECT_EQ(xdotool({"getwindowname", window_}).find("ScrlLock"), std::string::npos);
}

std::string renderer_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(Renderers, SdlPointer, ::testing::Values("opengl", "software"), renderer_name);
INSTANTIATE_TEST_SUITE_P(Renderers, SdlThroughTheLibrary, ::testing::Values("opengl", "software"), renderer_name);

}  // namespace
