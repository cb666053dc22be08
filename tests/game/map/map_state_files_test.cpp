// Map state files on a built game of two 20x15 maps: the byte layouts read
// by a python reader written from the layouts, a save-load-save compared by
// cmp, the refusals of states of another size (outside and inside a script
// command), a gmap file of another length, what delete_all_map_states
// leaves, and hostile files under a memory and time limit.
#include "game/map/map_state_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/messages.h"
#include "os/oslog.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/map/map_loading.h"
#include "game/fb_screen.h"
#include "game/world_test_util.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/maplumps.h"
#include "gamedata/session.h"
#include "gamedata/zonemaps.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "script/commandnames.h"
#include "script/dispatch.h"
#include "slices/slice.h"

namespace {

// All six part bits together: 1 + 2 + 4 + 8 + 16 + 32.
constexpr std::int32_t kAllParts = 63;

// The screen is set up before the scope and torn down after it, since the scope lives on top of
// it. Each test gets a newly built game with map 0 loaded, so a test may rewrite lumps and state
// files freely.
class MapStateFiles : public fbscreen::FbScreen {
 protected:
  void SetUp() override {
    FbScreen::SetUp();
    scope = std::make_unique<worldtest::WorldScope>();
    game = world().file("game");
    ASSERT_EQ(gdtest::build_and_open_game(game, {"--maps", "2"}), "");
    game_slice_tree_setup();
    // The settings array needs its size before loadmap_bitmask() reads the map's words into it.
    dim_gmap_for_game();
    current_map() = 0;
    loadmap_bitmask(0, kAllParts);
    ASSERT_EQ(map_layer_count(), 2);
    // Messages from building and loading are dropped, so the tests can compare the whole list of
    // messages with what they expect.
    world().sink.clear();
  }
  void TearDown() override {
    scope.reset();
    FbScreen::TearDown();
  }
  worldtest::WorldScope& world() { return *scope; }

