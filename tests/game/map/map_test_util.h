// The maps' fixture: the world's floor on the test game of two maps built
// by tests/gamedata/testgame.py, its slice tree set up, with helpers that
// rewrite a map's settings record, its doors and its door links.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/records.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/world_test_util.h"
#include "gamedata/maplumps.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "kit/fixtures.h"

namespace maptest {

struct MapScope : worldtest::WorldScope {
  MapScope() {
    const std::string failed = gdtest::build_and_open_game(dir.path(), {"--maps", "2"});
    EXPECT_EQ(failed, "");
    dim_gmap_for_game();
    game_slice_tree_setup();
  }
  // Words of map m's settings record in the game's lump, as (word, value).
  void set_map_words(std::int32_t m, const std::vector<std::pair<std::int32_t, std::int32_t>>& words) const {
    const int size = GETBINSIZE(binMAP) / 2;
    std::vector<int> record(std::size_t(size), 0);
    ASSERT_TRUE(loadrecord_from_file(record, game_lump("map"), size, m, true, false));
    for (const auto& [w, v] : words) record[std::size_t(w)] = v;
    ASSERT_TRUE(storerecord_to_file(record, game_lump("map"), size, m));
  }
  // Map m's block of the door lump: the doors listed in use, the others not.
  struct DoorAt {
    std::int32_t door, x, y;
  };
  void set_doors(std::int32_t m, const std::vector<DoorAt>& doors) const {
    std::vector<std::int32_t> x(kMapDoors, 0), y(kMapDoors, 0), bits(kMapDoors, 0);
    for (const DoorAt& d : doors) {
      x[std::size_t(d.door)] = d.x;
      y[std::size_t(d.door)] = d.y + 1;
      bits[std::size_t(d.door)] = 1;
    }
    testkit::Bytes all = testkit::read_file(game_lump("dox"));
    all.resize(std::size_t(600) * std::size_t(m + 1), 0);
    testkit::Bytes block;
    for (const auto* words : {&x, &y, &bits})
      for (std::int32_t v : *words) testkit::put_le16(block, std::uint16_t(v));
    std::copy(block.begin(), block.end(), all.begin() + 600 * m);
    ASSERT_TRUE(testkit::write_file(game_lump("dox"), all));
  }
  void set_links(std::int32_t m, const std::vector<DoorLink>& links) const {
    MapDoorLinks all{};
    for (DoorLink& l : all) l = DoorLink{-1, 0, 0, 0, 0};
    for (std::size_t i = 0; i < links.size(); i++) all[i] = links[i];
    SerializeDoorLinks(maplumpname(m, "d"), all, true);
  }
};

}  // namespace maptest
