// Loading a map's parts from the game's lumps. Each loader marks its part
// clean (dirty and changed cleared) and keeps the lump's hash; a missing
// lump is reported by the lump's own loader and play goes on.
#pragma once

#include <cstdint>

// The map's settings record into gmap(), then after_gmap_loaded.
void loadmap_gmap(std::int32_t map);
// What follows new settings: word 31 defaults to 2, the slices and tile
// sets are refreshed.
void after_gmap_loaded();
// The tile layers ("t"): layers replaced, map size from layer 0, slices
// updated, the leader kept on the map.
void loadmap_tilemap(std::int32_t map);
void loadmap_passmap(std::int32_t map);  // "p"
void loadmap_foemap(std::int32_t map);   // "e"
// The zones ("z"); a missing lump gives an empty zone map of the map's size.
void loadmap_zonemap(std::int32_t map);
// The NPC definitions ("n") into the map's pool, then visibility and the
// NPCs' pictures.
void loadmap_npcd(std::int32_t map);
// The NPC instances ("l"), then visibility.
void loadmap_npcl(std::int32_t map);
// The parts named by the kMapBit* bits, in the order gmap, npcl, npcd,
// tiles, pass, zones.
void loadmap_bitmask(std::int32_t map, std::int32_t parts);
