// The headless run's mouse script: its lines read and refused, and the
// program MVL_PLAYER_PROGRAM putting them into the game's input sampling on
// the ticks they name.
#include "player/mouse_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/fixtures.h"
#include "play_test_util.h"
#include "playthrough_checks.h"

namespace {

using playtest::contains;
using playtest::log_of;
using playtest::PlayFolder;
using playtest::read_dump;
using playtest::RunResult;

// Checks mouse script reading in two ways. Each row of a table goes straight to
// parse_mouse_script, which must give either the parsed lines or a message naming the first bad
// line. Then the built test game is played as a separate process with -mousescript, and the state
// dump it leaves shows where the pointer and buttons stood when the run ended. The fixture writes
// the script and key recording into its own folder and assembles the arguments, and the last test
// expects refusals in the program's standard output.
struct ParseCase {
  const char* name;
  const char* text;
  std::vector<MouseScriptLine> lines;  // empty with error
  const char* error;                   // "" when read
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Follows "line N" in a refusal; the parser's error and the program's own output are both checked
// against it.
constexpr const char* kExpected = ": expected \"tick x y buttons\", ticks ascending";

const std::vector<ParseCase> kParseCases = {
    {"TwoLines", "0 10 20 0\n5 -3 400 1\n", {{0, 10, 20, 0}, {5, -3, 400, 1}}, ""},
    {"BlankLinesCrLfAndNoLastLineEnd", "\r\n3 1 2 4\r\n  \n\t7 1 2 0", {{3, 1, 2, 4}, {7, 1, 2, 0}}, ""},
    {"Empty", "", {}, ""},
    {"AllSixteenButtons", "1 0 0 65535\n", {{1, 0, 0, 65535}}, ""},
    {"ThreeFields", "0 10 20 0\n1 10 20\n", {}, "line 2"},
    {"FiveFields", "0 10 20 0 9\n", {}, "line 1"},
    {"NotANumber", "0 10 twenty 0\n", {}, "line 1"},
    {"AfterANumber", "0 10 20 0x\n", {}, "line 1"},
    {"NegativeTick", "-1 0 0 0\n", {}, "line 1"},
    {"NegativeButtons", "0 0 0 -1\n", {}, "line 1"},
    {"ButtonsPastSixteenBits", "0 0 0 65536\n", {}, "line 1"},
    {"PastTheIntegers", "0 2147483648 0 0\n", {}, "line 1"},
    {"TicksRepeated", "4 0 0 0\n\n4 1 1 1\n", {}, "line 3"},
    {"TicksBackwards", "4 0 0 0\n3 1 1 1\n", {}, "line 2"},
};

class MouseScriptParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MouseScriptParse, ReadsOrNamesTheFirstBadLine) {
  const ParseCase& c = GetParam();
  // Starts with a junk entry, so a successful read must replace the contents rather than append,
  // and a failed one must empty them.
  std::vector<MouseScriptLine> lines = {{9, 9, 9, 9}};
  std::string error;
  const bool read = parse_mouse_script(c.text, lines, error);
  EXPECT_EQ(read, std::string(c.error).empty());
  if (read) {
    // Fatal on a mismatch, because the loop below indexes both vectors by the same i.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); i++) {
      EXPECT_EQ(lines[i].tick, c.lines[i].tick) << i;
      EXPECT_EQ(lines[i].x, c.lines[i].x) << i;
      EXPECT_EQ(lines[i].y, c.lines[i].y) << i;
      EXPECT_EQ(lines[i].buttons, c.lines[i].buttons) << i;
    }
  } else {
    EXPECT_EQ(error, std::string(c.error) + kExpected);
    EXPECT_TRUE(lines.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Player, MouseScriptParse, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& p) { return std::string(p.param.name); });

// The test game played headless: Enter on the title screen (sample 6), the
// pointer moved on sample 3, the left button down on sample 25 only and the
// pointer one pixel on with it let go on 26. The title screen samples the
// input more often than it shows frames: frame 21 ends on sample 25.
class MouseScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so nothing is played on a game
    // that was not built.
    ASSERT_EQ(t.build(playtest::before_boxes()), "");
    keys = t.keys("keys.mvlkeys", {"6 16 28=7", "7 16 28=0", "60 16"});
  }
  std::string script(const std::string& text) {
    EXPECT_TRUE(testkit::write_file(t.file("mouse.txt"), text));
    return t.file("mouse.txt");
  }
  // Puts the caller's options first and the game's path last. Every run dumps to the same
  // dump.txt, so a caller must read it before playing again.
  RunResult play(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"-replayinput", keys, "-statedump", t.file("dump.txt")};
    args.insert(args.begin(), options.begin(), options.end());
    args.push_back(t.rpg());
    return t.run(args);
  }
  PlayFolder t;
  std::string keys;
};

TEST_F(MouseScriptRun, TheGameSamplesThePointerAndTheButtonOnTheTicksNamed) {
  const std::string mouse = script("3 7 9 0\n25 100 120 1\n26 101 120 0\n");
  struct Cut {
    int frames;
    const char* at;
    const char* held;
  };
  // Each cut is a whole new run stopped by -endafter. Frame 20 still shows the pointer from sample
  // 3; frame 21 ends on sample 25 and catches the press; frame 22 already has the release from
  // sample 26. Frame 40 shows that the pointer keeps its last place once the script has run out.
  for (const Cut& c : {Cut{3, "7,9", "0"}, Cut{20, "7,9", "0"}, Cut{21, "100,120", "1"}, Cut{22, "101,120", "0"},
                       Cut{40, "101,120", "0"}}) {
    RunResult r = play({"-headless", "-runfast", "-mousescript", mouse, "-endafter", std::to_string(c.frames)});
    EXPECT_EQ(r.status, 0) << r.all() << log_of(t);
    auto dump = read_dump(t.file("dump.txt"));
    EXPECT_EQ(dump["frames"], std::to_string(c.frames));
    EXPECT_EQ(dump["mouse"], c.at) << c.frames;
    EXPECT_EQ(dump["mouse_held"], c.held) << c.frames;
  }
  // Without a script the pointer stays where the in-memory screen starts it.
  RunResult r = play({"-headless", "-runfast", "-endafter", "21"});
  EXPECT_EQ(r.status, 0) << r.all();
  EXPECT_EQ(read_dump(t.file("dump.txt"))["mouse"], "0,0");
}

TEST_F(MouseScriptRun, AnUnusableScriptEndsTheRunBeforeAnyGameWithItsReason) {
  struct Refusal {
    std::vector<std::string> options;
    std::string said;
  };
  const std::string bad = script("0 1 1 0\n2 5 5\n");
  // The last row reuses the bad script but expects the complaint about -headless, so that check
  // has to come before the script's lines are reported.
  const std::vector<Refusal> refusals = {
      {{"-headless", "-mousescript", t.file("none.txt")},
       "mouse script cannot be read from \"" + t.file("none.txt") + "\" because the file is not readable."},
      {{"-headless", "-mousescript", bad}, "mouse script \"" + bad + "\" line 2" + kExpected},
      {{"-mousescript", bad}, "-mousescript works only with -headless"},
  };
  for (const Refusal& c : refusals) {
    RunResult r = play(c.options);
    // A refused script also ends with status 0, so the message and the dump have to tell a refusal
    // from a played game.
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_TRUE(contains(r.out, c.said)) << r.all();
    EXPECT_NE(read_dump(t.file("dump.txt"))["new_game"], "1") << "no game was played";
    // Removed so that the next refusal cannot be judged by the dump of this one.
    std::remove(t.file("dump.txt").c_str());
  }
}

}  // namespace
