// Fibres and waits, with the test driver ticking as the game does: queued
// triggers start at the tick's script step, the top instance runs until it
// waits or ends.
#include "script/fibres.h"

#include <gtest/gtest.h>

#include "gamedata/gamefolder.h"
#include "script/engine_hooks.h"
#include "script/run_hooks.h"
#include "script/run_test_util.h"

namespace {

using scripttest::RunScope;

// Script N appends its digit to global 0.
const char* kDigits =
    "script 1\ncode do(setvar(gref(0), add(multiply(global(0), 10), 1)))\n"
    "script 2\ncode do(setvar(gref(0), add(multiply(global(0), 10), 2)))\n"
    "script 3\ncode do(setvar(gref(0), add(multiply(global(0), 10), 3)))\n";

// Each script appends its digit, so global 0 records the run order: 3 first gives 3, then 2 gives
// 3 * 10 + 2 = 32, then 1 gives 321. Script 3 leads because of its priority of 100; between 1 and
// 2, both at priority 0, the one queued later goes first.
TEST(Fibres, HighestPriorityRunsFirstThenLastQueuedOfEqualOnes) {
  RunScope scope;
  scope.scripts(kDigits);
  scope.trigger(1, {}, false, 0);
  scope.trigger(2, {}, false, 0);
  scope.trigger(3, {}, false, 100);
  ASSERT_EQ(queued_fibre_count(), 3);
  // Index 2 is the last entry of the queue, and the script with the highest priority sits there.
  EXPECT_EQ(queued_fibre(2).priority, 100);
  scope.tick();
  EXPECT_EQ(script_global(0), 321);
  EXPECT_EQ(queued_fibre_count(), 0);
}

struct DoubleCase {
  const char* name;
  bool permit;       // general bitset 10
  bool other_on_top;  // another fibre starts between the two
  // Expected value of global 0, which script 5 raises by one for each run.
  int runs;
};

class DoubleTriggers : public ::testing::TestWithParam<DoubleCase> {};

// Passing true as the third trigger argument asks for the double check. Queueing script 5 twice in
// a row leaves one run, unless bitset 10 permits doubles. With script 6 queued in between, the
// second 5 is compared with 6 and not with the earlier 5, so both run.
TEST_P(DoubleTriggers, OnlyTheTopScriptIsCompared) {
  const DoubleCase& c = GetParam();
  RunScope scope;
  scope.scripts("script 5\ncode do(inc(gref(0), 1))\nscript 6\ncode do()\n");
  scripttest::set_general_bitset(10, c.permit);
  scope.trigger(5, {}, true);
  if (c.other_on_top) scope.trigger(6);
  scope.trigger(5, {}, true);
  scope.tick();
  EXPECT_EQ(script_global(0), c.runs);
}

// The case name becomes part of the test name, so it must be unique within the suite and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fibres, DoubleTriggers,
                         ::testing::Values(DoubleCase{"dropped", false, false, 1},
                                           DoubleCase{"permitted", true, false, 2},
                                           DoubleCase{"other_script_on_top", false, true, 2}),
                         [](const ::testing::TestParamInfo<DoubleCase>& p) { return std::string(p.param.name); });

// Three values are passed to a script that declares three variables but only two arguments. 7 and
// 8 land in locals 0 and 1, while the surplus 9 is dropped and local 2 still reads 0. The second
// half shows that argument number 0 is refused with a report.
TEST(Fibres, ArgumentsGoToTheFrameWithinItsArgumentCount) {
  RunScope scope;
  scope.scripts(
      "script 4\nvariables 3\narguments 2\ncode do(setvar(gref(0), local(0)), setvar(gref(1), local(1)),"
      " setvar(gref(2), local(2)))\n");
  scope.trigger(4, {7, 8, 9});
  scope.tick();
  EXPECT_EQ(script_global(0), 7);
  EXPECT_EQ(script_global(1), 8);
  EXPECT_EQ(script_global(2), 0);
  // Emptied so that the count below covers nothing but the call that follows.
  scope.sink.clear();
  TRIGGER_SCRIPT_ARG(0, 1, "");
  EXPECT_EQ(gdtest::count_containing(scope.sink, "triggering is broken: bad arg num 0"), 1);
}

