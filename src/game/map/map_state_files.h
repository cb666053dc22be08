// Map state files: the parts of the map in play written to the run's
// temporary folder, when a map is left (by its words 17 and 18) or by
// script commands, and read back when it is entered again. A file's name is
// mapstatetemp(map, prefix) and the part's suffix: "map" is the map's own
// remembered state, "state" + slot a script's. They live for one game:
// delete_all_map_states clears them when a game starts or is loaded.
//
// Parts are the map data bits (map_data.h), always walked in the order
// 1, 2, 4, 8, 16, 32:
//   1 gmap "_map.tmp": the words as 32-bit little-endian, no header;
//   2 NPC instances "_l.reld.tmp": an "npcs" document;
//   4 NPC definitions "_n.tmp": the map pool in the definition lump form;
//   8 tile layers "_t.tmp": bytes 0-6 zero, width (16-bit) at 7, height at
//     9, then each layer's tiles from 11, layer 0 first;
//   16 pass map "_p.tmp": the same form with one layer;
//   32 zone map "_z.tmp": a zone map document.
#pragma once

#include <cstdint>
#include <string>

#include <vector>

#include "graphics/tiles/tilemap.h"

// tmpdir + prefix + the map number; the part's suffix follows.
std::string mapstatetemp(std::int32_t map, const std::string& prefix);

// A tilemap file of every layer (the "_t.tmp" form); the layers share
// layer 0's size.
void SaveTilemaps(const std::vector<TileMap>& layers, const std::string& filename);

// Each writes the map in memory under the given map's name, whatever map
// that is.
void savemapstate_gmap(std::int32_t map, const std::string& prefix);
void savemapstate_npcl(std::int32_t map, const std::string& prefix);
void savemapstate_npcd(std::int32_t map, const std::string& prefix);
void savemapstate_tilemap(std::int32_t map, const std::string& prefix);
void savemapstate_passmap(std::int32_t map, const std::string& prefix);
void savemapstate_zonemap(std::int32_t map, const std::string& prefix);

// Each reads its file back. A missing or refused file loads the part fresh
// from the map's lumps, unless dont_fall_back, which keeps what is in
// memory (the zone map becomes an empty one of the map's size). A gmap file
// of another length than the words in memory, and tile, pass or zone
// states of another size than the map's, are refused with a message.
void loadmapstate_gmap(std::int32_t map, const std::string& prefix, bool dont_fall_back);
void loadmapstate_npcl(std::int32_t map, const std::string& prefix, bool dont_fall_back);
void loadmapstate_npcd(std::int32_t map, const std::string& prefix, bool dont_fall_back);
void loadmapstate_tilemap(std::int32_t map, const std::string& prefix, bool dont_fall_back);
void loadmapstate_passmap(std::int32_t map, const std::string& prefix, bool dont_fall_back);
void loadmapstate_zonemap(std::int32_t map, const std::string& prefix, bool dont_fall_back);

// The selected parts (a sum of map data bits).
void save_map_state(std::int32_t map, std::int32_t parts, const std::string& prefix);
void load_map_state(std::int32_t map, std::int32_t parts, const std::string& prefix, bool dont_fall_back);
// Deletes the selected parts' files that exist.
void delete_map_state(std::int32_t map, std::int32_t parts, const std::string& prefix);
// Deletes every map and script state file: a regular file directly in
// tmpdir whose name, in lower case, begins with "map" or "state" and ends in
// ".tmp". Links (and what they lead to), folders and other names stay.
void delete_all_map_states();

// The game's "dt1" and "for" lumps copied to tmpdir's "dt1.tmp" and
// "for.tmp", where scripts change them in play.
void make_script_data_copies();

// Fills GameLoopHooks::make_script_data_copies.
void install_map_state_files_hooks();
