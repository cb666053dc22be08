// Choosing the game of a pass: the leftover arguments, a game named like
// the program, the browser, and a pending game switch.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/messages.h"
#include "core/util_startup.h"
#include "game/fb_screen.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/program_paths.h"
#include "gamedata/session.h"
#include "graphics/graphics_state.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/hosttools.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "player/player_main.h"
#include "player/player_state.h"

namespace {

// Calls choose_game with leftover arguments, program names, a pending switch and browser answers,
// and checks which game ends up in program_paths(). Hooks stand in for the notification box and
// the file browser: they write each call into one shared record, and the browser hook returns the
// answer a test has put there. The fixture resets the global state around each test and makes a
// temporary folder the program's own. The last tests run the browser's empty answer in a child
// process and begin two outer passes in a row.
struct Seen {
  std::vector<std::string> notifications;
  std::vector<std::string> browses;  // kind, start folder and help key of each call
  std::string answer;                // what the browser answers
};
Seen g_seen;

int record_notification(const std::string& text) {
  g_seen.notifications.push_back(text);
  return 0;
}

// Joins kind, folder and help key with spaces, as in "3 <folder> game_browse_rpg"; the third
// argument is left out of the record.
std::string record_browse(std::int32_t kind, const std::string& folder, const std::string&, const std::string& help) {
  g_seen.browses.push_back(std::to_string(kind) + " " + folder + " " + help);
  return g_seen.answer;
}

// The state is global to the process, so the fixture calls this both before and after a test;
// otherwise one test's game, switch or recorded calls would show in the next.
void reset_all() {
  reset_player_state();
  reset_game_floor_state();
  reset_graphics_state();
  testkit::reset_through_core();
  g_seen = Seen{};
}

class ChoosingTheGame : public ::testing::Test {
 protected:
  ChoosingTheGame() {
    reset_all();
    // Copies the current hooks and changes one member, so the other hooks stay as they were.
    MessageHooks m = message_hooks();
    m.notification = record_notification;
    set_message_hooks(m);
    HostToolHooks h = host_tool_hooks();
    h.browse = record_browse;
    set_host_tool_hooks(h);
    // Ends in a slash because the program's name is appended directly to it when a game of that
    // name is looked for.
    program_paths().exepath = dir_.path() + "/";
    // No test writes a game called maverlin, so a search by program name finds nothing unless a
    // test sets another name.
    exe_base_name = "maverlin";
  }
  ~ChoosingTheGame() override { reset_all(); }

  std::string file(const std::string& name) const { return dir_.file(name); }
  // Any content will do: these tests choose a game file by its name and never open it as a game.
  std::string game_file(const std::string& name) const {
    EXPECT_TRUE(testkit::write_file(file(name), "lumps"));
    return file(name);
  }
  // The archinym.lmp inside is what makes a folder count as a game here; without it the folder is
  // just a place for the browser to start.
  std::string folder(const std::string& name, bool game) const {
    EXPECT_EQ(::mkdir(file(name).c_str(), 0700), 0);
    if (game) {
      EXPECT_TRUE(testkit::write_file(file(name + "/archinym.lmp"), "demo\n"));
    }
    return file(name);
  }

