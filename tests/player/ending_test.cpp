/*
 * Checks how the program ends: the final exit with its status code, log and temporary folder, and
 * quitting a game, which either ends the program or hands control back to the caller. Calls that
 * may end the process run in a child process through testkit's limited runs, so the tests judge
 * them by exit code and by what is left on disk. Memory changed in the child never reaches the
 * test, so checks on it run inside the child. The last two tests, on the fb backend and on the
 * script stacks, work directly in the test process.
 */
#include "player/ending.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/debuglog.h"
#include "core/env_scope.h"
#include "core/filesys.h"
#include "core/intstack.h"
#include "core/paths.h"
#include "game/display.h"
#include "game/fb_screen.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/program_paths.h"
#include "graphics/graphics_state.h"
#include "graphics/text_test_util.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "player/player_state.h"
#include "player/tempfolders.h"
#include "script/run_test_util.h"
#include "script/scriptdata.h"
#include "slices/slice.h"

namespace {

void reset_all() {
  reset_player_state();
  reset_tempfolders();
  reset_game_floor_state();
  reset_script_state();
  reset_graphics_state();
  testkit::reset_through_core();
}

// Lines of a CR LF log without their elapsed-time prefix.
std::vector<std::string> log_lines(const std::string& path) {
  std::vector<std::string> out;
  std::string text = testkit::read_text(path);
  std::size_t start = 0, end;
  // Only text closed by CR LF counts as a line: "a\r\nb" yields just "a".
  while ((end = text.find("\r\n", start)) != std::string::npos) {
    std::string line = text.substr(start, end - start);
    out.push_back(line);
    start = end + 2;
  }
  return out;
}

// The lines that end with one of the texts, in log order.
std::vector<std::string> lines_ending_in(const std::vector<std::string>& lines, const std::vector<std::string>& texts) {
  // The matched text is returned instead of the whole line, so whatever the log puts in front of
  // it drops out and the result compares directly with a list of expected texts. A line that ends
  // with two of the texts adds two entries.
  std::vector<std::string> out;
  for (const std::string& line : lines)
    for (const std::string& text : texts)
      if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
        out.push_back(text);
  return out;
}

// A run's tmpdir under a temporary base of its own and the game's debug log
// in the test's folder; nothing graphical is open.
class Ending : public ::testing::Test {
 protected:
  Ending() : base_(dir_.file("base")), env_("TMPDIR", base_) {
    reset_all();
    // TMPDIR already names base_, but nothing has made the folder yet; it has to exist before
    // find_temp_dir is called.
    EXPECT_EQ(::mkdir(base_.c_str(), 0700), 0);
    set_tmpdir_path(find_temp_dir());
    tmpdir_ = tmpdir_path();
    set_log_dir(dir_.path());
    start_new_log("Loading game");
    set_startup_buffering(false);
  }
  ~Ending() override { reset_all(); }
  std::string log_file() const { return dir_.file("g_debug.txt"); }

