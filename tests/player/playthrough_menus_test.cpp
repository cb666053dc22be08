// The program MVL_PLAYER_PROGRAM playing the test game's text boxes and
// menus headless from one key recording: the autorun's box 2 and its
// choice in box 3, the main menu and menu 1 with its remembered cursor,
// the note that shows box 5 instead of box 4, the script item, and the quit
// prompt left by Cancel, then answered by walking left. Runs of the same
// recording cut after so many frames show each stage in the state dump
// (two of them in pictures, golden/).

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
using playtest::log_of;
using playtest::PlayFolder;
using playtest::read_dump;
using playtest::RunResult;

constexpr int kEnter = 28, kEsc = 1, kUp = 72, kDown = 80, kLeft = 75;

// A key pressed on replay tick `at` and let go on the next.
struct Press {
  int at, key;
};

// The recording: Enter on the title screen (6); Use while box 2's lines
// still appear (10), then once they all show (20); Down to "Yes" and Use
// in box 3 (30, 32); the menu key (36), Up to Quit past the hidden
// "Secret" (38), Up to More (40), Use opens menu 1 (42); Down twice to Note
// (44, 46); the menu key twice closes both (48, 50); the main menu again
// (52), Up twice and Use (54-58) opens menu 1 on Note; Use on Note (60)
// closes menu 1 and shows box 5; the menu key closes the main menu (62);
// Use once box 5 shows whole (72); the main menu (80), Up three times to
// the script item and Use (84-96); the main menu (104), Up to Quit and Use
// (108, 112): the prompt; Cancel leaves it (120); Use on Quit again (128),
// then Left held from 136 walks to "Yes".
// The menus and the prompt sample the input again when they close, each
// taking a tick of the recording, so the frames below were measured.
const std::vector<Press> kPresses = {
    {6, kEnter},  {10, kEnter},  {20, kEnter}, {30, kDown},  {32, kEnter}, {36, kEsc},    {38, kUp},
    {40, kUp},    {42, kEnter},  {44, kDown},  {46, kDown},  {48, kEsc},   {50, kEsc},    {52, kEsc},
    {54, kUp},    {56, kUp},     {58, kEnter}, {60, kEnter}, {62, kEsc},   {72, kEnter},  {80, kEsc},
    {84, kUp},    {88, kUp},     {92, kUp},    {96, kEnter}, {104, kEsc},  {108, kUp},    {112, kEnter},
    {120, kEsc},  {128, kEnter}};
constexpr int kLeftFrom = 136, kLeftTo = 170, kEnd = 200;

// The records ("TICK MS SC=STATE ..."), up to tick `last`.
std::vector<std::string> recording(int last) {
  std::map<int, std::vector<std::pair<int, int>>> at;
  for (const Press& p : kPresses) {
    at[p.at].push_back({p.key, 7});
    at[p.at + 1].push_back({p.key, 0});
  }
  at[kLeftFrom].push_back({kLeft, 7});
  at[kLeftFrom + 1].push_back({kLeft, 1});
  at[kLeftTo].push_back({kLeft, 0});
  at[last];
  std::vector<std::string> out;
  for (const auto& [tick, keys] : at) {
    if (tick > last) break;
    std::string r = std::to_string(tick) + " 16";
    for (const auto& [key, state] : keys) r += " " + std::to_string(key) + "=" + std::to_string(state);
    out.push_back(r);
  }
  return out;
}

struct Stage {
  const char* name;
  int frames;        // -endafter; 0 runs to the recording's end
  int last_tick;     // the recording cut after this tick
  const char* shot;  // the golden picture of the last frame, or null
  std::vector<std::pair<std::string, std::string>> dump;
};
void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

