// The sdl and fb backends in real windows, on an X server of the test's own
// (Xvfb on a display number it picks itself). The shown picture is read back
// with ImageMagick's import, keys and pointer moves are sent with xdotool.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kit/fixtures.h"
#include "platform/backend_test_util.h"
#include "platform/fb/fbruntime.h"
#include "platform/fb/gfx_fb.h"
#include "platform/platform.h"
#include "platform/sdl/gfx_sdl.h"
#include "platform/xvfb_env.h"

namespace {

using backend_test::TestPage;
using backend_test::table;

// The initialiser registers the environment before main runs the tests. googletest owns the object
// and deletes it, so it must not be deleted here.
const auto* const xvfb =
    ::testing::AddGlobalTestEnvironment(new xvfb_test::XvfbEnvironment({"Xvfb", "xdotool", "import"}));

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Empty lines are dropped and a last line without a newline is kept: "12\n\n34" gives 12 and 34.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty()) out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// The window's contents as 0xRRGGBB words, read by the X server for import.
std::vector<std::uint32_t> screenshot(unsigned long window, std::int32_t w, std::int32_t h) {
  std::vector<std::uint32_t> px;
  // import asks for a click when it is given no window: never wait for one.
  if (window == 0) return px;
  // The time limit ends an import that hangs. The output is bare pixels without a header, three
  // bytes each, so 320 x 200 gives 192000 bytes.
  testkit::ToolResult r =
      testkit::run_tool({"timeout", "30", "import", "-window", std::to_string(window), "-depth", "8", "rgb:-"});
  // A failed run or a picture of another size gives an empty result, which the caller takes as a
  // reason to try again.
  if (r.status != 0 || r.out.size() != static_cast<std::size_t>(w) * h * 3) return px;
  const auto* b = reinterpret_cast<const unsigned char*>(r.out.data());
  // Red comes first and goes to the top: the bytes 12 34 56 (hex) become 0x123456.
  for (std::size_t i = 0; i < r.out.size(); i += 3)
    px.push_back(std::uint32_t(b[i]) << 16 | std::uint32_t(b[i + 1]) << 8 | b[i + 2]);
  return px;
}

struct WindowCase {
  const char* backend;
  std::int32_t zoom;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.backend << " x" << c.zoom; }

