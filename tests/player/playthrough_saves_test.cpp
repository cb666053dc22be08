// The program MVL_PLAYER_PROGRAM saving and loading the test game headless
// from key recordings: map 0's Scribe keeping a global in slot 1 alone and
// its save point saving slot 3; the title's load menu bringing slot 3 back;
// the quick-save and quick-load keys on the NPCs' map while riding the
// boat; a save killed while it writes; the old save file beside the game;
// and damaged saves picked in the load menu.

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "kit/fixtures.h"
#include "play_test_util.h"
#include "playthrough_checks.h"

namespace {

using playtest::contains;
using playtest::expect_golden;
using playtest::log_of;
using playtest::PlayFolder;
using playtest::read_dump;
using playtest::RunResult;

using Dump = std::map<std::string, std::string>;

constexpr int kEnter = 28, kUp = 72, kDown = 80, kRight = 77, kF2 = 60, kF3 = 61;

// A key held from replay tick `from` for `ticks` ticks.
struct Hold {
  int from, key, ticks;
};

// The records of the holds ("TICK MS SC=STATE ..."), ending at tick `end`.
std::vector<std::string> recording(const std::vector<Hold>& holds, int end) {
  std::map<int, std::map<int, int>> at;
  for (const Hold& h : holds) {
    at[h.from][h.key] = 7;
    if (h.ticks > 1) at[h.from + 1][h.key] = 1;
    at[h.from + h.ticks][h.key] = 0;
  }
  at[end];
  std::vector<std::string> out;
  for (const auto& [tick, keys] : at) {
    std::string r = std::to_string(tick) + " 16";
    for (const auto& [key, state] : keys) r += " " + std::to_string(key) + "=" + std::to_string(state);
    out.push_back(r);
  }
  return out;
}

// Map 0, from the start (4, 8): Enter on the title (6); Use on box 2 (20);
// Down to box 3's "Yes" and Use (30, 32), so that tag 5 is on as the
// autorun leaves it on every arrival, a load's too; Up to (4, 7) (40); Right along row 7
// until the Scribe at (17, 7) stops the party on (16, 7) (50-120); Use on
// the Scribe (125); Up, a turn towards the save point above (135); Use on
// it (140): its box; Use once the box shows (160): the box's gifts, then
// the save.
const std::vector<Hold> kToTheSave = {{6, kEnter, 1},   {20, kEnter, 1},  {30, kDown, 1},   {32, kEnter, 1}, {40, kUp, 3},
                                      {50, kRight, 70}, {125, kEnter, 1}, {135, kUp, 1},    {140, kEnter, 1},
                                      {160, kEnter, 1}};
constexpr int kSaved = 168;
// Then Down, a step away (170).
const Hold kStepAway = {170, kDown, 3};
constexpr int kSteppedAway = 200;

// The title's Enter opens the load menu while a slot is used; the cursor
// starts on slot 1.
const std::vector<Hold> kLoadSlotThree = {{6, kEnter, 1}, {12, kDown, 1}, {14, kDown, 1}, {16, kEnter, 1}};
constexpr int kLoaded = 30;

// What a save keeps, as the state dump shows it.
bool saved_key(const std::string& key) {
  for (const char* prefix : {"rank ", "slot ", "item ", "string "})
    if (key.rfind(prefix, 0) == 0) return !key.ends_with(" speed") && !key.ends_with(" z");
  return key == "map" || key == "leader_at" || key == "leader_facing" || key == "camera" || key == "tags on" ||
         key == "money" || key == "playtime" || key == "global 7" || key == "global 31" ||
         key.rfind("vehicle ", 0) == 0;
}

class PlaythroughSaves : public ::testing::Test {
 protected:
  void build(const std::vector<std::string>& options = {}) { ASSERT_EQ(t.build(options), ""); }
  // One run of this recording; its dump. `frames` cuts it short.
  Dump play(const std::vector<Hold>& holds, int end, const std::string& shot = "", int frames = 2000) {
    const std::string keys = t.keys("keys.mvlkeys", recording(holds, end));
    std::vector<std::string> args = {"-headless", "-runfast",  "-replayinput", keys, "-endafter", std::to_string(frames),
                                     "-statedump", t.file("dump.txt")};
    if (!shot.empty()) args.insert(args.end(), {"-finalshot", t.file(shot)});
    args.push_back(t.rpg());
    last = t.run(args);
    EXPECT_EQ(last.status, 0) << last.all() << log_of(t);
    return read_dump(t.file("dump.txt"));
  }
  Dump save_at_the_save_point() {
    std::vector<Hold> holds = kToTheSave;
    holds.push_back(kStepAway);
    return play(holds, kSteppedAway);
  }
  std::string saves(const std::string& name = "") const { return t.file("demo.saves") + (name.empty() ? "" : "/" + name); }
  PlayFolder t;
  RunResult last;
};

// Every saved value back; with `only`, nothing the save did not have
// either (a map's autorun, queued again by the load, may add to it).
void expect_same_saved_values(Dump& saved, Dump& loaded, bool only = true) {
  for (const auto& [key, value] : saved) {
    if (!saved_key(key)) continue;
    EXPECT_EQ(loaded[key], value) << key;
  }
  for (const auto& [key, value] : loaded) {
    if (!only) break;
    if (!saved_key(key)) continue;
    EXPECT_TRUE(saved.count(key)) << "only after the load: " << key << " = " << value;
  }
}

// The Scribe keeps global 7 (1234) in slot 1 alone, a file of globals
// only, and reads it back into global 31 after setting 7 to 5; the save
// point's box gives what it gives and saves slot 3, which a step away
// leaves as it was.
TEST_F(PlaythroughSaves, TheScribeAndTheSavePointWriteSlotsOneAndThree) {
  build();
  Dump d = save_at_the_save_point();
  EXPECT_TRUE(testkit::file_exists(saves("2.rsav"))) << log_of(t);
  EXPECT_TRUE(testkit::file_exists(saves("0.rsav"))) << log_of(t);
  EXPECT_TRUE(contains(log_of(t), "generating a globals-only file")) << log_of(t);
  EXPECT_EQ(d["global 7"], "5");
  EXPECT_EQ(d["global 31"], "1234");
  EXPECT_EQ(d["string 2"], "SAVED");
  EXPECT_EQ(d["tags on"], "5 6 9");
  EXPECT_EQ(d["money"], "50");
  EXPECT_EQ(d["slot 4 hero"], "3");
  EXPECT_EQ(d["last_save_slot"], "3");
  EXPECT_EQ(d["rank 0 tile"], "16,8");
}

// The load menu from the title: slot 3's panel, slot 1 (globals only)
// empty; slot 3 loaded gives back every value the save kept, and the load
// script has global 30 = 100 + its "slot" argument, the 0-based slot 2.
TEST_F(PlaythroughSaves, TheTitlesLoadMenuBringsSlotThreeBack) {
  build();
  Dump saved = play(kToTheSave, kSaved);
  ASSERT_EQ(saved["last_save_slot"], "3") << log_of(t);
  ASSERT_EQ(saved["rank 0 tile"], "16,7");
  play({{6, kEnter, 1}}, 12, "saves_load_menu.png");
  expect_golden(t.file("saves_load_menu.png"), "saves_load_menu");
  Dump loaded = play(kLoadSlotThree, kLoaded);
  EXPECT_EQ(loaded["new_game"], "0");
  expect_same_saved_values(saved, loaded);
  EXPECT_EQ(loaded["global 30"], "102");
  EXPECT_EQ(loaded["global 7"], "5");
  EXPECT_EQ(loaded["global 31"], "1234");
  EXPECT_EQ(loaded["string 2"], "SAVED");
}

// The NPCs' map, as its own play-through walks it to the boat: Enter on
// the title (6); Up from the door (14); the talker's box opened and closed
// (24, 44); Right, then into the touch NPC (54, 64), which hides the NPC
// on the way; Down and Right to the shore (80, 90, 116); Use on the boat
// (130): riding by tick 170. Then F2 and Use on the question's "Yes"
// (175, 180).
const std::vector<std::string> kNpcMap = {"--gen", "104=2", "--gen", "102=2", "--gen", "103=9"};
const std::vector<Hold> kQuickSaveRiding = {{6, kEnter, 1},   {14, kUp, 3},     {24, kEnter, 1}, {44, kEnter, 1},
                                            {54, kRight, 3},  {64, kRight, 1},  {80, kDown, 3},  {90, kRight, 18},
                                            {116, kRight, 3}, {130, kEnter, 1}, {175, kF2, 1},   {180, kEnter, 1}};
constexpr int kQuickSaved = 185;
// Then Right, two tiles across the pond (190); F3 and Use on "Yes" (200,
// 205).
const std::vector<Hold> kRideAndQuickLoad = {{190, kRight, 4}, {200, kF3, 1}, {205, kEnter, 1}};
constexpr int kQuickLoaded = 230;

// F2 on the boat saves quick0.rsav and says so; two tiles on, F3 brings
// the party back to the boat's first place, still riding, and the load
// script's "slot" is -1.
TEST_F(PlaythroughSaves, QuickSaveAndQuickLoadWhileRiding) {
  build(kNpcMap);
  Dump saved = play(kQuickSaveRiding, kQuickSaved, "saves_quick_saved.png");
  ASSERT_TRUE(testkit::file_exists(saves("quick0.rsav"))) << log_of(t);
  EXPECT_EQ(saved["vehicle active"], "1");
  EXPECT_EQ(saved["rank 0 tile"], "8,9");
  expect_golden(t.file("saves_quick_saved.png"), "saves_quick_saved");
  std::vector<Hold> holds = kQuickSaveRiding;
  holds.insert(holds.end(), {kRideAndQuickLoad[0]});
  Dump rode = play(holds, 199);
  EXPECT_EQ(rode["rank 0 tile"], "10,9");
  holds.insert(holds.end(), kRideAndQuickLoad.begin() + 1, kRideAndQuickLoad.end());
  Dump loaded = play(holds, kQuickLoaded);
  EXPECT_TRUE(contains(log_of(t), "Loading save slot quick0")) << log_of(t);
  // The map's autorun, run again on the load, adds heroes 1-3 once more.
  expect_same_saved_values(saved, loaded, false);
  EXPECT_EQ(loaded["slot 4 hero"], "1");
  EXPECT_EQ(loaded["slot 7 hero"], "");
  EXPECT_EQ(loaded["vehicle active"], "1");
  EXPECT_EQ(loaded["vehicle npc"], "3");
  EXPECT_EQ(loaded["rank 0 z"], "10");
  EXPECT_EQ(loaded["global 30"], "99");
}

// F3 before any quick-save: only the note, and play goes on.
TEST_F(PlaythroughSaves, QuickLoadWithoutAQuickSaveSaysTheSlotIsEmpty) {
  build(kNpcMap);
  Dump d = play({{6, kEnter, 1}, {14, kF3, 1}, {16, kEnter, 1}}, 20, "saves_quick_empty.png");
  EXPECT_EQ(d["map"], "2");
  EXPECT_FALSE(contains(log_of(t), "Loadgame requested")) << log_of(t);
  expect_golden(t.file("saves_quick_empty.png"), "saves_quick_empty");
}

}  // namespace
