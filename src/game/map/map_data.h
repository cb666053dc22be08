// The current map as the world holds it between loads: which map, the
// layers' tile sets, the pass, foe and zone maps, the doors and the
// bookkeeping of which parts scripts have changed since they were loaded.
// The tile layers themselves are map_tiles() (game_state.h), the map's
// settings gmap().
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"
#include "gamedata/maplumps.h"
#include "gamedata/zonemaps.h"
#include "graphics/tiles/tilemap.h"

// The parts of a map that are loaded and saved separately, as bits: the map
// state files and the loaders walk them in this order.
constexpr std::int32_t kMapBitGmap = 1;
constexpr std::int32_t kMapBitNpcl = 2;   // the NPC instances
constexpr std::int32_t kMapBitNpcd = 4;   // the NPC definitions
constexpr std::int32_t kMapBitTiles = 8;  // the tile layers alone
constexpr std::int32_t kMapBitPass = 16;
constexpr std::int32_t kMapBitZones = 32;
constexpr std::int32_t kMapBitsAll = 63;

// A map layer's tile set: its number (-1 none loaded) and the loaded strip
// with its animation.
struct LayerTileset {
  std::int32_t tileset = -1;
  TilesetData data;
};

// What the editor link and the live reload know of one part of the map.
// dirty: changed by a script since loading; changed: changed in the editor.
// mode says how a reload treats the part.
struct MapReloadState {
  std::int32_t mode = 1;
  bool dirty = false;
  bool changed = false;
  std::uint64_t hash = 0;  // of the lump the part came from
};

enum class MapPart : std::int32_t { gmap, tiles, pass, foe, zones, npcl, npcd, scripts };
constexpr std::int32_t kMapPartCount = 8;

// The map being played, 0 before a game; last_map is the one it was before
// (-1 none), same_map says a door led back into the map already in memory.
std::int32_t& current_map();
std::int32_t& last_map();
bool& same_map();
std::string& map_name();
// Whether the last battle was won, for the after-battle script.
bool& won_battle();
// The song that played before a battle began, -1 none.
std::int32_t& song_before_battle();

MapDoors& map_doors();
TileMap& pass_map();
TileMap& foe_map();
ZoneMap& zone_map();
// The map's size in tiles: layer 0's, kept beside the layers.
XYPair& map_size();
// Layer i's tile set, i in 0..15; other values are the caller's fault.
LayerTileset& map_tileset(std::int32_t layer);
MapReloadState& map_reload_state(MapPart part);
// The number of tile layers loaded (map_tiles()); the last is one less.
std::int32_t map_layer_count();

// For script commands, reported with the command's name: a layer of the
// current map, at level (0 silent); a tile inside the map, at level 5.
bool valid_map_layer(std::int32_t layer, std::int32_t level);
bool valid_map_position(std::int32_t x, std::int32_t y);

// Everything above back to its start: map 0, no last map, nothing loaded,
// every part clean.
void reset_map_data();
