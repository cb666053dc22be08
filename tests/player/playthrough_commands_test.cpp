// The program MVL_PLAYER_PROGRAM playing the test game's command corner
// headless from key recordings: the Guide on map 0, whose script walks the
// leader, gives herbs, writes a tile and its pass bits, moves the camera and
// saves slot 2; slot 2 loaded in a new run; and each of the small scripts of
// the command families run as the new-game script.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/fixtures.h"
#include "play_test_util.h"
#include "playthrough_checks.h"

namespace {

using playtest::contains;
using playtest::expect_golden;
using playtest::Hold;
using playtest::log_of;
using playtest::PlayFolder;
using playtest::read_dump;
using playtest::recording;
using playtest::RunResult;

using Dump = std::map<std::string, std::string>;

constexpr int kEnter = 28, kUp = 72, kDown = 80, kLeft = 75;

// Map 0, from the start (4, 8): Enter on the title (6); Use on box 2 (20);
// Down to box 3's "Yes" and Use (30, 32); Left to (3, 8) (40); Up to (3, 7),
// below the Guide (50); Use on the Guide (56). Its script walks the leader
// two tiles east, to (5, 7), while the NPC by the start is out of the way.
const std::vector<Hold> kToTheGuide = {{6, kEnter, 1},  {20, kEnter, 1}, {30, kDown, 1},
                                       {32, kEnter, 1}, {40, kLeft, 3},  {50, kUp, 3},
                                       {56, kEnter, 1}};
// 60 ticks on.
constexpr int kGuideDone = 116;
// Then Down, a step, on which the each-step script reads the tile back.
const Hold kStepDown = {120, kDown, 3};
constexpr int kStepped = 130;
// The title's Enter opens the load menu on slot 1; Down to slot 2 and Use.
const std::vector<Hold> kLoadSlotTwo = {{6, kEnter, 1}, {12, kDown, 1}, {14, kEnter, 1}};
constexpr int kLoaded = 30;

// The script that reads the tile and pass bits at (10, 3) into globals 62
// and 63, as the game's each-step script (general word 216) and its load
// script (general word 57).
const std::vector<std::string> kReadback = {"--gen", "216=19", "--gen", "57=19"};

class PlaythroughCommands : public ::testing::Test {
 protected:
  void build(const std::vector<std::string>& options) { ASSERT_EQ(t.build(playtest::before_keeper(options)), ""); }
  // One run of this recording to its end; its dump.
  Dump play(const std::vector<Hold>& holds, int end, const std::string& shot = "") {
    const std::string keys = t.keys("keys.mvlkeys", recording(holds, end));
    std::vector<std::string> args = {"-headless", "-runfast", "-replayinput", keys,
                                     "-endafter", "2000",     "-statedump",   t.file("dump.txt")};
    if (!shot.empty()) args.insert(args.end(), {"-finalshot", t.file(shot)});
    args.push_back(t.rpg());
    RunResult r = t.run(args);
    EXPECT_EQ(r.status, 0) << r.all() << log_of(t);
    EXPECT_FALSE(contains(log_of(t), "Scripterr")) << log_of(t);
    return read_dump(t.file("dump.txt"));
  }
  std::string saves(const std::string& name) const { return t.file("demo.saves") + "/" + name; }
  PlayFolder t;
};

// The Guide's script to its end: the leader two tiles east facing east, 3
// herbs (item 3), the camera on (10, 3) as far as the map allows (its
// x 10 x 20 - 150, its y held at the top), slot 2 saved (the file 1.rsav)
// and read back as the last save slot, the player's control given back. A
// step later the each-step script finds tile 7 and pass bits 15 at (10, 3).
TEST_F(PlaythroughCommands, TheGuidesScriptRunsToItsEnd) {
  build(kReadback);
  Dump d = play(kToTheGuide, kGuideDone, "commands_guide.png");
  EXPECT_EQ(d["rank 0 tile"], "5,7");
  EXPECT_EQ(d["leader_facing"], "1");
  EXPECT_EQ(d["item 0"], "3x3");
  EXPECT_EQ(d["item 1"], "");
  EXPECT_EQ(d["camera"], "50,0");
  EXPECT_EQ(d["global 60"], "3");
  EXPECT_EQ(d["global 61"], "2");
  EXPECT_EQ(d["last_save_slot"], "2");
  EXPECT_TRUE(testkit::file_exists(saves("1.rsav"))) << log_of(t);
  EXPECT_EQ(d["suspend"], "0");
  EXPECT_EQ(d["scripts_running"], "0");
  expect_golden(t.file("commands_guide.png"), "commands_guide");

  // Again from a new game: without the save the title's Enter starts one.
  std::error_code ec;
  std::filesystem::remove_all(t.file("demo.saves"), ec);
  std::vector<Hold> holds = kToTheGuide;
  holds.push_back(kStepDown);
  Dump stepped = play(holds, kStepped);
  EXPECT_EQ(stepped["rank 0 tile"], "5,8");
  EXPECT_EQ(stepped["global 62"], "7");
  EXPECT_EQ(stepped["global 63"], "15");
}

// Slot 2 loaded in a new run brings back the leader's place and facing, the
// herbs and the globals the save held (61 was set after it). A save keeps
// no tile changes: the load script finds the map's own tile (3) and no pass
// bits at (10, 3).
TEST_F(PlaythroughCommands, LoadingSlotTwoBringsThePartyBack) {
  build(kReadback);
  Dump saved = play(kToTheGuide, kGuideDone);
  ASSERT_EQ(saved["global 61"], "2") << log_of(t);
  Dump d = play(kLoadSlotTwo, kLoaded);
  EXPECT_EQ(d["new_game"], "0");
  EXPECT_EQ(d["map"], "0");
  EXPECT_EQ(d["rank 0 tile"], "5,7");
  EXPECT_EQ(d["leader_facing"], "1");
  EXPECT_EQ(d["item 0"], "3x3");
  EXPECT_EQ(d["global 7"], "1234");
  EXPECT_EQ(d["global 60"], "3");
  EXPECT_EQ(d["global 61"], "");
  EXPECT_EQ(d["last_save_slot"], "2");
  EXPECT_EQ(d["global 62"], "3");
  EXPECT_EQ(d["global 63"], "");
}

// A command family's script as the new-game script (general word 41), and
// what the dump shows once it has run (the camera's pan takes 100 ticks).
struct Family {
  const char* name;
  int script;
  std::vector<std::pair<std::string, std::string>> dump;
};
void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

const std::vector<Family> kFamilies = {
    // settag of tags 0 and 1 is silent and changes nothing: tag 1 still
    // reads off (1 + checktag(1)).
    {"Control", 12, {{"global 70", "1"}, {"tags on", "5 6"}}},
    // walkhero(0, 1, 2) from the start (4, 8).
    {"Party", 13, {{"rank 0 tile", "6,8"}, {"leader_facing", "1"}}},
    // 15 herbs of limit 10 into an empty inventory.
    {"Items", 14, {{"item 0", "3x10"}, {"item 1", "3x5"}, {"item 2", ""}, {"global 70", "15"}}},
    // createnpc(0, 3, 4, -3) in the last free slot, facing left.
    {"Npcs", 15, {{"global 70", "-300"}, {"global 71", "3"}, {"npc 299 id", "1"}}},
    // writegmap(20, 5) stores nothing and readgmap(20) reads 0.
    {"Maps", 16, {{"global 70", "1"}}},
    // Hero 0's Aim maximum set to 50 moves its base from 10 with it.
    {"Heroes", 17,
     {{"global 70", "50"}, {"global 71", "50"}, {"slot 0 stats", "63/63 11/11 13/13 10/50 8/8 6/6 8/8 8/8 10/10 0/0 1/1 1/1"},
      {"slot 0 base", "63 11 13 50 8 6 8 8 10 0 1 1"}, {"slot 0 level", "1"}}},
    // pancamera(0, 5, 0): step 1, up from (0, 70) and held at the top; the
    // wait then ends.
    {"Camera", 18, {{"camera", "0,0"}, {"global 70", "1"}}},
};

class PlaythroughCommandFamilies : public ::testing::TestWithParam<Family> {};

TEST_P(PlaythroughCommandFamilies, ItsScriptRuns) {
  const Family& f = GetParam();
  PlayFolder t;
  ASSERT_EQ(t.build({"--gen", "41=" + std::to_string(f.script)}), "");
  const std::string keys = t.keys("keys.mvlkeys", recording({{6, kEnter, 1}}, 140));
  RunResult r = t.run({"-headless", "-runfast", "-replayinput", keys, "-endafter", "2000", "-statedump",
                       t.file("dump.txt"), t.rpg()});
  EXPECT_EQ(r.status, 0) << r.all() << log_of(t);
  EXPECT_FALSE(contains(log_of(t), "Scripterr")) << log_of(t);
  Dump d = read_dump(t.file("dump.txt"));
  EXPECT_EQ(d["new_game"], "1");
  EXPECT_EQ(d["scripts_running"], "0");
  for (const auto& [key, want] : f.dump) EXPECT_EQ(d[key], want) << key;
}

INSTANTIATE_TEST_SUITE_P(Player, PlaythroughCommandFamilies, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& p) { return std::string(p.param.name); });

}  // namespace
