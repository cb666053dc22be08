// NPC definitions and their file, the "l" lump and the "npcs" document;
// the document checked with our independent RELD reader.
#include "gamedata/npcs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gamedata/gamedata_test_util.h"
#include "gamedata/maplumps.h"
#include "storage/reload.h"

namespace {

// The bytes of a definition file: seven header bytes, then 19 words for each definition, with
// zeros for the fields a row leaves out. extra_bytes adds the beginning of a record that isn't
// complete.
testkit::Bytes definitions(const std::vector<std::vector<int>>& defs, std::size_t extra_bytes = 0) {
  testkit::Bytes b(7, 0);
  for (const auto& d : defs) {
    std::vector<int> words = d;
    words.resize(19, 0);
    testkit::Bytes w = gdtest::words(words);
    b.insert(b.end(), w.begin(), w.end());
  }
  b.resize(b.size() + extra_bytes, 0);
  return b;
}

TEST(NPCDefinitions, CountsRecordsAndTurnsSpeedThreeIntoTen) {
  gdtest::GameScope scope;
  // The loader takes the record size from here. 38 bytes are the 19 words of a definition.
  SETBINSIZE(binN, 38);
  struct Case {
    testkit::Bytes file;
    std::size_t count;
  } cases[] = {
      {definitions({{1, 2, 3, 3}, {5, -1, 0, 4}}), 2},  // 7 + 76
      {definitions({{1, 2, 3, 3}}, 37), 1},             // 7 + 75: the partial record dropped
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(testkit::write_file(scope.file("m.n"), c.file));
    NPCDefinitionPool pool;
    LOADNPCD(scope.file("m.n"), pool);
    ASSERT_EQ(pool.size(), c.count);
    EXPECT_EQ(GetNPCD(pool[0], npcdPicture), 1);
    EXPECT_EQ(GetNPCD(pool[0], npcdPalette), 2);
    EXPECT_EQ(GetNPCD(pool[0], npcdSpeed), 10);
    SAVENPCD(scope.file("out.n"), pool);
    // The file has speed 3 where the pool has 10, so saving must turn it back. The incomplete
    // record isn't written, which is why the expected bytes are cut to whole records.
    testkit::Bytes expected = c.file;
    expected.resize(7 + 38 * c.count);
    EXPECT_EQ(testkit::read_file(scope.file("out.n")), expected);
  }
  EXPECT_TRUE(scope.sink.empty());
}

TEST(NPCDefinitions, EmptyFilesBadRecordSizesAndFieldNumbers) {
  gdtest::GameScope scope;
  SETBINSIZE(binN, 38);
  ASSERT_TRUE(testkit::write_file(scope.file("empty.n"), testkit::Bytes{}));
  // Five definitions to begin with. An empty file must leave one with the default values, not the
  // old five and not an empty pool.
  NPCDefinitionPool pool(5);
  LOADNPCD(scope.file("empty.n"), pool);
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(GetNPCD(pool[0], npcdPalette), -1);
  EXPECT_EQ(GetNPCD(pool[0], npcdSpeed), 4);
  EXPECT_EQ(scope.sink.texts(), std::vector<std::string>{"NPC data is corrupt or missing, empty.n is length 0"});
  scope.sink.clear();

  // The fields are numbered 0 to 18. Reading outside them gives 0, and reading and writing both
  // report the bad number.
  EXPECT_EQ(GetNPCD(pool[0], 19), 0);
  SetNPCD(pool[0], -1, 7);
  EXPECT_EQ(scope.sink.texts(), (std::vector<std::string>{"GetNPCD: 19 is an invalid integer offset",
                                                          "SetNPCD: -1 is an invalid integer offset"}));

  ASSERT_TRUE(testkit::write_file(scope.file("m.n"), definitions({{1, 2, 3, 3}, {5}})));
  // 30 bytes is less than a definition needs and 0 would give no record length at all. Both are
  // refused with the same message.
  for (int size : {30, 0}) {
    scope.sink.clear();
    SETBINSIZE(binN, size);
    LOADNPCD(scope.file("m.n"), pool);
    // The file has picture 1 here, so 0 shows that nothing was read from it.
    EXPECT_EQ(GetNPCD(pool[0], npcdPicture), 0) << size;
    EXPECT_TRUE(scope.sink.has(ErrorLevel::BugScreen, "LOADNPCD: maxNPCDataField not updated")) << size;
    // Saving is refused for the same sizes, before a file is created.
    SAVENPCD(scope.file("none.n"), pool);
    EXPECT_FALSE(testkit::file_exists(scope.file("none.n")));
  }
}

// Builds a location lump from a few rows. Instances that aren't named stay zero.
testkit::Bytes location_lump(const std::vector<std::array<int, 7>>& rows) {
  // row: instance, x, y word, id, d, fr, pool
  std::vector<int> cols(6 * 300, 0);
  // The lump is stored by column, 300 words for each field, so field c of an instance lies at word
  // c * 300 + instance.
  for (const auto& r : rows)
    for (int c = 0; c < 6; ++c) cols[std::size_t(c * 300 + r[0])] = r[std::size_t(c + 1)];
  testkit::Bytes b(7, 0);
  testkit::Bytes w = gdtest::words(cols);
  b.insert(b.end(), w.begin(), w.end());
  return b;
}

TEST(NPCLocations, ColumnsReadAndWriteBack) {
  gdtest::GameScope scope;
  testkit::Bytes lump = location_lump({{0, 5, 6, 1, 2, 1, 0}, {4, 3, 1, 2, 0, 0, 1}, {9, 1, 1, 3, 0, 0, 2}});
  ASSERT_TRUE(testkit::write_file(scope.file("m.l"), lump));
  NPCInstances npcs(300);
  // The lump has no column for z, so the load must clear this leftover value.
  npcs[9].z = 4;
  load_npc_locations(scope.file("m.l"), npcs);
  // Positions are kept in pixels, 20 to a tile, and the y word is one too high: x is 5 * 20 and y
  // is (6 - 1) * 20, both 100.
  EXPECT_EQ(npcs[0].x, 100);
  EXPECT_EQ(npcs[0].y, 100);
  EXPECT_EQ(npcs[0].d, 2);
  EXPECT_EQ(npcs[4].y, 0);  // y word 1
  EXPECT_EQ(npcs[4].pool, 1);
  EXPECT_EQ(npcs[9].id, 0);  // pool 2: emptied
  EXPECT_EQ(npcs[9].z, 0);
  EXPECT_EQ(scope.sink.texts(), std::vector<std::string>{"Invalid pool_id 2 for NPC instance 9 in npc location file " +
                                                         scope.file("m.l")});
  save_npc_locations(scope.file("out.l"), npcs);
  // Instance 9 lost its id and pool but kept its position, so its x and y words are written back
  // as 1 and 1.
  testkit::Bytes expected = location_lump({{0, 5, 6, 1, 2, 1, 0}, {4, 3, 1, 2, 0, 0, 1}, {9, 1, 1, 0, 0, 0, 0}});
  EXPECT_EQ(testkit::read_file(scope.file("out.l")), expected);
}

TEST(NPCLocations, TheBuildersLumpLoads) {
  gdtest::GameScope scope;
  ASSERT_EQ(gdtest::build_and_open_game(scope.file("g.rpgdir"), gdtest::kOneMapTwoHeroes), "");
  NPCInstances npcs(300);
  load_npc_locations(maplumpname(0, "l"), npcs);
  EXPECT_EQ(npcs[0].x, 100);
  EXPECT_EQ(npcs[0].y, 100);
  EXPECT_EQ(npcs[0].id, 1);
  // The Scribe (17, 7) and the save point (16, 6).
  EXPECT_EQ(npcs[1].id, 2);
  // Tile 17 times 20 pixels.
  EXPECT_EQ(npcs[1].x, 340);
  EXPECT_EQ(npcs[2].id, 3);
  EXPECT_EQ(npcs[2].y, 120);
  // The Guide (3, 6).
  EXPECT_EQ(npcs[3].id, 4);
  EXPECT_EQ(npcs[3].x, 60);
  EXPECT_EQ(npcs[3].y, 120);
  // The Keeper (4, 7).
  EXPECT_EQ(npcs[4].id, 5);
  EXPECT_EQ(npcs[4].x, 80);
  EXPECT_EQ(npcs[4].y, 140);
  // An id of 0 marks an unused place, so the builder's five NPCs end here.
  EXPECT_EQ(npcs[5].id, 0);
  NPCDefinitionPool pool;
  LOADNPCD(maplumpname(0, "n"), pool);
  EXPECT_EQ(pool.size(), 36u);
  EXPECT_EQ(GetNPCD(pool[0], npcdMoveType), 1);
  EXPECT_TRUE(scope.sink.empty());
}

TEST(NPCDocument, WritesOnlyWhatIsSetInTheTablesOrderAndReadsItBack) {
  gdtest::GameScope scope;
  NPCInstances npcs(300);
  // A negative id is a hidden NPC. Instance 7 below sets a few optional fields instead, to show
  // which ones get written.
  npcs[3] = NPCInstance{.x = 40, .y = 60, .z = 2, .id = -5, .pool = 1, .d = 3, .fr = 1};
  npcs[7] = NPCInstance{.x = 1, .y = 2, .id = 2, .xgo = 5, .extra = {0, 9, 0}, .suspend_use = true};
  std::string path = scope.file("npcs.reld");
  save_npc_instances(path, npcs);
  // The check doesn't rest on our own loader, which could share a mistake with the saver.
  testkit::ToolResult dump =
      testkit::run_tool({"python3", testkit::test_source_dir() + "/storage/reld.py", "dump", path});
  ASSERT_EQ(dump.status, 0) << dump.out;
  // The dump gives node names as hex digits, so the expected names are spelled the same way.
  auto hexname = [](const std::string& s) {
    std::string out;
    for (unsigned char ch : s) out += "0123456789abcdef"[ch >> 4], out += "0123456789abcdef"[ch & 15];
    return out;
  };
  std::string expected = "0 " + hexname("npcs") + " null\n";
  auto line = [&](int depth, const char* name, const char* value) {
    expected += std::to_string(depth) + " " + hexname(name) + " " + value + "\n";
  };
  line(1, "npc", "int 3");
  // The stored id is one below the size of the real one and has no sign, so -5 is written as 4.
  // The fields from id to fr, and edit, are written even when they are 0.
  for (auto [n, v] : {std::pair{"id", "int 4"}, {"pool", "int 1"}, {"x", "int 40"}, {"y", "int 60"}, {"z", "int 2"},
                      {"d", "int 3"}, {"fr", "int 1"}, {"edit", "int 0"}})
    line(2, n, v);
  line(1, "npc", "int 7");
  // xgo appears because it isn't 0, while ygo, which is 0, is left out. The extra node holds the
  // index 1, and its value 9 is a child one level down.
  for (auto [n, v] : {std::pair{"id", "int 1"}, {"pool", "int 0"}, {"x", "int 1"}, {"y", "int 2"}, {"z", "int 0"},
                      {"d", "int 0"}, {"fr", "int 0"}, {"xgo", "int 5"}, {"extra", "int 1"}})
    line(2, n, v);
  line(3, "int", "int 9");
  line(2, "suspend_use", "null");
  line(2, "edit", "int 0");
  EXPECT_EQ(dump.out, expected);

  NPCInstances back(300);
  // The document has no instance 5, so loading must empty this one.
  back[5].id = 8;
  LOAD_NPC_INSTANCES(path, back);
  EXPECT_EQ(back[5].id, 0);
  EXPECT_EQ(back[3].id, 5);  // hidden -5 comes back visible
  EXPECT_EQ(back[3].pool, 1);
  EXPECT_EQ(back[3].x, 40);
  EXPECT_EQ(back[7].xgo, 5);
  EXPECT_EQ(back[7].ygo, 0);
  EXPECT_EQ(back[7].extra, (std::array<std::int32_t, 3>{0, 9, 0}));
  EXPECT_TRUE(back[7].suspend_use);
  EXPECT_FALSE(back[7].ignore_walls);
  EXPECT_TRUE(scope.sink.empty());

  // When the load fails the instances stay as they were, so instance 3 still has id 5.
  LOAD_NPC_INSTANCES(scope.file("none.reld"), back);
  EXPECT_EQ(back[3].id, 5);
  EXPECT_TRUE(scope.sink.has(ErrorLevel::ErrorLine, "LOAD_NPC_INSTANCES: load failed"));
}

TEST(NPCDocument, DefinitionIdsAtTheEndsOfTheirField) {
  gdtest::GameScope scope;
  RELOAD::ReloadDocument* doc = RELOAD::CreateDocument();
  RELOAD::ReloadNode* n = RELOAD::CREATENODE(doc, "npc");
  RELOAD::SETROOTNODE(doc, n);
  // The stored definition id is one below the field: ids that can't be
  // one above stay at the field's ends, and write back without overflow.
  struct Case {
    std::int64_t stored;
    std::int32_t id;
    std::int64_t written;
  } cases[] = {{2147483646, INT32_MAX, 2147483646},
               {2147483647, INT32_MAX, 2147483646},
               {std::int64_t(1) << 40, INT32_MAX, 2147483646},
               {-2147483649LL, INT32_MIN, 2147483647},
               {INT64_MIN, INT32_MIN, 2147483647},
               {4, 5, 4}};
  // Loading adds one and holds the result to 32 bits, so 2147483647 stays at INT32_MAX and is
  // written back one lower.
  for (const Case& c : cases) {
    RELOAD::SetChildInteger(n, "id", c.stored);
    NPCInstance npc;
    load_npc_instance(n, npc, {0, 0});
    EXPECT_EQ(npc.id, c.id) << c.stored;
    RELOAD::ReloadDocument* out = RELOAD::CreateDocument();
    RELOAD::ReloadNode* parent = RELOAD::CREATENODE(out, "npcs");
    RELOAD::SETROOTNODE(out, parent);
    // The sign is dropped and one is taken off. The size of INT32_MIN is 2147483648, which doesn't
    // fit in 32 bits, so that step needs a wider type to give 2147483647.
    save_npc_instance(parent, 0, npc, {0, 0});
    EXPECT_EQ(RELOAD::ChildInteger(RELOAD::FirstChildNode(parent), "id"), c.written) << c.stored;
    RELOAD::FreeDocument(out);
  }
  EXPECT_TRUE(scope.sink.empty());
  RELOAD::FreeDocument(doc);
}

TEST(NPCDocument, PositionsAndValuesPastThirtyTwoBitsAreHeldAtTheEnds) {
  gdtest::GameScope scope;
  // DocPtr frees the document when the test ends, and its nodes go with it.
  RELOAD::DocPtr doc(RELOAD::CreateDocument());
  RELOAD::ReloadNode* n = RELOAD::CREATENODE(doc.get(), "npc");
  RELOAD::SETROOTNODE(doc.get(), n);
  // A save file's npc: the map offset must not carry a position past the
  // 32-bit field, nor a 64-bit value wrap into it.
  struct Case {
    std::int64_t stored;
    XYPair offset;
    std::int32_t x;
  } cases[] = {{INT32_MAX, {1, 0}, INT32_MAX},
               {INT32_MIN, {-1, 0}, INT32_MIN},
               {std::int64_t(1) << 40, {0, 0}, INT32_MAX},
               {-(std::int64_t(1) << 40), {2, 0}, INT32_MIN + 40},
               {INT32_MAX - 25, {1, 0}, INT32_MAX - 5},
               {-7, {3, 0}, 53}};
  // The offset is in tiles of 20 pixels: -7 + 3 * 20 = 53. The stored value is held to 32 bits
  // before the offset is added, so a far too small one with offset 2 ends at INT32_MIN + 40, and
  // the sum is then held again.
  for (const Case& c : cases) {
    RELOAD::SetChildInteger(n, "id", 0);
    RELOAD::SetChildInteger(n, "x", c.stored);
    RELOAD::SetChildInteger(n, "z", c.stored);
    NPCInstance npc;
    load_npc_instance(n, npc, c.offset);
    EXPECT_EQ(npc.x, c.x) << c.stored;
    // z is held to 32 bits in the same way but takes no map offset.
    EXPECT_EQ(npc.z, std::int32_t(std::clamp<std::int64_t>(c.stored, INT32_MIN, INT32_MAX))) << c.stored;
  }
}

TEST(NPCDocument, MisnamedNodesBadExtrasAndOffsets) {
  gdtest::GameScope scope;
  RELOAD::ReloadDocument* doc = RELOAD::CreateDocument();
  RELOAD::ReloadNode* root = RELOAD::CREATENODE(doc, "people");
  RELOAD::SETROOTNODE(doc, root);
  RELOAD::ReloadNode* n = RELOAD::AppendChildInteger(root, "npc", 2);
  RELOAD::SetChildInteger(n, "id", 0);
  RELOAD::SetChildInteger(n, "x", 5);
  // Extras are numbered 0 to 2, so 3 is reported and skipped. The node is loaded twice below,
  // which is why the message appears twice.
  RELOAD::AppendChildInteger(n, "extra", 3);
  NPCInstances npcs(4);
  load_npc_instances(root, npcs);
  // The wrong root name is just a warning: the instances under it are still loaded, and stored id
  // 0 becomes 1.
  EXPECT_EQ(npcs[2].id, 1);
  NPCInstance one;
  // The root is passed as if it were an npc node. It is reported by its name, and the load goes
  // on.
  load_npc_instance(root, one, XYPair{2, 1});
  EXPECT_EQ(one.id, 0);  // no "id" child
  load_npc_instance(n, one, XYPair{2, 1});
  // 5 + 2 * 20 = 45. There is no y child, so y counts as 0 and gets just the offset of one tile,
  // 20.
  EXPECT_EQ(one.x, 45);
  EXPECT_EQ(one.y, 20);
  // The root still has its npc child, so saving into it gives the warning about nodes that aren't
  // empty.
  save_npc_instances_node(root, npcs);
  EXPECT_EQ(scope.sink.texts(),
            (std::vector<std::string>{
                "WARNING: load_npc_instances expected a node named 'npcs' but found 'people' instead.",
                "bad npc extra 3", "load_npc_instance: loading npc data into a node misnamed \"people\"",
                "bad npc extra 3", "WARNING: saving NPC instances to a Reload node that already has 1 children!"}));
  RELOAD::FreeDocument(doc);
}

}  // namespace
