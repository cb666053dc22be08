/*
 * Runs the script timers through counting down, writing their plot strings and running out, which
 * queues a fibre, ends the game or ends a battle. A test fills slots of the timer table, calls the
 * tick with a mode (0, 1 or 2), then reads the outcome from the table, the fibre queue or the game
 * state. Table and queue are global, so teardown resets both between tests. The last tests cover
 * resizing the table, a new game, and access through the loop and debugger hooks.
 */
#include "game/timers/script_timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/world_test_util.h"
#include "gamedata/session.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/fake_backend.h"
#include "graphics/pages/fades.h"
#include "script/debugger.h"
#include "script/fibres.h"
#include "script/plotstrings.h"
#include "script/scriptlog.h"

namespace {

struct Timers : fakegfx::GfxTest {
  void SetUp() override {
    GfxTest::SetUp();
    make_start_pages();
    install_game_hooks();
  }
  void TearDown() override {
    clear_trigger_queue();
    reset_game_floor_state();
    GfxTest::TearDown();
  }
  // Looks the slot up anew on each call, so it follows a resized table; i must be below the
  // current size.
  static ScriptTimer& timer(int i) { return script_timers()[std::size_t(i)]; }
  // Leaves string and args as they are, so a test that needs them sets them after this call.
  static void start(int i, int count, int speed, int trigger, int flags = 0) {
    ScriptTimer& t = timer(i);
    t.count = count;
    t.speed = speed;
    t.trigger = trigger;
    t.flags = flags;
    t.ticks = 0;
  }
  // The queued fibres as "id:type:arguments".
  static std::vector<std::string> queued() {
    std::vector<std::string> out;
    for (int i = 0; i < queued_fibre_count(); ++i) {
      const ScriptFibre& f = queued_fibre(i);
      std::string s = std::to_string(f.id) + ":" + f.trigger_type + ":";
      for (int a = 0; a < f.argument_count; ++a) s += (a ? "," : "") + std::to_string(f.arguments[std::size_t(a)]);
      out.push_back(s);
    }
    return out;
  }
  // As a member it is built before SetUp and destroyed after TearDown, so both run inside it.
  worldtest::WorldScope world;
};

// The count drops on every tenth tick: 2 at tick 10, 1 at 20, 0 at 30. Running out means passing
// below zero, so the script comes at tick (3 + 1) * 10 = 40.
TEST_F(Timers, CountThreeAtSpeedTenQueuesItsScriptOnTheFortiethTick) {
  start(0, 3, 10, 5);
  // String numbers start at 1, with 0 for none: 1 here is plotstring(0).
  timer(0).string = 1;
  std::vector<int> counts;
  for (int tick = 1; tick <= 40; ++tick) {
    // Checked before the tick, so the last pass proves the queue is still empty after 39 ticks.
    EXPECT_TRUE(queued().empty()) << tick;
    tick_script_timers(0);
    counts.push_back(timer(0).count);
  }
  EXPECT_EQ(queued(), (std::vector<std::string>{"5:timer:0"}));
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[9], 2);
  EXPECT_EQ(counts[19], 1);
  EXPECT_EQ(counts[29], 0);
  EXPECT_EQ(counts[38], 0);
  EXPECT_EQ(counts[39], -1);
  // Stopped, with its speed kept as the complement; the string keeps the
  // last count shown.
  EXPECT_EQ(timer(0).speed, -11);
  EXPECT_EQ(timer(0).finished_tick, script_tick());
  EXPECT_EQ(plotstring(0).text, " 0: 00");
  // A negative speed marks a stopped timer, so a further tick must not queue the script again.
  tick_script_timers(0);
  EXPECT_EQ(queued().size(), 1u);
}

