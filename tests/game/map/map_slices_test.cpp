// The map's slices: the fixed layers the game's tree is built with, the
// sort rule that puts the walkabouts among the tile layers, the layers a
// map does not use, the rebuild of bitset 27, and the layers' tile sets
// with their shared animation.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/world_test_util.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/map/map_loading.h"
#include "game/map/map_slices.h"
#include "gamedata/session.h"
#include "graphics/tiles/tile_animation.h"
#include "graphics/tiles/tilemap.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

using scripttest::set_general_bitset;

constexpr std::int32_t kWalkaboutCode = lookup::walkabout_layer;

// gmap() is dimensioned first because map_of() writes word 31 into it. The tree is then built with
// its full set of map layers, before a test puts a map in memory.
struct MapSlices : worldtest::WorldScope {
  MapSlices() {
    dim_gmap(760);
    game_slice_tree_setup();
  }
  // A map of n layers of 20 by 15 in memory.
  void map_of(std::int32_t layers, std::int32_t w31) {
    // The upper bound is the last index, so n layers need n - 1.
    map_tiles().redim(0, layers - 1);
    for (std::int32_t i = 0; i < layers; i++) {
      TileMap& t = map_tiles()[i];
      t.width = 20;
      t.height = 15;
      t.layernum = i;
      // 300 is 20 * 15 tiles. Each layer is filled with its own number plus one, so no two layers
      // hold the same data.
      t.data.assign(300, std::uint8_t(i + 1));
    }
    // Only the size of the pass map matters here, so a copy of layer 0 serves.
    pass_map() = map_tiles()[0];
    map_size() = XYPair{20, 15};
    gmap()[31] = w31;
  }
  // The lookup codes of the map root's children that draw something: the
  // map's layers and the overhead, overlay and walkabout layers.
  std::vector<std::int32_t> drawn_order() const {
    std::vector<std::int32_t> out;
    const std::int32_t last = map_layer_count() - 1;
    for (Slice* ch = game_slices().MapRoot->FirstChild; ch; ch = ch->NextSibling) {
      // The lookup codes of the layers count down from map_layer0, so this subtraction gives the
      // layer number. Codes that fall outside 0..15 belong to the other children, which are kept;
      // a layer above the map's last is passed over.
      const std::int32_t layer = lookup::map_layer0 - ch->Lookup;
      if (layer >= 0 && layer <= 15 && layer > last) continue;
      out.push_back(ch->Lookup);
    }
    return out;
  }
  std::int32_t bugs(const std::string& text) const {
    std::int32_t n = 0;
    for (const auto& m : sink.messages()) n += m.level == ErrorLevel::BugScreen && m.text.find(text) != std::string::npos;
    return n;
  }
};

std::int32_t layer(std::int32_t i) { return lookup::map_layer0 - i; }

// Walks the root's children in sibling order, moving the index and the pointer together, so both
// the table entries and their order in the tree are checked. Layer 0 is the only opaque one of the
// numbered layers. None has tiles yet, since no map is loaded.
TEST(MapSliceSetup, TheLayersAndTheFiveOthersAsTheTableSays) {
  MapSlices s;
  const GameSliceTable& t = game_slices();
  ASSERT_NE(t.MapRoot, nullptr);
  Slice* ch = t.MapRoot->FirstChild;
  for (std::int32_t i = 0; i < kGameMapLayers; i++, ch = ch->NextSibling) {
    ASSERT_EQ(ch, t.MapLayer[i]);
    const MapSliceData* dat = GetMapSliceData(ch);
    ASSERT_NE(dat, nullptr);
    EXPECT_EQ(dat->transparent != 0, i > 0) << i;
    EXPECT_EQ(dat->overlay, 0) << i;
    EXPECT_EQ(dat->tiles, nullptr);
  }
  ASSERT_EQ(ch, t.ObsoleteOverhead);
  EXPECT_EQ(ch->Lookup, lookup::obsolete_overhead);
  EXPECT_EQ(GetMapSliceData(ch)->transparent, 0);
  EXPECT_EQ(GetMapSliceData(ch)->overlay, 2);
  ch = ch->NextSibling;
  ASSERT_EQ(ch, t.MapOverlay);
  EXPECT_EQ(ch->Lookup, lookup::map_overlay);
  EXPECT_EQ(ch->SliceType, slContainer);
  ch = ch->NextSibling;
  ASSERT_EQ(ch, t.WalkaboutLayer);
  // The walkabout layer is the last child: nothing may follow it until a refresh sorts the tree.
  EXPECT_EQ(ch->NextSibling, nullptr);
  for (Slice* sl : {t.MapOverlay, t.WalkaboutLayer, t.HeroLayer, t.NPCLayer}) {
    EXPECT_NE(sl->Fill, 0) << sl->Lookup;
    EXPECT_NE(sl->Protect, 0) << sl->Lookup;
  }
  // Heroes and NPCs hang below the walkabout layer, so sorting that one slice among the tile
  // layers moves them both.
  EXPECT_EQ(t.HeroLayer->Parent, t.WalkaboutLayer);
  EXPECT_EQ(t.NPCLayer->Parent, t.WalkaboutLayer);
  EXPECT_EQ(t.HeroLayer->Lookup, lookup::hero_layer);
  EXPECT_EQ(t.NPCLayer->Lookup, lookup::npc_layer);
  EXPECT_EQ(t.HeroLayer->AutoSort, 2);
  EXPECT_EQ(t.NPCLayer->AutoSort, 1);
}

