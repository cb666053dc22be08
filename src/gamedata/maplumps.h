// The lumps a map owns: their names, the doors of every map (one lump for
// all), a map's door links, the offset pair of the map's general record and
// the map's name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/xypair.h"

// The lump of a map for a letter: <archinym>.<letter><two digits> for maps
// 0-99, <map>.<letter> from 100 on, in the working folder.
std::string maplumpname(std::int32_t map, const std::string& letter);

struct Door {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool in_use = false;
};
constexpr std::int32_t kMapDoors = 100;
using MapDoors = std::array<Door, kMapDoors>;

struct DoorLink {
  std::int32_t from_door = 0;
  std::int32_t to_door = 0;
  std::int32_t to_map = 0;
  std::int32_t tag_a = 0;
  std::int32_t tag_b = 0;
};
constexpr std::int32_t kMapDoorLinks = 200;
using MapDoorLinks = std::array<DoorLink, kMapDoorLinks>;

// The 100 doors of a map from the door lump; unchanged when the lump can't
// be opened or the map is outside 0 to gen word 0.
void DeserializeDoors(const std::string& filename, MapDoors& doors, std::int32_t map);
inline void load_doors(const std::string& filename, MapDoors& doors, std::int32_t map) {
  DeserializeDoors(filename, doors, map);
}
// Door n of any map of the game; false (lump untouched) for a bad number.
bool read_one_door(Door& door, std::int32_t map, std::int32_t n);

// Words past the end of the file read 0; unchanged when unreadable.
void DeserializeDoorLinks(const std::string& filename, MapDoorLinks& links);
inline void load_door_links(const std::string& filename, MapDoorLinks& links) {
  DeserializeDoorLinks(filename, links);
}
void SerializeDoorLinks(const std::string& filename, const MapDoorLinks& links, bool with_header);

// Words 20 and 21 of the map's general record.
XYPair load_map_gmap_pair(std::int32_t map);
// "" when the map has no name record.
std::string get_map_name(std::int32_t map);

void reset_maplumps_state();
