// Zone maps: membership through block lists and crowded tiles, and the
// document form, its spans checked with the builder's own encoder.
#include "gamedata/zonemaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "core/numeric.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/maplumps.h"
#include "kit/limited_run.h"
#include "storage/reload.h"

namespace {

// Works through one 5 x 5 map by hand. A block covers 4 x 4 tiles, so the fifth column and row
// need blocks of their own, two each way. The steps build on each other: zone 7 set here is still
// expected at the end.
TEST(ZoneMap, BlocksSlotsAndCounts) {
  gdtest::GameScope scope;
  ZoneMap z;
  zonemap_init(z, 5, 5);
  EXPECT_EQ(z.blocks_across, 2);
  EXPECT_EQ(z.blocks_down, 2);
  EXPECT_TRUE(SetZoneTile(z, 7, 4, 4));
  EXPECT_TRUE(SetZoneTile(z, 7, 4, 4));
  EXPECT_EQ(GetZoneInfo(z, 7).tile_count, 1);
  EXPECT_EQ(z.block_ids[3][0], 7);  // tile (4, 4) uses block (1, 1)
  EXPECT_TRUE(CheckZoneAtTile(z, 7, 4, 4));
  EXPECT_FALSE(CheckZoneAtTile(z, 7, 4, 3));
  // Column 5 is the first past a width of 5, so the set is refused; a lookup at a negative column
  // just answers no.
  EXPECT_FALSE(SetZoneTile(z, 7, 5, 0));
  EXPECT_FALSE(CheckZoneAtTile(z, 7, -1, 0));

  // The only tile of zone 9 in its block gone: the slot is freed; a full
  // block list then reuses it rather than crowding a tile.
  ASSERT_TRUE(SetZoneTile(z, 9, 0, 0));
  // Tile (4, 0) lies in the next block, so zone 9 still counts one tile after (0, 0) is cleared.
  ASSERT_TRUE(SetZoneTile(z, 9, 4, 0));
  // Zones 21 to 34 take the 14 slots left beside zone 9, which fills the 15 of block (0, 0).
  for (int i = 1; i < 15; ++i) ASSERT_TRUE(SetZoneTile(z, 20 + i, i % 4, i / 4));
  UnsetZoneTile(z, 9, 0, 0);
  EXPECT_EQ(z.block_ids[0][0], kFreedZoneSlot);
  EXPECT_EQ(GetZoneInfo(z, 9).tile_count, 1);
  // Zone 11 takes the freed slot 0. Tile (1, 1) already holds zone 25, set when i was 5.
  EXPECT_TRUE(SetZoneTile(z, 11, 1, 1));
  EXPECT_EQ(z.block_ids[0][0], 11);
  EXPECT_EQ(z.tiles[1 * 5 + 1] & kCrowdedTileBit, 0);
  EXPECT_EQ(GetZonesAtTile(z, 1, 1), (std::vector<std::int32_t>{11, 25}));
  EXPECT_FALSE(CheckZoneAtTile(z, 9, 0, 0));

  // The last argument of GetZonesAtTile is an upper limit on the ids: 9999 hides zone 10000, the
  // default does not.
  SetZoneTile(z, 10000, 4, 4);
  EXPECT_EQ(GetZonesAtTile(z, 4, 4, 9999), std::vector<std::int32_t>{7});
  EXPECT_EQ(GetZonesAtTile(z, 4, 4), (std::vector<std::int32_t>{7, 10000}));
  EXPECT_TRUE(scope.sink.empty());
}

TEST(ZoneMap, CrowdedTilesAndFullTiles) {
  gdtest::GameScope scope;
  ZoneMap z;
  zonemap_init(z, 8, 8);
  // Zones 1-15 fill the block list through tiles 0-14; tile 15 also joins
  // zone 1 and 3 first, then zone 16 makes it crowded.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(SetZoneTile(z, i + 1, i % 4, i / 4));
  // Tile (3, 3) is the one the loop left empty in block (0, 0). Zones 1 and 3 already have slots
  // there, so these two sets need no new one; zone 16 does, and finds none.
  ASSERT_TRUE(SetZoneTile(z, 1, 3, 3));
  ASSERT_TRUE(SetZoneTile(z, 3, 3, 3));
  ASSERT_TRUE(SetZoneTile(z, 16, 3, 3));
  EXPECT_NE(z.tiles[3 * 8 + 3] & kCrowdedTileBit, 0);
  EXPECT_EQ(GetZonesAtTile(z, 3, 3), (std::vector<std::int32_t>{1, 3, 16}));
  for (int id = 1; id <= 16; ++id)
    EXPECT_EQ(CheckZoneAtTile(z, id, 3, 3), id == 1 || id == 3 || id == 16) << id;
  // The other 15 tiles of the block must keep their single zone when (3, 3) becomes crowded.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(GetZonesAtTile(z, i % 4, i / 4), std::vector<std::int32_t>{i + 1 + 0}) << i;
  // Taking zone 3 off the crowded tile must leave its other tile, (2, 0), alone.
  UnsetZoneTile(z, 3, 3, 3);
  EXPECT_EQ(GetZonesAtTile(z, 3, 3), (std::vector<std::int32_t>{1, 16}));
  EXPECT_TRUE(CheckZoneAtTile(z, 3, 2, 0));

  // Tile (6, 6) is in a block still empty. It takes 15 zones; the sixteenth is refused with a
  // message and must not raise the tile count of zone 200.
  for (int id = 100; id < 115; ++id) ASSERT_TRUE(SetZoneTile(z, id, 6, 6));
  EXPECT_FALSE(SetZoneTile(z, 200, 6, 6));
  EXPECT_EQ(GetZoneInfo(z, 200).tile_count, 0);
  EXPECT_EQ(scope.sink.texts(), std::vector<std::string>{"SetZoneTile: tile too full"});
}

TEST(ZoneMap, TheBuildersSpansAndLongRuns) {
  gdtest::GameScope scope;
  ASSERT_EQ(gdtest::build_and_open_game(scope.file("g.rpgdir"), gdtest::kOneMapTwoHeroes), "");
  ZoneMap z;
  LoadZoneMap(z, maplumpname(0, "z"));
  ASSERT_EQ(z.width, 20);
  ASSERT_EQ(z.zone_count(), 2);
  EXPECT_EQ(z.zones[0].name, "Garden");
  EXPECT_TRUE(CheckZoneAtTile(z, 1, 2, 2));
  EXPECT_TRUE(CheckZoneAtTile(z, 1, 6, 4));
  EXPECT_FALSE(CheckZoneAtTile(z, 1, 7, 4));
  EXPECT_TRUE(CheckZoneAtTile(z, 2, 11, 14));
  // Written again, the lump holds the same tree.
  SaveZoneMap(z, scope.file("again.z"));
  // Both files are compared as dumped text, so the check is on the content of the tree and not on
  // its bytes.
  auto dump = [](const std::string& file) {
    return testkit::run_tool({"python3", testkit::test_source_dir() + "/storage/reld.py", "dump", file}).out;
  };
  EXPECT_EQ(dump(scope.file("again.z")), dump(maplumpname(0, "z")));

  ZoneMap wide;
  zonemap_init(wide, 300, 10);
  for (int x = 0; x < 300; ++x) SetZoneTile(wide, 5, x, 1);
  std::string path = scope.file("wide.z");
  SaveZoneMap(wide, path);
  testkit::ToolResult spans = testkit::run_tool(
      {"python3", "-c",
       "import sys; sys.path.insert(0, sys.argv[1]); from testgame.maps import spans; print(list(spans([True]*300)))",
       testkit::test_source_dir() + "/gamedata"});
  // Spans are pairs of bytes: tiles to skip, then tiles to set. A run of 300 is therefore 255, a
  // skip of 0, and 45. This pins the builder's form; the reload below checks that the saved run
  // comes back whole.
  EXPECT_EQ(spans.out, "[0, 255, 0, 45]\n");
  ZoneMap back;
  LoadZoneMap(back, path);
  for (int x = 0; x < 300; ++x) EXPECT_TRUE(CheckZoneAtTile(back, 5, x, 1)) << x;
  EXPECT_EQ(GetZoneInfo(back, 5).tile_count, 300);
  EXPECT_TRUE(scope.sink.empty());
}

// The seed is fixed, but C++ leaves open in which order the three arguments draw their numbers.
// The checks compare maps with each other, so they hold for whichever map comes out.
TEST(ZoneMap, RandomMapsSurviveSavingAndLoading) {
  gdtest::GameScope scope;
  std::mt19937 rng(5);
  for (int round = 0; round < 4; ++round) {
    ZoneMap z;
    // Sizes run from 17 x 11 to 77 x 26. Each width is one more than a multiple of four, so the
    // last block column is one tile wide.
    zonemap_init(z, 17 + round * 20, 11 + round * 5);
    for (int n = 0; n < 400; ++n)
      SetZoneTile(z, 1 + int(rng() % 20), int(rng() % unsigned(z.width)), int(rng() % unsigned(z.height)));
    // Zone 30 is outside the drawn ids 1 to 20, so it has a name but no tile.
    GetZoneInfo(z, 30).name = "Empty but named";
    SaveZoneMap(z, scope.file("a.z"));
    ZoneMap back;
    LoadZoneMap(back, scope.file("a.z"));
    for (int y = 0; y < z.height; ++y)
      for (int x = 0; x < z.width; ++x) ASSERT_EQ(GetZonesAtTile(back, x, y), GetZonesAtTile(z, x, y)) << x << "," << y;
    // Equal bytes on the second save show that what the first file held came through loading.
    SaveZoneMap(back, scope.file("b.z"));
    EXPECT_EQ(testkit::read_file(scope.file("b.z")), testkit::read_file(scope.file("a.z")));
  }
  EXPECT_TRUE(scope.sink.empty());
}

// A zone document of the given size with no zones; rows holds the "y"
// nodes, each with its zones and their spans.
struct RowZone {
  std::int64_t id;
  // Raw skip and length bytes. They may include zeros, so build the string with an explicit size.
  std::string spans;
};
struct Row {
  std::int64_t y;
  std::vector<RowZone> zones;
};
// Builds the tree node by node instead of through SaveZoneMap, so that tests can write sizes, rows
// and spans that do not fit a map.
void write_zone_document(const std::string& path, std::int64_t w, std::int64_t h, const std::vector<Row>& rows) {
  using namespace RELOAD;
  ReloadDocument* doc = CreateDocument();
  ReloadNode* root = CREATENODE(doc, "zonemap");
  SETROOTNODE(doc, root);
  SetChildInteger(root, "w", w);
  SetChildInteger(root, "h", h);
  AppendChildNode(root, "zones");
  ReloadNode* rn = AppendChildNode(root, "rows");
  for (const Row& row : rows) {
    ReloadNode* yn = AppendChildInteger(rn, "y", row.y);
    for (const RowZone& zone : row.zones)
      SetNodeZString(AppendChildNode(AppendChildInteger(yn, "zone", zone.id), "spans"), zone.spans.data(),
                     int(zone.spans.size()));
  }
  SerializeBin(path, doc);
  FreeDocument(doc);
}

TEST(ZoneMap, BadDocuments) {
  gdtest::GameScope scope;
  struct Case {
    const char* what;
    std::int64_t w, h;
    const char* message;
  } cases[] = {
      {"zero", 0, 5, " - bad size 0*5"},
      {"huge", 40000, 40000, " - bad size 40000*40000"},
      // 76 bytes that would cost 2 GiB of tile words: the file has no room
      // for the rows it claims.
      {"taller than its file", 32678, 32678, " - bad size 32678*32678"},
  };
  for (const Case& c : cases) {
    std::string path = scope.file("bad.z");
    write_zone_document(path, c.w, c.h, {});
    // The lambda returns 0 only if the map stayed at width 0 and the one expected message came.
    // Whether it came back at all is checked apart from that, through run.returned.
    testkit::LimitedRun run = testkit::run_limited([&] {
      scope.sink.clear();
      ZoneMap z;
      LoadZoneMap(z, path);
      return z.width == 0 && scope.sink.texts() == std::vector<std::string>{"LoadZoneMap: " + path + c.message} ? 0 : 1;
    });
    EXPECT_TRUE(run.returned) << c.what << ": " << run.how;
    EXPECT_EQ(run.code, 0) << c.what;
  }

  // A tall map whose file holds every row loads.
  ZoneMap tall;
  // The counterpart of the last case above: a height of 2000 is accepted because the file has the
  // rows to match. The zone sits on the very last row.
  zonemap_init(tall, 3, 2000);
  SetZoneTile(tall, 4, 1, 1999);
  SaveZoneMap(tall, scope.file("tall.z"));
  scope.sink.clear();
  ZoneMap back;
  LoadZoneMap(back, scope.file("tall.z"));
  EXPECT_EQ(back.height, 2000);
  EXPECT_TRUE(CheckZoneAtTile(back, 4, 1, 1999));
  EXPECT_TRUE(scope.sink.empty());
}

// Each bad zone entry gives one message, naming the first tile that could not be set, and the load
// adds the corrupt line once after them all.
TEST(ZoneMap, DamagedRowsReportOnceAndStopAtTheRowsEnd) {
  gdtest::GameScope scope;
  const std::string corrupt = "Zone data seems corrupt, there was an error loading it (see error log with Ctrl-F8)";
  std::string endless;
  // These 100,000 pairs of skip 0, set 255 ask for 25.5 million tiles. Without the length 2 the
  // string would end at its leading zero byte.
  for (int i = 0; i < 100000; ++i) endless += std::string("\0\xFF", 2);
  std::vector<RowZone> full_tile;
  // Fifteen zones across all four tiles bring each tile to its limit, so zone 16 already fails at
  // column 0.
  for (int id = 1; id <= 15; ++id) full_tile.push_back({id, std::string("\0\4", 2)});
  full_tile.push_back({16, std::string("\0\4", 2)});
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<std::string> messages;
  } cases[] = {
      {"200 KB of spans on a 4-tile row", {{0, {{1, endless}}}},
       {"DeserializeZoneTiles: Couldn't set zone 1 at 4,0", corrupt}},
      {"a run past the end, then more runs", {{1, {{2, std::string("\x01\x05\x00\x09", 4)}}}},
       {"DeserializeZoneTiles: Couldn't set zone 2 at 4,1", corrupt}},
      {"a row below the map", {{7, {{3, endless}}}, {-1, {{3, std::string("\2\2", 2)}}}},
       {"DeserializeZoneTiles: Couldn't set zone 3 at 0,7", "DeserializeZoneTiles: Couldn't set zone 3 at 2,-1",
        corrupt}},
      {"a 16th zone on four full tiles", {{0, full_tile}},
       {"SetZoneTile: tile too full", "DeserializeZoneTiles: Couldn't set zone 16 at 0,0", corrupt}},
  };
  // In the second case, skip 1 and set 5 fill columns 1 to 3 of row 1 and fail at 4; the pair 0, 9
  // behind it must add no message.
  for (const Case& c : cases) {
    std::string path = scope.file("rows.z");
    write_zone_document(path, 4, 3, c.rows);
    testkit::LimitedRun run = testkit::run_limited([&] {
      scope.sink.clear();
      ZoneMap z;
      LoadZoneMap(z, path);
      std::vector<std::string> texts = scope.sink.texts();
      // The longest expected list has three lines, so cutting at 20 cannot hide a mismatch; it
      // keeps the output short.
      if (texts.size() > 20) texts.resize(20);
      if (texts != c.messages) {
        for (const std::string& t : texts) std::fprintf(stderr, "%s\n", t.c_str());
        return 1;
      }
      // What lay inside the row is set.
      return z.width == 4 && (c.rows[0].y != 0 || CheckZoneAtTile(z, 1, 3, 0)) ? 0 : 2;
    });
    EXPECT_TRUE(run.returned) << c.what << ": " << run.how;
    EXPECT_EQ(run.code, 0) << c.what;
  }
}