  // The path of a state file without its suffix. The prefix keeps apart two sets of states for the
  // same map, such as "map" and "again".
  std::string stem(std::int32_t map, const std::string& prefix = "map") const { return mapstatetemp(map, prefix); }
  // The number passed along is the count of words or layers the reader should find. A failure
  // comes back as text with the exit status, which cannot match the expected output and so shows
  // up in the failed comparison.
  static std::string python_read(const std::string& kind, const std::string& file, int want) {
    testkit::ToolResult r = testkit::run_tool({"/usr/bin/python3", testkit::test_source_dir() + "/game/map/mapstate_check.py",
                                               kind, file, std::to_string(want)});
    return r.status == 0 ? r.out : "refused (" + std::to_string(r.status) + ")";
  }
  // Writes the layers the way the python reader prints them: width, height and layer count on the
  // first line, then one line of tile numbers for each layer.
  static std::string tiles_text(const std::vector<const TileMap*>& layers) {
    std::ostringstream out;
    out << layers[0]->width << " " << layers[0]->height << " " << layers.size() << "\n";
    for (const TileMap* layer : layers) {
      for (std::size_t i = 0; i < layer->data.size(); ++i) out << (i ? " " : "") << int(layer->data[i]);
      out << "\n";
    }
    return out.str();
  }
  // A map lump rewritten at another size, tiles 0.
  void write_lump(const std::string& letter, std::int32_t w, std::int32_t h, std::int32_t layers) const {
    testkit::Bytes b(7, 0);
    testkit::put_le16(b, std::uint16_t(w));
    testkit::put_le16(b, std::uint16_t(h));
    b.resize(b.size() + std::size_t(w * h * layers), 0);
    ASSERT_TRUE(testkit::write_file(maplumpname(0, letter), b));
  }
  std::unique_ptr<worldtest::WorldScope> scope;
  std::string game;
};

// Map 0 is in memory: map 3's name holds map 0's data.
TEST_F(MapStateFiles, LayoutsReadByThePythonReader) {
  // The values run from -50000150 to 49000147, so a layout that kept only 16 bits of a word or
  // lost the sign would not read back the same.
  for (std::int32_t i = 100; i < 200; ++i) gmap()[i] = (i - 150) * 1000003;
  // The layer number is added to each tile, so the two layers differ everywhere and swapping them
  // would show.
  for (TileMap* layer : {&map_tiles()[0], &map_tiles()[1]})
    for (std::size_t i = 0; i < layer->data.size(); ++i) layer->data[i] = std::uint8_t(i * 7 + layer->layernum);
  for (std::size_t i = 0; i < pass_map().data.size(); ++i) pass_map().data[i] = std::uint8_t(i % 251);
  save_map_state(3, kMapBitGmap | kMapBitTiles | kMapBitPass, "map");

  std::ostringstream words;
  for (std::int32_t w : gmap().items()) words << w << "\n";
  ASSERT_EQ(gmap().count(), 380);
  EXPECT_EQ(python_read("words", stem(3) + "_map.tmp", 380), words.str());
  EXPECT_EQ(python_read("tiles", stem(3) + "_t.tmp", 2), tiles_text({&map_tiles()[0], &map_tiles()[1]}));
  EXPECT_EQ(python_read("tiles", stem(3) + "_p.tmp", 1), tiles_text({&pass_map()}));
  const testkit::Bytes t = testkit::read_file(stem(3) + "_t.tmp");
  // 11 bytes of header and two layers of 300 tiles.
  ASSERT_EQ(t.size(), 611u);
  // The last four bytes are the size, low byte first: 14 00 is 20 and 0f 00 is 15.
  EXPECT_EQ(testkit::hex(testkit::Bytes(t.begin(), t.begin() + 11)), "00 00 00 00 00 00 00 14 00 0f 00");
  // Parts left out of the mask must get no file, and nothing may be written under map 0's own name
  // although its data is what was saved.
  for (const char* suffix : {"_l.reld.tmp", "_n.tmp", "_z.tmp"})
    EXPECT_FALSE(testkit::file_exists(stem(3) + suffix)) << suffix;
  for (const char* suffix : {"_map.tmp", "_t.tmp", "_p.tmp"})
    EXPECT_FALSE(testkit::file_exists(stem(0) + suffix)) << suffix;
}

// Each part is changed, saved, spoilt in memory and loaded back. A second save under another
// prefix must then match the first byte for byte, which also covers fields that the checks in
// between do not look at.
TEST_F(MapStateFiles, SaveLoadSaveGivesTheSameBytes) {
  map_tiles()[1].data[21] = 99;
  pass_map().data[5] = 15;
  gmap()[150] = -7;
  SetZoneTile(zone_map(), 3, 10, 10);
  npc_instances()[4].id = 2;
  npc_instances()[4].x = 140;
  save_map_state(0, kAllParts, "map");

  // The saved values are wiped from memory, so finding them after the load means that they came
  // from the files.
  map_tiles()[1].data[21] = 0;
  pass_map().data[5] = 0;
  gmap()[150] = 0;
  UnsetZoneTile(zone_map(), 3, 10, 10);
  npc_instances()[4] = NPCInstance{};
  load_map_state(0, kAllParts, "map", false);
  EXPECT_EQ(map_tiles()[1].data[21], 99);
  EXPECT_EQ(pass_map().data[5], 15);
  EXPECT_EQ(gmap()[150], -7);
  EXPECT_TRUE(CheckZoneAtTile(zone_map(), 3, 10, 10));
  EXPECT_EQ(npc_instances()[4].x, 140);

  save_map_state(0, kAllParts, "again");
  for (const char* suffix : {"_map.tmp", "_l.reld.tmp", "_n.tmp", "_t.tmp", "_p.tmp", "_z.tmp"}) {
    SCOPED_TRACE(suffix);
    ASSERT_TRUE(testkit::file_exists(stem(0) + suffix));
    EXPECT_EQ(testkit::run_tool({"cmp", stem(0) + suffix, stem(0, "again") + suffix}).status, 0);
  }

  // Deletion goes by part and by prefix: two files of the second set go, its other four stay.
  delete_map_state(0, kMapBitNpcl | kMapBitPass, "again");
  for (const char* suffix : {"_l.reld.tmp", "_p.tmp"}) EXPECT_FALSE(testkit::file_exists(stem(0, "again") + suffix));
  for (const char* suffix : {"_map.tmp", "_n.tmp", "_t.tmp", "_z.tmp"})
    EXPECT_TRUE(testkit::file_exists(stem(0, "again") + suffix));
}

// No state was saved, so the last argument decides: true leaves memory as it is, and false reads
// the lump and overwrites the 77. Neither case is an error, so no message may appear.
TEST_F(MapStateFiles, MissingFilesLoadFromTheLumpsUnlessKept) {
  map_tiles()[0].data[0] = 77;
  pass_map().data[0] = 77;
  load_map_state(0, kMapBitTiles | kMapBitPass, "map", true);
  EXPECT_EQ(map_tiles()[0].data[0], 77);
  EXPECT_EQ(pass_map().data[0], 77);
  load_map_state(0, kMapBitTiles | kMapBitPass, "map", false);
  EXPECT_NE(map_tiles()[0].data[0], 77);
  EXPECT_NE(pass_map().data[0], 77);
  EXPECT_TRUE(world().sink.empty());
}

struct SizeCase {
  const char* what;
  std::int32_t part;
  // Null for the zones: no lump is rewritten for them, the test changes map_size() instead.
  const char* letter;  // the lump made 21*15
  const char* routine;
  const char* suffix;
  const char* message;
};
const SizeCase kSizeCases[] = {
    {"tiles", kMapBitTiles, "t", "loadmapstate_tilemap", "_t.tmp",
     " Tried to load saved tilemap state which is size 20*15, while the map is size 21*15"},
    {"pass", kMapBitPass, "p", "loadmapstate_passmap", "_p.tmp",
     "tried to load saved passmap state which is size 20*15, while the map is size 21*15"},
    {"zones", kMapBitZones, nullptr, "loadmapstate_zonemap", "_z.tmp",
     "tried to load saved zonemap state which is size 20*15, while the map is size 21*15"},
};

// Marks what a script changed in the part, so a fall back shows.
void change_part(std::int32_t part, std::uint8_t v) {
  if (part == kMapBitTiles) map_tiles()[0].data[3] = v;
  if (part == kMapBitPass) pass_map().data[3] = v;
  if (part == kMapBitZones) SetZoneTile(zone_map(), v, 3, 0);
}
bool part_changed(std::int32_t part, std::uint8_t v) {
  if (part == kMapBitTiles) return map_tiles()[0].data[3] == v;
  if (part == kMapBitPass) return pass_map().data[3] == v;
  return CheckZoneAtTile(zone_map(), v, 3, 0);
}

// Two marks tell the sources apart: 9 is in the state file and 11 in memory. After the refusal 9
// must not appear, 11 stays only when memory is kept, and a fall back reads the lump, now 21 wide.
TEST_F(MapStateFiles, AStateOfAnotherSizeIsRefused) {
  for (const SizeCase& c : kSizeCases) {
    for (bool keep : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (keep ? ", kept" : ", fall back"));
      // Starts each round from the lumps, so marks left by the round before cannot be mistaken for
      // loaded data.
      loadmap_bitmask(0, kAllParts);
      change_part(c.part, 9);
      save_map_state(0, c.part, "map");
      change_part(c.part, 11);
      // The zone state is checked against the map's size, the others
      // against their lumps.
      if (c.letter) write_lump(c.letter, 21, 15, c.part == kMapBitTiles ? 2 : 1);
      else map_size() = XYPair{21, 15};
      world().sink.clear();
      load_map_state(0, c.part, "map", keep);
      EXPECT_EQ(world().sink.messages(),
                (std::vector<testkit::Message>{{ErrorLevel::ErrorLine, std::string(c.routine) + "(" + stem(0) +
                                                                           c.suffix + "): " + c.message}}));
      EXPECT_FALSE(part_changed(c.part, 9)) << "the state is not taken";
      if (c.part != kMapBitZones) {
        EXPECT_EQ(part_changed(c.part, 11), keep) << "memory kept only with dont_fall_back";
      }
      if (c.part == kMapBitTiles) {
        // The width shows which source won: 20 is the old map in memory, 21 the rewritten lump.
        EXPECT_EQ(map_tiles()[0].width, keep ? 20 : 21);
      }
      if (c.part == kMapBitPass) {
        EXPECT_EQ(pass_map().width, keep ? 20 : 21);
      }
      // Zones differ from the other parts: when kept, the old zone map does not stay but is
      // replaced by an empty one of 21 by 15. The fall back reads the untouched lump, which is
      // still 20 wide.
      if (c.part == kMapBitZones) {
        EXPECT_EQ(zone_map().width, keep ? 21 : 20) << "kept: an empty zone map of the map's size";
        EXPECT_EQ(zone_map().zones.empty(), keep);
      }
      // The rewritten lump belongs to the open game, so the game is built again for the next round
      // to save a state of 20 by 15.
      ASSERT_TRUE(gdtest::build_and_open_game(game, {"--maps", "2"}).empty());
    }
  }
}

