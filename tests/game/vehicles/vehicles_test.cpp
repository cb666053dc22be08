// Vehicles on a 20 by 15 map: the record and its name, the tile types,
// boarding, the heights of rising and falling tick by tick, landing
// (accepted, refused, ahead over a wall, ahead by a step), the buttons, the
// ways off at once, the reload, the same-map door, the walk across a
// wrapping map's seam, and the damaged records and numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/menus/menu_stack.h"
#include "game/pathing/hero_pathing.h"
#include "game/party/walls.h"
#include "game/state/tags.h"
#include "game/tick.h"
#include "game/vehicles/vehicle_test_util.h"
#include "game/world_seams.h"

namespace {

using vehtest::RideTest;
using vehtest::VehDef;

constexpr std::int32_t kDismountAhead = 1 << 6, kOverWalls = 1 << 7;

bool riding_tag_on(std::int32_t tag = 25) { return check_tag_or_onetime(tag, false); }

struct Vehicles : RideTest {
  // Vehicle 0 boarded with NPC 0 from the leader's tile, the boarding
  // walked to its end.
  void ride(const VehDef& d, std::int32_t npc_x = 6, std::int32_t npc_y = 5) {
    write_vehicles({d});
    place_npc(0, npc_x, npc_y);
    mount_vehicle(0, 0, true);
    ASSERT_TRUE(vehicle_state().active);
    board();
  }
  // Ticks until the vehicle has no phase left, at most n; the count.
  static std::int32_t settle(std::int32_t n = 40) {
    std::int32_t t = 0;
    while (vehicle_busy() && t < n) {
      tick();
      ++t;
    }
    return t;
  }
};

TEST_F(Vehicles, TheRecordGivesItsWordsAndANameOfAtMostFifteenCharacters) {
  struct Case {
    std::string chars;
    std::int32_t length_byte;
    std::string name;
  } cases[] = {{"Bot", 3, "Bot"}, {"Bot", 2, "Bo"}, {"ABCDEFGHIJKLMNO", 200, "ABCDEFGHIJKLMNO"}, {"Xy", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length_byte);
    VehDef d;
    d.name = c.chars;
    d.name_length = c.length_byte;
    d.speed = 7;
    d.elevation = -3;
    d.blocked_by = 4;
    write_vehicles({VehDef{}, d});
    VehicleState v;
    ASSERT_TRUE(load_vehicle_def(game_lump("veh"), v, 1));
    EXPECT_EQ(v.name, c.name);
    EXPECT_EQ(v.definition[kVehicleSpeedWord], 7);
    EXPECT_EQ(v.definition[kVehicleElevationWord], -3);
    EXPECT_EQ(v.definition[kVehicleBlockedByWord], 4);
    EXPECT_EQ(v.definition[kVehicleRidingTagWord], 25);
  }
  EXPECT_TRUE(map.sink.empty());
}

TEST_F(Vehicles, TileTypesTestTheTwoVehicleBits) {
  // Pass words: none, bit 16, bit 32, both (with a wall bit beside).
  const std::int32_t words[] = {0 | 1, 16, 32, 48 | 4};
  struct Row {
    std::int32_t type;
    bool want[4];
  } rows[] = {{1, {false, true, false, true}},   {2, {false, false, true, true}}, {3, {false, false, false, true}},
              {4, {false, true, true, true}},    {5, {true, false, true, false}}, {6, {true, true, false, false}},
              {7, {true, false, false, false}},  {8, {true, true, true, true}}};
  for (const Row& r : rows)
    for (std::int32_t i = 0; i < 4; ++i)
      for (bool dflt : {false, true}) EXPECT_EQ(tile_matches_type(r.type, words[i], dflt), r.want[i]) << r.type << " " << i;
  // 0, and what no record should hold, give the caller's default.
  for (std::int32_t type : {0, 9, -1, INT_MIN})
    for (std::int32_t w : words)
      for (bool dflt : {false, true}) EXPECT_EQ(tile_matches_type(type, w, dflt), dflt) << type;
}

TEST_F(Vehicles, ATileTypeOutsideTheTableIsReportedOnceAndReadAsZero) {
  VehDef d;
  d.blocked_by = 9;
  d.dismount_to = -1;
  write_vehicles({d});
  place_npc(0, 6, 5);
  mount_vehicle(0, 0, true);
  const std::vector<testkit::Message> want{
      {ErrorLevel::ErrorLine, "Vehicle 0: tile type 9 for blocked by is not 0-8; used as 0"},
      {ErrorLevel::ErrorLine, "Vehicle 0: tile type -1 for dismount to is not 0-8; used as 0"}};
  EXPECT_EQ(map.sink.messages(), want);
  board();
  settle();
  map.sink.clear();
  // Blocked by "0": never blocked, even on a tile with both bits.
  map.set_pass(7, 5, 48);
  EXPECT_FALSE(check_wall_edges(6, 5, 1, true, true, false));
  // Dismount to "0": any tile; the landing is taken.
  force_dismount();
  settle();
  EXPECT_FALSE(vehicle_state().active);
  EXPECT_TRUE(map.sink.empty());
}

TEST_F(Vehicles, BoardingWalksEveryHeroOntoTheNpcWhichStaysPut) {
  VehDef d;
  d.on_mount = -12;
  write_vehicles({d});
  // Diagonal from the leader; the followers stand behind on its trail.
  place_npc(0, 7, 6);
  hero_motion()[1].speed = 5;
  mount_vehicle(0, 0, false);
  ASSERT_TRUE(vehicle_state().active);
  EXPECT_TRUE(vehicle_state().mounting);
  EXPECT_EQ(vehicle_state().old_speed, 4);
  EXPECT_EQ(hero_motion()[0].speed, 10);
  EXPECT_EQ(hero_motion()[1].speed, 5);
  EXPECT_TRUE(riding_tag_on());
  EXPECT_TRUE(has_shadow(0));
  // Both axes at once: two tiles of x and one of y at 10 a tick.
  tick();
  EXPECT_EQ(hero_trail_pos(0).x, 110);
  EXPECT_EQ(hero_trail_pos(0).y, 110);
  const std::int32_t ticks = board();
  EXPECT_FALSE(vehicle_state().mounting);
  // The followers walk at their own speeds: 40 pixels at 4 or 5 a tick.
  EXPECT_GE(ticks, 10);
  for (std::int32_t rank = 0; rank < 4; ++rank) {
    EXPECT_EQ(hero_trail_pos(rank).x, 140) << rank;
    EXPECT_EQ(hero_trail_pos(rank).y, 120) << rank;
    EXPECT_EQ(hero_motion()[rank].xgo, 0);
    EXPECT_EQ(hero_motion()[rank].ygo, 0);
  }
  const NPCInstance& npc = npc_instances()[0];
  EXPECT_EQ(npc.x, 140);
  EXPECT_EQ(npc.y, 120);
  // Arrival: the on-mount script, speed 3 ridden as 10, the rise begun on
  // the same tick.
  EXPECT_EQ(queued(), std::vector<std::string>{"12 vehicle on-mount"});
  EXPECT_EQ(hero_motion()[0].speed, 10);
  EXPECT_TRUE(vehicle_state().rising);
  EXPECT_EQ(heights(), (std::vector<std::int32_t>{4, 4, 4, 4}));
  EXPECT_EQ(npc.z, 4);
}

TEST_F(Vehicles, ThePlayLoopSeesTheRideAndItsBusyPhases) {
  const GameLoopHooks& h = game_loop_hooks();
  EXPECT_FALSE(h.vehicle_in_use());
  VehDef d;
  write_vehicles({d});
  place_npc(0, 6, 5);
  mount_vehicle(0, 0, true);
  EXPECT_TRUE(h.vehicle_in_use());
  EXPECT_TRUE(h.vehicle_busy());
  EXPECT_TRUE(player_input_blocked());
  board();
  settle();
  EXPECT_FALSE(h.vehicle_busy());
  EXPECT_FALSE(player_input_blocked());
  EXPECT_TRUE(party_inside_vehicle());
  h.update_vehicle();
  EXPECT_TRUE(h.vehicle_in_use());
}

TEST_F(Vehicles, RidersPassWallsOnTheOverrideTileAndStopAtTheBlockedType) {
  struct Case {
    std::int32_t override_walls, blocked_by, here, there;
    std::int32_t want_x;
  } cases[] = {
      {1, 0, 16 | 2, 0, 120},   // on bit 16 the east wall is ignored
      {1, 0, 32 | 2, 0, 100},   // not on bit 16: the wall holds
      {0, 6, 0, 0, 100},        // blocked where bit 32 is clear
      {0, 6, 0, 32, 120},
      {0, 0, 0, 48, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.override_walls) + " " + std::to_string(c.blocked_by) + " " + std::to_string(c.here));
    VehDef d;
    d.override_walls = c.override_walls;
    d.blocked_by = c.blocked_by;
    d.elevation = 0;
    map.set_pass(5, 5, c.here);
    map.set_pass(6, 5, c.there);
    map.place_leader(5, 5, 1);
    ride(d, 5, 5);
    hero_motion()[0].xgo = -20;
    tick(3);
    EXPECT_EQ(hero_trail_pos(0).x, c.want_x);
    dismount_at_once();
    hero_motion()[0].xgo = 0;
  }
}

