// Reading and converting every text box, item, attack, enemy and formation
// of a built game with 1,000 records of each kind, against `cat` of the
// same lumps to /dev/null in the same run. Prints
// "ratio gamedata_records/cat <x>" (best of the iterations of each,
// wall-clock).
#include <benchmark/benchmark.h>

#include <chrono>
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

void BM_records(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    read_everything();
    g_game.best_ours = std::min(g_game.best_ours, builtgame::seconds_since(start));
  }
}

void BM_cat(benchmark::State& state) { builtgame::time_cat(state, g_game, kLumps); }

BENCHMARK(BM_records)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_cat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  set_message_sink([](void*, ErrorLevel, const std::string&) {}, nullptr);
  if (!builtgame::build(g_game, "gamedatarecords", {"--records", std::to_string(kRecords), "--palettes", "1"})) {
    std::fprintf(stderr, "gamedata_records_bench: couldn't build the test game\n");
    return 1;
  }
  game_session().working_folder = g_game.folder;
  game_session().archinym = "demo";
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
  if (gen()[39] < kRecords - 1 || gen()[82] < kRecords - 1) {
    std::fprintf(stderr, "gamedata_records_bench: the built game has too few records\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  close_lazyclosed_files();
  builtgame::finish(g_game, "gamedata_records/cat");
  return 0;
}
