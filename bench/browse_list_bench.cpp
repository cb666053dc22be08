// The file browser's list, each against a coreutils tool doing the same
// kind of work:
//   browse_list: build_browse_list of a folder of 10,000 files (browse kind
//     0, mask "*": every file listed, displayed and sorted) against `ls -f`
//     of it, which lists the names unsorted. Goal <= 3.
//   natural_sort: the rows' sort of 100,000 names (lower-case letters and
//     numbers) in natural order, copying them first, against
//     `LC_ALL=C sort -V` of a file of them. Goal <= 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "tools/browse_list.h"

namespace {

constexpr int kFiles = 10000, kNames = 100000;

std::string g_base, g_folder, g_names_file;
std::vector<BrowseMenuEntry> g_names;

std::uint32_t next_random() {
  static std::uint32_t x = 2463534242u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// Words and numbers as files are named: "map12b", "level 7", "x300y2".
std::string random_name() {
  std::string name;
  bool digits = next_random() % 2;
  for (int part = 1 + int(next_random() % 4); part > 0; part--, digits = !digits) {
    if (digits)
      name += std::to_string(1 + next_random() % 100000);
    else
      for (int k = 1 + int(next_random() % 6); k > 0; k--) name += char('a' + next_random() % 26);
  }
  return name;
}

bool make_fixtures() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/browsebench.XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  g_base = pattern;
  g_folder = g_base + "/files/";
  if (::mkdir(g_folder.c_str(), 0700) != 0) return false;
  for (int i = 0; i < kFiles; i++) {
    FILE* f = std::fopen((g_folder + random_name() + "_" + std::to_string(i) + ".dat").c_str(), "wb");
    if (!f) return false;
    std::fclose(f);
  }
  g_names_file = g_base + "/names.txt";
  FILE* f = std::fopen(g_names_file.c_str(), "wb");
  if (!f) return false;
  for (int i = 0; i < kNames; i++) {
    BrowseMenuEntry e;
    e.kind = kEntrySelectable;
    e.caption = e.filename = random_name();
    std::fprintf(f, "%s\n", e.caption.c_str());
    g_names.push_back(std::move(e));
  }
  return std::fclose(f) == 0;
}

void remove_fixtures() {
  if (g_base.empty()) return;
  run_peer_tool({"rm", "-rf", "--", g_base});
}

void ours_browse_list(benchmark::State& state) {
  BrowseState browse;
  browse.kind = kBrowseAny;
  browse.mask = "*";
  std::vector<BrowseMenuEntry> list;
  for (auto _ : state) {
    browse.current_folder = g_folder;
    browse.progress_shown = false;
    build_browse_list(list, browse);
    benchmark::DoNotOptimize(list.data());
  }
  if (list.size() < std::size_t(kFiles)) state.SkipWithError("files missing from the list");
}

void peer_browse_list(benchmark::State& state) {
  for (auto _ : state) {
    if (!run_peer_tool({"ls", "-f", g_folder})) {
      state.SkipWithError("ls did not run");
      break;
    }
  }
}

void ours_natural_sort(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<BrowseMenuEntry> list = g_names;
    sort_browse_entries(list, 0, std::int32_t(list.size()) - 1);
    benchmark::DoNotOptimize(list.data());
  }
}

void peer_natural_sort(benchmark::State& state) {
  for (auto _ : state) {
    if (!run_peer_tool({"sort", "-V", g_names_file})) {
      state.SkipWithError("sort did not run");
      break;
    }
  }
}

BENCHMARK(ours_browse_list)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_browse_list)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_natural_sort)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_natural_sort)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // sort's version order without the locale's collation, as the goal says.
  setenv("LC_ALL", "C", 1);
  if (!make_fixtures()) {
    std::fprintf(stderr, "browse_list_bench: cannot write the fixtures\n");
    remove_fixtures();
    return 1;
  }
  int rc = run_ratio_benchmarks(argc, argv);
  remove_fixtures();
  return rc;
}