// A script command's function takes no arguments, so the case reaches it through this pointer,
// which must be set before the script runs.
const SizeCase* g_inside_case = nullptr;
void load_state_command() { load_map_state(0, g_inside_case->part, "map", true); }

// While a script command runs, the refusal is that command's error at
// level 4: its name followed directly by the message.
TEST_F(MapStateFiles, InsideAScriptCommandTheRefusalIsAScriptError) {
  // Must equal the number in cmd(97) in the script text below, or the script calls another
  // command.
  constexpr std::int32_t kId = 97;
  const CommandRow rows[] = {{kId, load_state_command}};
  ASSERT_TRUE(register_script_commands(rows));
  world().scripts("script 1 name loadit\ncode do(cmd(97))\n");
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.what);
    // Saved before the size changes, so the file still says 20*15 when the command loads it.
    save_map_state(0, c.part, "map");
    if (c.letter) write_lump(c.letter, 21, 15, c.part == kMapBitTiles ? 2 : 1);
    else map_size() = XYPair{21, 15};
    world().sink.clear();
    g_inside_case = &c;
    world().trigger(1);
    world().run();
    EXPECT_EQ(world().reported(4, command_name(kId) + c.message), 1);
    EXPECT_EQ(world().scripterr_count(), 1);
  }
}

