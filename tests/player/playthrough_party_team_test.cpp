// The program MVL_PLAYER_PROGRAM playing the test game's party corner
// headless from one key recording, past the Keeper by the start: the
// spells screen casting Cure twice from hero 1 on hero 3, Bolt refused;
// the status screen's two pages; the Order screen swapping the first two
// heroes; and the Team screen putting the reserve hero in, the locked hero
// left where it stands. Runs of the same recording cut after so many ticks
// show each stage in the state dump and, where a screen is still open, in
// a picture (golden/).

#include <gtest/gtest.h>

#include <map>
#include <sstream>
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

using Dump = std::map<std::string, std::string>;

constexpr int kEnter = 28, kEsc = 1, kUp = 72, kDown = 80, kLeft = 75, kRight = 77;

// A key pressed for one tick, `gap` ticks after the press before it; a
// mark names the press for the stages cut after it.
struct Press {
  int gap, key;
  const char* mark = nullptr;
};

// Map 0, from the start (4, 8): Enter on the title (6); Use on box 2 (20);
// Down to box 3's "Yes" and Use (30, 32); Up, a turn towards the Keeper
// at (4, 7), and Use on it. Then, four ticks apart but where a script or a
// screen needs longer:
// 3. the menu key, Down to Spells, Use; Right to hero 1 and Use: the
//    spells screen on "Magic"; Use, Right to Bolt and Use (refused); Left
//    to Cure and Use: the picker; Down three times to slot 3 and Use, and
//    again in the picker that opens once more; Cancel three times, out of
//    the picker, the grid and the screen.
// 4. Down to Status, Use, Right to hero 1 and Use: the stats page; Use,
//    the elements page; Use, the stats page again; Cancel.
// 5. Down twice to Order and Use; Use on slot 0, Right and Use: slots 0
//    and 1 swapped; Cancel. The menu key twice, closing menu 0 and opening
//    it again on Items; Up twice to More and Use: menu 1; Up to Team and
//    Use; Down to the reserve's hero 4 and Use; Up into the active row,
//    Right twice to the locked hero 2 and Use (refused, the selection
//    kept); Left to slot 1 and Use: hero 4 in, hero 0 out. Cancel, and the
//    menu key twice closes both menus.
const std::vector<Press> kPlay = {
    {6, kEnter},       {14, kEnter},      {10, kDown},      {2, kEnter},
    {8, kUp},          {4, kEnter, "keeper"},
    // 3. Spells
    {12, kEsc},        {4, kDown},        {4, kEnter},      {4, kRight},       {4, kEnter},
    {4, kEnter},       {4, kRight},       {4, kEnter, "bolt"},
    {4, kLeft},        {4, kEnter},       {4, kDown},       {4, kDown},        {4, kDown, "picker"},
    {4, kEnter, "cast1"}, {4, kEnter, "cast2"},
    {4, kEsc},         {4, kEsc},         {4, kEsc, "spells_done"},
    // 4. Status
    {4, kDown},        {4, kEnter},       {4, kRight},      {4, kEnter, "stats"},
    {4, kEnter, "elements"}, {4, kEnter, "stats_again"}, {4, kEsc},
    // 5. Order, Team
    {4, kDown},        {4, kDown},        {4, kEnter},      {4, kEnter},       {4, kRight, "mid_swap"},
    {4, kEnter, "ordered"}, {4, kEsc},
    {4, kEsc},         {4, kEsc},         {4, kUp},         {4, kUp},          {4, kEnter},
    {4, kUp},          {4, kEnter},
    {4, kDown},        {4, kEnter},       {4, kUp},         {4, kRight},       {4, kRight},
    {4, kEnter, "locked"},
    {4, kLeft},        {4, kEnter}, {4, kEsc},     {4, kEsc},         {4, kEsc, "end"},
};
// Ticks after a marked press before the cut: the screen has drawn its
// answer.
constexpr int kSettle = 3;

// The tick of each press, by the sum of the gaps.
std::vector<int> press_ticks() {
  std::vector<int> ticks;
  int at = 0;
  for (const Press& p : kPlay) ticks.push_back(at += p.gap);
  return ticks;
}

int mark_tick(const std::string& mark) {
  const std::vector<int> ticks = press_ticks();
  for (std::size_t i = 0; i < kPlay.size(); ++i)
    if (kPlay[i].mark && mark == kPlay[i].mark) return ticks[i];
  ADD_FAILURE() << "no press marked " << mark;
  return 0;
}

// The recording cut after the press marked `mark`.
std::vector<std::string> recording_to(const std::string& mark) {
  const int end = mark_tick(mark) + kSettle;
  const std::vector<int> ticks = press_ticks();
  std::vector<Hold> holds;
  for (std::size_t i = 0; i < kPlay.size() && ticks[i] < end; ++i) holds.push_back({ticks[i], kPlay[i].key, 1});
  return playtest::recording(holds, end);
}