TEST(ZoneMap, EveryRowOfTheRectIsWrittenAsTheBuilderDoes) {
  gdtest::GameScope scope;
  // The builder's own zone document: zone 4 on row 2 of a 5 x 4 map.
  std::string built = scope.file("built.z");
  testkit::ToolResult made = testkit::run_tool(
      {"python3", "-c",
       "import sys; sys.path.insert(0, sys.argv[1]); from testgame.maps import zonemap; "
       "open(sys.argv[2], 'wb').write(zonemap([(4, 'Pond', range(1, 3), [2])], 5, 4))",
       testkit::test_source_dir() + "/gamedata", built});
  ASSERT_EQ(made.status, 0);
  ZoneMap z;
  LoadZoneMap(z, built);
  ASSERT_TRUE(CheckZoneAtTile(z, 4, 2, 2));
  SaveZoneMap(z, scope.file("again.z"));
  auto dump = [](const std::string& file) {
    return testkit::run_tool({"python3", testkit::test_source_dir() + "/storage/reld.py", "dump", file}).out;
  };
  EXPECT_EQ(dump(scope.file("again.z")), dump(built));

  // With a rect: its rows inside the map, numbered from the rect's top.
  SaveZoneMap(z, scope.file("rect.z"), XYWHRect{1, 1, 3, 2});
  RELOAD::ReloadDocument* doc = RELOAD::LOADDOCUMENT(scope.file("rect.z"), RELOAD::LOAD_WHOLE_TREE);
  ASSERT_NE(doc, nullptr);
  std::vector<std::int64_t> ys;
  // The rect starts at map row 1 and is two high, so map rows 1 and 2 become 0 and 1. Map row 1
  // has no zone, yet its node must be there.
  for (RELOAD::ReloadNode* y = RELOAD::FirstChildNode(RELOAD::ChildByName(RELOAD::DocumentRoot(doc), "rows"), "y"); y;
       y = RELOAD::NextSiblingNode(y, "y"))
    ys.push_back(RELOAD::NodeInteger(y));
  RELOAD::FreeDocument(doc);
  EXPECT_EQ(ys, (std::vector<std::int64_t>{0, 1}));
  EXPECT_TRUE(scope.sink.empty());
}

}  // namespace

namespace {

// The routine takes x, y, zone id, then on or off. The swapped lookup, zone 3 at column 8, is
// inside the 16-wide map, so it would expose mixed-up arguments.
TEST(ZoneMap, TheCoresZoneTileRoutineReachesThisMapOnceInstalled) {
  gdtest::GameScope scope;
  install_gamedata_hooks();
  ZoneMap z;
  zonemap_init(z, 16, 10);
  EXPECT_TRUE(set_or_unset_zone_tile(z, 3, 2, 8, 1));
  EXPECT_TRUE(CheckZoneAtTile(z, 8, 3, 2));
  EXPECT_FALSE(CheckZoneAtTile(z, 3, 8, 2));
  EXPECT_TRUE(set_or_unset_zone_tile(z, 3, 2, 8, 0));
  EXPECT_FALSE(CheckZoneAtTile(z, 8, 3, 2));
}

}  // namespace