  testkit::TempDir dir_;
};

TEST_F(ChoosingTheGame, TheFirstGameAmongTheLeftoversEndsTheWalkAndOtherWordsAreReported) {
  std::string a = folder("a", false);
  std::string game = game_file("mygame.RPG");
  std::string later = game_file("later.rpg");
  // The walk reports "nosuch", passes over the plain folder and stops at mygame.RPG, whose
  // upper-case extension is accepted. "never" comes after the game, so it must not add a second
  // notification, and the folder seen earlier must not open the browser.
  ASSERT_TRUE(choose_game({"nosuch", a, game, later, "never"}, true));
  EXPECT_EQ(program_paths().game_path, game);
  EXPECT_FALSE(program_paths().folder_in_place);
  EXPECT_EQ(g_seen.notifications, std::vector<std::string>{"Unrecognised commandline argument nosuch ignored"});
  EXPECT_TRUE(g_seen.browses.empty());
  EXPECT_FALSE(program_paths().game_chosen.in_browser);
}

TEST_F(ChoosingTheGame, AFolderThatIsNoGameStartsTheBrowserThereAndASecondOneReplacesIt) {
  std::string a = folder("a", false);
  std::string b = folder("b", false);
  std::string game = folder("x.rpg", true);
  g_seen.answer = game;
  ASSERT_TRUE(choose_game({a, b}, true));
  // One call only, starting in b: the later folder overwrote a, and neither was reported as an
  // unrecognised argument.
  EXPECT_EQ(g_seen.browses, std::vector<std::string>{"3 " + b + " game_browse_rpg"});
  EXPECT_TRUE(g_seen.notifications.empty());
  EXPECT_TRUE(program_paths().game_chosen.in_browser);
  EXPECT_TRUE(program_paths().folder_in_place);
  EXPECT_EQ(program_paths().game_path, game);
  EXPECT_EQ(program_paths().workingdir, game);
}

struct ExeCase {
  const char* exe;
  bool looks;  // whether exepath + exe + ".rpg" is tried
};

class ProgramName : public ChoosingTheGame, public ::testing::WithParamInterface<ExeCase> {};

TEST_P(ProgramName, OnlyAProgramNotCalledGameLooksForAGameOfItsOwnName) {
  const ExeCase& c = GetParam();
  // Written in every case, so where the name should not be looked for, the test shows that an
  // existing file is passed over and the browser asked instead.
  std::string own = game_file(std::string(c.exe) + ".rpg");
  std::string browsed = game_file("browsed.rpg");
  g_seen.answer = browsed;
  exe_base_name = c.exe;
  ASSERT_TRUE(choose_game({}, true));
  EXPECT_EQ(program_paths().game_path, c.looks ? own : browsed);
  EXPECT_EQ(g_seen.browses.size(), c.looks ? 0u : 1u);
}

// "game" is matched in any case, "maverlin-game" only exactly: GAME goes to the browser, while
// Maverlin-game looks for its own file.
INSTANTIATE_TEST_SUITE_P(Names, ProgramName,
                         ::testing::Values(ExeCase{"MyQuest", true}, ExeCase{"game", false}, ExeCase{"GAME", false},
                                           ExeCase{"maverlin-game", false}, ExeCase{"Maverlin-game", true}),
                         [](const ::testing::TestParamInfo<ExeCase>& p) {
                           std::string n = p.param.exe;
                           // GoogleTest allows no hyphens in test names. The two maverlin-game
                           // rows still differ by their first letter, so the names stay unique.
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

TEST_F(ChoosingTheGame, AGameFolderBesideTheProgramIsFoundWhenNoFileIs) {
  std::string own = folder("MyQuest.rpgdir", true);
  exe_base_name = "MyQuest";
  ASSERT_TRUE(choose_game({}, true));
  EXPECT_EQ(program_paths().game_path, own);
  EXPECT_TRUE(g_seen.browses.empty());
}

TEST_F(ChoosingTheGame, OnlyTheFirstPassReadsTheCommandLine) {
  std::string game = game_file("first.rpg");
  ASSERT_TRUE(choose_game({game}, true));
  // Clears just the flag; game_path still holds first.rpg, so the check below shows that the
  // second call really replaced it.
  program_paths().game_chosen.chosen = false;
  std::string browsed = game_file("browsed.rpg");
  g_seen.answer = browsed;
  // The same argument is passed again but with false for the first pass, so it is neither taken
  // nor reported and the browser is asked.
  ASSERT_TRUE(choose_game({game}, false));
  EXPECT_EQ(program_paths().game_path, browsed);
  EXPECT_EQ(g_seen.browses.size(), 1u);
  EXPECT_TRUE(g_seen.notifications.empty());
}

TEST_F(ChoosingTheGame, APendingSwitchIsTakenBeforeAnythingElse) {
  std::string game = game_file("next.rpg");
  std::string other = game_file("other.rpg");
  // The switch wins over other.rpg on the command line. Taking it sets switched_game and empties
  // the path, so the same switch is not taken again on a later pass.
  play_state().switch_game_path = game;
  ASSERT_TRUE(choose_game({other}, true));
  EXPECT_EQ(program_paths().game_path, game);
  EXPECT_TRUE(play_state().switched_game);
  EXPECT_TRUE(play_state().switch_game_path.empty());
  EXPECT_TRUE(g_seen.browses.empty());
}

TEST_F(ChoosingTheGame, ABrowserAnswerThatIsNoGameChoosesNothing) {
  // A plain folder as the answer makes choose_game return false with nothing marked as chosen,
  // instead of ending the program as an empty answer does.
  g_seen.answer = folder("plain", false);
  EXPECT_FALSE(choose_game({}, true));
  EXPECT_FALSE(program_paths().game_chosen.chosen);
}

// The browser's empty answer ends the program with status 0, as a user who
// closes the browser expects.
TEST_F(ChoosingTheGame, AnEmptyBrowserAnswerEndsTheProgramWithStatusZero) {
  const std::string base = folder("tmp", false);
  // Runs in a child because choose_game is expected to end the process. The 3 is returned only if
  // it comes back, so code 0 proves that the program ended inside the call.
  testkit::LimitedRun run = testkit::run_limited([&base] {
    ::setenv("TMPDIR", base.c_str(), 1);
    // TMPDIR must be set before this, so that the program's temporary folder is made under base,
    // where the check for leftovers looks.
    set_tmpdir_path(find_temp_dir());
    install_player_hooks();
    choose_game({}, true);
    return 3;
  });
  EXPECT_TRUE(run.returned) << run.how;
  EXPECT_EQ(run.code, 0) << run.how;
  std::vector<std::string> left;
  findfiles(base, "*", fileTypeFileOrDir, true, left);
  EXPECT_TRUE(left.empty()) << "the run's tmpdir is deleted at the end";
}

class OuterPass : public fbscreen::FbScreen {};

TEST_F(OuterPass, ASwitchKeepsTheWindowAndEveryPassHasAFreshPlayingFolder) {
  testkit::TempDir tmp;
  set_tmpdir_path(tmp.path() + "/");
  const std::string playing = tmp.file("playing.tmp");
  // A playing folder with a file in it, as an earlier game might leave: the pass must report it,
  // delete it and make an empty one in its place.
  ASSERT_EQ(::mkdir(playing.c_str(), 0700), 0);
  ASSERT_TRUE(testkit::write_file(playing + "/stale.lmp", "left by a game"));
  begin_outer_pass();
  EXPECT_EQ(window_title(), "M.A.V.ERL.I.N");
  EXPECT_EQ(gen()[60], 1);
  EXPECT_EQ(program_paths().workingdir, playing);
  EXPECT_TRUE(is_directory(playing));
  EXPECT_FALSE(testkit::file_exists(playing + "/stale.lmp"));
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, playing + " already exists!"));

  set_window_title("The Game Played");
  // With a switch pending, the second pass must keep the window's title rather than set the
  // default again, and must leave the path in place for choose_game to take.
  play_state().switch_game_path = "next.rpg";
  begin_outer_pass();
  EXPECT_EQ(window_title(), "The Game Played");
  EXPECT_EQ(play_state().switch_game_path, "next.rpg");
}

}  // namespace
