// Tile map files: the header check and the loaders on one table of files,
// writing, merging, layer tilesets and the ".tap" records.
#include "gamedata/tilemaps.h"

#include <gtest/gtest.h>

#include "gamedata/gamedata_test_util.h"
#include "graphics/tiles/tile_animation.h"

namespace {

// A tile map file whose tile bytes count 0, 1, 2, ... (mod 251).
testkit::Bytes tilemap_bytes(int width, int height, std::size_t tile_bytes) {
  // Seven zero bytes and two 16-bit words make an 11-byte header, which is why tests that patch a
  // tile write at 11 plus its index.
  testkit::Bytes b(7, 0);
  testkit::put_le16(b, std::uint16_t(width));
  testkit::put_le16(b, std::uint16_t(height));
  // 251 does not divide the 300 tiles of a 20 by 15 layer, so layer 1 starts with 300 % 251 = 49
  // rather than 0, and a layer read from the wrong offset shows.
  for (std::size_t i = 0; i < tile_bytes; ++i) b.push_back(std::uint8_t(i % 251));
  return b;
}

// The check and the loaders have separate expectations because the loaders still produce layers
// from files that the check rejects.
struct FileCase {
  const char* what;
  int width, height;
  std::size_t tile_bytes;
  const char* error;  // "" when the check passes
  int layer_count;    // from the check, when it passes
  int loaded_layers, loaded_width, loaded_height;
};

class TilemapFile : public testing::TestWithParam<FileCase> {};

TEST_P(TilemapFile, HeaderCheckAndLoadersAgree) {
  const FileCase& c = GetParam();
  gdtest::GameScope scope;
  std::string path = scope.file("m.t");
  ASSERT_TRUE(testkit::write_file(path, tilemap_bytes(c.width, c.height, c.tile_bytes)));
  TilemapInfo info;
  EXPECT_EQ(GetTilemapInfo(path, info), std::string(c.error).empty());
  EXPECT_EQ(info.error, c.error);
  if (info.error.empty()) {
    EXPECT_EQ(info.layer_count, c.layer_count);
    EXPECT_TRUE(scope.sink.empty());
  } else {
    EXPECT_TRUE(scope.sink.has(ErrorLevel::LogOnly, path + ": " + c.error));
  }
  // Starting with three layers makes LoadTilemaps prove that it resizes the vector, down to one or
  // up to sixteen depending on the case.
  std::vector<TileMap> layers(3);
  ASSERT_TRUE(LoadTilemaps(layers, path));
  ASSERT_EQ(int(layers.size()), c.loaded_layers);
  for (std::size_t k = 0; k < layers.size(); ++k) {
    const TileMap& layer = layers[k];
    EXPECT_EQ(layer.width, c.loaded_width);
    EXPECT_EQ(layer.height, c.loaded_height);
    EXPECT_EQ(layer.layernum, int(k));
    ASSERT_EQ(layer.data.size(), std::size_t(layer.width) * layer.height);
    // Tiles come in file order; past the end of the file they are 0.
    std::size_t first = k * layer.data.size();
    // The first and last tile of a layer are enough to catch a wrong start or length. For width_5
    // the layer becomes 16 by 15, so tile 239 lies beyond the 75 stored ones and must be 0. For
    // width_32700 tiles are taken consecutively, without skipping the columns cut from a row.
    for (std::size_t i : {std::size_t(0), layer.data.size() - 1}) {
      std::size_t at = first + i;
      EXPECT_EQ(layer.data[i], at < c.tile_bytes ? at % 251 : 0) << "layer " << k << " tile " << i;
    }
  }
  TileMap one;
  load_tilemap_file(one, path);
  EXPECT_EQ(one.width, c.loaded_width);
  EXPECT_EQ(one.height, c.loaded_height);
  EXPECT_EQ(one.data, layers[0].data);
}

// The half layer in the second case, 750 tiles at 300 a layer, is ignored without an error.
// Seventeen layers are an error, yet sixteen still load. Byte counts in the messages include the
// 11-byte header: 100 tiles make 111 bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, TilemapFile,
    testing::Values(
        FileCase{"one_layer", 20, 15, 300, "", 1, 1, 20, 15},
        FileCase{"two_and_a_half_layers", 20, 15, 750, "", 2, 2, 20, 15},
        FileCase{"seventeen_layers", 20, 15, 17 * 300, "Too many layers: 17", 0, 16, 20, 15},
        FileCase{"width_5", 5, 15, 75, "Bad map size 5*15", 0, 1, 16, 15},
        FileCase{"width_32700", 32700, 10, 327000, "Bad map size 32700*10", 0, 1, 32678, 10},
        FileCase{"short_of_one_layer", 20, 15, 100, "Bad file length or map size; 20*15, 111 bytes", 0, 1, 20, 15},
        // A one-byte file claiming the largest size gets a layer sized by
        // what it holds, not a gigabyte.
        FileCase{"tiny_file_huge_claim", 32678, 32678, 1, "Bad file length or map size; 32678*32678, 12 bytes", 0, 1,
                 32678, 10}),
    [](const testing::TestParamInfo<FileCase>& p) { return std::string(p.param.what); });

