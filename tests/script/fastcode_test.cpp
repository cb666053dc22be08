// The pre-decoded form against the plain walk: each script runs twice, once
// as loaded and once with the pre-decoded form of every script dropped, and
// both runs must leave the same globals and messages, and show the
// stuck-script check the same walk state (and position text, read back from
// it) at every call.
#include "script/fastcode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/limited_run.h"
#include "script/run_hooks.h"
#include "script/run_test_util.h"
#include "script/scriptdata.h"
#include "script/scripttree.h"

namespace {

using scripttest::RunScope;

struct Snapshot {
  int script, state, curargn, depth, stack, value, arg0, arg1, g0;
  std::string position;
  bool operator==(const Snapshot&) const = default;
};

struct Trace {
  std::vector<int> globals;
  std::vector<std::string> messages;
  std::vector<Snapshot> checks;
};

// The stuck-script check: stops the script (true) at call stop_at, and at
// call kill_at kills every script as the real check does.
int g_calls = 0;
int g_stop_at = 0;
int g_kill_at = 0;
std::vector<Snapshot>* g_checks = nullptr;

bool check() {
  ++g_calls;
  const int n = nowscript();
  const ScriptState& s = scrat(n);
  g_checks->push_back({n, s.state, s.curargn, s.depth, script_stack_depth(), script_return_value(),
                       command_args()[0], command_args()[1], script_global(0), script_tree_text(-1, -1)});
  if (g_calls == g_kill_at) {
    kill_all_scripts();
    return true;
  }
  return g_calls == g_stop_at;
}

struct Case {
  const char* name;
  const char* source;
  int stop_at;
  int kill_at;
};

Trace run(const Case& c, bool decoded, int every = 1) {
  Trace t;
  RunScope scope;
  scope.scripts(c.source);
  for (int id = 1; id <= 3; ++id) {
    ScriptData* d = load_script(id);
    if (d == nullptr) continue;
    EXPECT_FALSE(d->fast.empty()) << "script " << id;
    if (!decoded) d->fast.clear();
  }
  g_calls = 0;
  g_stop_at = c.stop_at;
  g_kill_at = c.kill_at;
  g_checks = &t.checks;
  ScriptRunHooks h;
  h.script_interrupt = check;
  h.interrupt_every = every;
  set_script_run_hooks(h);
  scope.trigger(1);
  scope.run(5);
  for (int id = 0; id < 10; ++id) t.globals.push_back(script_global(id));
  t.messages = scope.sink.texts();
  for (const std::string& m : t.messages) EXPECT_EQ(m.find("failed to read script state"), std::string::npos) << m;
  return t;
}

const Case kCases[] = {
    {"sum_over_locals",
     "script 1\nvariables 2\ncode do(setvar(lref(0), 1), while(<=(local(0), 100), do(setvar(lref(1), "
     "add(local(1), local(0))), setvar(lref(0), add(local(0), 1)))), setvar(gref(0), local(1)))\n",
     0, 0},
    {"short_circuits_skip_their_side_effects",
     "script 1\ncode do(while(<<(global(0), 6), do(inc(gref(0), 1), inc(gref(1), &&(equal(mod(global(0), 2), 0),"
     " inc(gref(2), 1))), inc(gref(3), ||(mod(global(0), 3), dec(gref(4), 1))), inc(gref(5), ^^(mod(global(0), 2), 3)))))\n",
     0, 0},
    {"wrapping_and_edges",
     "script 1\ncode do(while(not(global(9)), do(setvar(gref(0), multiply(65536, 65537)),"
     " setvar(gref(1), subtract(-2147483648, 1)), setvar(gref(2), divide(-2147483648, -1)),"
     " setvar(gref(3), mod(-7, -1)), setvar(gref(4), add(abs(-2147483648), sign(-5))),"
     " setvar(gref(5), xor(or(12, 3), and(6, 5))), setvar(gref(6), add(>=(2, 2), add(>>(1, 2), !equal(1, 2)))),"
     " setvar(gref(7), divide(mod(-7, 2), 2)), setvar(gref(8), random(4, 4)), inc(gref(9), 1))))\n",
     0, 0},
    // add with one argument reads the second argument the last math
    // function left behind.
    {"left_over_arguments",
     "script 1\ncode do(setvar(gref(1), 3), while(<<(global(0), 2), do(inc(gref(0), 1), setvar(gref(2),"
     " multiply(global(1), 4)))), setvar(gref(3), add(7)), setvar(gref(4), abs(-1)), setvar(gref(5), add(1)))\n",
     0, 0},
    {"nested_loops_and_a_call",
     "script 1\nvariables 1\ncode do(while(<<(global(0), 3), do(inc(gref(0), 1), setvar(gref(1), 0),"
     " while(<<(global(1), 4), do(inc(gref(1), 1), inc(lref(0), global(1)))), setvar(gref(2), call(2, local(0))))))\n"
     "script 2\nvariables 2\narguments 1\ncode do(while(>>(local(0), 0), do(inc(lref(1), local(0)),"
     " dec(lref(0), 3))), return(local(1)))\n",
     0, 0},
    {"check_stops_then_lets_go",
     "script 1\ncode do(while(<<(global(0), 10), do(inc(gref(0), 2), setvar(gref(1), multiply(global(0), 3)))),"
     " setvar(gref(2), 1))\n",
     3, 0},
    {"check_kills_all",
     "script 1\ncode do(while(1, do(inc(gref(0), 1))), setvar(gref(1), 1))\n", 0, 4},
    {"failing_math_in_the_loop",
     "script 1\ncode do(while(<<(global(0), 2), do(inc(gref(0), 1), setvar(gref(1), divide(add(2, 3), 0)),"
     " setvar(gref(2), sqrt(-4)), setvar(gref(3), exponent(0, -1)), setvar(gref(4), mod(global(0), 0)))))\n",
     0, 0},
    // Only the deepest of 32 instances has its frame so high in the heap
    // that slot 449 lies past the heap's end.
    {"local_past_the_heap",
     "script 1\nvariables 250\ncode do(inc(gref(0), 1), if(<<(global(0), 32), then(call(1)),"
     " else(while(<<(global(1), 2), do(inc(gref(1), 1), setvar(gref(2), add(local(449), 1)))))))\n",
     0, 0},
    {"bad_references_in_the_loop",
     "script 1\ncode do(while(<<(global(0), 2), do(inc(gref(0), 1), setvar(gref(50001), 5),"
     " inc(gref(50001), 1), setvar(gref(1), global(50001)))), setvar(gref(2), 1))\n",
     0, 0},
    // The runtime generator is drawn in the same order by both.
    {"random_conditions_and_values",
     "script 1\nvariables 1\ncode do(while(random(0, 3), do(inc(gref(0), 1), setvar(lref(0), random(-5, 5)),"
     " inc(gref(1), local(0)), setvar(gref(2), add(random(1, 9), random(10, 90))))))\n",
     0, 0},
    {"leaf_conditions_and_an_empty_body",
     "script 1\ncode do(setvar(gref(0), 5), while(global(0), do(dec(gref(0), 1), inc(gref(1), 2))),"
     " while(<<(global(2), 3), do()), setvar(gref(3), 1))\n",
     0, 3},
    // Blocks in the loop: the walk's own errors (an if of four arguments)
    // and a check that stops the loop between an if and a switch.
    {"blocks_with_a_faulty_if",
     "script 1\ncode do(while(<<(global(0), 5), do(inc(gref(0), 1), if(mod(global(0), 2), then(inc(gref(1), 1)),"
     " else(dec(gref(1), 1))), switch(global(0), inc(gref(2), 1), do(inc(gref(3), 1)), 3, 4, do(inc(gref(4), 1)),"
     " do(inc(gref(5), 1))), if(>>(global(0), 3), then(), else(), 1))))\n",
     0, 0},
    {"check_stops_among_blocks",
     "script 1\ncode do(while(<<(global(0), 9), do(if(global(0), then(inc(gref(1), global(0)))),"
     " switch(mod(global(0), 3), 0, do(inc(gref(2), 1)), 1, do()), inc(gref(0), 1))), setvar(gref(6), add(do(), 2)))\n",
     4, 0},
    // Commands in the loop: read and write globals, a withdrawn id that
    // reports, a nested command in an argument.
    {"commands_in_the_loop",
     "script 1\nvariables 1\ncode do(while(<<(global(0), 6), do(inc(gref(0), 1), cmd(115, 3, add(cmd(114, 0),"
     " cmd(649, global(0), 3, 2))), inc(lref(0), cmd(114, 3)), cmd(14, 1), setvar(gref(4), local(0)))),"
     " setvar(gref(5), add(cmd(114, 4), 1)))\n",
     0, 0},
    {"ifs_with_commands_and_a_wait",
     "script 1\ncode do(while(<<(global(0), 6), do(inc(gref(0), 1), if(cmd(114, 1), then(cmd(1, 1),"
     " inc(gref(2), global(0))), else(cmd(115, 1, mod(global(0), 2)))), if(mod(global(0), 3), then(),"
     " else(cmd(115, 3, add(cmd(114, 3), 5)))), if(cmd(114, 0), then(cmd(115, 4, 1))))))\n",
     0, 0},
    // The position text at the inner loop's checks shows the values the
    // outer loop's if holds, after its wait handed it to the walk.
    {"inner_loop_after_a_wait_in_an_else",
     "script 1\ncode do(while(<<(global(0), 3), do(inc(gref(0), 1), cmd(649, 1, 1, 9), if(mod(add(global(0), 1), 2),"
     " then(cmd(1, 1)), else(cmd(1, 1), setvar(gref(7), 0), while(<<(global(7), 2), do(inc(gref(7), 1))))))))\n",
     0, 0},
    // return sets the instance's value and passes up its argument's, but
    // nothing for a leaf.
    {"returns_in_blocks",
     "script 1\ncode do(setvar(gref(0), call(2, 3)), setvar(gref(1), call(3, 4)), while(<<(global(3), 2),"
     " do(inc(gref(3), 1), return(global(3)), setvar(gref(4), add(return(add(global(3), 5)), return(1))),"
     " setvar(gref(2), add(do(return(7)), 1)))))\n"
     "script 2\narguments 1\nvariables 1\ncode do(return(add(local(0), 1)))\n"
     "script 3\narguments 1\nvariables 1\ncode do(return(local(0)), inc(gref(5), 1))\n",
     0, 0},
    // Calls from a loop: a callee that returns a value, one that waits
    // (the walk then takes over the rest of the tick), one that is missing.
    {"calls_in_the_loop",
     "script 1\ncode do(while(<<(global(0), 5), do(inc(gref(0), 1), setvar(gref(1), add(global(1),"
     " call(2, global(0), 3))), call(3), call(9), inc(gref(4), call(2, 1, 1)))))\n"
     "script 2\narguments 2\nvariables 2\ncode do(return(multiply(local(0), local(1))))\n"
     "script 3\ncode do(if(mod(global(0), 2), then(cmd(1, 1))), inc(gref(2), 1))\n",
     0, 0},
    // The callee's own loop meets the check while the caller's record
    // waits for it; the check stops it, or kills everything.
    {"check_stops_a_callee",
     "script 1\ncode do(while(<<(global(0), 4), do(inc(gref(0), 1), inc(gref(1), call(2, global(0))))))\n"
     "script 2\narguments 1\nvariables 2\ncode do(while(<<(local(1), local(0)), do(inc(lref(1), 1),"
     " inc(gref(3), 1))), return(local(1)))\n",
     5, 0},
    {"check_kills_in_a_callee",
     "script 1\ncode do(while(<<(global(0), 4), do(inc(gref(0), 1), inc(gref(1), call(2, global(0))))))\n"
     "script 2\narguments 1\nvariables 2\ncode do(while(<<(local(1), local(0)), do(inc(lref(1), 1),"
     " inc(gref(3), 1))), return(local(1)))\n",
     0, 6},
    // A script that calls itself from its record, eight deep.
    {"recursive_calls",
     "script 1\narguments 1\nvariables 1\ncode do(inc(gref(0), 1), if(<<(local(0), 8), then(inc(gref(1),"
     " call(1, add(local(0), 1))))), return(global(1)))\n",
     0, 0},
    {"check_stops_at_a_loop_with_commands",
     "script 1\ncode do(while(<<(global(0), 9), do(inc(gref(0), 1), cmd(115, 2, add(cmd(114, 2), global(0))))))\n",
     4, 0},
    {"check_kills_a_loop_with_commands",
     "script 1\ncode do(while(1, do(inc(gref(0), 1), cmd(115, 1, global(0)))), setvar(gref(2), 1))\n", 0, 3},
    // A wait suspends the loop in the middle of a pass, a started script
    // takes over the interpreter: the walk goes on from there.
    {"waits_and_starts_in_the_loop",
     "script 1\ncode do(while(<<(global(0), 4), do(inc(gref(0), 1), cmd(1, 1), inc(gref(1), global(0)),"
     " cmd(176, 2, global(0)), inc(gref(3), 1))))\n"
     "script 2\narguments 1\nvariables 1\ncode do(inc(gref(2), local(0)), cmd(115, 6, cmd(114, 3)))\n",
     0, 0},
    // A variable of an enclosing frame the script does not have ends all
    // scripts, in the middle of a loop the own frame's slots run in.
    {"nonlocals_beside_locals",
     "script 1\nvariables 2\ncode do(setvar(lref(0), 4), while(>>(local(0), 0), do(dec(lref(0), 1),"
     " inc(lref(1), nonlocal(1, 1)), setvar(gref(1), xor(local(1), ^^(local(0), 0))))), setvar(gref(0), local(1)))\n",
     0, 0},
    // for loops whose bodies are programs run their passes together: the
    // counter moved by the walk's own step after each, up or down, past
    // INT_MAX (the check ends that one), and a counter the walk reports as
    // out of range at every pass.
    {"for_loops",
     "script 1\nvariables 2\ncode do(for(lref(0), 1, 7, 2, do(inc(gref(0), local(0)), inc(lref(1), 1))),"
     " for(gref(1), 3, -4, -3, do(inc(gref(2), global(1)))), for(gref(50001), 1, 2, 1, do(inc(gref(5), 1))),"
     " setvar(gref(6), local(1)), for(gref(3), 2147483646, 2147483647, 1, do(inc(gref(4), 1))))\n",
     0, 12},
    {"check_stops_a_for_loop",
     "script 1\ncode do(for(gref(0), 1, 9, 1, do(inc(gref(1), multiply(global(0), 2)))), for(gref(3), 1, 6, 1,"
     " inc(gref(4), 3)), setvar(gref(2), 1))\n",
     4, 0},
    {"check_kills_in_a_for_loop",
     "script 1\nvariables 1\ncode do(for(lref(0), 1, 0, 0, do(inc(gref(0), 1))), setvar(gref(1), 1))\n", 0, 3},
    // Commands, a wait and a call in a for loop's body; the body writes the
    // counter and the loop's end is a command's value.
    {"for_loops_with_commands",
     "script 1\ncode do(for(gref(0), 1, cmd(114, 9), 1, do(cmd(115, 1, add(cmd(114, 1), global(0))),"
     " if(equal(global(0), 3), then(cmd(1, 1))), inc(gref(2), call(2, global(0))), if(equal(global(0), 5),"
     " then(inc(gref(0), 2))))))\n"
     "script 2\narguments 1\nvariables 1\ncode do(return(multiply(local(0), 3)))\n",
     0, 0},
};

class DecodedAgainstWalk : public ::testing::TestWithParam<Case> {};

// With the check at every third pass the count runs on across loops, so
// both must carry it over the same loop ends and calls.
TEST_P(DecodedAgainstWalk, SameEffects) {
  for (int every : {1, 3}) {
    SCOPED_TRACE(every);
    const Trace walk = run(GetParam(), false, every);
    const Trace decoded = run(GetParam(), true, every);
    EXPECT_EQ(decoded.globals, walk.globals);
    EXPECT_EQ(decoded.messages, walk.messages);
    ASSERT_EQ(decoded.checks.size(), walk.checks.size());
    for (std::size_t i = 0; i < walk.checks.size(); ++i)
      EXPECT_TRUE(decoded.checks[i] == walk.checks[i]) << "check " << i;
    EXPECT_EQ(nowscript(), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, DecodedAgainstWalk, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Loops of random statements over a few globals and locals, edge values
// and every math function, against the walk; with an even seed only
// functions that cannot fail, so that the whole loop has a record.
class RandomExpressions : public ::testing::TestWithParam<unsigned> {
 protected:
  unsigned state_ = 0;
  bool pure_ = false;
  unsigned next(unsigned n) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) % n;
  }
  bool commands_ = false;
  std::string leaf() {
    static const char* const kNumbers[] = {"0", "1", "-1", "2", "3", "7", "65536", "-2147483648", "2147483647"};
    if (commands_ && next(6) == 0) return "cmd(114, " + std::to_string(next(9)) + ")";
    if (commands_ && next(8) == 0) return "call(2, " + std::to_string(next(5)) + ", global(" + std::to_string(next(9)) + "))";
    switch (next(3)) {
      case 0: return kNumbers[next(9)];
      case 1: return "global(" + std::to_string(next(9)) + ")";
      default: return "local(" + std::to_string(next(4)) + ")";
    }
  }
  std::string expr(int depth) {
    static const char* const kMath[] = {"random", "exponent", "mod", "divide", "multiply", "subtract", "add",
                                        "xor",    "or",       "and", "equal",  "!equal",   "<<",       ">>",
                                        "<=",     ">=",       "&&",  "||",     "^^"};
    static const char* const kUnary[] = {"not", "abs", "sign", "sqrt"};
    static const char* const kDivisors[] = {"1", "-1", "2", "3", "7", "65536"};
    const unsigned pick = depth > 3 ? 0 : next(8);
    if (pick < 2) return leaf();
    if (pick == 2) return std::string(kUnary[next(pure_ ? 3 : 4)]) + "(" + expr(depth + 1) + ")";
    if (pick == 3) return assignment(depth + 1);
    std::string name = kMath[pure_ ? 2 + next(17) : next(19)];
    // A command under a short-circuit leaves the loop to the walk.
    if (commands_ && (name == "&&" || name == "||")) name = "^^";
    // Random draws over huge ranges differ only in rounding; keep them small.
    if (name == "random") return "random(" + std::to_string(next(5)) + ", 9)";
    if (pure_ && (name == "mod" || name == "divide"))
      return name + "(" + expr(depth + 1) + ", " + kDivisors[next(6)] + ")";
    return name + "(" + expr(depth + 1) + ", " + expr(depth + 1) + ")";
  }
  // An assignment, or now and then an if or a switch of blocks of them.
  std::string statement(int depth) {
    const unsigned pick = depth > 2 ? 0 : next(8);
    if (commands_) {
      // A command statement, or one with a command as an argument, or an if.
      if (pick == 7) return "cmd(115, " + std::to_string(next(9)) + ", " + expr(depth + 1) + ")";
      if (pick == 5) return "cmd(649, " + expr(depth + 1) + ", " + expr(depth + 1) + ", 7)";
      if (pick != 6) return assignment(depth);
    }
    if (pick == 6) {
      std::string s = "if(" + expr(depth + 1) + ", then(" + block(depth + 1) + ")";
      if (next(2)) s += ", else(" + block(depth + 1) + ")";
      return s + ")";
    }
    if (pick == 7) {
      // Case values may run together, be expressions or come last; a do
      // may come first or last (the default).
      std::string s = "switch(" + (next(2) ? std::string("mod(global(9), 4)") : expr(depth + 1));
      const unsigned cases = 1 + next(4);
      for (unsigned k = 0; k < cases; ++k) {
        s += next(4) ? ", " + std::to_string(next(4)) : ", " + expr(depth + 1);
        if (next(4)) s += ", do(" + block(depth + 1) + ")";
      }
      if (next(2)) s += ", do(" + block(depth + 1) + ")";
      return s + ")";
    }
    return assignment(depth);
  }
  std::string block(int depth) {
    std::string s = statement(depth);
    for (unsigned k = next(3); k > 0; --k) s += ", " + statement(depth);
    return s;
  }
  std::string assignment(int depth) {
    static const char* const kAssign[] = {"setvar", "inc", "dec"};
    const std::string ref = next(2) ? "gref(" + std::to_string(next(9)) + ")" : "lref(" + std::to_string(next(4)) + ")";
    return std::string(kAssign[next(3)]) + "(" + ref + ", " + expr(depth) + ")";
  }
};

TEST_P(RandomExpressions, SameEffectsAsTheWalk) {
  state_ = GetParam();
  // Seeds 3, 7, ...: commands in plain expressions.
  pure_ = GetParam() % 2 == 0 || GetParam() % 4 == 3;
  commands_ = GetParam() % 4 == 3;
  std::string body = "inc(gref(9), 1)";
  for (int i = 0; i < 24; ++i) body += ", " + statement(0);
  std::string source = "script 1\nvariables 4\ncode do(while(<<(global(9), 3), do(" + body + ")))\n";
  if (commands_) source += "script 2\narguments 2\nvariables 3\ncode do(inc(gref(8), 1), return(add(local(0), local(1))))\n";
  const Case c{"random", source.c_str(), 0, 0};
  if (pure_) {
    // The whole loop, ifs and switches too, is one record.
    RunScope scope;
    scope.scripts(source);
    const ScriptData* d = load_script(1, true);
    ASSERT_NE(d, nullptr);
    std::int32_t at = d->code[3];
    ASSERT_TRUE(d->code[at] == tyflow && d->code[at + 1] == flowwhile) << source;
    EXPECT_NE(fastcode::record_at(d->fast, at), nullptr) << source;
  }
  const Trace walk = run(c, false);
  const Trace decoded = run(c, true);
  EXPECT_EQ(walk.globals[9], 3) << source;
  EXPECT_EQ(decoded.globals, walk.globals) << source;
  EXPECT_EQ(decoded.messages, walk.messages) << source;
  EXPECT_EQ(decoded.checks.size(), walk.checks.size()) << source;
  for (std::size_t i = 0; i < walk.checks.size() && i < decoded.checks.size(); ++i)
    EXPECT_TRUE(decoded.checks[i] == walk.checks[i]) << "check " << i << "\n" << source;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomExpressions, ::testing::Range(1u, 41u));

// Whiles that share one body of 400 statements, which share one node: each
// while's record would spell the whole body out again, about 800 times the
// script's size in all.
std::vector<std::int32_t> shared_body_whiles(std::int32_t whiles, std::int32_t statements) {
  const std::int32_t root_words = 3 + whiles;
  const std::int32_t first_while = root_words;
  const std::int32_t body = first_while + 5 * whiles;
  const std::int32_t statement = body + 3 + statements;
  const std::int32_t a = statement + 5, b = a + 3;
  std::vector<std::int32_t> w{tyflow, flowdo, whiles};
  for (std::int32_t i = 0; i < whiles; ++i) w.push_back(first_while + 5 * i);
  for (std::int32_t i = 0; i < whiles; ++i) w.insert(w.end(), {tyflow, flowwhile, 2, a, body});
  w.insert(w.end(), {tyflow, flowdo, statements});
  for (std::int32_t i = 0; i < statements; ++i) w.push_back(statement);
  // setvar(gref(0), 1) with its leaves; the condition is the leaf 1 too.
  w.insert(w.end(), {tymath, 16, 2, b, a, tynumber, 1, 0, tynumber, 0, 0});
  return w;
}

int g_whiles = 0;

int load_shared_body_whiles() {
  scripttest::ScriptScope scope;
  const std::vector<std::int32_t> words = shared_body_whiles(g_whiles, 400);
  if (!scope.write_words(1, words)) return 1;
  const ScriptData* d = load_script(1, true);
  if (d == nullptr || d->size != static_cast<std::int32_t>(words.size())) return 2;
  if (d->fast.size() > 8 * words.size()) return 3;
  return 0;
}

TEST(DecodedForm, StaysWithinEightWordsPerWordOfCode) {
  for (int whiles : {10, 1000, 42000}) {
    g_whiles = whiles;
    EXPECT_TRUE(testkit::run_limited(load_shared_body_whiles, testkit::kHostileAddressSpace, 20).passed()) << whiles;
  }
}

TEST(DecodedForm, AnOrdinaryLoopKeepsItsRecord) {
  RunScope scope;
  scope.scripts(kCases[0].source);
  const ScriptData* d = load_script(1, true);
  ASSERT_NE(d, nullptr);
  int whiles = 0;
  for (std::int32_t at = 0; at + 1 < d->size; ++at)
    whiles += d->code[at] == tyflow && d->code[at + 1] == flowwhile && fastcode::record_at(d->fast, at) != nullptr;
  EXPECT_EQ(whiles, 1);
}

}  // namespace
