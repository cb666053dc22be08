// Tile map layers: access to a layer's tiles, the tile shown at a map
// position, all layers of one position, and tileset strips.
#include "graphics/tiles/tilemap.h"

#include <cstring>
#include <string>

#include "core/array.h"
#include "core/array_types.h"
#include "core/messages.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/tiles/tile_animation.h"

namespace {

constexpr std::uint8_t kOverheadBit = 128;

std::int32_t g_map_edge = 0;

// For a positive b the result is in 0 to b - 1, so -1 on a layer 30 wide becomes 29.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

// Valid only for coordinates that are not negative, since both are converted to an unsigned type.
// They are widened before the multiplication, so that it is not done in 32 bits.
std::size_t index_of(const TileMap* map, std::int32_t x, std::int32_t y) {
  return std::size_t(x) + std::size_t(y) * std::size_t(map->width);
}

// The signs are tested before index_of runs. The data length is tested as well, because width and
// height are separate fields that need not agree with it.
bool inside(const TileMap* map, std::int32_t x, std::int32_t y) {
  return x >= 0 && y >= 0 && x < map->width && y < map->height && index_of(map, x, y) < map->data.size();
}

Frame* strip_of(const TilesetData* tileset) { return tileset ? tileset->graphics.get() : nullptr; }

}  // namespace

constinit const TypeTable type_table_TileMap_ptr = pointer_type_table("TileMap ptr");
constinit const TypeTable type_table_TilesetData_ptr = pointer_type_table("TilesetData ptr");

// A null map counts as outside. kNoReadblockDefault itself cannot serve as a default, because
// passing it selects the report.
std::int32_t readblock(const TileMap* map, std::int32_t x, std::int32_t y, std::int32_t dflt) {
  if (map && inside(map, x, y)) return map->data[index_of(map, x, y)];
  if (dflt != kNoReadblockDefault) return dflt;
  log_once_at_errlvl(ErrorLevel::BugScreen, "illegal readblock call " + std::to_string(x) + " " + std::to_string(y));
  return 0;
}

void writeblock(TileMap* map, std::int32_t x, std::int32_t y, std::int32_t value) {
  if (map && inside(map, x, y)) {
    map->data[index_of(map, x, y)] = std::uint8_t(value);
    return;
  }
  log_once_at_errlvl(ErrorLevel::BugScreen, "illegal writeblock call " + std::to_string(x) + " " +
                                                std::to_string(y) + " " + std::to_string(value));
}

// The order of the tests matters: the edge setting first brings the position inside the layer or
// settles the answer, then the tile is read, and only then is the pass map asked.
std::int32_t calcblock(const TileMap* map, std::int32_t x, std::int32_t y, std::int32_t overheadmode,
                       const TileMap* passmap) {
  if (!map) return -1;
  // An empty layer has no tile to wrap onto and no inside.
  if (map->width <= 0 || map->height <= 0) {
    log_once_at_errlvl(ErrorLevel::BugScreen, "calcblock: empty tile map " + std::to_string(map->width) + "*" +
                                                  std::to_string(map->height));
    return -1;
  }
  if (g_map_edge == -1) {
    x = std::int32_t(floor_mod(x, map->width));
    y = std::int32_t(floor_mod(y, map->height));
  } else if (x < 0 || y < 0 || x >= map->width || y >= map->height) {
    // This returns before the pass map is looked at. The edge tile shows in modes 0 and 1 but not
    // in 2, so drawing a map in the two passes 1 and 2 puts it down once.
    return map->layernum == 0 && overheadmode <= 1 ? g_map_edge : -1;
  }
  const std::int32_t tile = readblock(map, x, y);
  // Above the bottom layer tile 0 means nothing is there; on layer 0 it is an ordinary tile.
  if (map->layernum > 0 && tile == 0) return -1;
  if (overheadmode > 0) {
    if (!passmap) {
      report_engine_bug("calcblock: overheadmode but passmap ptr is NULL");
      return -1;
    }
    // Only the upper bounds: x and y are not negative here.
    if (x < passmap->width && y < passmap->height) {
      // Modes 1 and 2 split the tiles between them: a pass byte of 130 has the bit, so its tile is
      // dropped in mode 1 and kept in mode 2.
      const bool overhead = (readblock(passmap, x, y) & kOverheadBit) != 0;
      if (overhead != (overheadmode == 2)) return -1;
    } else if (overheadmode == 2) {
      // A position beyond the pass map counts as not overhead, so mode 2 has nothing there while
      // mode 1 keeps the tile.
      return -1;
    }
  }
  return tile;
}

std::int32_t animated_tile(std::int32_t tile, std::int32_t offset0, std::int32_t offset1) {
  // Subtracting 48 makes tile 208 equal to 160, which is 0 modulo 160, so it shows exactly
  // offset1. Tile 210 with offset1 at 40 gives 202 and shows tile 42. The sum is made in 64 bits
  // because an offset may lie anywhere in the 32-bit range, and the floor modulo brings negative
  // sums back to 0 to 159.
  if (tile >= 208) return std::int32_t(floor_mod(std::int64_t(tile) + offset1 - 48, kTilesetTiles));
  if (tile >= 160) return std::int32_t(floor_mod(std::int64_t(tile) + offset0, kTilesetTiles));
  return tile;
}

