// The camera's commands run by assembled scripts on a 320 x 200 screen over
// a 30 x 20 map: the modes and their words, the focus targets limited to
// the map and computed wide, putting and reading the camera, the wait, and
// the map screen on the leader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/world_commands_fixture.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/camera.h"
#include "game/map/map_data.h"
#include "game/menus/menu_screens.h"
#include "script/handles.h"
#include "script/profiling.h"
#include "script/run_hooks.h"
#include "slices/slice.h"
#include "slices/slice_types.h"

namespace {

using commandstest::WorldCommands;

struct CameraCommands : WorldCommands {
  CameraCommands() {
    install_script_hooks();
    game_slice_tree_setup();
    game_slices().Root->Size = XYPair{320, 200};
    dim_gmap(800);
    map_size() = XYPair{30, 20};
    gmap()[5] = 0;
    npc_instances().assign(kMapNPCInstances, NPCInstance{});
    prelude = "command 569 camerafollowsslice\ncommand 603 focuscameraonpixel\n";
  }
  ~CameraCommands() override {
    reset_slices_state();
    reset_map_data();
  }
  static std::vector<std::int32_t> words() { return {gen()[45], gen()[46], gen()[47], gen()[48], gen()[49]}; }
  static void set_words(std::vector<std::int32_t> w) {
    for (std::size_t i = 0; i < w.size(); ++i) gen()[45 + std::int32_t(i)] = w[i];
  }
};

using CameraRow = commandstest::ScriptRow<CameraCommands>;
using commandstest::none;

class CameraWords : public commandstest::ScriptTable<CameraCommands> {};

TEST_P(CameraWords, SetTheModeAndItsWords) {
  run_row(GetParam(), [] { set_words({7, 7, 7, 7, 7}); });
}

constexpr std::int32_t kMax = 2147483647, kMin = -2147483647 - 1;

// General words 45 to 49 after the call, from 7, 7, 7, 7, 7.
template <std::int32_t Mode, std::int32_t W46, std::int32_t W47, std::int32_t W48, std::int32_t W49>
void words_are(CameraCommands&) {
  EXPECT_EQ(CameraCommands::words(), (std::vector<std::int32_t>{Mode, W46, W47, W48, W49}));
}

// A focus target is the camera's top-left: (x × 20 - 150, y × 20 - 90) for
// the tile, (x - 160, y - 100) for the pixel, cropped to 0..280, 0..200.
const CameraRow kCameraRows[] = {
    {"follows_hero_rank_clamped_high", none, {"cmd(38, 9)"}, {0}, true, 0, "", words_are<0, 3, 7, 7, 7>},
    {"follows_hero_rank_clamped_low", none, {"cmd(38, -4)"}, {0}, true, 0, "", words_are<0, 0, 7, 7, 7>},
    {"pan_step_0_is_1_for_100_ticks", none, {"cmd(40, 0, 5, 0)"}, {0}, true, 0, "", words_are<2, 0, 100, 1, 7>},
    {"pan_rounds_the_ticks", none, {"cmd(40, 2, 2, 3)"}, {0}, true, 0, "", words_are<2, 2, 13, 3, 7>},
    {"pan_negative_tiles_and_dir_clamped", none, {"cmd(40, -1, -4, 4)"}, {0}, true, 0, "", words_are<2, 0, 0, 4, 7>},
    {"pan_dir_clamped_high", none, {"cmd(40, 9, 2, 40)"}, {0}, true, 0, "", words_are<2, 3, 1, 40, 7>},
    {"pan_huge_tiles_held", none, {"cmd(40, 1, 2147483647, 1)"}, {0}, true, 0, "", words_are<2, 1, kMax, 1, 7>},
    {"focus_on_a_tile", none, {"cmd(41, 10, 8, 4)"}, {0}, true, 0, "", words_are<3, 50, 70, 4, 4>},
    {"focus_speed_is_abs", none, {"cmd(41, 10, 8, -6)"}, {0}, true, 0, "", words_are<3, 50, 70, 6, 6>},
    {"focus_target_limited_to_the_map", none, {"cmd(41, 100, -5, 2)"}, {0}, true, 0, "", words_are<3, 280, 0, 2, 2>},
    {"focus_on_huge_tiles_held", none, {"cmd(41, 2147483647, -2147483648, 1)"}, {0}, true, 0, "",
     words_are<3, 280, 0, 1, 1>},
    {"focus_speed_of_the_lowest_held", none, {"cmd(41, 10, 8, -2147483648)"}, {0}, true, 0, "",
     words_are<3, 50, 70, kMax, kMax>},
    {"focus_on_a_pixel", none, {"cmd(603, 300, 150, 5)"}, {0}, true, 0, "", words_are<3, 140, 50, 5, 5>},
    {"focus_on_a_huge_pixel", none, {"cmd(603, -2147483648, 2147483647, 0)"}, {0}, true, 0, "",
     words_are<3, 0, 200, 0, 0>},
};
INSTANTIATE_TEST_SUITE_P(Rows, CameraWords, testing::ValuesIn(kCameraRows), commandstest::RowName());

// Unlimited edges (map word 5 = 2): the target is what the sums give, held
// at the 32-bit ends.
TEST_F(CameraCommands, FocusWithoutEdgesHoldsTheTargetAtTheEnds) {
  gmap()[5] = 2;
  run({"cmd(41, 2147483647, -2147483648, 1)"});
  EXPECT_EQ(gen()[46], kMax);
  EXPECT_EQ(gen()[47], kMin);
  run({"cmd(41, 3, 4, 1)"});
  EXPECT_EQ(gen()[46], -90);
  EXPECT_EQ(gen()[47], -10);
  // Halves round to even: -160.5 and -100.5.
  game_slices().Root->Size = XYPair{321, 201};
  run({"cmd(603, 0, 0, 1)"});
  EXPECT_EQ(gen()[46], -160);
  EXPECT_EQ(gen()[47], -100);
}

TEST_F(CameraCommands, FollowsAnNpcOnlyWhenItExists) {
  npc_pools()[0] = NPCDefinitionPool(3);
  npc_instances()[4].id = 2;
  set_words({0, 1, 7, 7, 7});
  EXPECT_EQ(run({"cmd(39, -301)", "cmd(39, 2)", "cmd(39, 3)"}), (std::vector<int>{0, 0, 0}));
  // No instance -301, no instance of NPC id 2, no id 3 in the pool: nothing.
  EXPECT_EQ(words(), (std::vector<std::int32_t>{0, 1, 7, 7, 7}));
  // An id finds the first instance of it; a reference names its instance
  // whether or not it exists (the camera stops on one that does not).
  run({"cmd(39, 1)"});
  EXPECT_EQ(words(), (std::vector<std::int32_t>{1, 4, 7, 7, 7}));
  run({"cmd(39, -9)"});
  EXPECT_EQ(words(), (std::vector<std::int32_t>{1, 8, 7, 7, 7}));
  expect_one_error(0, "");
}

TEST_F(CameraCommands, FollowsAValidSliceHandle) {
  Slice* sl = NewSliceByType(slContainer, game_slices().Root, 0);
  const std::int32_t handle = slice_handle_for_result(sl);
  set_words({0, 0, 7, 7, 7});
  run({"cmd(569, " + std::to_string(handle + 1) + ")"});
  EXPECT_EQ(words(), (std::vector<std::int32_t>{0, 0, 7, 7, 7}));
  expect_one_error(5, ("camerafollowsslice: invalid slice handle " + std::to_string(handle + 1)).c_str());
  run({"cmd(569, " + std::to_string(handle) + ")"});
  EXPECT_EQ(words(), (std::vector<std::int32_t>{4, handle, 7, 7, 7}));
}

// putcamera stops the camera where the map allows; the readers give it.
TEST_F(CameraCommands, PutcameraLimitsAndTheReadersGiveThePosition) {
  set_words({3, 1, 1, 1, 1});
  EXPECT_EQ(run({"cmd(137, 100, 50)", "cmd(142)", "cmd(143)", "cmd(137, -2147483648, 2147483647)", "cmd(142)",
                 "cmd(143)"}),
            (std::vector<int>{0, 100, 50, 0, 0, 200}));
  EXPECT_EQ(gen()[45], kCameraStopped);
  gmap()[5] = 2;
  EXPECT_EQ(run({"cmd(137, -7, 9000)", "cmd(142)", "cmd(143)"}), (std::vector<int>{0, -7, 9000}));
}

// The wait lasts while a pan or focus runs and ends once the mode stops.
TEST_F(CameraCommands, WaitforcameraWaitsForThePanOrFocus) {
  for (std::int32_t mode : {kCameraPan, kCameraFocus}) {
    gen()[45] = mode;
    run({"cmd(42)"}, false);
    world.tick();
    EXPECT_EQ(script_global(1), 0) << mode;
    gen()[45] = kCameraFollowHero;
    world.tick();
    EXPECT_EQ(script_global(1), 1) << mode;
  }
  gen()[45] = kCameraStopped;
  run({"cmd(42)"});
}

std::vector<std::int32_t> g_shown;
bool g_timing_in_screen = true;

// The map screen runs with the script profiling clock stopped.
TEST_F(CameraCommands, ShowminimapCentresOnTheLeader) {
  MenuScreenHooks hooks = menu_screen_hooks();
  hooks.minimap = [](std::int32_t x, std::int32_t y) {
    g_shown = {x, y};
    g_timing_in_screen = profile_timing_active();
  };
  set_menu_screen_hooks(hooks);
  install_script_profiling();
  script_profiling_on() = true;
  cats()[0] = TrailPoint{140, 60, 0, 2};
  cats()[1] = TrailPoint{120, 60, 0, 2};
  EXPECT_EQ(run({"cmd(151)"}), std::vector<int>{0});
  EXPECT_EQ(g_shown, (std::vector<std::int32_t>{140, 60}));
  EXPECT_FALSE(g_timing_in_screen);
  script_profiling_on() = false;
  set_menu_screen_hooks(MenuScreenHooks{});
}

}  // namespace
