// The program MVL_PLAYER_PROGRAM in a real window, on an X server of the
// test's own (Xvfb on a display number it picks itself): Esc on the title
// screen, sent with xdotool, quits, and the program ends with 0 and leaves
// no folder of its own behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kit/fixtures.h"
#include "platform/xvfb_env.h"
#include "play_test_util.h"

namespace {

using playtest::PlayFolder;

const auto* const xvfb = ::testing::AddGlobalTestEnvironment(new xvfb_test::XvfbEnvironment({"Xvfb", "xdotool"}));

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(PlaythroughWindow, EscOnTheTitleScreenQuitsWithZero) {
  if (xvfb_test::XvfbEnvironment::display().empty()) GTEST_SKIP() << "no X server could start (Xvfb and xdotool needed)";
  PlayFolder t;
  ASSERT_EQ(t.build(), "");
  const std::string digests = t.game_digests();
  const std::string seen = t.file("seen.txt");
  playtest::RunResult r = t.run({t.rpg()}, MVL_PLAYER_PROGRAM, true, [&] {
    // The window's class is the program's name; the title screen follows
    // the game's preparation at once.
    std::string window;
    for (int i = 0; i < 300 && window.empty(); i++) {
      window = first_line(testkit::run_tool({"xdotool", "search", "--onlyvisible", "--class", "maverlin"}).out);
      if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (window.empty()) {
      testkit::write_file(seen, std::string("no window\n"));
      return;
    }
    // The title screen takes no key while its fade-in runs, and a loaded
    // machine may still be fading: Esc again each second until the window
    // has gone, as a player would.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (int i = 0; i < 40; i++) {
      if (i > 0 && first_line(testkit::run_tool({"xdotool", "search", "--onlyvisible", "--class", "maverlin"}).out).empty())
        break;
      testkit::run_tool({"xdotool", "windowfocus", "--sync", window});
      testkit::run_tool({"xdotool", "key", "Escape"});
      if (i == 0) testkit::write_file(seen, std::string("Esc sent\n"));
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
  });
  EXPECT_EQ(testkit::read_text(seen), "Esc sent\n");
  EXPECT_EQ(r.status, 0) << r.all();
  EXPECT_EQ(t.game_digests(), digests);
  // The sound library may leave a folder of its own in TMPDIR; the player's
  // own temporary folder is gone.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(t.file("tmp"), ec))
    EXPECT_NE(entry.path().filename().string().rfind("maverlin", 0), 0u) << entry.path();
}

}  // namespace
