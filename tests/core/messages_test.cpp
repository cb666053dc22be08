/*
 * Follows a message from the call that raises it to where it ends up: log file, popup, screen,
 * script error handler, sink or the end of the process. The fixture resets core state, points the
 * log at a temporary folder and clears the recorders. A test that needs other hooks copies the
 * current set, replaces some and installs the copy. An active sink takes messages before they are
 * logged or shown, so it reveals the final level and text. Process endings are watched from a
 * child process.
 */
#include "core/messages.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/debuglog.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "os/oslog.h"

namespace {

using testkit::Message;

// Copy of one showerror call, kept so that a test can inspect the screens in the order they were
// raised.
struct Screen {
  CallSite site;
  std::string text;
  bool fatal, bug;
};
std::vector<Screen> g_screens;
std::vector<std::string> g_popups;
std::vector<std::pair<std::string, int>> g_scripterrs;
// The tests set these two flags and the hook functions below read them; SetUp clears both so that
// no setting leaks into the next test.
bool g_word205 = false;
bool g_inside = false;

void record_screen(CallSite site, const std::string& text, bool fatal, bool bug) {
  g_screens.push_back({site, text, fatal, bug});
}
int record_popup(const std::string& text) {
  g_popups.push_back(text);
  return 0;
}
// Levels from 6 up count as shown whatever the flag says; lower ones need g_word205.
bool show_by_word205(ErrorLevel level) { return static_cast<int>(level) >= 6 || g_word205; }
bool inside() { return g_inside; }
std::string command_name() { return "cmd: "; }
void record_scripterr(const std::string& text, ErrorLevel level) {
  g_scripterrs.push_back({text, static_cast<int>(level)});
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::reset_through_core();
    set_log_dir(dir.path());
    g_screens.clear();
    g_popups.clear();
    g_scripterrs.clear();
    g_word205 = false;
    g_inside = false;
  }
  void TearDown() override { testkit::reset_through_core(); }
  // Starts from the hooks in force and replaces two of them, so the others keep their behaviour.
  void record_shown() {
    MessageHooks h = message_hooks();
    h.showerror = record_screen;
    h.notification = record_popup;
    set_message_hooks(h);
  }
  std::string log() { return testkit::read_text(dir.file("g_debug.txt")); }

  testkit::TempDir dir;
};

