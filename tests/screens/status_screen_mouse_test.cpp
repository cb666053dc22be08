// The status screen's clicks on the frame script: hero 0 "Tester" in party
// slot 1, renamed on the way back to the first of the default collection's
// two pages.
#include "screens/status_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/game_state.h"
#include "game/world_seams.h"
#include "game/world_test_util.h"
#include "gamedata/heroes.h"
#include "menus/nav_fixture.h"
#include "screens/frame_script.h"
#include "screens/screens_floor.h"
#include "screens/status_test_util.h"
#include "script/insertcodes.h"

namespace {

using framescript::MouseStep;

constexpr int kLeft = 1, kRight = 2;
// A run that no click ends shows kGiveUp + 1 = 13 frames, so that count in the table means the
// screen was still open when the script gave up.
constexpr int kGiveUp = 12;
int& g_renames = statustest::renames;

class StatusMouseTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    install_slice_insert_codes();
    statustest::seat_tester();
    statustest::count_renames();
    install_screens_hooks();
  }
  void TearDown() override {
    // Takes back the rename_hero seam that count_renames set in SetUp.
    reset_world_seams();
    reset_screens_floor_state();
    NavTest::TearDown();
  }
  worldtest::WorldScope world;
};

// The rename count stands in for the page shown: the first left click goes to page two, and the
// second comes back to page one and asks for a name. A held button that turned two pages would
// therefore count 1, not 0.
TEST_F(StatusMouseTest, ALeftClickTurnsThePageAndARightClickEndsOnItsRelease) {
  struct Case {
    const char* what;
    bool mouse_menus;
    std::vector<MouseStep> mouse;
    // Frames are numbered from 0. A right button let go on frame 5 ends the screen with 6 frames
    // shown, whether it went down on frame 4 or on frame 0.
    int renames, frames;  // the frames shown before the screen ended
  } cases[] = {
      {"two left clicks, then a right one",
       true,
       {{0, 100, 100, kLeft}, {1, 100, 100, 0}, {2, 100, 100, kLeft}, {3, 100, 100, 0}, {4, 100, 100, kRight},
        {5, 100, 100, 0}},
       1,
       6},
      {"a right button held does not end the screen before it is let go",
       true,
       {{0, 100, 100, kRight}, {5, 100, 100, 0}},
       0,
       6},
      {"a left button held turns one page only", true, {{0, 100, 100, kLeft}, {5, 100, 100, 0}}, 0, kGiveUp + 1},
      {"no mouse menus, no clicks",
       false,
       {{0, 100, 100, kLeft}, {1, 100, 100, 0}, {2, 100, 100, kLeft}, {3, 100, 100, 0}, {4, 100, 100, kRight},
        {5, 100, 100, 0}},
       0,
       kGiveUp + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    navtest::g_mouse_menus = c.mouse_menus;
    // The counter is shared by the cases and would otherwise carry the first case's rename into
    // the next.
    g_renames = 0;
    framescript::start(kGiveUp);
    framescript::mouse = c.mouse;
    status_screen(1);
    EXPECT_EQ(g_renames, c.renames);
    EXPECT_EQ(framescript::frames, c.frames);
  }
}

}  // namespace