TEST_F(Vehicles, BoardingNeedsTheMountFromTileUnlessForced) {
  VehDef d;
  d.mount_from = 1;
  write_vehicles({d});
  place_npc(0, 6, 5);
  mount_vehicle(0, 0, false);
  EXPECT_FALSE(vehicle_state().active);
  EXPECT_EQ(vehicle_state().id, 0);
  EXPECT_EQ(vehicle_state().name, "Boat");
  EXPECT_EQ(hero_motion()[0].speed, 4);
  EXPECT_FALSE(riding_tag_on());
  map.set_pass(5, 5, 16);
  mount_vehicle(0, 0, false);
  EXPECT_TRUE(vehicle_state().active);
}

TEST_F(Vehicles, RisingAndFallingGoByTheHalvedStepsAndEndATickAfter) {
  struct Case {
    std::int32_t elevation;
    std::vector<std::int32_t> rise;  // from the tick of arrival
  } cases[] = {{10, {4, 7, 9, 10}}, {3, {2, 3}}, {1, {1}}, {32767, {4, 8, 12, 16, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elevation);
    VehDef d;
    d.elevation = c.elevation;
    map.place_leader(5, 5, 1);
    // The NPC on the leader's tile: arrival on the first tick.
    ride(d, 5, 5);
    std::vector<std::int32_t> seen{trail_z_ref(0)};
    for (std::size_t i = 1; i < c.rise.size(); ++i) {
      tick();
      seen.push_back(trail_z_ref(0));
    }
    EXPECT_EQ(seen, c.rise);
    EXPECT_EQ(heights(), std::vector<std::int32_t>(4, c.rise.back()));
    for (std::int32_t i = 0; i < 9000 && trail_z_ref(0) < c.elevation; ++i) tick();
    EXPECT_EQ(trail_z_ref(0), c.elevation);
    // The height reached is seen for a tick before the rise ends.
    EXPECT_TRUE(vehicle_state().rising);
    tick();
    EXPECT_FALSE(vehicle_state().rising);
    EXPECT_EQ(npc_instances()[0].z, c.elevation);
    dismount_at_once();
  }
}

TEST_F(Vehicles, AHeightAtTheInt32EndsStepsByFour) {
  VehDef d;
  ride(d, 5, 5);
  for (std::int32_t rank = 0; rank < 4; ++rank) trail_z_ref(rank) = INT_MIN;
  tick();
  EXPECT_EQ(trail_z_ref(0), INT_MIN + 4);
  settle(1);
  vehicle_state().rising = false;
  for (std::int32_t rank = 0; rank < 4; ++rank) trail_z_ref(rank) = INT_MAX;
  force_dismount();
  tick();
  EXPECT_EQ(trail_z_ref(0), INT_MAX - 1);
}

TEST_F(Vehicles, FallingFromTenLandsTheTickAfterPassingBelowTheGround) {
  VehDef d;
  d.on_dismount = -8;
  ride(d, 5, 5);
  settle();
  ASSERT_EQ(trail_z_ref(0), 10);
  // A script moved the ridden NPC a little; getting off stops it.
  npc_instances()[0].xgo = 20;
  force_dismount();
  std::vector<std::int32_t> seen;
  for (std::int32_t i = 0; i < 6; ++i) {
    tick();
    seen.push_back(trail_z_ref(0));
    EXPECT_TRUE(vehicle_state().falling);
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{9, 8, 7, 5, 2, -2}));
  EXPECT_EQ(npc_instances()[0].z, -2);
  const std::int32_t countdown_before = play_state().random_battle_countdown = 1000;
  tick();
  // Every height 0, the landing taken and the ride ended on that tick.
  EXPECT_EQ(heights(), (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_FALSE(vehicle_state().active);
  EXPECT_EQ(vehicle_state().id, -1);
  EXPECT_FALSE(riding_tag_on());
  EXPECT_EQ(hero_motion()[0].speed, 4);
  const NPCInstance& npc = npc_instances()[0];
  EXPECT_EQ(npc.z, 0);
  EXPECT_EQ(npc.xgo, 0);
  EXPECT_FALSE(has_shadow(0));
  EXPECT_EQ(queued().back(), "8 vehicle dismount");
  const std::int32_t countdown = play_state().random_battle_countdown;
  EXPECT_NE(countdown, countdown_before);
  EXPECT_GE(countdown, 40);
  EXPECT_LE(countdown, 159);
}

TEST_F(Vehicles, ARefusedLandingRisesAgainOrWithoutAHeightStaysRiding) {
  for (std::int32_t elevation : {10, 0}) {
    SCOPED_TRACE(elevation);
    VehDef d;
    d.elevation = elevation;
    d.dismount_to = 5;  // land only where bit 16 is clear
    map.set_pass(5, 5, 16);
    ride(d, 5, 5);
    settle();
    force_dismount();
    settle(8);
    if (elevation > 0) {
      EXPECT_TRUE(vehicle_state().rising);
      EXPECT_GT(trail_z_ref(0), 0);
      settle();
      EXPECT_EQ(trail_z_ref(0), 10);
    }
    EXPECT_FALSE(vehicle_busy());
    EXPECT_TRUE(vehicle_state().active);
    EXPECT_TRUE(riding_tag_on());
    dismount_at_once();
    map.set_pass(5, 5, 0);
  }
}

TEST_F(Vehicles, DismountAheadOverAWallLandsOnTheTileInFront) {
  VehDef d;
  d.bits = kDismountAhead | kOverWalls;
  d.dismount_to = 5;
  d.on_mount = -3;
  d.elevation = 0;
  // The leader on water facing east, a wall on the shore between.
  map.set_pass(5, 5, 16 | 2);
  map.set_pass(6, 5, 8);
  ride(d, 5, 5);
  EXPECT_EQ(queued(), std::vector<std::string>{"3 vehicle on-mount"});
  hero_trail_dir(0) = 1;
  force_dismount();
  tick();
  EXPECT_TRUE(vehicle_state().ahead);
  EXPECT_EQ(vehicle_state().landing, (XYPair{120, 100}));
  // The walk starts on the landing's tick, at the riding speed.
  EXPECT_EQ(hero_trail_pos(0).x, 110);
  settle();
  EXPECT_FALSE(vehicle_state().active);
  EXPECT_EQ(hero_trail_pos(0).x, 120);
  EXPECT_EQ(hero_trail_pos(0).y, 100);
  EXPECT_EQ(hero_motion()[0].xgo, 0);
  // The walk ahead arrives as boarding does: the on-mount script again.
  EXPECT_EQ(queued(), (std::vector<std::string>{"3 vehicle on-mount", "3 vehicle on-mount"}));
}

TEST_F(Vehicles, DismountAheadWithoutOverWallsTakesAnOrdinaryStep) {
  for (bool wall : {false, true}) {
    SCOPED_TRACE(wall);
    VehDef d;
    d.bits = kDismountAhead;
    d.elevation = 0;
    map.set_pass(5, 5, wall ? 2 : 0);
    map.place_leader(5, 5, 1);
    ride(d, 5, 5);
    force_dismount();
    settle();
    EXPECT_FALSE(vehicle_state().active);
    tick(5);
    EXPECT_EQ(hero_trail_pos(0).x, wall ? 100 : 120);
  }
}

// The use button is pressed by the use key (the leader counts as clicked
// on), the menu button by the menu key.
TEST_F(Vehicles, TheButtonActions) {
  VehDef base;
  base.elevation = 10;
  write_vehicles({base});
  struct Case {
    std::int32_t action;
    std::int32_t word379;
    const char* want;
  } cases[] = {{-2, 0, "nothing"},   {-1, 0, "menu"},      {-1, 1, "nothing"},
               {-1, 5, "nothing"},   {0, 0, "falling"},    {7, 0, "script"}};
  std::vector<stacktest::MenuSpec> menus(1);
  menus[0].items = {{"a"}};
  for (std::int32_t button : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("button " + std::to_string(button) + ": " + std::to_string(c.action) + " " +
                   std::to_string(c.word379));
      VehDef d = base;
      (button == 0 ? d.use : d.menu) = c.action;
      ride(d, 5, 5);
      settle();
      clear_trigger_queue();
      gen()[173] = 4;
      gmap()[379] = c.word379;
      sounds().clear();
      key_tick(button == 0 ? stacktest::kScEnter : stacktest::kScEsc);
      const std::string want = c.want;
      EXPECT_EQ(topmenu() >= 0, want == "menu");
      EXPECT_EQ(sounds(), want == "menu" ? std::vector<std::int32_t>{3} : std::vector<std::int32_t>{});
      EXPECT_EQ(vehicle_state().falling, want == "falling");
      EXPECT_EQ(queued(), want == "script"
                              ? std::vector<std::string>{"7 vehicle button " + std::to_string(button)}
                              : std::vector<std::string>{});
      clear_menu_stack();
      gmap()[379] = 0;
      dismount_at_once();
    }
  }
}

TEST_F(Vehicles, ButtonsWaitForAPhaseToEndAndTheLeaderToStandOnATile) {
  VehDef d;
  d.menu = 0;
  ride(d, 5, 5);
  ASSERT_TRUE(vehicle_state().rising);
  menu_key_tick();
  EXPECT_FALSE(vehicle_state().falling);
  settle();
  hero_motion()[0].xgo = 10;
  menu_key_tick();
  EXPECT_FALSE(vehicle_state().falling);
  hero_motion()[0].xgo = 0;
  menu_key_tick();
  EXPECT_TRUE(vehicle_state().falling);
}

TEST_F(Vehicles, TheUseButtonActsBeforeTheMenuButton) {
  VehDef d;
  d.use = 5;
  d.menu = 6;
  ride(d, 5, 5);
  settle();
  clear_trigger_queue();
  press(stacktest::kScEnter);
  press(stacktest::kScEsc);
  InputTest::tick();
  ASSERT_TRUE(clicked_on_leader());
  update_vehicle();
  EXPECT_EQ(queued(), (std::vector<std::string>{"5 vehicle button 0", "6 vehicle button 1"}));
}

TEST_F(Vehicles, GettingOffAtOnceLeavesTheNpcRaised) {
  VehDef d;
  d.bits = kDismountAhead;
  d.on_dismount = 2;
  ride(d, 5, 5);
  settle();
  dismount_at_once();
  EXPECT_FALSE(vehicle_state().active);
  EXPECT_FALSE(riding_tag_on());
  EXPECT_EQ(hero_motion()[0].speed, 4);
  EXPECT_EQ(boxes(), std::vector<std::int32_t>{2});
  // Ahead without over-walls: a one-tile step east.
  EXPECT_EQ(hero_motion()[0].xgo, -20);
  EXPECT_EQ(npc_instances()[0].z, 10);
  EXPECT_TRUE(has_shadow(0));
  // Not riding: nothing, and the battle countdown is left alone.
  play_state().random_battle_countdown = 1000;
  world_seams().dismount_at_once();
  dismount_if_riding();
  EXPECT_EQ(play_state().random_battle_countdown, 1000);
  EXPECT_EQ(boxes(), std::vector<std::int32_t>{2});
}

TEST_F(Vehicles, AnNpcVehicleWhileRidingGetsOffTheFirstAtOnce) {
  VehDef a, b;
  a.tag = 25;
  b.tag = 26;
  b.speed = 6;
  write_vehicles({a, b});
  npc_pools()[0][0].fields[npcdVehicle] = 1;
  npc_pools()[0][1].fields[npcdVehicle] = 2;
  place_npc(0, 5, 5, 0);
  place_npc(1, 6, 5, 1);
  place_npc(2, 7, 5, 2);  // no vehicle
  mount_npc_vehicle(0);
  board();
  settle();
  ASSERT_EQ(hero_motion()[0].speed, 10);
  mount_npc_vehicle(2);
  EXPECT_EQ(vehicle_state().npc, 0);
  ASSERT_EQ(npc_instances()[0].z, 10);
  ASSERT_TRUE(has_shadow(0));
  npc_instances()[0].xgo = 7;
  npc_instances()[0].ygo = -3;
  mount_npc_vehicle(1);
  EXPECT_EQ(vehicle_state().id, 1);
  EXPECT_EQ(vehicle_state().npc, 1);
  // The first boat is left on the water, not in the air, and stops.
  EXPECT_EQ(npc_instances()[0].z, 0);
  EXPECT_EQ(npc_instances()[0].xgo, 0);
  EXPECT_EQ(npc_instances()[0].ygo, 0);
  EXPECT_FALSE(has_shadow(0));
  // The speed on foot is kept to come back to, not the first ride's.
  EXPECT_EQ(vehicle_state().old_speed, 4);
  EXPECT_FALSE(riding_tag_on(25));
  EXPECT_TRUE(riding_tag_on(26));
  board();
  EXPECT_EQ(hero_motion()[0].speed, 6);
}

TEST_F(Vehicles, AReloadTakesTheNewTagSpeedAndHeight) {
  VehDef d;
  ride(d, 5, 5);
  settle();
  d.tag = 30;
  d.speed = 5;
  d.elevation = 6;
  write_vehicles({d});
  reload_vehicle_definition();
  EXPECT_FALSE(riding_tag_on(25));
  EXPECT_TRUE(riding_tag_on(30));
  EXPECT_EQ(hero_motion()[0].speed, 5);
  EXPECT_EQ(heights(), (std::vector<std::int32_t>{6, 6, 6, 6}));
}

TEST_F(Vehicles, ADoorIntoTheSameMapKeepsTheRidingHeights) {
  VehDef d;
  ride(d, 5, 5);
  settle();
  for (std::int32_t rank = 0; rank < 4; ++rank) trail_z_ref(rank) = 0;
  npc_instances()[0].z = 0;
  hero_motion()[0].speed = 4;
  world_seams().vehicle_same_map_heights();
  EXPECT_EQ(heights(), (std::vector<std::int32_t>{10, 10, 10, 10}));
  EXPECT_EQ(npc_instances()[0].z, 10);
  EXPECT_EQ(hero_motion()[0].speed, 10);
}

TEST_F(Vehicles, OnAWrappingMapTheWalkCrossesTheSeamTheShortWay) {
  map.set_map(10, 8, true);
  map.place_leader(0, 3, 3);
  party()[1].id = party()[2].id = party()[3].id = -1;
  VehDef d;
  d.elevation = 0;
  write_vehicles({d});
  place_npc(0, 9, 3);
  mount_vehicle(0, 0, true);
  std::vector<std::int32_t> xs;
  for (std::int32_t i = 0; i < 4 && vehicle_state().mounting; ++i) {
    tick();
    xs.push_back(hero_trail_pos(0).x);
  }
  EXPECT_FALSE(vehicle_state().mounting);
  EXPECT_EQ(xs, (std::vector<std::int32_t>{190, 180, 180}));
}

TEST_F(Vehicles, ANegativeSpeedRidesAsZero) {
  VehDef d;
  d.speed = -5;
  ride(d, 5, 5);
  EXPECT_EQ(hero_motion()[0].speed, 0);
  settle();
  hero_motion()[0].xgo = -20;
  tick(3);
  EXPECT_EQ(hero_trail_pos(0).x, 100);
}

TEST_F(Vehicles, AMissingRecordRidesOnZerosAndTheButtonsStillGetOff) {
  for (bool lump : {false, true}) {
    SCOPED_TRACE(lump);
    if (lump) write_vehicles({VehDef{}});
    place_npc(0, 5, 5);
    map.sink.clear();
    mount_vehicle(4, 0, true);
    const std::string file = game_lump("veh");
    const std::string want =
        lump ? "loadrecord: record 4 is off the end of " + file : "File not found loading record 4 from " + file;
    ASSERT_FALSE(map.sink.messages().empty());
    EXPECT_EQ(map.sink.messages()[0], (testkit::Message{ErrorLevel::DebugLine, want}));
    EXPECT_EQ(vehicle_state().definition, (std::array<std::int32_t, 40>{}));
    board();
    settle();
    ASSERT_TRUE(vehicle_state().active);
    // Both buttons read 0: get off; no height, so the landing test next.
    menu_key_tick();
    EXPECT_TRUE(vehicle_state().init_dismount);
    tick();
    EXPECT_FALSE(vehicle_state().active);
  }
}

// The boat of the test game: water x 8-11 (bit 16) with walls on the shore
// tiles facing it, blocked by land (5), landing on land ahead over the
// shore's wall.
TEST_F(Vehicles, TheBoatRidesTheWaterAndLandsAheadOverTheShore) {
  for (std::int32_t x = 8; x <= 11; ++x) map.set_pass(x, 9, 16);
  map.set_pass(7, 9, 2);
  map.set_pass(12, 9, 8);
  VehDef d;
  d.bits = kDismountAhead | kOverWalls;
  d.on_mount = -40;
  d.on_dismount = -41;
  d.blocked_by = 5;
  d.dismount_to = 5;
  write_vehicles({d});
  map.place_leader(7, 9, 1);
  place_npc(0, 8, 9);
  mount_vehicle(0, 0, false);
  board();
  EXPECT_EQ(trail_z_ref(0), 4);
  settle();
  EXPECT_EQ(heights(), (std::vector<std::int32_t>{10, 10, 10, 10}));
  EXPECT_EQ(hero_motion()[0].speed, 10);
  EXPECT_TRUE(riding_tag_on());
  auto right = [] {
    hero_motion()[0].xgo = -20;
    hero_trail_dir(0) = 1;
    std::int32_t t = 0;
    for (; t < 10 && hero_motion()[0].xgo != 0; ++t) tick();
    return t;
  };
  for (std::int32_t x = 9; x <= 11; ++x) {
    EXPECT_EQ(right(), 2) << x;
    EXPECT_EQ(hero_trail_pos(0).x, x * 20);
  }
  // Land ahead: the vehicle may not enter it.
  right();
  EXPECT_EQ(hero_trail_pos(0).x, 220);
  force_dismount();
  settle();
  EXPECT_FALSE(vehicle_state().active);
  EXPECT_EQ(hero_trail_pos(0).x, 240);
  EXPECT_EQ(hero_trail_pos(0).y, 180);
  EXPECT_FALSE(riding_tag_on());
  EXPECT_EQ(hero_motion()[0].speed, 4);
  EXPECT_EQ(npc_instances()[0].z, 0);
  EXPECT_EQ(queued(), (std::vector<std::string>{"40 vehicle on-mount", "40 vehicle on-mount", "41 vehicle dismount"}));
  // On foot again the shore's wall holds.
  hero_motion()[0].xgo = 20;
  tick();
  EXPECT_EQ(hero_trail_pos(0).x, 240);
}

}  // namespace