TEST_F(Messages, EachLevelLogsShowsAndCountsAsItsTableSays) {
  // The screen column packs two flags: level 8 expects 1, a bug that is not fatal, and level 9
  // expects 2, fatal without bug. Levels 3 to 6 carry the ! mark and are the ones counted. The
  // screen levels log nothing here because the recorder has replaced the default hook, under which
  // the next test does find a log line.
  struct Case {
    int level;
    const char* logged;
    const char* popup;  // nullptr: none
    int screen;         // -1 none, else 2 * fatal + bug
    int counted;
  } cases[] = {
      {0, "", nullptr, -1, 0},
      {1, "x\r\n", nullptr, -1, 0},
      {2, "x\r\n", "x\nPress any key...", -1, 0},
      {3, "! x\r\n", nullptr, -1, 1},
      {4, "! x\r\n", "x\nPress any key...", -1, 1},
      {5, "! Error: x\r\n", nullptr, -1, 1},
      {6, "! (BUG) x\r\n", nullptr, -1, 1},
      {7, "", nullptr, 0, 0},
      {8, "", nullptr, 1, 0},
      {9, "", nullptr, 2, 0},
      {10, "", nullptr, 3, 0},
      {12, "", nullptr, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Each row gets a new folder and a reset log, so the text read back and the count belong to
    // that row alone.
    testkit::TempDir d;
    reset_debug_log();
    set_log_dir(d.path());
    g_screens.clear();
    g_popups.clear();
    record_shown();
    debug_at_errlvl(static_cast<ErrorLevel>(c.level), "x");
    EXPECT_EQ(testkit::read_text(d.file("g_debug.txt")), c.logged);
    EXPECT_EQ(g_popups, c.popup ? std::vector<std::string>{c.popup} : std::vector<std::string>{});
    // ASSERT stops the test here if the expected screen is missing, before g_screens[0] is read.
    ASSERT_EQ(g_screens.size(), c.screen < 0 ? 0u : 1u);
    if (c.screen >= 0) {
      EXPECT_EQ(g_screens[0].text, "x");
      EXPECT_EQ(g_screens[0].fatal, c.screen >= 2);
      EXPECT_EQ(g_screens[0].bug, c.screen % 2 == 1);
      EXPECT_NE(g_screens[0].site, 0u);
    }
    EXPECT_EQ(debug_message_count(), c.counted);
  }
}

TEST_F(Messages, ScreensAndDeathAtTheDefaultHooksLogAndEndWithCode1) {
  struct Case {
    int level;
    int status;
    const char* out;
    const char* logged;
  } cases[] = {
      {2, 0, "", "x\r\n"},
      {7, 0, "", "! x\r\n"},
      {8, 0, "", "! x\r\n"},
      {9, 1, "", "! x\r\n"},
      {10, 1, "", "! x\r\n"},
      {11, 1, "DIE: x\n", "! DIE: x\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    testkit::TempDir d;
    // Levels 9 to 11 end the process, so each row runs in the helper program, and its status,
    // output and log are read once it is gone.
    auto r = testkit::run_tool(
        {testkit::helper_program("messages_helper"), d.path(), std::to_string(c.level), "x"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(testkit::read_text(d.file("g_debug.txt")), c.logged);
  }
}

bool g_reported = false;
bool g_sent_before = false;
bool sent_before() { return g_sent_before; }
// The assignment is also the return value, so the call is recorded and claims success in one step.
bool report(const std::string&) { return g_reported = true; }
// Prints its arguments to stderr, where EXPECT_EXIT looks for its pattern, then leaves through
// _exit so that the child ends at once without running exit handlers.
void end_recorded(bool fade, int code) {
  std::fprintf(stderr, "end fade=%d code=%d reported=%d\n", fade, code, g_reported);
  _exit(code);
}

TEST_F(Messages, DieAsksForACrashReportOnlyWhenNoneWasSentThenEndsWithoutFade) {
  // The threadsafe style starts the test binary again and runs this test up to the death
  // statement, so the child installs the hooks below itself. g_reported changes only in the child,
  // which is why the second check starts from false again.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MessageHooks h = message_hooks();
  h.crash_report_sent = sent_before;
  h.crash_reporter = report;
  h.cleanup_and_terminate = end_recorded;
  set_message_hooks(h);
  g_sent_before = false;
  EXPECT_EXIT(debug_at_errlvl(ErrorLevel::Die, "x"), testing::ExitedWithCode(1),
              "end fade=0 code=1 reported=1");
  g_sent_before = true;
  EXPECT_EXIT(debug_at_errlvl(ErrorLevel::Die, "x"), testing::ExitedWithCode(1),
              "end fade=0 code=1 reported=0");
}

TEST_F(Messages, ASinkGetsEveryMessageOnceAndNothingIsLoggedShownOrEnded) {
  record_shown();
  std::vector<Message> expected;
  {
    testkit::MessageSinkScope sink;
    // Levels 0 and 12 lie outside the 1 to 11 that reach a sink, so thirteen calls leave eleven
    // messages.
    for (int n = 0; n <= 12; ++n) {
      debug_at_errlvl(static_cast<ErrorLevel>(n), "m" + std::to_string(n));
      if (n >= 1 && n <= 11) expected.push_back({static_cast<ErrorLevel>(n), "m" + std::to_string(n)});
    }
    // The helpers differ in level and text: log_error, for one, arrives as a DebugLine with Error:
    // in front. Even the fatal ones return here, because the sink takes the message in place of
    // ending the process.
    debug("d");
    log_message("l");
    log_error("e");
    debug_and_notify("n");
    report_engine_bug("b");
    showerror_at_caller("s", false, false);
    fatal_error("fe");
    fatal_bug("fb");
    expected.insert(expected.end(), {{ErrorLevel::DebugLine, "d"},
                                     {ErrorLevel::LogOnly, "l"},
                                     {ErrorLevel::DebugLine, "Error: e"},
                                     {ErrorLevel::DebugAndPopup, "n"},
                                     {ErrorLevel::BugScreen, "b"},
                                     {ErrorLevel::ErrorScreen, "s"},
                                     {ErrorLevel::FatalError, "fe"},
                                     {ErrorLevel::FatalBug, "fb"}});
    EXPECT_EQ(sink.messages(), expected);
  }
  EXPECT_FALSE(testkit::file_exists(dir.file("g_debug.txt")));
  EXPECT_TRUE(g_screens.empty());
  EXPECT_TRUE(g_popups.empty());
  EXPECT_EQ(debug_message_count(), 0);
}

// Without inlining, both loop passes go through the same call instruction. Inlined into an
// unrolled loop, the call could exist twice and give two call sites.
__attribute__((noinline)) void raise_from_one_place() {
  debug_at_errlvl(ErrorLevel::ErrorScreen, "one place");
}

TEST_F(Messages, CallSitesArePerPlaceAndSharedThroughTheReportingHelpers) {
  record_shown();
  // Screens 0 and 1 come from the loop and 2 from the line after it. 3 and 4 share
  // report_source_error, 5 and 6 the error screens of report_at_errlvl, 7 and 8 its bug screens,
  // and 9 is the log-once message with site 0. r2 is raised as a BugLine and still becomes a
  // screen; b2 gets there through check_arg_in_range.
  for (int i = 0; i < 2; ++i) raise_from_one_place();
  debug_at_errlvl(ErrorLevel::ErrorScreen, "elsewhere");
  report_source_error(ErrorLevel::ErrorScreen, nullptr, 0, "one");
  report_source_error(ErrorLevel::ErrorScreen, "f.cpp", 1, "two");
  report_at_errlvl("r1", ErrorLevel::ErrorScreen);
  report_at_errlvl("r2", ErrorLevel::BugLine, "ctx");
  report_at_errlvl("b1", ErrorLevel::BugScreen);
  check_arg_in_range(-1, 0, 1, "b2", nullptr, ErrorLevel::FatalBug);
  log_once_at_errlvl(ErrorLevel::ErrorScreen, "once");
  ASSERT_EQ(g_screens.size(), 10u);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_NE(g_screens[i].site, 0u) << i;
  EXPECT_EQ(g_screens[0].site, g_screens[1].site);
  EXPECT_NE(g_screens[1].site, g_screens[2].site);
  EXPECT_EQ(g_screens[3].site, g_screens[4].site);
  EXPECT_NE(g_screens[3].site, g_screens[2].site);
  EXPECT_EQ(g_screens[5].site, g_screens[6].site);
  EXPECT_NE(g_screens[5].site, g_screens[3].site);
  EXPECT_EQ(g_screens[7].site, g_screens[8].site);
  EXPECT_FALSE(g_screens[8].fatal);  // never fatal through report_at_errlvl
  EXPECT_EQ(g_screens[9].site, 0u);
}

TEST_F(Messages, ReportSourceErrorPrefixesTheLineAndCutsAt254Characters) {
  testkit::MessageSinkScope sink;
  report_source_error(ErrorLevel::BugScreen, "F.cpp", 120, "T %d", 7);
  // Without a file name there is no prefix, even though a line number is given.
  report_source_error(ErrorLevel::ErrorLine, nullptr, 5, "plain %s", "text");
  report_source_error(ErrorLevel::ErrorLine, nullptr, 0, "%s", std::string(300, 'a').c_str());
  const std::string long_name(300, 'f');
  // The words before the name take 13 characters, so 241 letters of the name fill up the 254 and
  // the message itself is cut away.
  report_source_error(ErrorLevel::ErrorLine, long_name.c_str(), 1, "lost");
  ASSERT_EQ(sink.messages().size(), 4u);
  EXPECT_EQ(sink.messages()[0], (Message{ErrorLevel::BugScreen, "On line 120 in F.cpp: T 7"}));
  EXPECT_EQ(sink.messages()[1], (Message{ErrorLevel::ErrorLine, "plain text"}));
  EXPECT_EQ(sink.messages()[2].text, std::string(254, 'a'));
  EXPECT_EQ(sink.messages()[3].text, ("On line 1 in " + long_name).substr(0, 254));
}

TEST_F(Messages, ReportAtErrlvlComposesContextsAndObeysReleaseModeAndScripts) {
  // With word205 false, levels 1 and 5 come out as 3 and level 6 as 7. With it true, 0 and 1 give
  // 1, 2 and 3 give a Warning at 4, 4 and 5 an Error at 4, and 8, 10 and 12 all give 8, which is
  // not fatal. Inside the interpreter the message goes to scripterr with its level unchanged.
  // Contexts are joined from the outside in: Textbox 5, then ctx, then the message.
  struct Case {
    bool word205, inside;
    const char* error_context;
    const char* context;
    int level;
    int sink_level;  // 0: nothing reaches the sink
    const char* text;
  } cases[] = {
      {false, false, "", nullptr, 5, 3, "m"},
      {false, false, "", "ctx", 5, 3, "ctx: m"},
      {false, false, "", nullptr, 1, 3, "m"},
      {false, false, "", nullptr, 6, 7, "m"},
      {true, false, "", nullptr, 0, 1, "m"},
      {true, false, "", nullptr, 1, 1, "m"},
      {true, false, "", nullptr, 2, 4, "Warning:  (Hidden in Release Mode)\nm"},
      {true, false, "", nullptr, 3, 4, "Warning:  (Hidden in Release Mode)\nm"},
      {true, false, "", nullptr, 4, 4, "Error:  (Hidden in Release Mode)\nm"},
      {true, false, "Textbox 5", nullptr, 5, 4, "Error:  (Hidden in Release Mode)\nTextbox 5: m"},
      {true, false, "Textbox 5", "ctx", 7, 7, "Textbox 5: ctx: m"},
      {true, false, "", nullptr, 8, 8, "m"},
      {true, false, "", nullptr, 10, 8, "m"},
      {true, false, "", nullptr, 12, 8, "m"},
      {false, true, "E", nullptr, 5, 0, "cmd: E: m"},
      {true, true, "E", "ctx", 9, 0, "E: ctx: m"},
  };
  MessageHooks h = message_hooks();
  h.show_error_of_level = show_by_word205;
  h.inside_interpreter = inside;
  h.interpreter_context_name = command_name;
  h.scripterr = record_scripterr;
  set_message_hooks(h);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.text);
    g_word205 = c.word205;
    g_inside = c.inside;
    error_context = c.error_context;
    g_scripterrs.clear();
    // A new sink for each row, so the comparison below sees that row's message alone.
    testkit::MessageSinkScope sink;
    report_at_errlvl("m", static_cast<ErrorLevel>(c.level), c.context);
    if (c.sink_level) {
      EXPECT_EQ(sink.messages(), (std::vector<Message>{{static_cast<ErrorLevel>(c.sink_level), c.text}}));
      EXPECT_TRUE(g_scripterrs.empty());
    } else {
      EXPECT_TRUE(sink.empty());
      EXPECT_EQ(g_scripterrs, (std::vector<std::pair<std::string, int>>{{c.text, c.level}}));
    }
  }
}

TEST_F(Messages, CheckArgInRangeReportsInvalidValues) {
  {
    testkit::MessageSinkScope sink;
    // Both ends belong to the range, so 1 and 1000 pass without a report.
    EXPECT_TRUE(check_arg_in_range(5, 1, 1000, "save slot", nullptr, ErrorLevel::ErrorLine));
    EXPECT_TRUE(check_arg_in_range(1, 1, 1000, "save slot", nullptr, ErrorLevel::ErrorLine));
    EXPECT_TRUE(check_arg_in_range(1000, 1, 1000, "save slot", nullptr, ErrorLevel::ErrorLine));
    EXPECT_TRUE(sink.empty());
    EXPECT_FALSE(check_arg_in_range(-1, 0, 9, "string ID", "assert expression string", ErrorLevel::ErrorLine));
    EXPECT_FALSE(check_arg_in_range(INT_MIN, 0, 9, "x", nullptr, ErrorLevel::ErrorLine));
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"assert expression string: invalid string ID -1",
                                                      "invalid x -2147483648"}));
  }
  // Outside a script in release mode (no game: word 205 is 0) it is a debug line.
  EXPECT_FALSE(check_arg_in_range(0, 1, 1000, "save slot", nullptr, ErrorLevel::ErrorLine));
  // The ErrorLine was lowered to a debug line, hence the ! mark without the word Error.
  EXPECT_EQ(log(), "! invalid save slot 0\r\n");
}