// 380 words of 4 bytes make 1520. The lengths tried are one word short, one word long and empty;
// only the exact length is accepted.
TEST_F(MapStateFiles, AGmapFileOfAnotherLengthIsRefused) {
  const std::vector<std::int32_t> lump_words = gmap().items();
  for (std::size_t length : {1516u, 1524u, 0u}) {
    for (bool keep : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (keep ? ", kept" : ", fall back"));
      // Every word of the file would read as 0x41414141, so a single word taken from it would
      // break the comparison with the lump's words.
      testkit::Bytes b(length, 0x41);
      ASSERT_TRUE(testkit::write_file(stem(0) + "_map.tmp", b));
      gmap()[150] = 12345;
      world().sink.clear();
      loadmapstate_gmap(0, "map", keep);
      EXPECT_EQ(world().sink.messages(),
                (std::vector<testkit::Message>{{ErrorLevel::DebugLine, "loadmapstate_gmap(" + stem(0) +
                                                                           "_map.tmp): saved state is " +
                                                                           std::to_string(length) +
                                                                           " bytes, expected 1520"}}));
      // Word 150 was changed in memory after the lump's words were noted, so it tells kept memory
      // (12345) from a fall back to the lump.
      EXPECT_EQ(gmap()[150], keep ? 12345 : lump_words[150]);
      if (!keep) {
        EXPECT_EQ(gmap().items(), lump_words) << "the lump's words, none of the file's";
      }
      EXPECT_EQ(gmap().count(), 380);
    }
  }
}

