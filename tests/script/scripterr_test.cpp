// Reporting script errors: suppression, the log line, release mode, hidden
// errors, the call chain and the command context; script names and
// trigger resolution.
#include "script/scripterr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/digest.h"
#include "core/messages.h"
#include "gamedata/gamefolder.h"
#include "gamedata/session.h"
#include "script/engine_hooks.h"
#include "script/script_state.h"
#include "script/script_test_util.h"
#include "script/scriptnames.h"

namespace {

// A fake interpreter: scrat entries, the top index and the command node.
struct Fake {
  // Kept apart from frames, so a test can have a chain to print while the interpreter counts as
  // not running.
  bool inside = false;
  // Index 0 is the bottom of the stack and the last element is the current script.
  std::vector<ScriptFrameView> frames;
  // -1 stands for no command being run.
  std::int32_t command = -1;
  std::vector<std::string> dialogs;
};
// Global because the hooks are plain functions with no object to read from.
Fake g_fake;

bool fake_inside() { return g_fake.inside; }
// An empty stack gives 0 - 1 = -1, the value for no script.
std::int32_t fake_now() { return static_cast<std::int32_t>(g_fake.frames.size()) - 1; }
// The index is not checked; it has to lie between 0 and fake_now().
ScriptFrameView fake_frame(std::int32_t i) { return g_fake.frames[static_cast<std::size_t>(i)]; }
std::int32_t fake_command() { return g_fake.command; }
void fake_dialog(const std::string& text, std::int32_t level) {
  // Level and text are joined, as in "5:new text", so one comparison covers both.
  g_fake.dialogs.push_back(std::to_string(level) + ":" + text);
}

struct ErrScope : scripttest::ScriptScope {
  ErrScope() {
    // Cleared first, so no frame or dialog of an earlier test shows through the hooks set next.
    g_fake = Fake{};
    ScriptEngineHooks h;
    h.inside_interpreter = fake_inside;
    h.nowscript = fake_now;
    h.script_frame = fake_frame;
    h.current_command_id = fake_command;
    h.script_error_dialog = fake_dialog;
    set_script_engine_hooks(h);
    script_names() = {{7, "main"}, {8, "helper"}, {9, "deep"}};
  }
  void debug_mode(bool on) { gen()[205] = on ? 1 : 0; }
};

struct Case {
  const char* name;
  bool debug_mode;
  std::int32_t suppress;
  std::int32_t level;
  bool logged;
  bool shown;
};

// Suppression is tested with "at or below": 4 under 4 vanishes and 5 under 4 gets through. With -1
// even level 0 passes to the log, but it still opens no dialog.
const Case kCases[] = {
    {"level_0_silent", true, 0, 0, false, false},
    {"level_1_logged_only_in_release", false, 0, 1, true, false},
    {"level_1_shown_in_debug_mode", true, 0, 1, true, true},
    {"level_5_logged_only_in_release", false, 0, 5, true, false},
    {"level_6_shown_in_release", false, 0, 6, true, true},
    {"suppressed_at_level", true, 4, 4, false, false},
    {"above_suppression", true, 4, 5, true, true},
    {"level_7_under_dont_display", false, 7, 7, false, false},
    {"level_8_under_dont_display", false, 7, 8, true, true},
    {"negative_suppression", false, -1, 0, true, false},
};

class ScripterrTable : public ::testing::TestWithParam<Case> {};

TEST_P(ScripterrTable, LoggedAndShown) {
  const Case& c = GetParam();
  ErrScope scope;
  scope.debug_mode(c.debug_mode);
  script_error_suppress_level() = c.suppress;
  scripterr("bad thing", c.level);
  // The gap between the two colons is the call chain, empty because the fake is outside the
  // interpreter.
  std::string line = "Scripterr(" + std::to_string(c.level) + "): : bad thing";
  EXPECT_EQ(scope.sink.has(ErrorLevel::DebugLine, line), c.logged) << scripttest::all_texts(scope.sink);
  // The exact count rules out a second message beside the expected line.
  EXPECT_EQ(scope.sink.messages().size(), c.logged ? 1u : 0u);
  EXPECT_EQ(g_fake.dialogs.size(), c.shown ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScripterrTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(Scripterr, ChainInTheLogInsideTheInterpreter) {
  ErrScope scope;
  g_fake.inside = true;
  // A suspended fibre (negative state) ends the chain.
  g_fake.frames = {{9, 4, 0}, {9, -4, 3}, {7, 4, 10}, {8, 1, 20}};
  scripterr("oops", 6);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::DebugLine, "Scripterr(6): main -> helper: oops"))
      << scripttest::all_texts(scope.sink);
  EXPECT_EQ(call_chain_text(false), "main -> helper");
  g_fake.frames.clear();
  EXPECT_EQ(call_chain_text(true), "(No scripts running)");
}

TEST(Scripterr, LongChainTrimmedForTheDialogOnly) {
  ErrScope scope;
  std::string name(40, 'n');
  script_names() = {{1, name}};
  // Five names of 40 and four separators of 4 give 216 characters, well over the limit of 150.
  g_fake.frames.assign(5, ScriptFrameView{1, 4, 0});
  std::string whole = call_chain_text(false);
  ASSERT_EQ(whole.size(), 5 * 40 + 4 * 4u);
  std::string trimmed = call_chain_text(true);
  EXPECT_EQ(trimmed, " ..." + whole.substr(whole.size() - 150));
  // Exactly 150 characters stay whole.
  script_names() = {{1, std::string(150, 'x')}};
  // One frame has no separator, so the length is exactly that of the name.
  g_fake.frames.assign(1, ScriptFrameView{1, 4, 0});
  EXPECT_EQ(call_chain_text(true), std::string(150, 'x'));
}

TEST(Scripterr, HiddenByPositionAndByMessage) {
  ErrScope scope;
  scope.debug_mode(true);
  g_fake.inside = true;
  g_fake.frames = {{7, 4, 12}};
  // The key is the script id times 100000 plus the node: 7 * 100000 + 12.
  EXPECT_EQ(script_position_key(), 700012);
  hidden_script_errors().push_back(script_position_key());
  // One list holds position keys and text hashes alike, so the hash is cast to the list's 32-bit
  // type.
  hidden_script_errors().push_back(static_cast<std::int32_t>(hash_string("same text")));
  scripterr("another text at the hidden node", 5);
  // Moves the position key to 800012, which is not hidden, so just the text can match.
  g_fake.frames = {{8, 4, 12}};
  scripterr("same text", 5);
  EXPECT_TRUE(g_fake.dialogs.empty());
  // Both still reach the log.
  EXPECT_EQ(scope.sink.messages().size(), 2u);
  scripterr("new text", 5);
  EXPECT_EQ(g_fake.dialogs, std::vector<std::string>{"5:new text"});
  // The hash covers the nine characters without the terminating zero.
  EXPECT_EQ(hash_string("same text"), hash_bytes("same text", 9));
  // Outside any script the position key is 0 and not looked up.
  g_fake.frames.clear();
  // Puts 0 in the list on purpose. If it were looked up, every error outside a script would be
  // silenced.
  hidden_script_errors().push_back(0);
  EXPECT_EQ(script_position_key(), 0);
  scripterr("new text", 5);
  EXPECT_EQ(g_fake.dialogs.size(), 2u);
}

TEST(Scripterr, CommandContextAndTheMessageHooks) {
  ErrScope scope;
  install_script_hooks();
  EXPECT_EQ(interpreter_context_name(), "");
  EXPECT_TRUE(scope.sink.has(ErrorLevel::BugScreen, "interpreter_context_name called outside interpreter"))
      << scripttest::all_texts(scope.sink);
  EXPECT_EQ(current_command_name(), "(no command)");
  // Drops the bug report caused above, so later checks see new messages.
  scope.sink.clear();
  g_fake.inside = true;
  g_fake.frames = {{7, 4, 0}};
  EXPECT_EQ(interpreter_context_name(), "");
  EXPECT_EQ(current_command_name(), "(no command)");
  g_fake.command = 1;
  // The name comes with ": " behind it, ready to go in front of a message; current_command_name
  // gives the bare name.
  EXPECT_EQ(interpreter_context_name(), "wait: ");
  EXPECT_EQ(current_command_name(), "wait");
  // A report from a lower floor inside a command becomes a script error
  // with the command's name in front.
  report_at_errlvl("bad ticks", ErrorLevel::ErrorLine);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::DebugLine, "Scripterr(5): main: wait: bad ticks"))
      << scripttest::all_texts(scope.sink);
  g_fake.inside = false;
  // The hook reads the fake's present state and not a value saved when it was installed.
  EXPECT_FALSE(message_hooks().inside_interpreter());
}

