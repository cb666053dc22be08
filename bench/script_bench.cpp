// The interpreter against lua5.4 on the same loop: the sum of 1 to
// 10,000,000 in a while loop over two locals. Each side checks its sum: ours
// wraps in 32 bits to -2004260032, lua's 64-bit integers give 50000005000000.
// Also one script_command through the dispatch table against a direct call
// of the same handler, and "ratio sum_loop_process <x>" for this program
// started afresh to run the loop, as lua5.4 is. And a million starts of an
// empty script among 3,000 script names, from the engine and from a script's
// call, against the same starts with no names and against lua5.4 calling an
// empty function a million times. And four loops of a million passes each
// against lua5.4: an if in the body, a call of a two-argument script that
// returns a value, global reads and writes through a four-case switch, and
// a call of a command that needs no game (stringlength).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "gamedata/gamefolder.h"
#include "peer_tool.h"
#include "ratio_reporter.h"
#include "script/dispatch.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "script/run_hooks.h"
#include "script/script_state.h"
#include "script/scriptdata.h"
#include "script/scriptdialogs.h"

namespace {

constexpr std::int32_t kWrappedSum = -2004260032;

constexpr std::int32_t kEmptyScript = 3000;
constexpr std::int32_t kCallerScript = 3001;
constexpr std::int32_t kStarts = 1000000;
constexpr std::int32_t kIfLoop = 3002;
constexpr std::int32_t kCallLoop = 3003;
constexpr std::int32_t kAddScript = 3004;
constexpr std::int32_t kSwitchLoop = 3005;
constexpr std::int32_t kCommandLoop = 3006;
constexpr std::int32_t kPasses = 1000000;

// Nodes of a compiled script: kind, id, argc, argument offsets.
struct Code {
  std::vector<std::int32_t> w;
  std::int32_t node(std::int32_t kind, std::int32_t id, std::vector<std::int32_t> args) {
    const auto at = static_cast<std::int32_t>(w.size());
    w.push_back(kind);
    w.push_back(id);
    w.push_back(static_cast<std::int32_t>(args.size()));
    for (std::int32_t a : args) w.push_back(a);
    return at;
  }
};

std::vector<std::int32_t> sum_loop_code() {
  Code c;
  auto node = [&c](std::int32_t kind, std::int32_t id, std::vector<std::int32_t> args) {
    return c.node(kind, id, std::move(args));
  };
  std::vector<std::int32_t>& w = c.w;
  // The root do comes first; its argument offsets are patched at the end.
  node(2, 0, {0, 0, 0});
  const auto one = node(1, 1, {});
  const auto ref_i = node(1, -1, {});
  const auto ref_s = node(1, -2, {});
  const auto i = node(4, 0, {});
  const auto s = node(4, 1, {});
  const auto limit = node(1, 10000000, {});
  const auto init = node(5, 16, {ref_i, one});
  const auto cond = node(5, 14, {i, limit});
  const auto sum = node(5, 16, {ref_s, node(5, 6, {s, i})});
  const auto step = node(5, 16, {ref_i, node(5, 6, {i, one})});
  const auto loop = node(2, 10, {cond, node(2, 0, {sum, step})});
  const auto out = node(5, 16, {node(1, 0, {}), s});
  w[3] = init;
  w[4] = loop;
  w[5] = out;
  return w;
}

// i = 1; while (i <= 1,000,000) do (the empty script; i += 1)
std::vector<std::int32_t> caller_code() {
  Code c;
  c.node(2, 0, {0, 0});
  const auto one = c.node(1, 1, {});
  const auto ref_i = c.node(1, -1, {});
  const auto i = c.node(4, 0, {});
  const auto init = c.node(5, 16, {ref_i, one});
  const auto cond = c.node(5, 14, {i, c.node(1, kStarts, {})});
  const auto call = c.node(7, kEmptyScript, {});
  const auto step = c.node(5, 16, {ref_i, c.node(5, 6, {i, one})});
  c.w[3] = init;
  c.w[4] = c.node(2, 10, {cond, c.node(2, 0, {call, step})});
  return c.w;
}

// Node kinds, flow and math ids the loops below use.
enum : std::int32_t { kNum = 1, kFlow = 2, kGlobal = 3, kLocal = 4, kMath = 5, kFunct = 6, kScript = 7 };
enum : std::int32_t { kDo = 0, kReturn = 3, kIf = 4, kThen = 5, kWhile = 10, kSwitch = 15 };
enum : std::int32_t { kMod = 2, kAdd = 6, kEq = 10, kLe = 14, kSet = 16 };

// A script whose root do, first in the code, gets its arguments from
// passes_loop.
Code rooted(std::int32_t outs) {
  Code c;
  c.node(kFlow, kDo, std::vector<std::int32_t>(static_cast<std::size_t>(2 + outs), 0));
  return c;
}

// i = 1; while (i <= 1,000,000) do (body..., i += 1); then each of outs:
// global k = local k + 1. Local 0 is i.
std::vector<std::int32_t> passes_loop(Code& c, std::vector<std::int32_t> body, std::int32_t outs) {
  const auto one = c.node(kNum, 1, {});
  const auto i = c.node(kLocal, 0, {});
  body.push_back(c.node(kMath, kSet, {c.node(kNum, -1, {}), c.node(kMath, kAdd, {i, one})}));
  c.w[3] = c.node(kMath, kSet, {c.node(kNum, -1, {}), one});
  c.w[4] = c.node(kFlow, kWhile, {c.node(kMath, kLe, {i, c.node(kNum, kPasses, {})}), c.node(kFlow, kDo, body)});
  for (std::int32_t k = 0; k < outs; ++k)
    c.w[5 + k] = c.node(kMath, kSet, {c.node(kNum, k, {}), c.node(kLocal, k + 1, {})});
  return c.w;
}

// s = s + i; if (i mod 3 == 0) then (t = t + i): s to global 0, t to 1.
std::vector<std::int32_t> if_loop_code() {
  Code c = rooted(2);
  const auto i = c.node(kLocal, 0, {});
  const auto add_s = c.node(kMath, kSet, {c.node(kNum, ~1, {}), c.node(kMath, kAdd, {c.node(kLocal, 1, {}), i})});
  const auto test = c.node(kMath, kEq, {c.node(kMath, kMod, {i, c.node(kNum, 3, {})}), c.node(kNum, 0, {})});
  const auto add_t = c.node(kMath, kSet, {c.node(kNum, ~2, {}), c.node(kMath, kAdd, {c.node(kLocal, 2, {}), i})});
  const auto cond = c.node(kFlow, kIf, {test, c.node(kFlow, kThen, {add_t})});
  return passes_loop(c, {add_s, cond}, 2);
}

// s = s + add(i, 1): s to global 0.
std::vector<std::int32_t> call_loop_code() {
  Code c = rooted(1);
  const auto call = c.node(kScript, kAddScript, {c.node(kLocal, 0, {}), c.node(kNum, 1, {})});
  const auto add_s = c.node(kMath, kSet, {c.node(kNum, ~1, {}), c.node(kMath, kAdd, {c.node(kLocal, 1, {}), call})});
  return passes_loop(c, {add_s}, 1);
}

// return (a + b)
std::vector<std::int32_t> add_code() {
  Code c;
  c.node(kFlow, kDo, {0});
  c.w[3] = c.node(kFlow, kReturn, {c.node(kMath, kAdd, {c.node(kLocal, 0, {}), c.node(kLocal, 1, {})})});
  return c.w;
}

// switch (i mod 4) case 0: g1 += i; case 1: g2 += g1; case 2: g3 += 1;
// case 3: g4 = g4 + g2 - g3.
std::vector<std::int32_t> switch_loop_code() {
  Code c = rooted(0);
  const auto i = c.node(kLocal, 0, {});
  auto g = [&c](std::int32_t id) { return c.node(kGlobal, id, {}); };
  auto set = [&c](std::int32_t id, std::int32_t value) {
    return c.node(kFlow, kDo, {c.node(kMath, kSet, {c.node(kNum, id, {}), value})});
  };
  const auto sw = c.node(
      kFlow, kSwitch,
      {c.node(kMath, kMod, {i, c.node(kNum, 4, {})}), c.node(kNum, 0, {}), set(1, c.node(kMath, kAdd, {g(1), i})),
       c.node(kNum, 1, {}), set(2, c.node(kMath, kAdd, {g(2), g(1)})), c.node(kNum, 2, {}),
       set(3, c.node(kMath, kAdd, {g(3), c.node(kNum, 1, {})})), c.node(kNum, 3, {}),
       set(4, c.node(kMath, 5, {c.node(kMath, kAdd, {g(4), g(2)}), g(3)}))});
  return passes_loop(c, {sw}, 0);
}

// s = s + stringlength(0): s to global 0.
std::vector<std::int32_t> command_loop_code() {
  Code c = rooted(1);
  const auto call = c.node(kFunct, 216, {c.node(kNum, 0, {})});
  const auto add_s = c.node(kMath, kSet, {c.node(kNum, ~1, {}), c.node(kMath, kAdd, {c.node(kLocal, 1, {}), call})});
  return passes_loop(c, {add_s}, 1);
}

// What the loops leave, in 32 bits as ours does and in lua's 64.
struct Expected {
  std::int64_t g[5] = {};
  std::int32_t wrapped(int k) const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(g[k])); }
};
Expected expected_if() {
  Expected e;
  for (std::int64_t i = 1; i <= kPasses; ++i) {
    e.g[0] += i;
    if (i % 3 == 0) e.g[1] += i;
  }
  return e;
}
Expected expected_call() {
  Expected e;
  for (std::int64_t i = 1; i <= kPasses; ++i) e.g[0] += i + 1;
  return e;
}
Expected expected_switch() {
  Expected e;
  for (std::int64_t i = 1; i <= kPasses; ++i) {
    switch (i % 4) {
      case 0: e.g[1] += i; break;
      case 1: e.g[2] += e.g[1]; break;
      case 2: e.g[3] += 1; break;
      default: e.g[4] = e.g[4] + e.g[2] - e.g[3]; break;
    }
  }
  return e;
}

