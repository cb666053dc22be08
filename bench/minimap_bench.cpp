// A 200 by 200 tile map reduced by majority colour at zoom 4, against the
// drawing of the same tiles into the scratch frame alone. Two tilesets:
// drawn-looking tiles (patches of 4 by 4 pixels, which do not line up with
// the 5 by 5 blocks), and noise, where no two neighbours share a colour and
// every block goes through the whole vote.
#include <cstring>
#include <vector>

#include "core/array.h"
#include "graphics/screens/minimap.h"
#include "ratio_reporter.h"

namespace {

constexpr std::int32_t kMapSize = 200;
constexpr std::int32_t kZoom = 4;

struct Map {
  TileMap layer{kMapSize, kMapSize, std::vector<std::uint8_t>(kMapSize * kMapSize), 0};
  TilesetData set;
  TileMap* maps[1] = {&layer};
  TilesetData* sets[1] = {&set};
  explicit Map(bool noise) {
    set.graphics = FramePtr(frame_new(20, 20 * kTilesetTiles, 1));
    for (std::int32_t i = 0; i < 20 * 20 * kTilesetTiles; i++) {
      std::int32_t x = i % 20, y = i / 20;
      std::int32_t v = noise ? i * 37 + i / 400 : (x / 4) * 3 + (y / 4) * 5 + (x * y % 17 == 0 ? 1 : 0);
      set.graphics->image[i] = static_cast<std::uint8_t>(v % 7 + 1);
    }
    for (std::int32_t i = 0; i < kMapSize * kMapSize; i++) layer.data[i] = static_cast<std::uint8_t>(i * 13 % 160);
  }
  void fill(MINIMAPGENERATOR& gen) {
    gen.zoom = kZoom;
    gen.method = 2;
    gen.output = frame_new(kMapSize * kZoom, kMapSize * kZoom, 1, true);
    gen.scratch = frame_new(20, 20, 1, true);
    array_new(gen.tilemaps, 0, 1, &type_table_TileMap_ptr);
    array_new(gen.tilesets, 0, 1, &type_table_TilesetData_ptr);
    array_append(gen.tilemaps, &maps[0]);
    array_append(gen.tilesets, &sets[0]);
  }
};

void run_minimap(benchmark::State& state, bool noise) {
  Map map(noise);
  for (auto _ : state) {
    MINIMAPGENERATOR gen;
    map.fill(gen);
    benchmark::DoNotOptimize(minimap_run(gen, 1e9));
  }
}

void draw_tiles_alone(benchmark::State& state, bool noise) {
  Map map(noise);
  MINIMAPGENERATOR gen;
  map.fill(gen);
  for (auto _ : state) {
    for (std::int32_t y = 0; y < kMapSize; y++)
      for (std::int32_t x = 0; x < kMapSize; x++)
        DRAW_LAYERS_AT_TILE(gen.scratch, gen.tilemaps, gen.tilesets, x, y, nullptr);
    benchmark::DoNotOptimize(gen.scratch->image[0]);
  }
}

void ours_minimap_200x200_zoom4(benchmark::State& state) { run_minimap(state, false); }
void peer_minimap_200x200_zoom4(benchmark::State& state) { draw_tiles_alone(state, false); }
void ours_minimap_200x200_zoom4_noise(benchmark::State& state) { run_minimap(state, true); }
void peer_minimap_200x200_zoom4_noise(benchmark::State& state) { draw_tiles_alone(state, true); }
BENCHMARK(ours_minimap_200x200_zoom4)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_minimap_200x200_zoom4)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_minimap_200x200_zoom4_noise)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_minimap_200x200_zoom4_noise)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_ratio_benchmarks(argc, argv); }