TEST(TilemapFiles, MissingFilesAndWriting) {
  gdtest::GameScope scope;
  TilemapInfo info;
  EXPECT_FALSE(GetTilemapInfo(scope.file("none"), info));
  EXPECT_EQ(info.error, "Couldn't open file");
  std::vector<TileMap> layers(2);
  // Old tiles are put in so that the failed load can be seen to empty the layer while keeping the
  // number of layers.
  layers[0].data.assign(5, 1);
  EXPECT_FALSE(LoadTilemaps(layers, scope.file("none")));
  EXPECT_EQ(layers.size(), 2u);
  EXPECT_TRUE(layers[0].data.empty());
  EXPECT_TRUE(scope.sink.has(ErrorLevel::ErrorScreen, "Couldn't open tilemaps file " + scope.file("none")));
  TileMap one;
  // Unlike LoadTilemaps, the single-layer loader answers a missing file with a blank map of 16 by
  // 10, hence 160 zeros.
  load_tilemap_file(one, scope.file("none"));
  EXPECT_EQ(one.width, 16);
  EXPECT_EQ(one.height, 10);
  EXPECT_EQ(one.data, std::vector<std::uint8_t>(160, 0));

  testkit::Bytes file = tilemap_bytes(20, 15, 300);
  ASSERT_TRUE(testkit::write_file(scope.file("a.t"), file));
  load_tilemap_file(one, scope.file("a.t"));
  SaveTilemap(one, scope.file("b.t"));
  // The whole file is compared, so SaveTilemap must also write the same seven leading zeros and
  // the size words.
  EXPECT_EQ(testkit::read_file(scope.file("b.t")), file);
}

// Starts every merge test with two layers loaded from base.t and then altered in memory, so that
// they differ from the base in one tile each. expected is copied after those changes.
struct MergeFixture : testing::Test {
  void SetUp() override {
    ASSERT_TRUE(testkit::write_file(scope.file("base.t"), tilemap_bytes(20, 15, 600)));
    ASSERT_TRUE(LoadTilemaps(layers, scope.file("base.t")));
    layers[0].data[3] = 200;  // the game's own change
    layers[1].data[4] = 201;
    expected = layers;
  }
  gdtest::GameScope scope;
  std::vector<TileMap> layers, expected;
};

TEST_F(MergeFixture, EditorChangesWinAndTheGamesOwnStay) {
  // With the same file as both edited and base version nothing was edited, so the game's own 200
  // and 201 must survive.
  MergeTilemaps(layers, scope.file("base.t"), scope.file("base.t"));
  EXPECT_EQ(layers[0].data, expected[0].data);
  EXPECT_EQ(layers[1].data, expected[1].data);
  testkit::Bytes changed = tilemap_bytes(20, 15, 600);
  // Tile 9 of layer 0 changes in the edited file alone. Tile 4 of layer 1, at 11 + 300 + 4, was
  // also set to 201 in the game; on such a conflict the edited file's 78 wins.
  changed[11 + 9] = 77;
  changed[11 + 300 + 4] = 78;
  ASSERT_TRUE(testkit::write_file(scope.file("changed.t"), changed));
  MergeTilemaps(layers, scope.file("changed.t"), scope.file("base.t"));
  expected[0].data[9] = 77;
  expected[1].data[4] = 78;
  EXPECT_EQ(layers[0].data, expected[0].data);
  EXPECT_EQ(layers[1].data, expected[1].data);
  changed[11 + 10] = 79;
  ASSERT_TRUE(testkit::write_file(scope.file("changed.t"), changed));
  MergeTilemap(layers[0], scope.file("changed.t"), scope.file("base.t"));
  EXPECT_EQ(layers[0].data[10], 79);
  EXPECT_EQ(layers[0].data[3], 200);
  EXPECT_TRUE(scope.sink.empty());
}

TEST_F(MergeFixture, OtherSizesOrLayerCountsChangeNothing) {
  // 630 tiles are two layers of 21 by 15, so the size differs but not the layer count; 900 tiles
  // at 20 by 15 are three layers, so the count differs but not the size.
  ASSERT_TRUE(testkit::write_file(scope.file("wide.t"), tilemap_bytes(21, 15, 630)));
  ASSERT_TRUE(testkit::write_file(scope.file("three.t"), tilemap_bytes(20, 15, 900)));
  MergeTilemaps(layers, scope.file("wide.t"), scope.file("base.t"));
  MergeTilemaps(layers, scope.file("three.t"), scope.file("base.t"));
  MergeTilemap(layers[0], scope.file("wide.t"), scope.file("base.t"));
  EXPECT_EQ(layers[0].data, expected[0].data);
  EXPECT_EQ(layers[1].data, expected[1].data);
  EXPECT_EQ(scope.sink.texts(), (std::vector<std::string>{"MergeTilemap: nonmatching map sizes/num layers!",
                                                          "MergeTilemap: nonmatching map sizes/num layers!",
                                                          "MergeTilemap: nonmatching map sizes!"}));
}

