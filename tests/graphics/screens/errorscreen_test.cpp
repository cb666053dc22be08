/*
 * Runs showerror with its surroundings scripted: keys, crash reporter, backtrace, display and page
 * showing are hooks that answer from g_script and record what was asked of them. ScreenScope
 * resets the script and installs the hooks, so it has to come before a test changes a script value
 * or replaces a hook. Most tests swap the message box for a spy and compare the text handed to it;
 * the golden tests let the real box draw and compare the picture. Fatal errors do not return, so
 * they run in a child process or leave by an exception.
 */
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/debuglog.h"
#include "core/messages.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/golden_util.h"
#include "graphics/input/input_sampling.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/errorscreen.h"
#include "kit/message_sink.h"
#include "os/crash.h"

namespace {

// What the screen did, and what the test hands it.
struct Script {
  // Key 1 is ESC, which hides the error's call site. The 0 that follows the last entry lets the
  // screen go on without hiding anything.
  std::vector<std::int32_t> keys;  // the keys pressed, in order; then 0
  std::size_t next_key = 0;
  bool backtrace_saves = false;
  int backtraces = 0;
  bool reporter_loaded = false;
  bool report_succeeds = false;
  std::vector<std::string> reports;
  std::vector<std::vector<std::uint8_t>> shown;  // the pages shown
  bool quit = false;
};
// The hooks capture nothing, so the script has to be reachable from namespace scope. ScreenScope
// replaces it with a fresh one for each test or case.
Script g_script;

bool scripted_backtrace() {
  g_script.backtraces++;
  return g_script.backtrace_saves;
}
bool scripted_reporter_loaded() { return g_script.reporter_loaded; }
bool scripted_report(const std::string& text) {
  g_script.reports.push_back(text);
  return g_script.report_succeeds;
}
// Copies the pixels at the moment of showing, since the page can change once the screen is over.
// Whole rows are taken, pitch * h bytes, as 8-bit colour indices.
void record_page(std::int32_t page) {
  const Frame* f = page_frame(page);
  g_script.shown.emplace_back(f->image, f->image + f->pitch * f->h);
}
std::int32_t next_key() {
  return g_script.next_key < g_script.keys.size() ? g_script.keys[g_script.next_key++] : 0;
}
bool scripted_quit() { return g_script.quit; }

// The texts the screen drew, with everything it passed beside them.
struct BoxCall {
  std::string text;
  std::int32_t colour, page, y, wrap;
  bool centre_lines, borderless;
  std::int32_t font;
  // Read inside the spy because the screen puts the previous UI colours back before it returns; a
  // test looking afterwards would see the wrong table.
  std::int32_t ui_text;  // UI colour 13 as the box is drawn
};
std::vector<BoxCall> g_boxes;
std::int32_t spy_box(const std::string& text, std::int32_t colour, std::int32_t page, std::int32_t y,
                     std::int32_t wrap, bool centre_lines, bool borderless, std::int32_t font) {
  g_boxes.push_back({text, colour, page, y, wrap, centre_lines, borderless, font, uilook_at(13)});
  return 0;
}

// With spy false the message_box hook keeps its default and the box is really drawn, which the
// golden tests need. display_ready answers true, as otherwise showerror would only log.
struct ScreenScope {
  gfxtest::StateScope state;
  explicit ScreenScope(bool spy = true) {
    g_script = Script{};
    g_boxes.clear();
    prepare_graphics_library();
    ErrorScreenHooks h;
    h.save_backtrace = scripted_backtrace;
    h.crash_reporter_loaded = scripted_reporter_loaded;
    h.generate_crash_report = scripted_report;
    h.display_ready = [] { return true; };
    h.show_page = record_page;
    if (spy) h.message_box = spy_box;
    h.wait_for_key = next_key;
    h.quit_requested = scripted_quit;
    set_error_screen_hooks(h);
  }
};


// Debug lines the screen logged (the sink takes them from the log).
std::vector<std::string> debug_lines(const testkit::MessageSinkScope& sink) {
  // Filters by level, so the order among debug lines is kept while messages of other levels drop
  // out.
  std::vector<std::string> out;
  for (const testkit::Message& m : sink.messages())
    if (m.level == ErrorLevel::DebugLine) out.push_back(m.text);
  return out;
}

struct TitleCase {
  bool fatal, bug;
  const char* title;
  const char* prefix;
};

class ErrorScreenTitles : public testing::TestWithParam<TitleCase> {};

TEST_P(ErrorScreenTitles, TitleAndLogPrefix) {
  const TitleCase& c = GetParam();
  EXPECT_STREQ(error_screen_title(c.fatal, c.bug), c.title);
  // Only the title can be checked in process for the fatal kinds, because showerror would not come
  // back.
  if (c.fatal) return;  // a fatal screen ends the program: the death test below
  ScreenScope scope;
  testkit::MessageSinkScope sink;
  testing::internal::CaptureStderr();
  showerror(0, "Boom\n\n", false, c.bug);
  // Standard error gets the text with its own two line feeds and one more, hence three. The log
  // entry below has the text without the extra one.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.prefix) + "Boom\n\n\n");
  ASSERT_FALSE(debug_lines(sink).empty());
  EXPECT_EQ(debug_lines(sink)[0], std::string(c.prefix) + "Boom\n\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ErrorScreenTitles,
    testing::Values(TitleCase{false, false, "           --  ERROR  --\n", "ERROR: "},
                    TitleCase{false, true, "        --  MAVERLIN BUG  --\n", "(BUG) ERROR: "},
                    TitleCase{true, false, "        --  FATAL ERROR  --\n", "FATAL: "},
                    TitleCase{true, true, "         --  FATAL BUG  --\n", "(BUG) FATAL: "}),
    [](const testing::TestParamInfo<TitleCase>& p) {
      // The suffixes come out as Error, Bug, FatalError and FatalBug. They have to differ and
      // consist of letters and digits, as googletest requires of parameter names.
      return std::string(p.param.fatal ? "Fatal" : "") + (p.param.bug ? "Bug" : "Error");
    });


// The closing lines expected at the end of each screen's text. The paragraph before them depends
// on the kind of error and on what the crash reporter did.
const std::string kHelp =
    "* Press ESC to hide occurrences of this error and continue.\n* Press Alt-F4 to quit immediately.\n"
    "* Press any other key to try to continue.";
const std::string kAddress = kCrashReportEmail;
const std::string kUnexpected = "\n\nIf this error is unexpected, please send an e-mail to " + kAddress + "\n\n";
const std::string kPleaseReport =
    "\n\nPlease report this engine bug by sending an e-mail to " + kAddress + "\n\n";

TEST(ShowError, DrawsTheTitleTextAndClosingInFontFourCentred) {
  ScreenScope scope;
  testkit::MessageSinkScope sink;
  showerror(0, "Something broke\n", false, false);
  ASSERT_EQ(g_boxes.size(), 1u);
  const BoxCall& b = g_boxes[0];
  // The line feed at the end of the message is trimmed; the gap before the closing paragraph comes
  // from that paragraph's own two line feeds.
  EXPECT_EQ(b.text, std::string("           --  ERROR  --\nSomething broke") + kUnexpected + kHelp);
  // The box is drawn in UI colour 13 as it stands while the screen is up. The check against 0
  // rules out that both are merely unset.
  EXPECT_EQ(b.colour, b.ui_text);
  EXPECT_NE(b.colour, 0);
  EXPECT_EQ(b.page, vpage);
  EXPECT_EQ(b.y, 40400000);
  EXPECT_EQ(b.wrap, -1);
  EXPECT_FALSE(b.centre_lines);
  EXPECT_TRUE(b.borderless);
  EXPECT_EQ(b.font, 4);
  EXPECT_EQ(g_script.shown.size(), 1u);
  EXPECT_EQ(g_script.backtraces, 0);
}

// The bug paragraphs: a saved backtrace, an invoked report, a report sent
// earlier, and none at all.
TEST(ShowError, BugParagraphsFollowTheCrashReporter) {
  // first and second are the paragraphs for two bugs in a row. They differ only where the reporter
  // succeeds, since a report is sent once and the next bug merely says so.
  struct Case {
    const char* what;
    bool loaded, succeeds, saves;
    std::string first, second;
  };
  // Built from the live log folder and name, because the screen names the log file that is in use.
  const std::string backtrace = "\n\nSaved backtrace to " + log_dir() + log_file_name();
  const std::vector<Case> cases = {
      {"no reporter, no backtrace", false, false, false, kPleaseReport, kPleaseReport},
      {"no reporter, backtrace", false, false, true, backtrace + kPleaseReport, backtrace + kPleaseReport},
      {"reporter fails", true, false, false, kPleaseReport, kPleaseReport},
      {"reporter works", true, true, true, "\n\n(Invoked crash reporter)\n\n",
       "\n\n(Not sending another crash report)\n\n"},
  };
  for (const Case& c : cases) {
    ScreenScope scope;
    testkit::MessageSinkScope sink;
    g_script.reporter_loaded = c.loaded;
    g_script.report_succeeds = c.succeeds;
    g_script.backtrace_saves = c.saves;
    showerror(0, "one", false, true);
    showerror(0, "two", false, true);
    ASSERT_EQ(g_boxes.size(), 2u) << c.what;
    EXPECT_EQ(g_boxes[0].text, "        --  MAVERLIN BUG  --\none" + c.first + kHelp) << c.what;
    EXPECT_EQ(g_boxes[1].text, "        --  MAVERLIN BUG  --\ntwo" + c.second + kHelp) << c.what;
    EXPECT_EQ(crash_report_sent(), c.succeeds) << c.what;
    // Without a reporter nothing is handed over. One that fails is tried again for the second bug,
    // giving "one" and "two", while one that succeeds sees only "one".
    EXPECT_EQ(g_script.reports, c.loaded ? (c.succeeds ? std::vector<std::string>{"one"}
                                                        : std::vector<std::string>{"one", "two"})
                                         : std::vector<std::string>{})
        << c.what;
  }
}

// Only the text shown last is compared, not the call site and not older texts. The second call
// counts as a repeat although it comes from b, but the fourth does not, because "other" was shown
// in between.
TEST(ShowError, ErrorRepeatedOnlyWhenTheTextEqualsTheLastShown) {
  ScreenScope scope;
  testkit::MessageSinkScope sink;
  const CallSite a = 0x1000, b = 0x2000;
  showerror(a, "same", false, false);
  showerror(b, "same\n\n", false, false);  // another site, line feeds trimmed
  showerror(a, "other", false, false);
  showerror(b, "same", false, false);
  ASSERT_EQ(g_boxes.size(), 4u);
  const std::string repeated = "(Error repeated)\n" + kHelp;
  auto ends_with = [](const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_FALSE(ends_with(g_boxes[0].text, repeated));
  EXPECT_TRUE(ends_with(g_boxes[1].text, repeated));
  // rfind with position 0 can only match at the start, so this is a starts-with test. It pins the
  // repeat note between the closing paragraph and the help lines.
  EXPECT_EQ(g_boxes[1].text.rfind("           --  ERROR  --\nsame" + kUnexpected + "(Error", 0), 0u);
  EXPECT_FALSE(ends_with(g_boxes[2].text, repeated));
  EXPECT_FALSE(ends_with(g_boxes[3].text, repeated));
}

TEST(ShowError, EscSilencesASiteButNeverSiteZero) {
  ScreenScope scope;
  testkit::MessageSinkScope sink;
  // Each screen that shows takes one key: the first ESC goes to site 0, the second to site 0x10.
  // The silenced call takes none, so the 0 is left for "zero again".
  g_script.keys = {1, 1, 0};
  showerror(0, "zero", false, false);   // ESC on site 0: nothing hidden
  showerror(0x10, "ten", false, false);  // ESC: site 0x10 hidden
  sink.clear();
  showerror(0x10, "ten again", false, false);
  EXPECT_TRUE(sink.empty());  // returned at once, nothing logged
  showerror(0, "zero again", false, false);
  // Three boxes from four calls: "zero", "ten" and "zero again". Site 0 stands for no known site,
  // so hiding it would silence unrelated errors.
  EXPECT_EQ(g_boxes.size(), 3u);
  // Its fatal errors still show (the end is a test exception here).
  MessageHooks m = message_hooks();
  m.cleanup_and_terminate = [](bool, int) { throw 1; };
  set_message_hooks(m);
  EXPECT_ANY_THROW(showerror(0x10, "ten, fatal", true, false));
  EXPECT_EQ(g_boxes.size(), 4u);
}

// Eleven sites each get an ESC, but the table holds ten. Sites 1 to 10 log that they are hidden;
// for site 11 the key has no lasting effect, so in the second round it alone draws a box.
TEST(ShowError, AtMostTenSitesAreSilenced) {
  ScreenScope scope;
  testkit::MessageSinkScope sink;
  g_script.keys = std::vector<std::int32_t>(11, 1);
  for (CallSite site = 1; site <= 11; site++) showerror(site, "e" + std::to_string(site), false, false);
  std::vector<std::string> lines = debug_lines(sink);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "showerror: hiding this error"), 10);
  g_boxes.clear();
  for (CallSite site = 1; site <= 11; site++) showerror(site, "again", false, false);
  ASSERT_EQ(g_boxes.size(), 1u);  // only the eleventh still shows
}

TEST(ShowError, TheGamePaletteAndUiColoursComeBackAfterwards) {
  ScreenScope scope;
  testkit::MessageSinkScope sink;
  // Points into the game's own palette, so the loop changes it in place. Red equal to the index
  // makes a wrong or shifted entry visible after the screen has put the palette back.
  RGBcolor* game = palette_hooks().game_master_palette();
  for (int i = 0; i < 256; i++) {
    game[i] = RGBcolor{};
    game[i].r = std::uint8_t(i);
    game[i].a = 255;
  }
  set_master_palette(game);
  // Values from 200 to 249, chosen by index, so the comparison after the screen shows whether each
  // UI colour returned to its own place.
  for (int i = 0; i < kUiColourCount; i++) uilook()[i] = 200 + i % 50;
  boxlook()[2] = BoxStyle{11, 12, 3};
  std::vector<std::int32_t> ui_before(uilook().begin(), uilook().end());
  showerror(0, "look", false, false);
  EXPECT_EQ(std::vector<std::int32_t>(uilook().begin(), uilook().end()), ui_before);
  EXPECT_EQ(boxlook()[2], (BoxStyle{11, 12, 3}));
  for (int i = 0; i < 256; i++) ASSERT_EQ(library_master_palette()[i].r, i);
  // While the screen showed, the default palette was in force.
  RGBcolor defaults[256];
  load_default_master_palette(defaults);
  EXPECT_NE(defaults[1].r, 1);
}

// Starts at a number the hook is not given, so a 3 afterwards proves that the reload took place.
std::int32_t g_loaded_palette = -2;
TEST(ShowError, AGamePaletteIsReloadedWithItsUiColours) {
  ScreenScope scope;
  testkit::MessageSinkScope sink;
  ErrorScreenHooks h = error_screen_hooks();
  // With a palette number reported, the screen ends by loading that palette together with its UI
  // colours through the second hook.
  h.game_palette_number = [] { return 3; };
  h.load_palette_and_uicolors = [](std::int32_t n) { g_loaded_palette = n; };
  set_error_screen_hooks(h);
  showerror(0, "look", false, false);
  EXPECT_EQ(g_loaded_palette, 3);
}

// An error raised from inside the screen (here: while it draws) reaches
// standard error only.
TEST(ShowError, AnErrorInsideTheScreenReachesStandardErrorOnly) {
  ScreenScope scope;
  testkit::MessageSinkScope sink;
  ErrorScreenHooks h = error_screen_hooks();
  // The nested call comes while the outer screen is still up. If it opened a screen of its own it
  // would reach this hook again and recurse without end, so it writes to standard error and
  // returns, with no log line and no second box.
  h.show_page = [](std::int32_t) { showerror(0, "nested", false, true); };
  set_error_screen_hooks(h);
  testing::internal::CaptureStderr();
  showerror(0, "outer", false, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: outer\n(BUG) ERROR: nested\n");
  EXPECT_EQ(debug_lines(sink), (std::vector<std::string>{"ERROR: outer"}));
  EXPECT_EQ(g_boxes.size(), 1u);
}

// Without a screen: logged and written to standard error, then back (or,
// fatal, the end).
TEST(ShowError, NoDisplayAndBackendReentryAreLoggedInstead) {
  ScreenScope scope;
  testkit::MessageSinkScope sink;
  ErrorScreenHooks h = error_screen_hooks();
  // The error is still logged first; only the drawing is left out, and a second debug line says
  // why.
  h.display_ready = [] { return false; };
  set_error_screen_hooks(h);
  showerror(0, "quiet", false, false);
  EXPECT_EQ(debug_lines(sink), (std::vector<std::string>{"ERROR: quiet", "showerror: no display"}));
  EXPECT_TRUE(g_boxes.empty());
  h.display_ready = [] { return true; };
  set_error_screen_hooks(h);
  sink.clear();
  // Puts the program inside a backend call, where drawing would enter the backend again. gfx_leave
  // has to follow, or later calls would still find it entered.
  ASSERT_TRUE(gfx_enter());
  showerror(0, "inside", false, false);
  gfx_leave();
  EXPECT_EQ(debug_lines(sink), (std::vector<std::string>{"ERROR: inside", "showerror: avoiding gfx backend rentry"}));
  EXPECT_TRUE(g_boxes.empty());
}

// The fatal ends run in a child: the orderly end with exit code 1, the log
// kept.
TEST(ShowErrorDeathTest, FatalScreensEndThroughTheOrderlyEndWithCodeOne) {
  // In this style googletest starts the test program afresh for the child, which then runs this
  // test up to the statement, instead of only forking.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    bool display;
    bool inside;
  };
  // All three ways must reach the same orderly end: with a drawn screen, without a display, and
  // from inside a backend call.
  for (Case c : {Case{"screen", true, false}, Case{"no display", false, false}, Case{"inside", true, true}}) {
    // If fatal_bug ever returned, the child would leave with code 0 and the expected code 1 would
    // not match. The brackets are escaped because the expected output is a regular expression, and
    // "0 1" at its end means no fade and exit code 1.
    EXPECT_EXIT(
        {
          ScreenScope scope;
          ErrorScreenHooks h = error_screen_hooks();
          if (!c.display) h.display_ready = [] { return false; };
          set_error_screen_hooks(h);
          install_error_screen_hooks();
          MessageHooks m = message_hooks();
          m.cleanup_and_terminate = [](bool fade, int code) {
            std::fprintf(stderr, "Cleaning up %d %d\n", fade ? 1 : 0, code);
            std::fflush(stderr);
            _exit(code);
          };
          set_message_hooks(m);
          if (c.inside) gfx_enter();
          fatal_bug("the end");
          _exit(0);
        },
        testing::ExitedWithCode(1), "\\(BUG\\) FATAL: the end\nCleaning up 0 1")
        << c.what;
  }
}

// A fatal error raised inside the screen ends the program at once.
TEST(ShowErrorDeathTest, ANestedFatalErrorEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The outer error is not fatal and would return, but the one raised while its page is shown must
  // end the program instead of being reduced to a line on standard error.
  EXPECT_EXIT(
      {
        ScreenScope scope;
        ErrorScreenHooks h = error_screen_hooks();
        h.show_page = [](std::int32_t) { showerror(0, "nested fatal", true, false); };
        set_error_screen_hooks(h);
        MessageHooks m = message_hooks();
        m.cleanup_and_terminate = [](bool, int code) {
          std::fprintf(stderr, "ended %d\n", code);
          _exit(code);
        };
        set_message_hooks(m);
        showerror(0, "outer", false, false);
        _exit(0);
      },
      testing::ExitedWithCode(1), "FATAL: nested fatal\nended 1");
}

// A termination request becomes the fatal bug screen at the next input
// sampling.
TEST(ShowErrorDeathTest, ATerminationRequestIsAFatalBugAtTheNextTick) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The signal alone must not end the child: "still running" is printed after raise has returned.
  // The request is acted on in SETKEYS, and "shown 1" proves that the bug screen was drawn before
  // the end.
  EXPECT_EXIT(
      {
        ScreenScope scope;
        install_error_screen_hooks();
        MessageHooks m = message_hooks();
        m.cleanup_and_terminate = [](bool, int code) {
          std::fprintf(stderr, "shown %zu, ended %d\n", g_boxes.size(), code);
          _exit(code);
        };
        set_message_hooks(m);
        init_crash_handler();
        raise(SIGTERM);
        std::fprintf(stderr, "still running\n");
        SETKEYS(false);
        _exit(0);
      },
      testing::ExitedWithCode(1),
      "still running\n\\(BUG\\) FATAL: Aborting due to runtime error 13 \\(\"termination request\" signal\\)\n"
      "shown 1, ended 1");
}

