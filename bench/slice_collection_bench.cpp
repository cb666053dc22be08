// Loading a slice collection of 10,000 slices (a mix of containers,
// rectangles, texts, grids, panels and sprites, four levels deep) from its
// RELD file against loading the same file as a plain document: the slice
// tree costs what its keys cost to read and its slices to make. Also
// prints the file's bytes per slice and the heap bytes of a loaded slice.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ratio_reporter.h"
#include "slices/slice.h"
#include "slices/slice_persist.h"
#include "slices/slice_types.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

constexpr int kSlices = 10000;

std::string g_file;

Slice* random_slice(std::mt19937& rng, Slice* parent) {
  static const std::int32_t types[] = {slContainer, slContainer, slRectangle, slRectangle, slText,
                                       slText,      slGrid,      slPanel,     slSprite,    slScroll};
  std::int32_t type = types[rng() % std::size(types)];
  Slice* sl = NewSliceByType(type, parent, rng() % 4 == 0 ? -102014 : 0);
  sl->Pos = {static_cast<std::int32_t>(rng() % 300), static_cast<std::int32_t>(rng() % 200)};
  sl->Size = {static_cast<std::int32_t>(rng() % 100), static_cast<std::int32_t>(rng() % 40)};
  if (rng() % 2) sl->Fill = -1, sl->FillMode = static_cast<std::int32_t>(rng() % 3);
  if (rng() % 3 == 0) sl->PaddingLeft = sl->PaddingRight = 4;
  switch (type) {
    case slRectangle: ChangeRectangleSlice(sl, rng() % 2 ? 1 : -2, -999, -2, -2); break;
    case slText: ChangeTextSlice(sl, rng() % 2 ? "${ITEM}" : "A longer line of text", -2, -1); break;
    case slGrid: ChangeGridSlice(sl, 2, 3); break;
    case slPanel: ChangePanelSlice(sl, -1, 1, 20, 0.3); break;
    case slSprite: GetSpriteSliceData(sl)->record = static_cast<std::int32_t>(rng() % 40); break;
    default: break;
  }
  return sl;
}

// kSlices slices under a root as a screen is built: a few panels of
// groups of rows of cells, fanning out ten ways a level, four levels deep.
void write_collection() {
  std::mt19937 rng(7);
  Slice* root = NewSliceByType(slContainer, nullptr, 0);
  std::vector<Slice*> level{root};
  int made = 1;
  while (made < kSlices) {
    std::vector<Slice*> next;
    for (Slice* parent : level) {
      for (int k = 0; k < 10 && made < kSlices; ++k, ++made) next.push_back(random_slice(rng, parent));
    }
    level = std::move(next);
  }
  char dir[] = "/tmp/slice_collection_bench.XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  g_file = std::string(dir) + "/slicetree_0_1.reld";
  SliceSaveToFile(root, g_file);
  DeleteSlice(root);
}

void ours_load_collection(benchmark::State& state) {
  for (auto _ : state) {
    Slice* root = NewSlice(nullptr);
    SliceLoadFromFile(root, g_file, false, 1);
    benchmark::DoNotOptimize(root->NumChildren);
    state.PauseTiming();
    DeleteSlice(root);
    state.ResumeTiming();
  }
}

void peer_load_collection(benchmark::State& state) {
  for (auto _ : state) {
    ReloadDocument* doc = LOADDOCUMENT(g_file, LOAD_WHOLE_TREE);
    benchmark::DoNotOptimize(doc);
    FreeDocument(doc);
  }
}

BENCHMARK(ours_load_collection)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(peer_load_collection)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void report_sizes() {
  FILE* f = std::fopen(g_file.c_str(), "rb");
  long bytes = 0;
  if (f && std::fseek(f, 0, SEEK_END) == 0) bytes = std::ftell(f);
  if (f) std::fclose(f);
  std::size_t before = mallinfo2().uordblks;
  Slice* root = NewSlice(nullptr);
  SliceLoadFromFile(root, g_file, false, 1);
  std::size_t after = mallinfo2().uordblks;
  DeleteSlice(root);
  std::printf("file bytes per slice %.1f\n", static_cast<double>(bytes) / kSlices);
  std::printf("heap bytes per loaded slice %.1f\n", static_cast<double>(after - before) / kSlices);
}

}  // namespace

int main(int argc, char** argv) {
  write_collection();
  report_sizes();
  int result = run_ratio_benchmarks(argc, argv);
  unlink(g_file.c_str());
  rmdir(g_file.substr(0, g_file.rfind('/')).c_str());
  return result;
}