TEST(ScriptNames, NamesAndTriggers) {
  ErrScope scope;
  script_names() = {{7, "main"}, {16384, "[gone]"}};
  trigger_table() = {{0, "gone"}, {7, "main"}};
  const std::pair<std::int32_t, const char*> names[] = {{0, "[none]"}, {7, "main"}, {9, "[id 9]"}, {-7, "[id -7]"}};
  for (const auto& [id, name] : names) EXPECT_EQ(scriptname(id), name);
  // Ids from 16384 up are looked up in trigger_table at id - 16384. So 16385 is entry 1 and gives
  // 7, while 16386 is past the end and comes back unchanged, as do 16383 and -3. Entry 0 has id 0,
  // a script that is gone.
  const std::tuple<std::int32_t, bool, std::int32_t> triggers[] = {
      {5, true, 5}, {16383, true, 16383}, {16385, true, 7}, {16386, true, 16386}, {16384, false, 0}, {-3, true, -3},
  };
  for (const auto& [id, report, want] : triggers) EXPECT_EQ(resolve_script_trigger(id, report), want) << id;
  EXPECT_TRUE(scope.sink.empty());
  // The same lookup as in the table, now with report set: the result is still 0, but an error at
  // level 6 names the script from the trigger entry.
  EXPECT_EQ(resolve_script_trigger(16384, true), 0);
  EXPECT_EQ(g_fake.dialogs,
            std::vector<std::string>{"6:Tried to use script 'gone' but none with that name. (It was missing last time "
                                     "scripts were re-imported. Use \"Find broken script triggers\" in the editor.)"});
}

}  // namespace
