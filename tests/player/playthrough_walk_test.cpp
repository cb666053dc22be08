// The program MVL_PLAYER_PROGRAM walking the test game's party headless from
// a key recording: east to a wall, down onto the door to map 1, a step there
// and back through its door, over the harm tile and into the foes' patch.
// Runs of the same recording cut after so many frames show each stage in
// the state dump (and two of them in pictures, golden/); games made wrong on
// purpose play the same recording and say what is wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/fixtures.h"
#include "play_test_util.h"
#include "playthrough_checks.h"

namespace {

using playtest::Before;
using playtest::contains;
using playtest::expect_golden;
using playtest::expect_left_clean;
using playtest::log_of;
using playtest::PlayFolder;
using playtest::read_dump;
using playtest::RunResult;
using playtest::take;

constexpr int kEnter = 28, kRight = 77, kLeft = 75, kDown = 80;

using playtest::Hold;
using playtest::recording;


// Enter on the title screen at tick 6, as in the first play-through, then:
// 1. Right for three tiles, to the wall east of (7, 8);
// 2. Right again, which the wall refuses;
// 3. Down onto the door (7, 9), to map 1's door 1 (9, 6);
// 4. Right and Left there, back onto the door and so to map 0;
// 5. Left onto the harm tile (6, 9);
// 6. Left into the foes' patch, rank 1 onto the harm tile.
// A step takes 5 ticks at speed 4; each door wants time for its fades.
const std::vector<Hold> kWalk = {{6, kEnter, 1},  {8, kRight, 15}, {26, kRight, 3}, {32, kDown, 3},
                                 {80, kRight, 3}, {90, kLeft, 3},  {140, kLeft, 3}, {150, kLeft, 3}};
constexpr int kWalkEnd = 170;

// Frames after which the cut runs end (measured: the title screen takes the
// first frames, a door's fades a few): after step 2, on the first frame on
// map 1, once map 1's song plays, and after step 5.
constexpr int kAfterStep2 = 24, kArrivedOnMap1 = 32, kMap1SongPlays = 40, kAfterStep5 = 140;

class PlaythroughWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(t.build(playtest::before_boxes()), "");
    keys = t.keys("keys.mvlkeys", recording(kWalk, kWalkEnd));
    before = take(t);
  }
  // One run of the recording, cut after `frames` (0: to its end); its dump.
  std::map<std::string, std::string> play(int frames, const std::string& shot = "") {
    std::vector<std::string> args = {"-headless", "-runfast", "-replayinput", keys, "-endafter",
                                     std::to_string(frames > 0 ? frames : 1000), "-statedump", t.file("dump.txt")};
    if (!shot.empty()) args.insert(args.end(), {"-finalshot", t.file(shot)});
    args.push_back(t.rpg());
    RunResult r = t.run(args);
    EXPECT_EQ(r.status, 0) << r.all() << log_of(t);
    said = r.all() + log_of(t);
    return read_dump(t.file("dump.txt"));
  }
  PlayFolder t;
  std::string keys;
  Before before;
  std::string said;
};

TEST_F(PlaythroughWalk, ThePartyWalksToTheWallInALine) {
  auto dump = play(kAfterStep2, "walk_map0.png");
  EXPECT_EQ(dump["map"], "0");
  EXPECT_EQ(dump["rank 0 tile"], "7,8");
  EXPECT_EQ(dump["leader_xgo"], "0");
  EXPECT_EQ(dump["leader_facing"], "1");
  // Ranks 1-3, the heroes the map's autorun script added, trail by a tile each.
  const char* tiles[] = {"6,8", "5,8", "4,8"};
  for (int r = 1; r <= 3; r++) {
    const std::string rank = "rank " + std::to_string(r);
    EXPECT_EQ(dump[rank + " slot"], std::to_string(r));
    EXPECT_EQ(dump[rank + " entry"], std::to_string(5 * r));
    EXPECT_EQ(dump[rank + " tile"], tiles[r - 1]);
  }
  EXPECT_EQ(dump["camera"], "0,70");
  EXPECT_EQ(dump["tags on"], "5 6");
  expect_golden(t.file("walk_map0.png"), "walk_map0");
  expect_left_clean(t, before, {"keys.mvlkeys", "walk_map0.png", "dump.txt"});
}

TEST_F(PlaythroughWalk, TheDoorLeadsToMap1AndItsSong) {
  auto dump = play(kArrivedOnMap1, "arrive_map1.png");
  EXPECT_EQ(dump["map"], "1");
  for (int r = 0; r <= 3; r++) EXPECT_EQ(dump["rank " + std::to_string(r) + " tile"], "9,6") << r;
  EXPECT_EQ(dump["camera"], "30,30");
  EXPECT_EQ(dump["leader_zones"], "2");
  // Map 1's song (word 1 = 2) is queued to start two ticks after the arrival.
  const std::string delayed = dump["delayed_song"];
  EXPECT_TRUE(delayed == "1,2" || delayed == "1,1") << delayed;
  expect_golden(t.file("arrive_map1.png"), "arrive_map1");
  dump = play(kMap1SongPlays);
  EXPECT_EQ(dump["map"], "1");
  EXPECT_EQ(dump["current_song"], "1");
  EXPECT_EQ(dump.count("delayed_song"), 0u);
  expect_left_clean(t, before, {"keys.mvlkeys", "arrive_map1.png", "dump.txt"});
}

