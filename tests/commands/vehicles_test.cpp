// The vehicle commands with and without a vehicle in use: which vehicle
// and NPC, the phased getting off (a fall for a flying vehicle, the landing
// test for another) and the forced one (at once, or the clean-up of a
// boarding still under way).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/world_commands_fixture.h"
#include "game/game_state.h"
#include "game/party/move_test_util.h"
#include "game/vehicle_bits.h"
#include "script/run_hooks.h"

namespace {

using commandstest::WorldCommands;

struct VehicleCommands : WorldCommands {
  VehicleCommands() {
    install_script_hooks();
    prelude = "command 666 currentvehicleid\ncommand 667 currentvehiclenpc\ncommand 710 forcedismount\n";
    dim_gmap(800);
    movetest::MapScope::set_map(20, 15);
    hero_motion()[0].xgo = 20;
    hero_motion()[0].ygo = -40;
  }
  ~VehicleCommands() override {
    vehicle_state() = VehicleState{};
    reset_map_data();
  }
  // Vehicle 2 ridden on NPC instance 7, flying at height elevation.
  static VehicleState& ride(std::int32_t elevation) {
    VehicleState& v = vehicle_state();
    v.active = true;
    v.id = 2;
    v.npc = 7;
    v.old_speed = 4;
    v.definition[kVehicleElevationWord] = elevation;
    return v;
  }
  static bool leader_walks() { return hero_motion()[0].xgo != 0 || hero_motion()[0].ygo != 0; }
};

TEST_F(VehicleCommands, WithoutAVehicleNothingIsRidden) {
  // A vehicle definition read but not boarded is not in use.
  vehicle_state().id = 3;
  EXPECT_EQ(run({"cmd(666)", "cmd(667)", "cmd(34)"}), (std::vector<int>{-1, 0, 0}));
  EXPECT_FALSE(vehicle_state().falling || vehicle_state().init_dismount);
  EXPECT_TRUE(leader_walks());
  // forcedismount stops the leader all the same.
  run({"cmd(710)"});
  EXPECT_FALSE(leader_walks());
  EXPECT_FALSE(vehicle_state().active);
  expect_one_error(0, "");
}

TEST_F(VehicleCommands, TheVehicleAndItsNpcReference) {
  ride(0);
  EXPECT_EQ(run({"cmd(666)", "cmd(667)"}), (std::vector<int>{2, -8}));
  vehicle_state().npc = 0;
  EXPECT_EQ(run({"cmd(667)"}), std::vector<int>{-1});
}

TEST_F(VehicleCommands, DismountvehicleFallsOrTestsTheLanding) {
  ride(10);
  run({"cmd(34)"});
  EXPECT_TRUE(vehicle_state().falling);
  EXPECT_FALSE(vehicle_state().init_dismount);
  EXPECT_FALSE(leader_walks());
  ride(0).falling = false;
  run({"cmd(34)"});
  EXPECT_TRUE(vehicle_state().init_dismount);
  EXPECT_FALSE(vehicle_state().falling);
  EXPECT_TRUE(vehicle_state().active);
}

TEST_F(VehicleCommands, ForcedismountGetsOffAtOnceOrCleansUpABoarding) {
  ride(10);
  run({"cmd(710)"});
  EXPECT_FALSE(leader_walks());
  EXPECT_FALSE(vehicle_state().active);
  EXPECT_EQ(vehicle_state().id, -1);
  EXPECT_EQ(hero_motion()[0].speed, 4);

  ride(10).mounting = true;
  hero_motion()[0].xgo = 20;
  run({"cmd(710)"});
  EXPECT_FALSE(leader_walks());
  EXPECT_TRUE(vehicle_state().active);
  EXPECT_TRUE(vehicle_state().trigger_cleanup);
  expect_one_error(0, "");
}

}  // namespace