std::string g_folder;

// Header of 18 bytes, format 3.
void write_compiled(std::int32_t id, std::int16_t variables, const std::vector<std::int32_t>& code,
                    std::int16_t arguments = 0) {
  std::vector<std::int16_t> header{18, variables, arguments, 3, 0, 0, 0, 0, 0};
  FILE* f = std::fopen((g_folder + "/" + std::to_string(id) + ".qsx").c_str(), "wb");
  std::fwrite(header.data(), 2, header.size(), f);
  std::fwrite(code.data(), 4, code.size(), f);
  std::fclose(f);
}

void write_script() {
  char pattern[] = "/tmp/script_bench.XXXXXX";
  g_folder = mkdtemp(pattern);
  set_tmpdir_path(g_folder + "/");
  write_compiled(1, 2, sum_loop_code());
  write_compiled(kEmptyScript, 0, {2, 0, 0});
  write_compiled(kCallerScript, 1, caller_code());
  write_compiled(kIfLoop, 3, if_loop_code());
  write_compiled(kCallLoop, 2, call_loop_code());
  write_compiled(kAddScript, 2, add_code(), 2);
  write_compiled(kSwitchLoop, 1, switch_loop_code());
  write_compiled(kCommandLoop, 2, command_loop_code());
  std::remove((g_folder + "/2.qsx").c_str());
  if (symlink((g_folder + "/1.qsx").c_str(), (g_folder + "/2.qsx").c_str()) != 0) std::perror("2.qsx");
}

