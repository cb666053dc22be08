// The game loop around the tick: how the general bitsets and the load
// menu's answer route a pass to the title screen, the load menu, a loaded
// slot or a new game, and whether the loop quits the game or starts it
// again once the tick loop is left. The whole program runs in a child
// process, headless, on a built test game; the seams the loop calls are
// recorders that write their names to a trace file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/temp_dir.h"
#include "player/player_main.h"

namespace {

// General word 101 holds bitsets 0-15 (11 skips the title, 12 the load
// menu); words 177 and 178 hold 16-47, 16 bits a word (40 keeps the music).
constexpr int kSkipTitle = 1 << 11;
constexpr int kSkipLoadMenu = 1 << 12;
constexpr int kKeepMusic = 1 << (40 - 32);

// What the child's recorders read; set by the test before the fork.
struct ChildSetup {
  std::string trace_file;
  std::int32_t load_answer = -1;
  bool quit_on_entering = false;  // the first tick of the first play finds quit_flag set
  bool load_menu_quit = false;    // ... and load_menu_quit, as a script's load menu leaves it
  std::int32_t used_save_slots = 0;
};
ChildSetup g_setup;

void trace(const std::string& word) {
  std::string text = testkit::read_text(g_setup.trace_file);
  testkit::write_file(g_setup.trace_file, text + (text.empty() ? "" : " ") + word);
}

std::int32_t record_load_menu() {
  trace("load_menu");
  return g_setup.load_answer;
}
void record_load_slot(std::int32_t slot, const std::string&) { trace("load " + std::to_string(slot)); }
void record_pass() { trace("pass"); }
void record_addhero(std::int32_t, std::int32_t, std::int32_t) { trace("addhero"); }
// A plain "enter_map" is a fresh entry; the arguments show when set.
void record_enter_map(bool after_battle, bool loading) {
  trace(std::string("enter_map") + (after_battle ? "+after_battle" : "") + (loading ? "+loading" : ""));
  if (!g_setup.quit_on_entering) return;
  g_setup.quit_on_entering = false;
  play_state().quit_flag = true;
  play_state().load_menu_quit = g_setup.load_menu_quit;
}
std::int32_t record_used_save_slots() { return g_setup.used_save_slots; }
void record_reset_game() { trace("reset_game"); }
void record_stop() { trace("stop"); }

struct RunResult {
  testkit::LimitedRun run;
  std::string trace;
  std::string dump;
  std::string log;  // g_debug.txt when it was kept
};

class GameLoop : public ::testing::Test {
 protected:
  // Builds the test game with the general words given, then runs the
  // program on it with Enter pressed on replay tick 3.
  RunResult play(const std::vector<std::string>& gen_words, std::int32_t end_after) {
    std::vector<std::string> argv = {"python3", testkit::test_source_dir() + "/gamedata/testgame.py", "build",
                                     dir_.file("demo.rpgdir"), dir_.file("demo.rpg")};
    for (const std::string& g : gen_words) {
      argv.push_back("--gen");
      argv.push_back(g);
    }
    testkit::ToolResult built = testkit::run_tool(argv);
    EXPECT_EQ(built.status, 0) << built.out;
    testkit::ToolResult keys = testkit::run_tool({"python3", testkit::test_source_dir() + "/graphics/mvlkeys.py",
                                                  "write", dir_.file("keys.mvlkeys"), "3 55 28=7", "4 55 28=0",
                                                  "60 55"});
    EXPECT_EQ(keys.status, 0) << keys.out;
    EXPECT_EQ(::mkdir(dir_.file("tmp").c_str(), 0700), 0);
    g_setup.trace_file = dir_.file("trace.txt");
    const std::string folder = dir_.path();
    const std::string frames = std::to_string(end_after);
    RunResult r;
    r.run = testkit::run_limited(
        [&folder, &frames] {
          ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
          ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
          ::setenv("HOME", (folder + "/home").c_str(), 1);
          if (::chdir(folder.c_str()) != 0) return 90;
          GameLoopHooks h = game_loop_hooks();
          h.load_menu = record_load_menu;
          h.load_game_slot = record_load_slot;
          h.place_party_at_start = record_pass;
          h.addhero = record_addhero;
          h.enter_map = record_enter_map;
          h.reset_game = record_reset_game;
          h.stop_current_song = record_stop;
          h.count_used_save_slots = record_used_save_slots;
          set_game_loop_hooks(h);
          std::vector<std::string> args = {"maverlin", "-headless", "-replayinput", "keys.mvlkeys", "-endafter",
                                           frames, "-statedump", "dump.txt", "demo.rpg"};
          std::vector<char*> c;
          for (std::string& a : args) c.push_back(a.data());
          c.push_back(nullptr);
          return player_main(int(args.size()), c.data());
        },
        testkit::kHostileAddressSpace, 60);
    r.trace = testkit::read_text(dir_.file("trace.txt"));
    r.dump = testkit::read_text(dir_.file("dump.txt"));
    r.log = testkit::read_text(dir_.file("g_debug.txt"));
    return r;
  }

