// What the screenshot and recorder tests share: a folder to work in as the
// current one, a temporary folder for the run, a shown page, and the
// key-state and overlay seams driven by the test (header only: every test
// file is its own program).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "gfx_test_util.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace shots {

inline std::map<std::int32_t, std::int32_t> keys;  // scancode -> state bits
inline std::vector<std::string> overlays;
inline std::vector<std::int32_t> cleared;
inline std::string game_path;

class ShotTest : public ::testing::Test {
 protected:
  gfxtest::StateScope state;
  testkit::TempDir dir, tmp;
  testkit::MessageSinkScope sink;
  char old_cwd[PATH_MAX] = {};
  std::int32_t page = -1;

  void SetUp() override {
    ASSERT_NE(::getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    set_tmpdir_path(tmp.path() + "/");
    keys.clear();
    overlays.clear();
    cleared.clear();
    game_path.clear();
    GfxLibHooks h = gfxlib_hooks();
    h.real_keyval = [](std::int32_t k) { return keys.count(k) ? keys[k] : 0; };
    h.show_overlay_message = [](const std::string& text, double) { overlays.push_back(text); };
    h.clear_key_press_bits = [](std::int32_t k) { cleared.push_back(k); };
    h.game_source_path = [] { return game_path; };
    set_gfxlib_hooks(h);
    for (int i = 0; i < 256; i++)
      library_master_palette()[i] = RGBcolor{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 255};
    for (int i = 0; i < 256; i++) screen_palette()[i] = library_master_palette()[i];
    FramePtr f(frame_new(16, 10));
    for (int i = 0; i < 160; i++) f->image[i] = std::uint8_t(i);
    page = register_page(f.get());
    vpage = page;
  }
  void TearDown() override {
    gfxtest::reset_through_graphics();
    ASSERT_EQ(::chdir(old_cwd), 0);
  }
  // The names in a folder, sorted.
  static std::vector<std::string> names_in(const std::string& folder) {
    testkit::ToolResult r = testkit::run_tool({"ls", "-A", folder});
    std::vector<std::string> out;
    std::string line;
    for (char c : r.out) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return out;
  }
};

}  // namespace shots
