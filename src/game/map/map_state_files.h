// The map state files: what scripts changed of a map, kept in the working
// folder while the game runs so that leaving a map and coming back (or a
// battle) finds it as it was left. One file a part, named by prefix and
// map number, e.g. "map3_t.tmp": "_map.tmp" the settings (gmap), "_l.reld.tmp"
// the NPC instances, "_n.tmp" the NPC definitions, "_t.tmp" the tile layers,
// "_p.tmp" the pass map, "_z.tmp" the zones. Parts are the kMapBit* bits of
// map_data.h, walked from 1 to 32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/tiles/tilemap.h"

// tmpdir + prefix + map, the stem every part's suffix is added to.
std::string mapstatetemp(std::int32_t map, const std::string& prefix);

// Every layer in one file: 7 zero bytes, the width as LE16 at 7, the height
// at 9, then each layer's tiles from byte 11.
void SaveTilemaps(const std::vector<TileMap>& layers, const std::string& filename);

// Each reader loads its part of the current map from the state file. A
// missing file, or one whose size does not fit the map, falls back to the
// part's fresh load from the game's lumps, unless dont_fall_back, which
// keeps what is in memory.
void loadmapstate_gmap(std::int32_t map, const std::string& prefix, bool dont_fall_back);
void loadmapstate_npcl(std::int32_t map, const std::string& prefix, bool dont_fall_back);
void loadmapstate_npcd(std::int32_t map, const std::string& prefix, bool dont_fall_back);
void loadmapstate_tilemap(std::int32_t map, const std::string& prefix, bool dont_fall_back);
void loadmapstate_passmap(std::int32_t map, const std::string& prefix, bool dont_fall_back);
void loadmapstate_zonemap(std::int32_t map, const std::string& prefix, bool dont_fall_back);

// The parts named in the bits, for the map in memory written under map's
// name, loaded, or deleted.
void save_map_state(std::int32_t map, std::int32_t parts, const std::string& prefix);
void load_map_state(std::int32_t map, std::int32_t parts, const std::string& prefix, bool dont_fall_back);
void delete_map_state(std::int32_t map, std::int32_t parts, const std::string& prefix);
// Every map or state file in the working folder ("map*.tmp", "state*.tmp",
// any case): only regular files directly in it, never through a link.
void delete_all_map_states();

// The scripts' copies of the enemy and formation data ("dt1.tmp",
// "for.tmp") in the working folder.
void make_script_data_copies();

// Fills GameLoopHooks::make_script_data_copies.
void install_map_state_files_hooks();
