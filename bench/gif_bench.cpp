// Recording 300 frames of 320x200 with small changes: our GIF writer (the
// recorder's 8-bit path) against ImageMagick's convert making the same
// animation from the same frames. convert is a whole process and our writer
// runs in this process, as the ratio line says; there is no whole-process
// pair, whose peer would cost convert's half a minute again. Also prints
// the file sizes (ours, ours after gifsicle -O2, convert's) and the peak
// memory after 100 and after 1,000 recorded frames.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "graphics/images/gifwriter.h"
#include "peer_tool.h"
#include "ratio_reporter.h"

namespace {

constexpr int kW = 320, kH = 200, kFrames = 300;

std::string g_dir;
GifPalette g_pal;
std::vector<std::vector<std::uint8_t>> g_frames;

std::string tmp(const std::string& name) { return g_dir + "/" + name; }

void make_frames(int count) {
  g_frames.assign(std::size_t(count), std::vector<std::uint8_t>(kW * kH));
  std::vector<std::uint8_t> pic(kW * kH);
  for (int i = 0; i < kW * kH; i++) pic[std::size_t(i)] = std::uint8_t((i % kW) / 10 + (i / kW) / 8 * 8);
  std::uint32_t x = 12345;
  for (int f = 0; f < count; f++) {
    // A moving 16x16 sprite and a few changed pixels.
    int sx = (f * 3) % (kW - 16), sy = (f * 2) % (kH - 16);
    std::vector<std::uint8_t> frame = pic;
    for (int y = 0; y < 16; y++)
      for (int xx = 0; xx < 16; xx++) frame[std::size_t((sy + y) * kW + sx + xx)] = std::uint8_t(200 + (xx ^ y) % 16);
    for (int k = 0; k < 20; k++) {
      x = x * 1103515245 + 12345;
      pic[(x >> 8) % (kW * kH)] = std::uint8_t(x >> 24);
    }
    g_frames[std::size_t(f)] = frame;
  }
}

bool record(const std::string& path, int count) {
  GifWriter w;
  if (!GifBeginFile(w, path, kW, kH, 3, false, &g_pal)) return false;
  for (int f = 0; f < count; f++)
    if (!GifWriteFrame8(w, g_frames[std::size_t(f) % g_frames.size()].data(), kW, kH, 3, nullptr)) return false;
  return GifEnd(w);
}

long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void ours_gif300(benchmark::State& state) {
  for (auto _ : state)
    if (!record(tmp("ours.gif"), kFrames)) state.SkipWithError("recording failed");
}

void peer_gif300(benchmark::State& state) {
  for (auto _ : state)
    if (!run_peer_tool({"convert", "-size", "320x200", "-depth", "8", "-delay", "3", "rgb:" + tmp("frames.rgb"),
                        "-loop", "0", tmp("theirs.gif")}))
      state.SkipWithError("convert did not run");
}

BENCHMARK(ours_gif300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(peer_gif300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/gifbench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  g_dir = pattern;
  g_pal.bitdepth = 8;
  for (int i = 0; i < 256; i++)
    g_pal.colors[i] = RGBcolor{std::uint8_t(i * 3), std::uint8_t(i * 5 + 7), std::uint8_t(255 - i), 255};
  make_frames(kFrames);
  FILE* raw = std::fopen(tmp("frames.rgb").c_str(), "wb");
  if (!raw) return 1;
  for (const auto& frame : g_frames)
    for (std::uint8_t v : frame) {
      const std::uint8_t rgb[3] = {g_pal.colors[v].r, g_pal.colors[v].g, g_pal.colors[v].b};
      std::fwrite(rgb, 1, 3, raw);
    }
  std::fclose(raw);

  long before = peak_kib();
  record(tmp("mem100.gif"), 100);
  long at100 = peak_kib();
  record(tmp("mem1000.gif"), 1000);
  std::printf("peak memory %ld KiB before recording, %ld KiB after 100 frames, %ld KiB after 1000 frames\n", before,
              at100, peak_kib());

  run_ratio_benchmarks(argc, argv);

  long ours = file_size(tmp("ours.gif")), theirs = file_size(tmp("theirs.gif"));
  run_peer_tool({"gifsicle", "-O2", tmp("ours.gif"), "-o", tmp("ours_O2.gif")});
  std::printf("size ours %ld bytes, after gifsicle -O2 %ld bytes, convert %ld bytes\n", ours,
              file_size(tmp("ours_O2.gif")), theirs);

  for (const char* f : {"ours.gif", "ours_O2.gif", "theirs.gif", "frames.rgb", "mem100.gif", "mem1000.gif"})
    unlink(tmp(f).c_str());
  rmdir(g_dir.c_str());
  return 0;
}
