// The player's command line: the option chain over argument lists (flags,
// values, what each option takes and leaves), the options that end the
// program (in a child, for their real status and output), the texts against
// golden files (tests/player/golden/, MVL_UPDATE_GOLDEN=1 writes them anew)
// and the gathering with an arguments file in a helper program.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/build_info.h"
#include "core/config.h"
#include "core/debuglog.h"
#include "core/paths.h"
#include "core/runtime_faults.h"
#include "core/util_startup.h"
#include "game/game_floor.h"
#include "game/program_paths.h"
#include "gamedata/session.h"
#include "graphics/graphics_state.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/timing.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "os/exit_hook.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "player/cmdline.h"
#include "player/player_state.h"
#include "script/script_state.h"
#include "script/scripterr.h"
#include "script/scriptlog.h"
#include "slices/slice.h"
#include "storage/storage_state.h"

namespace {

using Strings = std::vector<std::string>;

// The recorders below write here, and record_endings empties all three, so a test that calls it
// sees just what its own walk caused.
std::vector<std::int32_t> g_exits;
int g_headless_calls = 0;
std::vector<bool> g_channel_told;

void record_exit(std::int32_t code) { g_exits.push_back(code); }
void record_headless() { ++g_headless_calls; }
void record_channel(bool opened) { g_channel_told.push_back(opened); }

// Clears the process-wide state from the player's floor down to the core's, the core last. Tests
// here share one process, so an option set by one would otherwise still be set in the next.
// Whoever walks a list afterwards calls start_like_the_player again first.
void reset_floors() {
  reset_player_state();
  reset_cmdline_state();
  reset_program_paths();
  reset_game_floor_state();
  reset_script_state();
  reset_slices_state();
  reset_gamedata_state();
  reset_platform_library();
  reset_graphics_state();
  reset_storage_state();
  testkit::reset_through_core();
}

// The player's start-up as far as the command line needs it: the backend
// list, and the console ending the graphics library's options call.
void start_like_the_player() {
  register_gfx_backends();
  // The current hooks are read, one is changed and the whole set is written back, so the others
  // keep their values. Filling a fresh GfxLibHooks instead would drop them.
  GfxLibHooks h = gfxlib_hooks();
  h.print_message_and_exit = print_message_and_exit;
  set_gfxlib_hooks(h);
}

// The ending recorded instead of taken, so a list goes on after it.
void record_endings() {
  g_exits.clear();
  g_headless_calls = 0;
  g_channel_told.clear();
  // Starts from the hooks as they stand, so the print_message_and_exit that start_like_the_player
  // put in stays. That is why this is called after it: the text is still really printed while the
  // exit is merely noted in g_exits.
  GfxLibHooks h = gfxlib_hooks();
  h.exit_program = record_exit;
  set_gfxlib_hooks(h);
  CmdlineHooks c = cmdline_hooks();
  c.headless_chosen = record_headless;
  c.editor_channel_opened = record_channel;
  set_cmdline_hooks(c);
}

// Runs the raw arguments through the option chain and returns those that no option took, in order:
// {"-errlvl", "5", "game.rpg"} gives {"game.rpg"}, since the 5 went to its option.
Strings walk(const Strings& raw) {
  Strings left;
  process_raw_arguments(left, cmdline_option_callback, raw);
  return left;
}

std::string golden_path(const std::string& name) { return testkit::test_source_dir() + "/player/golden/" + name; }

// The golden file's bytes, or the actual text written as the golden when
// MVL_UPDATE_GOLDEN=1.
std::string golden(const std::string& name, const std::string& actual) {
  const char* update = std::getenv("MVL_UPDATE_GOLDEN");
  // Written before it is read back, so with the variable at 1 the caller compares against what it
  // has just stored. Any other value leaves the file alone.
  if (update && std::string(update) == "1") testkit::write_file(golden_path(name), actual);
  return testkit::read_text(golden_path(name));
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again: "a" to "aa" turns "aba" into "aabaa". The searched text must not be
  // empty, because an empty one is found at every position and the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The player's texts are built with CR LF line ends but reach standard output with line feeds
// only; this brings the two to one form for comparing.
std::string lf_only(std::string text) { return replace_all(std::move(text), "\r\n", "\n"); }

// Each test starts from cleared floors with the player's hooks in and endings recorded, so an
// option that would end the program returns to the test. The sink is a member, so it exists before
// SetUp runs and outlives TearDown.
class PlayerCmdline : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_floors();
    start_like_the_player();
    record_endings();
  }
  void TearDown() override { reset_floors(); }

