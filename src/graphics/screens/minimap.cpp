#include "graphics/screens/minimap.h"

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/images/image_import.h"
#include "graphics/pages/timing.h"

namespace {

std::int32_t map_width(const MINIMAPGENERATOR& gen) {
  return array_length(gen.tilemaps) > 0 ? gen.tilemaps[0]->width : 0;
}

std::int32_t map_height(const MINIMAPGENERATOR& gen) {
  return array_length(gen.tilemaps) > 0 ? gen.tilemaps[0]->height : 0;
}

std::uint8_t scratch_pixel(const Frame* scratch, std::int32_t x, std::int32_t y) {
  return scratch->image[y * scratch->pitch + x];
}

// floor((p + fraction) * scale) can round up to the tile's size when the
// fraction is next to 1; the last column or row is meant.
std::int32_t sample_coord(std::int32_t p, double fraction, float scale) {
  auto v = static_cast<std::int32_t>(std::floor((p + fraction) * scale));
  return std::clamp(v, 0, kTileSize - 1);
}

void reduce_tile(MINIMAPGENERATOR& gen, std::int32_t tx, std::int32_t ty, float scale) {
  const std::int32_t zoom = gen.zoom;
  if (gen.method == 0 || gen.method == 3) {
    FramePtr small(frame_scaled_square(gen.scratch, zoom, gen.method == 3));
    if (small) FRAME_DRAW(small.get(), library_master_palette(), nullptr, tx * zoom, ty * zoom, false, gen.output);
    return;
  }
  Frame* out = gen.output;
  for (std::int32_t j = 0; j < zoom; j++) {
    std::int32_t oy = ty * zoom + j;
    if (oy >= out->h) break;
    for (std::int32_t i = 0; i < zoom; i++) {
      std::int32_t ox = tx * zoom + i;
      if (ox >= out->w) break;
      std::int32_t c = gen.method == 1 ? random_sample(i, j, scale, gen.seed, gen.scratch)
                                       : majority_colour(i, j, zoom, gen.scratch);
      out->image[oy * out->pitch + ox] = static_cast<std::uint8_t>(c);
    }
  }
}

}  // namespace

MINIMAPGENERATOR::~MINIMAPGENERATOR() {
  frame_unload(&output);
  frame_unload(&scratch);
  array_free(tilemaps);
  array_free(tilesets);
}

double lcg_fraction(std::uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed / 4294967296.0;
}

std::int32_t majority_colour(std::int32_t px, std::int32_t py, std::int32_t zoom, const Frame* scratch) {
  const std::int32_t x0 = px * kTileSize / zoom, x1 = (px * kTileSize + kTileSize) / zoom;
  const std::int32_t y0 = py * kTileSize / zoom, y1 = (py * kTileSize + kTileSize) / zoom;
  const std::uint8_t* image = scratch->image;
  const std::int32_t pitch = scratch->pitch;
  // A block of one colour, the common case in drawn tiles, wins at once.
  const std::uint8_t first = image[y0 * pitch + x0];
  bool uniform = true;
  for (std::int32_t y = y0; y < y1 && uniform; y++)
    for (std::int32_t x = x0; x < x1; x++)
      if (image[y * pitch + x] != first) {
        uniform = false;
        break;
      }
  if (uniform) return first;
  std::int32_t colour[3] = {0, 0, 0};
  std::int32_t count[3] = {0, 0, 0};
  std::int32_t r = 0;
  for (std::int32_t x = x0; x < x1; x++) {
    for (std::int32_t y = y0; y < y1; y++) {
      const std::int32_t v = image[y * pitch + x];
      if (v == colour[0]) {
        count[0]++;
      } else if (v == colour[1]) {
        count[1]++;
      } else if (v == colour[2]) {
        count[2]++;
      } else {
        if (--count[r] < 1) {
          colour[r] = v;
          count[r] = 1;
        }
        r = r == 2 ? 0 : r + 1;
      }
    }
  }
  int best = 0;
  for (int k = 1; k < 3; k++)
    if (count[k] > count[best]) best = k;
  return colour[best];
}

std::int32_t random_sample(std::int32_t px, std::int32_t py, float scale, std::uint32_t& seed, const Frame* scratch) {
  std::int32_t sx = sample_coord(px, lcg_fraction(seed), scale);
  std::int32_t sy = sample_coord(py, lcg_fraction(seed), scale);
  return scratch_pixel(scratch, sx, sy);
}

bool minimap_done(const MINIMAPGENERATOR& gen) { return gen.next_row >= map_height(gen); }

Frame* minimap_run(MINIMAPGENERATOR& gen, double seconds) {
  if (!gen.output || !gen.scratch || gen.zoom < 1 || gen.zoom > kTileSize) return gen.output;
  const float scale = static_cast<float>(kTileSize) / static_cast<float>(gen.zoom);
  const double deadline = gfx_timer() + seconds;
  const std::int32_t wide = map_width(gen), high = map_height(gen);
  const bool clear_first = array_length(gen.tilemaps) > 0 && gen.tilemaps[0]->layernum != 0;
  for (std::int32_t y = gen.next_row; y < high; y++) {
    for (std::int32_t x = 0; x < wide; x++) {
      if (clear_first) frame_clear(gen.scratch, uilook_at(0));
      DRAW_LAYERS_AT_TILE(gen.scratch, gen.tilemaps, gen.tilesets, x, y, gen.passmap);
      reduce_tile(gen, x, y, scale);
    }
    gen.next_row = y + 1;
    if (gfx_timer() > deadline) break;
  }
  return gen.output;
}
