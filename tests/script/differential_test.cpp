// The scripts' derived form against the node walk: 500 generated programs
// (tests/script/script_generator.h), each run twice over the same ticks,
// once as loaded and once with the derived form of every script dropped.
// Both runs must leave the same globals, script strings, shown value and
// messages (level and text), pass every tick boundary in the same state
// (every instance's position and wait, the int stack, the queue) and show
// the stuck-script check the same state at every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "script/fibres.h"
#include "script/plotstrings.h"
#include "script/run_hooks.h"
#include "script/script_generator.h"
#include "script/script_test_util.h"
#include "script/scriptdata.h"

namespace {

using std::int32_t;

// The walk's path: the script as loaded, less the form derived from its
// code, so that the interpreter has nothing but the node tree.
void drop_derived_form(ScriptData& d) { d.fast.clear(); }

constexpr int32_t kTicks = 60;

struct InstanceView {
  int32_t id, state, ptr, curargn, depth, stack_base, ret, waiting, waitarg, waitarg2, curkind, curvalue, curargc;
  bool operator==(const InstanceView&) const = default;
};

struct View {
  int32_t now = -1;
  std::vector<InstanceView> instances;
  std::vector<int32_t> stack;
  int32_t value = 0;
  std::array<int32_t, kMaxCommandArgs> args{};
  // The current node's offset in the top instance's code; -1 elsewhere.
  int32_t node = -1;
  int32_t queued = 0;
  bool operator==(const View&) const = default;
};

struct StringView {
  std::string text;
  int32_t x, y, colour, background, bits;
  bool operator==(const StringView&) const = default;
};

struct Trace {
  std::vector<View> ticks;
  std::vector<View> checks;
  std::vector<int32_t> globals;
  std::vector<StringView> strings;
  std::string shown;
  std::vector<std::string> messages;
  // Calls of the check that came from the walk's step count, not from a
  // loop's pass.
  int32_t step_checks = 0;
};

View view() {
  View v;
  v.now = nowscript();
  for (int32_t i = 0; i <= v.now; ++i) {
    const ScriptState& s = scrat(i);
    const ScriptInstance& in = script_instance(i);
    v.instances.push_back({s.id, s.state, s.ptr, s.curargn, s.depth, s.stack_base, s.ret, in.waiting, in.waitarg,
                           in.waitarg2, in.curkind, in.curvalue, in.curargc});
  }
  const int32_t* data = script_stack_data();
  v.stack.assign(data, data + script_stack_depth());
  v.value = script_return_value();
  v.args = command_args();
  if (v.now >= 0) {
    const ScriptState& s = scrat(v.now);
    const auto at = reinterpret_cast<std::uintptr_t>(current_node());
    const auto code = reinterpret_cast<std::uintptr_t>(s.code);
    if (s.code != nullptr && at >= code && at < code + sizeof(int32_t) * static_cast<std::size_t>(s.size))
      v.node = static_cast<int32_t>((at - code) / sizeof(int32_t));
  }
  v.queued = queued_fibre_count();
  return v;
}

// Whether the top instance stands where a loop's pass asks for the check:
// a while or for at its end, or a continue.
bool at_loop_pass() {
  const int32_t now = nowscript();
  const std::int32_t* n = current_node();
  if (now < 0 || n == nullptr || n[0] != tyflow || scrat(now).state != stnextstep) return false;
  const int32_t done = scrat(now).curargn;
  return (n[1] == flowwhile && done == 2) || (n[1] == flowfor && done == 5) || (n[1] == flowcontinue && done == n[2]);
}

const scriptgen::Program* g_program = nullptr;
Trace* g_trace = nullptr;
int32_t g_calls = 0;

bool check() {
  const scriptgen::Program& p = *g_program;
  ++g_calls;
  g_trace->checks.push_back(view());
  if (!at_loop_pass()) ++g_trace->step_checks;
  if (g_calls >= p.check_cap || g_calls == p.check_kill_all) {
    kill_all_scripts();
    return true;
  }
  if (g_calls == p.check_kill_fibre) {
    KILLSCRIPTTHREAD();
    return true;
  }
  if (g_calls == p.check_trigger) {
    trigger_script(p.check_script, 0, false, "check", "", 0);
    return p.trigger_stops;
  }
  if (g_calls == p.check_every_change) {
    ScriptRunHooks h = script_run_hooks();
    h.interrupt_every = p.new_every;
    set_script_run_hooks(h);
  }
  return g_calls == p.check_stop;
}

struct Differential : ::testing::Test {
  scripttest::ScriptScope scope;

  void write(const scriptgen::Program& p) {
    for (const scriptgen::Script& s : p.scripts)
      ASSERT_TRUE(scope.write_words(s.id, s.words,
                                    {s.variables, s.arguments, s.string_table, s.parent, s.nesting_depth}));
  }

