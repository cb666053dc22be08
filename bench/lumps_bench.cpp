// Unlumping a 100 MB archive against `cp -r` of a folder holding the same
// lumps as files, on the same file system:
//   unlump: in this process, against `cp -r`;
//   unlump_process: this program started afresh to unlump the archive once,
//     against the same `cp -r`: both sides whole processes.
// Every run writes into a fresh folder, made and removed outside the timing.
// The first run of each in the process is printed beside the warm figures.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "peer_tool.h"
#include "ratio_reporter.h"
#include "storage/lumps.h"

namespace {

constexpr std::size_t kTotal = 100 * 1000 * 1000;

std::string g_root;     // the bench's own temporary folder
std::string g_archive;  // g_root/game.rpg
std::string g_folder;   // g_root/game: the same lumps as files
int g_run = 0;

bool write_all(std::FILE* f, const std::vector<std::uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// A game-like mix: many small lumps (records, scripts, palettes) and a few
// large ones (tile sets, music), 100 MB in all.
bool make_game() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/lumpbench.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return false;
  g_root = name.data();
  g_archive = g_root + "/game.rpg";
  g_folder = g_root + "/game";
  if (::mkdir(g_folder.c_str(), 0700) != 0) return false;
  std::FILE* archive = std::fopen(g_archive.c_str(), "wb");
  if (!archive) return false;
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  std::size_t done = 0;
  bool ok = true;
  for (int i = 0; done < kTotal && ok; ++i) {
    std::size_t size = (i % 10 == 9) ? 1000000 + next() % 4000000 : 100 + next() % 60000;
    size = std::min(size, kTotal - done);
    std::vector<std::uint8_t> data(size);
    for (auto& b : data) b = static_cast<std::uint8_t>(next() >> 56);
    std::string lump = "lump" + std::to_string(i) + ".bin";
    std::vector<std::uint8_t> head(lump.begin(), lump.end());
    head.push_back(0);
    auto s = static_cast<std::uint32_t>(size);
    // High 16-bit half first, each half little-endian.
    head.insert(head.end(), {std::uint8_t(s >> 16), std::uint8_t(s >> 24), std::uint8_t(s), std::uint8_t(s >> 8)});
    ok = write_all(archive, head) && write_all(archive, data);
    std::FILE* f = std::fopen((g_folder + "/" + lump).c_str(), "wb");
    ok = ok && f && write_all(f, data);
    if (f) ok = std::fclose(f) == 0 && ok;
    done += size;
  }
  return std::fclose(archive) == 0 && ok;
}

std::string fresh_target() { return g_root + "/out" + std::to_string(++g_run); }

void remove_target(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// Times `unlump` over fresh folders, each made and removed outside the timing.
template <typename Unlump>
void time_unlump(benchmark::State& state, bool make_folder, Unlump&& unlump_into) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string target = fresh_target();
    if (make_folder) ::mkdir(target.c_str(), 0700);
    state.ResumeTiming();
    if (!unlump_into(target)) {
      state.SkipWithError("unlumping or copying failed");
      break;
    }
    state.PauseTiming();
    remove_target(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void ours_unlump(benchmark::State& state) {
  time_unlump(state, true, [](const std::string& target) { return unlump(g_archive, target, false, false); });
}

void peer_cp_r(benchmark::State& state) {
  time_unlump(state, false, [](const std::string& target) { return run_peer_tool({"cp", "-r", g_folder, target}); });
}

// The child: unlumps the archive argv[2] into the folder argv[3], there already.
int unlump_in_child(int argc, char** argv) {
  if (argc < 4) return 2;
  return unlump(argv[2], argv[3], false, false) ? 0 : 1;
}

void ours_unlump_process(benchmark::State& state) {
  time_unlump(state, true, [](const std::string& target) { return run_own_process("unlump", {g_archive, target}); });
}

// The peers' names carry the time option after their labels, so ours leaves
// it out.
BENCHMARK(ours_unlump)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_cp_r)->Name("peer_unlump/cp_r")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_unlump_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_cp_r)->Name("peer_unlump_process")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (bench_child(argc, argv)) return unlump_in_child(argc, argv);
  if (!make_game()) {
    std::fprintf(stderr, "lumps_bench: couldn't write the test game\n");
    remove_target(g_root);
    return 1;
  }
  run_ratio_benchmarks(argc, argv);
  remove_target(g_root);
  return 0;
}
