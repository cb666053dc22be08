// RELOAD documents of 50 MB in the RELD form, a realistic mix of many small
// nodes (records of integers, short names and texts, floats, small lists)
// and some long strings:
//   reload_load: a whole load in this process against `cat` of the same
//     file;
//   reload_load_process: this program started afresh to load the file once,
//     against the same `cat`: both sides whole processes;
//   reload_save (SerializeBin: write, fsync, rename) against `cp` of the
//     same bytes followed by `sync`;
//   the peak memory of a load (a fresh process that only loads it, less one
//   that does nothing) and its bytes per node.
// The first run of each in the process is printed beside the warm figures.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "peer_tool.h"
#include "ratio_reporter.h"
#include "storage/reload.h"
#include "storage/reload_internal.h"

using namespace RELOAD;

namespace {

constexpr std::int64_t kTargetBytes = 50 * 1000 * 1000;

std::string g_dir;
std::string g_file;
ReloadDocument* g_doc = nullptr;
std::int64_t g_nodes = 0;
std::int64_t g_file_bytes = 0;

std::string text_of(std::mt19937_64& rng, std::size_t n) {
  static const char words[] = "the quick brown fox jumps over a lazy dog while heroes cast spells ";
  std::string s(n, ' ');
  std::size_t at = rng() % (sizeof words - 1);
  for (char& c : s) c = words[at++ % (sizeof words - 1)];
  return s;
}

// Records of a game-data kind until the file would hold about kTargetBytes.
ReloadDocument* build_document() {
  std::mt19937_64 rng(20240601);
  ReloadDocument* doc = CreateDocument();
  ReloadNode* root = CREATENODE(doc, "gamedata");
  SETROOTNODE(doc, root);
  static const char* stats[] = {"hp", "mp", "str", "acc", "def", "dog", "mag", "wil", "spd", "ctr", "focus", "hits"};
  ReloadNode* heroes = AppendChildNode(root, "heroes");
  std::int64_t estimate = 0;
  for (int id = 0; estimate < kTargetBytes; ++id) {
    ReloadNode* hero = AppendChildInteger(heroes, "hero", id);
    AppendChildString(hero, "name", text_of(rng, 6 + rng() % 14));
    for (const char* stat : stats) AppendChildInteger(hero, stat, static_cast<std::int64_t>(rng() % (1 + (rng() % 4 == 0 ? 100000 : 200))));
    SetChildFloat(hero, "scale", 0.5 + (rng() % 100) / 64.0);
    SetChildFloat(hero, "rate", (rng() % 1000) / 7.0);
    ReloadNode* spells = AppendChildNode(hero, "spells");
    for (int s = 0; s < 5; ++s) AppendChildInteger(spells, "spell", static_cast<std::int64_t>(rng() % 300));
    AppendChildNode(hero, "flags");
    estimate += 234;
    if (id % 50 == 0) {
      std::size_t n = 2000 + rng() % 20000;
      AppendChildString(hero, "description", text_of(rng, n));
      estimate += static_cast<std::int64_t>(n) + 10;
    }
  }
  return doc;
}

std::int64_t count_nodes(ReloadNode* node) {
  std::int64_t n = 1;
  for (ReloadNode* c = FirstChildNode(node); c; c = NextSiblingNode(c)) n += count_nodes(c);
  return n;
}

void ours_reload_load(benchmark::State& state) {
  for (auto _ : state) {
    ReloadDocument* doc = LOADDOCUMENT(g_file, LOAD_WHOLE_TREE);
    if (!doc) {
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();
    FreeDocument(doc);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * g_file_bytes);
}

void peer_cat(benchmark::State& state) {
  for (auto _ : state)
    if (!run_peer_tool({"cat", g_file})) state.SkipWithError("cat did not run");
  state.SetBytesProcessed(state.iterations() * g_file_bytes);
}

void ours_reload_load_process(benchmark::State& state) {
  for (auto _ : state)
    if (!run_own_process("load", {g_file})) state.SkipWithError("the loading child failed");
  state.SetBytesProcessed(state.iterations() * g_file_bytes);
}

void ours_reload_save(benchmark::State& state) {
  std::string out = g_dir + "/saved.reld";
  // The document saved is the one the file holds, loaded here: the loads
  // above ran without another large document resident.
  if (!g_doc) g_doc = LOADDOCUMENT(g_file, LOAD_WHOLE_TREE);
  for (auto _ : state)
    if (!SerializeBin(out, g_doc)) state.SkipWithError("save failed");
  state.SetBytesProcessed(state.iterations() * g_file_bytes);
}

void peer_reload_save(benchmark::State& state) {
  std::string out = g_dir + "/copied.reld";
  for (auto _ : state)
    if (!run_peer_tool({"cp", g_file, out}) || !run_peer_tool({"sync"})) state.SkipWithError("cp or sync did not run");
  state.SetBytesProcessed(state.iterations() * g_file_bytes);
}

BENCHMARK(ours_reload_load)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(peer_cat)->Name("peer_reload_load")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(ours_reload_load_process)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(peer_cat)->Name("peer_reload_load_process")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(ours_reload_save)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(peer_reload_save)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The process's peak resident memory in bytes (VmHWM: a fresh program's
// own, unlike the rusage of a child that shared its parent's pages).
std::int64_t peak_resident() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long long kb = -1;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb * 1024;
}

// The children, started by run_own_process with the document argv[2]:
// "load" loads it whole; "peak-load" and "peak-idle" write the peak memory
// after loading it, or after doing nothing, into the file argv[3].
int child_main(const std::string& child, int argc, char** argv) {
  if (argc < 3) return 2;
  DocPtr doc;
  if (child != "peak-idle") {
    doc.reset(LOADDOCUMENT(argv[2], LOAD_WHOLE_TREE));
    if (!doc) return 1;
  }
  if (child == "load") return 0;
  if (argc < 4) return 2;
  FILE* out = std::fopen(argv[3], "w");
  if (!out) return 1;
  std::fprintf(out, "%lld\n", static_cast<long long>(peak_resident()));
  std::fclose(out);
  return 0;
}

std::int64_t child_peak(const char* child) {
  std::string report = g_dir + "/peak";
  if (!run_own_process(child, {g_file, report})) return -1;
  long long bytes = -1;
  if (FILE* f = std::fopen(report.c_str(), "r")) {
    if (std::fscanf(f, "%lld", &bytes) != 1) bytes = -1;
    std::fclose(f);
  }
  unlink(report.c_str());
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* child = bench_child(argc, argv)) return child_main(child, argc, argv);
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/reloadbench.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return 1;
  g_dir = name.data();
  g_file = g_dir + "/document.reld";
  g_doc = build_document();
  if (!SerializeBin(g_file, g_doc)) {
    std::fprintf(stderr, "reload_bench: couldn't write the document\n");
    return 1;
  }
  g_nodes = count_nodes(DocumentRoot(g_doc));
  FreeDocument(g_doc);
  g_doc = nullptr;
  struct stat st;
  if (stat(g_file.c_str(), &st) != 0) return 1;
  g_file_bytes = st.st_size;
  run_ratio_benchmarks(argc, argv);

  std::int64_t loaded_peak = child_peak("peak-load");
  std::int64_t idle_peak = child_peak("peak-idle");
  bool memory = loaded_peak > 0 && idle_peak > 0;
  std::int64_t arena_bytes = 0;
  if (ReloadDocument* doc = LOADDOCUMENT(g_file, LOAD_WHOLE_TREE)) {
    arena_bytes = static_cast<std::int64_t>(doc->arena.reserved());
    FreeDocument(doc);
  }
  FreeDocument(g_doc);
  for (const char* f : {"/document.reld", "/saved.reld", "/copied.reld"}) unlink((g_dir + f).c_str());
  rmdir(g_dir.c_str());

  if (memory) {
    double peak = static_cast<double>(loaded_peak - idle_peak);
    std::printf("ratio reload_load_peak_memory/file %.2f (peak %.1f MB for %lld nodes: %.1f bytes per node; "
                "document arena %.1f bytes per node)\n",
                peak / g_file_bytes, peak / 1e6, static_cast<long long>(g_nodes), peak / g_nodes,
                static_cast<double>(arena_bytes) / g_nodes);
  }
  return 0;
}
