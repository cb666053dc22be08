// Unlumping a 100 MB archive against `cp -r` of a folder holding the same
// lumps as files, in the same run and on the same file system. Prints
// "ratio unlump/cp -r <x>" (best of the iterations of each, wall-clock).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "storage/lumps.h"

extern char** environ;

namespace {

constexpr std::size_t kTotal = 100 * 1000 * 1000;

std::string g_root;     // the bench's own temporary folder
std::string g_archive;  // g_root/game.rpg
std::string g_folder;   // g_root/game: the same lumps as files
int g_run = 0;
double g_best_ours = std::numeric_limits<double>::infinity();
double g_best_peer = std::numeric_limits<double>::infinity();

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

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string fresh_target() { return g_root + "/out" + std::to_string(++g_run); }

void remove_target(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

bool run_cp(const std::string& target) {
  std::vector<std::string> args = {"cp", "-r", g_folder, target};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_unlump(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string target = fresh_target();
    ::mkdir(target.c_str(), 0700);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    unlump(g_archive, target, false, false);
    g_best_ours = std::min(g_best_ours, seconds_since(start));
    state.PauseTiming();
    remove_target(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_cp_r(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string target = fresh_target();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (!run_cp(target)) {
      state.SkipWithError("cp -r did not run");
      break;
    }
    g_best_peer = std::min(g_best_peer, seconds_since(start));
    state.PauseTiming();
    remove_target(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

BENCHMARK(BM_unlump)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_cp_r)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  if (!make_game()) {
    std::fprintf(stderr, "lumps_bench: couldn't write the test game\n");
    remove_target(g_root);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  remove_target(g_root);
  if (g_best_ours < std::numeric_limits<double>::infinity() && g_best_peer < std::numeric_limits<double>::infinity()) {
    std::printf("ratio unlump/cp -r %.3f"
        "  (best of the runs; peer a whole process, ours in-process)\n", g_best_ours / g_best_peer);
  }
  return 0;
}