  testkit::MessageSinkScope sink;
};

// ---- The chain over argument lists ----------------------------------------------

struct ListCase {
  const char* what;
  Strings args;
  Strings left;
  std::vector<testkit::Message> messages;  // each must be among those reported
  // A function rather than a value, because the table is built before any list is walked; it is
  // called after the walk and looks at the state then.
  std::function<bool()> holds;
};

TEST_F(PlayerCmdline, ArgumentListsSetWhatTheirOptionsSayAndLeaveTheRest) {
  const auto log = ErrorLevel::LogOnly;
  const auto error = ErrorLevel::ErrorLine;
  // An option takes the next argument only if that fits as its value. "-errlvl -scriptlog" sets
  // level 3 and leaves "-scriptlog" to be read as an option, "-errlvl 5" uses up the 5, and
  // "-autosnap x" warns, keeps 0 ticks and leaves the x.
  const ListCase cases[] = {
      {"slash", {"/debugkeys"}, {}, {{log, "--debugkeys used"}}, [] { return cmdline_flags().debug_keys; }},
      {"dash", {"-debugkeys"}, {}, {{log, "--debugkeys used"}}, [] { return cmdline_flags().debug_keys; }},
      {"two dashes", {"--debugkeys"}, {}, {{log, "--debugkeys used"}}, [] { return cmdline_flags().debug_keys; }},
      {"errlvl before an option", {"-errlvl", "-scriptlog"}, {}, {},
       [] { return script_error_suppress_level() == 3 && script_log_on(); }},
      {"errlvl with a level", {"-errlvl", "5", "game.rpg"}, {"game.rpg"}, {},
       [] { return script_error_suppress_level() == 5; }},
      {"errlvl last", {"-errlvl"}, {}, {}, [] { return script_error_suppress_level() == 3; }},
      {"autosnap word", {"-autosnap", "x"}, {"x"},
       {{error, "WARNING: autosnap argument was ignored because it should be followed by an integer"}},
       [] { return cmdline_flags().autosnap_ticks == 0; }},
      {"autosnap number", {"-autosnap", "7"}, {}, {{error, "Autosnap mode enabled every 7 ticks"}},
       [] { return cmdline_flags().autosnap_ticks == 7; }},
      {"autotest", {"-autotest"}, {}, {{error, "Autotesting mode enabled!"}},
       [] { return autotest_mode() && !speed_control(); }},
      {"slave without a channel", {"-slave"}, {}, {{error, "-slave option ignored because channel not specified"}},
       [] { return !program_paths().editor_mode && g_exits.empty(); }},
      {"w is zoom and window mode", {"-w"}, {},
       {},
       [] { return cmdline_flags().zoom_given && cmdline_flags().window_mode_given && !cmdline_flags().log_dir_given; }},
      {"zoom alone", {"-zoom", "3", "castle.rpg"}, {"castle.rpg"}, {},
       [] { return cmdline_flags().zoom_given && !cmdline_flags().window_mode_given; }},
      {"fullscreen alone", {"--fullscreen"}, {}, {},
       [] { return !cmdline_flags().zoom_given && cmdline_flags().window_mode_given; }},
      {"an option nobody knows stays", {"-nosuch", "game.rpg"}, {"-nosuch", "game.rpg"}, {}, [] { return true; }},
      {"the port's options", {"-headless", "-endafter", "12", "-finalshot", "shot.png", "-statedump", "/abs/d.txt"},
       {}, {},
       [] {
         // A relative file name is completed with start_dir, so "shot.png" becomes a path in that
         // folder, while the absolute "/abs/d.txt" is kept as given. The headless hook must have
         // been told exactly once.
         const PortOptions& p = port_options();
         return p.headless && g_headless_calls == 1 && p.end_after_frames == 12 &&
                p.final_shot == add_trailing_slash(start_dir) + "shot.png" && p.state_dump == "/abs/d.txt";
       }},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp ran once for the whole table, so every case repeats it; otherwise the debug keys of
    // the first case would make the next two pass by themselves. The sink is cleared last, so
    // messages from the resets do not count either.
    reset_floors();
    start_like_the_player();
    record_endings();
    sink.clear();
    EXPECT_EQ(walk(c.args), c.left);
    for (const testkit::Message& m : c.messages) EXPECT_TRUE(sink.has(m.level, m.text)) << m.text;
    EXPECT_TRUE(c.holds());
  }
}

