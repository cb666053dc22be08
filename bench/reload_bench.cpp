// RELOAD documents of 50 MB in the RELD form, a realistic mix of many small
// nodes (records of integers, short names and texts, floats, small lists)
// and some long strings:
//   load (whole) against `cat` of the same file,
//   save (SerializeBin: write, fsync, rename) against `cp` of the same
//   bytes followed by `sync`,
//   the peak memory of a load (a fresh process that only loads it, less
//   one that does nothing) and its bytes per node.
// Prints "ratio ..." lines (best of the iterations, wall-clock time).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "peer_tool.h"
#include "storage/reload.h"
#include "storage/reload_internal.h"

extern char** environ;

using namespace RELOAD;

namespace {

constexpr std::int64_t kTargetBytes = 50 * 1000 * 1000;

std::string g_dir;
std::string g_file;
ReloadDocument* g_doc = nullptr;
std::int64_t g_nodes = 0;
std::int64_t g_file_bytes = 0;
double g_load = std::numeric_limits<double>::infinity();
double g_cat = std::numeric_limits<double>::infinity();
double g_save = std::numeric_limits<double>::infinity();
double g_cp_sync = std::numeric_limits<double>::infinity();

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

void BM_reload_load(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ReloadDocument* doc = LOADDOCUMENT(g_file, LOAD_WHOLE_TREE);
    g_load = std::min(g_load, seconds_since(start));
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

void BM_cat(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!run_peer_tool({"cat", g_file})) {
      state.SkipWithError("cat did not run");
      break;
    }
    g_cat = std::min(g_cat, seconds_since(start));
  }
  state.SetBytesProcessed(state.iterations() * g_file_bytes);
}

void BM_reload_save(benchmark::State& state) {
  std::string out = g_dir + "/saved.reld";
  // The document saved is the one the file holds, loaded here: the loads
  // above ran without another large document resident.
  if (!g_doc) g_doc = LOADDOCUMENT(g_file, LOAD_WHOLE_TREE);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!SerializeBin(out, g_doc)) {
      state.SkipWithError("save failed");
      break;
    }
    g_save = std::min(g_save, seconds_since(start));
  }
  state.SetBytesProcessed(state.iterations() * g_file_bytes);
}

void BM_cp_sync(benchmark::State& state) {
  std::string out = g_dir + "/copied.reld";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!run_peer_tool({"cp", g_file, out}) || !run_peer_tool({"sync"})) {
      state.SkipWithError("cp or sync did not run");
      break;
    }
    g_cp_sync = std::min(g_cp_sync, seconds_since(start));
  }
  state.SetBytesProcessed(state.iterations() * g_file_bytes);
}

BENCHMARK(BM_reload_load)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_cat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_reload_save)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_cp_sync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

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

// Child modes for the memory figure: report the peak after loading the
// file, or after doing nothing, into the file named last.
int child_main(int argc, char** argv) {
  if (argc < 4) return 1;
  ReloadDocument* doc = nullptr;
  if (std::strcmp(argv[1], "--child-load") == 0) {
    doc = LOADDOCUMENT(argv[2], LOAD_WHOLE_TREE);
    if (!doc) return 1;
  }
  FILE* out = std::fopen(argv[3], "w");
  if (!out) return 1;
  std::fprintf(out, "%lld\n", static_cast<long long>(peak_resident()));
  std::fclose(out);
  FreeDocument(doc);
  return 0;
}

std::int64_t child_peak(const std::string& exe, const char* mode) {
  std::string report = g_dir + "/peak";
  if (!run_peer_tool({exe, mode, g_file, report})) return -1;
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
  if (argc > 1 && std::strncmp(argv[1], "--child-", 8) == 0) return child_main(argc, argv);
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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  char exe[4096];
  ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::int64_t loaded_peak = -1, idle_peak = -1;
  if (len > 0) {
    exe[len] = 0;
    loaded_peak = child_peak(exe, "--child-load");
    idle_peak = child_peak(exe, "--child-idle");
  }
  bool memory = loaded_peak > 0 && idle_peak > 0;
  std::int64_t arena_bytes = 0;
  if (ReloadDocument* doc = LOADDOCUMENT(g_file, LOAD_WHOLE_TREE)) {
    arena_bytes = static_cast<std::int64_t>(doc->arena.reserved());
    FreeDocument(doc);
  }
  FreeDocument(g_doc);
  for (const char* f : {"/document.reld", "/saved.reld", "/copied.reld"}) unlink((g_dir + f).c_str());
  rmdir(g_dir.c_str());

  double mb = g_file_bytes / 1e6;
  if (g_load < std::numeric_limits<double>::infinity() && g_cat < std::numeric_limits<double>::infinity()) {
    std::printf("ratio reload_load/cat %.2f (load %.1f ms, cat %.1f ms, %.1f MB, goal <= 10)"
        "  (best of the runs; peer a whole process, ours in-process)\n", g_load / g_cat,
                g_load * 1e3, g_cat * 1e3, mb);
  }
  if (g_save < std::numeric_limits<double>::infinity() && g_cp_sync < std::numeric_limits<double>::infinity()) {
    std::printf("ratio reload_save/cp+sync %.2f (save %.1f ms, cp+sync %.1f ms, goal <= 3)"
        "  (best of the runs; peer a whole process, ours in-process)\n", g_save / g_cp_sync,
                g_save * 1e3, g_cp_sync * 1e3);
  }
  if (memory) {
    double peak = static_cast<double>(loaded_peak - idle_peak);
    std::printf("ratio reload_load_peak_memory/file %.2f (peak %.1f MB for %lld nodes: %.1f bytes per node; "
                "document arena %.1f bytes per node)\n",
                peak / g_file_bytes, peak / 1e6, static_cast<long long>(g_nodes), peak / g_nodes,
                static_cast<double>(arena_bytes) / g_nodes);
  }
  return 0;
}