// One-shot latch for the hook below. The interpreter may call the hook many times in one tick, and
// without the latch each call would start script 8 again.
bool g_trigger_once = false;
bool trigger_from_inside() {
  if (g_trigger_once) {
    // Cleared before the trigger, so a hook call made while script 8 runs finds the latch already
    // down.
    g_trigger_once = false;
    trigger_script(8, 0, false, "test", "", 0);
  }
  return false;
}

// Script 8 stores global 1 plus 100, which dates its run. Script 7 sets global 1 to 1 only after
// its loop, so 100 proves that 8 ran while 7 was still unfinished; had it started after 7, the sum
// would be 101. Global 1 ending at 1 shows that 7 was resumed and completed.
TEST(Fibres, ATriggerInsideTheInterpreterStartsAtOnceOnTop) {
  RunScope scope;
  scope.scripts(
      "script 7\ncode do(while(<<(global(0), 1), do(inc(gref(0), 1))), setvar(gref(1), 1))\n"
      "script 8\ncode do(setvar(gref(2), add(global(1), 100)))\n");
  ScriptRunHooks h;
  h.script_interrupt = trigger_from_inside;
  set_script_run_hooks(h);
  g_trigger_once = true;
  scope.trigger(7);
  scope.tick();
  EXPECT_EQ(script_global(2), 100);
  EXPECT_EQ(script_global(1), 1);
  EXPECT_EQ(queued_fibre_count(), 0);
}

// Stands in for the error dialog. It is called while a script is being interpreted, which is the
// condition KILLSCRIPTTHREAD needs.
void stop_this_script(const std::string&, std::int32_t) { KILLSCRIPTTHREAD(); }

// Script 2 was queued last, so it goes first and calls 3, whose cmd(727) leads to the dialog hook
// and so to the kill. Globals 1 and 2 stay 0 because neither the caller nor the called script gets
// past that point. Script 1 still sets global 0, so the kill ends one fibre and not the whole
// tick.
TEST(Fibres, KillingTheFibreOfACalledScriptEndsBothAndResumesTheOneBelow) {
  RunScope scope;
  scope.scripts(
      "script 1\ncode do(setvar(gref(0), 1))\n"
      "script 2\ncode do(call(3), setvar(gref(1), 1))\n"
      "script 3\ncode do(cmd(727), setvar(gref(2), 1))\n");
  // Starts from the hooks in force and changes one member, so the others keep working as
  // installed.
  ScriptEngineHooks h = script_engine_hooks();
  h.script_error_dialog = stop_this_script;
  set_script_engine_hooks(h);
  scope.trigger(1);
  scope.trigger(2);
  scope.tick();
  EXPECT_EQ(script_global(1), 0);
  EXPECT_EQ(script_global(2), 0);
  EXPECT_EQ(script_global(0), 1);
  // Nothing may be left behind by the killed pair: no current script and an empty script stack.
  EXPECT_EQ(nowscript(), -1);
  EXPECT_EQ(script_stack_depth(), 0);
  EXPECT_EQ(gdtest::count_containing(scope.sink, "Killing script fibre; last script = [id 3]"), 1);
}

TEST(Fibres, KillOutsideTheInterpreterIsRefused) {
  RunScope scope;
  KILLSCRIPTTHREAD();
  EXPECT_EQ(gdtest::count_containing(scope.sink, "KILLSCRIPTTHREAD: Inappropriate call"), 1);
}

// The parameter is the value given to general bitset 33.
class ResumeAfterFibre : public ::testing::TestWithParam<bool> {};

