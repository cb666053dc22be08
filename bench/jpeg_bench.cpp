// Encoding a 4096x4096 picture at quality 95: our JPEG encoder against
// libjpeg's cjpeg with the same settings (no subsampling, floating-point
// DCT), both from memory or a PPM file to a file. Also prints both sizes,
// and "ratio jpeg4096_process <x>" for this program started afresh to encode
// the PPM file, as cjpeg does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/images/jpeg_encoder.h"
#include "peer_tool.h"
#include "ratio_reporter.h"

namespace {

constexpr int kSide = 4096;
std::string g_dir;
std::vector<std::uint8_t> g_rgb;

std::string tmp(const std::string& name) { return g_dir + "/" + name; }

// Smooth gradients, edges and some noise, like a scaled-up screenshot.
void make_picture() {
  g_rgb.resize(std::size_t(kSide) * kSide * 3);
  std::uint32_t x = 99;
  std::size_t at = 0;
  for (int y = 0; y < kSide; y++)
    for (int i = 0; i < kSide; i++) {
      x = x * 1664525 + 1013904223;
      bool tile = ((i / 64) + (y / 64)) % 2;
      g_rgb[at++] = std::uint8_t(i * 255 / kSide);
      g_rgb[at++] = std::uint8_t(tile ? 200 : 40) + std::uint8_t((x >> 28) & 7);
      g_rgb[at++] = std::uint8_t(y * 255 / kSide);
    }
}

void ours_jpeg4096(benchmark::State& state) {
  for (auto _ : state)
    if (!jpeg_write_file(tmp("ours.jpg"), g_rgb.data(), kSide, kSide, 3, 95)) state.SkipWithError("encoding failed");
}

void peer_jpeg4096(benchmark::State& state) {
  for (auto _ : state)
    if (!run_peer_tool({"cjpeg", "-quality", "95", "-sample", "1x1", "-dct", "float", "-outfile", tmp("theirs.jpg"),
                        tmp("picture.ppm")}))
      state.SkipWithError("cjpeg did not run");
}

// The child: encodes the PPM file argv[2] (as main writes it) to argv[3].
int encode_ppm(int argc, char** argv) {
  if (argc < 4) return 2;
  FILE* in = std::fopen(argv[2], "rb");
  if (!in) return 1;
  int w = 0, h = 0, max = 0;
  bool ok = std::fscanf(in, "P6 %d %d %d", &w, &h, &max) == 3 && w == kSide && h == kSide && max == 255 &&
            std::fgetc(in) == '\n';
  std::vector<std::uint8_t> rgb(std::size_t(kSide) * kSide * 3);
  ok = ok && std::fread(rgb.data(), 1, rgb.size(), in) == rgb.size();
  std::fclose(in);
  return ok && jpeg_write_file(argv[3], rgb.data(), kSide, kSide, 3, 95) ? 0 : 1;
}

void ours_jpeg4096_process(benchmark::State& state) {
  for (auto _ : state)
    if (!run_own_process("encode", {tmp("picture.ppm"), tmp("ours_process.jpg")}))
      state.SkipWithError("the encoding child failed");
}

BENCHMARK(ours_jpeg4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(peer_jpeg4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ours_jpeg4096_process)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(peer_jpeg4096)->Name("peer_jpeg4096_process")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (bench_child(argc, argv)) return encode_ppm(argc, argv);
  char pattern[] = "/tmp/jpegbench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  g_dir = pattern;
  make_picture();
  FILE* ppm = std::fopen(tmp("picture.ppm").c_str(), "wb");
  if (!ppm) return 1;
  std::fprintf(ppm, "P6\n%d %d\n255\n", kSide, kSide);
  std::fwrite(g_rgb.data(), 1, g_rgb.size(), ppm);
  std::fclose(ppm);

  run_ratio_benchmarks(argc, argv);

  long ours = file_size(tmp("ours.jpg")), theirs = file_size(tmp("theirs.jpg"));
  if (file_size(tmp("ours_process.jpg")) != ours) std::printf("the encoding child wrote another file\n");
  std::printf("size ours %ld bytes, cjpeg %ld bytes, ratio %.3f\n", ours, theirs,
              theirs > 0 ? double(ours) / double(theirs) : 0.0);
  for (const char* f : {"ours.jpg", "ours_process.jpg", "theirs.jpg", "picture.ppm"}) unlink(tmp(f).c_str());
  rmdir(g_dir.c_str());
  return 0;
}
