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

using WallRow = commandstest::ScriptRow<WallCommands>;
using commandstest::none;

class WallTable : public commandstest::ScriptTable<WallCommands> {};

TEST_P(WallTable, DistancesAndRefusals) { run_row(GetParam()); }

// From (20, 20) down and right by (60, 60): the floor stops the walk at
// (40, 40); friction 0 slides on right to (80, 40), 50 to (60, 40).
const WallRow kWallRows[] = {
    {"friction_100_left_out_or_given", none,
     {"cmd(623, 20, 20, 20, 20, 60, 60)", "cmd(624, 20, 20, 20, 20, 60, 60)", "cmd(623, 20, 20, 20, 20, 60, 60, 100)",
      "cmd(624, 20, 20, 20, 20, 60, 60, 100)"},
     {20, 20, 20, 20}, true, 0, "", none},
    {"friction_0_and_50_slide", none,
     {"cmd(623, 20, 20, 20, 20, 60, 60, 0)", "cmd(624, 20, 20, 20, 20, 60, 60, 0)",
      "cmd(623, 20, 20, 20, 20, 60, 60, 50)"},
     {60, 20, 40}, true, 0, "", none},
    {"moving_left_and_up", none, {"cmd(623, 100, 100, 20, 20, -300, 0)", "cmd(624, 100, 100, 20, 20, 0, -300)"},
     {-100, -40}, true, 0, "", none},
    {"negative_width", none, {"cmd(623, 20, 20, -1, 20, 60, 60)"}, {0}, true, 5,
     "wallcollisionx: negative width or height not allowed", none},
    {"negative_height", none, {"cmd(624, 20, 20, 20, -2147483648, 60, 60)"}, {0}, true, 5,
     "wallcollisiony: negative width or height not allowed", none},
    // The right edge, already off the map, goes on to the next grid line
    // (2147483660) and is stopped there.
    {"huge_sizes_end_at_once", none,
     {"cmd(623, 0, 100, 2147483647, 2147483647, 2147483647, 0)",
      "cmd(624, 0, 100, 2147483647, 2147483647, 0, -2147483648)"},
     {13, 0}, true, 0, "", none},
};
INSTANTIATE_TEST_SUITE_P(Rows, WallTable, testing::ValuesIn(kWallRows), commandstest::RowName());

}  // namespace