// A fibre resumed without a wait runs on at once; with general bitset 33
// the tick goes on past its next wait when that wait is over.
TEST_P(ResumeAfterFibre, Bitset33) {
  RunScope scope;
  scope.scripts(
      "script 1\ncode do(setvar(gref(0), 1), wait(1), setvar(gref(1), 1))\n"
      "script 2\ncode do(setvar(gref(2), 1))\n");
  scripttest::set_general_bitset(33, GetParam());
  scope.trigger(1);
  // Queued second at equal priority, so script 2 runs and ends first and script 1 is what the tick
  // goes on to. Script 1 then meets its wait(1), which by itself holds a script until the next
  // tick; only with the bitset set does global 1 change within this one.
  scope.trigger(2);
  scope.tick();
  EXPECT_EQ(script_global(2), 1);
  EXPECT_EQ(script_global(0), 1);
  EXPECT_EQ(script_global(1), GetParam() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Fibres, ResumeAfterFibre, ::testing::Bool());

struct WaitCase {
  int ticks;
  int resumes_in;  // the tick (1 first) whose step runs past the wait
};

class Waits : public ::testing::TestWithParam<WaitCase> {};

// A wait of n ends in tick n + 1, because the tick that starts it is not counted. For wait(3),
// tick 1 starts the wait, ticks 2 and 3 pass, and tick 4 sets global 0. wait(0) does not hold the
// script at all.
TEST_P(Waits, WaitCountsTicks) {
  RunScope scope;
  scope.scripts("script 1\ncode do(wait(" + std::to_string(GetParam().ticks) + "), setvar(gref(0), 1))\n");
  scope.trigger(1);
  int t = 0;
  // The limit of 10 ends the loop if the script never resumes; t is then 10, which matches no case
  // and fails the test.
  while (script_global(0) == 0 && t < 10) {
    scope.tick();
    ++t;
  }
  EXPECT_EQ(t, GetParam().resumes_in);
}

INSTANTIATE_TEST_SUITE_P(Waits, Waits, ::testing::Values(WaitCase{0, 1}, WaitCase{1, 2}, WaitCase{3, 4}));

// Several commands share one kind, such as 9 and 244 for keys. An id that is no wait command, here
// 5, must map to illegal instead of to some default wait.
TEST(Waits, KindsByCommandId) {
  const std::pair<int, WaitKind> kRows[] = {
      {1, WaitKind::ticks},    {2, WaitKind::all},      {3, WaitKind::hero},   {4, WaitKind::npc},
      {9, WaitKind::key},      {244, WaitKind::key},    {15, WaitKind::next},  {16, WaitKind::battle},
      {42, WaitKind::camera},  {59, WaitKind::textbox}, {73, WaitKind::never}, {174, WaitKind::never},
      {620, WaitKind::never},  {508, WaitKind::slice},  {5, WaitKind::illegal}};
  for (auto [id, kind] : kRows) EXPECT_EQ(wait_kind(id), kind) << id;
}

TEST(Waits, StopWithoutAWaitAndWaitOutsideAHandlerAreReported) {
  RunScope scope;
  scope.scripts("script 1\ncode do(wait(3))\n");
  scope.trigger(1);
  scope.tick();
  // After one tick script 1 sits in wait(3), so this first stop is legitimate: it reports nothing
  // and leaves the state at streturn. The second call finds no wait and yields two reports, one of
  // them printing that state as 3.
  script_stop_waiting(0);
  EXPECT_EQ(scope.reported(8, "script_stop_waiting: unexpected scrat().state = "), 0);
  EXPECT_EQ(scrat(0).state, streturn);
  script_stop_waiting(0);
  EXPECT_EQ(scope.reported(8, "script_stop_waiting: script isn't waiting"), 1);
  EXPECT_EQ(scope.reported(8, "script_stop_waiting: unexpected scrat().state = 3"), 1);
  // The tick has returned by now, so no command handler is running and the start is refused.
  script_start_waiting(1, 0);
  EXPECT_EQ(scope.reported(8, "script_start_waiting called outside interpreter"), 1);
}

}  // namespace

