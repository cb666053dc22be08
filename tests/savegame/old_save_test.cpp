// The old save file read from files that tests/savegame/oldsav.py writes
// from the format's layout tables, on a game of three heroes and three maps
// (map 1 with save offset (1, 2)).
#include "savegame/old_save.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/filesys.h"
#include "core/records.h"
#include "gamedata/heroes.h"
#include "gamedata/heroservices.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/program_paths.h"
#include "game/party/trail.h"
#include "game/state/shop_stock.h"
#include "game/world_test_util.h"
#include "kit/limited_run.h"
#include "savegame/save_slots.h"
#include "savegame/savegame_floor.h"
#include "script/interpreter.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

// Hero n: name "Hero n", battle sprite 10 + n, walkabout sprite 20 + n,
// default weapon item n + 4, hand points (n, 1) and (n, 2), elements 0.5
// and 3.
struct OldSave : ::testing::Test {
  // Builds the small game the saves are loaded into. Expected values in the tests derive from
  // these numbers: hero 2, for instance, has battle picture 12, walkabout picture 22 and default
  // weapon 6.
  void SetUp() override {
    // Word 0 is the highest map number, so maps 0 to 2 exist; a saved map outside that range falls
    // back to map 0.
    gen()[0] = 2;
    gen()[35] = 2;
    gen()[82] = 20;
    gen()[89] = 2;
    gen()[97] = 3;
    for (int id = 0; id <= 2; ++id) {
      HeroDefinition h(id);
      h.name = "Hero " + std::to_string(id);
      h.battle_pic = 10 + id;
      h.battle_pal = 1;
      h.walkabout_pic = 20 + id;
      h.walkabout_pal = 2;
      h.default_weapon = id + 4;
      h.hand_a = {id, 1};
      h.hand_b = {id, 2};
      h.elements[0] = 0.5f;
      h.elements[1] = 3.0f;
      h.elements[2] = 7.0f;
      // Only hero 2 carries this bit, so a test can tell it apart: a loaded hero 2 has
      // rename_on_status -1, hero 1 has 0.
      if (id == 2) set_hero_bit(h, 25, true);
      save_hero_definition(h, id);
    }
    // The record size has to be set before storerecord_to_file asks for it below; 80 bytes are the
    // 40 words of the record vector.
    SETBINSIZE(binMAP, 80);
    std::vector<int> record(40, 0);
    // Words 20 and 21 are the save offset in tiles of 20 pixels, so (1, 2) moves a position by
    // (20, 40). Only record 1 is given one; map 0 loads positions unchanged.
    record[20] = 1;
    record[21] = 2;
    ASSERT_TRUE(storerecord_to_file(record, game_lump("map"), GETBINSIZE(binMAP) / 2, 1));
    // The hero layer is hung under the tree's MapRoot, so the tree has to be set up first.
    game_slice_tree_setup();
    GameSliceTable& t = edit_game_slices();
    t.HeroLayer = NewSliceByType(slContainer, t.MapRoot, lookup::hero_layer);
    // Messages from the set-up must not count in the tests that look for exactly one.
    world.sink.clear();
  }
  void TearDown() override {
    // A load may leave a slice on any party slot, up to and including kLastPartySlot, so all of
    // them are deleted before the next test builds its own.
    for (int slot = 0; slot <= kLastPartySlot; ++slot) DeleteSlice(party()[slot].sl);
    reset_savegame_floor_state();
  }
  // The file from oldsav.py; plan is the body of its JSON object.
  std::string write_sav(const std::string& plan, const std::string& name = "t.sav") {
    // The plan is written beside the save as JSON and the script turns it into the file. Calls
    // with the default name overwrite the same t.sav, so a test that needs two files at once
    // passes a name.
    const std::string json = world.tmpdir() + "/" + name + ".json";
    const std::string out = world.file(name);
    // The braces are added here, so plans leave them out. The checks are EXPECTs because a fatal
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(testkit::write_file(json, "{" + plan + "}"));
    auto r = testkit::run_tool({"python3", testkit::test_source_dir() + "/savegame/oldsav.py", "write", out, json});
    EXPECT_EQ(r.status, 0) << r.out;
    return out;
  }
  int messages_with(const std::string& text) const { return gdtest::count_containing(world.sink, text); }
  worldtest::WorldScope world;
};

