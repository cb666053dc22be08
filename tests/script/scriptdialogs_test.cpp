// The script-error dialog and the stuck-script interrupt, with choices made
// by scripted key presses through SETKEYS on the fake backend.
#include "script/scriptdialogs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/paths.h"
#include "gamedata/session.h"
#include "graphics/input_fixture.h"
#include "graphics/screens/modal.h"
#include "script/engine_hooks.h"
#include "script/run_hooks.h"
#include "script/run_test_util.h"
#include "script/screen_test_util.h"
#include "script/script_state.h"
#include "script/scriptdata.h"
#include "script/scripterr.h"

namespace {

using fakeinput::dev;

// These index dev.pressed, and 0 in g_keys means no key, so a key added here must not be 0.
constexpr int kDown = 80, kEnter = 28, kEsc = 1;

// One menu as it was handed to the draw hook, copied so that it can still be checked after the
// dialog has closed.
struct Frame {
  std::vector<std::string> captions;
  int cursor;
};
// Grows by one with each record_menu call, across all the dialogs of a test; a frame's index here
// is also the index of the key that answers it.
std::vector<Frame> g_frames;
// One key tapped after each drawn frame, 0 for none.
std::vector<int> g_keys;
// Codes given to the fake cleanup_and_terminate, which records and returns, so the test process
// survives "Exit game".
std::vector<int> g_exits;

// The draw hook is where the input comes from: drawing frame k taps g_keys[k]. Once the list is
// used up, nothing more is pressed, so a test must supply a key that closes every dialog it opens.
void record_menu(const std::vector<std::string>& captions, std::int32_t cursor, std::int32_t, std::int32_t) {
  g_frames.push_back({captions, cursor});
  const std::size_t k = g_frames.size() - 1;
  if (k < g_keys.size() && g_keys[k]) dev.pressed[g_keys[k]] = true;
}

// Keys that move down n entries, then confirm.
std::vector<int> choose(int n) {
  // Parentheses make n copies of kDown: choose(2) gives {80, 80, 28} and so needs three drawn
  // frames, with the cursor on entry 2 in the last. choose(0) is Enter alone.
  std::vector<int> keys(static_cast<std::size_t>(n), kDown);
  keys.push_back(kEnter);
  return keys;
}

// The script fixture with the fake backend's input and pages under it.
struct DialogScope : scripttest::ScreenScope {
  // The recorders are globals that outlive a test, so they are emptied before any hook can write
  // to them. Later hook sets in a test replace the ones made here.
  DialogScope() {
    g_frames.clear();
    g_keys.clear();
    g_exits.clear();
    install_script_hooks();
    // Starts from defaults, not from the current hooks. A test that sets its own ScriptDialogHooks
    // must name draw_menu again, or neither frames nor keys would work.
    ScriptDialogHooks d;
    d.draw_menu = record_menu;
    d.interrupt_clock = [] { return fakegfx::now; };
    set_script_dialog_hooks(d);
    // Copied after install_script_hooks and then changed in one field, so the hooks that call put
    // in place stay.
    MessageHooks m = message_hooks();
    m.cleanup_and_terminate = [](bool, int code) { g_exits.push_back(code); };
    set_message_hooks(m);
    ScriptRunHooks r = script_run_hooks();
    r.timer_seconds = [] { return fakegfx::now; };
    set_script_run_hooks(r);
  }
  // The devices are global; without the reset, a key still marked as pressed would reach the next
  // test.
  ~DialogScope() { dev = fakeinput::Devices{}; }
  // Decides whether levels 1 to 5 open a dialog or just go to the log; levels from 6 up do not
  // depend on it.
  void debug_mode(bool on) { gen()[205] = on ? 1 : 0; }
  // Counts messages that contain the text, so a fragment such as ": A" is enough and a result of 2
  // means two separate reports.
  int logged(const std::string& line) const { return gdtest::count_containing(sink, line); }
};

TEST(ScriptErrorDialog, Titles) {
  DialogScope s;
  struct Row {
    int level;
    const char* inside;
    const char* outside;
  };
  // The rows sit on the edges of the bands: 2 and 3 share a title, so do 4 and 7, and 8 starts the
  // last band. Being inside the interpreter puts "Script" in front for levels 1 to 7 and changes
  // nothing from 8 up.
  const Row rows[] = {{0, "", ""},
                      {1, "Script Diagnostic", "Diagnostic"},
                      {2, "Script Warning", "Warning"},
                      {3, "Script Warning", "Warning"},
                      {4, "Script Error!", "Error!"},
                      {7, "Script Error!", "Error!"},
                      {8, "Impossible error/engine bug!", "Impossible error/engine bug!"},
                      {11, "Impossible error/engine bug!", "Impossible error/engine bug!"}};
  for (const Row& r : rows) {
    EXPECT_EQ(script_error_title(r.level, true), r.inside) << r.level;
    EXPECT_EQ(script_error_title(r.level, false), r.outside) << r.level;
  }
  // rfind with position 0 can match just at the start, so this is a "begins with" check that
  // leaves the rest of the text open.
  EXPECT_EQ(script_error_text("m", 7).rfind("Script data may be corrupt or unsupported:\nm\n\n  Call chain (current "
                                            "script last):\n(No scripts running)",
                                            0),
            0u);
  EXPECT_EQ(script_error_text("m", 9).rfind("PLEASE REPORT THIS POSSIBLE ENGINE BUG\nm", 0), 0u);
}

// The first four fields are set up before the error is raised; logged and dialog are what must
// come of it.
struct RouteCase {
  int level;
  bool debug;
  int suppress;
  bool inside;
  bool logged;
  bool dialog;
};

TEST(ScriptErrorDialog, LevelModeAndSuppressionDecideLogAndDialog) {
  // A level at or below the suppression is dropped from both places, as with 4 under 4, and level
  // 0 falls to a suppression of 0. Of those that pass, 5 without debug mode is just logged, while
  // 6 also opens the dialog.
  const RouteCase cases[] = {
      {0, true, 0, false, false, false}, {1, false, 0, false, true, false}, {1, true, 0, true, true, true},
      {5, false, 0, true, true, false},  {5, true, 0, false, true, true},   {6, false, 0, false, true, true},
      {4, true, 4, false, false, false}, {7, false, 7, false, false, false}, {8, false, 7, true, true, true},
  };
  for (const RouteCase& c : cases) {
    // A new scope for each case, so frames and log lines of the case before are not counted again.
    DialogScope s;
    s.debug_mode(c.debug);
    script_error_suppress_level() = c.suppress;
    // The interpreter is reported as active but no frame is on its stack, which is why the
    // expected line has "(No scripts running)" here and an empty chain otherwise.
    if (c.inside) {
      ScriptEngineHooks e = script_engine_hooks();
      e.inside_interpreter = [] { return true; };
      set_script_engine_hooks(e);
    }
    // Esc on the first frame closes the dialog. In cases without a dialog nothing is drawn, so the
    // key is never tapped.
    g_keys = {kEsc};
    scripterr("the message", c.level);
    const std::string line = "Scripterr(" + std::to_string(c.level) + "): " +
                             (c.inside ? "(No scripts running)" : "") + ": the message";
    EXPECT_EQ(s.logged(line), c.logged ? 1 : 0) << line << "\n" << scripttest::all_texts(s.sink);
    EXPECT_EQ(!g_frames.empty(), c.dialog) << c.level;
    // Both counters must be back at 0 on every route: a depth left over would make the next error
    // look nested, and a page left pushed would stay on the stack.
    EXPECT_EQ(script_error_depth(), 0);
    EXPECT_EQ(gfxio_stack_depth(), 0);
  }
}

TEST(ScriptErrorDialog, EntriesByContext) {
  DialogScope s;
  // Keeps the captions and passes the starting cursor out through the reference.
  auto captions = [](bool inside, int depth, int& cursor) {
    std::vector<std::string> out;
    for (const DialogEntry& e : script_error_entries(inside, depth, cursor)) out.push_back(e.caption);
    return out;
  };
  // An impossible value, so the 0 expected below proves that the call set it.
  int cursor = -1;
  EXPECT_EQ(captions(false, 1, cursor),
            (std::vector<std::string>{"Ignore", "Don't display any more script errors", "Hide this error", "Exit game",
                                      "Enter slice debugger", "Enter script debugger"}));
  EXPECT_EQ(cursor, 0);
  // With the debugger running, its entry changes from "Enter" to "Return to" and takes the cursor.
  // The index is 6 and not 5 because "Stop this script" is added inside the interpreter.
  script_debug_mode() = 2;
  EXPECT_EQ(captions(true, 1, cursor),
            (std::vector<std::string>{"Ignore", "Don't display any more script errors", "Stop this script",
                                      "Hide this error", "Exit game", "Enter slice debugger",
                                      "Return to script debugger"}));
  EXPECT_EQ(cursor, 6);
  ScriptDialogHooks d;
  d.draw_menu = record_menu;
  d.editor_linked = [] { return true; };
  set_script_dialog_hooks(d);
  // With an editor linked, the reload entry comes after the debugger entry.
  EXPECT_EQ(captions(false, 1, cursor).back(), "Reload scripts");
  // Depth 2 is an error raised from within the dialog. It loses both the script debugger and the
  // reload entry, so the cursor falls back to 0 although the debug mode is still 2.
  EXPECT_EQ(captions(true, 2, cursor).back(), "Enter slice debugger");
  EXPECT_EQ(cursor, 0);
}

TEST(ScriptErrorDialog, TheCursorStartsOnTheDebuggerWhileItRuns) {
  DialogScope s;
  script_debug_mode() = 1;
  g_keys = {kEsc};
  scripterr("x", 6);
  ASSERT_EQ(g_frames.size(), 1u);
  // Looks up the caption under the cursor instead of a fixed index, so the check holds if entries
  // are added before it.
  EXPECT_EQ(g_frames[0].captions[static_cast<std::size_t>(g_frames[0].cursor)], "Return to script debugger");
}

TEST(ScriptErrorDialog, ANestedErrorHasNoDebuggerEntry) {
  DialogScope s;
  ScriptDialogHooks d;
  d.draw_menu = record_menu;
  // Raises a second error while the first dialog is still open, which is what brings the depth to
  // 2.
  d.slice_editor = [] { scripterr("inner", 6); };
  set_script_dialog_hooks(d);
  // Enter the slice editor (entry 4 outside), whose error nests; Esc the
  // inner dialog, then Esc the outer one, which stayed open.
  g_keys = {kDown, kDown, kDown, kDown, kEnter, kEsc, kEsc};
  scripterr("outer", 6);
  // Frames 0 to 4 are the outer dialog with the cursor going down to 4, frame 5 is the inner one,
  // and frame 6 is the outer one drawn again after the inner closed.
  ASSERT_EQ(g_frames.size(), 7u);
  EXPECT_EQ(g_frames[5].captions.back(), "Enter slice debugger");
  EXPECT_EQ(g_frames[6].captions.back(), "Enter script debugger");
  EXPECT_EQ(script_error_depth(), 0);
}

TEST(ScriptErrorDialog, LinesFitThePageAndTheChainIsTrimmedOnlyInTheDialog) {
  DialogScope s;
  // The first two words need 30 + 1 + 12 = 43 columns, so they cannot share a line of 38; the tail
  // checks ordinary wrapping.
  for (const std::string& line : script_dialog_lines(std::string(30, 'w') + " " + std::string(12, 'v') + " short words "
                                                     "that go on and on past thirty-eight characters"))
    EXPECT_LE(line.size(), 38u) << line;
  ScriptEngineHooks e = script_engine_hooks();
  e.inside_interpreter = [] { return true; };
  // A top index of 19 means twenty frames, 0 to 19. Their state is positive, so no suspended fibre
  // cuts the chain short.
  e.nowscript = [] { return 19; };
  e.script_frame = [](std::int32_t i) { return ScriptFrameView{1000 + i, 4, 0}; };
  set_script_engine_hooks(e);
  const std::string whole = call_chain_text(false);
  // Guards the check below: the chain has to be longer than the 150 characters kept, or nothing
  // would be trimmed.
  ASSERT_GT(whole.size(), 150u);
  const std::string text = script_error_text("m", 6);
  EXPECT_NE(text.find("\n ..." + whole.substr(whole.size() - 150)), std::string::npos) << text;
  g_keys = {kEsc};
  scripterr("m", 6);
  EXPECT_EQ(s.logged("Scripterr(6): " + whole + ": m"), 1);
}

TEST(ScriptErrorDialog, HideThisErrorSilencesTheTextAndThePosition) {
  DialogScope s;
  // Static, so the hooks can read it without a capture and the test can move the script's position
  // between errors.
  static ScriptFrameView frame{5, 4, 77};
  ScriptEngineHooks e = script_engine_hooks();
  e.nowscript = [] { return 0; };
  e.script_frame = [](std::int32_t) { return frame; };
  set_script_engine_hooks(e);
  // Outside the interpreter entry 2 is "Hide this error"; inside, the same index is "Stop this
  // script".
  g_keys = choose(2);
  scripterr("A", 6);
  ASSERT_EQ(g_frames.back().captions[2], "Hide this error");
  const std::size_t shown = g_frames.size();
  // Hiding stored both the text and the position. Here the position differs and the text matches;
  // with "B" below it is the other way round, and either match is enough to keep the dialog away.
  frame = {6, 4, 10};
  scripterr("A", 6);  // the same text from another script
  frame = {5, 4, 77};
  scripterr("B", 6);  // another text at the same node
  EXPECT_EQ(g_frames.size(), shown);
  // Hiding concerns the dialog alone: both reports of "A" are in the log.
  EXPECT_EQ(s.logged(": A"), 2);
  EXPECT_EQ(s.logged(": B"), 1);
  frame = {6, 4, 10};
  // Keys are matched by the total number of frames, so the slots of frames already drawn are
  // filled with 0 and the Esc falls on the next one.
  g_keys.assign(g_frames.size(), 0);
  g_keys.push_back(kEsc);
  scripterr("B", 6);
  EXPECT_EQ(g_frames.size(), shown + 1);
}

TEST(ScriptErrorDialog, DontDisplayAnyMoreDropsLevel7ButNot8) {
  DialogScope s;
  g_keys = choose(1);
  scripterr("first", 6);
  // The choice works by raising the suppression level to 7, which is why a level 7 error is then
  // missing from the log too.
  EXPECT_EQ(script_error_suppress_level(), 7);
  const std::size_t shown = g_frames.size();
  scripterr("seven", 7);
  EXPECT_EQ(s.logged("seven"), 0);
  g_keys.assign(g_frames.size(), 0);
  g_keys.push_back(kEsc);
  scripterr("eight", 8);
  EXPECT_EQ(s.logged("Scripterr(8): : eight"), 1);
  EXPECT_EQ(g_frames.size(), shown + 1);
}

TEST(ScriptErrorDialog, ExitGameLogsAndEndsWithStatus1) {
  DialogScope s;
  g_keys = choose(3);
  scripterr("x", 6);
  EXPECT_EQ(s.logged("scripterr: User opted to quit"), 1);
  // One entry proves that the end was asked for once, with status 1.
  EXPECT_EQ(g_exits, (std::vector<int>{1}));
}

TEST(ScriptErrorDialog, StopThisScriptEndsTheFibre) {
  DialogScope s;
  // Without debug mode a level 5 error would just be logged, and there would be no dialog to
  // choose from.
  s.debug_mode(true);
  // scripterror (566) reports at level 5; global 1 is never reached.
  s.scripts("script 1\ncode do(setvar(gref(0), 1), cmd(566, -1), setvar(gref(1), 1))\n");
  g_keys = choose(2);
  s.trigger(1);
  s.run();
  EXPECT_EQ(g_frames.back().captions[2], "Stop this script");
  EXPECT_EQ(script_global(0), 1);
  EXPECT_EQ(script_global(1), 0);
  EXPECT_LT(nowscript(), 0);
}

// The stuck-script check with the fake clock and an injected key poll.
struct InterruptScope : DialogScope {
  // The base constructor has already set its dialog hooks; this set replaces them whole, so
  // draw_menu is named again.
  InterruptScope() {
    ScriptDialogHooks d;
    d.draw_menu = record_menu;
    d.interrupting_keypress = [] { return pressed; };
    d.interrupt_clock = [] {
      // Counted so a test can tell passes that merely count from those that look at the time.
      ++clock_reads;
      return fakegfx::now;
    };
    set_script_dialog_hooks(d);
    clock_reads = 0;
    pressed = false;
  }
  // Runs the check of n loop passes; how many returned true.
  int calls(int n) {
    int stopped = 0;
    // Each true adds 1. Passes go on after a true result, so the sum shows if more than one asked
    // to stop.
    for (int i = 0; i < n; ++i) stopped += loop_pass_interrupted();
    return stopped;
  }
  // Shared by hooks that capture nothing, hence static; the constructor resets both for each test.
  static inline bool pressed = false;
  static inline int clock_reads = 0;
};

TEST(ScriptInterrupt, OnlyEvery250thCallReadsTheClockAndNothingPollsWithin1_1s) {
  InterruptScope s;
  start_interrupt_burst();
  // Taken after the burst has started, so a clock read made by the start itself is not counted.
  const int reads = InterruptScope::clock_reads;
  // Held down from the beginning, so it is the waiting time alone that keeps the dialog away.
  InterruptScope::pressed = true;
  EXPECT_EQ(s.calls(249), 0);
  EXPECT_EQ(InterruptScope::clock_reads, reads);
  EXPECT_EQ(s.calls(1), 0);
  EXPECT_EQ(InterruptScope::clock_reads, reads + 1);
  // 1.0 s is still short of 1.1 s. The 1000 passes include four that read the clock, and none of
  // them may poll.
  fakegfx::now += 1.0;
  EXPECT_EQ(s.calls(250 * 4), 0);
  EXPECT_TRUE(g_frames.empty());
  EXPECT_EQ(s.logged("ignoring interruption"), 0);
}

TEST(ScriptInterrupt, APendingPressIsIgnoredAndANewOneOpensTheDialog) {
  InterruptScope s;
  start_interrupt_burst();
  fakegfx::now += 1.2;
  InterruptScope::pressed = true;
  // 1.2 s is past the first waiting time, so the 250th pass polls. The first poll of a burst takes
  // a press as left over from before and logs that it was ignored.
  EXPECT_EQ(s.calls(250), 0);
  EXPECT_EQ(s.logged("Script interpreter: ignoring interruption"), 1);
  // The next poll waits 0.1 s.
  EXPECT_EQ(s.calls(250), 0);
  EXPECT_TRUE(g_frames.empty());
  fakegfx::now += 0.15;
  g_keys = {kEsc};
  // Esc counts as "Continue running", so the check returns false although the dialog was shown.
  EXPECT_EQ(s.calls(250), 0);
  ASSERT_FALSE(g_frames.empty());
  EXPECT_EQ(g_frames[0].captions, (std::vector<std::string>{"Continue running", "Stop the script fibre",
                                                            "Stop all scripts", "Exit game",
                                                            "Enter script debugger"}));
  EXPECT_EQ(s.logged("Script interpreter: received interruption"), 1);
  EXPECT_EQ(s.logged("Script interrupted: (No scripts running)"), 1);
  // Continue running buys 1.1 s more.
  EXPECT_DOUBLE_EQ(next_interrupt_check(), fakegfx::now + 1.1);
}

TEST(ScriptInterrupt, ChoicesAndTheirResults) {
  struct Row {
    int entry;
    bool result;
    int exits;
  };
  // Entries 2 and 4 make the check return true. Entry 3 gives false just because the fake end
  // returns instead of leaving the program.
  const Row rows[] = {{0, false, 0}, {2, true, 0}, {3, false, 1}, {4, true, 0}};
  for (const Row& r : rows) {
    InterruptScope s;
    // No burst is started here, and the first poll already opens the dialog.
    fakegfx::now += 5;
    InterruptScope::pressed = true;
    g_keys = choose(r.entry);
    EXPECT_EQ(s.calls(250) == 1, r.result) << r.entry;
    EXPECT_EQ(static_cast<int>(g_exits.size()), r.exits) << r.entry;
    if (r.entry == 4) {
      EXPECT_EQ(script_debug_mode(), 2);
    }
  }
}

// After "Don't tell me again" a reload the game asks for only shows an
// overlay; "Reload scripts" in either dialog is the user's own request and
// always asks.
TEST(ScriptDialogs, ReloadScriptsFromADialogAlwaysAsks) {
  struct Row {
    bool interrupt;
    int entry;
  };
  // "Reload scripts" is last in both lists: after six entries, 0 to 5, in the error dialog outside
  // the interpreter, and after five in the interrupt dialog.
  for (const Row& r : {Row{false, 6}, Row{true, 5}}) {
    InterruptScope s;
    s.debug_mode(true);
    static int prompts;
    prompts = 0;
    ScriptEngineHooks e = script_engine_hooks();
    e.two_choice_prompt = [](const std::string&, const std::string&, const std::string&) {
      // The answer 1 is what keeps the second reload_scripts(false) below from asking again.
      ++prompts;
      return 1;
    };
    set_script_engine_hooks(e);
    ScriptDialogHooks d;
    d.draw_menu = record_menu;
    d.interrupting_keypress = [] { return InterruptScope::pressed; };
    d.interrupt_clock = [] { return fakegfx::now; };
    d.editor_linked = [] { return true; };
    set_script_dialog_hooks(d);
    s.assemble("script 7 ext qsz\ncode do(1)\n", s.tmpdir());
    ScriptData* running = load_script(7, true);
    ASSERT_NE(running, nullptr);
    // The script has to be in use when its file changes, since that is the state in which the
    // reload asks. The reference is given back at the end of the row.
    retain_script_data(*running);
    s.assemble("script 7 ext qsz\ncode do(1, 2)\n", s.tmpdir());
    reload_scripts(false);
    ASSERT_EQ(prompts, 1);
    reload_scripts(false);
    ASSERT_EQ(prompts, 1);
    g_keys = choose(r.entry);
    if (r.interrupt) {
      fakegfx::now += 5;
      InterruptScope::pressed = true;
      s.calls(250);
    } else {
      scripterr("an error", 5);
    }
    ASSERT_FALSE(g_frames.empty()) << r.interrupt;
    EXPECT_EQ(g_frames.back().captions[static_cast<std::size_t>(r.entry)], "Reload scripts");
    // The count went from 1 to 2, so the dialog's reload asked in spite of the earlier answer.
    EXPECT_EQ(prompts, 2) << r.interrupt;
    release_script_data(*running);
  }
}

// Runs body in a child process; its exit status, or -1 when it had to be
// killed after the limit or did not exit normally.
int run_child(void (*body)(), int limit_seconds = 20) {
  // Text still in the stdio buffers would be copied by fork and could be written twice.
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    // Reached when body returns instead of ending the process; 99 keeps that apart from the
    // statuses the tests expect. _exit also keeps the child from running the parent's exit
    // handlers.
    _exit(99);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  int status = 0;
  // With WNOHANG the call gives 0 while the child still runs, so the loop can watch the time limit
  // between naps of 20 ms.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // Waits for the killed child, so that no zombie process is left behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program's own end: the default cleanup_and_terminate.
void with_real_end(DialogScope&) {
  // The scope parameter is unused but shows the order needed: its constructor installs the fake
  // end, so this must come after it.
  MessageHooks m = message_hooks();
  m.cleanup_and_terminate = nullptr;
  set_message_hooks(m);
}

TEST(ScriptDialogChild, ExitGameEndsTheProgramWithStatus1) {
  EXPECT_EQ(run_child([] {
              DialogScope s;
              with_real_end(s);
              g_keys = choose(3);
              scripterr("x", 6);
              // Reached if the dialog returned after "Exit game"; status 0 then fails the
              // comparison with 1.
              _exit(0);
            }),
            1);
}

// The program's start folder for the child, and the folder it runs in.
std::string g_start_folder, g_other_folder;

TEST(ScriptDialogChild, AutotestWritesTheCheckpointInTheStartFolderAndEndsWithStatus1) {
  testkit::TempDir dir;
  testkit::TempDir elsewhere;
  // run_child takes a plain function pointer, so body cannot capture; globals set before the fork
  // reach the child with its copy of the memory.
  g_start_folder = dir.path();
  g_other_folder = elsewhere.path();
  const int status = run_child([] {
    DialogScope s;
    with_real_end(s);
    start_dir = g_start_folder;
    // Leaves the start folder, so a checkpoint written to the current folder would turn up in the
    // wrong place.
    if (chdir(g_other_folder.c_str()) != 0) _exit(3);
    autotest_mode() = true;
    scripterr("x", 6);
    _exit(0);
  });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(testkit::file_exists(elsewhere.file("checkpoint00000.bmp")));
  const std::string file = dir.file("checkpoint00000.bmp");
  auto r = testkit::run_tool({"identify", "-format", "%m %w %h", file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "BMP3 320 200") << r.out;
}

// A runaway for loop with step 0 on the real clock; a press comes 1.5 s
// after the burst starts and chooses "Stop all scripts".
TEST(ScriptDialogChild, ARunawayLoopIsStoppedFromTheInterruptDialog) {
  const int status = run_child([] {
    DialogScope s;
    with_real_end(s);
    static std::chrono::steady_clock::time_point start;
    ScriptRunHooks r = script_run_hooks();
    r.timer_seconds = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    set_script_run_hooks(r);
    // interrupt_clock is left at its default, which drops the fake clock that DialogScope set.
    ScriptDialogHooks d;
    d.draw_menu = record_menu;
    // The key is up when polling begins at 1.1 s and goes down at 1.5 s, so it counts as new and
    // is not ignored as pending.
    d.interrupting_keypress = [] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1500); };
    set_script_dialog_hooks(d);
    s.scripts("script 1\nvariables 1\ncode do(for(lref(0), 1, 10, 0, do(inc(gref(0), 1))))\n");
    g_keys = choose(2);
    s.trigger(1);
    start = std::chrono::steady_clock::now();
    s.tick();
    // Status 0 needs no script left, a loop that really ran, and three frames, for Down, Down and
    // Enter. If the loop is never stopped, run_child kills the child and gives -1.
    _exit(nowscript() < 0 && script_global(0) > 0 && g_frames.size() == 3 ? 0 : 2);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