// W = word 31 clamped to 1..layers: the walkabouts go above layers
// 0..W-1. Three layers with word 31 = 9 put them above all three.
TEST(MapSliceSort, TheWalkaboutLayerSitsAboveTheFirstWLayers) {
  const std::int32_t oh = lookup::obsolete_overhead, ov = lookup::map_overlay, wk = kWalkaboutCode;
  const struct {
    std::int32_t layers, w31;
    bool through_gmap_loaded;
    std::vector<std::int32_t> order;
  } rows[] = {
      {3, 9, false, {layer(0), layer(1), layer(2), wk, oh, ov}},
      {3, 1, false, {layer(0), wk, layer(1), layer(2), oh, ov}},
      {3, 0, true, {layer(0), layer(1), wk, layer(2), oh, ov}},
      {1, 5, false, {layer(0), wk, oh, ov}},
      {16, 1, false, {layer(0), wk, layer(1), layer(2), layer(3), layer(4), layer(5), layer(6), layer(7), layer(8),
                      layer(9), layer(10), layer(11), layer(12), layer(13), layer(14), layer(15), oh, ov}},
  };
  for (const auto& row : rows) {
    MapSlices s;
    s.map_of(row.layers, row.w31);
    if (row.through_gmap_loaded) {
      // This row takes the path of a freshly loaded map: word 31 = 0 is first turned into 2, so
      // the walkabouts land above layers 0 and 1. The refresh alone is tested by the other rows.
      after_gmap_loaded();
      EXPECT_EQ(gmap()[31], 2);
    } else {
      refresh_map_slice();
    }
    EXPECT_EQ(s.drawn_order(), row.order) << row.layers << " layers, word 31 = " << row.w31;
    EXPECT_EQ(s.bugs("NULL SliceTable"), 0);
  }
}

TEST(MapSliceRefresh, LayersShowTheirTilesAndWord19AndUnusedLayersAreEmptyAndHidden) {
  MapSlices s;
  s.map_of(3, 2);
  gmap()[19] = 2;  // layer 2 shown, layer 1 hidden
  refresh_map_slice();
  const GameSliceTable& t = game_slices();
  // A tile is 20 pixels on a side, so 20 by 15 tiles make 400 by 300.
  EXPECT_EQ(t.MapRoot->Size, (XYPair{400, 300}));
  EXPECT_EQ(t.MapOverlay->Size, (XYPair{400, 300}));
  for (std::int32_t i = 0; i < kGameMapLayers; i++) {
    const MapSliceData* dat = GetMapSliceData(t.MapLayer[i]);
    if (i < 3) {
      EXPECT_EQ(dat->tiles, &map_tiles()[i]) << i;
      EXPECT_EQ(dat->pass, &pass_map()) << i;
      EXPECT_EQ(t.MapLayer[i]->Size, (XYPair{400, 300})) << i;
      // Only layer 1 is hidden by word 19; layers 0 and 2 stay visible.
      EXPECT_EQ(t.MapLayer[i]->Visible != 0, i != 1) << i;
    } else {
      EXPECT_EQ(dat->tiles, nullptr) << i;
      EXPECT_EQ(dat->pass, nullptr) << i;
      EXPECT_EQ(t.MapLayer[i]->Size, (XYPair{0, 0})) << i;
      EXPECT_EQ(t.MapLayer[i]->Visible, 0) << i;
    }
  }
  // The old overhead layer has no tiles of its own: it draws from layer 0 together with the pass
  // map.
  EXPECT_EQ(GetMapSliceData(t.ObsoleteOverhead)->tiles, &map_tiles()[0]);
  EXPECT_EQ(GetMapSliceData(t.ObsoleteOverhead)->pass, &pass_map());
}