class WindowTest : public ::testing::TestWithParam<WindowCase> {
 protected:
  // A skip here keeps the test body from running, but TearDown still runs, so it must not rely on
  // a started backend.
  void SetUp() override {
    if (xvfb_test::XvfbEnvironment::display().empty()) GTEST_SKIP() << "no Xvfb, xdotool or import";
    // Other tests set the dummy driver, which opens no window on the X server.
    unsetenv("SDL_VIDEODRIVER");
    backend_test::reset_through_platform();
    sdl_ = std::string(GetParam().backend) == "sdl";
    backend_test::install_backend(sdl_ ? gfx_sdl_setprocptrs : gfx_fb_setprocptrs);
    // The title names backend and zoom, so find_window can tell this window by its title alone.
    title_ = std::string("MVL window test ") + GetParam().backend + " x" + std::to_string(GetParam().zoom);
    // Zoom and title are given before gfx_init, so the window is created with them.
    table().gfx_setoption("zoom", std::to_string(GetParam().zoom).c_str());
    table().gfx_windowtitle(title_.c_str());
    char info[512] = {};
    // The buffer is zeroed and one byte longer than the length passed, so info stays terminated
    // when it is printed as the failure's reason.
    ASSERT_NE(table().gfx_init(backend_terminate_callback, "icon", info, 511), 0) << info;
    table().io_setmousevisibility(-1);
  }
  void TearDown() override {
    backend_test::reset_through_platform();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  // Lets the backend take its events: the SDL one on the main thread, the
  // fb one through one poll of the input polling thread.
  void process_input() {
    table().io_waitprocessing();
    if (!sdl_) poll_backend_input_once();
  }
  unsigned long find_window() {
    testkit::ToolResult r = testkit::run_tool({"xdotool", "search", "--name", "^" + title_ + "$"});
    // Exactly one match counts. None or several give 0, the value for which screenshot takes no
    // picture.
    std::vector<std::string> ids = lines_of(r.out);
    return ids.size() == 1 ? std::stoul(ids[0]) : 0;
  }

  bool sdl_ = false;
  std::string title_;
};

TEST_P(WindowTest, ShowsThePageInAWindowOfTheZoomWithItsTitle) {
  const std::int32_t zoom = GetParam().zoom;
  TestPage page(320, 200, true);
  const WindowState* ws = table().gfx_getwindowstate();
  const std::int32_t w = ws->windowsize.x, h = ws->windowsize.y;
  EXPECT_EQ(w, 320 * zoom);
  const std::int32_t top = h - 200 * zoom > 0 ? 10 * zoom : 0;  // the fb letterbox at zoom 1, 32 bits
  unsigned long window = 0;
  std::vector<std::uint32_t> shot;
  // The window appears and is drawn some time after the call, so the page is presented anew in
  // each of up to 40 rounds until the picture matches.
  for (int attempt = 0; attempt < 40; ++attempt) {
    ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
    process_input();
    if (!window) window = find_window();
    if (window) shot = screenshot(window, w, h);
    if (!shot.empty() && page.mismatches(shot, w, zoom, top) == 0) break;
    pause_ms(50);
  }
  ASSERT_NE(window, 0u) << "no window titled " << title_;
  testkit::ToolResult geometry = testkit::run_tool({"xdotool", "getwindowgeometry", std::to_string(window)});
  EXPECT_NE(geometry.out.find("Geometry: " + std::to_string(w) + "x" + std::to_string(h)), std::string::npos)
      << geometry.out;
  ASSERT_FALSE(shot.empty());
  // The loop may also end because its rounds ran out, so the last picture is judged here once
  // more.
  EXPECT_EQ(page.mismatches(shot, w, zoom, top), 0);
}

TEST_P(WindowTest, KeysAndPointerMovesReachTheBackend) {
  const std::int32_t zoom = GetParam().zoom;
  TestPage page(320, 200, true);
  ASSERT_EQ(table().gfx_present(page.surf, page.pal), 0);
  unsigned long window = 0;
  for (int attempt = 0; attempt < 40 && !window; ++attempt, pause_ms(50)) window = find_window();
  ASSERT_NE(window, 0u);
  const std::string id = std::to_string(window);
  // keydown below names no window and goes to whichever has the focus, so this one must have it
  // first.
  testkit::run_tool({"xdotool", "windowfocus", "--sync", id});
  // The target is page pixel (100, 60), enlarged: at zoom 2 without a border it is (200, 120) in
  // the window.
  testkit::run_tool({"xdotool", "mousemove", "--window", id, std::to_string(100 * zoom),
                     std::to_string(60 * zoom + (table().gfx_getwindowstate()->windowsize.y - 200 * zoom > 0 ? 10 * zoom : 0))});
  // A key held down across a poll, the way a player presses one.
  testkit::run_tool({"xdotool", "keydown", "a"});
  std::int32_t keys[KEYBITS_SIZE] = {};
  // Bits are gathered over all reads, since the two expected for a held key need not arrive in the
  // same one.
  std::int32_t seen = 0;
  for (int attempt = 0; attempt < 40 && !(seen & 2); ++attempt) {
    pause_ms(25);
    process_input();
    table().io_keybits(keys);
    seen |= keys[30];
  }
  testkit::run_tool({"xdotool", "keyup", "a"});
  EXPECT_EQ(seen & 3, 3) << "the A key never reached io_keybits";
  if (sdl_) {
    // A whole press and release between two reads still counts.
    testkit::run_tool({"xdotool", "key", "Right"});
    // Cleared so that the bits of the A key cannot pass for those of Right.
    seen = 0;
    for (int attempt = 0; attempt < 40 && !(seen & 2); ++attempt) {
      pause_ms(25);
      process_input();
      table().io_keybits(keys);
      seen |= keys[77];
    }
    // Only bit 2 is asked for: the key is already up again when it is read, so bit 1 need not be
    // set as it was for the held key.
    EXPECT_EQ(seen & 2, 2) << "the Right key never reached io_keybits";
  }

  // -1 lies outside the page, so a call that writes nothing cannot match the target.
  std::int32_t x = -1, y = -1, wheel, buttons, clicks;
  for (int attempt = 0; attempt < 40; ++attempt) {
    process_input();
    table().io_mousebits(&x, &y, &wheel, &buttons, &clicks);
    // The backend reports page pixels, with zoom and border taken out, so the same numbers hold in
    // every case.
    if (x == 100 && y == 60) break;
    pause_ms(25);
  }
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 60);
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowTest,
                         ::testing::Values(WindowCase{"sdl", 1}, WindowCase{"sdl", 2}, WindowCase{"fb", 1},
                                           WindowCase{"fb", 2}),
                         [](const auto& c) {
                           // googletest allows only letters, digits and underscores in these
                           // names, so the form is fb_zoom2 and not the "fb x2" that PrintTo
                           // writes.
                           return std::string(c.param.backend) + "_zoom" + std::to_string(c.param.zoom);
                         });

}  // namespace