// The layer count follows the file; a length of no whole number of layers
// is no state this program wrote.
TEST_F(MapStateFiles, TheLayerCountFollowsTheFile) {
  const struct {
    std::int32_t layers;
    std::size_t extra_bytes;
    bool taken;
  } cases[] = {{1, 0, true}, {2, 0, true}, {1, 17, false}, {2, 299, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.layers) + " layers and " + std::to_string(c.extra_bytes) + " bytes");
    loadmap_tilemap(0);
    const std::uint8_t lump_tile = map_tiles()[0].data[7];
    std::vector<TileMap> layers(std::size_t(c.layers), map_tiles()[0]);
    // Marks the state: 42 at this tile means the file was taken, the lump's own value means it was
    // refused.
    layers[0].data[7] = 42;
    SaveTilemaps(layers, stem(0) + "_t.tmp");
    testkit::Bytes b = testkit::read_file(stem(0) + "_t.tmp");
    b.resize(b.size() + c.extra_bytes, 5);
    ASSERT_TRUE(testkit::write_file(stem(0) + "_t.tmp", b));
    loadmapstate_tilemap(0, "map", false);
    EXPECT_EQ(map_layer_count(), c.taken ? c.layers : 2);
    EXPECT_EQ(map_tiles()[0].data[7], c.taken ? 42 : lump_tile);
    EXPECT_EQ(map_size(), (XYPair{20, 15}));
  }
}

// Hostile files: each refused or bounded by the bytes present.
TEST_F(MapStateFiles, HostileStatesCostLittle) {
  struct Hostile {
    const char* suffix;
    testkit::Bytes bytes;
  };
  // Eleven bytes that claim 32678 * 32678 tiles, over a thousand million. Reserving memory by the
  // header alone would go far beyond what the file holds.
  testkit::Bytes huge_tiles(7, 0);
  testkit::put_le16(huge_tiles, 32678);
  testkit::put_le16(huge_tiles, 32678);
  testkit::Bytes tiles_remainder(7, 0);
  testkit::put_le16(tiles_remainder, 20);
  testkit::put_le16(tiles_remainder, 15);
  // One whole layer and 17 bytes more, so the length does not fit the size in the header.
  tiles_remainder.resize(11 + 300 + 17, 1);
  testkit::Bytes many_layers(7, 0);
  testkit::put_le16(many_layers, 20);
  testkit::put_le16(many_layers, 15);
  // Forty whole layers of the right size, so the length itself is consistent and the cost must
  // stay in proportion to it.
  many_layers.resize(11 + 300 * 40, 1);
  const Hostile cases[] = {
      {"_t.tmp", huge_tiles},
      {"_t.tmp", tiles_remainder},
      {"_t.tmp", many_layers},
      {"_p.tmp", huge_tiles},
      {"_p.tmp", tiles_remainder},
      {"_z.tmp", testkit::random_bytes(200, 1)},
      {"_l.reld.tmp", testkit::random_bytes(200, 2)},
      {"_n.tmp", testkit::random_bytes(200, 3)},
      {"_n.tmp", testkit::Bytes(1, 0xFF)},
      {"_map.tmp", testkit::random_bytes(3, 4)},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.suffix);
    ASSERT_TRUE(testkit::write_file(stem(0) + c.suffix, c.bytes));
    testkit::LimitedRun run = testkit::run_limited_checks([] {
      // Fall back is on, so a part whose file is refused comes from its lump, and the sizes
      // checked below must hold for every case.
      load_map_state(0, kAllParts, "map", false);
      EXPECT_EQ(map_tiles()[0].width, 20);
      EXPECT_EQ(pass_map().width, 20);
      EXPECT_EQ(gmap().count(), 380);
    });
    EXPECT_TRUE(run.passed()) << run.how;
    // Each case leaves only its own file for the load, so a failure points to one suffix.
    delete_file(stem(0) + c.suffix);
  }
}