// A load reports failure through its returned text, and an empty string means success. Each
// version is put through load, slot listing and preview, which must agree on whether the slot can
// be used.
TEST_F(OldSave, VersionWordDecidesWhetherTheSlotLoads) {
  struct Case {
    int version;
    std::string error;
    bool used;
  };
  // Version 2 is loaded, so the menus must offer it too.
  const std::vector<Case> cases = {
      {0, "Save slot is empty", false},
      {1, "Unsupported or corrupt (SAV version 1)", false},
      {2, "", true},
      {3, "", true},
      {4, "Unsupported or corrupt (SAV version 4)", false},
      {-1, "Unsupported or corrupt (SAV version -1)", false},
  };
  for (const Case& c : cases) {
    // The version is the only word written, and it goes into slot 1 of two. Slot 0 stays all
    // zeros, which is why the last check of the pass finds it empty.
    SCOPED_TRACE(c.version);
    const std::string file =
        write_sav("\"slots\": 2, \"ops\": [[\"word\", 1, \"header\", 0, " + std::to_string(c.version) + "]]");
    // The 7 is a marker: a refused load and a version 3 load leave it alone, while a version 2
    // load sets the word to 3.
    gen()[95] = 7;
    EXPECT_EQ(old_loadgame(file, 1), c.error);
    EXPECT_EQ(gen()[95], c.version == 2 ? 3 : 7);
    EXPECT_EQ(old_save_slot_used(file, 1), c.used);
    SaveSlotPreview p;
    old_get_save_slot_preview(file, 1, p);
    EXPECT_EQ(p.valid, c.used);
    EXPECT_EQ(old_loadgame(file, 0), "Save slot is empty");
  }
}

