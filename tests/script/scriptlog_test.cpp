// The script trigger log's texts, read back from the file in CR LF.
#include "script/scriptlog.h"

#include <gtest/gtest.h>

#include <string>

#include "core/messages.h"
#include "gamedata/gamefolder.h"
#include "kit/fixtures.h"
#include "script/engine_hooks.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/profiling.h"
#include "script/run_hooks.h"
#include "script/run_test_util.h"
#include "script/script_test_util.h"
#include "script/scriptdata.h"

namespace {

struct LogScope : scripttest::RunScope {
  // Names, clock and path must be set before start_script_log, which opens the file and writes the
  // dated header.
  LogScope() {
    install_script_log();
    script_names().push_back(ScriptName{1, "one"});
    script_names().push_back(ScriptName{2, "two"});
    ScriptRunHooks r = script_run_hooks();
    r.local_time = [] {
      std::tm t{};
      // tm counts years from 1900 and months from 0, so this is 3 February 2026.
      t.tm_year = 2026 - 1900;
      t.tm_mon = 1;
      t.tm_mday = 3;
      t.tm_hour = 4;
      t.tm_min = 5;
      t.tm_sec = 6;
      return t;
    };
    set_script_run_hooks(r);
    script_log_path() = tmp->file("script_log.txt");
    start_script_log();
    // Kept so body() can cut it off and the tests compare the event lines alone.
    header = read();
  }
  // Takes away the instances that push() left current.
  ~LogScope() { push_script_instance(-1); }
  std::string read() const { return testkit::read_text(script_log_path()); }
  // What was written after the header.
  std::string body() const { return read().substr(header.size()); }
  void push(int index, int id) {
    // The stack slot and the instance are filled under the same index before that index becomes
    // the current one. The instance is replaced whole, so the started, watched and waiting marks
    // begin cleared.
    scrat(index).id = id;
    scrat(index).state = stnextstep;
    script_instance(index) = ScriptInstance{};
    script_instance(index).id = id;
    push_script_instance(index);
  }
  static ScriptFibre fibre(const std::string& text, const std::string& location = "") {
    ScriptFibre f;
    // The text holds the name, "(" and the arguments without the closing bracket: "one(a=1"
    // appears in the log as "one(a=1)".
    f.log_text = text;
    f.trigger_type = "test";
    f.location = location;
    return f;
  }
  std::string header;
};

TEST(ScriptLog, HeaderOnAnInjectedDateInCrLf) {
  LogScope s;
  EXPECT_EQ(s.header.rfind("Script trigger log for ", 0), 0u);
  EXPECT_NE(s.header.find(", 02-03-2026 04:05:06\r\n\r\nSolid lines '|' show"), std::string::npos) << s.header;
  EXPECT_NE(s.header.find("- -- A previously started script finished\r\n\r\n"), std::string::npos);
  EXPECT_EQ(s.header.substr(s.header.size() - 4), "\r\n\r\n");
  // In CR LF a blank line has a CR between its two LFs, so two adjacent LFs would mean a CR is
  // missing.
  EXPECT_EQ(s.header.find("\n\n"), std::string::npos);
}

TEST(ScriptLog, QueuedStartedAndFinishedInOneTick) {
  LogScope s;
  s.push(0, 1);
  script_log_queued(LogScope::fibre("one(a=1", "here"));
  script_instance(0).started = true;
  script_log_finished();
  // No script is current when the tick line is written, so it has no columns after the number.
  push_script_instance(-1);
  script_log_tick();
  EXPECT_EQ(s.body(), "\r\n           +one(a=1) test script, here ... finished\r\ntick 0     ");
}

TEST(ScriptLog, TwoFibresQueuedInOneTick) {
  LogScope s;
  s.push(0, 1);
  script_log_queued(LogScope::fibre("one("));
  // A negative state marks the script as suspended, which turns its column from "|" into ":".
  scrat(0).state = -stnextstep;
  s.push(1, 2);
  script_log_queued(LogScope::fibre("two("));
  script_instance(1).started = true;
  // The counter goes up before the line is written, hence "tick 1".
  advance_script_tick();
  script_log_tick();
  EXPECT_EQ(s.body(),
            "\r\n           +one() test script (queued)"
            "\r\n           : +two() test script"
            "\r\ntick 1     : | ");
}

TEST(ScriptLog, AKeyWaitOfFiveTicks) {
  LogScope s;
  s.push(0, 1);
  script_instance(0).watched = script_instance(0).started = true;
  script_instance(0).waiting = 1;
  // A current node of kind tyfunct with value 9 is what the log names as waitforkey.
  script_instance(0).curkind = tyfunct;
  script_instance(0).curvalue = 9;
  // Tick 0 writes the full text, tick 1 the short one, and ticks 2 to 4 nothing, so a long wait
  // does not fill the file.
  for (int t = 0; t < 5; ++t) {
    script_log_tick();
    advance_script_tick();
  }
  EXPECT_EQ(s.body(),
            "\r\ntick 0     |      (waiting on waitforkey in one)"
            "\r\ntick 1     |      (...as above...)");
  // Another event in a later tick brings the full text back.
  script_log_text("\nFading in the screen");
  script_log_tick();
  EXPECT_NE(s.body().find("\r\nFading in the screen\r\ntick 5     |      (waiting on waitforkey in one)"),
            std::string::npos)
      << s.body();
}

TEST(ScriptLog, AFinishedLineWithProfilingGivesTheRunTime) {
  LogScope s;
  static double now = 0;
  ScriptRunHooks r = script_run_hooks();
  r.timer_seconds = [] { return now; };
  set_script_run_hooks(r);
  script_profiling_on() = true;
  auto record = std::make_unique<ScriptData>();
  record->id = 2;
  ScriptData* data = cache_add_script(std::move(record));
  // Slot 0 holds a script too, but it is neither watched nor started, and no column is drawn for
  // it.
  s.push(0, 1);
  s.push(1, 2);
  scrat(1).scr = data;
  script_instance(1).watched = true;
  data->calls_in_stack = 1;
  data->entered = 0.5;
  now = 0.5125;
  // The return is taken at 0.5125 against an entry at 0.5, which makes the 0.0125 s printed as
  // 12.5ms.
  profile_return();
  script_log_finished();
  EXPECT_EQ(s.body(), "\r\n           -two finished  (took 12.5ms)");
}

TEST(ScriptLog, TheGameEndsAndATickWithNothingWritesNothing) {
  LogScope s;
  script_log_tick();
  EXPECT_EQ(s.body(), "");
  advance_script_tick();
  script_log_game_ended();
  script_log_text("\nLoading map 3");
  script_log_tick();
  // The counter stood at 1 before the game ended; "tick 0" shows that the end sets it back.
  EXPECT_EQ(s.body(), "\r\n--- Game ended ---\r\n\r\n\r\nLoading map 3\r\ntick 0     ");
}

TEST(ScriptLog, AnUnopenableFileTurnsTheLogOff) {
  // The plain fixture, because LogScope would open a log of its own first.
  scripttest::ScriptScope scope;
  static std::vector<std::string> shown;
  shown.clear();
  MessageHooks m = message_hooks();
  m.notification = [](const std::string& text) {
    shown.push_back(text);
    return 0;
  };
  set_message_hooks(m);
  // The folders in the path do not exist, so the file cannot be created.
  script_log_path() = scope.tmp->file("no/such/folder/script_log.txt");
  start_script_log();
  EXPECT_FALSE(script_log_on());
  EXPECT_EQ(shown, (std::vector<std::string>{"Could not open " + script_log_path() + ". Script logging disabled."}));
}

// Real runs: the fibres and the walk write the events; the test calls the
// tick line and the tick counter as the game's loop does after the
// script step.
struct LogRun {
  explicit LogRun(LogScope& s) : scope(s) {}
  void tick() {
    // The scripts run first, so their events are in the file before the line that closes the tick;
    // the counter moves last, so that line has the number of the tick just run.
    scope.tick();
    script_log_tick();
    advance_script_tick();
  }
  void run(int n = 20) {
    for (int t = 0; t < n; ++t) {
      tick();
      // Stops after the first tick that leaves no script; n keeps a script that never ends from
      // hanging the test.
      if (nowscript() < 0) return;
    }
  }
  LogScope& scope;
};

const char* kTwoScripts = "script 1\ncode do(setvar(gref(0), 1))\nscript 2\ncode do(setvar(gref(1), 2))\n";

TEST(ScriptLogRuns, QueuedStartedAndFinishedInOneTick) {
  LogScope s;
  s.scripts(kTwoScripts);
  s.trigger(1, {4});
  LogRun(s).run();
  EXPECT_EQ(script_global(0), 1);
  EXPECT_EQ(s.body(), "\r\n           +one(4) test script ... finished\r\ntick 0     ");
}

// The line names the script and gives only the arguments set while the log
// was on.
TEST(ScriptLogRuns, AFibreQueuedBeforeTheLogWasOnIsNamedWithoutItsArguments) {
  LogScope s;
  s.scripts(kTwoScripts);
  // Off while the fibre is queued, so no argument text is collected for it, and on again before it
  // runs.
  script_log_on() = false;
  s.trigger(1, {4});
  script_log_on() = true;
  LogRun(s).run();
  EXPECT_EQ(script_global(0), 1);
  EXPECT_EQ(s.body(), "\r\n           +one() test script ... finished\r\ntick 0     ");
}

TEST(ScriptLogRuns, TwoFibresQueuedInOneTick) {
  LogScope s;
  s.scripts(kTwoScripts);
  s.trigger(1);
  s.trigger(2);
  LogRun(s).run();
  // The fibre queued last runs first. One already has its "+" line, so its later start is written
  // as "*one started".
  EXPECT_EQ(s.body(),
            "\r\n           +one() test script (queued)"
            "\r\n           : +two() test script ... finished"
            "\r\n           *one started ... finished"
            "\r\ntick 0     ");
}

TEST(ScriptLogRuns, AWaitOverFiveTicks) {
  LogScope s;
  s.scripts("script 1\ncode do(wait(5))\n");
  s.trigger(1);
  // The wait ends in tick 5. Ticks 2 to 4 repeat the same wait and so leave no line.
  LogRun(s).run();
  EXPECT_EQ(nowscript(), -1);
  EXPECT_EQ(s.body(),
            "\r\n           +one() test script"
            "\r\ntick 0     |      (waiting on wait in one)"
            "\r\ntick 1     |      (...as above...)"
            "\r\n           -one finished"
            "\r\ntick 5     ");
}

TEST(ScriptLogRuns, ACalledScriptHasNoColumn) {
  LogScope s;
  s.scripts("script 1\ncode do(call(2), wait(1))\nscript 2\ncode do(wait(1))\n"
            "script 3\ncode do(setvar(gref(0), 3))\n");
  script_names().push_back(ScriptName{3, "three"});
  s.trigger(1);
  LogRun run(s);
  // One calls two inside the same fibre, and two is the script that waits, so the log shows one
  // column with two's name in the wait.
  run.tick();
  s.trigger(3);
  run.tick();
  EXPECT_EQ(s.body(),
            "\r\n           +one() test script"
            "\r\ntick 0     |      (waiting on wait in two)"
            "\r\n           | +three() test script ... finished"
            // Two's end, a called script's, writes nothing.
            "\r\ntick 1     |      (waiting on wait in one)");
}

TEST(ScriptLogRuns, KillingScriptsForgetsTheLastLoggedScript) {
  LogScope s;
  s.scripts(kTwoScripts);
  s.trigger(1);
  // Starts one outside a normal tick, so its line is the last one logged when everything is
  // killed.
  run_queued_scripts();
  kill_all_scripts();
  // Two takes the slot one had; its line gets no " (queued)" meant for one.
  s.trigger(2);
  LogRun(s).tick();
  EXPECT_EQ(s.body(),
            "\r\n           +one() test script"
            "\r\n           +two() test script ... finished"
            "\r\ntick 0     ");
}

// "Stop the script fibre" ends two inside the loop one called; the log
// forgets its last line, so the end of the fibre gets a line of its own.
TEST(ScriptLogRuns, KillingAFibreForgetsTheLastLoggedScript) {
  LogScope s;
  s.scripts("script 1\ncode do(call(3), setvar(gref(1), 1))\n"
            "script 3\ncode do(while(1, do(inc(gref(0), 1))))\n");
  ScriptRunHooks r = script_run_hooks();
  // Asks the hook at every loop pass, so the fibre ends at a known point.
  r.interrupt_every = 1;
  r.script_interrupt = [] {
    // Lets the loop count to 5 first, which proves that the script was really running.
    if (script_global(0) < 5) return false;
    KILLSCRIPTTHREAD();
    return true;
  };
  set_script_run_hooks(r);
  s.trigger(1);
  LogRun(s).run();
  // The caller's setvar after the call did not run, so the whole fibre ended and not just the
  // looping script.
  EXPECT_EQ(script_global(1), 0);
  EXPECT_EQ(nowscript(), -1);
  EXPECT_EQ(s.body(),
            "\r\n           +one() test script"
            "\r\n           -one finished"
            "\r\ntick 0     ");
}

TEST(ScriptLogRuns, WithProfilingAFinishedLineGivesTheRunTime) {
  LogScope s;
  install_script_profiling();
  static int reads = 0;
  reads = 0;
  ScriptRunHooks r = script_run_hooks();
  // Time moves on by 12.5 ms with each read. The expected figure thus also shows that one read
  // lies between entry and return.
  r.timer_seconds = [] { return ++reads * 0.0125; };
  set_script_run_hooks(r);
  script_profiling_on() = true;
  s.scripts(kTwoScripts);
  s.trigger(1);
  LogRun(s).run();
  EXPECT_EQ(s.body(), "\r\n           +one() test script ... finished  (took 12.5ms)\r\ntick 0     ");
}

TEST(ScriptLogRuns, AScriptTriggeredInsideTheInterpreterIsLoggedWhenItFirstRuns) {
  LogScope s;
  s.scripts("script 1\ncode do(while(<<(global(0), 3), do(inc(gref(0), 1))))\n"
            "script 2\ncode do(setvar(gref(1), 2))\n");
  // Queues two while one is in its loop, so it starts on top of one within the same tick.
  scripttest::trigger_at_next_check(2, "inner");
  s.trigger(1);
  LogRun(s).run();
  EXPECT_EQ(script_global(1), 2);
  // The "!" marks the script triggered from inside, and the "|" before it is one's column. Two was
  // logged last, so one's end needs a line of its own instead of " ... finished".
  EXPECT_EQ(s.body(),
            "\r\n           +one() test script"
            "\r\n           | !two() inner script ... finished"
            "\r\n           -one finished"
            "\r\ntick 0     ");
}

}  // namespace