// The string shows the time from the first tick; between decrements only a
// script that empties it gets it written again.
TEST_F(Timers, TheStringIsWrittenAtTheStartAndAtEachDecrementOnly) {
  // The count is shown as minutes and seconds: 125 is 2 * 60 + 5, hence " 2: 05". At speed 3 the
  // first decrement falls on the third tick.
  start(2, 125, 3, 0);
  timer(2).string = 8;
  tick_script_timers(0);
  EXPECT_EQ(plotstring(7).text, " 2: 05");
  plotstring(7).text = "mine";
  tick_script_timers(0);
  EXPECT_EQ(plotstring(7).text, "mine");
  tick_script_timers(0);
  EXPECT_EQ(plotstring(7).text, " 2: 04");
  plotstring(7).text.clear();
  tick_script_timers(0);
  EXPECT_EQ(plotstring(7).text, " 2: 04");
  EXPECT_EQ(timer(2).count, 124);
  // No string: no script string is touched.
  for (int i = 0; i <= kLastPlotString; ++i)
    if (i != 7) {
      EXPECT_EQ(plotstring(i).text, "") << i;
    }
}

TEST_F(Timers, WhileSuspendedNothingAdvancesAndNoStringChanges) {
  start(0, 0, 1, 5);
  timer(0).string = 1;
  // Bit 11 of this word suspends the timers in every mode.
  gen()[44] = 1 << 11;
  for (int mode : {0, 1, 2}) tick_script_timers(mode);
  EXPECT_EQ(timer(0).ticks, 0);
  EXPECT_EQ(timer(0).speed, 1);
  EXPECT_EQ(plotstring(0).text, "");
  EXPECT_TRUE(queued().empty());
  // Every bit but 11 is set, which shows that no other bit of the word suspends them.
  gen()[44] = ~(1 << 11);
  tick_script_timers(0);
  EXPECT_EQ(queued(), (std::vector<std::string>{"5:timer:0"}));
}

// Slots are handled in index order: timer 0 still queues its script, timer 1 ends the game, and
// the pass stops before timer 2 is touched.
TEST_F(Timers, AGameOverTimerEndsTheGameAndLeavesTheLaterTimers) {
  // The screen is left in the flat colour this entry selects, here index 77 of the master palette.
  uilook()[45] = 77;
  start(0, 0, 1, 7);
  start(1, 0, 1, kTimerGameOver);
  start(2, 0, 1, 8);
  tick_script_timers(0);
  EXPECT_TRUE(play_state().quit_flag);
  EXPECT_FALSE(flat_colour_state().shows_palette);
  EXPECT_EQ(flat_colour_state().colour, library_master_palette()[77]);
  EXPECT_EQ(queued(), (std::vector<std::string>{"7:timer:0"}));
  EXPECT_EQ(timer(1).speed, ~1);
  EXPECT_EQ(timer(2).speed, 1);
  EXPECT_EQ(timer(2).count, 0);
  EXPECT_EQ(timer(2).ticks, 0);
}

// With empty args the script gets the timer's index as its one argument; otherwise args replace
// the index altogether.
TEST_F(Timers, ATimerPassesItsIndexOrItsArguments) {
  start(3, 0, 1, 9);
  start(4, 0, 1, 9);
  timer(4).args = {40, -2, 7};
  // Triggers other than a script id do nothing more than stop.
  start(5, 0, 1, 0);
  start(6, 0, 1, -1);
  tick_script_timers(0);
  EXPECT_EQ(queued(), (std::vector<std::string>{"9:timer:3", "9:timer:40,-2,7"}));
  for (int i : {5, 6}) EXPECT_EQ(timer(i).speed, -2) << i;
}

TEST_F(Timers, EachModeAdvancesOnlyTheTimersItSelects) {
  struct Case {
    int flags, mode;
    bool advances;
  };
  const Case cases[] = {
      {0, 0, true},  {0, 1, false}, {0, 2, false}, {kTimerRunsInBattle, 0, true}, {kTimerRunsInBattle, 1, true},
      {kTimerRunsInBattle, 2, false}, {kTimerRunsInMenus, 1, false}, {kTimerRunsInMenus, 2, true},
      {kTimerEndsBattle, 1, false},
  };
  for (const Case& c : cases) {
    // Speed 10 keeps a single tick short of a decrement, so ticks alone tells whether the timer
    // advanced.
    start(0, 5, 10, 0, c.flags);
    tick_script_timers(c.mode);
    EXPECT_EQ(timer(0).ticks, c.advances ? 1 : 0) << c.flags << " mode " << c.mode;
  }
}