namespace {

// The hook functions below read these two flags, so a case has to set both before it ticks.
bool g_walking = false;
bool g_box = false;
bool hero_walks(std::int32_t) { return g_walking; }
bool box_shows() { return g_box; }
// The case battle_won expects 1 from its wait, so the raw result 3 is turned into a yes or no and
// not passed on.
std::int32_t battle_won() { return 3; }
std::int32_t npc_stands(std::int32_t) { return 0; }
// Differs from the 1 that npc_on_another_map puts in waitarg2, which makes that case about a map
// other than the current one.
std::int32_t map_two() { return 2; }

struct GameWaitCase {
  const char* name;
  int command, waitarg, waitarg2;
  int camera_mode, suspend_bits;
  bool walking, box;
  // Whether the wait is over at the next tick. If it is false, value is not compared.
  bool ends;
  int value;
  const char* message;  // level 8, or ""
};

// Neighbouring rows isolate one condition. The textbox rows differ only in bit 7 of the suspend
// bits, which ends the wait although the box still shows. Hero 1 walking holds the wait, while
// hero 5 ends it with a report. An illegal substate ends too, so a script cannot hang on it.
const GameWaitCase kGameWaits[] = {
    {"all_stopped", 2, 0, 0, 0, 0, false, false, true, 0, ""},
    {"all_camera_pans", 2, 0, 0, 2, 0, false, false, false, 0, ""},
    {"all_hero_walks", 2, 0, 0, 0, 0, true, false, false, 0, ""},
    {"hero_walks", 3, 1, 0, 0, 0, true, false, false, 0, ""},
    {"hero_rank_5", 3, 5, 0, 0, 0, true, false, true, 0, "waiting for nonexistant hero 5"},
    {"npc_on_another_map", 4, -1, 1, 0, 0, false, false, true, 0, ""},
    {"camera_focus", 42, 0, 0, 3, 0, false, false, false, 0, ""},
    {"textbox_up", 59, 0, 0, 0, 0, false, true, false, 0, ""},
    {"textbox_advance_suspended", 59, 0, 0, 0, 1 << 7, false, true, true, 0, ""},
    {"battle_won", 16, 0, 0, 0, 0, false, false, true, 1, ""},
    {"door_next_check", 15, 0, 0, 0, 0, false, false, true, 0, ""},
    {"gameover_never", 73, 0, 0, 0, 0, false, false, false, 0, ""},
    {"loadfromslot_never", 174, 0, 0, 0, 0, false, false, false, 0, ""},
    {"unknown", 5, 0, 0, 0, 0, false, false, true, 0, "illegal wait substate 5"},
};

class GameWaits : public ::testing::TestWithParam<GameWaitCase> {};

// The script enters a real wait(1), then its instance is rewritten to look as if another command
// had started the wait. That tests the end condition alone, without running the handlers of
// commands such as 73 or 174.
TEST_P(GameWaits, EndWhenTheGameSaysSo) {
  const GameWaitCase& c = GetParam();
  RunScope scope;
  ScriptRunHooks h;
  h.hero_walking = hero_walks;
  h.textbox_showing = box_shows;
  h.last_battle_result = battle_won;
  h.npc_walking = npc_stands;
  h.current_map = map_two;
  set_script_run_hooks(h);
  g_walking = c.walking;
  g_box = c.box;
  gen()[45] = c.camera_mode;
  gen()[44] = c.suspend_bits;
  scope.scripts("script 1\ncode do(setvar(gref(0), wait(1)))\n");
  scope.trigger(1);
  scope.tick();
  // While a script waits, curvalue holds the id of the waiting command, 1 for wait. The rewrite
  // below relies on that.
  ASSERT_EQ(script_instance(0).curvalue, 1);
  // The same wait, as the command of the case would have started it.
  script_instance(0).curvalue = c.command;
  script_instance(0).waitarg = c.waitarg;
  script_instance(0).waitarg2 = c.waitarg2;
  // A marker no case returns. Global 0 starts at 0 and most ended waits also return 0, so without
  // it a finished script could not be told from a waiting one.
  set_script_global(0, -7);
  scope.tick();
  // A negative nowscript means that no script is left, so the script ran past its wait to the end.
  EXPECT_EQ(nowscript() < 0, c.ends);
  EXPECT_EQ(script_global(0), c.ends ? c.value : -7);
  if (*c.message) {
    EXPECT_EQ(scope.reported(8, c.message), 1) << scripttest::all_texts(scope.sink);
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, GameWaits, ::testing::ValuesIn(kGameWaits),
                         [](const ::testing::TestParamInfo<GameWaitCase>& p) { return std::string(p.param.name); });

// A map script above 0 wins, 0 falls back to the game's script in gen()[215], and -1 means none,
// even though a default exists.
struct OnKeyCase {
  const char* name;
  bool key;
  int map_script, default_script;
  int queued;  // the script queued, 0 none
};

bool g_key = false;
int g_map_script = 0;
bool key_down() { return g_key; }
std::int32_t map_script() { return g_map_script; }

class OnKey : public ::testing::TestWithParam<OnKeyCase> {};

TEST_P(OnKey, QueuesTheMapsOrTheGamesScript) {
  const OnKeyCase& c = GetParam();
  RunScope scope;
  ScriptRunHooks h;
  h.any_key_down = key_down;
  h.map_onkey_script = map_script;
  set_script_run_hooks(h);
  g_key = c.key;
  g_map_script = c.map_script;
  gen()[215] = c.default_script;
  trigger_onkey_script();
  // Has to be an ASSERT: the code after it reads queue entry 0, which must exist.
  ASSERT_EQ(queued_fibre_count(), c.queued ? 1 : 0);
  if (!c.queued) return;
  const ScriptFibre& f = queued_fibre(0);
  EXPECT_EQ(f.id, c.queued);
  EXPECT_EQ(f.trigger_type, "on-key");
  EXPECT_EQ(f.argument_count, 1);
  // With this check on, a further trigger of the same script is dropped while it is still on top
  // of the queue, as DoubleTriggers shows.
  EXPECT_TRUE(f.double_trigger_check);
}

INSTANTIATE_TEST_SUITE_P(Fibres, OnKey,
                         ::testing::Values(OnKeyCase{"no_key", false, 4, 5, 0}, OnKeyCase{"map_script", true, 4, 5, 4},
                                           OnKeyCase{"game_default", true, 0, 5, 5},
                                           OnKeyCase{"map_says_none", true, -1, 5, 0}),
                         [](const ::testing::TestParamInfo<OnKeyCase>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

struct FailedStartCase {
  const char* name;
  // Fills the name list for scripts 1 and 3. Without names the report falls back to the form [id
  // 3].
  bool named;
  const char* source;
  const char* text;  // the whole report after the callers' names
};

// The failure text names the script from the name list, or by its id.
class FailedStarts : public ::testing::TestWithParam<FailedStartCase> {};

// The names of the callers in the middle of a report are not checked, only its start, with error
// level 7, and its end. Exactly one match is required, so a failure must not be reported again
// during the run.
TEST_P(FailedStarts, SayWhichScriptAndWhy) {
  const FailedStartCase& c = GetParam();
  scripttest::RunScope scope;
  if (c.named) {
    script_names().push_back(ScriptName{1, "caller"});
    script_names().push_back(ScriptName{3, "helper"});
  }
  scope.scripts(c.source);
  scope.trigger(1);
  scope.run(3);
  int found = 0;
  // The leading ": " ties the match to the start of the reason, so extra words in front of it
  // would fail.
  const std::string tail = std::string(": ") + c.text;
  for (const auto& m : scope.sink.messages())
    found += m.text.rfind("Scripterr(7): ", 0) == 0 && m.text.ends_with(tail);
  EXPECT_EQ(found, 1) << scripttest::all_texts(scope.sink);
}

// The word before "script" tells how the start was attempted: called, runscriptbyid, or the
// trigger type "test". For the overflow, script 1 calls itself with 256 variables each time until
// the heap is full. In the last case only script 2 exists, so the trigger of 1 itself fails.
INSTANTIATE_TEST_SUITE_P(
    Fibres, FailedStarts,
    ::testing::Values(
        FailedStartCase{"missing_called", false, "script 1\ncode do(call(3))\n",
                        "Failed to load called script 3 [id 3]"},
        FailedStartCase{"missing_called_named", true, "script 1\ncode do(call(3))\n",
                        "Failed to load called script 3 helper"},
        FailedStartCase{"missing_by_id_named", true, "script 1\ncode do(cmd(176, 3))\n",
                        "Failed to load runscriptbyid script 3 helper"},
        FailedStartCase{"heap_overflow_named", true, "script 1\nvariables 256\ncode do(call(1))\n",
                        "Failed to load called script 1 caller, script heap overflow"},
        FailedStartCase{"missing_triggered_named", true, "script 2\ncode do()\n",
                        "Failed to load test script 1 caller"}),
    [](const ::testing::TestParamInfo<FailedStartCase>& p) { return std::string(p.param.name); });

}  // namespace