TEST_F(OldSave, MissingFilesAndSlotsPastTheFileAreEmpty) {
  const std::string file = write_sav("\"ops\": [[\"word\", 0, \"header\", 0, 3]]");
  const std::string missing = world.file("none.sav");
  // The file holds slot 0 only. Slot 5 would start at byte 300000, -1 lies before the file, and
  // the largest slot times 60000 does not fit in 32 bits; all must read as empty.
  for (std::int32_t slot : {1, 5, -1, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(old_loadgame(file, slot), "Save slot is empty");
    EXPECT_FALSE(old_save_slot_used(file, slot));
    old_erase_save_slot(file, slot);
  }
  EXPECT_EQ(old_loadgame(missing, 0), "Save slot is empty");
  EXPECT_FALSE(old_save_slot_used(missing, 0));
  old_erase_save_slot(missing, 0);
  old_load_globals(missing, 0, 0, 4095);
  // Neither reading nor erasing may create the file.
  EXPECT_FALSE(testkit::file_exists(missing));
  // The erases in the loop must not have grown the file or touched slot 0, whose version word
  // still makes it used.
  EXPECT_EQ(testkit::read_file(file).size(), 60000u);
  EXPECT_TRUE(old_save_slot_used(file, 0));
}

// Every section of both records, at values whose placement shows.
TEST_F(OldSave, FullSlotLoadsIntoTheGame) {
  // Each entry names a kind, a slot, a section, an offset in that section and the values. Hero and
  // equipment words are stored one higher than the number they mean, with 0 for none: hero word 2
  // loads as hero 1, equipment word 3 as item 2.
  const std::string file = write_sav(R"("slots": 2, "ops": [
    ["words", 1, "header", 0, [3, 1, 100, 60, 2, 33, 0, 40, 50]],
    ["text", 1, "header", 9, 25, "001234"],
    ["words", 1, "gen", 40, [401, 402, 403, 404, 405]],
    ["words", 1, "gen", 55, [455, 456, 457, 458, 459, 460]],
    ["word", 1, "gen", 85, 41],
    ["word", 1, "gen", 95, 9],
    ["word", 1, "npcl", 7, 200], ["word", 1, "npcl", 307, 220], ["word", 1, "npcl", 607, 5],
    ["word", 1, "npcl", 907, 3], ["word", 1, "npcl", 1207, 1], ["word", 1, "npcl", 1507, -4],
    ["word", 1, "npcl", 1807, 6],
    ["bit", 1, "tags", 1, 1], ["bit", 1, "tags", 5, 1], ["bit", 1, "tags", 999, 1],
    ["bit", 1, "tags", 1003, 1], ["bit", 1, "tags", 2031, 1],
    ["word", 1, "heroes", 0, 2], ["word", 1, "heroes", 5, 3],
    ["words", 1, "stats", 0, [7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 6, 0,
                              70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 2]],
    ["word", 1, "spell", 0, 9], ["word", 1, "spell", 73, 4], ["word", 1, "spell", 525, 12],
    ["words", 1, "lmp", 40, [1, 2, 3, 4, 5, 6, 7, 8]],
    ["text", 1, "exlev", 0, 26, "123456"], ["text", 1, "exlev", 26, 26, "x"],
    ["text", 1, "names", 0, 17, "Aldo"],
    ["words", 1, "eqstuff", 25, [3, 0, 1, 0, 21]],
    ["bit", 1, "hero lock bits", 5, 1], ["bit", 1, "hero lock bits", 40, 1],
    ["words", 1, "cathero", 0, [1, 2, 3, 4, 5, 6, 7, 8, 9]],
    ["words", 1, "vstate", 0, [1, 0, 0, 0, 0, -3, 37, 2, 11, 1023, 0, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22]],
    ["word", 1, "picpal magic", 0, 4444],
    ["words", 1, "picpalwep", 0, [31, 32, 33, 34, 35, 36]]
  ])");
  // Fatal, since everything below reads the state this load leaves behind.
  ASSERT_EQ(old_loadgame(file, 1), "");
  EXPECT_EQ(messages_with("loading from slot 1 of old " + file), 1);
  EXPECT_EQ(current_map(), 1);
  // Map 1's offset (1, 2) moves every stored position by (20, 40).
  EXPECT_EQ(hero_trail_pos(0).x, 120);
  EXPECT_EQ(hero_trail_pos(0).y, 100);
  EXPECT_EQ(hero_trail_pos(0).dir, 2);
  EXPECT_EQ(play_state().random_battle_countdown, 33);
  // Unlike the hero and NPC positions, the camera is taken as stored, without the map's offset.
  EXPECT_EQ(play_state().camera_pos, (XYPair{40, 50}));
  EXPECT_EQ(play_state().money, 1234);
  // Of words 40-60 only 42, 44 and 57 onward by the table; 85 too.
  EXPECT_EQ(std::vector<int>(gen().items().begin() + 40, gen().items().begin() + 45),
            (std::vector<int>{0, 0, 403, 0, 405}));
  // Word 59 is an exception in this range: the file holds 459 there, yet the game's word reads 0
  // after the load.
  EXPECT_EQ(std::vector<int>(gen().items().begin() + 55, gen().items().begin() + 61),
            (std::vector<int>{0, 0, 457, 458, 0, 460}));
  EXPECT_EQ(gen()[85], 41);
  // The file's 9 is not taken over.
  EXPECT_EQ(gen()[95], 0);
  // The NPC section is laid out field by field in blocks of 300 words: x of NPC 7 is word 7, y
  // word 307, the id word 607, and so on. With the offset, x is 200 + 20 and y is 220 + 40.
  const NPCInstance& n = npc_instances()[7];
  // The game has no NPC definitions, so the party's change hides it (a
  // negative id).
  EXPECT_EQ((std::vector<int>{n.x, n.y, std::abs(n.id), n.d, n.fr, n.xgo, n.ygo}),
            (std::vector<int>{220, 260, 5, 3, 1, -4, 6}));
  EXPECT_EQ(npc_instances()[8].id, 0);
  // The offset is added to unused instances too, so a stored x of 0 becomes 20.
  EXPECT_EQ(npc_instances()[8].x, 20);
  // Tag 1 never holds, whatever the file says.
  EXPECT_EQ(readbit(tags(), 0, 1), 0);
  EXPECT_EQ(readbit(tags(), 0, 5), 1);
  EXPECT_EQ(readbit(tags(), 0, 999), 1);
  EXPECT_EQ(readbit(tags(), 0, 998), 0);
  // The tag section holds both sets of bits, with the one-time bits starting at bit 1000: bit 1003
  // becomes one-time bit 3 and bit 2031 becomes 1031.
  EXPECT_EQ(readbit(onetime(), 0, 3), 1);
  EXPECT_EQ(readbit(onetime(), 0, 1031), 1);
  // Bits from 1000 on must not land in the tags as well.
  EXPECT_EQ(readbit(tags(), 0, 1000), 0);

  const HeroState& h = party()[0];
  EXPECT_EQ(h.id, 1);
  // Each hero has 28 stat words: twelve current values, the level in word 12, twelve maximums from
  // word 14 and the level gain in word 26.
  EXPECT_EQ(h.stats.cur[0], 7);
  EXPECT_EQ(h.stats.cur[11], 18);
  EXPECT_EQ(h.lev, 6);
  EXPECT_EQ(h.stats.max[0], 70);
  EXPECT_EQ(h.stats.max[11], 180);
  EXPECT_EQ(h.lev_gain, 2);
  EXPECT_EQ(h.spell_lists[0][0], 9);
  EXPECT_EQ(h.spell_lists[2][23], 4);  // word 73: list 2, entry 23
  // Spells take 25 words a list and 100 a hero, so word 525 = 5 * 100 + 1 * 25 + 0 is entry 0 of
  // list 1 for party slot 5.
  EXPECT_EQ(party()[5].spell_lists[1][0], 12);
  EXPECT_EQ(party()[5].level_mp, (std::array<std::int32_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(h.exp, 123456);
  EXPECT_EQ(h.exp_next, 0);
  EXPECT_EQ(h.name, "Aldo");
  EXPECT_EQ(party()[5].equipment, (std::array<std::int32_t, 5>{2, -1, 0, -1, 20}));
  // A set lock bit loads as -1, not 1, and the bits cover slots beyond the active party, such as
  // slot 40.
  EXPECT_EQ(party()[5].locked, -1);
  EXPECT_EQ(party()[40].locked, -1);
  EXPECT_EQ(h.locked, 0);
  // With the magic word the pictures and weapon come from the file.
  EXPECT_EQ(h.in_battle.pic, 31);
  EXPECT_EQ(h.in_battle.pal, 32);
  EXPECT_EQ(h.def_wep, 33);
  EXPECT_EQ(h.walkabout.pic, 34);
  EXPECT_EQ(h.walkabout.pal, 35);
  // The definition's hand points and the game's two elements.
  EXPECT_EQ(h.hand[0], (XYPair{1, 1}));
  EXPECT_EQ(h.hand[1], (XYPair{1, 2}));
  EXPECT_EQ(h.hand_set_by_script, -1);
  EXPECT_FLOAT_EQ(h.elements[1], 3.0f);
  EXPECT_EQ(h.rename_on_status, 0);
  EXPECT_EQ(party()[5].id, 2);
  EXPECT_EQ(party()[5].rename_on_status, -1);
  EXPECT_EQ(party()[1].id, -1);

  for (int rank = 1; rank <= 3; ++rank) {
    SCOPED_TRACE(rank);
    const TrailPoint& p = hero_trail_pos(rank);
    // The trail points behind the leader are stored as x, y and direction triples. Rank 2 takes
    // the words 4, 5, 6 and, with the offset, ends at (24, 45) facing 6.
    EXPECT_EQ(p.x, 3 * rank - 2 + 20);
    EXPECT_EQ(p.y, 3 * rank - 1 + 40);
    EXPECT_EQ(p.dir, 3 * rank);
  }
  // A save made while riding: in use, the NPC ridden, the id found later.
  const VehicleState& v = vehicle_state();
  EXPECT_TRUE(v.active);
  EXPECT_EQ(v.id, -1);
  EXPECT_EQ(v.npc, -3);
  // The flags share one word, here 37 = 1 + 4 + 32. Bits 0, 2 and 5 are set, which are mounting,
  // falling and ahead; the three flags between them that are checked stay false.
  EXPECT_TRUE(v.mounting);
  EXPECT_FALSE(v.rising);
  EXPECT_TRUE(v.falling);
  EXPECT_FALSE(v.init_dismount);
  EXPECT_FALSE(v.trigger_cleanup);
  EXPECT_TRUE(v.ahead);
  EXPECT_EQ(v.old_speed, 2);
  EXPECT_EQ(v.definition[8], 11);
  // Only the low nine bits of this word are kept, so 1023 becomes 511.
  EXPECT_EQ(v.definition[9], 1023 & 0x1FF);
  EXPECT_EQ(v.definition[10], 0);
  EXPECT_EQ(v.definition[11], 12);
  EXPECT_EQ(v.definition[21], 22);
}

// A hero number the game lacks is refused by addhero in its own words and
// leaves its slot empty.
TEST_F(OldSave, HeroesTheGameLacksAreRefused) {
  const std::string file =
      write_sav(R"("ops": [["word", 0, "header", 0, 3], ["word", 0, "heroes", 0, 2],
                           ["word", 0, "heroes", 1, 10000]])");
  // One bad hero does not fail the load: it still returns an empty string, and the valid hero in
  // slot 0 is added. The stored 10000 is hero 9999, as the message says.
  ASSERT_EQ(old_loadgame(file, 0), "");
  EXPECT_EQ(messages_with("Can't add hero 9999, no such hero!"), 1);
  EXPECT_EQ(party()[0].id, 1);
  EXPECT_EQ(party()[1].id, -1);
}

TEST_F(OldSave, WithoutTheMagicWordPicturesComeFromTheDefinitions) {
  // The six picture words of party slot 2 start at 2 * 6 = 12. They are filled in, but 4443 is not
  // the expected magic word 4444, so they must be ignored.
  const std::string file = write_sav(R"("ops": [["word", 0, "header", 0, 3], ["word", 0, "heroes", 2, 3],
    ["words", 0, "picpalwep", 12, [31, 32, 33, 34, 35, 36]], ["word", 0, "picpal magic", 0, 4443]])");
  ASSERT_EQ(old_loadgame(file, 0), "");
  const HeroState& h = party()[2];
  EXPECT_EQ(h.id, 2);
  EXPECT_EQ(h.in_battle.pic, 12);
  EXPECT_EQ(h.walkabout.pic, 22);
  // The definition's default weapon is item 6; def_wep holds the item number plus one.
  EXPECT_EQ(h.def_wep, 7);
}

