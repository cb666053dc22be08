// The interpreter against lua5.4 on the same loop: the sum of 1 to
// 10,000,000 in a while loop over two locals. Each side checks its sum: ours
// wraps in 32 bits to -2004260032, lua's 64-bit integers give 50000005000000.
// Also one script_command through the dispatch table against a direct call
// of the same handler, and "ratio sum_loop_process <x>" for this program
// started afresh to run the loop, as lua5.4 is. And a million starts of an
// empty script among 3,000 script names, from the engine and from a script's
// call, against the same starts with no names and against lua5.4 calling an
// empty function a million times. Against lua5.4 too: the sum loop adding
// every third number to a second local as well; a million calls of a script
// of two arguments that returns their sum; a million passes of a loop of
// global reads and writes through a switch of four cases; and a million
// calls of a script-string command (a string's length) in a loop.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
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

constexpr std::int32_t kThirdsScript = 10;
constexpr std::int32_t kSwitchScript = 11;
constexpr std::int32_t kStringScript = 12;
constexpr std::int32_t kAddScript = 13;
constexpr std::int32_t kAddCallerScript = 14;
// The sum of the multiples of 3 up to 10,000,000, wrapped and not.
constexpr std::int32_t kWrappedThirds = -2099742443;
// The sum of i + 1 for i from 1 to 1,000,000, wrapped.
constexpr std::int32_t kWrappedCallSum = 1785293664;
constexpr std::int32_t kPasses = 1000000;
const char* const kLengthText = "hello world";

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
  std::int32_t num(std::int32_t v) { return node(1, v, {}); }
  std::int32_t global(std::int32_t id) { return node(3, id, {}); }
  std::int32_t local(std::int32_t slot) { return node(4, slot, {}); }
  std::int32_t math(std::int32_t id, std::int32_t a, std::int32_t b) { return node(5, id, {a, b}); }
  // setvar of a local or a global.
  std::int32_t set_local(std::int32_t slot, std::int32_t value) { return math(16, num(~slot), value); }
  std::int32_t set_global(std::int32_t id, std::int32_t value) { return math(16, num(id), value); }
  std::int32_t add_to_local(std::int32_t slot, std::int32_t value) {
    return set_local(slot, math(6, local(slot), value));
  }
  // The root do comes first, with room for its statements; finish fills them in.
  void root(std::size_t statements) { node(2, 0, std::vector<std::int32_t>(statements, 0)); }
  std::vector<std::int32_t> finish(const std::vector<std::int32_t>& statements) {
    for (std::size_t k = 0; k < statements.size(); ++k) w[3 + k] = statements[k];
    return w;
  }
  // i = 1; while (i <= passes) do (body..., i += 1), with i in slot 0.
  std::int32_t counted_loop(std::int32_t passes, std::vector<std::int32_t> body) {
    body.push_back(add_to_local(0, num(1)));
    const auto cond = math(14, local(0), num(passes));
    return node(2, 10, {cond, node(2, 0, std::move(body))});
  }
};

// The sum loop, and every i divisible by 3 added to t as well; s and t to
// globals 0 and 1.
std::vector<std::int32_t> thirds_code() {
  Code c;
  c.root(4);
  const auto init = c.set_local(0, c.num(1));
  const auto test = c.math(10, c.math(2, c.local(0), c.num(3)), c.num(0));
  const auto third = c.node(2, 4, {test, c.node(2, 5, {c.add_to_local(2, c.local(0))}), c.node(2, 6, {})});
  const auto loop = c.counted_loop(10000000, {c.add_to_local(1, c.local(0)), third});
  return c.finish({init, loop, c.set_global(0, c.local(1)), c.set_global(1, c.local(2))});
}

// switch (i mod 4): 0, global 0 += 1; 1, global 1 = global 1 xor global 0;
// 2, global 2 += 2; 3, global 3 = global 0 + global 2.
std::vector<std::int32_t> switch_code() {
  Code c;
  c.root(2);
  const auto init = c.set_local(0, c.num(1));
  auto block = [&c](std::int32_t statement) { return c.node(2, 0, {statement}); };
  const auto cases = c.node(2, 15, {c.math(2, c.local(0), c.num(4)),
                                    c.num(0), block(c.set_global(0, c.math(6, c.global(0), c.num(1)))),
                                    c.num(1), block(c.set_global(1, c.math(7, c.global(1), c.global(0)))),
                                    c.num(2), block(c.set_global(2, c.math(6, c.global(2), c.num(2)))),
                                    c.num(3), block(c.set_global(3, c.math(6, c.global(0), c.global(2))))});
  return c.finish({init, c.counted_loop(kPasses, {cases})});
}

// s += stringlength(string 0) a million times; s to global 0.
std::vector<std::int32_t> string_code() {
  Code c;
  c.root(3);
  const auto init = c.set_local(0, c.num(1));
  const auto loop = c.counted_loop(kPasses, {c.add_to_local(1, c.node(6, 216, {c.num(0)}))});
  return c.finish({init, loop, c.set_global(0, c.local(1))});
}

// return (a + b)
std::vector<std::int32_t> add_code() {
  Code c;
  c.root(1);
  return c.finish({c.node(2, 3, {c.math(6, c.local(0), c.local(1))})});
}

// s += the add script of (i, 1) a million times; s to global 0.
std::vector<std::int32_t> add_caller_code() {
  Code c;
  c.root(3);
  const auto init = c.set_local(0, c.num(1));
  const auto call = c.node(7, kAddScript, {c.local(0), c.num(1)});
  const auto loop = c.counted_loop(kStarts, {c.add_to_local(1, call)});
  return c.finish({init, loop, c.set_global(0, c.local(1))});
}

