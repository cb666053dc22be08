// The fixture of the party movement tests: the world's fixture with an
// empty map of a chosen size (pass, foe and zone maps), the map words
// dimmed, and the seams, map data and trail counters at their start.
#pragma once

#include <cstdint>

#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/party/trail.h"
#include "game/world_seams.h"
#include "gamedata/zonemaps.h"
#include "script/run_test_util.h"
#include "game/world_test_util.h"

namespace movetest {

using scripttest::set_general_bitset;

struct MapScope : worldtest::WorldScope {
  MapScope() {
    reset_map_data();
    reset_world_seams();
    reset_trail_state();
    dim_gmap(800);
    set_map(20, 15);
  }
  ~MapScope() {
    reset_map_data();
    reset_world_seams();
    reset_trail_state();
  }
  static void set_map(std::int32_t w, std::int32_t h, bool wraps = false) {
    map_size() = {w, h};
    for (TileMap* m : {&pass_map(), &foe_map()}) *m = TileMap{w, h, std::vector<std::uint8_t>(std::size_t(w * h)), 0};
    zonemap_init(zone_map(), w, h);
    gmap()[5] = wraps ? 1 : 0;
  }
  static void set_pass(std::int32_t x, std::int32_t y, std::int32_t bits) { pass_map().data[std::size_t(x + y * map_size().x)] = std::uint8_t(bits); }
  void set_foe(std::int32_t x, std::int32_t y, std::int32_t set) { foe_map().data[std::size_t(x + y * map_size().x)] = std::uint8_t(set); }
  // The leader on tile (x, y), the trail collapsed onto it.
  void place_leader(std::int32_t x, std::int32_t y, std::int32_t facing = 2) {
    cats()[0] = {x * 20, y * 20, 0, facing};
    reset_caterpillar_trail();
  }
};

}  // namespace movetest
