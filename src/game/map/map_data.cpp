/*
 * Keeps the state of the map being played in one g_map and hands out references to its fields, so
 * an assignment through current_map() or map_doors() is seen by every other user. Nothing here
 * loads or saves; the two checks at the end refuse bad script arguments and report them.
 */
#include "game/map/map_data.h"

#include <array>

#include "game/game_state.h"
#include "script/scripterr.h"

namespace {

struct MapData {
  std::int32_t current_map = 0;
  std::int32_t last_map = -1;
  bool same_map = false;
  std::string map_name;
  bool won_battle = false;
  std::int32_t song_before_battle = -1;
  MapDoors doors{};
  TileMap pass;
  TileMap foe;
  ZoneMap zones;
  XYPair size{};
  std::array<LayerTileset, kMapLayerTilesets> tilesets{};
  std::array<MapReloadState, kMapPartCount> reload = start_reload_states();

  // NPC instances start in mode -1, while the other parts keep the mode of 1 from MapReloadState.
  static std::array<MapReloadState, kMapPartCount> start_reload_states() {
    std::array<MapReloadState, kMapPartCount> r{};
    r[static_cast<std::size_t>(MapPart::npcl)].mode = -1;
    return r;
  }
};

MapData g_map;

}  // namespace

std::int32_t& current_map() { return g_map.current_map; }
std::int32_t& last_map() { return g_map.last_map; }
bool& same_map() { return g_map.same_map; }
std::string& map_name() { return g_map.map_name; }
bool& won_battle() { return g_map.won_battle; }
std::int32_t& song_before_battle() { return g_map.song_before_battle; }
MapDoors& map_doors() { return g_map.doors; }
TileMap& pass_map() { return g_map.pass; }
TileMap& foe_map() { return g_map.foe; }
ZoneMap& zone_map() { return g_map.zones; }
XYPair& map_size() { return g_map.size; }
LayerTileset& map_tileset(std::int32_t layer) { return g_map.tilesets[static_cast<std::size_t>(layer)]; }
MapReloadState& map_reload_state(MapPart part) { return g_map.reload[static_cast<std::size_t>(part)]; }
std::int32_t map_layer_count() { return map_tiles().count(); }

// Assigns in place, so references handed out earlier still name the same fields, now with starting
// values. map_tiles() lives elsewhere and is not touched, so map_layer_count() does not change.
void reset_map_data() { g_map = MapData{}; }

// With three layers loaded, 0 to 2 pass; with none, last is -1 and any layer is refused.
bool valid_map_layer(std::int32_t layer, std::int32_t level) {
  const std::int32_t last = map_layer_count() - 1;
  if (layer >= 0 && layer <= last) return true;
  scripterr(current_command_name() + ": invalid map layer " + std::to_string(layer) + " -- last map layer is " +
                std::to_string(last),
            level);
  return false;
}

// The size itself is outside the map: at a width of 20, x may be 0 to 19.
bool valid_map_position(std::int32_t x, std::int32_t y) {
  const XYPair size = map_size();
  if (x >= 0 && x < size.x && y >= 0 && y < size.y) return true;
  scripterr(current_command_name() + ": invalid map position " + std::to_string(x) + "," + std::to_string(y) +
                " -- map is " + std::to_string(size.x) + "*" + std::to_string(size.y) + " tiles",
            5);
  return false;
}
