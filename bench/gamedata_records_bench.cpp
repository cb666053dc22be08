// Reading and converting every text box, item, attack, enemy and formation
// of a built game with 1,000 records of each kind:
//   gamedata_records: in this process, against `cat` of the same lumps to
//     /dev/null;
//   gamedata_records_process: this program started afresh to read them all
//     once, against the same `cat`: both sides whole processes.
// The first run of each in the process is printed beside the warm figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "built_game.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/records.h"
#include "gamedata/attacks.h"
#include "gamedata/enemies.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/textbox.h"
#include "peer_tool.h"
#include "ratio_reporter.h"

namespace {

constexpr int kRecords = 1000;
builtgame::Game g_game;
const std::vector<std::string> kLumps = {"demo.say", "demo.itm", "demo.dt6", "attack.bin", "demo.dt1", "demo.for"};

void read_everything() {
  TextBox box;
  AttackData attack;
  EnemyDefinition enemy;
  Formation formation;
  ItemSummary item;
  std::vector<float> resist;
  // Kind by kind, as a loader walks a lump, each kind in a run of its files.
  {
    RecordRun run(game_lump("say"));
    for (int i = 0; i < kRecords; i++) LoadTextBox(box, i);
  }
  {
    RecordRun run(game_lump("itm"));
    for (int i = 0; i < kRecords; i++) load_item_summary(item, i);
    for (int i = 0; i < kRecords; i++) load_item_elementals(i, resist);
  }
  {
    RecordRun dt6(game_lump("dt6")), bin(workingdir_file("attack.bin"));
    for (int i = 0; i < kRecords; i++) load_attack_data(attack, i);
  }
  {
    RecordRun run(game_lump("dt1"));
    for (int i = 0; i < kRecords; i++) load_enemy(enemy, i, false);
  }
  const std::string formations = game_lump("for");
  RecordRun run(formations);
  for (int i = 0; i < kRecords; i++) LoadFormation(formation, formations, i);
  benchmark::DoNotOptimize(box.lines.data());
  benchmark::DoNotOptimize(attack.values_a.data());
  benchmark::DoNotOptimize(enemy.stats.data());
  benchmark::DoNotOptimize(formation.slots.data());
}

void ours_gamedata_records(benchmark::State& state) {
  for (auto _ : state) read_everything();
}

void peer_gamedata_records_cat(benchmark::State& state) { builtgame::time_cat(state, g_game, kLumps); }

void use_game(const std::string& folder) {
  game_session().working_folder = folder;
  game_session().archinym = "demo";
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
}

// The child: reads everything of the game in the folder argv[2] once.
int read_in_child(int argc, char** argv) {
  if (argc < 3) return 2;
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  use_game(argv[2]);
  read_everything();
  close_lazyclosed_files();
  return 0;
}

void ours_gamedata_records_process(benchmark::State& state) {
  for (auto _ : state)
    if (!run_own_process("read", {g_game.folder})) state.SkipWithError("the reading child failed");
}

// The peers' names carry the time option after their labels, so ours leaves
// it out (in this process its real and CPU times are alike).
BENCHMARK(ours_gamedata_records)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_gamedata_records_cat)->Name("peer_gamedata_records/cat")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_gamedata_records_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_gamedata_records_cat)
    ->Name("peer_gamedata_records_process")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (bench_child(argc, argv)) return read_in_child(argc, argv);
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  if (!builtgame::build(g_game, "gamedatarecords", {"--records", std::to_string(kRecords), "--palettes", "1"})) {
    std::fprintf(stderr, "gamedata_records_bench: couldn't build the test game\n");
    return 1;
  }
  use_game(g_game.folder);
  if (gen()[39] < kRecords - 1 || gen()[82] < kRecords - 1) {
    std::fprintf(stderr, "gamedata_records_bench: the built game has too few records\n");
    return 1;
  }
  run_ratio_benchmarks(argc, argv);
  close_lazyclosed_files();
  builtgame::remove(g_game);
  return 0;
}