// The game's scripts in words 42 and 57 are the saved ones only while
// general bitset 18 is clear.
TEST_F(OldSave, SavedScriptsOnlyWithoutBitset18) {
  const std::string file =
      write_sav(R"("ops": [["word", 0, "header", 0, 3], ["word", 0, "gen", 42, 8], ["word", 0, "gen", 57, 9]])");
  for (bool bit : {false, true}) {
    SCOPED_TRACE(bit);
    // Reset on every pass, because the load with the bitset clear replaces both words.
    gen()[42] = 1;
    gen()[57] = 2;
    scripttest::set_general_bitset(18, bit);
    ASSERT_EQ(old_loadgame(file, 0), "");
    EXPECT_EQ(gen()[42], bit ? 1 : 8);
    EXPECT_EQ(gen()[57], bit ? 2 : 9);
  }
}

TEST_F(OldSave, MapsTheGameLacksBecomeMapZero) {
  // Map 3 is the nearest miss, one past the highest map. The load still succeeds and only reports
  // the problem.
  for (int map : {57, -1, 3}) {
    SCOPED_TRACE(map);
    // Without this the count below would include messages of earlier passes.
    world.sink.clear();
    const std::string file = write_sav("\"ops\": [[\"words\", 0, \"header\", 0, [3, " + std::to_string(map) + ", 5]]]");
    ASSERT_EQ(old_loadgame(file, 0), "");
    EXPECT_EQ(current_map(), 0);
    EXPECT_EQ(messages_with("This save file is corrupt: it is saved on nonexistent map " + std::to_string(map)), 1);
    EXPECT_EQ(hero_trail_pos(0).x, 5);  // map 0 has no offset
  }
}