  Trace run(const scriptgen::Program& p, bool walk) {
    Trace t;
    reset_script_state();
    seed_random(p.random_seed);
    const std::size_t first_message = scope.sink.messages().size();
    g_program = &p;
    g_trace = &t;
    g_calls = 0;
    ScriptRunHooks h;
    h.script_interrupt = check;
    h.interrupt_every = p.interrupt_every;
    set_script_run_hooks(h);
    for (const scriptgen::Script& s : p.scripts) {
      ScriptData* d = load_script(s.id);
      if (d != nullptr && walk) drop_derived_form(*d);
    }
    for (int32_t tick = 0; tick < kTicks; ++tick) {
      bool pending = false;
      for (const scriptgen::Trigger& tr : p.triggers) {
        pending = pending || tr.tick > tick;
        if (tr.tick != tick) continue;
        trigger_script(tr.id, static_cast<int32_t>(tr.args.size()), false, "test", "", tr.priority);
        for (std::size_t i = 0; i < tr.args.size(); ++i) TRIGGER_SCRIPT_ARG(static_cast<int32_t>(i), tr.args[i], "");
      }
      if (tick == p.kill_tick) kill_all_scripts();
      set_script_global(scriptgen::kTickGlobal, tick);
      run_queued_scripts();
      interpret_scripts();
      t.ticks.push_back(view());
      if (nowscript() < 0 && !pending) break;
    }
    kill_all_scripts();
    t.globals.reserve(kMaxGlobal + 1);
    for (int32_t id = 0; id <= kMaxGlobal; ++id) t.globals.push_back(script_global(id));
    for (int32_t id = 0; id <= kLastPlotString; ++id) {
      const PlotString& s = plotstring(id);
      t.strings.push_back({s.text, s.x, s.y, s.colour, s.background, s.bits});
    }
    t.shown = shown_value();
    const auto& all = scope.sink.messages();
    for (std::size_t i = first_message; i < all.size(); ++i)
      t.messages.push_back(std::to_string(static_cast<int>(all[i].level)) + " " + all[i].text);
    scope.sink.clear();
    return t;
  }
};

std::string words_text(const scriptgen::Program& p) {
  std::ostringstream o;
  for (const scriptgen::Script& s : p.scripts) {
    o << "script " << s.id << " variables " << s.variables << " arguments " << s.arguments << " parent " << s.parent
      << " depth " << s.nesting_depth << " table " << s.string_table << ":";
    for (int32_t w : s.words) o << ' ' << w;
    o << '\n';
  }
  return o.str();
}

template <class T>
std::string first_difference(const std::vector<T>& a, const std::vector<T>& b, const char* what) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (!(a[i] == b[i])) return std::string(what) + " " + std::to_string(i) + " differs";
  if (a.size() != b.size())
    return std::string(what) + ": " + std::to_string(b.size()) + " against the walk's " + std::to_string(a.size());
  return "";
}

std::string compare(const Trace& walk, const Trace& derived) {
  std::string d = first_difference(walk.globals, derived.globals, "global");
  if (d.empty()) d = first_difference(walk.strings, derived.strings, "script string");
  if (d.empty() && walk.shown != derived.shown) d = "the shown value differs";
  if (d.empty()) {
    d = first_difference(walk.messages, derived.messages, "message");
    std::size_t i = 0;
    while (i < walk.messages.size() && i < derived.messages.size() && walk.messages[i] == derived.messages[i]) ++i;
    if (!d.empty() && i < walk.messages.size() && i < derived.messages.size())
      d += ": walk \"" + walk.messages[i] + "\", derived \"" + derived.messages[i] + "\"";
  }
  if (d.empty()) d = first_difference(walk.ticks, derived.ticks, "the state after tick");
  if (d.empty()) d = first_difference(walk.checks, derived.checks, "the state at check");
  return d;
}

TEST_F(Differential, DerivedFormDoesWhatTheWalkDoes) {
  int32_t failures = 0;
  int64_t checks = 0, waits = 0, messages = 0, killed = 0, strings = 0, ticks = 0;
  for (std::uint32_t seed = 1; seed <= 500; ++seed) {
    const scriptgen::Program p = scriptgen::generate(seed);
    write(p);
    const Trace walk = run(p, true);
    const Trace derived = run(p, false);
    // A check the step count asks for comes at another time once loops run
    // whole: the programs stay short of it.
    EXPECT_EQ(walk.step_checks, 0) << "seed " << seed << " runs too long between ticks";
    const std::string difference = compare(walk, derived);
    if (!difference.empty() && ++failures <= 3)
      ADD_FAILURE() << "seed " << seed << ": " << difference << "\n" << words_text(p);
    checks += static_cast<int64_t>(walk.checks.size());
    // Damaged code may write any global, the count among them.
    waits += std::clamp(walk.globals[scriptgen::kWaitCount], 0, 1000);
    messages += static_cast<int64_t>(walk.messages.size());
    killed += walk.checks.size() >= static_cast<std::size_t>(p.check_cap);
    ticks += static_cast<int64_t>(walk.ticks.size());
    for (const StringView& s : walk.strings) strings += !s.text.empty();
  }
  EXPECT_EQ(failures, 0);
  // The programs reach what they are made for.
  EXPECT_GT(checks, 3000);
  EXPECT_GT(waits, 1000);
  EXPECT_GT(messages, 1500);
  EXPECT_GT(killed, 15);
  EXPECT_GT(strings, 60);
  std::printf("%lld checks, %lld waits ended, %lld messages, %lld runaways, %lld strings, %lld ticks\n",
              static_cast<long long>(checks), static_cast<long long>(waits), static_cast<long long>(messages),
              static_cast<long long>(killed), static_cast<long long>(strings), static_cast<long long>(ticks));
}

}  // namespace
