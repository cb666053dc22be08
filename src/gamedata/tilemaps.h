// Tile map files (a map's tile layers, its pass map and its foe map): the
// header check, loading one layer or all of them, writing one layer,
// merging the editor's changes into layers the game has changed; the
// tileset of each layer from the map's general record, and the tile
// animation records of the ".tap" lump.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/tiles/tilemap.h"

constexpr std::int32_t kMinMapWidth = 16, kMinMapHeight = 10, kMaxMapSide = 32678;
constexpr std::int32_t kMaxMapLayers = 16;
constexpr std::int64_t kTilemapHeaderBytes = 11;

struct TilemapInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t layer_count = 0;
  std::string error;  // "" for a good file
};

// True when the file is usable; on failure only info.error means anything
// and a log line names the file.
bool GetTilemapInfo(const std::string& filename, TilemapInfo& info);
// Layer 0 of the file; a missing file gives 16 by 10 zeros.
void load_tilemap_file(TileMap& layer, const std::string& filename);
// Every layer of the file (1 to 16); false, every layer emptied, when the
// file can't be opened.
bool LoadTilemaps(std::vector<TileMap>& layers, const std::string& filename);
void UnloadTilemaps(std::vector<TileMap>& layers);
void SaveTilemap(const TileMap& layer, const std::string& filename);
// Copies into the layers every tile that differs between the two files;
// nothing when the sizes (or layer counts) disagree.
void MergeTilemap(TileMap& layer, const std::string& changed_file, const std::string& base_file);
void MergeTilemaps(std::vector<TileMap>& layers, const std::string& changed_file, const std::string& base_file);

// The word of the map's general record holding the layer's tileset.
std::int32_t layer_tileset_index(std::int32_t layer);
// The tileset number of a layer; a corrupt word is reported and set to 0.
std::int32_t get_layer_tileset(std::int32_t layer, std::span<std::int32_t> gmap);
// Every layer's tileset number, each corrupt word reported once.
std::vector<std::int32_t> check_layer_tilesets(std::int32_t layer_count, std::span<std::int32_t> gmap);

using TileAnimWords = std::array<std::int32_t, kAnimPatternWords>;
void load_tile_anims(std::int32_t tileset, TileAnimWords& anim_words);
void save_tile_anims(std::int32_t tileset, const TileAnimWords& anim_words);