const std::vector<Stage> kStages = {
    {"Box2ThirdFrame", 7, kEnd, "menus_box2", {{"box", "2"}, {"lines_shown", "2"}, {"topmenu", "-1"}}},
    // Use while the lines appear does nothing.
    {"UseWhileRevealing", 11, kEnd, nullptr, {{"box", "2"}, {"lines_shown", "6"}}},
    {"Box3", 19, kEnd, nullptr, {{"box", "3"}, {"lines_shown", "3"}}},
    {"ChoiceMade", 30, kEnd, nullptr, {{"box", "-1"}, {"tags on", "5 6"}, {"topmenu", "-1"}}},
    {"MainMenu", 31, kEnd, nullptr, {{"topmenu", "0"}, {"menu 0 record", "0"}, {"menu 0 cursor", "Items"}}},
    {"UpPastTheHiddenItem", 33, kEnd, nullptr, {{"menu 0 cursor", "Quit"}}},
    {"UpToMore", 35, kEnd, nullptr, {{"topmenu", "0"}, {"menu 0 cursor", "More"}}},
    {"MenuOne", 37, kEnd, nullptr,
     {{"topmenu", "1"}, {"menu 0 cursor", "More"}, {"menu 1 record", "1"}, {"menu 1 cursor", "One"}}},
    {"DownTwiceToNote", 41, kEnd, nullptr, {{"topmenu", "1"}, {"menu 1 cursor", "Note"}}},
    // Menu 1 closed on its third item, menu 0 on More, the 12th of its list.
    {"BothClosed", 44, kEnd, nullptr, {{"topmenu", "-1"}, {"remembered_menu_pts", "11 2"}}},
    {"ReopenedOnItems", 45, kEnd, nullptr, {{"topmenu", "0"}, {"menu 0 cursor", "Items"}}},
    {"MenuOneRemembersNote", 51, kEnd, "menus_note",
     {{"topmenu", "1"}, {"menu 1 cursor", "Note"}, {"menu 1 pt", "2"}}},
    // Note shows box 4, which with tag 5 on shows box 5 instead.
    {"NoteShowsBoxFive", 53, kEnd, nullptr, {{"topmenu", "0"}, {"box", "5"}}},
    {"BoxFiveAdvanced", 66, kEnd, nullptr, {{"topmenu", "-1"}, {"box", "-1"}}},
    {"ScriptItem", 86, kEnd, nullptr,
     {{"global 9", "789"}, {"topmenu", "-1"}, {"remembered_menu_pts", "10 2"}}},
    // The recording ends after Cancel left the prompt: the menu stays on
    // Quit, nothing asked the game to quit.
    {"QuitCancelled", 0, 124, nullptr,
     {{"topmenu", "0"}, {"menu 0 cursor", "Quit"}, {"quit_flag", "0"}, {"titles", "1"}}},
    // Left held walks to "Yes": the game is quit to the title screen.
    {"QuitByWalkingLeft", 0, kEnd, nullptr, {{"titles", "2"}, {"topmenu", "-1"}, {"box", "-1"}}},
};

class PlaythroughMenus : public ::testing::TestWithParam<Stage> {};

TEST_P(PlaythroughMenus, ShowsItsStage) {
  const Stage& s = GetParam();
  PlayFolder t;
  ASSERT_EQ(t.build(playtest::before_npcs()), "");
  const std::string keys = t.keys("keys.mvlkeys", recording(s.last_tick));
  std::vector<std::string> args = {"-headless", "-replayinput", keys, "-endafter",
                                   std::to_string(s.frames ? s.frames : 1000), "-statedump", t.file("dump.txt")};
  if (s.shot) args.insert(args.end(), {"-finalshot", t.file("shot.png")});
  args.push_back(t.rpg());
  RunResult r = t.run(args);
  EXPECT_EQ(r.status, 0) << r.all() << log_of(t);
  auto dump = read_dump(t.file("dump.txt"));
  if (s.frames) {
    EXPECT_EQ(dump["frames"], std::to_string(s.frames));
  }
  EXPECT_EQ(dump["new_game"], "1");
  for (const auto& [key, want] : s.dump) EXPECT_EQ(dump[key], want) << key;
  if (s.shot) expect_golden(t.file("shot.png"), s.shot);
}

INSTANTIATE_TEST_SUITE_P(Player, PlaythroughMenus, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<Stage>& p) { return std::string(p.param.name); });

}  // namespace