// The globals the switch loop leaves, in 64 bits: the same in 32.
struct SwitchGlobals {
  std::int64_t g[4] = {0, 0, 0, 0};
};
SwitchGlobals switch_globals() {
  SwitchGlobals r;
  for (std::int64_t i = 1; i <= kPasses; ++i) {
    switch (i % 4) {
      case 0: r.g[0] += 1; break;
      case 1: r.g[1] ^= r.g[0]; break;
      case 2: r.g[2] += 2; break;
      default: r.g[3] = r.g[0] + r.g[2]; break;
    }
  }
  return r;
}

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
  write_compiled(kThirdsScript, 3, thirds_code());
  write_compiled(kSwitchScript, 1, switch_code());
  write_compiled(kStringScript, 2, string_code());
  write_compiled(kAddScript, 2, add_code(), 2);
  write_compiled(kAddCallerScript, 2, add_caller_code());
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

// Runs script id to its end; false when global 0 (and 1 to 3, from want)
// then differs.
bool run_checked(std::int32_t id, std::vector<std::int32_t> want) {
  for (std::int32_t g = 0; g < 4; ++g) set_script_global(g, 0);
  trigger_script(id, 0, false, "bench", "", 0);
  run_queued_scripts();
  interpret_scripts();
  for (std::size_t g = 0; g < want.size(); ++g)
    if (script_global(static_cast<std::int32_t>(g)) != want[g]) return false;
  return true;
}

void ours_sum_thirds(benchmark::State& state) {
  for (auto _ : state)
    if (!run_checked(kThirdsScript, {kWrappedSum, kWrappedThirds})) state.SkipWithError("wrong sums");
}

void peer_sum_thirds(benchmark::State& state) {
  const std::string loop =
      "local i, s, t = 1, 0, 0 while i <= 10000000 do s = s + i if i % 3 == 0 then t = t + i end i = i + 1 end"
      " os.exit((s == 50000005000000 and t == 16666668333333) and 0 or 1)";
  for (auto _ : state)
    if (!run_peer_tool({"lua5.4", "-e", loop})) state.SkipWithError("lua5.4 failed or gave other sums");
}

void ours_call_with_args(benchmark::State& state) {
  for (auto _ : state)
    if (!run_checked(kAddCallerScript, {kWrappedCallSum})) state.SkipWithError("wrong sum");
}

void peer_call_with_args(benchmark::State& state) {
  const std::string loop =
      "local function f(a, b) return a + b end local i, s = 1, 0 while i <= 1000000 do s = s + f(i, 1) i = i + 1 end"
      " os.exit(s == 500001500000 and 0 or 1)";
  for (auto _ : state)
    if (!run_peer_tool({"lua5.4", "-e", loop})) state.SkipWithError("lua5.4 failed or gave another sum");
}

void ours_switch_globals(benchmark::State& state) {
  const SwitchGlobals r = switch_globals();
  std::vector<std::int32_t> want;
  for (std::int64_t v : r.g) want.push_back(static_cast<std::int32_t>(v));
  for (auto _ : state)
    if (!run_checked(kSwitchScript, want)) state.SkipWithError("wrong globals");
}

// lua5.4 has no switch: an if chain on the remainder, over global variables.
void peer_switch_globals(benchmark::State& state) {
  const SwitchGlobals r = switch_globals();
  const std::string loop =
      "G0, G1, G2, G3 = 0, 0, 0, 0 local i = 1 while i <= 1000000 do local m = i % 4"
      " if m == 0 then G0 = G0 + 1 elseif m == 1 then G1 = G1 ~ G0 elseif m == 2 then G2 = G2 + 2"
      " elseif m == 3 then G3 = G0 + G2 end i = i + 1 end os.exit((G0 == " +
      std::to_string(r.g[0]) + " and G1 == " + std::to_string(r.g[1]) + " and G2 == " + std::to_string(r.g[2]) +
      " and G3 == " + std::to_string(r.g[3]) + ") and 0 or 1)";
  for (auto _ : state)
    if (!run_peer_tool({"lua5.4", "-e", loop})) state.SkipWithError("lua5.4 failed or gave other globals");
}

void ours_string_command(benchmark::State& state) {
  plotstring(0).text = kLengthText;
  const auto want = static_cast<std::int32_t>(std::strlen(kLengthText)) * kPasses;
  for (auto _ : state)
    if (!run_checked(kStringScript, {want})) state.SkipWithError("wrong sum");
  plotstring(0).text.clear();
}

void peer_string_command(benchmark::State& state) {
  const std::string loop = std::string("local t = \"") + kLengthText +
                           "\" local i, s = 1, 0 while i <= 1000000 do s = s + string.len(t) i = i + 1 end"
                           " os.exit(s == " + std::to_string(std::strlen(kLengthText) * kPasses) + " and 0 or 1)";
  for (auto _ : state)
    if (!run_peer_tool({"lua5.4", "-e", loop})) state.SkipWithError("lua5.4 failed or gave another sum");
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
BENCHMARK(ours_sum_thirds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_sum_thirds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_call_with_args)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_call_with_args)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_switch_globals)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_switch_globals)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_string_command)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_string_command)->Unit(benchmark::kMillisecond)->UseRealTime();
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
  for (std::int32_t id : {kEmptyScript, kCallerScript, kThirdsScript, kSwitchScript, kStringScript, kAddScript,
                          kAddCallerScript})
    std::remove((g_folder + "/" + std::to_string(id) + ".qsx").c_str());
  rmdir(g_folder.c_str());
  return status;
}