void sum_loop(benchmark::State& state, std::int32_t id) {
  for (auto _ : state) {
    set_script_global(0, 0);
    trigger_script(id, 0, false, "bench", "", 0);
    run_queued_scripts();
    interpret_scripts();
    if (script_global(0) != kWrappedSum) state.SkipWithError("wrong sum");
  }
}
void ours_sum_loop(benchmark::State& state) { sum_loop(state, 1); }

// The same loop on the node tree alone (script 2 is script 1 without its
// pre-decoded form): the path every script takes while the debugger steps.
// No peer; its time is read against earlier runs.
void walk_sum_loop(benchmark::State& state) {
  ScriptData* d = load_script(2);
  if (d == nullptr) {
    state.SkipWithError("no script 2");
    return;
  }
  d->fast.clear();
  sum_loop(state, 2);
}

void peer_sum_loop(benchmark::State& state) {
  const std::string loop =
      "local i, s = 1, 0 while i <= 10000000 do s = s + i i = i + 1 end os.exit(s == 50000005000000 and 0 or 1)";
  for (auto _ : state)
    if (!run_peer_tool({"lua5.4", "-e", loop})) state.SkipWithError("lua5.4 failed or gave another sum");
}

// The child: runs script 1 of the folder argv[2]; 0 when its sum is right.
int run_sum_loop(int argc, char** argv) {
  if (argc < 3) return 2;
  reset_script_state();
  set_tmpdir_path(std::string(argv[2]) + "/");
  set_script_global(0, 0);
  trigger_script(1, 0, false, "bench", "", 0);
  run_queued_scripts();
  interpret_scripts();
  return script_global(0) == kWrappedSum ? 0 : 1;
}

