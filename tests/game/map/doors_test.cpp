// Doors on the test game of two maps: which link a door takes under its tag
// conditions, doors not in use, another map's doors read from the game's
// lump, the out-of-range lookup, a link to a map the game does not have,
// and what using a door does to the party, the map and the battle count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/messages.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/map/doors.h"
#include "game/map/map_data.h"
#include "game/map/map_test_util.h"
#include "game/world_seams.h"
#include "gamedata/general.h"
#include "gamedata/maplumps.h"
#include "gamedata/session.h"

namespace {

using maptest::MapScope;

// Kept outside the fixture so that the plain function installed as a seam can reach it; the Doors
// constructor sets it back to 0.
std::int32_t g_dismounts = 0;
void count_dismount() { g_dismounts++; }

struct Doors : MapScope {
  Doors() {
    g_dismounts = 0;
    // Copies the current seams and replaces one, so the others stay as they were.
    WorldSeams seams = world_seams();
    seams.dismount_at_once = count_dismount;
    set_world_seams(seams);
  }
  // Counts error lines that contain the text. Messages of other levels are ignored, so a test can
  // ask for exactly one report.
  std::int32_t errors(const std::string& text) const {
    std::int32_t n = 0;
    for (const auto& m : sink.messages()) n += m.level == ErrorLevel::ErrorLine && m.text.find(text) != std::string::npos;
    return n;
  }
};

// A positive condition wants its tag set and a negative one wants it clear. Tag 1 counts as clear
// even when other tags are set, so 1 fails and -1 holds. Numbers above max_tag_number() continue
// into the one-time bits: max + 1 + 5 reads one-time bit 5, not tag 5.
TEST(DoorLinks, ALinkIsTakenWhenBothConditionsHoldAndConditionZeroHolds) {
  Doors s;
  const std::int32_t onetime_five = max_tag_number() + 1 + 5;
  const struct {
    std::int32_t tag_a, tag_b;
    bool tag5, onetime5, taken;
  } rows[] = {
      {0, 0, false, false, true},
      {1, 0, true, true, false},
      {-1, 0, false, false, true},
      {0, 1, true, true, false},
      {5, 0, true, false, true},
      {5, 0, false, true, false},
      {-5, 0, false, false, true},
      {-5, 0, true, false, false},
      {0, -5, true, false, false},
      {5, -5, true, false, false},
      {5, -1, true, false, true},
      {onetime_five, 0, false, true, true},
      {onetime_five, 0, true, false, false},
      {-onetime_five, 5, true, false, true},
  };
  Door door{3, 4, true};
  for (const auto& row : rows) {
    setbit(tags(), 0, 5, row.tag5 ? 1 : 0);
    setbit(onetime(), 0, 5, row.onetime5 ? 1 : 0);
    MapDoorLinks links{};
    // A zeroed link would read as leaving from door 0, so unused entries are marked with -1.
    for (DoorLink& l : links) l.from_door = -1;
    links[7] = DoorLink{2, 1, 1, row.tag_a, row.tag_b};
    EXPECT_EQ(find_door_link(2, door, links), row.taken ? 7 : -1)
        << row.tag_a << ", " << row.tag_b << " tag 5 " << row.tag5 << " one-time 5 " << row.onetime5;
  }
}

// With tag 5 set, link 0 fails because it wants the tag clear, link 1 belongs to door 3, and link
// 2 qualifies. Link 199 would also qualify but comes later in the table.
TEST(DoorLinks, TheFirstQualifyingLinkWinsAndADoorNotInUseHasNone) {
  Doors s;
  setbit(tags(), 0, 5, 1);
  MapDoorLinks links{};
  for (DoorLink& l : links) l.from_door = -1;
  links[0] = DoorLink{4, 0, 1, -5, 0};  // fails
  links[1] = DoorLink{3, 0, 1, 0, 0};   // another door
  links[2] = DoorLink{4, 2, 1, 5, 0};
  links[199] = DoorLink{4, 3, 1, 0, 0};
  Door door{1, 1, true};
  EXPECT_EQ(find_door_link(4, door, links), 2);
  // The links are unchanged here; the door's own flag alone is enough to give -1.
  door.in_use = false;
  EXPECT_EQ(find_door_link(4, door, links), -1);
}

// Doors 0, 1 and 2 share a tile. Door 0 is skipped as not in use, and door 1 wins over door 2 by
// its lower index.
TEST(DoorFinding, OnlyDoorsInUseAreFoundOnTheirTile) {
  Doors s;
  map_doors()[0] = Door{5, 6, false};
  map_doors()[1] = Door{5, 6, true};
  map_doors()[2] = Door{5, 6, true};
  EXPECT_EQ(find_door_at(XYPair{5, 6}), 1);
  EXPECT_EQ(find_door_at(XYPair{6, 5}), -1);
  map_doors()[1].in_use = false;
  map_doors()[2].in_use = false;
  EXPECT_EQ(find_door_at(XYPair{5, 6}), -1);
}

TEST(DoorLookup, TheCurrentMapsDoorsComeFromMemoryAnotherMapsFromTheLump) {
  Doors s;
  // Holds the highest map number, so the game has maps 0 and 1.
  gen()[0] = 1;
  // Map 0's lump has no doors while memory gets door 3 below, so a successful lookup on map 0 can
  // only have used memory. The links tell the maps apart: 8 comes from map 0 and 9 from map 1.
  s.set_doors(0, {});
  s.set_doors(1, {{3, 4, 5}});
  s.set_links(0, {{3, 8, 1, 0, 0}});
  s.set_links(1, {{3, 9, 0, 0, 0}});
  current_map() = 0;
  map_doors()[3] = Door{2, 2, true};
  DoorLink out;
  ASSERT_TRUE(door_lookup(out, 3, -1));
  EXPECT_EQ(out.to_door, 8);
  ASSERT_TRUE(door_lookup(out, 3, 1));
  EXPECT_EQ(out.to_door, 9);
  map_doors()[3].in_use = false;
  // Naming the current map by number reads memory just as -1 does, so the flag cleared there
  // counts.
  EXPECT_FALSE(door_lookup(out, 3, 0));
  // From map 1, map 0's door 3 is the lump's (not in use), whatever memory
  // holds.
  current_map() = 1;
  map_doors()[3] = Door{2, 2, true};
  ASSERT_TRUE(door_lookup(out, 3, -1));
  EXPECT_EQ(out.to_door, 9);
  EXPECT_FALSE(door_lookup(out, 3, 0));
}

TEST(DoorLookup, AnOutOfRangeDoorIsAnErrorLine) {
  Doors s;
  DoorLink out;
  EXPECT_FALSE(door_lookup(out, 100, -1));
  EXPECT_EQ(s.errors("Tried to lookup out-of-range door 100 on map 0"), 1);
  EXPECT_FALSE(door_lookup(out, -1, 1));
  EXPECT_EQ(s.errors("Tried to lookup out-of-range door -1 on map 1"), 1);
}

TEST(UseDoor, ALinkToAMapTheGameLacksIsReportedAndNothingMoves) {
  Doors s;
  gen()[0] = 1;
  s.set_doors(0, {{0, 7, 9}});
  s.set_links(0, {{0, 0, 9, 0, 0}});
  current_map() = 0;
  map_doors()[0] = Door{7, 9, true};
  // Pixel position of tile (7, 9), at 20 pixels a tile; it must be the same after the refused
  // door.
  cats()[0].x = 140;
  cats()[0].y = 180;
  use_door(0, false);
  EXPECT_EQ(s.errors("Door 0 of map 0 leads to map 9, which does not exist"), 1);
  EXPECT_EQ(current_map(), 0);
  EXPECT_EQ(last_map(), -1);  // never entered
  EXPECT_EQ(cats()[0].x, 140);
  EXPECT_EQ(cats()[0].y, 180);
  EXPECT_FALSE(same_map());
  // A destination door outside the 100 is refused the same way.
  s.set_links(0, {{0, 100, 1, 0, 0}});
  use_door(0, false);
  EXPECT_EQ(s.errors("Door 0 of map 0 leads to door 100 of map 1, which does not exist"), 1);
  EXPECT_EQ(current_map(), 0);
  EXPECT_EQ(last_map(), -1);
}

// Both destinations are door 2, at (3, 4) on map 1 and (3, 3) on map 0, so the landing tile shows
// which map's table was read. For map 1 the leader ends at pixel (60, 80).
TEST(UseDoor, TheLeaderLandsOnTheDestinationDoorAndOnlyAnotherMapDismounts) {
  const struct {
    std::int32_t to_map;
    std::int32_t dismounts;
  } rows[] = {{1, 1}, {0, 0}};
  for (const auto& row : rows) {
    Doors s;
    gen()[0] = 1;
    s.set_doors(0, {{0, 7, 9}, {2, 3, 3}});
    s.set_doors(1, {{2, 3, 4}});
    s.set_links(0, {{0, 2, row.to_map, 0, 0}});
    current_map() = 0;
    // use_door() takes the current map's doors from memory, so the lump's doors are loaded there
    // first.
    load_doors(game_lump("dox"), map_doors(), 0);
    // Emptied so that a pending fade afterwards must have come from use_door().
    play_state().queued_fade_in = QueuedFadeIn{};
    use_door(0, true);
    EXPECT_TRUE(play_state().queued_fade_in.pending);
    EXPECT_EQ(play_state().queued_fade_in.count, 1);
    EXPECT_EQ(play_state().queued_fade_in.mode, 0);
    EXPECT_EQ(current_map(), row.to_map);
    EXPECT_EQ(last_map(), row.to_map);
    EXPECT_EQ(g_dismounts, row.dismounts) << "to map " << row.to_map;
    EXPECT_FALSE(same_map());  // cleared by the entry
    const XYPair want = row.to_map == 1 ? XYPair{3, 4} : XYPair{3, 3};
    EXPECT_EQ(cats()[0].x, want.x * 20);
    EXPECT_EQ(cats()[0].y, want.y * 20);
    EXPECT_EQ(map_doors()[2].y, want.y);  // the destination's doors in memory
  }
}

TEST(UseDoor, TheBattleCountdownRestartsAround100) {
  Doors s;
  gen()[0] = 1;
  s.set_doors(0, {{0, 7, 9}});
  s.set_doors(1, {{1, 7, 9}});
  s.set_links(0, {{0, 1, 1, 0, 0}});
  s.set_links(1, {{1, 0, 0, 0, 0}});
  load_doors(game_lump("dox"), map_doors(), 0);
  // The two doors lead to each other, so the party goes back and forth and each seed gets a new
  // entry. The starting -5 lies outside 40 to 159, so a countdown that was not restarted would
  // fail.
  for (int seed = 1; seed <= 40; seed++) {
    seed_random(seed);
    play_state().random_battle_countdown = -5;
    use_door(current_map() == 0 ? 0 : 1, false);
    const std::int32_t n = play_state().random_battle_countdown;
    EXPECT_GE(n, 40) << seed;
    EXPECT_LE(n, 159) << seed;
  }
  EXPECT_EQ(last_map(), current_map());
}

TEST(CheckForDoor, TheLeadersTileUnlessAVehicleOrTheSuspendBitForbidsIt) {
  const struct {
    bool vehicle, vehicle_doors, suspended, used;
  } rows[] = {
      {false, false, false, true},
      {true, false, false, false},
      {true, true, false, true},
      {false, false, true, false},
  };
  for (const auto& row : rows) {
    Doors s;
    gen()[0] = 1;
    s.set_doors(0, {{0, 7, 9}});
    s.set_doors(1, {{1, 9, 6}});
    s.set_links(0, {{0, 1, 1, 0, 0}});
    current_map() = 0;
    load_doors(game_lump("dox"), map_doors(), 0);
    // Puts the leader on tile (7, 9), where door 0 stands.
    cats()[0].x = 140;
    cats()[0].y = 180;
    vehicle_state().active = row.vehicle;
    // Bit 3 of definition word 9 lets a vehicle use doors, and bit 10 of general word 44 suspends
    // them.
    vehicle_state().definition[9] = row.vehicle_doors ? 1 << 3 : 0;
    gen()[44] = row.suspended ? 1 << 10 : 0;
    check_for_door();
    EXPECT_EQ(current_map(), row.used ? 1 : 0) << row.vehicle << row.vehicle_doors << row.suspended;
    vehicle_state() = VehicleState{};
  }
}

// Validation has two stages. valid_map() checks the ids and fetches the door from memory or the
// lump, and valid_door() then checks that the fetched door is in use.
TEST(DoorValidation, ACommandsDoorComesFromMemoryOrTheLumpAndMustExist) {
  Doors s;
  gen()[0] = 1;
  s.set_doors(0, {});
  s.set_doors(1, {{3, 4, 5}});
  current_map() = 0;
  map_doors()[3] = Door{2, 2, true};
  Door d;
  ASSERT_TRUE(valid_map(d, 3, -1));
  EXPECT_TRUE(d.in_use);
  EXPECT_EQ(d.x, 2);
  ASSERT_TRUE(valid_map(d, 3, 0));
  EXPECT_TRUE(valid_door(d, 3));
  ASSERT_TRUE(valid_map(d, 3, 1));
  EXPECT_EQ(d.x, 4);
  EXPECT_EQ(d.y, 5);
  EXPECT_TRUE(valid_door(d, 3));
  // Door 4 is within the table but not in use, so it is fetched without a message and only
  // valid_door() reports it.
  ASSERT_TRUE(valid_map(d, 4, 1));
  EXPECT_TRUE(s.sink.empty());
  EXPECT_FALSE(valid_door(d, 4));
  EXPECT_FALSE(valid_door(d, -1));
  EXPECT_EQ(s.reported(5, "(no command): invalid (non-existent) door object id 4"), 1);
  // The shorter text matches both failures, for ids 4 and -1, while the one above matches only the
  // first.
  EXPECT_EQ(s.reported(5, "(no command): invalid (non-existent) door object"), 2);
  s.sink.clear();
  // Door ids outside the table are refused without a word; maps the game
  // lacks with one.
  EXPECT_FALSE(valid_map(d, 100, -1));
  EXPECT_FALSE(valid_map(d, -1, 0));
  EXPECT_FALSE(valid_map(d, 100, 1));
  EXPECT_TRUE(s.sink.empty());
  EXPECT_FALSE(valid_map(d, 0, 2));
  // Written as a subtraction because 2147483648 does not fit an int before its sign is applied.
  EXPECT_FALSE(valid_map(d, 0, -2147483647 - 1));
  EXPECT_EQ(s.sink.texts(), (std::vector<std::string>{"invalid map number 2", "invalid map number -2147483648"}));
}

}  // namespace
