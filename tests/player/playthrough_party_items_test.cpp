// The program MVL_PLAYER_PROGRAM playing the test game's party corner
// headless from one key recording: the boxes closed as in the menus
// play-through, the Keeper used from the start, then the item screen (the
// Herb on the leader twice, the Tome, the Key onto TRASH, AUTOSORT twice,
// DONE) and the equipment screen (the Sword, the Mail, "-REMOVE-"). Runs
// of the same recording cut after so many ticks show each stage in the
// state dump, four of them in pictures (golden/).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/fixtures.h"
#include "play_test_util.h"
#include "playthrough_checks.h"

namespace {

using playtest::expect_golden;
using playtest::Hold;
using playtest::PlayFolder;

constexpr int kEnter = 28, kEsc = 1, kUp = 72, kDown = 80, kLeft = 75, kRight = 77;

// Enter on the title (6); Use while box 2's lines appear (10) and once
// they show (20); Down to "Yes" and Use in box 3 (30, 32). Up faces the
// Keeper above the start (40); Use on it (44).
// The main menu (50), Use on Items (54). Down to the herbs in slot 0 (60),
// Use takes them up (64), Use again opens the picker (68), Use on the
// leader (74); the picker shows again and Use (80); Cancel (86).
// Down, Right twice to the Tome in slot 5 (92-96): Use, Use, Use on the
// leader (98-106), which learns Cure; a key closes the box (112).
// Left twice, Down to the Key in slot 6 (118-122), Use takes it up (124);
// Up twice, Right twice, Up to TRASH (126-134), Use there (136).
// Left to AUTOSORT, Use (142, 144), Use again (148); Left to DONE, Use
// (152, 154): back in the main menu on Items.
// Down three times to Equip and Use (160-166), Use on the leader in the
// chooser (172). Use on the weapon slot (178), Use on the Sword (184);
// Down to Armor1 and Use (190, 192), Use on the Mail (198); Down four times
// to "-REMOVE-" and Use (204-212).
// Each a key pressed on replay tick `from` and let go on the next.
const std::vector<std::pair<int, int>> kPresses = {
    {6, kEnter},   {10, kEnter},  {20, kEnter},  {30, kDown},   {32, kEnter},  {40, kUp},     {44, kEnter},
    {50, kEsc},    {54, kEnter},  {60, kDown},   {64, kEnter},  {68, kEnter},  {74, kEnter},  {80, kEnter},
    {86, kEsc},    {92, kDown},   {94, kRight},  {96, kRight},  {98, kEnter},  {102, kEnter}, {106, kEnter},
    {112, kEnter}, {118, kLeft},  {120, kLeft},  {122, kDown},  {124, kEnter}, {126, kUp},    {128, kUp},
    {130, kRight}, {132, kRight}, {134, kUp},    {136, kEnter}, {142, kLeft},  {144, kEnter}, {148, kEnter},
    {152, kLeft},  {154, kEnter}, {160, kDown},  {162, kDown},  {164, kDown},  {166, kEnter}, {172, kEnter},
    {178, kEnter}, {184, kEnter}, {190, kDown},  {192, kEnter}, {198, kEnter}, {204, kDown},  {206, kDown},
    {208, kDown},  {210, kDown},  {212, kEnter}};

// The recording of the presses before tick `last`, its last record there.
std::vector<std::string> recording(int last) {
  std::vector<Hold> holds;
  for (const auto& [at, key] : kPresses)
    if (at < last) holds.push_back({at, key, 1});
  return playtest::recording(holds, last);
}

// The leader's stats at level 1 with the Stick: current/maximum.
std::string stats(const std::string& hp, const std::string& atk = "13/13", const std::string& def = "8/8",
                  const std::string& speed = "10/10") {
  return hp + " 11/11 " + atk + " 10/10 " + def + " 6/6 8/8 8/8 " + speed + " 0/0 1/1 1/1";
}

struct Stage {
  const char* name;
  int last_tick;     // the recording cut after this tick
  const char* shot;  // the golden picture of the last frame, or null
  std::vector<std::pair<std::string, std::string>> dump;
};
void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

// The inventory's first seven slots, "" for an empty one.
using Bag = std::vector<std::string>;
const Bag kKept = {"3x1", "", "2x1", "3x1", "4x1", "", "6x1"};
const Bag kSorted = {"2x1", "3x1", "3x1", "4x1", "6x1", "", ""};
std::vector<std::pair<std::string, std::string>> with_bag(std::vector<std::pair<std::string, std::string>> dump,
                                                          const Bag& bag) {
  for (std::size_t i = 0; i < bag.size(); i++) dump.push_back({"item " + std::to_string(i), bag[i]});
  return dump;
}

const std::vector<Stage> kStages = {
    // Hero 4 joins the reserve, hero 2 is locked, the bag holds what the
    // screens use; slots 0 and 3 are 7 HP short, slot 1 has 7 MP over.
    {"TheKeepersScript", 48, nullptr,
     with_bag({{"slot 4 hero", "4"}, {"locked", "2"}, {"slot 0 stats", stats("56/63")},
               {"slot 3 stats", stats("56/63")}, {"slot 1 stats", "63/63 18/11 13/13 10/10 8/8 6/6 8/8 8/8 10/10 0/0 1/1 1/1"},
               {"slot 1 list 0", "6 7"}, {"slot 1 list 1", "6"}, {"slot 0 list 0", ""}, {"slot 0 equip", "0 -1 -1 -1 -1"},
               {"scripts_running", "0"}},
              {"3x3", "", "2x1", "3x1", "4x1", "5x1", "6x1"})},
    {"TheHerbPicker", 70, "party_herb_picker", {{"topmenu", "0"}, {"item 0", "3x3"}, {"slot 0 stats", stats("56/63")}}},
    // Cure heals 5: the leader 2 short, two herbs left.
    {"AHerbOnTheLeader", 78, nullptr, {{"slot 0 stats", stats("61/63")}, {"item 0", "3x2"}}},
    // Again from the picker shown once more: the maximum, not above.
    {"AnotherHerb", 84, nullptr, {{"slot 0 stats", stats("63/63")}, {"item 0", "3x1"}}},
    // The Tome teaches the leader Cure (attack 5 + 1) and is used up.
    // Cut while the "learned" box waits for its key: the run still ends.
    {"TheTomesBoxCut", 110, nullptr, with_bag({{"slot 0 list 0", "6"}}, kKept)},
    {"TheTome", 116, nullptr, with_bag({{"slot 0 list 0", "6"}, {"topmenu", "0"}}, kKept)},
    // The Key can't be thrown away: it stays where it was.
    {"TheKeyOntoTrash", 140, nullptr, with_bag({}, kKept)},
    // Sorted by item number: Sword, Herb, Herb, Mail, Key.
    {"ItemsSorted", 146, "party_items_sorted", with_bag({}, kSorted)},
    // Sorting again moves nothing; DONE leaves for the main menu.
    {"DoneAfterSortingAgain", 158, nullptr, with_bag({{"topmenu", "0"}, {"menu 0 cursor", "Items"}}, kSorted)},
    {"TheSwordsPreview", 182, "party_equip_weapon",
     with_bag({{"menu 0 cursor", "Equip"}, {"slot 0 equip", "0 -1 -1 -1 -1"}, {"slot 0 stats", stats("63/63")}},
              kSorted)},
    // The Sword leaves the bag; the Stick, the default weapon, goes nowhere.
    {"TheSwordEquipped", 188, nullptr,
     with_bag({{"slot 0 equip", "2 -1 -1 -1 -1"}, {"slot 0 stats", stats("63/63", "18/18")}},
              {"", "3x1", "3x1", "4x1", "6x1", "", ""})},
    {"TheMailsPreview", 196, "party_equip_armor", {{"slot 0 equip", "2 -1 -1 -1 -1"}}},
    // Def held at the cap (10), Speed 2 lower.
    {"TheMailEquipped", 202, nullptr,
     with_bag({{"slot 0 equip", "2 4 -1 -1 -1"}, {"slot 0 stats", stats("63/63", "18/18", "10/10", "8/8")}},
              {"", "3x1", "3x1", "", "6x1", "", ""})},
    // "-REMOVE-": the Sword back in slot 0, the Mail in 3, the Stick again.
    {"AllRemoved", 216, nullptr,
     with_bag({{"slot 0 equip", "0 -1 -1 -1 -1"}, {"slot 0 stats", stats("63/63")}, {"locked", "2"}}, kSorted)},
};

class PlaythroughPartyItems : public ::testing::TestWithParam<Stage> {};

TEST_P(PlaythroughPartyItems, ShowsItsStage) {
  const Stage& s = GetParam();
  PlayFolder t;
  ASSERT_EQ(t.build(), "");
  auto dump = playtest::play_recording(t, recording(s.last_tick), s.shot ? "shot.png" : "");
  EXPECT_EQ(dump["new_game"], "1");
  EXPECT_EQ(dump["map"], "0");
  for (const auto& [key, want] : s.dump) EXPECT_EQ(dump[key], want) << key;
  if (s.shot) expect_golden(t.file("shot.png"), s.shot);
}

INSTANTIATE_TEST_SUITE_P(Player, PlaythroughPartyItems, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<Stage>& p) { return std::string(p.param.name); });

}  // namespace
