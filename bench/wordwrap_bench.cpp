// Word-wrapping a 1 MB text of words and line feeds at 1 and at 38
// characters a line: our wordwrap in memory against coreutils' fold -s
// breaking the same text, read from a file, at spaces. Prints
// "ratio wordwrap/<width> <ours/fold>", and "ratio wordwrap_process/<width>"
// for this program started afresh to wrap the file to its standard output,
// as fold does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/strings.h"
#include "peer_tool.h"
#include "ratio_reporter.h"

namespace {

constexpr std::size_t kSize = 1000 * 1000;

std::string g_text;
std::string g_path;

void make_text() {
  const char* words[] = {"the", "hero", "walks", "into", "a", "town", "where", "nobody", "remembers", "names"};
  std::uint32_t x = 2463534242u;
  while (g_text.size() < kSize) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    g_text += words[x % 10];
    g_text += x % 23 == 0 ? '\n' : ' ';
  }
}

bool write_file() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/wordwrapbench.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  g_path = name.data();
  std::size_t done = 0;
  while (done < g_text.size()) {
    ssize_t n = write(fd, g_text.data() + done, g_text.size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  return close(fd) == 0 && done == g_text.size();
}

void ours_wordwrap(benchmark::State& state) {
  const auto width = std::int32_t(state.range(0));
  for (auto _ : state) {
    std::string wrapped = wordwrap(g_text, width, "\n");
    benchmark::DoNotOptimize(wrapped.data());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(g_text.size()));
}

void peer_wordwrap(benchmark::State& state) {
  const std::string width = std::to_string(state.range(0));
  for (auto _ : state) {
    if (!run_peer_tool({"fold", "-s", "-w", width, g_path})) {
      state.SkipWithError("fold did not run");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(g_text.size()));
}

// The child: wraps the file argv[2] at argv[3] characters to its output.
int wrap_file(int argc, char** argv) {
  if (argc < 4) return 2;
  FILE* in = std::fopen(argv[2], "rb");
  if (!in) return 1;
  std::string text;
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) text.append(block, n);
  std::fclose(in);
  const std::string wrapped = wordwrap(text, std::atoi(argv[3]), "\n");
  return std::fwrite(wrapped.data(), 1, wrapped.size(), stdout) == wrapped.size() ? 0 : 1;
}

void ours_wordwrap_process(benchmark::State& state) {
  const std::string width = std::to_string(state.range(0));
  for (auto _ : state) {
    if (!run_own_process("wrap", {g_path, width})) {
      state.SkipWithError("the wrapping child failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(g_text.size()));
}

BENCHMARK(ours_wordwrap)->Arg(1)->Arg(38)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_wordwrap)->Arg(1)->Arg(38)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_wordwrap_process)->Arg(1)->Arg(38)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_wordwrap)->Name("peer_wordwrap_process")->Arg(1)->Arg(38)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (bench_child(argc, argv)) return wrap_file(argc, argv);
  make_text();
  if (!write_file()) {
    std::fprintf(stderr, "wordwrap_bench: cannot write the text file\n");
    return 1;
  }
  int rc = run_ratio_benchmarks(argc, argv);
  unlink(g_path.c_str());
  return rc;
}