TEST_F(OldSave, GlobalsJoinTheirTwoHalves) {
  struct Case {
    int id;
    std::int32_t value;
  };
  // The values catch mistakes in joining 16-bit halves. 65535 has a low half of all ones and a
  // zero high half, so the low half must not be sign-extended; -65536 is the reverse.
  const std::vector<Case> cases = {{0, 65535},       {1, -65536},        {1000, -1}, {1024, 0x12345678},
                                   {1025, -123456}, {1030, 0x7FFFFFFF}, {2000, 77},
                                   {4095, std::numeric_limits<std::int32_t>::min()}};
  std::string ops = "[\"word\", 1, \"header\", 0, 3]";
  for (const Case& c : cases) ops += ", [\"global\", 1, " + std::to_string(c.id) + ", " + std::to_string(c.value) + "]";
  // Slot 0's globals must not leak into slot 1's.
  ops += ", [\"global\", 0, 1001, 5]";
  const std::string file = write_sav("\"slots\": 2, \"ops\": [" + ops + "]");
  ASSERT_EQ(old_loadgame(file, 1), "");
  for (const Case& c : cases) EXPECT_EQ(script_global(c.id), c.value) << c.id;
  EXPECT_EQ(script_global(1001), 0);

  // old_load_globals reads only its range; the caller zeroed it before.
  for (int id = 0; id <= 5000; ++id) set_script_global(id, -7);
  // Both ends of the range are included. The -7 written to every global beforehand shows which
  // ones the call touched: 999 and 1031 keep it, while 1001 becomes the 0 from the file.
  old_load_globals(file, 1, 1000, 1030);
  EXPECT_EQ(script_global(999), -7);
  EXPECT_EQ(script_global(1000), -1);
  EXPECT_EQ(script_global(1001), 0);
  EXPECT_EQ(script_global(1024), 0x12345678);
  EXPECT_EQ(script_global(1025), -123456);
  EXPECT_EQ(script_global(1030), 0x7FFFFFFF);
  EXPECT_EQ(script_global(1031), -7);
  // A range running past the last saved global stops at 4095, so 4096 keeps its marker.
  old_load_globals(file, 1, 3000, 9000);
  EXPECT_EQ(script_global(4095), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(script_global(4096), -7);
  EXPECT_EQ(script_global(2999), -7);
  old_load_globals(file, 1, 0, 1);
  EXPECT_EQ(script_global(0), 65535);
  EXPECT_EQ(script_global(1), -65536);
  EXPECT_EQ(script_global(2), -7);
}

TEST_F(OldSave, InventoryModeChoosesTheBlock) {
  // 8-bit: 0x0503 item 2 x 5; 0xFB03 a count of -5; slot 197 the last.
  const std::string ops = R"(["word", 0, "header", 0, 3],
    ["word", 0, "inv 8bit", 2, 1283], ["word", 0, "inv 8bit", 3, -1277], ["word", 0, "inv 8bit", 199, 2564],
    ["words", 0, "inv 16bit", 0, [7, 3, 8, 0, 9, -2]], ["words", 0, "inv 16bit", 198, [10, 1]],
    ["words", 0, "inv 16bit ext", 0, [11, 4]], ["words", 0, "inv 16bit ext", 998, [12, 99]])";
  struct Slot {
    bool used;
    int id, num;
  };
  struct Case {
    int mode;
    std::vector<Slot> want;  // slots 0, 1, 2, 99, 100, 197, 198, 599
  };
  // Every slot is filled with this before the load, so a slot the load leaves alone still shows
  // it.
  const Slot mark{true, 15, 15};
  // In mode 0 the low byte is the item plus one and the high byte a signed count, and slot 0 is
  // word 2. A count of zero or less gives an unused slot with number 0. Slots past 197 have no
  // word and keep the mark.
  const std::vector<Case> cases = {
      {0, {{true, 2, 5}, {false, 2, 0}, {false, -1, 0}, {false, -1, 0}, {false, -1, 0}, {true, 3, 10}, mark, mark}},
      {1,
       {{true, 7, 3}, {false, 8, 0}, {false, 9, 0}, {true, 10, 1}, {true, 11, 4}, {false, 0, 0}, {false, 0, 0},
        {true, 12, 99}}},
      {2, {mark, mark, mark, mark, mark, mark, mark, mark}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // In mode 1 a slot is an id and count pair with the id stored as it is. Word 198 of the first
    // block is slot 99; the second block starts at slot 100, so its word 998 is slot 599. Mode 2
    // matches neither block and loads nothing.
    const std::string file =
        write_sav("\"ops\": [" + ops + ", [\"word\", 0, \"inv_mode\", 0, " + std::to_string(c.mode) + "]]");
    for (int s = 0; s <= kLastInventorySlot; ++s) {
      inventory()[s].used = mark.used;
      inventory()[s].id = mark.id;
      inventory()[s].num = mark.num;
      inventory()[s].text = "stale";
    }
    ASSERT_EQ(old_loadgame(file, 0), "");
    int i = 0;
    for (int s : {0, 1, 2, 99, 100, 197, 198, 599}) {
      SCOPED_TRACE(s);
      const InventorySlot& got = inventory()[s];
      EXPECT_EQ(got.used, c.want[i].used);
      EXPECT_EQ(got.num, c.want[i].num);
      // The id of an unused slot is compared in mode 1 only.
      if (got.used || c.mode == 1) {
        EXPECT_EQ(got.id, c.want[i].id);
      }
      ++i;
    }
    // Every caption is rebuilt, an empty slot's as 11 blanks.
    EXPECT_NE(inventory()[599].text, "stale");
    // In mode 2 slot 3 still holds the marked item, so its caption is not blank.
    if (c.mode != 2) {
      EXPECT_EQ(inventory()[3].text, std::string(11, ' '));
    }
  }
}

// Fifty words a shop; shops past the game's highest (word 97) are passed
// over even where the table would hold them.
TEST_F(OldSave, StockOfTheGamesShopsOnly) {
  // The table has room for shop 4 although the game's highest is 3, so the 99 there shows whether
  // word 200 (4 * 50 + 0) was wrongly loaded.
  dim_shop_stock(5);
  shop_stock_entry(4, 0)->stock = 99;
  const std::string file = write_sav(R"("ops": [["word", 0, "header", 0, 3],
    ["word", 0, "stock", 0, 2], ["word", 0, "stock", 50, -1], ["word", 0, "stock", 199, 7],
    ["word", 0, "stock", 200, 5], ["word", 0, "stock", 4999, 6]])");
  ASSERT_EQ(old_loadgame(file, 0), "");
  EXPECT_EQ(shop_stock_entry(0, 0)->stock, 2);
  EXPECT_EQ(shop_stock_entry(1, 0)->stock, -1);
  // Word 199 = 3 * 50 + 49 is the last entry of the last shop the game has.
  EXPECT_EQ(shop_stock_entry(3, 49)->stock, 7);
  EXPECT_EQ(shop_stock_entry(3, 48)->stock, 0);
  EXPECT_EQ(shop_stock_entry(4, 0)->stock, 99);
  EXPECT_EQ(shop_stock_entry(0, 1)->orig_type, -1);
}

