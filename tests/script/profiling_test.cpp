// Script profiling on fixed clock readings: the timing of calls, returns
// and waits, and the report.
#include "script/profiling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamedata/gamefolder.h"
#include "script/engine_hooks.h"
#include "script/interpreter.h"
#include "script/run_hooks.h"
#include "script/run_test_util.h"
#include "script/script_test_util.h"
#include "script/scriptdata.h"

namespace {

// Checks the script profiler's figures in two ways. The Profiling tests set this clock by hand,
// call the timing routines directly and compare exact seconds, so each g_now assignment before a
// timing call decides which script is charged. The ProfilingRuns tests assemble real scripts and
// let the interpreter make those calls, on a clock that moves at each reading, so they count calls
// and switches and compare times with each other. Both fixtures set the clock to 0 and turn
// profiling on before a test body runs.
double g_now = 0;

struct ProfileScope : scripttest::ScriptScope {
  ProfileScope() {
    // The hooks are copied, one member is changed and the whole is set again, so the other hooks
    // keep what the base fixture left in them.
    ScriptRunHooks r = script_run_hooks();
    r.timer_seconds = [] { return g_now; };
    set_script_run_hooks(r);
    ScriptEngineHooks e = script_engine_hooks();
    // These tests call the timing routines with no interpreter running, and profile_enter starts
    // no timing while this hook says false.
    e.inside_interpreter = [] { return true; };
    set_script_engine_hooks(e);
    script_profiling_on() = true;
    g_now = 0;
  }
  // Runs before the base fixture's destructor, so no instance is current by the time that one
  // cleans up.
  ~ProfileScope() { push_script_instance(-1); }
  // The cache takes ownership of the record and the tests hold a plain pointer to it. The name is
  // registered separately because the report prints names, not ids.
  ScriptData* record(int id, const std::string& name) {
    auto r = std::make_unique<ScriptData>();
    r->id = id;
    script_names().push_back(ScriptName{id, name});
    return cache_add_script(std::move(r));
  }
  // Makes the script the instance at index, on top.
  void push(int index, ScriptData* s, int state = stnextstep) {
    scrat(index).scr = s;
    scrat(index).state = state;
    push_script_instance(index);
  }
};

// The clock reads 0 at the entry, 1 at the call, 3 at the inner return and 4 at the outer one.
// Total time is 1 + 2 + 1 = 4. Child time is also 4, not 6, because the inner run already lies
// within the outer one. The entry, the call and the return to the caller make 3 switches; the last
// return goes back to no script and adds none.
TEST(Profiling, RecursionCountsChildTimeOnceFromTheOutermostEntry) {
  ProfileScope p;
  ScriptData* s = p.record(1, "rec");
  p.push(0, s);
  profile_enter();
  g_now = 1;
  p.push(1, s);
  profile_call();
  g_now = 3;
  profile_return();
  // The return is timed while the callee is still the current instance; only then does the caller
  // become current again.
  push_script_instance(0);
  g_now = 4;
  profile_return();
  EXPECT_FALSE(profile_timing_active());
  EXPECT_DOUBLE_EQ(s->total_time, 4);
  EXPECT_DOUBLE_EQ(s->child_time, 4);
  EXPECT_EQ(s->switches, 3);
  EXPECT_EQ(s->calls_in_stack, 0);
}

// Script a runs from 0 to 2 and from 7 to 8, which is 3 seconds; b runs from 2 to 7, which is 5.
// The child time of a spans both, 8. Coming back to a counts as a switch to it, hence 2 against 1
// for b.
TEST(Profiling, CalleeTimeIsTheCalleesAndChildTimeCoversIt) {
  ProfileScope p;
  ScriptData* a = p.record(1, "a");
  ScriptData* b = p.record(2, "b");
  p.push(0, a);
  profile_enter();
  g_now = 2;
  p.push(1, b);
  profile_call();
  g_now = 7;
  profile_return();
  push_script_instance(0);
  g_now = 8;
  profile_leave();
  EXPECT_DOUBLE_EQ(a->total_time, 3);
  EXPECT_DOUBLE_EQ(a->child_time, 8);
  EXPECT_DOUBLE_EQ(b->total_time, 5);
  EXPECT_DOUBLE_EQ(b->child_time, 5);
  EXPECT_EQ(a->switches, 2);
  EXPECT_EQ(b->switches, 1);
}

// The first stretch lasts 2 seconds and each of the three resumptions 0.5, giving 3.5; the 10
// seconds before each resumption fall between a leave and an enter and are not charged. Switches
// are 1 + 3.
TEST(Profiling, AWaitAddsNoTimeAndOneSwitchPerResumption) {
  ProfileScope p;
  ScriptData* s = p.record(1, "waiter");
  p.push(0, s);
  profile_enter();
  g_now = 2;
  profile_leave();
  for (int tick = 0; tick < 3; ++tick) {
    g_now += 10;
    profile_enter();
    g_now += 0.5;
    profile_leave();
  }
  EXPECT_DOUBLE_EQ(s->total_time, 3.5);
  EXPECT_EQ(s->switches, 4);
  EXPECT_EQ(p.sink.messages().size(), 0u);
}

TEST(Profiling, UnbalancedCountsAreEngineBugs) {
  ProfileScope p;
  ScriptData* s = p.record(7, "odd");
  // A script that is not being timed should have a count of 0, so this leftover 2 is wrong both on
  // entry and after leaving.
  s->calls_in_stack = 2;
  p.push(0, s);
  profile_enter();
  EXPECT_EQ(gdtest::count_containing(p.sink, "Garbage calls_in_stack=2 value for script 7"), 1);
  profile_leave();
  // The longer text, with the slot, tells this report apart from the one made on entry, which the
  // shorter text would match too.
  EXPECT_EQ(gdtest::count_containing(p.sink, "Garbage calls_in_stack=2 value for script 7 slot 0"), 1);
}

TEST(Profiling, OnlyInsideTheInterpreterAndNotTwice) {
  ProfileScope p;
  ScriptData* s = p.record(1, "s");
  p.push(0, s);
  profile_enter();
  // Timing is already active, so this second entry must change neither the switches nor the stack
  // count.
  profile_enter();
  EXPECT_EQ(s->switches, 1);
  EXPECT_EQ(s->calls_in_stack, 1);
  profile_leave();
  ScriptEngineHooks e = script_engine_hooks();
  e.inside_interpreter = [] { return false; };
  set_script_engine_hooks(e);
  profile_enter();
  EXPECT_FALSE(profile_timing_active());
  // Counting a start does not depend on the interpreter hook, only on profiling being on. This
  // call therefore counts and the one after the switch is turned off does not, leaving 1.
  profile_started(*s);
  script_profiling_on() = false;
  profile_started(*s);
  EXPECT_EQ(s->calls, 1);
}

TEST(Profiling, TheReport) {
  ProfileScope p;
  ScriptData* one = p.record(1, "one");
  ScriptData* two = p.record(2, "two");
  ScriptData* three = p.record(3, "three");
  auto fill = [](ScriptData* s, int id, double t, double c, int calls, int sw, const char* type) {
    s->id = id;
    s->total_time = t;
    s->child_time = c;
    s->calls = calls;
    s->switches = sw;
    s->last_trigger_type = type;
  };
  fill(one, 1, 0.0125, 0.020, 4, 6, "map autorun");
  // Cached but never started while profiling was on: 0 calls, 0 per call.
  fill(two, 2, 0.0075, 0.0075, 0, 0, "");
  fill(three, 3, 0.030, 0.045, 3, 9, "a very long trigger type text here");
  // Earlier output in the sink is skipped, so that only the report's own lines are compared.
  const std::size_t before = p.sink.texts().size();
  print_script_profiling();
  const std::vector<std::string> all = p.sink.texts();
  const std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  // Shares are taken of the summed time, 12.5 + 7.5 + 30 = 50 ms: 30 / 50 is 60% and, for child
  // time, 45 / 50 is 90%. Child shares can therefore add up to more than 100%. Halves round to the
  // even digit, so 12.5 prints as 12ms and 7.5 as 8ms. A trigger type longer than its 20 columns
  // keeps its end, and script two, with no calls and no trigger type, is absent from the second
  // list.
  const std::vector<std::string> want = {
      "=== Script profiling information ===",
      "'%time' shows the percentage of the total time spent in this script.",
      "'time' is the time spent in the script (and built-in commands it called).",
      "'childtime' is the time spent in a script and all scripts it called, and all",
      "  scripts called from those, and so on.",
      "'#calls' is the number of times the script ran.",
      "'#switches' is the number of times that the interpreter switched to that",
      "  script, which is the sum of #calls, how many other scripts it called and",
      "  how many times it waited (switching time is relatively neglible).",
      "'type' is the way that a script was last triggered",
      "",
      "ms is milliseconds (0.001 seconds), us is microseconds (0.000001 seconds)",
      "",
      "Total time recorded in interpreter: 0.050sec",
      "(Timer overhead = 0.00us per measurement)",
      "(Estimated time wasted profiling: 0.000sec)",
      "",
      "  -- All scripts sorted by time --",
      " %time        time   childtime    time/call      #calls   #switches  script name",
      " 60.00        30ms        45ms      10000us           3           9  three",
      " 25.00        12ms        20ms       3125us           4           6  one",
      " 15.00         8ms         8ms          0us           0           0  two",
      "",
      "  -- Triggered scripts sorted by childtime --",
      "%chdtime   chdtime  chdtime/call    #calls                type  script name",
      " 90.00        45ms        15.0ms         3igger type text here  three",
      " 40.00        20ms         5.0ms         4         map autorun  one",
      "",
  };
  EXPECT_EQ(got, want);
}

TEST(Profiling, ResettingTheInterpreterPrintsTheReportBeforeFreeingTheScripts) {
  ProfileScope p;
  // The other tests on this fixture call the report directly; here it has to come out of the reset
  // itself.
  install_script_profiling();
  p.record(4, "kept")->total_time = 0.002;
  reset_script_interpreter();
  EXPECT_EQ(gdtest::count_containing(p.sink, "  2ms         0ms          0us           0           0  kept"), 1)
      << scripttest::all_texts(p.sink);
  // Looked up by id, since a pointer kept from before the reset would dangle.
  EXPECT_EQ(cache_find_script(4), nullptr);
}

// Both divisors are 0 here, the summed time for the share and the call count for the time per
// call, and the report must print zeros for them.
TEST(Profiling, NothingTimedGivesZeroShares) {
  ProfileScope p;
  p.record(1, "idle");
  print_script_profiling();
  EXPECT_EQ(gdtest::count_containing(p.sink, "  0.00         0ms         0ms          0us           0           0  idle"), 1)
      << scripttest::all_texts(p.sink);
}

// Real runs: the interpreter's walk calls the timing routines. Each clock
// reading is a millisecond after the one before, so every figure depends
// only on where the walk reads it; the tests compare figures with each
// other and count calls and switches exactly.
struct RunProfileScope : scripttest::RunScope {
  RunProfileScope() {
    install_script_profiling();
    ScriptRunHooks r = script_run_hooks();
    // As each reading moves the clock on, any stretch between two readings is longer than 0, which
    // the tests for positive times rely on.
    r.timer_seconds = [] { return g_now += 0.001; };
    set_script_run_hooks(r);
    script_profiling_on() = true;
    g_now = 0;
  }
  // A missing script fails the test but yields an empty record, so the checks that follow can
  // still read figures without a null pointer.
  const ScriptData& figures(int id) {
    const ScriptData* s = cache_find_script(id);
    EXPECT_NE(s, nullptr) << id;
    static const ScriptData none;
    return s ? *s : none;
  }
  // No unbalanced count was reported and nothing is left in a stack.
  void expect_balanced(std::initializer_list<int> ids) {
    EXPECT_EQ(gdtest::count_containing(sink, "Garbage calls_in_stack"), 0) << scripttest::all_texts(sink);
    EXPECT_FALSE(profile_timing_active());
    for (int id : ids) EXPECT_EQ(figures(id).calls_in_stack, 0) << id;
  }
};

TEST(ProfilingRuns, ACallerAndItsCallee) {
  RunProfileScope p;
  p.scripts("script 1\ncode do(call(2), call(2))\nscript 2\ncode do(setvar(gref(0), 5))\n");
  p.trigger(1);
  p.run();
  p.expect_balanced({1, 2});
  const ScriptData& one = p.figures(1);
  const ScriptData& two = p.figures(2);
  EXPECT_EQ(one.calls, 1);
  EXPECT_EQ(two.calls, 2);
  // One's: its start and the two returns to it; two's: its two starts.
  EXPECT_EQ(one.switches, 3);
  EXPECT_EQ(two.switches, 2);
  EXPECT_GT(one.total_time, 0);
  EXPECT_GT(two.total_time, 0);
  EXPECT_DOUBLE_EQ(two.child_time, two.total_time);
  // The caller's child time holds its own and the callee's, once.
  EXPECT_DOUBLE_EQ(one.child_time, one.total_time + two.total_time);
}

TEST(ProfilingRuns, RecursionCountsChildTimeOnce) {
  RunProfileScope p;
  p.scripts("script 3\nvariables 1\narguments 1\n"
            "code do(if(local(0), then(call(3, subtract(local(0), 1)))))\n");
  // The argument counts down 3, 2, 1, 0 and the run given 0 makes no call, so the script runs 4
  // times.
  p.trigger(3, {3});
  p.run();
  p.expect_balanced({3});
  const ScriptData& three = p.figures(3);
  EXPECT_EQ(three.calls, 4);
  // The start, three calls into itself and three returns to itself.
  EXPECT_EQ(three.switches, 7);
  EXPECT_DOUBLE_EQ(three.child_time, three.total_time);
}

TEST(ProfilingRuns, AWaitAddsNoTimeAndOneSwitchPerResumption) {
  RunProfileScope p;
  p.scripts("script 4\ncode do(wait(3), wait(2))\n");
  p.trigger(4);
  // Between ticks a second passes that no script runs in.
  int ticks = 0;
  // The loop is written out, instead of using run(), because the clock has to jump before each
  // tick. The limit of 20 keeps a script that never ends from hanging the test.
  while (ticks < 20) {
    g_now += 1.0;
    p.tick();
    ++ticks;
    if (nowscript() < 0) break;
  }
  EXPECT_GT(ticks, 5);
  p.expect_balanced({4});
  const ScriptData& four = p.figures(4);
  EXPECT_EQ(four.calls, 1);
  EXPECT_EQ(four.switches, 3);
  // Far below a single one-second gap, so charging even one of the waits to the script would fail
  // here.
  EXPECT_LT(four.total_time, 0.1);
  EXPECT_NEAR(four.child_time, four.total_time, 1e-9);
}

TEST(ProfilingRuns, KillingScriptsLeavesNoCountsBehind) {
  RunProfileScope p;
  // 9 meets a corrupt node, which ends every script from inside its caller.
  p.scripts("script 7\ncode do(call(9), setvar(gref(0), 1))\nscript 9\ncode do(node(0, 0))\n"
            "script 5\ncode do(call(6))\nscript 6\ncode do(setvar(gref(1), 2))\n");
  p.trigger(7);
  p.run();
  EXPECT_EQ(nowscript(), -1);
  // Script 7 would set this global after its call, so 0 shows that it never got control back.
  EXPECT_EQ(script_global(0), 0);
  EXPECT_EQ(p.reported(7, "Illegal statement type 0"), 1) << scripttest::all_texts(p.sink);
  p.expect_balanced({7, 9});
  // Timing goes on afterwards from clean counts.
  p.trigger(5);
  p.run();
  EXPECT_EQ(script_global(1), 2);
  p.expect_balanced({5, 6, 7, 9});
  EXPECT_EQ(p.figures(6).switches, 1);
}

TEST(ProfilingRuns, AFibreStartedInsideTheInterpreterSuspendsTheTiming) {
  RunProfileScope p;
  p.scripts("script 7\ncode do(while(<<(global(0), 3), do(inc(gref(0), 1))), setvar(gref(1), 1))\n"
            "script 8\ncode do(setvar(gref(2), 1))\n");
  // The hook set here fires once, at the first stuck-script check, which the loop in 7 provides.
  // It is built from a copy of the current hooks, so the fixture's moving clock stays in place.
  scripttest::trigger_at_next_check(8, "test");
  p.trigger(7);
  p.run();
  EXPECT_EQ(script_global(2), 1);
  EXPECT_EQ(script_global(1), 1);
  p.expect_balanced({7, 8});
  EXPECT_EQ(p.figures(8).calls, 1);
  EXPECT_EQ(p.figures(8).switches, 1);
  // Its start and its resumption once 8 finished.
  EXPECT_EQ(p.figures(7).switches, 2);
  // 8 ran inside 7's run but in a fibre of its own.
  EXPECT_DOUBLE_EQ(p.figures(7).child_time, p.figures(7).total_time);
}

// Takes the place of the error dialog: the error raised by cmd(727) ends the running fibre, and
// with it both script 3 and its caller 2.
void stop_this_script(const std::string&, std::int32_t) { KILLSCRIPTTHREAD(); }

TEST(ProfilingRuns, EndingAFibreFromItsCalleeLeavesNoCountsBehind) {
  RunProfileScope p;
  p.scripts("script 1\ncode do(setvar(gref(0), 1))\n"
            "script 2\ncode do(call(3), setvar(gref(1), 1))\n"
            "script 3\ncode do(cmd(727), setvar(gref(2), 1))\n");
  ScriptEngineHooks h = script_engine_hooks();
  h.script_error_dialog = stop_this_script;
  set_script_engine_hooks(h);
  p.trigger(1);
  p.trigger(2);
  p.run();
  // Script 1 was triggered on its own and still finishes, while 2 never reaches the assignment
  // after its call.
  EXPECT_EQ(script_global(0), 1);
  EXPECT_EQ(script_global(1), 0);
  p.expect_balanced({1, 2, 3});
  EXPECT_EQ(p.figures(1).switches, 1);
  EXPECT_EQ(p.figures(3).calls, 1);
}

}  // namespace
