// Command dispatch and the commands that need no game.
#include "script/dispatch.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/random.h"
#include "script/commandnames.h"
#include "script/run_hooks.h"
#include "script/run_test_util.h"

namespace {

using scripttest::RunScope;

class Unsupported : public ::testing::TestWithParam<int> {};

TEST_P(Unsupported, ReportedAtLevel7AndTheScriptGoesOn) {
  const int id = GetParam();
  RunScope scope;
  // Global 0 is set to 1 through cmd(553) first, so the 0 found at the end was stored from the
  // unsupported command and is not just a global never written.
  scope.scripts("script 1\ncode do(setvar(gref(0), cmd(553)), setvar(gref(0), cmd(" + std::to_string(id) +
                ")), setvar(gref(1), 1))\n");
  scope.trigger(1);
  scope.run();
  const std::string name = id == 727 ? "cmd727" : id == 14 ? "cmd14" : command_name(id);
  EXPECT_EQ(scope.reported(7, "Unsupported script command " + std::to_string(id) + " " + name +
                                  ". Try downloading the latest version of the MAVERLIN."),
            1)
      << scripttest::all_texts(scope.sink);
  EXPECT_EQ(script_global(0), 0);
  EXPECT_EQ(script_global(1), 1);
}

// 727 is past the set, 14 withdrawn, 2 a live command without a handler
// yet; -1 no command at all.
INSTANTIATE_TEST_SUITE_P(Dispatch, Unsupported, ::testing::Values(727, 14, 2, -1),
                         [](const ::testing::TestParamInfo<int>& p) {
                           // googletest allows only letters, digits and underscores in these
                           // names, so -1 cannot appear as it is.
                           return p.param < 0 ? std::string("negative") : std::to_string(p.param);
                         });

TEST(Dispatch, WithdrawnIdsHaveNoHandler) {
  for (int id : {14, 36, 149, 156, 471, 484, 485, 486, 561, 562, 563, 564}) {
    EXPECT_TRUE(command_withdrawn(id)) << id;
    EXPECT_EQ(command_handler(id), nullptr) << id;
  }
  // Nameless is not withdrawn.
  for (int id : {92, 93, 94, 117, 155}) EXPECT_FALSE(command_withdrawn(id)) << id;
  EXPECT_NE(command_handler(0), nullptr);
}

// tm counts months from 0 and years from 1900, so the rows below expect 2 and 2024. The six
// expected values all differ, so a command that reads the wrong field is noticed.
std::tm fixed_time() {
  std::tm t{};
  t.tm_hour = 13;
  t.tm_min = 7;
  t.tm_sec = 59;
  t.tm_mday = 28;
  t.tm_mon = 1;
  t.tm_year = 2024 - 1900;
  return t;
}
double fixed_timer() { return 5000.5; }

struct CommandCase {
  const char* call;
  int value;
  int level;  // of the one script error, 0 none
  const char* message;
};

// multdiv rounds to the nearest integer with halves going up: 21/2 = 10.5 gives 11, and -21/2 =
// -10.5 gives -10. Results past 32 bits are clamped to INT_MAX or INT_MIN, while the timer row
// wraps. A zero divisor gives 0 and a level 5 report.
const CommandCase kCommandCases[] = {
    {"cmd(553)", 1, 0, ""},
    {"cmd(595)", 1, 0, ""},
    {"cmd(554)", 0, 0, ""},
    {"cmd(555)", 0, 0, ""},
    {"cmd(600)", 0, 0, ""},
    {"cmd(596)", 0, 0, ""},
    {"cmd(597)", 0, 0, ""},
    {"cmd(0)", 0, 1, "encountered clean noop"},
    {"multdiv(7, 3, 2)", 11, 0, ""},
    {"multdiv(-7, 3, 2)", -10, 0, ""},
    {"multdiv(2147483647, 2, 1)", INT_MAX, 0, ""},
    {"multdiv(-2147483647, 2, 1)", INT_MIN, 0, ""},
    {"multdiv(7, 3, 0)", 0, 5, "division by zero: 7*3/0"},
    {"readglobal(50001)", 0, 5, "readglobal: Cannot read global 50001. Out of range"},
    {"writeglobal(-1, 5)", 0, 5, "writeglobal: Cannot write global -1. Out of range"},
    {"cmd(200)", 13, 0, ""},
    {"cmd(201)", 7, 0, ""},
    {"cmd(202)", 59, 0, ""},
    {"cmd(226)", 28, 0, ""},
    {"cmd(227)", 2, 0, ""},
    {"cmd(228)", 2024, 0, ""},
    // 5000.5e6 wraps: 5000500000 - 2^32.
    {"cmd(542)", 705532704, 0, ""},
    {"scriptidfromtrigger(9)", 9, 0, ""},
    {"callingscriptid(0)", 0, 5, "get calling script id: expected a depth of at least 1"},
};

class Commands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Commands, ValueAndReport) {
  const CommandCase& c = GetParam();
  RunScope scope;
  ScriptRunHooks h;
  h.local_time = fixed_time;
  h.timer_seconds = fixed_timer;
  set_script_run_hooks(h);
  // Presetting global 0 to 1 makes a row that expects 0 prove the call's value was stored. The
  // closing writeglobal shows that the script outlives a reported error.
  scope.scripts(std::string("script 1\ncode do(setvar(gref(0), cmd(553)), setvar(gref(0), ") + c.call +
                "), writeglobal(3, 4))\n");
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(script_global(0), c.value);
  EXPECT_EQ(script_global(3), 4);
  if (c.level) {
    EXPECT_EQ(scope.reported(c.level, c.message), 1) << scripttest::all_texts(scope.sink);
  } else {
    EXPECT_EQ(scope.scripterr_count(), 0) << scripttest::all_texts(scope.sink);
  }
}

