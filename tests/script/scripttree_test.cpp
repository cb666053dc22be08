// The script position text, read back from the int stack of real scripts
// stopped in a wait, and from stacks doctored to hold too few or too many
// ints.
#include "script/scripttree.h"

#include <gtest/gtest.h>

#include <string>

#include "core/messages.h"
#include "gamedata/gamefolder.h"
#include "script/interpreter.h"
#include "script/run_test_util.h"
#include "script/scriptdata.h"

namespace {

using scripttest::RunScope;

struct TreeScope : RunScope {
  TreeScope() { script_names() = {{1, "main"}, {2, "helper"}}; }
  // Starts script 1 (with global 0 set) and runs one tick; it must stop in a
  // wait.
  void stop_in_wait(const std::string& source, int global0 = 0) {
    scripts(source);
    set_script_global(0, global0);
    trigger(1);
    tick();
    ASSERT_GE(nowscript(), 0) << scripttest::all_texts(sink);
    ASSERT_EQ(scrat(nowscript()).state, stwait);
  }
};

struct Case {
  const char* what;
  const char* source;
  int global0;
  const char* text;
};

class TreeText : public testing::TestWithParam<Case> {};

// wait is command 1; its ticks are handed to it, so none stay listed.
const Case kCases[] = {
    {"nested_blocks",
     "script 1\ncode do(setvar(gref(3), 1), if(equal(global(0), 0), then(setvar(gref(1), 2), cmd(1, 3)), else()),"
     " setvar(gref(2), 3))\n",
     0, "main:2/3 if(1)then:2/2 wait()"},
    {"false_condition",
     "script 1\ncode do(if(global(0), then(), else(cmd(1, 3))))\n", 0, "main: if(0)else: wait()"},
    {"script_call",
     "script 1\ncode do(setvar(gref(0), add(2, call(2, 7, 8))))\n"
     "script 2\nvariables 2\narguments 2\ncode do(cmd(1, 1), return(local(0)))\n",
     0, "main: setvar(global0,add(2,helper() helper:1/2 wait()"},
    {"switch_case",
     "script 1\ncode do(switch(global(0), 1, do(cmd(1, 1)), 2, do(setvar(gref(1), 5), cmd(1, 2)), do(cmd(1, 3))))\n",
     2, "main: switch(2) case:2/2 wait()"},
    {"switch_default",
     "script 1\ncode do(switch(global(0), 1, do(cmd(1, 1)), 2, do(cmd(1, 2)), do(cmd(1, 3))))\n", 9,
     "main: switch(9) else: wait()"},
    {"for_header",
     "script 1\nvariables 2\narguments 1\ncode do(for(lref(1), 1, add(cmd(1, 1), 3), 1, do()))\n", 0,
     "main: for(var0,1,add(wait()"},
    {"for_body",
     "script 1\nvariables 1\ncode do(setvar(gref(5), 0), for(gref(4), 10, 1, -1, do(inc(gref(5)), cmd(1, 1))))\n", 0,
     "main:2/2 for(global4,10,1,-1)do:2/2 wait()"},
    {"flow_above_15", "script 1\ncode do(flow(16, cmd(1, 1)))\n", 0, "CORRUPT SCRIPT DATA: flow 16"},
    {"math_above_25", "script 1\ncode do(node(5, 26, cmd(1, 1)))\n", 0, "CORRUPT SCRIPT DATA: math 26"},
};

TEST_P(TreeText, GivesThePositionOfAScriptStoppedInAWait) {
  const Case& c = GetParam();
  TreeScope s;
  s.stop_in_wait(c.source, c.global0);
  EXPECT_EQ(script_tree_text(-1, -1), c.text);
  EXPECT_EQ(s.scripterr_count(), 0) << scripttest::all_texts(s.sink);
}

INSTANTIATE_TEST_SUITE_P(Scripts, TreeText, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.what); });

TEST(TreeTextWalks, ThreeDropsTheScriptsAboveAndNoScriptGivesNothing) {
  TreeScope s;
  EXPECT_EQ(script_tree_text(-1, -1), "");
  s.stop_in_wait(
      "script 1\ncode do(call(2, 4), exit())\n"
      "script 2\nvariables 1\narguments 1\ncode do(cmd(1, 1))\n");
  ASSERT_EQ(nowscript(), 1);
  EXPECT_EQ(script_tree_text(0, -1), "main:1/2 helper()");
  EXPECT_EQ(script_tree_text(0, 3), "main:1/2 helper()");
  EXPECT_EQ(script_tree_text(0, 2), "main:1/2 helper() helper: wait()");
  EXPECT_EQ(script_tree_text(1, -1), "main:1/2 helper() helper: wait()");
  EXPECT_EQ(s.scripterr_count(), 0);
}

// The nested-blocks script holds 9 ints: for each of then, if and the root
// the parent's position (2) and one value.
TEST(TreeTextWalks, ReportsTooFewOrTooManyIntsAtLevelOne) {
  const std::string source =
      "script 1\ncode do(setvar(gref(3), 1), if(equal(global(0), 0), then(setvar(gref(1), 2), cmd(1, 3)), else()),"
      " setvar(gref(2), 3))\n";
  TreeScope s;
  s.stop_in_wait(source);
  ASSERT_EQ(script_stack_depth(), 9);
  ScriptState& st = scrat(0);
  // One level more than the stack holds: the root wants its parent's
  // position, which is not there; the root is then no more than a do.
  ++st.depth;
  EXPECT_EQ(script_tree_text(-1, -1), "do:2/3 if(1)then:2/2 wait()");
  EXPECT_EQ(s.reported(1, "script debugger failed to read script state: stack underflow 2"), 1)
      << scripttest::all_texts(s.sink);
  // One level fewer: the if passes for the root and the root's position and
  // value are left over.
  st.depth -= 2;
  EXPECT_EQ(script_tree_text(-1, -1), "if(1)then:2/2 wait()");
  EXPECT_EQ(s.reported(1, "script debugger failed to read script state: stack garbage 3"), 1);
  st.depth += 1;
  EXPECT_EQ(s.scripterr_count(), 2);
}

// A math function that reports from inside the argument loop has its
// arguments off the stack; the text lists them from where the function
// reads them, with or without the pre-decoded form.
TEST(TreeTextWalks, AMathFunctionReportingFromTheArgumentLoopListsItsArguments) {
  static std::string seen;
  for (const bool decoded : {false, true}) {
    TreeScope s;
    s.scripts("script 1\ncode do(setvar(gref(0), divide(5, global(1))), cmd(1, 1))\n");
    ScriptData* d = load_script(1);
    ASSERT_NE(d, nullptr);
    if (!decoded) d->fast.clear();
    seen.clear();
    set_message_sink(
        [](void*, ErrorLevel, const std::string& text) {
          if (text.rfind("Scripterr(5)", 0) == 0) seen = script_tree_text(-1, -1);
        },
        nullptr);
    s.trigger(1);
    s.tick();
    EXPECT_EQ(seen, "main:1/2 setvar(global0,divide(5,0)") << decoded;
    EXPECT_EQ(script_tree_text(-1, -1), "main:2/2 wait()");
  }
}

}  // namespace