TEST_F(OldSave, PreviewShowsTheFirstFourSlots) {
  // Slot 0 of the party is empty, so the leader is the first hero found, in slot 1. Names take 17
  // words and stats 28 a hero, which gives the offsets 17 and 28 for slot 1, and 51 and 84 for
  // slot 3.
  const std::string file = write_sav(R"("slots": 3, "ops": [
    ["words", 2, "header", 0, [3, 2]],
    ["words", 2, "gen", 51, [2, 1, 0]],
    ["word", 2, "heroes", 1, 2], ["word", 2, "heroes", 3, 3], ["word", 2, "heroes", 4, 1],
    ["words", 2, "stats", 28, [5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 50]],
    ["words", 2, "stats", 84, [6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4]],
    ["words", 2, "names", 17, [65, 255, 66, 0, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79]],
    ["text", 2, "names", 51, 17, "Zed"]
  ])");
  SaveSlotPreview p;
  p.leader_name = "stale";
  old_get_save_slot_preview(file, 2, p);
  EXPECT_TRUE(p.valid);
  EXPECT_EQ(p.map, 2);
  // The preview keeps the stored numbers, one above the hero's id with 0 for an empty slot, unlike
  // the party after a load. The hero in slot 4 is beyond the four shown.
  EXPECT_EQ(p.hero_ids, (std::array<std::int32_t, 4>{0, 2, 0, 3}));
  // The first 16 name words, code 255 skipped.
  EXPECT_EQ(p.leader_name, "ABCDEFGHIJKLMN");
  EXPECT_EQ(p.leader_level, 9);
  EXPECT_EQ(p.heroes[1].stats.cur[0], 5);
  EXPECT_EQ(p.heroes[1].stats.max[0], 50);
  EXPECT_EQ(p.heroes[3].lev, 4);
  // The zero minutes are left out, and the text keeps its trailing blank.
  EXPECT_EQ(p.play_time, "2 days 1 hour ");
  // No magic word: pictures and weapon from hero 1's and hero 2's records.
  EXPECT_EQ(p.heroes[1].in_battle.pic, 11);
  EXPECT_EQ(p.heroes[1].walkabout.pic, 21);
  EXPECT_EQ(p.heroes[1].def_wep, 6);
  EXPECT_EQ(p.heroes[3].in_battle.pic, 12);
  EXPECT_EQ(p.heroes[0].in_battle.pic, 0);

  // The same preview is reused on an empty slot, so values from the previous call must be cleared.
  old_get_save_slot_preview(file, 1, p);
  EXPECT_FALSE(p.valid);
  EXPECT_EQ(p.leader_name, "");
  EXPECT_EQ(p.hero_ids, (std::array<std::int32_t, 4>{}));
}