  // The order of these members matters: base_ is built from dir_ and env_ from base_, and C++
  // initialises members in the order they are declared.
  testkit::TempDir dir_;
  std::string base_;
  EnvScope env_;
  std::string tmpdir_;
};

TEST_F(Ending, TheOrderlyEndLogsDeletesTmpdirAndKeepsTheLogOnlyWhenItMatters) {
  struct Case {
    const char* what;
    std::int32_t status;
    bool earlier_error;
    bool log_kept;
  };
  // Only a zero status with nothing logged as an error loses its log; either a status of 1 or an
  // earlier debug() call is enough to keep it.
  for (Case c : {Case{"clean", 0, false, false}, Case{"failed", 1, false, true}, Case{"with an error", 0, true, true}}) {
    // Each round needs a new folder, because the child of the round before deleted the last one.
    set_tmpdir_path(find_temp_dir());
    std::string tmpdir = tmpdir_path();
    ASSERT_TRUE(testkit::write_file(tmpdir + "keepalive.tmp", "2026-06-15 10:00:00"));
    // A log may remain from the fixture or from a round that kept it, and its lines would mix with
    // this round's.
    if (testkit::file_exists(log_file())) {
      ASSERT_EQ(std::remove(log_file().c_str()), 0);
    }
    start_new_log("Loading game");
    if (c.earlier_error) debug("oops");
    testkit::LimitedRun run = testkit::run_limited([&] {
      cleanup_and_terminate(false, c.status);
      // Reached only if the call above comes back. 99 is none of the expected statuses, so the
      // check of run.code would then fail.
      return 99;
    });
    EXPECT_TRUE(run.returned) << c.what << ": " << run.how;
    EXPECT_EQ(run.code, c.status) << c.what;
    EXPECT_FALSE(testkit::file_exists(tmpdir)) << c.what;
    EXPECT_EQ(testkit::file_exists(log_file()), c.log_kept) << c.what;
    if (!c.log_kept) continue;
    const std::vector<std::string> order = {"Cleaning up and terminating " + std::to_string(c.status),
                                            "Deleting tmpdir " + tmpdir, "Closing music backend...", "End."};
    // The expected order is 0, 2, 1, 3: the music backend closes before tmpdir is deleted.
    EXPECT_EQ(lines_ending_in(log_lines(log_file()), order),
              (std::vector<std::string>{order[0], order[2], order[1], order[3]}))
        << c.what;
  }
}

TEST_F(Ending, TheGraphicsLibraryEndsWithItsCode) {
  for (std::int32_t code : {0, 3}) {
    testkit::LimitedRun run = testkit::run_limited([&] {
      exit_program_with_code(code);
      return 99;
    });
    EXPECT_TRUE(run.returned) << run.how;
    EXPECT_EQ(run.code, code);
  }
}

TEST_F(Ending, QuittingAGameFromTheCommandLineEndsTheProgram) {
  // Neither a game chosen in the browser nor a pending switch is set here, so there is no outer
  // loop to go back to and the quit exits with 0.
  play_state().game_running = true;
  testkit::LimitedRun run = testkit::run_limited([] {
    quit_current_game();
    return 99;
  });
  EXPECT_TRUE(run.returned) << run.how;
  EXPECT_EQ(run.code, 0);
  EXPECT_FALSE(testkit::file_exists(tmpdir_));
}

// A game chosen in the browser, or one with a switch pending, goes back to
// the outer loop with its slices gone and an empty tmpdir, the same folder.
TEST_F(Ending, QuittingWithReturnEmptiesTmpdirWhereItStands) {
  struct stat before;
  ASSERT_EQ(::stat(tmpdir_.c_str(), &before), 0);
  for (bool browsed : {true, false}) {
    // A filled subfolder makes the quit delete recursively. The second round's mkdir would also
    // fail if the first had left the folder behind.
    ASSERT_EQ(::mkdir((tmpdir_ + "playing.tmp").c_str(), 0700), 0);
    ASSERT_TRUE(testkit::write_file(tmpdir_ + "playing.tmp/t.gen", "g"));
    ASSERT_TRUE(testkit::write_file(tmpdir_ + "keepalive.tmp", "2026-06-15 10:00:00"));
    // The expectations sit inside the child because the state they read changes only there;
    // run.passed() brings their outcome back.
    testkit::LimitedRun run = testkit::run_limited_checks([&] {
      program_paths().game_chosen.in_browser = browsed;
      if (!browsed) play_state().switch_game_path = dir_.file("next.rpg");
      program_paths().game_path = dir_.file("game.rpg");
      play_state().game_running = true;
      set_shared_fullscreen(true);
      set_window_mode_changed(true);
      game_slice_tree_setup();
      // This slice hangs in the game's tree, so party()[0].sl would dangle if the quit freed the
      // tree without clearing the pointer.
      party()[0].sl = NewSlice(game_slices().Reserve);
      testkit::MessageSinkScope sink;
      quit_current_game();
      EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Recreating " + tmpdir_));
      EXPECT_FALSE(play_state().game_running);
      EXPECT_EQ(program_paths().game_path, "");
      EXPECT_EQ(game_slices().Root, nullptr);
      EXPECT_EQ(party()[0].sl, nullptr);
      EXPECT_FALSE(window_mode_changed());
      // A switched-to game may share the window mode the first one chose.
      EXPECT_EQ(shared_fullscreen(), !browsed);
    });
    EXPECT_TRUE(run.passed()) << (browsed ? "browsed: " : "switch: ") << run.how;
    struct stat after;
    ASSERT_EQ(::stat(tmpdir_.c_str(), &after), 0);
    // The same inode shows that the folder was emptied in place, although the log message says
    // "Recreating".
    EXPECT_EQ(after.st_ino, before.st_ino);
    std::vector<std::string> left;
    findfiles(tmpdir_, "", fileTypeFileOrDir, true, left);
    EXPECT_TRUE(left.empty());
  }
}

// On the fb backend: the window mode the player changed in the game is
// written to the game's file before anything else of the quit, and the
// stale folder's progress box and the fade run on the real pages.
class QuitOnScreen : public fbscreen::FbScreen {
 protected:
  void SetUp() override {
    FbScreen::SetUp();
    texttest::use_block_fonts();
    reset_tempfolders();
    ASSERT_EQ(::mkdir(base_.c_str(), 0700), 0);
    set_tmpdir_path(find_temp_dir());
    gen()[194] = 320;
    gen()[195] = 200;
    program_paths().game_config_file = dir_.file("gameconfig.ini");
    program_paths().game_path = dir_.file("game.rpg");
    // Makes quit_current_game return; without it the quit would end the test process itself, as no
    // child is used here.
    program_paths().game_chosen.in_browser = true;
  }
  void TearDown() override {
    FbScreen::TearDown();
    reset_player_state();
    reset_tempfolders();
  }
  // These initialisers run before SetUp, so TMPDIR points at base_ by the time find_temp_dir is
  // called.
  testkit::TempDir dir_;
  std::string base_ = dir_.file("base");
  EnvScope env_{"TMPDIR", base_};
};

TEST_F(QuitOnScreen, AChangedWindowModeIsWrittenFirst) {
  apply_fullscreen_setting();
  // Leaves windowed mode, which is why the value expected in the file is 1.
  backend_setwindowed(false);
  set_window_mode_changed(true);
  const std::string stale = base_ + "/maverlin20000101000000.1.tmp";
  ASSERT_EQ(::mkdir(stale.c_str(), 0700), 0);
  // Drops the messages of the setup, so that only those of the quit are compared.
  sink.clear();
  quit_current_game();
  const std::string write = "write " + program_paths().game_config_file + " : gfx.fullscreen = 1";
  std::vector<std::string> seen;
  // Each kept message is cut to six characters, which hides the varying paths: "write ", "CLEAN ",
  // "Recrea". The exact comparison below then fixes both their order and that each comes once.
  for (const std::string& t : sink.texts())
    if (t == write || t.rfind("CLEAN ", 0) == 0 || t.rfind("Recreating ", 0) == 0) seen.push_back(t.substr(0, 6));
  EXPECT_EQ(seen, (std::vector<std::string>{write.substr(0, 6), "CLEAN ", "Recrea"})) << scripttest::all_texts(sink);
  EXPECT_EQ(read_ini_str_from_file(dir_.file("gameconfig.ini"), "gfx.fullscreen", ""), "1");
  EXPECT_FALSE(testkit::file_exists(stale));
  for (const testkit::Message& m : sink.messages()) EXPECT_LT(m.level, ErrorLevel::ErrorLine) << m.text;
}

// The engine's teardown after a script stopped inside a call: two
// instances hold their cached code and ints on the interpreter's stack.
TEST(ScriptTeardown, KillsTheScriptsBeforeFreeingTheirStack) {
  scripttest::RunScope scope;
  init_int_stack();
  // Script 1 calls script 2 with the argument 4, and script 2 stops in its command, so both are
  // still active when the teardown comes.
  scope.scripts(
      "script 1\ncode do(call(2, 4), exit())\n"
      "script 2\nvariables 1\narguments 1\ncode do(cmd(1, 1))\n");
  scope.trigger(1);
  scope.tick();
  // Instances count from 0, so 1 means that two are running. These checks guard the test itself:
  // with nothing running, the teardown would have nothing to prove.
  ASSERT_EQ(nowscript(), 1) << scripttest::all_texts(scope.sink);
  ASSERT_GT(script_stack_depth(), 0);
  ASSERT_EQ(cached_script_count(), 2);
  scope.sink.clear();
  free_script_stacks();
  EXPECT_EQ(cached_script_count(), 0);
  EXPECT_EQ(loaded_script_words(), 0);
  // After the teardown, -1 stands for no running script here and for a freed stack in the capacity
  // below.
  EXPECT_EQ(nowscript(), -1);
  EXPECT_EQ(int_stack_capacity(), -1);
  // This message would mean that script data was deleted while an instance still held it.
  EXPECT_EQ(gdtest::count_containing(scope.sink, "DELETE_SCRIPTDATA: nonzero refcount"), 0)
      << scripttest::all_texts(scope.sink);
}

}  // namespace