TEST(LayerTilesets, WordIndicesAndCorruptWords) {
  gdtest::GameScope scope;
  // The words are not contiguous. Layers 0 and 2 give 22 and 24, but layer 3 gives 26, passing
  // over 25, and layer 8 jumps to 370.
  const std::pair<int, int> indices[] = {{0, 22}, {2, 24}, {3, 26}, {7, 30}, {8, 370}, {15, 377}};
  for (auto [layer, index] : indices) EXPECT_EQ(layer_tileset_index(layer), index) << layer;
  EXPECT_TRUE(scope.sink.empty());
  EXPECT_EQ(layer_tileset_index(16), 0);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::BugScreen, "layer_tileset_index: Bad map layer 16"));
  scope.sink.clear();

  std::vector<std::int32_t> gmap(380, 0);
  // gmap[0] is the map's default tileset. A layer word of 0 selects it, giving 5, and a positive
  // word is the tileset plus one, so 3 gives 2. The negative word is reported, reset to 0 in gmap
  // and yields tileset 0, not the default.
  gmap[0] = 5;
  gmap[22] = 3;
  gmap[23] = 0;
  gmap[24] = -2;
  EXPECT_EQ(check_layer_tilesets(3, gmap), (std::vector<std::int32_t>{2, 5, 0}));
  EXPECT_EQ(gmap[24], 0);
  EXPECT_EQ(scope.sink.texts(), std::vector<std::string>{"Map corruption: a layer tileset set to -2"});
  scope.sink.clear();
  // Layer 1's own word is still 0, so the lookup falls through to the default, which gets the same
  // report and reset when it is negative.
  gmap[0] = -4;
  EXPECT_EQ(get_layer_tileset(1, gmap), 0);
  EXPECT_EQ(gmap[0], 0);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::ErrorScreen, "Map corruption: a layer tileset set to -4"));
}

TEST(TileAnims, LoadedPatternsDriveTheAnimator) {
  gdtest::GameScope scope;
  TileAnimWords words{};
  words[0] = 112;
  // Operations start at word 2 and their values at word 11. Op 5 waits for 3 frames, op 3 raises
  // the offset by 1, op 4 lowers it by 1, and op 0 ends the pattern so that it starts again. One
  // round takes 6 frames, and the 12 frames below cover two.
  const int ops[] = {5, 3, 5, 4, 0}, values[] = {3, 1, 3, 1};
  for (int i = 0; i < 5; ++i) words[2 + i] = ops[i];
  for (int i = 0; i < 4; ++i) words[11 + i] = values[i];
  save_tile_anims(3, words);
  // A record is 40 words, 80 bytes, and writing number 3 first makes the file long enough for
  // records 0 to 3.
  EXPECT_EQ(testkit::read_file(game_lump("tap")).size(), 4u * 80);
  TileAnimWords loaded{};
  // Filled with 9 beforehand so that words the load failed to overwrite would show.
  loaded.fill(9);
  load_tile_anims(3, loaded);
  EXPECT_EQ(std::vector<int>(loaded.begin(), loaded.begin() + 40), std::vector<int>(words.begin(), words.begin() + 40));
  load_tile_anims(7, loaded);  // past the end: zeros
  EXPECT_EQ(loaded[0], 0);
  load_tile_anims(3, loaded);

  std::array<TileAnimState, 2> state{};
  std::vector<int> offsets;
  for (int frame = 0; frame < 12; ++frame) {
    advance_tileset_animations(state, loaded);
    offsets.push_back(state[0].offset);
  }
  EXPECT_EQ(offsets, (std::vector<int>{0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1}));
  // A stop tag of -1 holds while tag 1 is clear (every tag is off): frozen.
  loaded[1] = -1;
  state[0].offset = 1;
  for (int frame = 0; frame < 5; ++frame) advance_tileset_animations(state, loaded);
  EXPECT_EQ(state[0].offset, 1);

  // A negative tileset leaves the caller's words untouched, unlike one past the end, which zeroes
  // them. The second identical call adds no message, so the corruption is reported once.
  loaded.fill(4);
  load_tile_anims(-1, loaded);
  load_tile_anims(-1, loaded);
  EXPECT_EQ(loaded[0], 4);
  EXPECT_EQ(scope.sink.texts(), std::vector<std::string>{"Corrupt map data: invalid tileset -1 loading animations"});
}

}  // namespace