void ours_sum_loop_process(benchmark::State& state) {
  for (auto _ : state)
    if (!run_own_process("sum", {g_folder})) state.SkipWithError("the child failed or gave another sum");
}

void ours_command(benchmark::State& state) {
  command_args()[0] = 7;
  command_args()[1] = 3;
  command_args()[2] = 2;
  for (auto _ : state) {
    script_command(649);
    benchmark::DoNotOptimize(script_return_value());
  }
}

void peer_command(benchmark::State& state) {
  CommandHandler handler = command_handler(649);
  benchmark::DoNotOptimize(handler);
  for (auto _ : state) {
    handler();
    benchmark::DoNotOptimize(script_return_value());
  }
}

// The same loop with the stuck-script check against the loop with the
// check left out: the default check, let run once in 2^31 passes
// (goal: at most 1.02).
void ours_sum_loop_interrupt_check(benchmark::State& state) {
  install_script_dialogs();
  ours_sum_loop(state);
  reset_script_run_hooks();
}

void peer_sum_loop_interrupt_check(benchmark::State& state) {
  reset_script_run_hooks();
  ScriptRunHooks h = script_run_hooks();
  h.interrupt_every = INT32_MAX;
  set_script_run_hooks(h);
  ours_sum_loop(state);
  reset_script_run_hooks();
}

// 3,000 names, the empty script's the last one looked at.
std::vector<ScriptName> many_names() {
  std::vector<ScriptName> names;
  for (std::int32_t id = 1; id <= kEmptyScript; ++id) names.push_back({id, "script number " + std::to_string(id)});
  return names;
}

void starts(benchmark::State& state, std::vector<ScriptName> names) {
  script_names() = std::move(names);
  for (auto _ : state) {
    for (std::int32_t k = 0; k < kStarts; ++k) {
      if (RUNSCRIPT(kEmptyScript, true, false, "bench") != 1) {
        state.SkipWithError("the empty script did not start");
        break;
      }
      interpret_scripts();
    }
  }
  script_names().clear();
}
void ours_runscript(benchmark::State& state) { starts(state, many_names()); }
void peer_runscript(benchmark::State& state) { starts(state, {}); }

void ours_script_call(benchmark::State& state) {
  script_names() = many_names();
  for (auto _ : state) {
    if (RUNSCRIPT(kCallerScript, true, false, "bench") != 1) {
      state.SkipWithError("the calling script did not start");
      break;
    }
    interpret_scripts();
  }
  script_names().clear();
}

void peer_script_call(benchmark::State& state) {
  const std::string loop = "local function f() end for i = 1, 1000000 do f() end";
  for (auto _ : state)
    if (!run_peer_tool({"lua5.4", "-e", loop})) state.SkipWithError("lua5.4 failed");
}

// Runs script id from the engine with globals 0 to 4 zeroed; true when they
// end as e says.
bool run_loop(std::int32_t id, const Expected& e, std::int32_t globals) {
  for (std::int32_t k = 0; k <= 4; ++k) set_script_global(k, 0);
  if (RUNSCRIPT(id, true, false, "bench") != 1) return false;
  interpret_scripts();
  for (std::int32_t k = 0; k < globals; ++k)
    if (script_global(k) != e.wrapped(k)) return false;
  return true;
}