// The level before any option is 0, so the 3 that a bare "-errlvl" gives in the lists above really
// comes from the option.
TEST_F(PlayerCmdline, ScriptErrorSuppressionStartsAtZero) { EXPECT_EQ(script_error_suppress_level(), 0); }

TEST_F(PlayerCmdline, RawexxTakesTheRuntimeFaultHookOutAgain) {
  // Put in and checked first, because the final comparison would also hold if the hook had never
  // been there.
  install_runtime_fault_hook();
  ASSERT_EQ(exit_hook(), runtime_fault_hook);
  EXPECT_EQ(walk({"-rawexx"}), Strings{});
  EXPECT_NE(exit_hook(), runtime_fault_hook);
}

// An option that ends the program, with the ending recorded: what it printed,
// the code, and which later arguments were still offered.
TEST_F(PlayerCmdline, EndingOptionsPrintTheirTextAndEndWithStatusZero) {
  // The trailing "-debugkeys" shows what happened to the argument after the ending one. In
  // "-finalshot -debugkeys" it is not swallowed as a file name, and in "-endafter 0 -debugkeys"
  // the refused 0 is used up and the next option still takes effect. Wrong or missing values end
  // with status 0 as well.
  const struct {
    Strings args;
    std::string out;
    bool debug_keys;  // the option after one whose value is missing is still offered
  } cases[] = {
      {{"-buildinfo", "-debugkeys"}, lf_only(build_info_text()), true},
      {{"-v"}, lf_only(version_text()), false},
      {{"-endafter", "x"}, "-endafter needs a number of frames above 0\n", false},
      {{"-endafter", "0", "-debugkeys"}, "-endafter needs a number of frames above 0\n", true},
      {{"-finalshot", "-debugkeys"}, "-finalshot needs a file name\n", true},
      {{"-statedump"}, "-statedump needs a file name\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    reset_floors();
    start_like_the_player();
    record_endings();
    // Capturing starts after the resets and hooks, so the text compared is the walk's own output.
    testing::internal::CaptureStdout();
    Strings left = walk(c.args);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    // The braces make a vector of one element, 0: exactly one ending, with that code. A second
    // ending or none at all fails here.
    EXPECT_EQ(g_exits, std::vector<std::int32_t>{0});
    EXPECT_EQ(left, Strings{});
    EXPECT_EQ(cmdline_flags().debug_keys, c.debug_keys);
  }
}

TEST_F(PlayerCmdline, BuildinfoToAFileLogsItAndWritesCrLfLines) {
  testkit::TempDir dir;
  const std::string file = dir.file("build.ini");
  EXPECT_EQ(walk({"-buildinfo", file, "game.rpg"}), Strings{"game.rpg"});
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Write buildinfo in ini format to \"" + file + "\""));
  EXPECT_EQ(g_exits, std::vector<std::int32_t>{0});
  const std::string written = testkit::read_text(file);
  EXPECT_EQ(written, golden("buildinfo.ini", written));
  // The golden pinned by an outside digest, so a golden rewritten by mistake
  // shows too.
  auto sum = testkit::run_tool({"sha1sum", file});
  ASSERT_EQ(sum.status, 0);
  // sha1sum prints 40 hex digits and then the file name, which changes with the temporary folder,
  // so only the digits are compared. They are taken from the file just written, so an intended
  // change of the text needs both a new golden and a new digest.
  EXPECT_EQ(sum.out.substr(0, 40), "89e21ec14307617ffbaca6c15d09aebd6b3cd585");
}

