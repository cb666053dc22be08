// Sprite blits and the page enlargement against memcpy of the same bytes.
// Prints "ratio <case> <ours/memcpy>".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/draw/blit.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "ratio_reporter.h"

namespace {

constexpr int kSprite = 64;
constexpr int kPageW = 320, kPageH = 200, kZoom = 2;

Frame* make_sprite(bool masked) {
  Frame* f = frame_new(kSprite, kSprite, 1, false, masked);
  for (int i = 0; i < kSprite * kSprite; i++) {
    f->image[i] = std::uint8_t(i * 7 + i / 64);
    if (masked) f->mask[i] = (i / 3 + i / 64) % 4 ? 1 : 0;  // a quarter transparent
  }
  return f;
}

void sprite_blit(benchmark::State& state, bool masked) {
  Frame* sprite = make_sprite(masked);
  Frame* page = frame_new(kPageW, kPageH, 1, true);
  for (auto _ : state) {
    FRAME_DRAW(sprite, library_master_palette(), nullptr, 100, 60, masked, page);
    benchmark::ClobberMemory();
  }
  frame_unload(&sprite);
  frame_unload(&page);
}

void copy_bytes(benchmark::State& state, std::size_t n) {
  std::vector<std::uint8_t> from(n, 1), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void ours_opaque_sprite(benchmark::State& state) { sprite_blit(state, false); }
void peer_opaque_sprite(benchmark::State& state) { copy_bytes(state, kSprite * kSprite); }
void ours_masked_sprite(benchmark::State& state) { sprite_blit(state, true); }
void peer_masked_sprite(benchmark::State& state) { copy_bytes(state, kSprite * kSprite); }

// The 8-bit page shown in a 32-bit window at twice its size.
void ours_page_to_32bit_zoom2(benchmark::State& state) {
  std::vector<std::uint8_t> page(kPageW * kPageH);
  for (std::size_t i = 0; i < page.size(); i++) page[i] = std::uint8_t(i * 13 + i / kPageW);
  std::vector<RGBcolor> out(std::size_t(kPageW) * kZoom * kPageH * kZoom);
  for (auto _ : state) {
    smoothzoomblit_8_to_32bit(page.data(), out.data(), kPageW, kPageH, kPageW * kZoom, kZoom, 0,
                              library_master_palette());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
void peer_page_to_32bit_zoom2(benchmark::State& state) {
  copy_bytes(state, std::size_t(kPageW) * kZoom * kPageH * kZoom * sizeof(RGBcolor));
}

BENCHMARK(ours_opaque_sprite);
BENCHMARK(peer_opaque_sprite);
BENCHMARK(ours_masked_sprite);
BENCHMARK(peer_masked_sprite);
BENCHMARK(ours_page_to_32bit_zoom2);
BENCHMARK(peer_page_to_32bit_zoom2);

}  // namespace

int main(int argc, char** argv) { return run_ratio_benchmarks(argc, argv); }
