// The program MVL_PLAYER_PROGRAM playing the test game headless from a key
// recording, from start-up to the orderly end, and the same program on games
// made wrong on purpose. Every run is a whole process in a folder of the
// test's own (play_test_util.h) under a time limit; the pictures it leaves
// are compared with references in golden/ (MVL_UPDATE_GOLDEN=1 writes them;
// look at them before committing).
#include <lodepng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "platform/fb/fbmem.h"
#include "platform/fb/fbruntime.h"
#include "play_test_util.h"
#include "playthrough_checks.h"
#include "player/player_main.h"

namespace {

namespace fs = std::filesystem;
using playtest::PlayFolder;
using playtest::RunResult;
using playtest::read_dump;
using playtest::Before;
using playtest::contains;
using playtest::expect_golden;
using playtest::expect_left_clean;
using playtest::log_of;
using playtest::take;

// Enter (28) pressed on tick 6 and let go on tick 7 leaves the title screen
// for a new game; Right (77) is held on ticks 8-10, inside the tick loop; the
// recording's last record is tick 30, after which the replay ends the run.
const std::vector<std::string> kPlayKeys = {"6 16 28=7", "7 16 28=0", "8 16 77=7", "9 16 77=1",
                                            "10 16",     "11 16 77=0", "30 16"};

class Playthrough : public ::testing::Test {
 protected:
};

TEST_F(Playthrough, TheTestGameFromTitleToNewGameToTheEndOfTheRecording) {
  PlayFolder t;
  ASSERT_EQ(t.build(playtest::before_boxes()), "");
  const std::string keys = t.keys("keys.mvlkeys", kPlayKeys);
  const Before before = take(t);
  RunResult r = t.run({"-headless", "-replayinput", keys, "-endafter", "1000", "-finalshot", t.file("final.png"),
                 "-statedump", t.file("dump.txt"), t.rpg()});
  EXPECT_EQ(r.status, 0) << r.all();
  auto dump = read_dump(t.file("dump.txt"));
  EXPECT_EQ(dump["title_shown"], "1");
  EXPECT_EQ(dump["new_game"], "1");
  EXPECT_EQ(dump["global 7"], "1234");
  // Right held three ticks starts one step east from (4, 8), which ends.
  EXPECT_EQ(dump["rank 0 tile"], "5,8");
  EXPECT_EQ(dump["leader_xgo"], "0");
  EXPECT_EQ(dump["leader_facing"], "1");
  // The replay's end ended the run, long before the frame limit.
  ASSERT_FALSE(dump["frames"].empty());
  EXPECT_LT(std::atoi(dump["frames"].c_str()), 1000);
  ASSERT_FALSE(dump["tmpdir"].empty());
  EXPECT_FALSE(fs::exists(dump["tmpdir"])) << dump["tmpdir"];
  expect_golden(t.file("final.png"), "playthrough_final");
  // An error-free run that ends with 0 deletes its log.
  EXPECT_FALSE(testkit::file_exists(t.file("g_debug.txt"))) << log_of(t);
  expect_left_clean(t, before, {"keys.mvlkeys", "final.png", "dump.txt"});
}

// The first frame shown: the title screen, or with bitsets 11 and 12 (no
// title, straight to a new game) the first frame of the tick loop.
struct FirstFrameCase {
  const char* name;
  std::vector<std::string> options;
  const char* title_shown;
  const char* new_game;
};
void PrintTo(const FirstFrameCase& c, std::ostream* os) { *os << c.name; }

class FirstFrame : public ::testing::TestWithParam<FirstFrameCase> {
 protected:
};

TEST_P(FirstFrame, MatchesItsPicture) {
  const FirstFrameCase& c = GetParam();
  PlayFolder t;
  ASSERT_EQ(t.build(c.options), "");
  const Before before = take(t);
  RunResult r = t.run({"-headless", "-endafter", "1", "-finalshot", t.file("shot.png"), "-statedump", t.file("dump.txt"),
                 t.rpg()});
  EXPECT_EQ(r.status, 0) << r.all();
  auto dump = read_dump(t.file("dump.txt"));
  EXPECT_EQ(dump["frames"], "1");
  EXPECT_EQ(dump["title_shown"], c.title_shown);
  EXPECT_EQ(dump["new_game"], c.new_game);
  expect_golden(t.file("shot.png"), c.name);
  expect_left_clean(t, before, {"shot.png", "dump.txt"});
}

INSTANTIATE_TEST_SUITE_P(Player, FirstFrame,
                         ::testing::Values(FirstFrameCase{"title", {}, "1", "0"},
                                           FirstFrameCase{"first_tick",
                                                          playtest::before_boxes({"--bitset", "11", "--bitset", "12"}),
                                                          "0", "1"}),
                         [](const ::testing::TestParamInfo<FirstFrameCase>& p) { return std::string(p.param.name); });

// Games and runs that are not the plain case, each with what it must end
// with and what it must say (in its output or its log).
struct VariantCase {
  const char* name;
  std::vector<std::string> options;  // the builder's
  // Before the run: changes to T; the arguments after the program.
  std::function<void(const PlayFolder&)> prepare;
  std::function<std::vector<std::string>(const PlayFolder&)> args;
  int status;
  std::vector<std::string> says;
  // More checks after the run.
  std::function<void(const PlayFolder&, const RunResult&)> check;
  std::function<std::string(const PlayFolder&)> exe;  // the program run, when not MVL_PLAYER_PROGRAM
};
void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

class Variant : public ::testing::TestWithParam<VariantCase> {
 protected:
};

std::vector<std::string> straight_in(const PlayFolder& t, const std::string& game, int frames) {
  return {"-headless", "-endafter", std::to_string(frames), "-statedump", t.file("dump.txt"), game};
}

TEST_P(Variant, EndsAsItShould) {
  const VariantCase& c = GetParam();
  PlayFolder t;
  ASSERT_EQ(t.build(c.options), "");
  if (c.prepare) c.prepare(t);
  const Before before = take(t);
  const std::string exe = c.exe ? c.exe(t) : std::string(MVL_PLAYER_PROGRAM);
  RunResult r = t.run(c.args(t), exe);
  EXPECT_EQ(r.status, c.status) << r.all() << log_of(t);
  const std::string said = r.all() + log_of(t);
  for (const std::string& text : c.says) EXPECT_TRUE(contains(said, text)) << "never said: " << text << "\n" << said;
  if (c.check) c.check(t, r);
  expect_left_clean(t, before, {"dump.txt", "maverlin", "keys.mvlkeys"});
}

const VariantCase kVariants[] = {
    // A folder whose lumps were named where case does not count.
    {"MixedCaseFolder",
     {"--mixed-case", "--quiet-autorun"},
     nullptr,
     [](const PlayFolder& t) {
       return std::vector<std::string>{"-headless", "-replayinput", t.keys("keys.mvlkeys", kPlayKeys), "-endafter",
                                       "1000", "-statedump", t.file("dump.txt"), t.rpgdir()};
     },
     0,
     {},
     [](const PlayFolder& t, const RunResult&) {
       auto dump = read_dump(t.file("dump.txt"));
       EXPECT_EQ(dump["new_game"], "1");
       EXPECT_EQ(dump["global 7"], "1234");
     },
     nullptr},
    // The program under its own name with no game beside it: Esc in the
    // browser answers "", which ends the program well.
    {"NoGame",
     {},
     [](const PlayFolder& t) {
       std::error_code ec;
       fs::copy_file(MVL_PLAYER_PROGRAM, t.file("maverlin"), ec);
       ASSERT_FALSE(ec) << ec.message();
     },
     [](const PlayFolder& t) {
       return std::vector<std::string>{"-headless", "-replayinput",
                                       t.keys("keys.mvlkeys", {"0 16 1=7", "1 16 1=0", "2 16"})};
     },
     0,
     {},
     nullptr,
     [](const PlayFolder& t) { return t.file("maverlin"); }},
    // An autotest run stops at the first script error with status 1, a
    // checkpoint screenshot and the log kept.
    {"AutotestStopsAtTheNewGameScriptError",
     {"--gen", "205=1", "--newgame", "error", "--bitset", "11", "--bitset", "12"},
     nullptr,
     [](const PlayFolder& t) {
       std::vector<std::string> a = straight_in(t, t.rpg(), 100);
       a.insert(a.begin(), "-autotest");
       return a;
     },
     1,
     {"Autotesting mode enabled!"},
     [](const PlayFolder& t, const RunResult&) {
       EXPECT_TRUE(testkit::file_exists(t.file("checkpoint00000.bmp")));
       EXPECT_TRUE(testkit::file_exists(t.file("g_debug.txt")));
     },
     nullptr},
    {"SlaveChannelThatIsNotThere",
     {},
     nullptr,
     [](const PlayFolder& t) {
       std::vector<std::string> a = straight_in(t, t.rpg(), 1);
       a.insert(a.begin(), {"-slave", "nosuch.sock"});
       return a;
     },
     10,
     {"Failed to open channel 'nosuch.sock'"},
     nullptr,
     nullptr},
    {"GeneralDataMissing",
     {"--omit", ".gen"},
     nullptr,
     [](const PlayFolder& t) { return straight_in(t, t.rpg(), 1); },
     1,
     {"general game data missing from "},
     [](const PlayFolder& t, const RunResult& r) {
       EXPECT_TRUE(contains(r.all() + log_of(t), "general game data missing from " + t.rpg()));
     },
     nullptr},
    {"FontMissing",
     {"--omit", ".fnt"},
     nullptr,
     [](const PlayFolder& t) { return straight_in(t, t.rpg(), 1); },
     1,
     {"font missing from "},
     nullptr,
     nullptr},
    // A word the option would have taken as its interval is left to the game
    // choice, which names it after the option's warning.
    {"AutosnapWithoutANumber",
     {"--bitset", "11", "--bitset", "12"},
     nullptr,
     [](const PlayFolder& t) {
       std::vector<std::string> a = straight_in(t, t.rpg(), 1);
       a.insert(a.begin(), {"-autosnap", "x"});
       return a;
     },
     0,
     {},
     [](const PlayFolder& t, const RunResult&) {
       const std::string said = log_of(t);
       const std::size_t warned =
           said.find("WARNING: autosnap argument was ignored because it should be followed by an integer");
       const std::size_t named = said.find("Unrecognised commandline argument x ignored");
       ASSERT_NE(warned, std::string::npos) << said;
       ASSERT_NE(named, std::string::npos) << said;
       EXPECT_LT(warned, named) << said;
     },
     nullptr},
    // A newer data format is warned of, and played.
    {"NewerFormatVersion",
     {"--version", "22", "--bitset", "11", "--bitset", "12"},
     nullptr,
     [](const PlayFolder& t) { return straight_in(t, t.rpg(), 3); },
     0,
     {"genVersion = 22"},
     nullptr,
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Player, Variant, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<VariantCase>& p) { return std::string(p.param.name); });

// An archive cut off in the middle of its lumps: said plainly (the lump it
// cuts is "cut short"), and the run ends (played or refused) without
// writing anywhere but its own folders.
TEST_F(Playthrough, ACutOffArchiveIsSaidToBeCutShort) {
  PlayFolder t;
  ASSERT_EQ(t.build({"--bitset", "11", "--bitset", "12"}), "");
  std::error_code ec;
  fs::resize_file(t.rpg(), fs::file_size(t.rpg()) / 2, ec);
  ASSERT_FALSE(ec);
  const Before before = take(t);
  RunResult r = t.run(straight_in(t, t.rpg(), 3));
  EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.all();
  EXPECT_TRUE(contains(r.all() + log_of(t), "cut short")) << r.all() << log_of(t);
  expect_left_clean(t, before, {"dump.txt"});
}

// A game folder holding a link to a file outside it: the copy the player
// makes of the folder never holds the link or the file, which stays as it
// was. The copy is watched while the game runs, since it goes at the end.
TEST_F(Playthrough, ALinkOutOfTheGameFolderIsNotCopied) {
  PlayFolder t;
  ASSERT_EQ(t.build(), "");
  ASSERT_EQ(::mkdir(t.file("secret").c_str(), 0700), 0);
  ASSERT_TRUE(testkit::write_file(t.file("secret/notes.txt"), std::string("not the game's\n")));
  fs::create_symlink(t.file("secret/notes.txt"), t.rpgdir() + "/notes.txt");
  const Before before = take(t);
  const std::string seen = t.file("seen.txt");
  // Enough frames of the title screen (no keys) for the watch to see the copy.
  RunResult r = t.run(
      {"-headless", "-endafter", "100", "-statedump", t.file("dump.txt"), t.rpgdir()}, MVL_PLAYER_PROGRAM, false,
      [&] {
        std::string copy;
        for (int i = 0; i < 1500 && copy.empty(); i++) {
          std::error_code ec;
          for (auto& run_dir : fs::directory_iterator(t.file("tmp"), ec))
            if (fs::exists(run_dir.path() / "playing.tmp" / "demo.gen", ec))
              copy = (run_dir.path() / "playing.tmp").string();
          if (copy.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The copy is whole well before the title screen's frames are done.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::string found = copy.empty() ? "no copy seen\n" : "copy seen\n";
        std::error_code ec;
        if (!copy.empty())
          for (auto& entry : fs::directory_iterator(copy, ec))
            if (entry.path().filename() == "notes.txt") found += "the link was copied\n";
        testkit::write_file(seen, found);
      });
  EXPECT_EQ(r.status, 0) << r.all();
  EXPECT_EQ(testkit::read_text(seen), "copy seen\n");
  EXPECT_EQ(testkit::read_text(t.file("secret/notes.txt")), "not the game's\n");
  expect_left_clean(t, before, {"dump.txt", "seen.txt"});
}

// The window's close button ends the program with 0: the in-memory screen's
// pending close is there from the start, so the first look at the input
// meets it.
TEST_F(Playthrough, ClosingTheWindowEndsWithZero) {
  PlayFolder t;
  ASSERT_EQ(t.build(), "");
  const Before before = take(t);
  testkit::LimitedRun run = testkit::run_limited(
      [&] {
        if (::chdir(t.path().c_str()) != 0) return 200;
        ::setenv("TMPDIR", t.file("tmp").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", t.file("config").c_str(), 1);
        ::setenv("HOME", t.file("home").c_str(), 1);
        ::unsetenv("DISPLAY");
        fbmem_reset();
        fbmem().key_codes.push_back(FB_KEY_CLOSE);
        std::vector<std::string> args = {"maverlin", "-headless", "-endafter", "1000", t.rpg()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return player_main(int(args.size()), argv.data());
      },
      testkit::kHostileAddressSpace, playtest::kRunSeconds);
  EXPECT_TRUE(run.returned) << run.how;
  EXPECT_EQ(run.code, 0) << run.how;
  expect_left_clean(t, before, {});
}

}  // namespace