  testkit::TempDir dir_;
};

bool dump_has(const std::string& dump, const std::string& line) {
  return dump.find(line + "\n") != std::string::npos;
}

struct RouteCase {
  const char* name;
  int word101;
  int word178;
  std::int32_t load_answer;
  // Up to the end of the run: the delayed stop of the music on the second
  // tick, the end of the tick loop, and quitting the game, which stops its
  // song.
  const char* trace;
  bool title_shown;
  bool new_game;
};

class Routing : public GameLoop, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, BitsetsAndTheLoadMenuChooseTheWayIntoPlay) {
  const RouteCase& c = GetParam();
  g_setup = ChildSetup{};
  g_setup.load_answer = c.load_answer;
  RunResult r = play({"101=" + std::to_string(c.word101), "178=" + std::to_string(c.word178)}, 14);
  EXPECT_TRUE(r.run.returned) << r.run.how;
  EXPECT_EQ(r.run.code, 0) << r.run.how;
  EXPECT_EQ(r.trace, c.trace) << r.log;
  EXPECT_TRUE(dump_has(r.dump, std::string("title_shown = ") + (c.title_shown ? "1" : "0"))) << r.dump;
  EXPECT_TRUE(dump_has(r.dump, std::string("new_game = ") + (c.new_game ? "1" : "0"))) << r.dump;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Routing,
    ::testing::Values(
        RouteCase{"title_then_new_game", 0, 0, -1, "pass load_menu addhero enter_map stop reset_game stop", true, true},
        RouteCase{"title_then_quit", 0, 0, -2, "pass load_menu stop", true, false},
        RouteCase{"title_then_slot_3", 0, 0, 3, "pass load_menu load 3 stop reset_game stop", true, false},
        RouteCase{"no_title", kSkipTitle, 0, -1, "pass load_menu addhero enter_map stop reset_game stop", false, true},
        RouteCase{"no_load_menu", kSkipLoadMenu, 0, 3, "pass addhero enter_map stop reset_game stop", true, true},
        RouteCase{"straight_in", kSkipTitle | kSkipLoadMenu, 0, 3, "pass addhero enter_map stop reset_game stop", false, true},
        RouteCase{"music_kept", kSkipTitle | kSkipLoadMenu, kKeepMusic, 3, "pass addhero enter_map reset_game stop",
                  false, true}),
    [](const ::testing::TestParamInfo<RouteCase>& p) { return std::string(p.param.name); });

struct AfterPlayCase {
  const char* name;
  int word101;
  bool load_menu_quit;
  std::int32_t used_save_slots;
  const char* trace;
};

class AfterPlay : public GameLoop, public ::testing::WithParamInterface<AfterPlayCase> {};

// quit_flag leaves the tick loop. A game that skips the title is quit when
// it skips the load menu too, when a load menu was quit, or when no save
// slot is in use: it has nothing else to show. Any other starts again.
TEST_P(AfterPlay, LeavingTheTickLoopQuitsTheGameOrStartsItAgain) {
  const AfterPlayCase& c = GetParam();
  g_setup = ChildSetup{};
  g_setup.quit_on_entering = true;
  g_setup.load_menu_quit = c.load_menu_quit;
  g_setup.used_save_slots = c.used_save_slots;
  g_setup.load_answer = -1;
  RunResult r = play({"101=" + std::to_string(c.word101)}, 30);
  EXPECT_TRUE(r.run.returned) << r.run.how;
  EXPECT_EQ(r.run.code, 0) << r.run.how;
  EXPECT_EQ(r.trace, c.trace) << r.log;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AfterPlay,
    ::testing::Values(
        AfterPlayCase{"nothing_else_to_show", kSkipTitle | kSkipLoadMenu, false, 1,
                      "pass addhero enter_map reset_game stop"},
        AfterPlayCase{"load_menu_quit", kSkipTitle, true, 1, "pass load_menu addhero enter_map reset_game stop"},
        AfterPlayCase{"no_save_in_use", kSkipTitle, false, 0, "pass load_menu addhero enter_map reset_game stop"},
        AfterPlayCase{"a_save_to_load", kSkipTitle, false, 1,
                      "pass load_menu addhero enter_map reset_game pass load_menu addhero enter_map stop reset_game "
                      "stop"},
        AfterPlayCase{"back_to_the_title", kSkipLoadMenu, false, 0, "pass addhero enter_map reset_game pass stop"}),
    [](const ::testing::TestParamInfo<AfterPlayCase>& p) { return std::string(p.param.name); });

}  // namespace