TEST_F(PlayerCmdline, BuildinfoFieldsComeFromTheVersionTexts) {
  // Fields count from 0 and -1 means the last one; other negative numbers do not count back, so -2
  // gives "" and not "b". Neighbouring separators enclose an empty field: "a..b" splits into "a",
  // "" and "b".
  EXPECT_EQ(string_field("20210909.12407 gfx_sdl", " ", 0), "20210909.12407");
  EXPECT_EQ(string_field("a b c", " ", -1), "c");
  EXPECT_EQ(string_field("a b c", " ", 3), "");
  EXPECT_EQ(string_field("a b c", " ", -2), "");
  EXPECT_EQ(string_field("", " ", -1), "");
  EXPECT_EQ(string_field("a..b", ".", 1), "");
  EXPECT_EQ(string_field("a..b", ".", 2), "b");
  EXPECT_EQ(string_field(long_version_text(), " ", -1), version_branch);
}

// Without a message sink: the log itself is looked at.
TEST(PlayerCmdlineLog, LogMovesTheDebugLogToAnotherFolderOnce) {
  reset_floors();
  start_like_the_player();
  record_endings();
  testkit::TempDir first, second;
  // A log is already running in the first folder, so the option has something to move. This test
  // has no fixture and therefore does its own resets at both ends.
  set_log_dir(first.path());
  start_new_log("test");
  walk({"-log", second.path()});
  EXPECT_TRUE(cmdline_flags().log_dir_given);
  EXPECT_EQ(log_dir(), second.path() + "/");
  const std::string moved = testkit::read_text(second.file("g_debug.txt"));
  EXPECT_NE(moved.find("Starting log (-log option)"), std::string::npos);
  // The same folder written another way starts no new log.
  walk({"-log", second.path() + "/./"});
  // The bytes must be unchanged: a restarted log, or even one more line, would show. So "/./" at
  // the end has to be recognised as the folder already in use.
  EXPECT_EQ(testkit::read_text(second.file("g_debug.txt")), moved);
  EXPECT_TRUE(g_exits.empty());
  reset_floors();
}

// A listening socket of our own, for the editor's end of the channel.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // copy writes no terminating null; the zeroed addr supplies it, which is why one byte of
    // sun_path is held back.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    // The steps stop at the first that fails, so ok_ means the socket is bound and listening. The
    // kernel queues a connecting client by itself, so the test needs no thread that accepts.
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 1) == 0;
  }
  ~ListeningSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

TEST_F(PlayerCmdline, SlaveWithAChannelThatOpensIsEditorMode) {
  testkit::TempDir dir;
  const std::string path = dir.file("editor.sock");
  ListeningSocket editor(path);
  ASSERT_TRUE(editor.ok());
  EXPECT_EQ(walk({"-slave", path, "game.rpg"}), Strings{"game.rpg"});
  EXPECT_TRUE(program_paths().editor_mode);
  EXPECT_NE(editor_channel(), nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Reading commands from master channel '" + path + "'"));
  // The hook is told once and with true; the failing case below gets a single false. Either way
  // the channel's name is used up and not left as an argument.
  EXPECT_EQ(g_channel_told, std::vector<bool>{true});
  EXPECT_TRUE(g_exits.empty());
}

TEST_F(PlayerCmdline, SlaveWithAChannelThatFailsEndsWithTen) {
  EXPECT_EQ(walk({"-slave", "nosuch.sock"}), Strings{});
  EXPECT_FALSE(program_paths().editor_mode);
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "Failed to open channel 'nosuch.sock'"));
  EXPECT_EQ(g_channel_told, std::vector<bool>{false});
  EXPECT_EQ(g_exits, std::vector<std::int32_t>{10});
}

