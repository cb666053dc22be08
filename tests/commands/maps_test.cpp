// The map's commands, run by assembled scripts on map 0 "Cave" of a game of
// three maps: two layers of 16x10 (tiles 10 + x + 16y and 40 + x + 16y, as bytes),
// a pass map (x + 16y) and a foe map (100 + x + 16y) of the same size, an empty zone map, and doors 3 at
// 2,1 (linked to door 7 of map 2) and 4 (not in use). Map 1's tile lump is
// 30x20; its door 0 stands at 5,6.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "commands/world_commands_fixture.h"
#include "core/filesys.h"
#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/map/map_slices.h"
#include "game/map/map_state_files.h"
#include "gamedata/maplumps.h"
#include "gamedata/session.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemaps.h"
#include "script/script_state.h"
#include "kit/fixtures.h"

namespace {

using commandstest::WorldCommands;

constexpr int kW = 16, kH = 10;

// Tile i gets base + i cut to a byte, so values past 255 start again at 0: the foe map's last
// tile, index 159, holds 100 + 159 - 256 = 3.
TileMap layer(int w, int h, int base, int num) {
  TileMap m;
  m.width = w;
  m.height = h;
  m.layernum = num;
  m.data.assign(std::size_t(w * h), 0);
  for (int i = 0; i < w * h; ++i) m.data[std::size_t(i)] = std::uint8_t(base + i);
  return m;
}

// The door lump: 600 bytes a map, x words, y + 1 words, then the in-use
// bits, each 100 words.
void write_doors() {
  // Room for maps 0 to 2. Only the low byte of each word is written, which serves for values below
  // 256. Door 3 of map 0 starts at byte 6, so its x, 2, goes to byte 6, its y + 1, also 2, to byte
  // 206 and its in-use bit to byte 406.
  testkit::Bytes dox(3 * 600, 0);
  const auto put = [&](int map, int door, int x, int y) {
    const std::size_t base = std::size_t(600 * map + 2 * door);
    dox[base] = std::uint8_t(x);
    dox[base + 200] = std::uint8_t(y + 1);
    dox[base + 400] = 1;
  };
  put(0, 3, 2, 1);
  put(1, 0, 5, 6);
  ASSERT_TRUE(testkit::write_file(game_lump("dox"), dox));
  MapDoorLinks links;
  // With all links at -1 first, links[0] is the one link with a source door: door 3 leads to door
  // 7 of map 2. The links go to map 0's lump alone, so door 0 of map 1 has no destination and
  // reads -1.
  for (DoorLink& l : links) l.from_door = -1;
  links[0] = DoorLink{3, 7, 2, 0, 0};
  SerializeDoorLinks(maplumpname(0, "d"), links, true);
}

// The current map's data is set up in memory, while map 1 exists only as lumps, so rows that pass
// map number 1 test reading a map other than the current one. Map 2 gets no tile lump, and its
// width is expected to read as 0.
struct MapWorld : WorldCommands {
  MapWorld() {
    install_script_hooks();
    install_game_hooks();
    reset_map_data();
    gen()[0] = 2;     // maps 0-2
    gen()[33] = 5;    // tilesets 0-5
    gen()[100] = 4;   // backdrops 0-4
    current_map() = 0;
    map_name() = "Cave";
    dim_gmap(800);
    map_tiles().redim(0, 1);
    map_tiles()[0] = layer(kW, kH, 10, 0);
    map_tiles()[1] = layer(kW, kH, 40, 1);
    map_size() = XYPair{kW, kH};
    // Base 0 makes each pass tile equal its index, so data[7] is 7, the value the state tests
    // change to 200 and expect back.
    pass_map() = layer(kW, kH, 0, 0);
    // Cmd 711 reads this with the position clamped to the map: 1,1 gives 100 + 17 = 117, while
    // -9,2147483647 becomes 0,9 and gives 244, and 99,0 becomes 15,0 and gives 115.
    foe_map() = layer(kW, kH, 100, 0);
    zonemap_init(zone_map(), kW, kH);
    map_doors()[3] = Door{2, 1, true};
    // Inside the table but not in use: cmd(525, 4) gives 0 without a message, while asking for its
    // position is an error. A number outside the table, such as 100, gives -1 for the position
    // with no message.
    map_doors()[4] = Door{0, 0, false};
    SaveTilemap(layer(30, 20, 0, 0), maplumpname(1, "t"));
    write_doors();
    // Pairs command numbers with names. Several rows expect such a name at the head of the error
    // text, as in "doory: invalid (non-existent) door object id 4".
    prelude = "command 480 checkzoneattile\ncommand 481 writezone\ncommand 482 zoneatspot\ncommand 483 zonetilecount\ncommand 488 getzoneextra\ncommand 489 setzoneextra\ncommand 521 doorx\ncommand 522 doory\ncommand 523 doordestinationdoor\ncommand 524 doordestinationmap\ncommand 525 doorexists\ncommand 550 dooratspot\ncommand 711 readfoemap\ncommand 723 lastmaplayer\ncommand 724 layerbelowwalkabouts\n";
    world.sink.clear();
  }
};

using MapRow = commandstest::ScriptRow<MapWorld>;
using commandstest::none;

// What a refused or reading command must leave as it was.
void unchanged(MapWorld&) {
  // Goes through the parts by number, so a command that marks one dirty fails here whichever it
  // is. The checks below expect the starting value, 0, so a row that sets one of these itself
  // can't use this function.
  for (int part = 0; part < kMapPartCount; ++part) EXPECT_FALSE(map_reload_state(MapPart(part)).dirty) << part;
  EXPECT_EQ(gmap()[20], 0);
  EXPECT_EQ(zone_map().zone_count(), 0);
  EXPECT_EQ(play_state().script_requests.door_request, 0);
  EXPECT_EQ(gen()[50], 0);
}

class MapTable : public commandstest::ScriptTable<MapWorld> {};

TEST_P(MapTable, ValuesMessagesAndState) { run_row(GetParam()); }

// Zones 7, 3 and 500 on tile 1,1.
void three_zones(MapWorld&) {
  // Cmd 482 with -1 gives the count, 3. The valid indexes are then 0 to 2, so index 3 gives 0 with
  // no message.
  for (int id : {7, 3, 500}) SetZoneTile(zone_map(), id, 1, 1);
}

// Tiles 160 to 207 belong to the first pattern, whose start is in word 0, and 208 to 255 to the
// second, whose start is in word 20. Tile 255 on layer 0 is 47 into the second, so it gives 40 +
// 47 = 87; tile 159 is below both and gives itself.
void tile_anims(MapWorld&) {
  map_tileset(0).data.anim_patterns[0] = 100;
  map_tileset(0).data.anim_patterns[20] = 40;
  map_tileset(1).data.anim_patterns[0] = 100;
  // 170 is itself an animated tile, so the lookup takes two steps: tile 208 leads to 170, which is
  // 10 into the first pattern, and 100 + 10 gives 110.
  map_tileset(1).data.anim_patterns[20] = 170;
}

const MapRow kMapRows[] = {
    {"script_words_read_and_write_and_others_give_0", none,
     {"cmd(179, 20, 5)", "cmd(178, 20)", "cmd(179, 378, 9)", "cmd(178, 378)", "cmd(179, 33, -4)", "cmd(178, 33)",
      "cmd(178, -1)", "cmd(178, 2147483647)", "cmd(179, 400, 1)", "cmd(178, 400)"},
     {0, 0, 0, 9, 0, -4, 0, 0, 0, 0}, true, 0, "",
     [](MapWorld&) {
       // Scripts can't write word 20: the call gives 0 with no message and the value stays 0. Word
       // 378 is accepted, and that marks the part dirty.
       EXPECT_EQ(gmap()[20], 0);
       EXPECT_EQ(gmap()[378], 9);
       EXPECT_TRUE(map_reload_state(MapPart::gmap).dirty);
     }},
    {"refused_words_leave_the_map_data_clean", none, {"cmd(179, 20, 5)", "cmd(179, 31, 1)", "cmd(179, -5, 1)"},
     {0, 0, 0}, true, 0, "",
     [](MapWorld& t) {
       unchanged(t);
       EXPECT_EQ(gmap()[31], 0);
     }},
    {"word_4_restarts_the_map_name", [](MapWorld&) { play_state().debug_message = DebugMessage{"other", 2}; },
     {"cmd(179, 4, 30)"}, {0}, true, 0, "",
     [](MapWorld&) {
       // The map's name replaces "other", and the value written, 30, becomes the ticks in place of
       // 2.
       EXPECT_EQ(play_state().debug_message.text, "Cave");
       EXPECT_EQ(play_state().debug_message.ticks, 30);
     }},
    {"size_of_this_map_and_another", none,
     {"cmd(180)", "cmd(181)", "cmd(180, -1)", "cmd(181, 0)", "cmd(180, 1)", "cmd(181, 1)", "cmd(180, 2)"},
     {kW, kH, kW, kH, 30, 20, 0}, true, 0, "", unchanged},
    {"size_of_a_map_the_game_lacks", none, {"cmd(181, 3)"}, {0}, true, 5, "mapheight: invalid map number 3", unchanged},
    {"size_of_the_lowest_map_number", none, {"cmd(180, -2147483648)"}, {0}, true, 5, "invalid map number -2147483648",
     unchanged},
    {"layers_and_the_layer_below_the_walkabouts", [](MapWorld&) { gmap()[31] = 1; },
     {"cmd(723)", "cmd(724)", "cmd(179, 16, 0)"}, {1, 0, 0}, true, 0, "", none},
    {"layer_below_the_walkabouts_is_clamped", [](MapWorld&) { gmap()[31] = INT_MIN; }, {"cmd(724)"}, {0}, true, 0, "",
     unchanged},
    {"layer_below_the_walkabouts_at_most_the_last", [](MapWorld&) { gmap()[31] = INT_MAX; }, {"cmd(724)"}, {1}, true, 0,
     "", unchanged},
    {"foemap_reads_clamped", none, {"cmd(711, 1, 1)", "cmd(711, -9, 2147483647)", "cmd(711, 99, 0)"},
     {117, 244, 115}, true, 0, "", unchanged},

    // Zones.
    {"zoneatspot_counts_and_lists", three_zones,
     {"cmd(482, 1, 1, -1)", "cmd(482, 1, 1, 3)", "cmd(482, 1, 1, 2147483647)", "cmd(482, 0, 0, -1)",
      "cmd(480, 500, 1, 1)", "cmd(480, 500, 1, 2)", "cmd(483, 3)", "cmd(483, 9)"},
     {3, 0, 0, 0, 1, 0, 1, 0}, true, 0, "", none},
    {"zoneatspot_bad_count", three_zones, {"cmd(482, 1, 1, -2)"}, {0}, true, 5, "zone at spot: bad 'count' argument -2",
     none},
    {"zoneatspot_lowest_count", three_zones, {"cmd(482, 1, 1, -2147483648)"}, {0}, true, 5,
     "zone at spot: bad 'count' argument -2147483648", none},
    {"zoneatspot_outside_the_map", none, {"cmd(482, 16, 0, -1)"}, {0}, true, 5,
     "zoneatspot: invalid map position 16,0 -- map is 16*10 tiles", unchanged},
    {"writezone_adds_and_removes", none,
     {"cmd(481, 10000, 2, 3, 5)", "cmd(480, 10000, 2, 3)", "cmd(483, 10000)", "cmd(481, 10000, 2, 3, 0)",
      "cmd(480, 10000, 2, 3)"},
     {1, 1, 1, 1, 0}, true, 0, "", [](MapWorld&) { EXPECT_TRUE(map_reload_state(MapPart::zones).dirty); }},
    {"writezone_sixteenth_zone_refused",
     [](MapWorld&) {
       // Put on the tile directly, which leaves the zones part clean, so a dirty flag afterwards
       // could only come from the refused command.
       for (int id = 1; id <= 15; ++id) SetZoneTile(zone_map(), id, 3, 4);
     },
     {"cmd(481, 16, 3, 4, 1)", "cmd(480, 16, 3, 4)"}, {0, 0}, true, 5,
     "writezone: the maximum number of zones, 15, already overlap at 3,4; attempt to add another failed",
     [](MapWorld&) {
       EXPECT_FALSE(map_reload_state(MapPart::zones).dirty);
       EXPECT_EQ(GetZonesAtTile(zone_map(), 3, 4).size(), 15u);
     }},
    {"zone_id_0_refused", none, {"cmd(481, 0, 1, 1, 1)"}, {0}, true, 5, "writezone: invalid zone ID 0", unchanged},
    {"zone_id_above_10000_refused", none, {"cmd(480, 10001, 1, 1)"}, {0}, true, 5, "invalid zone ID 10001", unchanged},
    {"zone_tile_count_of_a_bad_zone", none, {"cmd(483, -2147483648)"}, {0}, true, 5, "invalid zone ID -2147483648",
     unchanged},
    {"writezone_outside_the_map", none, {"cmd(481, 5, -1, 2147483647, 1)"}, {0}, true, 5,
     "invalid map position -1,2147483647 -- map is 16*10 tiles", unchanged},
    {"zone_extras_set_and_read", none,
     {"cmd(489, 8, 2, -2147483648)", "cmd(488, 8, 2)", "cmd(488, 8, 0)", "cmd(488, 9, 1)"}, {0, INT_MIN, 0, 0}, true, 0,
     "", [](MapWorld&) { EXPECT_TRUE(map_reload_state(MapPart::zones).dirty); }},
    {"zone_extra_number_3_refused", none, {"cmd(489, 8, 3, 1)"}, {0}, true, 5, "invalid extra data number 3",
     unchanged},
    {"zone_extra_of_a_bad_zone", none, {"cmd(488, 50000, 0)"}, {0}, true, 5, "invalid zone ID 50000", unchanged},

    // Doors.
    {"doors_of_this_map", none,
     {"cmd(550, 2, 1)", "cmd(550, 0, 0)", "cmd(521, 3)", "cmd(522, 3)", "cmd(525, 3)", "cmd(525, 4)",
      "cmd(521, 100)", "cmd(522, -1)", "cmd(525, 2147483647)", "cmd(521, 3, 0)"},
     {3, -1, 2, 1, 1, 0, -1, -1, 0, 2}, true, 0, "", unchanged},
    {"doors_of_another_map", none,
     {"cmd(521, 0, 1)", "cmd(522, 0, 1)", "cmd(525, 0, 1)", "cmd(525, 1, 1)", "cmd(521, 100, 1)"},
     {5, 6, 1, 0, -1}, true, 0, "", unchanged},
    {"door_not_in_use", none, {"cmd(522, 4)"}, {-1}, true, 5, "doory: invalid (non-existent) door object id 4",
     unchanged},
    {"door_of_another_map_not_in_use", none, {"cmd(521, 1, 1)"}, {-1}, true, 5,
     "doorx: invalid (non-existent) door object id 1", unchanged},
    {"door_of_a_map_the_game_lacks", none, {"cmd(525, 0, 3)"}, {0}, true, 5, "doorexists: invalid map number 3",
     unchanged},
    {"door_of_the_lowest_map", none, {"cmd(521, 0, -2147483648)"}, {-1}, true, 5, "invalid map number -2147483648",
     unchanged},
    {"door_destinations", none,
     {"cmd(523, 3)", "cmd(524, 3)", "cmd(523, 3, 0)", "cmd(524, 4)", "cmd(523, 0, 1)", "cmd(524, 2147483647)"},
     {7, 2, 7, -1, -1, -1}, true, 0, "", unchanged},
    {"door_destination_of_a_map_the_game_lacks", none, {"cmd(524, 3, 7)"}, {-1}, true, 5,
     "doordestinationmap: invalid map number 7", unchanged},
    {"usedoor_fades_by_default", none, {"cmd(15, 3)"}, {0}, true, 0, "",
     [](MapWorld&) {
       // The request holds the door number plus one, so that 0 can mean no door; door 3 becomes 4.
       EXPECT_EQ(play_state().script_requests.door_request, 4);
       EXPECT_EQ(play_state().script_requests.door_mode, 1);
     }},
    {"usedoor_without_the_fade", none, {"cmd(15, 3, 0)"}, {0}, true, 0, "",
     [](MapWorld&) {
       EXPECT_EQ(play_state().script_requests.door_request, 4);
       EXPECT_EQ(play_state().script_requests.door_mode, 0);
     }},
    {"usedoor_of_the_highest_number_does_not_wrap", none, {"cmd(15, 2147483647, -7)"}, {0}, true, 0, "",
     [](MapWorld&) {
       // Adding one to the highest number would overflow, so the request stops at INT_MAX. The
       // fade argument -7 is stored as 1, not as given.
       EXPECT_EQ(play_state().script_requests.door_request, INT_MAX);
       EXPECT_EQ(play_state().script_requests.door_mode, 1);
     }},

    // Tile animation.
    {"animation_start_tiles", tile_anims,
     {"cmd(255, 208)", "cmd(255, 255)", "cmd(255, 160)", "cmd(255, 207)", "cmd(255, 159)", "cmd(255, 0)",
      "cmd(255, 256)", "cmd(255, -1)", "cmd(255, 208, 1)", "cmd(255, 200, 1)"},
     {40, 87, 100, 147, 159, 0, 0, 0, 110, 140}, true, 0, "", unchanged},
    {"animation_start_tile_of_a_bad_layer", tile_anims, {"cmd(255, 208, 2)"}, {0}, true, 4,
     "animationstarttile: invalid map layer 2 -- last map layer is 1", unchanged},
    {"animation_offsets_by_truncating_division",
     [](MapWorld&) {
       // With one tileset on both layers they share the animation state, so an offset set through
       // layer 0 reads the same through layer 1. The offset is the remainder by 160 with its sign
       // kept: 325 gives 5, -170 gives -10 and -2147483648 gives -128. Patterns 2 and -1 are
       // outside the two there are, so setting them does nothing.
       map_tileset(0).tileset = 2;
       map_tileset(1).tileset = 2;
     },
     {"cmd(253, 0, 325)", "cmd(254, 0)", "cmd(254, 0, 1)", "cmd(253, 1, -170, 1)", "cmd(254, 1)",
      "cmd(253, 1, -2147483648)", "cmd(254, 1, 1)", "cmd(253, 2, 5)", "cmd(254, 2)", "cmd(253, -1, 5)"},
     {0, 5, 5, 0, -10, 0, -128, 0, 0, 0}, true, 0, "", unchanged},
    {"animation_offset_of_a_bad_layer", none, {"cmd(253, 0, 5, -2147483648)"}, {0}, true, 4,
     "settileanimationoffset: invalid map layer -2147483648 -- last map layer is 1",
     [](MapWorld& t) {
       unchanged(t);
       EXPECT_EQ(map_tileset(0).data.anim_state[0].offset, 0);
     }},
    {"layer_tileset", [](MapWorld&) { map_tileset(1).tileset = 4; }, {"cmd(306, 1)"}, {4}, true, 0, "", unchanged},
    {"layer_tileset_of_a_bad_layer", none, {"cmd(306, 16)"}, {0}, true, 4,
     "layertileset: invalid map layer 16 -- last map layer is 1", unchanged},
};

INSTANTIATE_TEST_SUITE_P(Rows, MapTable, testing::ValuesIn(kMapRows), commandstest::RowName());

// Scripts show backdrops through the map's word, 50, clamped to the
// game's backdrops; the text boxes' word 58 stays as it is.
TEST_F(MapWorld, BackdropsGoToTheMapsWordClamped) {
  struct Case {
    const char* call;
    int word;
  };
  // The word holds the backdrop plus one: 2 gives 3 and 0 gives 1. The cases share one state and
  // run in order, so cmd(33) has the 1 of the call before it to clear.
  const Case cases[] = {{"cmd(32, 2)", 3}, {"cmd(32, 2147483647)", 4}, {"cmd(32, -2147483648)", 0},
                        {"cmd(32, 0)", 1},  {"cmd(33)", 0}};
  gen()[58] = 2;
  for (const Case& c : cases) {
    EXPECT_EQ(run({c.call}), std::vector<int>{0}) << c.call;
    EXPECT_EQ(gen()[50], c.word) << c.call;
  }
  EXPECT_EQ(gen()[58], 2);
  expect_one_error(0, "");
}

// The layer argument is written out: the compiled call carries -1 when a
// script leaves it out. Layer 1's own tileset word is 23 (its tileset + 1, 0 the map's default in
// word 0); layer 0's is word 22.
struct TilesetCase {
  // A tileset of -1 in layer0 or layer1 means nothing was loaded for that layer, since the loop
  // sets -1 before each call. At level 0 the message is not looked at.
  const char* call;
  int default_word, layer1_word;  // map words 0 and 23 after it
  int layer0, layer1;             // the tilesets loaded after it
  bool tiles_changed;
  int level;
  const char* message;
};

TEST_F(MapWorld, TilesetRules) {
  // Cmd 305 changes the map's words and loads; cmd 144 only loads. cmd(305, 3, 1) stores 3 + 1 in
  // word 23 and loads layer 0 with the map's default, 1. With -7 word 23 becomes 0, so layer 1
  // takes the default too. Tileset 6 is past the last, 5, and is ignored without a message.
  const TilesetCase cases[] = {
      {"cmd(305, 3, 1)", 1, 4, 1, 3, true, 0, ""},
      {"cmd(305, 2, -1)", 2, 0, 2, 2, true, 0, ""},
      {"cmd(305, -7, 1)", 1, 0, 1, 1, true, 0, ""},
      {"cmd(305, 6, -1)", 1, 0, -1, -1, false, 0, ""},
      {"cmd(305, 6, 1)", 1, 0, -1, -1, false, 0, ""},
      {"cmd(305, 2147483647, 1)", 1, 0, -1, -1, false, 0, ""},
      {"cmd(305, 3, 2)", 1, 0, -1, -1, false, 2, "changetileset: invalid map layer 2 -- last map layer is 1"},
      {"cmd(144, 4, -1)", 1, 0, 4, 4, false, 0, ""},
      {"cmd(144, 4, 1)", 1, 0, -1, 4, false, 0, ""},
      {"cmd(144, -1, 1)", 1, 0, -1, -1, false, 0, ""},
      {"cmd(144, 6, -1)", 1, 0, -1, -1, false, 0, ""},
      {"cmd(144, 3, 2147483647)", 1, 0, -1, -1, false, 2, "loadtileset: invalid map layer 2147483647"},
  };
  for (const TilesetCase& c : cases) {
    // The cases share one fixture, so the words, tilesets, dirty flag and messages go back to a
    // known start each time.
    gmap()[0] = 1;
    gmap()[22] = gmap()[23] = 0;
    for (int layer = 0; layer < 16; ++layer) map_tileset(layer).tileset = -1;
    map_reload_state(MapPart::tiles).dirty = false;
    world.sink.clear();
    EXPECT_EQ(run({c.call}), std::vector<int>{0}) << c.call;
    EXPECT_EQ(gmap()[0], c.default_word) << c.call;
    EXPECT_EQ(gmap()[23], c.layer1_word) << c.call;
    EXPECT_EQ(gmap()[22], 0) << c.call;
    EXPECT_EQ(map_tileset(0).tileset, c.layer0) << c.call;
    EXPECT_EQ(map_tileset(1).tileset, c.layer1) << c.call;
    EXPECT_EQ(map_reload_state(MapPart::tiles).dirty, c.tiles_changed) << c.call;
    if (c.level > 0) {
      EXPECT_EQ(world.reported(c.level, c.message), 1) << c.call << scripttest::all_texts(world.sink);
    }
    // The named message is looked for above; this count fails a case that reports anything more.
    EXPECT_EQ(world.scripterr_count(), c.level > 0 ? 1 : 0) << c.call << scripttest::all_texts(world.sink);
  }
  // Without a layer a negative tileset reloads the map's own: layer 1's
  // word chosen, layer 0 the default.
  gmap()[0] = 2;
  // Word 23 holds the tileset plus one, so layer 1 loads 3. Word 22 is still 0 from the loop,
  // which sends layer 0 to the default, 2.
  gmap()[23] = 4;
  run({"cmd(144, -1, -1)"});
  EXPECT_EQ(map_tileset(0).tileset, 2);
  EXPECT_EQ(map_tileset(1).tileset, 3);
  // A tileset loaded without a layer skips the layers with their own.
  run({"cmd(144, 5, -1)"});
  EXPECT_EQ(map_tileset(0).tileset, 5);
  EXPECT_EQ(map_tileset(1).tileset, 3);
}

// Map word 31 (walkabouts above layer 0) and word 19 (layer 1 hidden) reach
// the map's slices through writegmap's refresh.
TEST_F(MapWorld, WritingWord19RefreshesTheLayerSlices) {
  game_slice_tree_setup();
  map_layer_slices_setup(1);
  gmap()[31] = 1;
  run({"cmd(179, 19, 1)"});
  // Visible is -1 for a shown slice: 1 in word 19 shows layer 1 and 0 hides it.
  EXPECT_EQ(game_slices().MapLayer[1]->Visible, -1);
  run({"cmd(179, 19, 0)"});
  EXPECT_EQ(game_slices().MapLayer[1]->Visible, 0);
  expect_one_error(0, "");
}

// The pass map and zones saved in state slot 3, changed, then loaded back;
// slot 32 writes and reads nothing, and a slot without files keeps what is
// in memory.
TEST_F(MapWorld, StateSlotRoundTrip) {
  // The game's own lump now holds 7 at index 7 as well. Loading slot 4, which has no files, must
  // still leave the 200 in memory, so a load that fell back on the lump would be noticed.
  SaveTilemap(pass_map(), maplumpname(0, "p"));
  SetZoneTile(zone_map(), 9, 2, 2);
  // 48 is 16 + 32, the pass map and the zones. Slots 32 and -1 are out of range and are passed
  // over without an error.
  run({"cmd(245, 48, 3)", "cmd(245, 48, 32)", "cmd(245, 48, -1)"});
  EXPECT_TRUE(is_file(mapstatetemp(0, "state3_") + "_p.tmp"));
  EXPECT_TRUE(is_file(mapstatetemp(0, "state3_") + "_z.tmp"));
  EXPECT_FALSE(is_file(mapstatetemp(0, "state32_") + "_p.tmp"));
  EXPECT_FALSE(is_file(mapstatetemp(0, "map") + "_p.tmp"));
  // Slot 31 of map 0 is not named as slot 3 of map 10 would be.
  run({"cmd(245, 16, 31)"});
  EXPECT_TRUE(is_file(mapstatetemp(0, "state31_") + "_p.tmp"));
  EXPECT_FALSE(is_file(mapstatetemp(10, "state3") + "_p.tmp"));

  // Changed only in memory, after the save. Swapping zone 9 for zone 4 tests both directions: the
  // load has to bring 9 back and also drop 4.
  pass_map().data[7] = 200;
  UnsetZoneTile(zone_map(), 9, 2, 2);
  SetZoneTile(zone_map(), 4, 0, 0);
  run({"cmd(246, 16, 32)", "cmd(246, 16, 4)"});
  EXPECT_EQ(pass_map().data[7], 200);
  run({"cmd(246, 48, 3)"});
  EXPECT_EQ(pass_map().data[7], 7) << scripttest::all_texts(world.sink);
  EXPECT_TRUE(CheckZoneAtTile(zone_map(), 9, 2, 2));
  EXPECT_FALSE(CheckZoneAtTile(zone_map(), 4, 0, 0));
  expect_one_error(0, "");
}

// The map's own state (255) is the "map" prefix: saved, deleted by part,
// and loaded with the fall back to the game's data.
TEST_F(MapWorld, OwnStateSavesDeletesAndFallsBack) {
  // The game's own copy, with 7 at index 7, which the load falls back on once the state file has
  // been deleted.
  SaveTilemap(pass_map(), maplumpname(0, "p"));
  run({"cmd(245, 16, 255)"});
  ASSERT_TRUE(is_file(mapstatetemp(0, "map") + "_p.tmp"));
  pass_map().data[7] = 200;
  run({"cmd(246, 16, 255)"});
  EXPECT_EQ(pass_map().data[7], 7);
  // 32 selects the zones alone, so the pass map's file must survive this call; 16 below is what
  // deletes it.
  run({"cmd(248, 32)"});
  EXPECT_TRUE(is_file(mapstatetemp(0, "map") + "_p.tmp"));
  run({"cmd(248, 16)"});
  EXPECT_FALSE(is_file(mapstatetemp(0, "map") + "_p.tmp"));
  // No file: the part comes fresh from the lump.
  pass_map().data[7] = 200;
  run({"cmd(246, 16, 255)"});
  EXPECT_EQ(pass_map().data[7], 7);
  // Reset reloads the selected parts from the game's data alone.
  pass_map().data[7] = 200;
  run({"cmd(247, 16)"});
  EXPECT_EQ(pass_map().data[7], 7);
  expect_one_error(0, "");
}

}  // namespace
