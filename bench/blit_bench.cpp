// Sprite blits (8-bit opaque and masked, 32-bit blended) and the page
// enlargement against the fastest copies of the same bytes: glibc's memcpy kept off its `rep movsb` path (whose start-up
// alone costs a 4 KB copy 1.5-2 us on this machine; the program restarts
// itself with the tunable that moves the threshold, which our side runs
// under too), and a plain loop of 16-byte loads and stores.
// Prints "ratio <case> <ours/memcpy>" and "ratio <case>/loop <ours/loop>".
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
#include "graphics/draw/surface.h"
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

// A 32-bit sprite, a quarter of it the transparent colour, blended at half
// opacity onto a 32-bit page.
void ours_blended_32bit_sprite(benchmark::State& state) {
  Frame* sprite = frame_new(kSprite, kSprite, 1, false, false, true);
  Frame* page = frame_new(kPageW, kPageH, 1, true, false, true);
  const std::uint32_t clear = rgb_value(library_master_palette()[0]);
  RGBcolor* px = sprite->surf->pixels32();
  for (int i = 0; i < kSprite * kSprite; i++)
    px[i] = rgbcolor_from_value((i / 3 + i / 64) % 4 ? 0xFF000000u | (i * 2654435761u >> 8) : clear);
  DrawOptions opts;
  opts.with_blending = true;
  opts.opacity = 0.5f;
  for (auto _ : state) {
    FRAME_DRAW(sprite, library_master_palette(), nullptr, 100, 60, true, page, opts);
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

// The asm makes the index opaque, so that the compiler can't turn the loop
// back into a call of memcpy. n is a multiple of 64.
void copy_loop(benchmark::State& state, std::size_t n) {
  using Block = std::uint8_t __attribute__((vector_size(16)));
  std::vector<std::uint8_t> from(n, 1), to(n);
  for (auto _ : state) {
    const std::uint8_t* src = from.data();
    std::uint8_t* dst = to.data();
    for (std::size_t i = 0; i < n; i += 64) {
      asm("" : "+r"(i));
      Block a, b, c, d;
      std::memcpy(&a, src + i, 16);
      std::memcpy(&b, src + i + 16, 16);
      std::memcpy(&c, src + i + 32, 16);
      std::memcpy(&d, src + i + 48, 16);
      std::memcpy(dst + i, &a, 16);
      std::memcpy(dst + i + 16, &b, 16);
      std::memcpy(dst + i + 32, &c, 16);
      std::memcpy(dst + i + 48, &d, 16);
    }
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void ours_opaque_sprite(benchmark::State& state) { sprite_blit(state, false); }
void peer_opaque_sprite(benchmark::State& state) { copy_bytes(state, kSprite * kSprite); }
void ours_masked_sprite(benchmark::State& state) { sprite_blit(state, true); }
void peer_masked_sprite(benchmark::State& state) { copy_bytes(state, kSprite * kSprite); }
void peer_sprite_loop(benchmark::State& state) { copy_loop(state, kSprite * kSprite); }

void peer_blended_32bit_sprite(benchmark::State& state) { copy_bytes(state, kSprite * kSprite * sizeof(RGBcolor)); }
void peer_sprite32_loop(benchmark::State& state) { copy_loop(state, kSprite * kSprite * sizeof(RGBcolor)); }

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
void peer_page_to_32bit_zoom2_loop(benchmark::State& state) {
  copy_loop(state, std::size_t(kPageW) * kZoom * kPageH * kZoom * sizeof(RGBcolor));
}

BENCHMARK(ours_opaque_sprite);
BENCHMARK(peer_opaque_sprite);
BENCHMARK(peer_sprite_loop)->Name("peer_opaque_sprite/loop");
BENCHMARK(ours_masked_sprite);
BENCHMARK(peer_masked_sprite);
BENCHMARK(peer_sprite_loop)->Name("peer_masked_sprite/loop");
BENCHMARK(ours_blended_32bit_sprite);
BENCHMARK(peer_blended_32bit_sprite);
BENCHMARK(peer_sprite32_loop)->Name("peer_blended_32bit_sprite/loop");
BENCHMARK(ours_page_to_32bit_zoom2);
BENCHMARK(peer_page_to_32bit_zoom2);
BENCHMARK(peer_page_to_32bit_zoom2_loop)->Name("peer_page_to_32bit_zoom2/loop");

}  // namespace

int main(int argc, char** argv) {
  restart_with_glibc_tunable(argv, "glibc.cpu.x86_rep_movsb_threshold=2000000");
  return run_ratio_benchmarks(argc, argv);
}