TEST_F(PlaythroughWalk, BackOnMap0TheSavedStateTheHarmTileAndTheFoes) {
  auto step5 = play(kAfterStep5);
  auto end = play(0);
  EXPECT_EQ(end["map"], "0");
  EXPECT_EQ(end["rank 0 tile"], "5,9");
  EXPECT_EQ(end["rank 1 tile"], "6,9");
  // The autorun script's second arrival read the tile and the pass bits it
  // wrote on the first back from map 0's saved state.
  EXPECT_EQ(end["global 20"], "7");
  EXPECT_EQ(end["global 21"], "15");
  // Leaving map 0 saved its tiles, pass and zone maps (word 18) and its NPCs
  // (word 17), never its map record.
  EXPECT_EQ(end["tmpfile map0_t.tmp"], "611");
  EXPECT_EQ(end["tmpfile map0_p.tmp"], "311");
  for (const char* kept : {"tmpfile map0_z.tmp", "tmpfile map0_n.tmp", "tmpfile map0_l.reld.tmp"})
    EXPECT_EQ(end.count(kept), 1u) << kept;
  EXPECT_EQ(end.count("tmpfile map0_map.tmp"), 0u);
  EXPECT_EQ(end.count("tmpfile map1_t.tmp"), 0u) << "map 1 keeps nothing (word 18 = 0)";
  EXPECT_EQ(end["tags on"], "5 6");
  EXPECT_EQ(end["current_song"], "0");
  // HP cur/max: the harm tile (word 9 = 7) hurt the leader on step 5 and
  // rank 1 on step 6, nobody else.
  auto hp = [](const std::string& text) {
    const std::size_t slash = text.find('/');
    return std::make_pair(std::atoi(text.substr(0, slash).c_str()), std::atoi(text.substr(slash + 1).c_str()));
  };
  for (int s = 0; s <= 3; s++) {
    const std::string key = "slot " + std::to_string(s) + " hp";
    ASSERT_FALSE(step5[key].empty()) << key;
    const auto [cur5, max5] = hp(step5[key]);
    const auto [cur, max] = hp(end[key]);
    EXPECT_EQ(cur5, max5 - (s == 0 ? 7 : 0)) << key;
    EXPECT_EQ(cur, max - (s <= 1 ? 7 : 0)) << key;
  }
  // Step 6 entered the foes' patch (frequency 20) without a battle.
  EXPECT_EQ(std::atoi(end["battle_countdown"].c_str()), std::atoi(step5["battle_countdown"].c_str()) - 20);
  EXPECT_FALSE(contains(said, "battle")) << said;
  expect_left_clean(t, before, {"keys.mvlkeys", "dump.txt"});
}

// Games made wrong: each plays the whole recording to its end with status
// 0 and says what is wrong in its log.
struct WrongGame {
  const char* name;
  std::vector<std::string> options;  // the builder's
  std::vector<std::string> says;
  std::vector<std::pair<std::string, std::string>> dump;
};
void PrintTo(const WrongGame& c, std::ostream* os) { *os << c.name; }

class PlaythroughWalkWrong : public ::testing::TestWithParam<WrongGame> {};

TEST_P(PlaythroughWalkWrong, PlaysOnAndSaysSo) {
  const WrongGame& c = GetParam();
  PlayFolder t;
  ASSERT_EQ(t.build(playtest::before_boxes(c.options)), "");
  const std::string keys = t.keys("keys.mvlkeys", recording(kWalk, kWalkEnd));
  const Before before = take(t);
  RunResult r = t.run({"-headless", "-runfast", "-replayinput", keys, "-endafter", "1000", "-statedump",
                       t.file("dump.txt"), t.rpg()});
  const std::string said = r.all() + log_of(t);
  EXPECT_EQ(r.status, 0) << said;
  for (const std::string& text : c.says) EXPECT_TRUE(contains(said, text)) << "never said: " << text << "\n" << said;
  auto dump = read_dump(t.file("dump.txt"));
  EXPECT_EQ(dump["new_game"], "1");
  for (const auto& [key, value] : c.dump) EXPECT_EQ(dump[key], value) << key;
  expect_left_clean(t, before, {"keys.mvlkeys", "dump.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Player, PlaythroughWalkWrong,
    ::testing::Values(
        // Map 0's door 0 given a link (link 0: from door 0 to map 9) in a
        // game of one map: the party stays on map 0 and walks on.
        WrongGame{"LinkToAMissingMap",
                  {"--maps", "1", "--set-word", ".d00:b7=0", "--set-word", ".d00:b807=9"},
                  {"Door 0 of map 0 leads to map 9, which does not exist"},
                  {{"map", "0"}, {"rank 0 tile", "5,9"}}},
        WrongGame{"NoFoeMap", {"--omit", "demo.e00"}, {"map 0 foemap is missing!"}, {{"map", "0"}}},
        // A map without zones has none, and says nothing.
        WrongGame{"NoZoneMap", {"--omit", "demo.z00"}, {}, {{"map", "0"}}},
        WrongGame{"NoDoorLinks", {"--omit", "demo.d00"}, {"couldn't load ", "/demo.d00"}, {{"map", "0"}}},
        // The walkabouts' layer word far above the layers is clamped.
        WrongGame{"WalkaboutLayerFarAbove", {"--set-word", "demo.map:31=9999"}, {}, {}},
        // An edge mode and a layering word no editor writes.
        WrongGame{"UnknownEdgeAndLayering", {"--set-word", "demo.map:5=7", "--set-word", "demo.map:16=7"}, {}, {}}),
    [](const ::testing::TestParamInfo<WrongGame>& p) { return std::string(p.param.name); });

}  // namespace