TEST_F(Messages, LogOnceDispatchesEachTextOnce) {
  testkit::MessageSinkScope sink;
  log_once_at_errlvl(ErrorLevel::ErrorLine, "same");
  // The level differs but the text does not, and the call is dropped: repeats are judged by text
  // alone.
  log_once_at_errlvl(ErrorLevel::BugLine, "same");
  log_once_at_errlvl(ErrorLevel::ErrorLine, "other");
  EXPECT_EQ(sink.messages(),
            (std::vector<Message>{{ErrorLevel::ErrorLine, "same"}, {ErrorLevel::ErrorLine, "other"}}));
}

TEST_F(Messages, LookupCaptionNamesEntriesWithinTheBoundsOnly) {
  // The first argument is the lowest valid index. from5 therefore holds its single entry at 5, and
  // index 4 is already outside.
  const BoundedArray<std::string> captions(0, {"a", "b", "c"});
  const BoundedArray<std::string> from5(5, {"a"});
  EXPECT_EQ(lookup_caption(captions, 0, "thing"), "a");
  EXPECT_EQ(lookup_caption(captions, 2, "thing"), "c");
  EXPECT_EQ(lookup_caption(captions, 3, "thing"), "Invalid thing 3");
  EXPECT_EQ(lookup_caption(captions, -1, "thing"), "Invalid thing -1");
  EXPECT_EQ(lookup_caption(from5, 5, "thing"), "a");
  EXPECT_EQ(lookup_caption(from5, 4, "thing"), "Invalid thing 4");
  EXPECT_EQ(lookup_caption(from5, INT_MIN, "thing"), "Invalid thing -2147483648");
  // Bounds -1 to -1 hold one empty entry, so index -1 is valid and its caption is empty; bounds -1
  // to -2 hold none.
  EXPECT_EQ(lookup_caption(BoundedArray<std::string>(-1, -1), -1, "thing"), "");
  EXPECT_EQ(lookup_caption(BoundedArray<std::string>(-1, -2), -1, "thing"), "Invalid thing -1");
}

TEST_F(Messages, GroundFloorMessagesArriveAtTheDispatcher) {
  install_os_log_hook();
  {
    testkit::MessageSinkScope sink;
    // Level number 5 arrives as an ErrorLine, while level 0 never reaches the sink.
    os_log(5, "spawn failed");
    os_log(0, "dropped");
    EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::ErrorLine, "spawn failed"}}));
  }
  // Start-up lines from before the log exists only wait in the buffer.
  set_log_start_time(100);
  os_log(OS_STARTUP_LINE, "early");
  EXPECT_EQ(startup_log_buffer(), "early\r\n");
  EXPECT_FALSE(testkit::file_exists(dir.file("g_debug.txt")));
}

}  // namespace