TEST_F(OldSave, EraseClearsOnlyTheVersionWordInsideTheFile) {
  const std::string file = write_sav(R"("slots": 4, "ops": [["words", 1, "header", 0, [3, 1, 2]],
    ["words", 3, "header", 0, [2, 9]], ["word", 1, "global high", 0, 7]])");
  const testkit::Bytes before = testkit::read_file(file);
  ASSERT_EQ(before.size(), 240000u);
  // Slot 5 lies past the end and slot 4 would start exactly at it, at byte 240000; neither may
  // change or extend the file.
  old_erase_save_slot(file, 5);
  old_erase_save_slot(file, 4);
  EXPECT_EQ(testkit::read_file(file), before);
  old_erase_save_slot(file, 1);
  testkit::Bytes want = before;
  // Version 3 is stored as the bytes 3, 0, so clearing the word changes a single byte. The map,
  // position and globals of the slot stay.
  want[60000] = 0;
  EXPECT_EQ(testkit::read_file(file), want);
  EXPECT_FALSE(old_save_slot_used(file, 1));
  EXPECT_TRUE(old_save_slot_used(file, 3));

  // A file that ends one byte into slot 1's version word neither grows nor
  // changes.
  const std::string cut = write_sav("\"size\": 60001, \"ops\": [[\"raw\", 60000, [3]]]", "cut.sav");
  const testkit::Bytes cut_before = testkit::read_file(cut);
  old_erase_save_slot(cut, 1);
  EXPECT_EQ(testkit::read_file(cut), cut_before);
}

