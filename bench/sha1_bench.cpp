// SHA-1 of a 100 MB file: our file_hash against coreutils' sha1sum run on
// the same file in the same run. Prints "ratio sha1/sha1sum <x>" (best of
// the iterations of each, wall-clock time).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/digest.h"

extern char** environ;

namespace {

constexpr std::size_t kSize = 100 * 1000 * 1000;

std::string g_path;
std::vector<std::uint8_t> g_data;
double g_best_ours = std::numeric_limits<double>::infinity();
double g_best_peer = std::numeric_limits<double>::infinity();

bool make_file() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/sha1bench.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  g_path = name.data();
  g_data.resize(kSize);
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < kSize; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    g_data[i] = static_cast<std::uint8_t>(x >> 56);
  }
  std::size_t done = 0;
  while (done < kSize) {
    ssize_t n = write(fd, g_data.data() + done, kSize - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return close(fd) == 0 && done == kSize;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool run_sha1sum() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char prog[] = "sha1sum";
  std::vector<char> file(g_path.begin(), g_path.end());
  file.push_back('\0');
  char* argv[] = {prog, file.data(), nullptr};
  pid_t pid;
  int rc = posix_spawnp(&pid, prog, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_file_hash(benchmark::State& state) {
  SHA1Digest d;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    file_hash(g_path, d);
    g_best_ours = std::min(g_best_ours, seconds_since(start));
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_sha1sum(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!run_sha1sum()) {
      state.SkipWithError("sha1sum did not run");
      break;
    }
    g_best_peer = std::min(g_best_peer, seconds_since(start));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_sha1_memory(benchmark::State& state) {
  SHA1Digest d;
  for (auto _ : state) {
    SHA1Context ctx;
    sha1_start(ctx);
    sha1_feed(ctx, g_data.data(), g_data.size());
    sha1_finish(ctx, d);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

BENCHMARK(BM_file_hash)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_sha1sum)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_sha1_memory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!make_file()) {
    std::fprintf(stderr, "sha1_bench: couldn't write the test file\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  unlink(g_path.c_str());
  if (g_best_ours < std::numeric_limits<double>::infinity() && g_best_peer < std::numeric_limits<double>::infinity()) {
    std::printf("ratio sha1/sha1sum %.3f"
        "  (best of the runs; peer a whole process, ours in-process)\n", g_best_ours / g_best_peer);
  }
  return 0;
}