void visit_layers_at_tile(LayerTileSink& sink, TileMap* const* tilemaps, TilesetData* const* tilesets,
                          std::int32_t x, std::int32_t y, const TileMap* passmap) {
  const std::int32_t layers = array_length(tilemaps);
  // Both vectors are indexed with the same i below, so unequal lengths must end the call before
  // the loop.
  if (layers != array_length(tilesets)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "DRAW_LAYERS_AT_TILE: mismatched vectors");
    return;
  }
  for (std::int32_t i = 0; i < layers; i++) {
    const TileMap* map = tilemaps[i];
    const TilesetData* tileset = tilesets[i];
    // Mode 0 leaves the pass map out of the choice; the overhead bit is handled at the end of the
    // loop body instead. A null map also gives -1, so map can be dereferenced after the next test.
    std::int32_t tile = calcblock(map, x, y, 0, nullptr);
    if (tile == -1) continue;
    tile = animated_tile(tile, tile_anim_offset(tileset, 0), tile_anim_offset(tileset, 1));
    if (Frame* strip = strip_of(tileset)) sink.draw(LayerTileDraw{strip, tile, map->layernum > 0});
    // An overhead bit ends the walk once layer 0 has been handed over, so the layers after it in
    // the vector are left out. The default 0 makes a position outside the pass map count as not
    // overhead, without a report.
    if (map->layernum == 0 && passmap && (readblock(passmap, x, y, 0) & kOverheadBit)) break;
  }
}

void draw_layer_tile(const LayerTileDraw& d, Frame* dest) {
  // The whole strip is drawn shifted up: for tile 3 it starts at y = -60, which brings strip rows
  // 60 to 79 onto rows 0 to 19 of dest.
  FRAME_DRAW(d.strip, library_master_palette(), nullptr, 0, -kTileSize * d.tile, d.trans, dest);
}

void DRAW_LAYERS_AT_TILE(Frame* dest, TileMap* const* tilemaps, TilesetData* const* tilesets, std::int32_t x,
                         std::int32_t y, const TileMap* passmap) {
  struct Drawer final : LayerTileSink {
    Frame* dest;
    explicit Drawer(Frame* d) : dest(d) {}
    void draw(const LayerTileDraw& d) override { draw_layer_tile(d, dest); }
  } drawer(dest);
  visit_layers_at_tile(drawer, tilemaps, tilesets, x, y, passmap);
}

// The result is a new frame that passes to the caller, or null when the page has no image or the
// strip cannot be made.
Frame* MXS_FRAME_TO_TILESET(const Frame* page) {
  if (!page || !page->image) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "MXS_FRAME_TO_TILESET:  NULL Frame.image");
    return nullptr;
  }
  Frame* strip = frame_new(kTileSize, kTileSize * kTilesetTiles, 1, true);
  if (!strip) return nullptr;
  constexpr std::int32_t kTilesPerRow = 16;
  for (std::int32_t n = 0; n < kTilesetTiles; n++) {
    // Tile 37 is in column 5 of tile row 2, so its top left pixel is at (100, 40).
    const std::int32_t px = (n % kTilesPerRow) * kTileSize, py = (n / kTilesPerRow) * kTileSize;
    for (std::int32_t row = 0; row < kTileSize; row++) {
      // A page smaller than 320 by 200 leaves the tiles it lacks blank.
      if (py + row >= page->h || px + kTileSize > page->w) break;
      // Page and strip have their own pitches, so each row of 20 pixels is copied by itself. Row 3
      // of tile 37 goes to strip row 743.
      std::memcpy(strip->image + std::ptrdiff_t(n * kTileSize + row) * strip->pitch,
                  page->image + std::ptrdiff_t(py + row) * page->pitch + px, kTileSize);
    }
  }
  return strip;
}

std::int32_t map_edge_tile() { return g_map_edge; }
void set_map_edge_tile(std::int32_t tile) { g_map_edge = tile; }

// A mode other than 0, 1 or 2 leaves the current edge setting as it is.
void apply_tristate_setting(const TristateSetting& setting, bool wrap_in_default_mode) {
  switch (setting.mode) {
    case 0: g_map_edge = wrap_in_default_mode ? -1 : setting.tile; break;
    case 1: g_map_edge = -1; break;
    case 2: g_map_edge = setting.tile; break;
    default: break;
  }
}

void install_tilemap_hooks() {
  // Starting from the hooks in force keeps the ones not set here.
  FrameDrawHooks h = frame_draw_hooks();
  h.calcblock = calcblock;
  h.tileset_strip = strip_of;
  h.tile_anim_offset = tile_anim_offset;
  set_frame_draw_hooks(h);
}

void reset_tilemap_state() { g_map_edge = 0; }