// A slot cut short reads its missing words as zeros.
TEST_F(OldSave, ShortFileReadsAsZeros) {
  const std::string file =
      write_sav(R"("size": 30010, "ops": [["words", 0, "header", 0, [3, 0, 7]], ["raw", 30000, [5, 0]]])");
  // Being cut off is not an error. The hero words read as 0, which means an empty party slot.
  ASSERT_EQ(old_loadgame(file, 0), "");
  EXPECT_EQ(hero_trail_pos(0).x, 7);
  EXPECT_EQ(hero_trail_pos(1).x, 0);
  EXPECT_EQ(party()[0].id, -1);
  old_load_globals(file, 0, 0, 4095);
  EXPECT_EQ(script_global(4095), 0);
}

// The game's own old file, found by the save folder's set-up: a version-2
// slot is listed as used and loads through the slot routines.
TEST_F(OldSave, GamesOldFileIsListedAndLoaded) {
  // The save folder set-up derives the old file's name from the game's path, so the path and the
  // folder must be in place before init_save_dir runs.
  program_paths().game_path = world.file("t.rpg");
  ASSERT_EQ(makedir(world.file("t.saves")), 0);
  init_save_dir();
  ASSERT_EQ(old_save_file(), world.file("t.sav"));
  // The default name t.sav is the very path the set-up found.
  write_sav(R"("slots": 2, "ops": [["words", 1, "header", 0, [2, 2]], ["word", 1, "heroes", 0, 1]])");
  EXPECT_TRUE(old_save_slot_used(1));
  EXPECT_TRUE(save_slot_used_either_format(1, ""));
  EXPECT_FALSE(save_slot_used_either_format(0, ""));
  SaveSlotPreview p;
  get_save_slot_preview(1, p);
  EXPECT_TRUE(p.valid);
  EXPECT_EQ(p.hero_ids[0], 1);
  EXPECT_EQ(loadgame(1, ""), "");
  EXPECT_EQ(current_map(), 2);
  EXPECT_EQ(party()[0].id, 0);
  // The last slot is remembered one higher than its number, so slot 1 gives 2.
  EXPECT_EQ(lastsaveslot(), 2);
  old_erase_save_slot(1);
  EXPECT_FALSE(save_slot_used_either_format(1, ""));
}

// Slots of random words with a version that loads: every routine ends,
// within the hostile-file limits, whatever the sections hold.
TEST_F(OldSave, RandomSlotsLoadWithinLimits) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    // The file is 7 bytes short of two slots, so slot 1 also exercises the reading of a cut-off
    // record. Fixed seeds keep a failure repeatable.
    testkit::Bytes bytes = testkit::random_bytes(2 * 60000 - 7, seed);
    // The version words are stored low byte first: 3 for slot 0 and 2 for slot 1. Random versions
    // would mostly be refused before any section was read.
    bytes[0] = 3;
    bytes[1] = 0;
    bytes[60000] = 2;
    bytes[60001] = 0;
    const std::string file = world.file("random.sav");
    ASSERT_TRUE(testkit::write_file(file, bytes));
    testkit::LimitedRun run = testkit::run_limited_checks([&] {
      for (std::int32_t slot : {0, 1}) {
        EXPECT_EQ(old_loadgame(file, slot), "");
        EXPECT_GE(current_map(), 0);
        EXPECT_LE(current_map(), gen()[0]);
        SaveSlotPreview p;
        old_get_save_slot_preview(file, slot, p);
        EXPECT_TRUE(p.valid);
        // The range deliberately overshoots the globals at both ends.
        old_load_globals(file, slot, -5, 100000);
        // Erasing comes last, as the slot would read as empty to the calls above.
        old_erase_save_slot(file, slot);
      }
    });
    EXPECT_TRUE(run.passed()) << run.how;
  }
}

}  // namespace
