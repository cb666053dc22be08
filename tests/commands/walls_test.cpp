// The wall-collision commands on a 10 x 8 map with a floor of walls under
// row 2: the distances of each axis, the optional friction, and the
// refusal of a negative size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/world_commands_fixture.h"
#include "game/party/move_test_util.h"
#include "script/run_hooks.h"

namespace {

using commandstest::WorldCommands;

struct WallCommands : WorldCommands {
  WallCommands() {
    install_script_hooks();
    prelude = "command 623 wallcollisionx\ncommand 624 wallcollisiony\n";
    dim_gmap(800);
    movetest::MapScope::set_map(10, 8);
    for (std::int32_t x = 0; x < 10; ++x) movetest::MapScope::set_pass(x, 2, 4);
  }
  ~WallCommands() override { reset_map_data(); }
};

struct WallRow {
  const char* name;
  std::vector<std::string> calls;
  std::vector<int> values;
  int level;
  const char* message;
};

class WallTable : public WallCommands, public testing::WithParamInterface<WallRow> {};

TEST_P(WallTable, DistancesAndRefusals) {
  const WallRow& row = GetParam();
  EXPECT_EQ(run(row.calls), row.values);
  expect_one_error(row.level, row.message);
}

// From (20, 20) down and right by (60, 60): the floor stops the walk at
// (40, 40); friction 0 slides on right to (80, 40), 50 to (60, 40).
const WallRow kWallRows[] = {
    {"friction_100_left_out_or_given",
     {"cmd(623, 20, 20, 20, 20, 60, 60)", "cmd(624, 20, 20, 20, 20, 60, 60)", "cmd(623, 20, 20, 20, 20, 60, 60, 100)",
      "cmd(624, 20, 20, 20, 20, 60, 60, 100)"},
     {20, 20, 20, 20},
     0,
     ""},
    {"friction_0_and_50_slide",
     {"cmd(623, 20, 20, 20, 20, 60, 60, 0)", "cmd(624, 20, 20, 20, 20, 60, 60, 0)",
      "cmd(623, 20, 20, 20, 20, 60, 60, 50)"},
     {60, 20, 40},
     0,
     ""},
    {"moving_left_and_up",
     {"cmd(623, 100, 100, 20, 20, -300, 0)", "cmd(624, 100, 100, 20, 20, 0, -300)"},
     {-100, -40},
     0,
     ""},
    {"negative_width", {"cmd(623, 20, 20, -1, 20, 60, 60)"}, {0}, 5,
     "wallcollisionx: negative width or height not allowed"},
    {"negative_height", {"cmd(624, 20, 20, 20, -2147483648, 60, 60)"}, {0}, 5,
     "wallcollisiony: negative width or height not allowed"},
    // The right edge, already off the map, goes on to the next grid line
    // (2147483660) and is stopped there.
    {"huge_sizes_end_at_once",
     {"cmd(623, 0, 100, 2147483647, 2147483647, 2147483647, 0)", "cmd(624, 0, 100, 2147483647, 2147483647, 0, -2147483648)"},
     {13, 0},
     0,
     ""},
};
INSTANTIATE_TEST_SUITE_P(Rows, WallTable, testing::ValuesIn(kWallRows),
                         [](const testing::TestParamInfo<WallRow>& p) { return std::string(p.param.name); });

}  // namespace