TEST(MapSliceRefresh, AMissingLayerIsAnEngineBugAndSkipped) {
  MapSlices s;
  s.map_of(3, 2);
  // Deleting through the table's own entry leaves that entry null, which is the state the refresh
  // has to cope with.
  DeleteSlice(edit_game_slices().MapLayer[1]);
  refresh_map_slice();
  // The refresh goes over the layers twice, once for the tile sets and once for sorting, and each
  // pass reports the gap and carries on. That is why one missing slice gives two different
  // messages.
  EXPECT_EQ(s.bugs("NULL SliceTable.MapLayer(1) when resetting tilesets in refresh_map_slice()"), 1);
  EXPECT_EQ(s.bugs("NULL SliceTable.MapLayer(1) when sorting in refresh_map_slice"), 1);
  // A layer above the map's last is no bug.
  DeleteSlice(edit_game_slices().MapLayer[5]);
  refresh_map_slice();
  EXPECT_EQ(s.bugs("MapLayer(5)"), 0);
}

TEST(MapSlicePrepare, Bitset27RebuildsOnlyTheMapsLayersAndDropsScriptSlices) {
  for (bool rebuild : {false, true}) {
    MapSlices s;
    // The bit is set after the tree was built with all sixteen layers, so the cut down to two is
    // the work of prepare_map_slices().
    set_general_bitset(27, rebuild);
    s.map_of(2, 2);
    // A slice such as a script would add below the map root. It has no layer's lookup code, so the
    // count below puts it among the others.
    Slice* script_child = NewSliceByType(slContainer, game_slices().MapRoot, 0);
    ASSERT_NE(script_child, nullptr);
    prepare_map_slices();
    const GameSliceTable& t = game_slices();
    std::int32_t layers = 0, others = 0;
    for (Slice* ch = t.MapRoot->FirstChild; ch; ch = ch->NextSibling) {
      const std::int32_t i = lookup::map_layer0 - ch->Lookup;
      (i >= 0 && i <= 15 ? layers : others)++;
    }
    // With the bit on, only the map's two layers are made again; with it off, all sixteen stay and
    // those not in use are hidden and emptied.
    EXPECT_EQ(layers, rebuild ? 2 : 16) << rebuild;
    // The overhead, overlay and walkabout layers, and the script's slice
    // unless rebuilt.
    EXPECT_EQ(others, rebuild ? 3 : 4) << rebuild;
    for (std::int32_t i = 2; i < kGameMapLayers; i++) {
      if (rebuild) {
        EXPECT_EQ(t.MapLayer[i], nullptr) << i;
      } else {
        ASSERT_NE(t.MapLayer[i], nullptr) << i;
        EXPECT_EQ(t.MapLayer[i]->Visible, 0) << i;
        EXPECT_EQ(GetMapSliceData(t.MapLayer[i])->tiles, nullptr) << i;
      }
    }
    // The hero layer must be there and below the walkabout layer in both cases, since a rebuild
    // drops the old children of the root.
    ASSERT_NE(t.HeroLayer, nullptr);
    EXPECT_EQ(t.HeroLayer->Parent, t.WalkaboutLayer);
    EXPECT_EQ(GetMapSliceData(t.MapLayer[1])->tiles, &map_tiles()[1]);
    EXPECT_EQ(GetMapSliceData(t.MapLayer[1])->tileset, &map_tileset(1).data);
  }
}

// The first update shrinks the tree from sixteen layers to two, the second grows it to four. Both
// directions matter, because layers can be added or removed while the map is shown.
TEST(MapSliceUpdate, Bitset27MakesTheLayerSlicesFollowTheLayersInMemory) {
  MapSlices s;
  set_general_bitset(27, true);
  s.map_of(2, 9);
  update_map_layer_slices();
  const GameSliceTable& t = game_slices();
  for (std::int32_t i = 0; i < kGameMapLayers; i++) EXPECT_EQ(t.MapLayer[i] != nullptr, i < 2) << i;
  s.map_of(4, 9);
  update_map_layer_slices();
  for (std::int32_t i = 0; i < kGameMapLayers; i++) EXPECT_EQ(t.MapLayer[i] != nullptr, i < 4) << i;
  const std::int32_t wk = kWalkaboutCode, oh = lookup::obsolete_overhead, ov = lookup::map_overlay;
  // Word 31 = 9 is clamped to the four layers, so the walkabouts come after layer 3, a slice that
  // did not exist before this update.
  EXPECT_EQ(s.drawn_order(), (std::vector<std::int32_t>{layer(0), layer(1), layer(2), layer(3), wk, oh, ov}));
  // A layer made late must get what the others got at setup: transparency, its tile set and its
  // tiles.
  EXPECT_NE(GetMapSliceData(t.MapLayer[3])->transparent, 0);
  EXPECT_EQ(GetMapSliceData(t.MapLayer[3])->tileset, &map_tileset(3).data);
  EXPECT_EQ(GetMapSliceData(t.MapLayer[3])->tiles, &map_tiles()[3]);
}

