// Tile map layers and the tilesets they are drawn from: the layer and
// tileset records (game data loads and extends them), reading and writing a
// layer's tiles, the choice of the tile shown at a map position, the drawing
// of every layer of one position, the conversion of a tileset page into the
// strip of tiles that drawing uses, and the map edge setting.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/draw/frame.h"

struct TypeTable;

constexpr std::int32_t kTileSize = 20;
// Tiles of a tileset; numbers from here to 207 are animated tiles of the
// first pattern, from 208 of the second.
constexpr std::int32_t kTilesetTiles = 160;

// One layer of tiles, or a pass map of the same shape (bit 128 of a pass
// byte: an overhead tile).
struct TileMap {
  std::int32_t width = 0;   // in tiles
  std::int32_t height = 0;
  // width x height bytes, row by row: (x, y) is byte x + y * width.
  std::vector<std::uint8_t> data;
  std::int32_t layernum = 0;  // 0 for the bottom layer
};

// The animation state of one tile animation pattern.
struct TileAnimState {
  std::int32_t offset = 0;  // added, with the pattern's first tile, to its animated tiles
  std::int32_t step = 0;    // the op to run next, 0 to 8
  std::int32_t wait = 0;    // ticks still to wait
};

// Pattern p of anim_patterns occupies words 20p to 20p + 19: its first
// tile, its disabling tag, nine op codes, their nine arguments. Word 40 is
// not used.
constexpr std::int32_t kAnimPatternWords = 41;

struct TilesetData {
  // The 20 by 3200 strip of tiles, tile n in rows 20n to 20n + 19.
  FramePtr graphics;
  std::array<std::int32_t, kAnimPatternWords> anim_patterns{};
  std::array<TileAnimState, 2> anim_state{};
};

// Vector element types whose elements point to a TileMap or a TilesetData
// and own nothing.
extern const TypeTable type_table_TileMap_ptr;
extern const TypeTable type_table_TilesetData_ptr;

// No default given: an outside read is reported.
constexpr std::int32_t kNoReadblockDefault = 112343211;
// The byte at (x, y); outside the layer `dflt`, or with no default 0 and a
// report once per distinct text.
std::int32_t readblock(const TileMap* map, std::int32_t x, std::int32_t y,
                       std::int32_t dflt = kNoReadblockDefault);
// The low byte of value at (x, y); outside, a report once per distinct text.
void writeblock(TileMap* map, std::int32_t x, std::int32_t y, std::int32_t value);
// The tile to draw at (x, y), -1 for none. overheadmode 1 keeps only tiles
// whose pass byte lacks the overhead bit, 2 only those that have it.
std::int32_t calcblock(const TileMap* map, std::int32_t x, std::int32_t y, std::int32_t overheadmode,
                       const TileMap* passmap);
// A tile number of a layer as the tileset tile it shows, given the two
// patterns' tile offsets (first tile plus current offset).
std::int32_t animated_tile(std::int32_t tile, std::int32_t offset0, std::int32_t offset1);
// Every layer's tile at (x, y) onto the 20 by 20 dest. tilemaps and tilesets
// are vectors ("TileMap ptr", "TilesetData ptr") of equal length.
void DRAW_LAYERS_AT_TILE(Frame* dest, TileMap* const* tilemaps, TilesetData* const* tilesets, std::int32_t x,
                         std::int32_t y, const TileMap* passmap);
// One layer's share of DRAW_LAYERS_AT_TILE: a tile of a tileset strip drawn
// at (0, -20 * tile) of the 20 by 20 picture.
struct LayerTileDraw {
  Frame* strip = nullptr;  // never null
  std::int32_t tile = 0;   // animation applied
  bool trans = false;      // every layer above the bottom one
};
// Receives the draws of one map position in drawing order.
class LayerTileSink {
 public:
  virtual void draw(const LayerTileDraw& d) = 0;

 protected:
  ~LayerTileSink() = default;
};
// DRAW_LAYERS_AT_TILE with each draw handed to sink instead of made, between
// the same reads and reports.
void visit_layers_at_tile(LayerTileSink& sink, TileMap* const* tilemaps, TilesetData* const* tilesets,
                          std::int32_t x, std::int32_t y, const TileMap* passmap);
void draw_layer_tile(const LayerTileDraw& d, Frame* dest);
// A new 20 by 3200 strip of the 160 tiles of a 320 by 200 page (16 a row).
Frame* MXS_FRAME_TO_TILESET(const Frame* page);

// -1: maps wrap at their edges; otherwise the tile shown outside a map on
// layer 0.
std::int32_t map_edge_tile();
void set_map_edge_tile(std::int32_t tile);
// A map's three-way edge setting: mode 0 default, 1 wrap, 2 the given tile.
struct TristateSetting {
  std::int32_t mode = 0;
  std::int32_t tile = 0;
};
void apply_tristate_setting(const TristateSetting& setting, bool wrap_in_default_mode);

// Fills the frame-drawing hooks of tile drawing from these modules.
void install_tilemap_hooks();
// Map edge 0.
void reset_tilemap_state();
