// The node walk and the math functions on assembled scripts: each case runs
// script 1 (and the scripts it calls) to its end and checks the globals it
// wrote and the script error it reported.
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/random.h"
#include "script/interp_private.h"

#include "script/run_test_util.h"

namespace {

using scripttest::RunScope;

struct RunCase {
  const char* name;
  // Assembler text in which each "script N" line opens a new script. gref, lref and nref give
  // references to a global, a local and an enclosing script's local, for setvar and inc to write
  // through.
  const char* source;
  // Globals left out of the list are not checked. An expected 0 usually stands for a statement
  // that must not have run, as with global 2 in break_2_from_inner_do.
  std::vector<std::pair<int, int>> globals;  // id, value after the run
  // The level does not tell whether the script goes on. Both global(50001) and continue(0) report
  // level 5, yet the first ends the script and the second runs to its last statement.
  int level;                                 // of the one script error; 0 none
  const char* message;
};

// Some results worth tracing. for_down builds 3, 32, 321 and leaves its counter at 0, one step
// past the end. switch_continue_runs_next_case adds 1, then 10 from the next case, but not the
// default's 100. In exit_inside_expression the ended call yields 0, so add gives 1. heap_overflow
// enters 32 frames of 256 locals, 8192 cells in all, and the 33rd is refused.
const RunCase kRunCases[] = {
    {"if_else",
     "script 1\ncode do(if(0, then(setvar(gref(0), 1)), else(setvar(gref(0), 2))),"
     " if(7, then(setvar(gref(1), 1)), else(setvar(gref(1), 2))))\n",
     {{0, 2}, {1, 1}}, 0, ""},
    {"for_up_leaves_counter_past_end",
     "script 1\nvariables 1\ncode do(for(lref(0), 1, 3, 1, do(inc(gref(0), local(0)))), setvar(gref(1), local(0)))\n",
     {{0, 6}, {1, 4}}, 0, ""},
    {"for_down",
     "script 1\nvariables 1\ncode do(for(lref(0), 3, 1, -1, do(setvar(gref(0), add(multiply(global(0), 10), "
     "local(0))))), setvar(gref(1), local(0)))\n",
     {{0, 321}, {1, 0}}, 0, ""},
    {"for_counter_global",
     "script 1\ncode do(for(gref(5), 2, 2, 1, do(inc(gref(0), 1))))\n", {{0, 1}, {5, 3}}, 0, ""},
    {"break_1_leaves_while",
     "script 1\ncode do(while(1, do(inc(gref(0), 1), if(>=(global(0), 3), then(break(1)), else()))),"
     " setvar(gref(1), 7))\n",
     {{0, 3}, {1, 7}}, 0, ""},
    {"break_2_from_inner_do",
     "script 1\ncode do(while(1, do(do(inc(gref(0), 1), break(2)), setvar(gref(2), 9))), setvar(gref(1), 7))\n",
     {{0, 1}, {1, 7}, {2, 0}}, 0, ""},
    {"break_in_for",
     "script 1\nvariables 1\ncode do(for(lref(0), 1, 10, 1, do(if(equal(local(0), 4), then(break(1)), else()),"
     " inc(gref(0), 1))), setvar(gref(1), local(0)))\n",
     {{0, 3}, {1, 4}}, 0, ""},
    {"continue_1_next_round",
     "script 1\ncode do(while(<<(global(0), 5), do(inc(gref(0), 1), if(equal(mod(global(0), 2), 0), "
     "then(continue(1)), else()), inc(gref(1), 1))))\n",
     {{0, 5}, {1, 3}}, 0, ""},
    {"continue_in_for_steps",
     "script 1\nvariables 1\ncode do(for(lref(0), 1, 4, 1, do(if(equal(local(0), 2), then(continue(1)), else()),"
     " inc(gref(0), local(0)))))\n",
     {{0, 8}}, 0, ""},
    {"switch_match",
     "script 1\ncode do(switch(2, 1, do(setvar(gref(0), 10)), 2, do(setvar(gref(0), 20)), 3, "
     "do(setvar(gref(0), 30)), do(setvar(gref(0), 99))))\n",
     {{0, 20}}, 0, ""},
    {"switch_continue_runs_next_case",
     "script 1\ncode do(switch(1, 1, do(inc(gref(0), 1), continue(1)), 2, do(inc(gref(0), 10)), "
     "do(inc(gref(0), 100))), setvar(gref(1), 1))\n",
     {{0, 11}, {1, 1}}, 0, ""},
    {"switch_default",
     "script 1\ncode do(switch(7, 1, do(setvar(gref(0), 1)), 2, do(setvar(gref(0), 2)), do(setvar(gref(0), 5))))\n",
     {{0, 5}}, 0, ""},
    {"return_then_statements",
     "script 1\ncode do(setvar(gref(1), call(2)))\nscript 2\ncode do(return(5), setvar(gref(0), 1))\n",
     {{0, 1}, {1, 5}}, 0, ""},
    {"exitreturn_ends",
     "script 1\ncode do(setvar(gref(1), add(call(2), 1)))\nscript 2\ncode do(exitreturn(6), setvar(gref(0), 1))\n",
     {{0, 0}, {1, 7}}, 0, ""},
    {"exit_inside_expression",
     "script 1\ncode do(setvar(gref(1), add(call(2), 1)), setvar(gref(2), 3))\nscript 2\n"
     "code do(while(1, do(setvar(gref(0), add(2, exit())))))\n",
     {{0, 0}, {1, 1}, {2, 3}}, 0, ""},
    {"three_arguments_to_two",
     "script 1\ncode do(call(2, 7, 8, 9))\nscript 2\nvariables 3\narguments 2\n"
     "code do(setvar(gref(0), local(0)), setvar(gref(1), local(1)), setvar(gref(2), local(2)))\n",
     {{0, 7}, {1, 8}, {2, 0}}, 0, ""},
    {"nonlocals_two_frames_up",
     "script 1\nvariables 1\ncode do(setvar(lref(0), 42), call(2), setvar(gref(2), local(0)))\n"
     "script 2\nvariables 1\nparent 1\ndepth 1\ncode do(setvar(lref(0), 43), call(3))\n"
     "script 3\nparent 2\ndepth 2\ncode do(setvar(gref(0), nonlocal(2, 0)), setvar(gref(1), nonlocal(1, 0)),"
     " setvar(nref(2, 0), 44))\n",
     {{0, 42}, {1, 43}, {2, 44}}, 0, ""},
    {"nonlocal_past_depth",
     "script 1\nvariables 1\ncode do(call(2), setvar(gref(1), 1))\n"
     "script 2\nparent 1\ndepth 1\ncode do(setvar(gref(0), nonlocal(2, 0)))\n",
     {{0, 0}, {1, 0}}, 7, "outside its frames"},
    {"index_127_starts_128th_call_refused",
     "script 1\ncode do(inc(gref(0), 1), call(1), inc(gref(1), 1))\n", {{0, 128}, {1, 128}}, 6,
     "Can't load called script [id 1], too many scripts running"},
    {"heap_overflow",
     "script 1\nvariables 256\ncode do(inc(gref(0), 1), call(1))\n", {{0, 32}}, 7,
     "Failed to load called script 1 [id 1], script heap overflow"},
    {"global_50001_ends_all",
     "script 1\ncode do(setvar(gref(0), 1), setvar(gref(1), global(50001)), setvar(gref(2), 1))\n",
     {{0, 1}, {2, 0}}, 5, "Illegal global variable id 50001"},
    {"global_50000_is_last",
     "script 1\ncode do(setvar(gref(50000), 4), setvar(gref(0), global(50000)))\n", {{0, 4}}, 0, ""},
    {"noop_statement",
     "script 1\ncode do(setvar(gref(0), 1), node(0, 5), setvar(gref(1), 1))\n", {{0, 1}, {1, 0}}, 7,
     "Illegal statement type 0"},
    {"illegal_kind",
     "script 1\ncode do(setvar(gref(0), 1), node(9, 3), setvar(gref(1), 1))\n", {{0, 1}, {1, 0}}, 7,
     "illegal kind 9 3 in stnext"},
    {"thirty_three_arguments",
     "script 1\ncode do(setvar(gref(0), 1), cmd(554, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,"
     " 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33), setvar(gref(1), 1))\n",
     {{0, 1}, {1, 0}}, 7, "More command arguments than supported"},
    {"node_its_own_argument", "script 1\nwords 2 0 1 0\n", {}, 7, "corrupt/unsupported script"},
    {"root_not_flow", "script 1\nwords 1 5 0\n", {}, 7, "does not start with do()"},
    {"continue_outside_do",
     "script 1\ncode do(setvar(gref(0), 1), continue(1), setvar(gref(1), 1))\n", {{0, 1}, {1, 0}}, 5,
     "continue used outside of a do(), script will be exited"},
    // A count below 1 would finish the continue alone and run it again for
    // ever.
    {"continue_0_counts_as_1",
     "script 1\ncode do(while(<<(global(0), 1), do(inc(gref(0), 1), continue(0), inc(gref(1), 1))),"
     " setvar(gref(2), 1))\n",
     {{0, 1}, {1, 0}, {2, 1}}, 5, "continue(0) counted as continue(1)"},
    {"continue_negative_counts_as_1",
     "script 1\nvariables 1\ncode do(for(lref(0), 1, 1, 1, do(inc(gref(0), 1), continue(-3), inc(gref(1), 1))),"
     " setvar(gref(2), 1))\n",
     {{0, 1}, {1, 0}, {2, 1}}, 5, "continue(-3) counted as continue(1)"},
    {"call_of_a_negative_id_starts_nothing",
     "script 1\ncode do(setvar(gref(0), 1), setvar(gref(1), call(-3)), setvar(gref(2), 1))\n"
     "script 3\ncode do(setvar(gref(3), 1))\n",
     {{0, 1}, {1, 0}, {2, 1}, {3, 0}}, 7, "Failed to load called script -3 [id -3]"},
    {"switch_with_only_its_value",
     "script 1\ncode do(setvar(gref(0), 1), setvar(gref(1), add(7, switch(5))), setvar(gref(2), 1))\n",
     {{0, 1}, {1, 7}, {2, 1}}, 0, ""},
    {"math_of_three_arguments_through_the_dispatcher",
     "script 1\ncode do(setvar(gref(0), add(add(1, 2, 40), 100)), setvar(gref(1), 1))\n", {{0, 103}, {1, 1}}, 0,
     ""},
    {"math_of_thirty_three_arguments",
     "script 1\ncode do(setvar(gref(0), 1), setvar(gref(1), add(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,"
     " 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33)), setvar(gref(2), 1))\n",
     {{0, 1}, {1, 0}, {2, 0}}, 7, "More command arguments than supported"},
    {"if_bound_fault_ends_all",
     "script 1\ncode do(if(0, then(), else(setvar(gref(0), 1)), 5), setvar(gref(1), 1))\n", {{0, 1}, {1, 0}}, 8,
     "if statement overstepped bounds"},
    {"while_bound_fault_ends_all",
     "script 1\ncode do(while(1, do(), 5), setvar(gref(1), 1))\n", {{1, 0}}, 8,
     "while statement has jumped the curb"},
    {"for_landing_fault_ends_all",
     "script 1\ncode do(for(gref(0), 1, 2), setvar(gref(1), 1))\n", {{1, 0}}, 8, "for fell out of bounds, landed on 3"},
};

// The fixture is empty because it only carries the parameter type; the state of a run lives in the
// RunScope that the test body creates.
class RunTable : public ::testing::TestWithParam<RunCase> {};

// Cases with more than one script also pin down what a caller sees. In nonlocals_two_frames_up,
// script 3 reads 43 one frame up and 42 two frames up, and its write of 44 shows in script 1 after
// the calls return. In index_127_starts_128th_call_refused the deepest call is refused, yet all
// 128 running frames go on to their second inc, so both globals end at 128.
TEST_P(RunTable, GlobalsAndReport) {
  const RunCase& c = GetParam();
  RunScope scope;
  // A script that never ends is stopped rather than hanging the test.
  ScriptRunHooks h = script_run_hooks();
  // The copy of the current hooks keeps the rest of what is installed; only the interval and the
  // interrupt function are replaced.
  h.interrupt_every = 1;
  h.script_interrupt = [] {
    // The count is static, so it carries on from case to case, and each multiple of 100000 checks
    // kills the running scripts.
    static int calls = 0;
    if (++calls % 100000 != 0) return false;
    kill_all_scripts();
    return true;
  };
  set_script_run_hooks(h);
  scope.scripts(c.source);
  scope.trigger(1);
  scope.run(3);
  // Checked for failing cases too: a fault must leave neither a running script nor values on the
  // stack.
  EXPECT_EQ(nowscript(), -1);
  EXPECT_EQ(script_stack_depth(), 0);
  for (auto [id, value] : c.globals) EXPECT_EQ(script_global(id), value) << "global " << id;
  if (c.level) {
    // Exactly one report is wanted, so a fault that is reported again while the frames unwind
    // fails the case.
    EXPECT_EQ(scope.reported(c.level, c.message), 1) << scripttest::all_texts(scope.sink);
  } else {
    EXPECT_EQ(scope.scripterr_count(), 0) << scripttest::all_texts(scope.sink);
  }
}

// The case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, RunTable, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

TEST(RunFrames, ParentOnlyBelowASuspendedFibreIsNotFound) {
  RunScope scope;
  scope.scripts(
      "script 1\ncode do(call(3), wait(1), setvar(gref(1), global(0)))\n"
      "script 2\ncode do(call(3))\n"
      "script 3\nparent 1\ncode do(inc(gref(0), 1))\n");
  // Script 1 calls its nested script 3 itself, then waits; a fibre started
  // on top of it cannot reach script 1's frame.
  scope.trigger(1);
  // The first tick runs script 1 up to its wait, with its own call to script 3 already done; there
  // the parent frame is found and global 0 becomes 1.
  scope.tick();
  EXPECT_EQ(script_global(0), 1);
  scope.trigger(2);
  // Script 2 now runs in a fibre of its own above the waiting one. The parent search stays within
  // that fibre, so its call to script 3 fails with both reports below.
  scope.run();
  EXPECT_EQ(scope.reported(8, "Could not find parent call frame on scrat stack"), 1);
  EXPECT_EQ(scope.reported(7, "Failed to load called script 3 [id 3], corrupt/unsupported script"), 1);
  // Script 1 resumes after its wait and copies global 0. The value 1 rather than 2 shows that the
  // refused call never ran script 3's body, and that the failure above did not disturb the
  // suspended fibre.
  EXPECT_EQ(script_global(1), 1);
}

TEST(RunStack, ADoOfTwentyThousandStatementsGetsItsRoomAtOnce) {
  RunScope scope;
  std::string body = "script 1\ncode do(";
  // A bare number is a valid statement, so this makes 20000 cheap ones. The setvar that follows is
  // reached only if the walk gets through all of them.
  for (int i = 0; i < 20000; ++i) body += "1, ";
  body += "setvar(gref(0), 5))\n";
  scope.scripts(body);
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(script_global(0), 5);
  EXPECT_EQ(scope.scripterr_count(), 0) << scripttest::all_texts(scope.sink);
}

// Math: each case is one expression whose value script 1 stores in a global.
struct MathCase {
  const char* expr;
  // For a failing expression this is still the value that setvar stores, since these faults do not
  // end the script.
  int value;
  const char* message;  // the level-5 report it makes, or ""
};

// Division truncates toward zero, so -7 / 2 is -3 and the remainder -1 takes the sign of the left
// operand. sqrt rounds to nearest: 1.41 gives 1 and 1.73 gives 2. add, subtract and multiply wrap
// at 32 bits, whereas exponent(10, 10) gives INT_MIN. Division by zero is not 0 in every case:
// divide(add(2, 3), 0) yields 5, the value add has just produced.
const MathCase kMathCases[] = {
    {"divide(-7, 2)", -3, ""},
    {"mod(-7, 2)", -1, ""},
    {"mod(7, -2)", 1, ""},
    {"divide(-2147483648, -1)", INT_MIN, ""},
    {"mod(-2147483648, -1)", 0, ""},
    {"exponent(2, 10)", 1024, ""},
    {"exponent(0, 0)", 1, ""},
    {"exponent(3, -1)", 0, ""},
    {"exponent(2, -1)", 0, ""},
    {"exponent(-2, 3)", -8, ""},
    {"exponent(10, 10)", INT_MIN, ""},
    {"sqrt(2)", 1, ""},
    {"sqrt(3)", 2, ""},
    {"sqrt(0)", 0, ""},
    {"abs(-2147483648)", INT_MIN, ""},
    {"abs(-5)", 5, ""},
    {"sign(-2147483648)", -1, ""},
    {"sign(0)", 0, ""},
    {"^^(5, 0)", 1, ""},
    {"^^(5, 7)", 0, ""},
    {"add(2147483647, 1)", INT_MIN, ""},
    {"subtract(-2147483648, 1)", INT_MAX, ""},
    {"multiply(65536, 65536)", 0, ""},
    {"&&(0, divide(1, 0))", 0, ""},
    {"||(3, divide(1, 0))", 1, ""},
    {"&&(2, 5)", 1, ""},
    {"||(0, 0)", 0, ""},
    {"not(0)", 1, ""},
    {"random(4, 4)", 4, ""},
    {"exponent(0, -2)", 0, "Tried to take negative power of zero, 0^-2"},
    {"mod(9, 0)", 0, "division by zero: 9,mod,0"},
    {"divide(9, 0)", 0, "division by zero: 9/0"},
    {"sqrt(-4)", 0, "Tried to take squareroot of -4"},
    {"divide(add(2, 3), 0)", 5, "division by zero: 5/0"},
    {"inc(gref(50001), 6)", 6, "Cannot read global 50001. Out of range"},
};

TEST(RunMath, OneScriptOfEveryCase) {
  RunScope scope;
  std::string code = "script 1\ncode do(";
  // The table index doubles as the global id, so case 3 lands in global 3. All cases share one
  // script and one report log, so each expected message must be unique in the table for the count
  // of 1 to hold.
  for (std::size_t i = 0; i < std::size(kMathCases); ++i)
    code += "setvar(gref(" + std::to_string(i) + "), " + kMathCases[i].expr + "), ";
  // Global 1000 lies well beyond the table's indexes. This last statement also closes the list, as
  // every generated one ends in a comma.
  code += "setvar(gref(1000), random(1, 6)))\n";
  scope.scripts(code);
  scope.trigger(1);
  scope.run();
  for (std::size_t i = 0; i < std::size(kMathCases); ++i) {
    const MathCase& c = kMathCases[i];
    EXPECT_EQ(script_global(static_cast<int>(i)), c.value) << c.expr;
    // An empty message skips the report check; for those cases only the value is compared.
    if (*c.message) {
      EXPECT_EQ(scope.reported(5, c.message), 1) << c.expr << "\n" << scripttest::all_texts(scope.sink);
    }
  }
  // inc on an illegal global reports twice, once for the read and once for the write. The table
  // has room for one message, so the write is checked here. The failed read counts as 0, which is
  // why that case yields 6.
  EXPECT_EQ(scope.reported(5, "Cannot write global 50001. Out of range"), 1);
  EXPECT_GE(script_global(1000), 1);
  EXPECT_LE(script_global(1000), 6);
}

// Seeded with 135951, the 197th draw is 0.9999999059...: a draw that close
// to 1 added to 2000000000 in floating point rounds up to 2000000001.
TEST(RunMath, RandomOfOneValueGivesItEvenForDrawsCloseToOne) {
  RunScope scope;
  // 300 draws take in the 197th. Seeding again before the second loop gives it the same draws for
  // the negative bound. Each loop counts its mismatches in its own global, so both must stay 0.
  scope.scripts(
      "script 1\nvariables 1\ncode do(cmd(108, 135951), for(lref(0), 1, 300, 1, do("
      "if(!equal(random(2000000000, 2000000000), 2000000000), then(inc(gref(0), 1)), else()))),"
      "cmd(108, 135951), for(lref(0), 1, 300, 1, do("
      "if(!equal(random(-2147483648, -2147483648), -2147483648), then(inc(gref(1), 1)), else()))))\n");
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(script_global(0), 0);
  EXPECT_EQ(script_global(1), 0);
  EXPECT_EQ(scope.scripterr_count(), 0) << scripttest::all_texts(scope.sink);
}

// A range wider than 2^31 draws from all of it; a > b keeps the formula's
// results, b + 1 to a.
TEST(RunMath, RandomRangesInIntegers) {
  reset_random();
  bool low = false, high = false;
  for (int i = 0; i < 2000; ++i) {
    // Values beyond one thousand million on either side make up over a quarter of the full range
    // each, so 2000 draws reach both unless part of the range is cut off.
    const std::int32_t v = interp::random_in(INT32_MIN, INT32_MAX);
    low |= v < -1000000000;
    high |= v > 1000000000;
    const std::int32_t w = interp::random_in(1, 6);
    ASSERT_TRUE(w >= 1 && w <= 6) << w;
    // With the bounds reversed, 10 and 7 give 8 to 10: the lower bound itself is left out. For 8
    // and 7 that leaves the single value 8.
    const std::int32_t x = interp::random_in(10, 7);
    ASSERT_TRUE(x >= 8 && x <= 10) << x;
    ASSERT_EQ(interp::random_in(8, 7), 8);
    // With both bounds at the largest value, any step that goes one past the upper bound would
    // overflow.
    ASSERT_EQ(interp::random_in(INT32_MAX, INT32_MAX), INT32_MAX);
  }
  EXPECT_TRUE(low && high);
}

// A loop of three passes whose body runs one command 100,000 times: the
// stuck-script check comes every 65536 steps of the walk, however few loop
// passes there are.
TEST(RunInterrupt, TheCheckComesEvery65536StepsOfALongPass) {
  RunScope scope;
  constexpr std::int32_t kStatements = 100000;
  // do(for(lref(0), 1, 3, 1, do(cmd(553) x 100000))), the body's statements
  // one shared node.
  constexpr std::int32_t kBody = 12, kCommand = kBody + 3 + kStatements;
  // Offsets count words from the start of the script. The outer do takes 4 and the for 8, which
  // puts the body at 12; its 3 header words and 100000 arguments put the command at 100015. Each
  // leaf node then takes 3 words.
  constexpr std::int32_t kLocal0 = kCommand + 3, kOne = kLocal0 + 3, kThree = kOne + 3;
  // A node is its kind, its id and its argument count, followed by one offset per argument. The
  // order of the words here has to match the offsets computed above.
  std::vector<std::int32_t> w{tyflow, flowdo, 1, 4, tyflow, flowfor, 5, kLocal0, kOne, kThree, kOne, kBody,
                              tyflow, flowdo, kStatements};
  // Each argument is the same offset, so 100000 statements run one command node instead of needing
  // 300000 more words.
  w.insert(w.end(), kStatements, kCommand);
  // The leaves follow in the order of their offsets: command, counter, 1, 3. The counter is the
  // number -1, which as a variable reference means local 0.
  w.insert(w.end(), {tyfunct, 553, 0, tynumber, -1, 0, tynumber, 1, 0, tynumber, 3, 0});
  ASSERT_TRUE(scope.write_words(1, w, 1));
  // Static so that the hook can count without a capture; the assignment after it restarts the
  // count if the test is repeated in one process.
  static int checks;
  checks = 0;
  ScriptRunHooks h;
  h.interrupt_every = 250;
  h.script_interrupt = [] {
    ++checks;
    // False lets the script go on, so the loop runs to its end and the hook merely counts.
    return false;
  };
  set_script_run_hooks(h);
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(nowscript(), -1);
  EXPECT_EQ(scope.scripterr_count(), 0) << scripttest::all_texts(scope.sink);
  // At least two steps a statement.
  EXPECT_GE(checks, 3 * kStatements * 2 / 65536);
}

TEST(RunMath, UnknownFunctionIsCorruptData) {
  RunScope scope;
  scope.scripts("script 1\ncode do(setvar(gref(0), node(5, 26, 1, 2)), setvar(gref(1), 1))\n");
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(scope.reported(7, "unsupported math function id 26"), 1);
  // Although the report is level 7, the script goes on to its next statement.
  EXPECT_EQ(script_global(1), 1);
}

TEST(RunVariables, ReferencesAndTheirLimits) {
  RunScope scope;
  // The wait keeps script 1 suspended with its frame alive, so the test can read and write its two
  // locals directly from outside.
  scope.scripts("script 1\nvariables 2\ncode do(wait(5))\n");
  scope.trigger(1);
  scope.tick();
  ASSERT_EQ(nowscript(), 0);
  write_script_var(-1, 11);
  // A reference to local n is ~n, so -1 is local 0 and -2 is local 1. Zero and up are globals,
  // with 50000 the last legal id.
  write_script_var(~1, 12);
  write_script_var(50000, 13);
  // Read straight from the heap at the frame's base, so a mistake shared by the read and write
  // functions would still show.
  EXPECT_EQ(script_heap_at(scrat(0).frames[0]), 11);
  EXPECT_EQ(read_script_var(-2), 12);
  EXPECT_EQ(read_script_var(50000), 13);
  EXPECT_EQ(read_script_var(50001), 0);
  EXPECT_EQ(scope.reported(5, "Cannot read global 50001. Out of range"), 1);
  // -257 is slot 0 of the first enclosing frame, which this script lacks.
  EXPECT_EQ(read_script_var(-257), 0);
  EXPECT_EQ(scope.reported(7, "outside its frames"), 1);
}

}  // namespace
