// Map lump names, doors, door links, the map offset pair and map names,
// read from files the test-game builder writes.
#include "gamedata/maplumps.h"

#include <gtest/gtest.h>

#include "gamedata/gamedata_test_util.h"

namespace {

// One row of the name table. bug says whether the bad-map message is expected for that map.
struct NameCase {
  std::int32_t map;
  const char* letter;
  const char* name;
  bool bug;
};

// Below 100 the letter comes first and the number is padded to two digits, so 7 with "d" gives
// t.d07. From 100 on the number leads, as in 100.n. A negative map is reported but still yields a
// name, t.t-1.
TEST(MapLumpName, FormsEveryRangeAndReportsANegativeMap) {
  const NameCase cases[] = {
      {7, "d", "t.d07", false}, {99, "n", "t.n99", false}, {100, "n", "100.n", false},
      {0, "t", "t.t00", false}, {-1, "t", "t.t-1", true},
  };
  for (const NameCase& c : cases) {
    // A new scope for each row, so the sink holds no message left by an earlier one.
    gdtest::GameScope scope;
    EXPECT_EQ(maplumpname(c.map, c.letter), scope.file(c.name)) << c.map;
    EXPECT_EQ(scope.sink.has(ErrorLevel::BugScreen, "maplumpname: Bad map -1"), c.bug) << c.map;
  }
}

// A game built with three maps, numbered 0 to 2. A fatal failure in SetUp keeps the test body from
// running, so the tests can count on the lumps being there.
struct BuiltMaps : testing::Test {
  void SetUp() override {
    ASSERT_EQ(gdtest::build_and_open_game(scope.file("g.rpgdir"), {"--maps", "3", "--no-npc-map"}), "");
  }
  gdtest::GameScope scope;
};

TEST_F(BuiltMaps, DoorsAndLinksReadAsTheBuilderWroteThem) {
  MapDoors doors;
  DeserializeDoors(game_lump("dox"), doors, 2);
  EXPECT_EQ(doors[0].x, 10);
  EXPECT_EQ(doors[0].y, 12);
  EXPECT_TRUE(doors[0].in_use);
  EXPECT_EQ(doors[1].y, 2);
  EXPECT_FALSE(doors[2].in_use);
  // The stored y is one more than the real y, so a door whose words are all zero reads as y -1.
  EXPECT_EQ(doors[2].y, -1);  // y word 0
  Door one;
  // The arguments are the map and then the door. The result must agree with entry 1 of the
  // whole-map load above.
  ASSERT_TRUE(read_one_door(one, 2, 1));
  EXPECT_EQ(one.x, 10);
  EXPECT_EQ(one.y, 2);
  EXPECT_TRUE(one.in_use);

  MapDoorLinks links;
  DeserializeDoorLinks(maplumpname(2, "d"), links);
  EXPECT_EQ(links[0].from_door, 0);
  EXPECT_EQ(links[0].to_door, 1);
  EXPECT_EQ(links[0].to_map, 0);
  EXPECT_EQ(links[1].to_map, 1);
  // Entry 199 is the last of the 200 links. An unused link has from_door -1.
  EXPECT_EQ(links[199].from_door, -1);
  // Written back with the header, the lump comes out byte for byte.
  SerializeDoorLinks(scope.file("copy.d"), links, true);
  EXPECT_EQ(testkit::read_file(scope.file("copy.d")), testkit::read_file(maplumpname(2, "d")));
  SerializeDoorLinks(scope.file("bare.d"), links, false);
  testkit::Bytes bare = testkit::read_file(scope.file("bare.d"));
  // 200 links of five words of two bytes make 2000. The seven header bytes are left out.
  EXPECT_EQ(bare.size(), 2000u);
  EXPECT_TRUE(scope.sink.empty());
}

TEST_F(BuiltMaps, ReadOneDoorRefusesBadNumbersWithoutOpeningTheLump) {
  // With the lump gone, a refused number and a failed open both give false;
  // the door is left alone either way.
  Door door{7, 8, true};
  // Doors run from 0 to 99 and the built maps from 0 to 2, so each of these three calls is one
  // step out of range.
  EXPECT_FALSE(read_one_door(door, 0, 100));
  EXPECT_FALSE(read_one_door(door, 3, 0));
  EXPECT_FALSE(read_one_door(door, -1, 0));
  EXPECT_EQ(door.x, 7);
  ASSERT_EQ(remove(game_lump("dox").c_str()), 0);
  EXPECT_FALSE(read_one_door(door, 0, 0));
  MapDoors doors;
  // 55 is a marker: a load that can't open the lump must leave the array as it was.
  doors[0].x = 55;
  DeserializeDoors(game_lump("dox"), doors, 0);
  EXPECT_EQ(doors[0].x, 55);
  EXPECT_TRUE(scope.sink.empty());
}

TEST_F(BuiltMaps, UnknownDoorBitsShowOneScreenARunAndOutOfRangeMapsAreRefused) {
  testkit::Bytes dox = testkit::read_file(game_lump("dox"));
  // Each map has 600 bytes: a column of 100 words for x, one for y and one for the bits. The bits
  // therefore start at byte 400, and door 1 of map 1 is two bytes further on in the second record.
  dox[400] = 3;            // map 0, door 0: bits 3
  dox[600 + 400 + 2] = 5;  // map 1, door 1: bits 5
  ASSERT_TRUE(testkit::write_file(game_lump("dox"), dox));
  MapDoors doors;
  DeserializeDoors(game_lump("dox"), doors, 0);
  DeserializeDoors(game_lump("dox"), doors, 1);
  EXPECT_TRUE(doors[1].in_use);
  // 3 and 5 both have the in-use bit set along with a bit that isn't known. The second load still
  // reads its door but adds no message, so the one report names 3.
  EXPECT_EQ(gdtest::count_containing(scope.sink, "A door has unknown bits"), 1);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::ErrorScreen, "A door has unknown bits 3. Game data is corrupt or unsupported"));
  doors[0].x = 99;
  DeserializeDoors(game_lump("dox"), doors, -1);
  DeserializeDoors(game_lump("dox"), doors, 3);
  EXPECT_EQ(doors[0].x, 99);
}

