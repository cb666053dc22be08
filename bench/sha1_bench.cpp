// SHA-1 of a 100 MB file against coreutils' sha1sum of the same file:
//   sha1: our file_hash in this process, against sha1sum;
//   sha1_process: this program started afresh to hash the file once,
//     against the same sha1sum: both sides whole processes.
// The first run of each in the process is printed beside the warm figures.
// Also sha1_memory, the same bytes hashed from memory, with no peer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/digest.h"
#include "peer_tool.h"
#include "ratio_reporter.h"

namespace {

constexpr std::size_t kSize = 100 * 1000 * 1000;

std::string g_path;
std::vector<std::uint8_t> g_data;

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

void ours_sha1(benchmark::State& state) {
  SHA1Digest d;
  for (auto _ : state) {
    file_hash(g_path, d);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void peer_sha1sum(benchmark::State& state) {
  for (auto _ : state)
    if (!run_peer_tool({"sha1sum", g_path})) {
      state.SkipWithError("sha1sum did not run");
      break;
    }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

// The child: hashes the file argv[2] once and prints the digest, as sha1sum
// does.
int hash_in_child(int argc, char** argv) {
  if (argc < 3) return 2;
  SHA1Digest d;
  file_hash(argv[2], d);
  for (std::uint8_t b : d) std::printf("%02x", b);
  std::printf("  %s\n", argv[2]);
  return 0;
}

void ours_sha1_process(benchmark::State& state) {
  for (auto _ : state)
    if (!run_own_process("hash", {g_path})) {
      state.SkipWithError("the hashing child failed");
      break;
    }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void sha1_memory(benchmark::State& state) {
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

// The peers' names carry the time option after their labels, so ours leaves
// it out.
BENCHMARK(ours_sha1)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_sha1sum)->Name("peer_sha1/sha1sum")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_sha1_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_sha1sum)->Name("peer_sha1_process")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sha1_memory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (bench_child(argc, argv)) return hash_in_child(argc, argv);
  if (!make_file()) {
    std::fprintf(stderr, "sha1_bench: couldn't write the test file\n");
    return 1;
  }
  run_ratio_benchmarks(argc, argv);
  unlink(g_path.c_str());
  return 0;
}