// Each title, drawn in the default palette and font 4. A fatal screen's end
// is a test exception here, so the picture can be compared in process.
struct Ended {};
class ErrorScreenGolden : public testing::TestWithParam<TitleCase> {};

TEST_P(ErrorScreenGolden, MatchesTheReference) {
  const TitleCase& c = GetParam();
  // Passing false leaves the real message box in place, so actual text and edges end up in the
  // recorded page.
  ScreenScope scope(false);
  init_default_graphics();
  testkit::MessageSinkScope sink;
  MessageHooks m = message_hooks();
  m.cleanup_and_terminate = [](bool, int) { throw Ended{}; };
  set_message_hooks(m);
  bool ended = false;
  try {
    showerror(0, "Could not open the file 'data\\map.lump'\n", c.fatal, c.bug);
  } catch (const Ended&) {
    // A fatal screen leaves showerror through the exception, an ordinary one by returning. The
    // page was recorded by the hook before either, so both kinds can be compared in the same way.
    ended = true;
  }
  EXPECT_EQ(ended, c.fatal);
  ASSERT_EQ(g_script.shown.size(), 1u);
  FramePtr picture(frame_new(320, 200, 1));
  // Copies whole rows including any padding, so the recorded page and the new 320x200 frame need
  // the same pitch.
  std::copy(g_script.shown[0].begin(), g_script.shown[0].end(), picture->image);
  RGBcolor defaults[256];
  load_default_master_palette(defaults);
  // The recorded pixels are indices, so the palette in force now decides the colours. An ordinary
  // screen has already put the previous palette back; loading the defaults gives all four kinds
  // the same colours, and alpha 255 makes them opaque.
  for (int i = 0; i < 256; i++) {
    library_master_palette()[i] = defaults[i];
    library_master_palette()[i].a = 255;
  }
  // Gives error_screen_error, error_screen_bug, error_screen_fatal_error and
  // error_screen_fatal_bug, one reference picture for each kind.
  golden::compare_with_golden(std::string("error_screen_") + (c.fatal ? "fatal_" : "") + (c.bug ? "bug" : "error"),
                              picture.get());
}

// Only the two flags matter here; the title is judged by the picture.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ErrorScreenGolden,
    testing::Values(TitleCase{false, false, "", ""}, TitleCase{false, true, "", ""}, TitleCase{true, false, "", ""},
                    TitleCase{true, true, "", ""}),
    [](const testing::TestParamInfo<TitleCase>& p) {
      return std::string(p.param.fatal ? "Fatal" : "") + (p.param.bug ? "Bug" : "Error");
    });

}  // namespace