// A name is taken when it starts with "map" or "state", in capitals or not, and ends in ".tmp".
// The entries that stay each miss one of these: ".map9_t.tmp" starts with a dot, "mapbackup.t" and
// "statement.txt" have another ending, and "dt1.tmp" another start.
TEST_F(MapStateFiles, DeleteAllMapStatesTakesOnlyStateFiles) {
  const std::string dir = tmpdir_path();
  testkit::TempDir outside;
  const std::string target = outside.file("target.tmp");
  ASSERT_TRUE(testkit::write_file(target, "keep me"));
  struct Entry {
    const char* name;
    bool deleted;
  } entries[] = {
      {"MAP3_t.tmp", true},     {"state2_p.tmp", true}, {"map0_map.tmp", true}, {"Map12_l.reld.TMP", true},
      {".map9_t.tmp", false},   {"dt1.tmp", false},     {"keepalive.tmp", false}, {"mapbackup.t", false},
      {"notes.txt", false},     {"statement.txt", false},
  };
  for (const Entry& e : entries) ASSERT_TRUE(testkit::write_file(dir + e.name, "x"));
  ASSERT_EQ(makedir(dir + "playing.tmp"), 0);
  // The name fits a state file but it is a directory, which must stay.
  ASSERT_EQ(makedir(dir + "map5_t.tmp"), 0);
  // This name fits too, but it is a link to a file outside the directory. Neither the link nor its
  // target may be removed.
  ASSERT_EQ(::symlink(target.c_str(), (dir + "map9_t.tmp").c_str()), 0);

  delete_all_map_states();
  for (const Entry& e : entries) EXPECT_EQ(testkit::file_exists(dir + e.name), !e.deleted) << e.name;
  EXPECT_TRUE(is_directory(dir + "playing.tmp"));
  EXPECT_TRUE(is_directory(dir + "map5_t.tmp"));
  EXPECT_EQ(testkit::read_text(target), "keep me");
  // access() follows the link, so a result of 0 shows that the link and its target are both still
  // there.
  EXPECT_EQ(::access((dir + "map9_t.tmp").c_str(), F_OK), 0) << "the link stays";
  ::unlink((dir + "map9_t.tmp").c_str());
}

TEST_F(MapStateFiles, ScriptDataCopies) {
  // The log hook carries the logged line to the message sink, where the count below looks for it.
  // It is global, so the test takes it out again at its end.
  install_os_log_hook();
  install_game_hooks();
  ASSERT_EQ(game_loop_hooks().make_script_data_copies, &make_script_data_copies);
  // One of the two lumps is removed: the other must still be copied, and the missing one must be
  // logged without leaving an empty copy behind.
  delete_file(game_lump("for"));
  // Called through the hook, the way the game loop reaches it, after checking that the hook points
  // at the right function.
  game_loop_hooks().make_script_data_copies();
  EXPECT_EQ(testkit::run_tool({"cmp", game_lump("dt1"), tmpdir_path() + "dt1.tmp"}).status, 0);
  EXPECT_FALSE(testkit::file_exists(tmpdir_path() + "for.tmp"));
  EXPECT_EQ(gdtest::count_containing(world().sink, "demo.for"), 1) << "the missing lump is logged";
  set_os_log_hook(nullptr);
}

}  // namespace