TEST_F(BuiltMaps, ShortLinkFilesReadZerosAndMissingOnesAreCountedErrors) {
  testkit::Bytes lump = testkit::read_file(maplumpname(0, "d"));
  // A full lump has 1000 words, so most of the links lie past the end of this one.
  lump.resize(7 + 200);  // the header and 100 words
  lump[0] = 0;           // header bytes are never checked
  ASSERT_TRUE(testkit::write_file(scope.file("short.d"), lump));
  MapDoorLinks links;
  // The 9s show that the load writes zeros for the absent words and doesn't just skip them.
  links[150].from_door = links[0].to_door = 9;
  DeserializeDoorLinks(scope.file("short.d"), links);
  EXPECT_EQ(links[0].from_door, 0);
  EXPECT_EQ(links[150].from_door, 0);
  EXPECT_EQ(links[0].to_door, 0);
  links[3].tag_a = 4;
  DeserializeDoorLinks(scope.file("none.d"), links);
  EXPECT_EQ(links[3].tag_a, 4);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::ErrorLine, "couldn't load " + scope.file("none.d")));
  // The folder doesn't exist, so the file can't be created, and the failure has to reach the sink.
  SerializeDoorLinks(scope.file("no/such/dir.d"), links, true);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::ErrorScreen, "Couldn't save " + scope.file("no/such/dir.d")));
}

TEST_F(BuiltMaps, MapNamesAndTheOffsetPair) {
  EXPECT_EQ(get_map_name(1), "Test map 1");
  EXPECT_EQ(get_map_name(7), "");
  testkit::Bytes mn = testkit::read_file(game_lump("mn"));
  // A name is a length word and then one character in each word. The length claims 60, but only
  // the 39 characters that fit in a record may come back.
  mn[0] = 60;
  for (int i = 1; i < 40; ++i) mn[2 * i] = std::uint8_t('a' + i % 26);
  ASSERT_TRUE(testkit::write_file(game_lump("mn"), mn));
  EXPECT_EQ(get_map_name(0).size(), 39u);
  testkit::Bytes map = testkit::read_file(game_lump("map"));
  // Map 1's record starts one record size in. Bytes 40 and 42 begin the x and y words, and FE FF,
  // low byte first, is the signed word -2.
  std::size_t record = std::size_t(GETBINSIZE(binMAP));
  map[record + 40] = 12;
  map[record + 42] = 0xFE;
  map[record + 43] = 0xFF;
  ASSERT_TRUE(testkit::write_file(game_lump("map"), map));
  XYPair pair = load_map_gmap_pair(1);
  EXPECT_EQ(pair.x, 12);
  EXPECT_EQ(pair.y, -2);
  EXPECT_TRUE(scope.sink.empty());
}

}  // namespace
