// Decoding a 4096 by 4096 JPEG of quality 95 with 1x1 sampling (the form
// the player's own encoder writes), made by cjpeg from a picture of
// gradients and noise: our decoder (file to RGB pixels) against djpeg
// writing its PPM to /dev/null:
//   jpeg_decode_4096: our decoder in this process;
//   jpeg_decode_4096_process: this program started afresh to decode the
//     file once, as djpeg does: both sides whole processes.
// The first run of each in the process is printed beside the warm figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/images/jpeg_decoder.h"
#include "peer_tool.h"
#include "ratio_reporter.h"

namespace {

constexpr int kSide = 4096;
std::string g_dir, g_jpeg;

bool make_picture() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/jpegbench.XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  g_dir = pattern;
  std::string ppm = g_dir + "/in.ppm";
  g_jpeg = g_dir + "/in.jpg";
  FILE* f = std::fopen(ppm.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6 %d %d 255\n", kSide, kSide);
  std::string row(std::size_t(kSide) * 3, '\0');
  std::uint32_t x32 = 2463534242u;
  for (int y = 0; y < kSide; y++) {
    for (int x = 0; x < kSide; x++) {
      x32 ^= x32 << 13;
      x32 ^= x32 >> 17;
      x32 ^= x32 << 5;
      int noise = int(x32 & 15) - 8;
      row[std::size_t(x) * 3] = char(std::clamp((x >> 4) + noise, 0, 255));
      row[std::size_t(x) * 3 + 1] = char(std::clamp((y >> 4) + noise, 0, 255));
      row[std::size_t(x) * 3 + 2] = char(std::clamp(((x ^ y) >> 5) * 2 + noise, 0, 255));
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
  return run_peer_tool({"cjpeg", "-quality", "95", "-sample", "1x1", "-outfile", g_jpeg, ppm});
}

// True when the file decoded.
bool decode(const std::string& path) {
  UjContext* uj = ujCreate();
  ujDecodeFile(uj, path);
  const bool ok = ujError() == UJ_OK;
  benchmark::DoNotOptimize(ujGetImage(uj, nullptr));
  ujDestroy(uj);
  return ok;
}

void ours_jpeg_decode_4096(benchmark::State& state) {
  for (auto _ : state)
    if (!decode(g_jpeg)) state.SkipWithError("decode failed");
}

void peer_jpeg_decode_4096(benchmark::State& state) {
  for (auto _ : state)
    if (!run_peer_tool({"djpeg", "-pnm", "-outfile", "/dev/null", g_jpeg})) state.SkipWithError("djpeg failed");
}

void ours_jpeg_decode_4096_process(benchmark::State& state) {
  for (auto _ : state)
    if (!run_own_process("decode", {g_jpeg})) state.SkipWithError("the decoding child failed");
}

BENCHMARK(ours_jpeg_decode_4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_jpeg_decode_4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ours_jpeg_decode_4096_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(peer_jpeg_decode_4096)->Name("peer_jpeg_decode_4096_process")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (bench_child(argc, argv)) return argc > 2 && decode(argv[2]) ? 0 : 1;
  if (!make_picture()) {
    std::fprintf(stderr, "could not make the picture with cjpeg\n");
    return 1;
  }
  int r = run_ratio_benchmarks(argc, argv);
  std::remove((g_dir + "/in.ppm").c_str());
  std::remove(g_jpeg.c_str());
  rmdir(g_dir.c_str());
  return r;
}
