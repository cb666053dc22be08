// The fresh loaders of a map's parts on the test game: each part marked
// clean with its lump's hash, the map size and the leader kept on the map,
// the empty zone map of a map without zones, and a missing tile lump.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/digest.h"
#include "core/filesys.h"
#include "game/program_paths.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/map/map_loading.h"
#include "game/map/map_test_util.h"
#include "gamedata/maplumps.h"

namespace {

using maptest::MapScope;

TEST(MapLoading, EachLoaderMarksItsPartCleanWithTheLumpsHash) {
  MapScope s;
  const struct {
    MapPart part;
    const char* letter;
    void (*load)(std::int32_t);
    bool keeps_dirty;
  } rows[] = {
      {MapPart::tiles, "t", loadmap_tilemap, false}, {MapPart::pass, "p", loadmap_passmap, false},
      {MapPart::foe, "e", loadmap_foemap, false},    {MapPart::zones, "z", loadmap_zonemap, false},
      {MapPart::npcd, "n", loadmap_npcd, false},     {MapPart::npcl, "l", loadmap_npcl, true},
  };
  // Only the editor's reports read the hashes: without its channel none is taken.
  for (bool editor : {true, false}) {
    program_paths().editor_mode = editor;
    for (const auto& row : rows) {
      MapReloadState& state = map_reload_state(row.part);
      state = MapReloadState{1, true, true, 5};
      row.load(1);
      EXPECT_EQ(state.dirty, row.keeps_dirty) << row.letter;
      EXPECT_FALSE(state.changed) << row.letter;
      if (editor) {
        EXPECT_EQ(state.hash, file_hash64(maplumpname(1, row.letter))) << row.letter;
        EXPECT_NE(state.hash, 0u) << row.letter;
      } else {
        EXPECT_EQ(state.hash, 0u) << row.letter;
      }
    }
  }
  program_paths().editor_mode = false;
  // The settings keep no hash: their lump holds every map's.
  map_reload_state(MapPart::gmap) = MapReloadState{1, true, true, 77};
  loadmap_gmap(1);
  EXPECT_FALSE(map_reload_state(MapPart::gmap).dirty);
  EXPECT_FALSE(map_reload_state(MapPart::gmap).changed);
  EXPECT_EQ(map_reload_state(MapPart::gmap).hash, 77u);
  EXPECT_NE(gmap()[31], 0);  // read as 2
}

TEST(MapLoading, TheLayersGiveTheMapSizeAndTheLeaderStaysOnTheMap) {
  const struct {
    std::int32_t edge_mode;
    TrailPoint from;
    XYPair want;
  } rows[] = {
      {0, {1000, -40, 0, 0}, {380, 0}},
      {0, {100, 120, 0, 0}, {100, 120}},
      {1, {1000, -40, 0, 0}, {200, 260}},
  };
  for (const auto& row : rows) {
    MapScope s;
    gmap()[5] = row.edge_mode;
    cats()[0] = row.from;
    loadmap_tilemap(0);
    ASSERT_GE(map_layer_count(), 1);
    EXPECT_EQ(map_size(), (XYPair{map_tiles()[0].width, map_tiles()[0].height}));
    EXPECT_EQ(map_size(), (XYPair{20, 15}));
    EXPECT_EQ(cats()[0].x, row.want.x) << row.edge_mode;
    EXPECT_EQ(cats()[0].y, row.want.y) << row.edge_mode;
  }
}

TEST(MapLoading, AMissingZoneLumpGivesAnEmptyZoneMapOfTheMapsSize) {
  MapScope s;
  loadmap_tilemap(0);
  loadmap_zonemap(0);
  ASSERT_GT(zone_map().zone_count(), 0);
  ASSERT_TRUE(delete_file(maplumpname(0, "z")));
  loadmap_zonemap(0);
  EXPECT_EQ(zone_map().zone_count(), 0);
  EXPECT_EQ(zone_map().width, 20);
  EXPECT_EQ(zone_map().height, 15);
  EXPECT_EQ(map_reload_state(MapPart::zones).hash, 0u);
}

TEST(MapLoading, AMissingTileLumpIsReportedAndLeavesOneBlankLayer) {
  MapScope s;
  ASSERT_TRUE(delete_file(maplumpname(1, "t")));
  loadmap_tilemap(1);
  EXPECT_EQ(gdtest::count_containing(s.sink, "Couldn't open tilemaps file"), 1);
  ASSERT_EQ(map_layer_count(), 1);
  EXPECT_EQ(map_size(), (XYPair{16, 10}));
  EXPECT_EQ(map_tiles()[0].data.size(), 160u);
}

TEST(MapLoading, TheBitmaskLoadsOnlyTheNamedParts) {
  MapScope s;
  loadmap_tilemap(0);
  writeblock(&map_tiles()[0], 2, 2, 99);
  pass_map().data.assign(pass_map().data.size(), 0);
  loadmap_bitmask(0, 16);
  EXPECT_EQ(readblock(&map_tiles()[0], 2, 2), 99);
  EXPECT_NE(readblock(&pass_map(), 0, 0), 0);  // the lump walls the edge
  loadmap_bitmask(0, 8);
  EXPECT_NE(readblock(&map_tiles()[0], 2, 2), 99);
}

}  // namespace
