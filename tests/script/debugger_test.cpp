// The debugger's stepping: variable names, the paused form's keys and the
// stops the interpreter makes for each kind of step.
#include "script/debugger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/gamefolder.h"
#include "script/interpreter.h"
#include "script/run_hooks.h"
#include "script/run_test_util.h"
#include "script/scriptdata.h"
#include "script/scriptdialogs.h"
#include "script/scripttree.h"

namespace {

using scripttest::RunScope;

constexpr int kEsc = 1, kF10 = 68, kP = 25, kS = 31, kF = 33, kU = 22, kW = 17, kN = 49, kPgDn = 81;

TEST(Debugger, VariableNames) {
  struct Row {
    int slot, argc;
    const char* name;
  };
  const Row rows[] = {{5, 999, "local5"}, {1, 2, "arg1"}, {3, 2, "var1"}, {257, 2, "nonloc1_1"}, {0, 0, "var0"}};
  for (const Row& r : rows) EXPECT_EQ(describe_script_var(r.slot, r.argc), r.name);
}

TEST(Debugger, KeysSetTheModeBits) {
  RunScope scope;
  struct Row {
    int key;
    int from;
    int to;
  };
  // Without a running script F and U ask for nothing.
  const Row rows[] = {{kS, 2, 2 | 0x4C}, {kW, 2, 2 | 8}, {kN, 2, 2 | 0x38}, {kF, 2, 2}, {kU, 2, 2},
                      {kEsc, 0x4E, 0},   {kF10, 3, 0},   {kP, 2, 3},         {kP, 3, 2}};
  for (const Row& r : rows) {
    int mode = r.from;
    debugger_key(mode, r.key);
    EXPECT_EQ(mode, r.to) << r.key;
  }
}

// A stop the paused form saw.
struct Stop {
  int script_id;
  int index;
  int kind;
  int id;
  int argn;
  int state;
  std::string text;
};
std::vector<Stop> g_stops;
std::vector<int> g_keys;

// Each stop reads one key.
std::int32_t next_key() {
  const int now = nowscript();
  const std::int32_t* node = current_node();
  if (now >= 0 && node)
    g_stops.push_back(
        {scrat(now).id, now, node[0], node[1], scrat(now).curargn, scrat(now).state, script_tree_text(-1, -1)});
  else g_stops.push_back({-1, now, -1, -1, -1, -1, ""});
  const std::size_t k = g_stops.size() - 1;
  return k < g_keys.size() ? g_keys[k] : kEsc;
}
std::string stops_text() {
  std::string t;
  for (const Stop& st : g_stops)
    t += std::to_string(st.script_id) + "@" + std::to_string(st.index) + " k" + std::to_string(st.kind) + " id" +
         std::to_string(st.id) + " a" + std::to_string(st.argn) + "\n";
  return t;
}

struct StepScope : RunScope {
  StepScope() {
    g_stops.clear();
    g_keys.clear();
    install_paused_debugger();
    set_debugger_hooks({next_key});
  }
  // Runs the triggered scripts with the first key given before the start.
  void step_run(int first_key, std::vector<int> keys) {
    g_keys = std::move(keys);
    script_debug_mode() = 2;
    debugger_key(script_debug_mode(), first_key);
    run();
  }
};

TEST(Debugger, StepStopsAtEveryNodeButAnIfOnlyAfterItsCondition) {
  StepScope s;
  s.scripts("script 1\ncode do(setvar(gref(0), 1), if(equal(global(0), 1), then(setvar(gref(1), 2)), else()))\n");
  s.trigger(1);
  s.step_run(kS, std::vector<int>(50, kS));
  EXPECT_EQ(script_global(1), 2);
  int ifs = 0;
  for (const Stop& st : g_stops) {
    if (st.kind == tyflow && st.id == flowif) {
      ++ifs;
      EXPECT_EQ(st.argn, 1);
    }
  }
  EXPECT_EQ(ifs, 1) << stops_text();
  EXPECT_GE(g_stops.size(), 4u) << stops_text();
}

// The walk decides a short-circuit or an exclusive or after its first
// argument, which is a stop; the pre-decoded form must not run past it.
TEST(Debugger, StepStopsInsideShortCircuitsWithThePreDecodedFormToo) {
  const char* source =
      "script 1\ncode do(setvar(gref(0), 1), setvar(gref(1), 2), if(&&(global(0), global(1)), then(setvar(gref(2),"
      " ||(global(0), 0))), else()), setvar(gref(3), ^^(global(1), 0)))\n";
  std::string texts[2];
  for (const bool decoded : {false, true}) {
    StepScope s;
    s.scripts(source);
    ScriptData* d = load_script(1);
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(d->fast.empty());
    if (!decoded) d->fast.clear();
    s.trigger(1);
    s.step_run(kS, std::vector<int>(80, kS));
    EXPECT_EQ(script_global(2), 1);
    EXPECT_EQ(script_global(3), 1);
    texts[decoded] = stops_text();
  }
  EXPECT_NE(texts[0].find(" k" + std::to_string(tymath) + " id20 a1\n"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1], texts[0]);
}

TEST(Debugger, FinishRunsThroughTheCalleeAndNextScriptStopsInAnotherInstance) {
  StepScope s;
  s.scripts(
      "script 1\ncode do(setvar(gref(0), 1), call(2), setvar(gref(0), 3))\n"
      "script 2\ncode do(setvar(gref(1), 5), setvar(gref(1), 6))\n");
  s.trigger(1);
  // The first stop is in script 1; F there runs script 1 and its callee to
  // the end without another stop.
  s.step_run(kS, {kF});
  EXPECT_EQ(g_stops.size(), 1u) << stops_text();
  EXPECT_EQ(script_global(0), 3);
  EXPECT_EQ(script_global(1), 6);

  g_stops.clear();
  set_script_global(1, 0);
  s.trigger(1);
  // N at the first stop: the next stop is the callee's instance.
  s.step_run(kS, {kN, kEsc});
  ASSERT_EQ(g_stops.size(), 2u) << stops_text();
  EXPECT_EQ(g_stops[0].script_id, 1);
  EXPECT_EQ(g_stops[1].script_id, 2);
  EXPECT_NE(g_stops[1].index, g_stops[0].index);
}

TEST(Debugger, LeaveBlockAndWaitForTheSelectedScript) {
  StepScope s;
  s.scripts(
      "script 1\ncode do(call(2), setvar(gref(0), 3))\n"
      "script 2\ncode do(setvar(gref(1), 5), setvar(gref(1), 6), setvar(gref(1), 7))\n");
  s.trigger(1);
  // Step into the callee, then U: the next stop is outside the callee's
  // block, back in script 1.
  std::vector<int> keys(60, kS);
  s.step_run(kS, keys);
  std::size_t first_in_callee = 0;
  while (first_in_callee < g_stops.size() && g_stops[first_in_callee].script_id != 2) ++first_in_callee;
  ASSERT_LT(first_in_callee, g_stops.size());

  g_stops.clear();
  set_script_global(1, 0);
  s.trigger(1);
  keys.assign(first_in_callee + 1, kS);
  keys.back() = kU;
  s.step_run(kS, keys);
  ASSERT_GT(g_stops.size(), first_in_callee + 1);
  EXPECT_EQ(g_stops[first_in_callee].script_id, 2);
  EXPECT_EQ(g_stops[first_in_callee + 1].script_id, 1) << stops_text();
  EXPECT_EQ(script_global(1), 7);

  // The selection follows the top of the stack: W in the callee waits for
  // the callee, which stops at its next node.
  g_stops.clear();
  s.trigger(1);
  keys.back() = kW;
  s.step_run(kS, keys);
  ASSERT_GT(g_stops.size(), first_in_callee + 1);
  EXPECT_EQ(g_stops[first_in_callee + 1].script_id, 2) << stops_text();

  // PgDn selects script 0 first: the stop comes once the callee is gone and
  // script 0 is current again.
  g_stops.clear();
  s.trigger(1);
  keys.back() = kPgDn;
  keys.push_back(kW);
  s.step_run(kS, keys);
  ASSERT_GT(g_stops.size(), first_in_callee + 2);
  EXPECT_EQ(g_stops[first_in_callee + 2].index, 0);
  EXPECT_EQ(g_stops[first_in_callee + 2].script_id, 1) << stops_text();
}

int g_row_mode = 0;

// Stops after a command (reason 2) and at a for loop's passes (reason 5),
// which only a mode with bit 0x40 asks for; the position text at each.
TEST(Debugger, StepStopsAfterACommandAndAtForPassesOnlyWithTheirBit) {
  StepScope s;
  script_names() = {{1, "main"}};
  s.scripts(
      "script 1\ncode do(cmd(115, 7, 9), for(gref(1), 1, 2, 1, do(setvar(gref(2), global(1)))))\n");
  struct Row {
    int mode;
    int passes;
  };
  for (const Row r : {Row{2 | 0x4C, 2}, Row{2 | 8, 0}}) {
    g_stops.clear();
    set_script_global(7, 0);
    s.trigger(1);
    g_keys = std::vector<int>(80, kS);
    g_row_mode = r.mode;
    script_debug_mode() = r.mode;
    debug_step_state().kind = step_node;
    debug_step_state().script = kDebugAny;
    install_script_debugger();
    // Each stop's S keeps the row's mode.
    set_debugger_hooks({[]() -> std::int32_t {
                          next_key();
                          script_debug_mode() = g_row_mode;
                          debug_step_state().kind = step_node;
                          return 0;
                        },
                        nullptr});
    s.run();
    EXPECT_EQ(script_global(2), 2);
    int after_command = 0, passes = 0;
    for (const Stop& st : g_stops) {
      if (st.kind == tyfunct && st.state == streturn) {
        ++after_command;
        EXPECT_EQ(st.text, "main:1/2 writeglobal(7,9)");
      }
      if (st.kind == tyflow && st.id == flowfor && st.argn == 5) {
        ++passes;
        EXPECT_EQ(st.text, "main:2/2 for(global1,1,2,1)");
      }
    }
    EXPECT_EQ(after_command, 1) << stops_text();
    std::string texts;
    for (const Stop& st : g_stops) texts += st.text + "\n";
    EXPECT_EQ(passes, r.passes) << r.mode << "\n" << stops_text() << texts;
  }
}

// The game loop's tick check: the paused form opens in modes 2 and 3, not in
// the watch form, nor while a step waits for a script that is not running.
TEST(Debugger, TheTickCheckOpensThePausedFormAboveTheWatchForm) {
  StepScope s;
  struct Row {
    int mode;
    int kind;
    std::size_t opened;
  };
  const Row rows[] = {{1, step_none, 0}, {2, step_none, 1}, {3, step_none, 1}, {2 | 0x4C, step_node, 0},
                      {2 | 0x38, step_next_script, 1}};
  for (const Row& r : rows) {
    g_stops.clear();
    g_keys = {kEsc};
    script_debug_mode() = r.mode;
    debug_step_state().kind = r.kind;
    script_debugger_tick();
    EXPECT_EQ(g_stops.size(), r.opened) << r.mode;
  }
}

// Filling another slot of the run hooks from a copy of the table carries the
// default break check along; only the debugger's own turns the checks (and
// with them the end of pre-decoded code) on.
TEST(Debugger, OnlyTheDebuggersBreakCheckTurnsTheChecksOn) {
  RunScope s;
  install_script_dialogs();
  ScriptRunHooks h = script_run_hooks();
  h.profiling_on = [] { return false; };
  set_script_run_hooks(h);
  EXPECT_FALSE(script_breakpoint_hook_set());
  install_script_debugger();
  EXPECT_TRUE(script_breakpoint_hook_set());
}

TEST(Debugger, TheOpenCommandPausesTheScriptInThePausedForm) {
  StepScope s;
  s.scripts("script 1\ncode do(setvar(gref(0), 1), cmd(714), setvar(gref(0), 2))\n");
  s.trigger(1);
  g_keys = {kEsc};
  s.run();
  ASSERT_EQ(g_stops.size(), 1u);
  EXPECT_EQ(g_stops[0].script_id, 1);
  EXPECT_EQ(g_stops[0].kind, tyfunct);
  EXPECT_EQ(g_stops[0].id, 714);
  EXPECT_EQ(script_debug_mode(), 0);
  EXPECT_EQ(script_global(0), 2);
}

}  // namespace