// ---- The real endings, in a child ---------------------------------------------

struct ChildEnd {
  // Stays -1 when the child did not come back with a code of its own, so it matches none of the
  // expected statuses.
  int code = -1;
  std::string out;
};

// Runs the options in a child with the player's ending (the default orderly
// end) and its standard output in a file.
ChildEnd end_in_child(const Strings& args, const std::function<void()>& before = [] {}) {
  // No record_endings here, so the exit is real and must happen in a child. Code 97 means standard
  // output could not be redirected and 98 that the walk returned; anything else is the option's
  // own status. The step before runs after the resets, which would otherwise undo it.
  testkit::TempDir dir;
  const std::string out = dir.file("stdout.txt");
  auto run = testkit::run_limited([&] {
    reset_floors();
    start_like_the_player();
    before();
    if (!std::freopen(out.c_str(), "w", stdout)) return 97;
    walk(args);
    return 98;  // still running: the option did not end the program
  });
  ChildEnd end;
  if (run.returned) end.code = run.code;
  // Read by the parent once the child is gone, so whatever the child's ending flushed is in the
  // file.
  end.out = testkit::read_text(out);
  return end;
}

TEST(PlayerCmdlineEndings, HelpPrintsTheUsageTextAndEndsWithZero) {
  // The usage text contains the program's name, so it is fixed to the one in the golden file; the
  // test program's own name would differ.
  ChildEnd end = end_in_child({"-help"}, [] { exe_base_name = "maverlin"; });
  EXPECT_EQ(end.code, 0);
  // As the console gets it: line feeds only.
  EXPECT_EQ(end.out, golden("help.txt", end.out));
  for (const char* other : {"-h", "/?"}) {
    SCOPED_TRACE(other);
    ChildEnd again = end_in_child({other}, [] { exe_base_name = "maverlin"; });
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out, end.out);
  }
}

