// The registration of command rows by the floors above the engine.
#include <gtest/gtest.h>

#include <vector>

#include "script/commandnames.h"
#include "script/commands/command_table.h"
#include "script/dispatch.h"
#include "script/run_test_util.h"
#include "script/script_state.h"

namespace {

using scripttest::RunScope;

// Ids 2 (waitforall) and 3 (waitforhero) have no handler in the engine
// itself; their waits have an interim check there.
constexpr int kFree = 2;
constexpr int kWaitForHero = 3;

int g_calls = 0;
int g_checks = 0;
// The tests compare this handler by address to see which row holds an id; none of their scripts
// calls it.
void counts() { ++g_calls; }
// The value goes out through the reference script_return_value() gives, which is where the calling
// expression picks up a command's result.
void gives_77() { script_return_value() = 77; }
// The 7 comes back as waiting.waitarg in the wait check, and as the hero number in the interim
// check's message.
void waits_on_rank_7() { script_start_waiting(7, 0); }
// Ends the wait at the second check, with the value of its first argument.
void ends_at_second_check(ScriptInstance& waiting) {
  // The first call leaves the wait standing; the second ends it with 7 * 6 = 42, which becomes the
  // value of the waiting command.
  if (++g_checks == 2) script_stop_waiting(waiting.waitarg * 6);
}

class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counters are globals that outlive a test. ends_at_second_check tests for exactly 2, so a
    // count left over from an earlier test would end the wait at the wrong call or not at all.
    g_calls = 0;
    g_checks = 0;
  }
  // Each test gets its own scope. Several register id 2 or 3 and expect success, so they depend on
  // starting with the engine's own rows alone.
  RunScope scope;
};

TEST_F(Registration, EveryOwnRowIsInTheTable) {
  int rows = 0;
  for (const auto& list : {script_control_commands(), script_string_commands()})
    for (const CommandRow& row : list) {
      EXPECT_EQ(command_handler(row.id), row.handler) << row.id;
      ++rows;
    }
  // Without a lower bound, two empty lists would pass the loop above with nothing compared.
  EXPECT_GT(rows, 50);
}

TEST_F(Registration, ARegisteredHandlerRunsAndGivesItsValue) {
  const CommandRow rows[] = {{kFree, gives_77}};
  EXPECT_TRUE(register_script_commands(rows));
  EXPECT_EQ(command_handler(kFree), gives_77);
  // The command stands as setvar's value, so global 0 shows both that the handler ran and that its
  // result reached the expression.
  scope.scripts("script 1\ncode do(setvar(gref(0), cmd(2)))\n");
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(script_global(0), 77);
  EXPECT_EQ(scope.scripterr_count(), 0) << scripttest::all_texts(scope.sink);
}

struct Refused {
  int id;
  std::string why;
};

TEST_F(Registration, RefusedRowsAreReportedAtLevel8AndTheOthersTaken) {
  const std::vector<Refused> refused = {
      {727, "command id 727 is outside 0 to 726"},
      {-1, "command id -1 is outside 0 to 726"},
      {14, "command id 14 is withdrawn"},
      {564, "command id 564 is withdrawn"},
      // The engine's own rows come first.
      {0, "command id 0 (" + command_name(0) + ") already has a handler"},
      {215, "command id 215 (" + command_name(215) + ") already has a handler"},
      // Taken twice in one list: the first one stays.
      {kFree, "command id 2 (" + command_name(2) + ") already has a handler"},
  };
  // Of these nine rows only the first kFree is taken. Its order matters: the later kFree row must
  // find the id occupied.
  const CommandRow rows[] = {{727, counts}, {-1, counts},   {14, counts}, {kFree, counts},
                             {564, counts}, {0, counts},    {215, counts}, {kFree, gives_77},
                             {kWaitForHero, nullptr}};
  // One refused row makes the whole call return false, but the good rows stay registered.
  EXPECT_FALSE(register_script_commands(rows));
  for (const Refused& r : refused)
    EXPECT_EQ(scope.reported(8, "register_script_commands: " + r.why), 1) << r.why << scripttest::all_texts(scope.sink);
  EXPECT_EQ(scope.reported(8, "register_script_commands: command id 3 has no handler"), 1);
  // Seven refusals from the list and one for the null handler make 8, so the accepted row must add
  // no report.
  EXPECT_EQ(scope.scripterr_count(), static_cast<int>(refused.size()) + 1);
  EXPECT_EQ(command_handler(kFree), counts);
  EXPECT_EQ(command_handler(kWaitForHero), nullptr);
  EXPECT_NE(command_handler(0), counts);
  EXPECT_NE(command_handler(215), counts);
  EXPECT_EQ(command_handler(14), nullptr);
}

TEST_F(Registration, ARegisteredWaitCheckReplacesTheInterimOne) {
  // The interim check would end this wait at once: "waiting for nonexistant
  // hero 7".
  const CommandRow rows[] = {{kWaitForHero, waits_on_rank_7, ends_at_second_check}};
  ASSERT_TRUE(register_script_commands(rows));
  EXPECT_EQ(command_wait_check(kWaitForHero), ends_at_second_check);
  // Global 0 receives the wait's value; global 1 turns 1 only once the script has got past the
  // wait.
  scope.scripts("script 1\ncode do(setvar(gref(0), cmd(3)), setvar(gref(1), 1))\n");
  scope.trigger(1);
  // The first tick starts the wait without checking it. The second makes check 1, and the third
  // makes check 2, after which the script runs on within the same tick.
  scope.tick();
  EXPECT_EQ(script_global(1), 0);
  scope.tick();
  EXPECT_EQ(g_checks, 1);
  EXPECT_EQ(script_global(1), 0);
  scope.tick();
  EXPECT_EQ(g_checks, 2);
  EXPECT_EQ(script_global(0), 42);
  EXPECT_EQ(script_global(1), 1);
  EXPECT_EQ(scope.scripterr_count(), 0) << scripttest::all_texts(scope.sink);
}

TEST_F(Registration, TheInterimCheckStaysForRowsWithoutOne) {
  const CommandRow rows[] = {{kWaitForHero, waits_on_rank_7}};
  ASSERT_TRUE(register_script_commands(rows));
  scope.scripts("script 1\ncode do(setvar(gref(0), cmd(3)), setvar(gref(1), 1))\n");
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(scope.reported(8, "waiting for nonexistant hero 7"), 1) << scripttest::all_texts(scope.sink);
  EXPECT_EQ(script_global(1), 1);
}

TEST_F(Registration, AResetRestoresTheEnginesOwnRows) {
  // Taken before anything is registered, so that the handler after the reset can be compared with
  // it.
  const CommandHandler own = command_handler(215);
  ASSERT_NE(own, nullptr);
  const CommandRow rows[] = {{kFree, counts}, {kWaitForHero, waits_on_rank_7, ends_at_second_check}};
  ASSERT_TRUE(register_script_commands(rows));
  reset_script_state();
  EXPECT_EQ(command_handler(kFree), nullptr);
  EXPECT_EQ(command_handler(kWaitForHero), nullptr);
  // Null here means no registered check; the lookup does not give the engine's interim one.
  EXPECT_EQ(command_wait_check(kWaitForHero), nullptr);
  EXPECT_EQ(command_handler(215), own);
  // The floor registers again at the next start-up.
  EXPECT_TRUE(register_script_commands(rows));
  EXPECT_EQ(command_handler(kFree), counts);
}

}  // namespace