TEST_F(Timers, OnlyABattleEndingTimerRunningOutInABattleEndsIt) {
  start(0, 0, 1, 0, kTimerRunsInBattle);
  tick_script_timers(1);
  EXPECT_FALSE(battle_ending_timer_ran_out());
  start(1, 0, 1, 0, kTimerRunsInBattle | kTimerEndsBattle);
  start(2, 0, 1, 0, kTimerEndsBattle);
  tick_script_timers(0);
  EXPECT_FALSE(battle_ending_timer_ran_out());
  // Started again because running out in mode 0 stopped it; only the mode differs from the attempt
  // before.
  start(1, 0, 1, 0, kTimerRunsInBattle | kTimerEndsBattle);
  tick_script_timers(1);
  EXPECT_TRUE(battle_ending_timer_ran_out());
  // Asking clears the answer, so one timer ends one battle only.
  EXPECT_FALSE(battle_ending_timer_ran_out());
}

// Every timer of the table as it is counts down, whatever size a script
// gave it: none past its end, all of a larger one.
TEST_F(Timers, TheTimersOfTheCurrentTableTick) {
  for (int size : {5, 50, 0, 16}) {
    SCOPED_TRACE(size);
    reset_script_timers();
    // Slots that a smaller size cuts off are armed too; if they were still ticked, they would show
    // up as extra fibres.
    for (int i = 0; i < kDefaultTimerCount; ++i) start(i, 0, 1, 3);
    set_number_of_timers(size);
    ASSERT_EQ(script_timers().size(), std::size_t(size));
    for (int i = 0; i < size; ++i) start(i, 0, 1, 3);
    tick_script_timers(0);
    std::vector<std::string> want;
    for (int i = 0; i < size; ++i) want.push_back("3:timer:" + std::to_string(i));
    EXPECT_EQ(queued(), want);
    clear_trigger_queue();
  }
  // New timers come zeroed and stopped.
  reset_script_timers();
  start(15, 4, 4, 4);
  timer(15).args = {1};
  // Shrinking below slot 15 and growing past it again must give a new slot, not bring back the old
  // values.
  set_number_of_timers(10);
  set_number_of_timers(20);
  EXPECT_EQ(timer(15).speed, 0);
  EXPECT_TRUE(timer(15).args.empty());
  // Sizes out of range are clamped: above the maximum to the maximum, below zero to an empty
  // table.
  set_number_of_timers(kMaxTimerCount + 1);
  EXPECT_EQ(script_timers().size(), std::size_t(kMaxTimerCount));
  set_number_of_timers(-1);
  EXPECT_TRUE(script_timers().empty());
}

TEST_F(Timers, ANewGameHasSixteenStoppedTimers) {
  set_number_of_timers(50);
  start(40, 3, 3, 3);
  game_loop_hooks().reset_game();
  ASSERT_EQ(script_timers().size(), std::size_t(kDefaultTimerCount));
  for (const ScriptTimer& t : script_timers()) EXPECT_EQ(t.speed, 0);
}

TEST_F(Timers, TheLoopAndTheDebuggerReachTheTable) {
  EXPECT_EQ(game_loop_hooks().tick_script_timers, &tick_script_timers);
  set_number_of_timers(20);
  EXPECT_EQ(debugger_hooks().timer_count(), 20);
  start(19, 0, 1, 4, kTimerRunsInMenus);
  timer(19).string = 3;
  game_loop_hooks().tick_script_timers(2);
  DebuggerTimer t = debugger_hooks().timer(19);
  EXPECT_EQ(t.count, -1);
  EXPECT_EQ(t.speed, -2);
  EXPECT_EQ(t.flags, kTimerRunsInMenus);
  EXPECT_EQ(t.string, 3);
  EXPECT_EQ(t.trigger, 4);
  EXPECT_TRUE(t.fired_this_tick);
  // The mark lasts only for the script tick on which the timer ran out.
  advance_script_tick();
  EXPECT_FALSE(debugger_hooks().timer(19).fired_this_tick);
  // Index 20 is one past the end; the debugger gets a timer with speed 0 instead of a read outside
  // the table.
  EXPECT_EQ(debugger_hooks().timer(20).speed, 0);
  reset_game_floor_state();
  EXPECT_EQ(debugger_hooks().timer_count(), 0);
}

}  // namespace
