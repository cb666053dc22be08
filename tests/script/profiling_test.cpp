// Script profiling on fixed clock readings: the timing of calls, returns
// and waits, and the report.
#include "script/profiling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamedata/gamefolder.h"
#include "script/engine_hooks.h"
#include "script/hooks.h"
#include "script/interpreter.h"
#include "script/scriptdata.h"
#include "script/script_test_util.h"

namespace {

double g_now = 0;

struct ProfileScope : scripttest::ScriptScope {
  ProfileScope() {
    ScriptRunHooks r = script_run_hooks();
    r.timer_seconds = [] { return g_now; };
    set_script_run_hooks(r);
    ScriptEngineHooks e = script_engine_hooks();
    e.inside_interpreter = [] { return true; };
    set_script_engine_hooks(e);
    script_profiling_on() = true;
    g_now = 0;
  }
  ~ProfileScope() { push_script_instance(-1); }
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
  push_script_instance(0);
  g_now = 4;
  profile_return();
  EXPECT_FALSE(profile_timing_active());
  EXPECT_DOUBLE_EQ(s->total_time, 4);
  EXPECT_DOUBLE_EQ(s->child_time, 4);
  EXPECT_EQ(s->switches, 3);
  EXPECT_EQ(s->calls_in_stack, 0);
}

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
  s->calls_in_stack = 2;
  p.push(0, s);
  profile_enter();
  EXPECT_EQ(gdtest::count_containing(p.sink, "Garbage calls_in_stack=2 value for script 7"), 1);
  profile_leave();
  EXPECT_EQ(gdtest::count_containing(p.sink, "Garbage calls_in_stack=2 value for script 7 slot 0"), 1);
}

TEST(Profiling, OnlyInsideTheInterpreterAndNotTwice) {
  ProfileScope p;
  ScriptData* s = p.record(1, "s");
  p.push(0, s);
  profile_enter();
  profile_enter();
  EXPECT_EQ(s->switches, 1);
  EXPECT_EQ(s->calls_in_stack, 1);
  profile_leave();
  ScriptEngineHooks e = script_engine_hooks();
  e.inside_interpreter = [] { return false; };
  set_script_engine_hooks(e);
  profile_enter();
  EXPECT_FALSE(profile_timing_active());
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
  const std::size_t before = p.sink.texts().size();
  print_script_profiling();
  const std::vector<std::string> all = p.sink.texts();
  const std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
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
  install_script_profiling();
  p.record(4, "kept")->total_time = 0.002;
  reset_script_interpreter();
  EXPECT_EQ(gdtest::count_containing(p.sink, "  2ms         0ms          0us           0           0  kept"), 1)
      << scripttest::all_texts(p.sink);
  EXPECT_EQ(cache_find_script(4), nullptr);
}

TEST(Profiling, NothingTimedGivesZeroShares) {
  ProfileScope p;
  p.record(1, "idle");
  print_script_profiling();
  EXPECT_EQ(gdtest::count_containing(p.sink, "  0.00         0ms         0ms          0us           0           0  idle"), 1)
      << scripttest::all_texts(p.sink);
}

}  // namespace