// Both patterns run ops 3 (offset + 1) and 5 (wait 1) in turn: the offset
// counts the ticks a pattern advanced.
std::array<std::int32_t, kAnimPatternWords> counting_patterns() {
  std::array<std::int32_t, kAnimPatternWords> w{};
  for (std::int32_t p = 0; p < 2; p++) {
    for (std::int32_t k = 0; k < 9; k++) {
      w[std::size_t(20 * p + 2 + k)] = k % 2 == 0 ? 3 : 5;
      w[std::size_t(20 * p + 11 + k)] = 1;
    }
  }
  return w;
}

// Layers 0 and 2 share tile set 5. If every layer advanced its set, they would run two steps a
// tick; the offset must equal the tick number instead.
TEST(MapTilesets, EachDistinctTilesetAdvancesOnceAndLayersSharingItKeepInStep) {
  MapSlices s;
  s.map_of(3, 2);
  const std::int32_t numbers[] = {5, 6, 5};
  for (std::int32_t i = 0; i < 3; i++) {
    map_tileset(i).tileset = numbers[i];
    map_tileset(i).data.anim_patterns = counting_patterns();
  }
  // Layer 7 is not the map's: it is carried along, never advanced alone.
  map_tileset(7).tileset = 6;
  map_tileset(7).data.anim_patterns = counting_patterns();
  for (std::int32_t tick = 1; tick <= 3; tick++) {
    animate_map_tilesets();
    for (std::int32_t i : {0, 1, 2, 7}) EXPECT_EQ(map_tileset(i).data.anim_state[0].offset, tick) << "layer " << i;
  }
  // Layer 4 was given no tile set here, so animating the others must leave it untouched.
  EXPECT_EQ(map_tileset(4).data.anim_state[0].offset, 0);
}

// Layer 3 asks for tile set 5, which layer 0 already holds, so it starts at layer 0's offset 9 and
// the two stay in step. Tile set 2 is held by no layer, so the last load starts again at 0.
TEST(MapTilesets, ANewLayerOfALoadedTilesetTakesItsAnimationState) {
  MapSlices s;
  map_tileset(0).tileset = 5;
  map_tileset(0).data.anim_state[1].offset = 9;
  load_layer_tileset(3, 5);
  EXPECT_EQ(map_tileset(3).tileset, 5);
  EXPECT_EQ(map_tileset(3).data.anim_state[1].offset, 9);
  // The same number again keeps the record as it is.
  map_tileset(3).data.anim_state[1].offset = 4;
  load_layer_tileset(3, 5);
  EXPECT_EQ(map_tileset(3).data.anim_state[1].offset, 4);
  load_layer_tileset(3, 2);
  EXPECT_EQ(map_tileset(3).tileset, 2);
  EXPECT_EQ(map_tileset(3).data.anim_state[1].offset, 0);
}

// A layer's word holds its tile set plus one, so 4 in word 23 gives set 3, and 0 stands for the
// map's own set in word 0. The bad -2 is reported, the word becomes 0, and layer 0 ends with tile
// set 0.
TEST(MapTilesets, ACorruptLayerWordIsReportedAndRepairedAndEveryLayerSliceGetsItsTileset) {
  MapSlices s;
  s.map_of(2, 2);
  gmap()[0] = 1;
  gmap()[22] = -2;  // layer 0
  gmap()[23] = 4;   // layer 1: tileset 3
  load_map_tilesets(true);
  refresh_map_layer_tilesets();
  std::int32_t reports = 0;
  for (const auto& m : s.sink.messages())
    reports += m.level == ErrorLevel::ErrorScreen && m.text == "Map corruption: a layer tileset set to -2";
  // One report, although the tile sets are loaded and then refreshed: the repaired word is not
  // found bad a second time.
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(gmap()[22], 0);
  EXPECT_EQ(map_tileset(0).tileset, 0);
  EXPECT_EQ(map_tileset(1).tileset, 3);
  EXPECT_EQ(map_tileset(2).tileset, 1);  // word 0
  const GameSliceTable& t = game_slices();
  // All sixteen slices point at their records, also those above the map's two layers, and the old
  // overhead layer shares layer 0's.
  for (std::int32_t i = 0; i < kGameMapLayers; i++)
    EXPECT_EQ(GetMapSliceData(t.MapLayer[i])->tileset, &map_tileset(i).data) << i;
  EXPECT_EQ(GetMapSliceData(t.ObsoleteOverhead)->tileset, &map_tileset(0).data);
}

}  // namespace