void loop_case(benchmark::State& state, std::int32_t id, const Expected& e, std::int32_t globals) {
  for (auto _ : state)
    if (!run_loop(id, e, globals)) state.SkipWithError("the loop failed or gave other values");
}

// lua5.4 running body; it exits 0 when check holds.
void lua_case(benchmark::State& state, const std::string& body, const std::string& check) {
  const std::string program = body + " os.exit((" + check + ") and 0 or 1)";
  for (auto _ : state)
    if (!run_peer_tool({"lua5.4", "-e", program})) state.SkipWithError("lua5.4 failed or gave other values");
}

const std::string kLuaPasses = std::to_string(kPasses);

void ours_if_loop(benchmark::State& state) { loop_case(state, kIfLoop, expected_if(), 2); }
void peer_if_loop(benchmark::State& state) {
  const Expected e = expected_if();
  lua_case(state,
           "local i, s, t = 1, 0, 0 while i <= " + kLuaPasses +
               " do s = s + i if i % 3 == 0 then t = t + i end i = i + 1 end",
           "s == " + std::to_string(e.g[0]) + " and t == " + std::to_string(e.g[1]));
}

void ours_call_loop(benchmark::State& state) { loop_case(state, kCallLoop, expected_call(), 1); }
void peer_call_loop(benchmark::State& state) {
  lua_case(state,
           "local function add(a, b) return a + b end local i, s = 1, 0 while i <= " + kLuaPasses +
               " do s = s + add(i, 1) i = i + 1 end",
           "s == " + std::to_string(expected_call().g[0]));
}

void ours_switch_loop(benchmark::State& state) { loop_case(state, kSwitchLoop, expected_switch(), 5); }
void peer_switch_loop(benchmark::State& state) {
  const Expected e = expected_switch();
  lua_case(state,
           "g1, g2, g3, g4 = 0, 0, 0, 0 local i = 1 while i <= " + kLuaPasses +
               " do local k = i % 4 if k == 0 then g1 = g1 + i elseif k == 1 then g2 = g2 + g1"
               " elseif k == 2 then g3 = g3 + 1 elseif k == 3 then g4 = g4 + g2 - g3 end i = i + 1 end",
           "g1 == " + std::to_string(e.g[1]) + " and g2 == " + std::to_string(e.g[2]) +
               " and g3 == " + std::to_string(e.g[3]) + " and g4 == " + std::to_string(e.g[4]));
}

void ours_command_loop(benchmark::State& state) {
  plotstring(0).text = "hello";
  Expected e;
  e.g[0] = 5LL * kPasses;
  loop_case(state, kCommandLoop, e, 1);
  plotstring(0).text.clear();
}
void peer_command_loop(benchmark::State& state) {
  lua_case(state,
           "local t, i, s = 'hello', 1, 0 while i <= " + kLuaPasses +
               " do s = s + string.len(t) i = i + 1 end",
           "s == " + std::to_string(5LL * kPasses));
}

BENCHMARK(ours_sum_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_sum_loop_interrupt_check)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_sum_loop_interrupt_check)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_sum_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_sum_loop_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_sum_loop)->Name("peer_sum_loop_process")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(walk_sum_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_runscript)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_runscript)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_script_call)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_script_call)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_if_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_if_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_call_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_call_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_switch_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_switch_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_command_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_command_loop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_command);
BENCHMARK(peer_command);

}  // namespace

int main(int argc, char** argv) {
  if (bench_child(argc, argv)) return run_sum_loop(argc, argv);
  reset_script_state();
  write_script();
  int status = run_ratio_benchmarks(argc, argv);
  reset_script_state();
  std::remove((g_folder + "/1.qsx").c_str());
  std::remove((g_folder + "/2.qsx").c_str());
  for (std::int32_t id : {kEmptyScript, kCallerScript, kIfLoop, kCallLoop, kAddScript, kSwitchLoop, kCommandLoop}) std::remove((g_folder + "/" + std::to_string(id) + ".qsx").c_str());
  rmdir(g_folder.c_str());
  return status;
}