TEST(PlayerCmdlineEndings, UsageTextHasTheFixedLinesInOrder) {
  reset_floors();
  start_like_the_player();
  const std::string text = usage_text("maverlin");
  // Reads the golden directly instead of through golden(), so this test never rewrites it. The
  // usage text has CR LF ends and the file, taken from standard output, has line feeds.
  EXPECT_EQ(lf_only(text), testkit::read_text(golden_path("help.txt")));
  EXPECT_EQ(text.find("Usage: maverlin [options] [.rpg or .rpgdir or initial browser directory]\r\n\r\n"), 0u);
  EXPECT_NE(text.find("-errlvl [level]     Override script error suppression level (4 default, 3 hide warnings, "
                      "5 hide all but corruption/bugs)\r\n"),
            std::string::npos);
  // Several of these searches run over a line end into the next line, which pins the order of
  // neighbouring lines and not just their presence.
  EXPECT_NE(text.find("(Ctrl+F10 to toggle)\r\n\r\n-rawexx "), std::string::npos);
  EXPECT_NE(text.find("This build supports:\r\n                      directx sdl fb (tried in that order)\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("-w -windowed        Start in windowed mode (default)\r\n-headless "), std::string::npos);
  EXPECT_NE(text.find(" Backend-specific options for gfx_sdl: (use -gfx XYX -help to see others)\r\n-z -zoom"),
            std::string::npos);
  reset_floors();
}

TEST(PlayerCmdlineEndings, UsageTextFollowsTheChosenBackendAndTheFrameLimit) {
  reset_floors();
  start_like_the_player();
  record_endings();
  // Choosing a backend moves it to the front and keeps the order of the rest: "directx sdl fb"
  // becomes "fb directx sdl". The backend-specific section and the default frame limit follow the
  // options too.
  walk({"-gfx", "fb", "-maxfps", "30.5"});
  const std::string text = usage_text("x");
  EXPECT_NE(text.find("                      fb directx sdl (tried in that order)"), std::string::npos);
  EXPECT_NE(text.find("(default 30.5)"), std::string::npos);
  EXPECT_NE(text.find(" Backend-specific options for gfx_fb: (use -gfx XYX -help to see others)\r\n-z -zoom"),
            std::string::npos);
  reset_floors();
}

TEST(PlayerCmdlineEndings, VersionPrintsTheVersionTextAndEndsWithZero) {
  ChildEnd end = end_in_child({"--version"});
  EXPECT_EQ(end.code, 0);
  // The compiler's own version is part of the long version string.
  const std::string pinned = replace_all(end.out, long_version_string, "@long_version_string@");
  EXPECT_EQ(pinned, golden("version.txt", pinned));
}

TEST(PlayerCmdlineEndings, BuildinfoToStandardOutputEndsWithZero) {
  ChildEnd end = end_in_child({"-buildinfo"});
  EXPECT_EQ(end.code, 0);
  // The golden was written from the file form with CR LF ends, while standard output carries the
  // same text with line feeds.
  EXPECT_EQ(end.out, lf_only(testkit::read_text(golden_path("buildinfo.ini"))));
}

TEST(PlayerCmdlineEndings, LogRefusesAFolderThatIsNotThereAndEndsWithZero) {
  ChildEnd end = end_in_child({"-log", "/nonexistent/mvl-log-folder", "game.rpg"});
  // A refused folder ends with 0, unlike a channel that cannot be opened, which ends with 10.
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(end.out, golden("log_refusal.txt", end.out));
}

TEST(PlayerCmdlineEndings, SlaveThatCannotOpenEndsWithTenAndKeepsTheLog) {
  testkit::TempDir dir;
  // The child logs into the parent's folder, so the message can be read after the child has ended.
  ChildEnd end = end_in_child({"-slave", "nosuch.sock"}, [&] {
    set_log_dir(dir.path());
    start_new_log("test");
  });
  EXPECT_EQ(end.code, 10);
  EXPECT_NE(testkit::read_text(dir.file("g_debug.txt")).find("Failed to open channel 'nosuch.sock'"),
            std::string::npos);
}

// ---- Gathering, in a helper program that walks its own arguments -----------------

TEST(PlayerCmdlineGathering, ArgumentsFileFirstThenTheCommandLineWithoutItsEmptyArguments) {
  testkit::TempDir dir;
  const std::string file = dir.file("maverlin_arguments.txt");
  // "-errlvl" stands last in the file on purpose: what follows it is the first argument of the
  // command line, which shows that both sources are joined into one list before the options are
  // read.
  ASSERT_TRUE(testkit::write_file(file, "-debugkeys\r\n-errlvl\r\n"));
  // env -C makes the temporary folder the helper's working directory, where its g_debug.txt is
  // looked for below. The empty argument must vanish, and "x" stays as an ordinary argument
  // because autosnap does not take it.
  auto r = testkit::run_tool({"env", "-C", dir.path(), "MVL_ARGS_FILE=" + file,
                              testkit::helper_program("player_args_helper"), "-scriptlog", "", "-autosnap", "x",
                              "game.rpg"});
  ASSERT_EQ(r.status, 0);
  // The file's "-errlvl" meets the command line's "-scriptlog": level 3,
  // and the script log on.
  EXPECT_EQ(r.out,
            "debug_keys=1 errlvl=3 scriptlog=1 autosnap=0\n"
            "arg:x\n"
            "arg:game.rpg\n");
  const std::string log = testkit::read_text(dir.file("g_debug.txt"));
  EXPECT_NE(log.find("Reading additional commandline arguments from " + file), std::string::npos);
  EXPECT_NE(log.find("WARNING: autosnap argument was ignored because it should be followed by an integer"),
            std::string::npos);
}

}  // namespace
