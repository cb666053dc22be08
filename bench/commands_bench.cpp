// The world's commands through the interpreter and the dispatch against
// direct calls of the same handlers, on a new game of the builder's test
// game (the party of four on map 0, its NPCs, five of item 1 in slot 0).
// ours: one script of a for loop of 25,000 passes calling
//   getherostat(0, 0, 0), settag(5, i mod 2), inventory(1), npcx(1)
// (100,000 commands); peer: the same 100,000 calls straight to the handlers
// the table holds, with the same arguments in command_args. Both sides end
// with the same tags and the same last value (checked); each reports its
// time per command (goal: ours / peer at most 1.5).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "built_game.h"
#include "commands/command_floor.h"
#include "core/bitarray.h"
#include "core/filesys.h"
#include "game/game_state.h"
#include "game/state/inventory.h"
#include "game/state/tags.h"
#include "played_game.h"
#include "script/dispatch.h"
#include "script/fibres.h"
#include "script/interpreter.h"

namespace {

constexpr std::int32_t kPasses = 25000;
constexpr std::int32_t kCommands = 4 * kPasses;
constexpr std::int32_t kScript = 1;
constexpr std::int32_t kTag = 5;
constexpr std::int32_t kItem = 1;
constexpr std::int32_t kNPC = 1;
constexpr std::int32_t kGetHeroStat = 64, kSetTag = 13, kInventory = 82, kNPCX = 45;

builtgame::Game g_game;

// Nodes of a compiled script: kind, id, argc, argument offsets.
struct Code {
  std::vector<std::int32_t> w;
  std::int32_t node(std::int32_t kind, std::int32_t id, std::vector<std::int32_t> args) {
    const auto at = static_cast<std::int32_t>(w.size());
    w.insert(w.end(), {kind, id, static_cast<std::int32_t>(args.size())});
    w.insert(w.end(), args.begin(), args.end());
    return at;
  }
  std::int32_t num(std::int32_t v) { return node(tynumber, v, {}); }
  std::int32_t command(std::int32_t id, std::vector<std::int32_t> args) { return node(tyfunct, id, std::move(args)); }
};

// do(for(i, 1, 25000, 1, do(the four commands)), global 0 := npcx(1)), i
// in local 0.
std::vector<std::int32_t> loop_code() {
  Code c;
  c.node(tyflow, flowdo, {0, 0});
  const std::int32_t body = c.node(
      tyflow, flowdo,
      {c.command(kGetHeroStat, {c.num(0), c.num(0), c.num(0)}),
       c.command(kSetTag, {c.num(kTag), c.node(tymath, 2, {c.node(tylocal, 0, {}), c.num(2)})}),
       c.command(kInventory, {c.num(kItem)}), c.command(kNPCX, {c.num(kNPC)})});
  c.w[3] = c.node(tyflow, flowfor, {c.num(-1), c.num(1), c.num(kPasses), c.num(1), body});
  c.w[4] = c.node(tymath, 16, {c.num(0), c.command(kNPCX, {c.num(kNPC)})});
  return c.w;
}

bool write_script() {
  const std::vector<std::int32_t> code = loop_code();
  const std::vector<std::int16_t> header{18, 1, 0, 3, 0, 0, 0, 0, 0};
  FILE* f = std::fopen((tmpdir_path() + std::to_string(kScript) + ".qsx").c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(header.data(), 2, header.size(), f) == header.size() &&
                  std::fwrite(code.data(), 4, code.size(), f) == code.size();
  return std::fclose(f) == 0 && ok;
}

// The end state both sides must leave: every tag and one-time bit, and the
// NPC's x as npcx gives it (the script's global 0, the last value of the
// direct calls).
struct EndState {
  std::vector<std::int32_t> tags, onetime;
  std::int32_t npc_x = 0;
  bool operator==(const EndState&) const = default;
};
EndState end_state(std::int32_t npc_x) {
  return {tags().items(), onetime().items(), npc_x};
}
EndState g_script_end, g_direct_end;

void set_counter(benchmark::State& state) {
  state.counters["per_command"] = benchmark::Counter(double(kCommands), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}

void ours_commands(benchmark::State& state) {
  for (auto _ : state) {
    setbit(tags(), 0, kTag, 1);
    trigger_script(kScript, 0, false, "bench", "", 0);
    run_queued_scripts();
    interpret_scripts();
  }
  g_script_end = end_state(script_global(0));
  set_counter(state);
  if (nowscript() != -1) state.SkipWithError("the script did not end");
}

// One call as the interpreter makes it: its arguments in command_args, its
// node current (the argc a handler reads), the value reset, the handler.
struct DirectCall {
  CommandHandler handler;
  std::int32_t node[3];
};

void peer_commands(benchmark::State& state) {
  DirectCall calls[4] = {{command_handler(kGetHeroStat), {tyfunct, kGetHeroStat, 3}},
                         {command_handler(kSetTag), {tyfunct, kSetTag, 2}},
                         {command_handler(kInventory), {tyfunct, kInventory, 1}},
                         {command_handler(kNPCX), {tyfunct, kNPCX, 1}}};
  for (const DirectCall& c : calls)
    if (c.handler == nullptr) {
      state.SkipWithError("a command has no handler");
      return;
    }
  std::array<std::int32_t, kMaxCommandArgs>& args = command_args();
  for (auto _ : state) {
    setbit(tags(), 0, kTag, 1);
    for (std::int32_t i = 1; i <= kPasses; i++) {
      args[0] = 0;
      args[1] = 0;
      args[2] = 0;
      set_current_node(calls[0].node);
      script_return_value() = 0;
      calls[0].handler();
      args[0] = kTag;
      args[1] = i % 2;
      set_current_node(calls[1].node);
      script_return_value() = 0;
      calls[1].handler();
      args[0] = kItem;
      set_current_node(calls[2].node);
      script_return_value() = 0;
      calls[2].handler();
      args[0] = kNPC;
      set_current_node(calls[3].node);
      script_return_value() = 0;
      calls[3].handler();
    }
  }
  set_current_node(nullptr);
  g_direct_end = end_state(script_return_value());
  set_counter(state);
}

bool start() {
  if (!builtgame::start_played_game(g_game, 3)) return false;
  register_world_commands();
  inventory()[0] = InventorySlot{true, kItem, 5, {}};
  return write_script();
}

void stop() {
  reset_commands_floor_state();
  // The last pass, 25,000, clears the tag; the NPC stands inside the map.
  if (!(g_script_end == g_direct_end) || readbit(tags(), 0, kTag) != 0 || g_script_end.npc_x <= 0)
    std::printf("commands: the end states differ (npcx %d against %d)\n", g_script_end.npc_x, g_direct_end.npc_x);
}

BENCHMARK(ours_commands)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_commands)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return builtgame::run_pairs_on_game(argc, argv, g_game, "commands_bench", {"--quiet-autorun"}, start,
                                      "the new game did not start", stop);
}