// Without a name generator googletest numbers the cases by their place in the array: case 8 is the
// first multdiv row, and a row inserted above it shifts that number.
INSTANTIATE_TEST_SUITE_P(Dispatch, Commands, ::testing::ValuesIn(kCommandCases));

TEST(Commands, CallingScriptIdStaysInsideTheFibre) {
  RunScope scope;
  scope.scripts(
      "script 1\ncode do(wait(1))\n"
      "script 2\ncode do(call(3))\n"
      "script 3\ncode do(setvar(gref(0), callingscriptid(1)), setvar(gref(1), callingscriptid(2)),"
      " setvar(gref(2), callingscriptid(5)))\n");
  scope.trigger(1);
  scope.trigger(2);
  // A single tick leaves script 1 waiting below while script 2 calls 3. Depth 1 from there is
  // script 2; depth 2 would give 1 if the walk crossed into the other fibre, and depth 5 exceeds
  // the whole stack.
  scope.tick();
  EXPECT_EQ(script_global(0), 2);
  // Script 1 lies below, in a suspended fibre.
  EXPECT_EQ(script_global(1), 0);
  EXPECT_EQ(script_global(2), 0);
}

TEST(Commands, RunScriptByIdCallsWithArgumentsAndGivesItsValue) {
  RunScope scope;
  // The arguments after the id become the callee's first locals, so 20 + 3 comes back as 23. No
  // script 99 is defined: that call gives -1 and the caller still finishes.
  scope.scripts(
      "script 1\ncode do(setvar(gref(0), runscriptbyid(2, 20, 3)), setvar(gref(1), runscriptbyid(99, 1)))\n"
      "script 2\nvariables 2\narguments 2\ncode do(return(add(local(0), local(1))))\n");
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(script_global(0), 23);
  EXPECT_EQ(script_global(1), -1);
  EXPECT_EQ(scope.reported(6, "run script by id failed loading 99"), 1);
}

TEST(Commands, SeedRandomRepeatsTheSequence) {
  RunScope scope;
  // Both draws directly follow a seeding with 5. The wide range keeps two unrelated draws from
  // agreeing by chance more than about once in a million runs.
  scope.scripts(
      "script 1\ncode do(cmd(108, 5), setvar(gref(0), random(0, 1000000)), cmd(108, 5),"
      " setvar(gref(1), random(0, 1000000)))\n");
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(script_global(0), script_global(1));
}

}  // namespace
