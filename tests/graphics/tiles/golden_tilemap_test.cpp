// A scene of tile maps (see golden_util.h): three layers with animated and
// overhead tiles, once tile by tile through DRAW_LAYERS_AT_TILE and once
// three animation ticks later as the map drawing of a page does it.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/array.h"
#include "graphics/draw/framedraw.h"
#include "graphics/golden_util.h"
#include "graphics/tiles/tile_animation.h"
#include "graphics/tiles/tilemap.h"

namespace {

enum : std::uint8_t { kGrass = 0, kDirt = 1, kWater = 2, kTorch = 6, kTree = 10, kRoof = 11, kBridge = 13 };

void put(Frame* f, int x, int y, int c) { f->image[y * f->pitch + x] = std::uint8_t(c); }

// Tiles drawn from simple shapes: grass, dirt, four water frames, two torch
// frames, a tree and a roof (transparent around them) and bridge planks.
FramePtr scene_tileset() {
  FramePtr strip(frame_new(20, 20 * kTilesetTiles, 1, true));
  Frame* f = strip.get();
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) {
      const int dx = x - 10, dy = y - 8;
      put(f, x, kGrass * 20 + y, (x * 7 + y * 3) % 11 == 0 ? 13 : 2);
      put(f, x, kDirt * 20 + y, (x + y * 5) % 9 == 0 ? 20 : 9);
      for (int k = 0; k < 4; k++) put(f, x, (kWater + k) * 20 + y, (y + 5 * k) % 20 == (x / 4) % 3 * 2 ? 11 : 3);
      for (int k = 0; k < 2; k++) {
        const int fy = y - (k ? 5 : 7);
        const bool flame = dx * dx * 3 + fy * fy < (k ? 36 : 16) && y < 11;
        put(f, x, (kTorch + k) * 20 + y, flame ? (k ? 4 : 8) : (x >= 9 && x <= 11 && y >= 11) ? 9 : 2);
      }
      put(f, x, kTree * 20 + y, dx * dx + dy * dy < 40 ? ((x + y) % 4 ? 13 : 2) : (x >= 9 && x <= 11 && y > 12) ? 9 : 0);
      put(f, x, kRoof * 20 + y, y >= 4 && y <= 16 && std::abs(dx) <= y - 2 ? (y % 4 ? 1 : 12) : 0);
      put(f, x, kBridge * 20 + y, y % 5 == 0 ? 0 : x % 6 == 0 ? 20 : 9);
    }
  return strip;
}

constexpr int kW = 8, kH = 5;
// Layer 0: grass, a dirt path, a river of animated water (160: pattern 0)
// under a bridge, and animated torches (208: pattern 1).
constexpr std::uint8_t kGround[kH][kW] = {
    {0, 0, 1, 160, 0, 0, 208, 0}, {0, 1, 1, 160, 0, 0, 0, 0}, {1, 1, 0, kBridge, 1, 1, 1, 1},
    {0, 0, 0, 160, 0, 208, 0, 0}, {0, 0, 0, 160, 0, 0, 0, 1}};
constexpr std::uint8_t kObjects[kH][kW] = {
    {kTree, 0, 0, 0, 0, kTree, 0, 0}, {0, 0, 0, 0, kTree, 0, 0, 0}, {0, 0, kTree, kTree, 0, 0, 0, 0},
    {kTree, 0, 0, 0, 0, 0, 0, kTree}, {0, kTree, 0, 0, 0, 0, 0, 0}};
constexpr std::uint8_t kRoofs[kH][kW] = {
    {0, 0, 0, 0, 0, 0, kRoof, kRoof}, {0, 0, 0, 0, 0, 0, kRoof, kRoof}, {0, 0, 0, kRoof, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},         {kRoof, 0, 0, 0, 0, 0, 0, 0}};

TileMap layer_of(const std::uint8_t (&tiles)[kH][kW], std::int32_t layernum) {
  TileMap m{kW, kH, {}, layernum};
  for (const auto& row : tiles) m.data.insert(m.data.end(), row, row + kW);
  return m;
}

Frame* g_page = nullptr;

TEST(GoldenTileMap, ThreeLayersWithAnimatedAndOverheadTiles) {
  gfxtest::StateScope scope;
  golden::set_scene_master();
  FramePtr page(frame_new(kW * 20, kH * 40, 1, true));
  g_page = page.get();
  GraphicsHooks g = graphics_hooks();
  g.page_frame = [](std::int32_t) { return g_page; };
  set_graphics_hooks(g);
  install_tilemap_hooks();

  TileMap maps[3] = {layer_of(kGround, 0), layer_of(kObjects, 1), layer_of(kRoofs, 2)};
  // The bridge and the tree beside it are overhead: the tree is not drawn
  // over the bridge, and the map drawing puts the bridge back over it.
  TileMap pass{kW, kH, std::vector<std::uint8_t>(kW * kH, 0), 0};
  pass.data[2 * kW + 3] = 128;
  TilesetData set;
  set.graphics = scene_tileset();
  // Water through frames 2-5: up one tile a tick, back to the start after
  // three. Torches between 6 and 7 every tick.
  const std::int32_t water[] = {kWater, 0, 3, 5, 3, 5, 3, 5, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
  const std::int32_t torch[] = {kTorch, 0, 3, 5, 4, 5, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 20; i++) set.anim_patterns[std::size_t(i)] = water[i], set.anim_patterns[std::size_t(20 + i)] = torch[i];

  TileMap** map_vec = nullptr;
  TilesetData** set_vec = nullptr;
  array_new(reinterpret_cast<array_t&>(map_vec), 0, 3, &type_table_TileMap_ptr);
  array_new(reinterpret_cast<array_t&>(set_vec), 0, 3, &type_table_TilesetData_ptr);
  for (TileMap& m : maps) {
    TileMap* mp = &m;
    TilesetData* sp = &set;
    array_append(reinterpret_cast<array_t&>(map_vec), &mp);
    array_append(reinterpret_cast<array_t&>(set_vec), &sp);
  }

  FramePtr cell(frame_new(20, 20, 1, true));
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      DRAW_LAYERS_AT_TILE(cell.get(), map_vec, set_vec, x, y, &pass);
      FRAME_DRAW(cell.get(), library_master_palette(), nullptr, x * 20, y * 20, false, page.get());
    }

  for (int tick = 0; tick < 3; tick++) advance_tile_animations(set_vec);
  // A wrapping map seen from 30 pixels to the right and 10 down.
  set_map_edge_tile(-1);
  const std::int32_t top = kH * 20, rows = kH * 20;
  drawmap(&maps[0], 30, 10, &set, 0, false, 0, nullptr, top, rows, false, nullptr);
  drawmap(&maps[1], 30, 10, &set, 0, true, 0, nullptr, top, rows, false, nullptr);
  drawmap(&maps[2], 30, 10, &set, 0, true, 0, nullptr, top, rows, false, nullptr);
  drawmap(&maps[0], 30, 10, &set, 0, true, 2, &pass, top, rows, false, nullptr);
  golden::compare_with_golden("tilemap_layers", page.get());

  array_free(reinterpret_cast<array_t&>(map_vec));
  array_free(reinterpret_cast<array_t&>(set_vec));
  g_page = nullptr;
}

}  // namespace