// "cur/max" of a stat from the dump's "slot N stats" line.
std::pair<int, int> stat_of(Dump& d, int slot, int stat) {
  std::istringstream in(d["slot " + std::to_string(slot) + " stats"]);
  std::string field;
  for (int s = 0; s <= stat && (in >> field); ++s) {
  }
  const std::size_t cut = field.find('/');
  if (cut == std::string::npos) return {-1, -1};
  return {std::stoi(field.substr(0, cut)), std::stoi(field.substr(cut + 1))};
}
constexpr int kHP = 0, kMP = 1;

// How far below (or above) its maximum a stat stands.
int below_max(Dump& d, int slot, int stat) {
  const auto [cur, max] = stat_of(d, slot, stat);
  return max - cur;
}

// The heroes of party slots 0-5, "-" for an empty slot.
std::string party_of(Dump& d) {
  std::string out;
  for (int s = 0; s <= 5; ++s) out += (s ? " " : "") + (d.count("slot " + std::to_string(s) + " hero")
                                                            ? d["slot " + std::to_string(s) + " hero"]
                                                            : std::string("-"));
  return out;
}

struct Stage {
  const char* name;
  const char* after;  // the mark the recording is cut after
  const char* shot;   // the golden picture of the last frame, or null
  void (*check)(Dump&);
};
void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

// What the Keeper left: heroes 0-4, hero 2 locked, slots 0 and 3 seven HP
// below their maximum, slot 1 seven MP above its own.
void keeper_left(Dump& d) {
  EXPECT_EQ(party_of(d), "0 1 2 3 4 -");
  EXPECT_EQ(d["locked"], "2");
  EXPECT_EQ(below_max(d, 0, kHP), 7);
  EXPECT_EQ(below_max(d, 3, kHP), 7);
  EXPECT_EQ(below_max(d, 1, kMP), -7);
}

const std::vector<Stage> kStages = {
    {"TheKeeper", "keeper", nullptr, keeper_left},
    // Bolt, usable in battle only, is refused; the grid stays on it.
    {"SpellMode", "bolt", "party_spell_mode", keeper_left},
    // The picker 36 pixels right of the centre, its cursor on slot 3.
    {"SpellPicker", "picker", "party_spell_picker", keeper_left},
    // Cure's 5 HP, its MP 3 from the caster.
    {"CastOnce", "cast1", nullptr,
     [](Dump& d) {
       EXPECT_EQ(below_max(d, 3, kHP), 2);
       EXPECT_EQ(below_max(d, 1, kMP), -4);
     }},
    // Again: up to the maximum, not above.
    {"CastTwice", "spells_done", nullptr,
     [](Dump& d) {
       EXPECT_EQ(below_max(d, 3, kHP), 0);
       EXPECT_EQ(below_max(d, 1, kMP), -1);
       EXPECT_EQ(below_max(d, 0, kHP), 7);
       EXPECT_EQ(d["topmenu"], "0");
       EXPECT_EQ(d["menu 0 cursor"], "Spells");
     }},
    // Hero 1 of level 1 holds two points of level MP, both in level 1.
    {"StatusStats", "stats", "party_status_stats",
     [](Dump& d) { EXPECT_EQ(d["slot 1 level_mp"], "2 0 0 0 0 0 0 0"); }},
    {"StatusElements", "elements", "party_status_elements", nullptr},
    // Use on the last page goes back to the first.
    {"StatusStatsAgain", "stats_again", "party_status_stats", nullptr},
    {"OrderMidSwap", "mid_swap", "party_order_mid_swap",
     [](Dump& d) {
       EXPECT_EQ(party_of(d), "0 1 2 3 4 -");
       EXPECT_EQ(d["menu 0 cursor"], "Order");
     }},
    {"Ordered", "ordered", nullptr, [](Dump& d) { EXPECT_EQ(party_of(d), "1 0 2 3 4 -"); }},
    // Use on the locked hero does nothing: the reserve hero stays chosen.
    {"TeamLockedHeroStays", "locked", "party_team",
     [](Dump& d) {
       EXPECT_EQ(party_of(d), "1 0 2 3 4 -");
       EXPECT_EQ(d["topmenu"], "1");
       EXPECT_EQ(d["menu 1 cursor"], "Team");
     }},
    {"End", "end", nullptr,
     [](Dump& d) {
       EXPECT_EQ(party_of(d), "1 4 2 3 0 -");
       EXPECT_EQ(d["locked"], "2");
       EXPECT_EQ(d["topmenu"], "-1");
     }},
};

class PlaythroughPartyTeam : public ::testing::TestWithParam<Stage> {};

TEST_P(PlaythroughPartyTeam, ShowsItsStage) {
  const Stage& s = GetParam();
  PlayFolder t;
  ASSERT_EQ(t.build(), "");
  Dump d = playtest::play_recording(t, recording_to(s.after), s.shot ? "shot.png" : "");
  EXPECT_EQ(d["new_game"], "1");
  EXPECT_EQ(d["rank 0 tile"], "4,8");
  if (s.check) s.check(d);
  if (s.shot) expect_golden(t.file("shot.png"), s.shot);
}

INSTANTIATE_TEST_SUITE_P(Player, PlaythroughPartyTeam, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<Stage>& p) { return std::string(p.param.name); });

}  // namespace
