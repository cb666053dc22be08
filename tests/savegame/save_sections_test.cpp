// The party, inventory, shop and map sections of the save document, on a
// game of four heroes, eleven items, three shops and two maps whose map 1
// has a save offset of (2, 1) tiles.
#include "savegame/save_sections.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/party/hero_levels.h"
#include "game/party/party.h"
#include "game/party/test_heroes.h"
#include "game/state/shop_stock.h"
#include "game/world_test_util.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/heroes.h"
#include "gamedata/recordfiles.h"
#include "kit/limited_run.h"
#include "savegame/save_document.h"
#include "savegame/savegame_floor.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

constexpr int kItemWords = 240;

// The shared test heroes, with stat 5 at 4 throughout, a third element
// factor 1 and portrait 7 in palette 3; hero 1's list 0 learns attack 5
// (stored 6) at level 0 and attack 7 (stored 8) at level 2. Item 4 gives
// 3 HP; item 2 is "Potion".
struct Sections : ::testing::Test {
  void SetUp() override {
    gen()[0] = 1;
    gen()[35] = 3;
    gen()[82] = 10;
    gen()[89] = 3;
    gen()[97] = 2;
    partytest::save_test_heroes([](HeroDefinition& h, int id) {
      h.stats_at_zero[5] = 4;
      h.stats_at_max[5] = 4;
      h.elements[2] = 1.0f;
      h.portrait_pic = 7;
      h.portrait_pal = 3;
      if (id == 1) {
        h.spell_lists[0][0] = {6, 1};
        h.spell_lists[0][3] = {8, 3};
      }
    });
    std::vector<int> items(std::size_t(11 * kItemWords), 0);
    auto item = [&](int id, int word) -> int& { return items[std::size_t(id * kItemWords + word)]; };
    item(4, 54) = 3;
    item(2, 0) = 6;
    for (int i = 0; i < 6; ++i) item(2, 1 + i) = "Potion"[i];
    SETBINSIZE(binITM, kItemWords * 2);
    ASSERT_TRUE(testkit::write_file(world.file("t.itm"), gdtest::words(items)));
    // Map records of 40 words: map 1 is saved 2 tiles right and 1 down.
    SETBINSIZE(binMAP, 80);
    std::vector<int> maps(80, 0);
    maps[40 + 20] = 2;
    maps[40 + 21] = 1;
    ASSERT_TRUE(testkit::write_file(world.file("t.map"), gdtest::words(maps)));
    dim_shop_stock_for_game();
    install_game_hooks();
    game_slice_tree_setup();
    edit_game_slices().HeroLayer = NewSliceByType(slContainer, edit_game_slices().MapRoot, lookup::hero_layer);
    doc.reset(CreateDocument());
    root = CREATENODE(doc.get(), "rsav");
    SETROOTNODE(doc.get(), root);
  }
  void TearDown() override {
    for (int slot = 0; slot <= kLastPartySlot; ++slot) DeleteSlice(party()[slot].sl);
    free_npc_instances();
  }
  void write_sections(ReloadNode* r) {
    gamestate_maps_to_reload(r);
    gamestate_party_to_reload(r);
    gamestate_inventory_to_reload(r);
    gamestate_shops_to_reload(r);
  }
  void read_sections(ReloadNode* r) {
    gamestate_maps_from_reload(ChildByName(r, "maps"));
    gamestate_party_from_reload(ChildByName(r, "party"));
    gamestate_inventory_from_reload(ChildByName(r, "inventory"));
    gamestate_shops_from_reload(ChildByName(r, "shops"));
  }
  // What a load finds: the party, inventory, stock and NPCs of a new game.
  static void reset_world() {
    reset_party();
    for (int j = 0; j <= kLastInventorySlot; ++j) inventory()[j] = InventorySlot{};
    dim_shop_stock_for_game();
    free_npc_instances();
    gen()[85] = 0;
  }
  // A document from the python writer's indented tree, loaded delayed as a
  // slot is; the four sections read from it in document order.
  DocPtr from_tree(const std::string& tree) {
    const std::string path = world.file("case" + std::to_string(serial++) + ".rsav");
    testkit::ToolResult r =
        testkit::run_tool({"python3", testkit::test_source_dir() + "/savegame/savedoc.py", "write", path}, tree);
    EXPECT_EQ(r.status, 0) << r.out;
    return DocPtr(LOADDOCUMENT(path, 0));
  }
  void read_in_order(ReloadNode* r) {
    for (ReloadNode* ch = FirstChildNode(r); ch; ch = NextSiblingNode(ch)) {
      const std::string name = NodeName(ch);
      if (name == "maps") gamestate_maps_from_reload(ch);
      if (name == "party") gamestate_party_from_reload(ch);
      if (name == "inventory") gamestate_inventory_from_reload(ch);
      if (name == "shops") gamestate_shops_from_reload(ch);
    }
  }
  void load_tree(const std::string& tree) {
    loaded = from_tree(tree);
    ASSERT_TRUE(loaded);
    world.sink.clear();
    read_in_order(DocumentRoot(loaded.get()));
  }
  int reported(const std::string& text) const { return gdtest::count_containing(world.sink, text); }
  worldtest::WorldScope world;
  int serial = 0;
  DocPtr loaded;
  DocPtr doc;
  ReloadNode* root = nullptr;
};

TEST_F(Sections, EveryFieldComesBackAndTwoWritesAreEqual) {
  current_map() = 1;
  addhero(1, 0, 2, false, false);
  addhero(2, 1, -1, false, false);
  addhero(3, 7, 5, false, false);
  HeroState& h = party()[0];
  // Spent level MP, a 0/0/0 stat and a forgotten spell: the three values
  // addhero would hand back.
  ASSERT_GT(h.level_mp[1], 0);
  h.level_mp[1] = 0;
  ASSERT_EQ(h.stats.max[5], 4);
  h.stats.cur[5] = h.stats.max[5] = h.stats.base[5] = 0;
  ASSERT_EQ(h.spell_lists[0][0], 6);
  h.spell_lists[0][0] = 0;
  h.spell_lists[2][23] = 1;  // attack 0
  h.equipment[1] = 4;
  h.equipment[0] = 9;
  h.locked = -1;
  h.hand_set_by_script = -1;
  h.hand = {XYPair{-3, 4}, XYPair{5, 6}};
  h.name = "Renamed";
  h.exp = 123;
  h.lev_gain = 1;
  h.exp_mult = 0.375;
  h.in_battle = {11, 12};
  h.walkabout = {13, -1};
  h.portrait = {7, 9};
  h.elements[1] = 0.25f;
  h.stats.cur[0] = 1;
  party()[1].def_wep = 0;
  party()[1].equipment[0] = -1;
  party()[7].stats.cur[0] = -5;
  // Gaps in the inventory.
  gen()[85] = 11;
  inventory()[0] = InventorySlot{true, 2, 5, {}};
  inventory()[3] = InventorySlot{true, 0, 1, {}};
  inventory()[11] = InventorySlot{true, 10, 99, {}};
  inventory()[4] = InventorySlot{false, 6, 2, {}};
  // Stock past a shop's last stuff entry, with and without an origin.
  *shop_stock_entry(1, 45) = {3, 0, 7, 2};
  *shop_stock_entry(0, 0) = {-1, -1, 0, 0};
  *shop_stock_entry(2, 49) = {1, 1, 3, -1};
  NPCInstances& npcs = npc_instances();
  npcs[0].id = 3;
  npcs[0].x = 140;
  npcs[0].y = 60;
  npcs[0].d = 2;
  npcs[299].id = 1;
  npcs[299].x = -7;
  npcs[299].suspend_move = true;
  npcs[299].extra = {0, 9, 0};

  std::vector<HeroState> heroes;
  for (int slot = 0; slot <= kLastPartySlot; ++slot) heroes.push_back(party()[slot]);
  std::vector<InventorySlot> bag;
  for (int j = 0; j <= kLastInventorySlot; ++j) bag.push_back(inventory()[j]);
  std::vector<ShopStockEntry> stock;
  for (int shop = 0; shop <= 2; ++shop)
    for (int j = 0; j < kShopStockSlots; ++j) stock.push_back(*shop_stock_entry(shop, j));
  const NPCInstances saved_npcs = npcs;

  // The maps reader finds the map in the state section.
  SetChildInteger(SetChildNull(root, "state"), "current_map", 1);
  write_sections(root);
  reset_world();
  current_map() = 0;
  read_sections(root);

  for (int slot = 0; slot <= kLastPartySlot; ++slot)
    partytest::expect_same_hero(party()[slot], heroes[std::size_t(slot)], slot);
  EXPECT_EQ(gen()[85], 11);
  for (int j = 0; j <= kLastInventorySlot; ++j) {
    SCOPED_TRACE("inventory slot " + std::to_string(j));
    EXPECT_EQ(inventory()[j].used, bag[std::size_t(j)].used);
    if (!bag[std::size_t(j)].used) continue;
    EXPECT_EQ(inventory()[j].id, bag[std::size_t(j)].id);
    EXPECT_EQ(inventory()[j].num, bag[std::size_t(j)].num);
  }
  EXPECT_EQ(inventory()[0].text, "Potion  \x01 5");
  EXPECT_EQ(inventory()[1].text, std::string(11, ' '));
  std::size_t k = 0;
  for (int shop = 0; shop <= 2; ++shop)
    for (int j = 0; j < kShopStockSlots; ++j, ++k)
      EXPECT_EQ(*shop_stock_entry(shop, j), stock[k]) << "shop " << shop << " index " << j;
  for (int i = 0; i < kMapNPCInstances; ++i) {
    SCOPED_TRACE("npc " + std::to_string(i));
    const NPCInstance& a = npc_instances()[std::size_t(i)];
    const NPCInstance& b = saved_npcs[std::size_t(i)];
    // Hidden or shown is the tags' business, not the document's.
    EXPECT_EQ(std::abs(a.id), b.id);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.extra, b.extra);
    EXPECT_EQ(a.suspend_move, b.suspend_move);
  }

  DocPtr again(CreateDocument());
  ReloadNode* root2 = CREATENODE(again.get(), "rsav");
  SETROOTNODE(again.get(), root2);
  SetChildInteger(SetChildNull(root2, "state"), "current_map", 1);
  current_map() = 1;
  write_sections(root2);
  EXPECT_TRUE(EXT::CompareNodes(root, root2, true, true));
}

// Through the whole document's writer and reader, as a slot saves and
// loads it: the sections sit among the others and come back the same.
TEST_F(Sections, TheWholeDocumentCarriesTheSectionsThere) {
  current_map() = 1;
  addhero(1, 0, 2, false, false);
  addhero(0, 4, 1, false, false);
  party()[0].level_mp.fill(0);
  party()[0].stats.cur[5] = party()[0].stats.max[5] = party()[0].stats.base[5] = 0;
  party()[4].locked = -1;
  inventory()[2] = InventorySlot{true, 2, 7, {}};
  *shop_stock_entry(2, 30) = {4, 0, 2, 3};
  npc_instances()[8].id = 1;
  npc_instances()[8].x = 100;
  std::vector<HeroState> heroes;
  for (int slot = 0; slot <= kLastPartySlot; ++slot) heroes.push_back(party()[slot]);
  gamestate_to_reload(root);
  reset_world();
  current_map() = 0;
  gamestate_from_reload(root);
  EXPECT_EQ(current_map(), 1);
  for (int slot = 0; slot <= kLastPartySlot; ++slot)
    partytest::expect_same_hero(party()[slot], heroes[std::size_t(slot)], slot);
  EXPECT_TRUE(inventory()[2].used);
  EXPECT_EQ(inventory()[2].num, 7);
  EXPECT_EQ(*shop_stock_entry(2, 30), (ShopStockEntry{4, 0, 2, 3}));
  EXPECT_EQ(npc_instances()[8].x, 100);
  EXPECT_EQ(reported("couldn't find saved data"), 0);
  DocPtr again(CreateDocument());
  ReloadNode* root2 = CREATENODE(again.get(), "rsav");
  SETROOTNODE(again.get(), root2);
  gamestate_to_reload(root2);
  EXPECT_TRUE(EXT::CompareNodes(root, root2, true, true));
}

// What the writer puts in the document, checked by path: every stat and
// level-MP counter, NPC positions relative to the map's save offset, and
// the stock of index 45.
TEST_F(Sections, TheWriterKeepsWhatAReaderCouldNotRebuild) {
  current_map() = 1;
  addhero(0, 2, 0, false, false);
  party()[2].stats.cur[5] = party()[2].stats.max[5] = party()[2].stats.base[5] = 0;
  npc_instances()[4].id = 2;
  npc_instances()[4].x = 60;
  npc_instances()[4].y = 20;
  *shop_stock_entry(1, 45) = {3, 0, 7, 2};
  write_sections(root);
  auto at = [&](const std::string& path) { return EXT::NodeByPath(root, path, false); };
  ASSERT_NE(at("/party/slot[2]/stats/stat[5]/cur"), nullptr);
  EXPECT_EQ(NodeInteger(at("/party/slot[2]/stats/stat[5]/max")), 0);
  EXPECT_EQ(ChildNodeCount(at("/party/slot[2]/stats")), 12);
  EXPECT_EQ(ChildNodeCount(at("/party/slot[2]/level_mp")), 8);
  EXPECT_EQ(NodeInteger(at("/party/slot[2]/level_mp/lev[0]/val")), 1);
  ASSERT_NE(at("/party/slot[2]/level_mp/lev[7]/val"), nullptr);
  EXPECT_EQ(NodeInteger(at("/party/slot[2]/level_mp/lev[7]/val")), 0);
  // An empty slot has no id, portrait nor elements.
  EXPECT_EQ(at("/party/slot[3]/id"), nullptr);
  EXPECT_EQ(at("/party/slot[3]/portrait"), nullptr);
  EXPECT_NE(at("/party/slot[3]/stats"), nullptr);
  // The portrait is the definition's: neither value is written.
  EXPECT_EQ(ChildNodeCount(at("/party/slot[2]/portrait")), 0);
  EXPECT_EQ(NodeInteger(at("/maps/map[1]/npcs/npc[4]/x")), 60 - 2 * 20);
  EXPECT_EQ(NodeInteger(at("/maps/map[1]/npcs/npc[4]/y")), 20 - 1 * 20);
  EXPECT_EQ(NodeInteger(at("/shops/shop[1]/slots/slot[45]/stock")), 3);
  EXPECT_EQ(NodeInteger(at("/shops/shop[1]/slots/slot[45]/orig_id")), 7);
  EXPECT_EQ(ChildNodeCount(at("/shops")), 3);
}

TEST_F(Sections, AHighestShopPastSixteenBitsWritesTheShopsAWordCanName) {
  const testkit::LimitedRun run = testkit::run_limited_checks([&] {
    gen()[97] = std::numeric_limits<std::int32_t>::max();
    dim_shop_stock_for_game();
    *shop_stock_entry(32767, 49) = {2, -1, 0, 0};
    gamestate_shops_to_reload(root);
    EXPECT_EQ(ChildNodeCount(ChildByName(root, "shops")), 32768);
    EXPECT_EQ(NodeInteger(EXT::NodeByPath(root, "/shops/shop[32767]/slots/slot[49]/stock", false)), 2);
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

struct ReportCase {
  const char* what;
  const char* tree;
  const char* message;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.what; }

class SectionReports : public Sections, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(SectionReports, ABadNodeIsReportedAndTheLoadGoesOn) {
  const ReportCase& c = GetParam();
  // A good slot after the bad part shows that reading went on.
  load_tree(std::string(c.tree) + "  party\n    slot 3\n      id 2\n      name \"After\"\n");
  EXPECT_GE(reported(std::string("Save slot -1: ") + c.message), 1)
      << c.what << "\n" << testing::PrintToString(world.sink.texts());
  EXPECT_EQ(party()[3].name, "After") << c.what;
}

const ReportCase kReportCases[] = {
    {"party slot 41", "rsav\n  party\n    slot 41\n      name \"x\"\n", "invalid hero party slot 41"},
    {"party slot -1", "rsav\n  party\n    slot -1\n", "invalid hero party slot -1"},
    {"spell list 4", "rsav\n  party\n    slot 0\n      id 1\n      spell_lists\n        list 4\n",
     "invalid spell list id 4"},
    {"list 2 saying 3",
     "rsav\n  party\n    slot 0\n      id 1\n      spell_lists\n        list 2\n          spells 3\n",
     "spell list id mismatch 2<>3"},
    {"list without spells", "rsav\n  party\n    slot 0\n      spell_lists\n        list 1\n",
     "savegame:739, in gamestate_spelllist_from_reload: Expected node parent:/spells missing"},
    {"spell entry 24",
     "rsav\n  party\n    slot 0\n      spell_lists\n        list 0\n          spells 0\n            spell 24\n",
     "invalid spell list slot 24"},
    {"equip 5", "rsav\n  party\n    slot 0\n      id 0\n      equipment\n        equip 5\n          item 1\n",
     "invalid equip slot 5"},
    {"equipped item 70000",
     "rsav\n  party\n    slot 0\n      id 0\n      equipment\n        equip 1\n          item 70000\n",
     "invalid equip item 70000"},
    {"hero 9999", "rsav\n  party\n    slot 0\n      id 9999\n", "invalid hero id 9999"},
    {"stat 12", "rsav\n  party\n    slot 0\n      stats\n        stat 12\n", "invalid stat id 12"},
    {"hand frame 2", "rsav\n  party\n    slot 0\n      hand\n        frame 2\n",
     "Invalid hand position frame num 2"},
    {"level mp 8", "rsav\n  party\n    slot 0\n      level_mp\n        lev 8\n          val 1\n",
     "invalid level mp slot 8"},
    {"unknown slot child", "rsav\n  party\n    slot 0\n      bogus 1\n",
     "savegame:721, in gamestate_party_from_reload: unexpected node slot:/bogus"},
    {"unknown party child", "rsav\n  party\n    hero 0\n",
     "savegame:734, in gamestate_party_from_reload: unexpected node node:/hero"},
    {"unknown in_battle child", "rsav\n  party\n    slot 0\n      in_battle\n        pix 1\n",
     "savegame:640, in gamestate_party_from_reload: unexpected node _ch2://pix"},
    {"unknown equipment child", "rsav\n  party\n    slot 0\n      equipment\n        item 1\n",
     "savegame:719, in gamestate_party_from_reload: unexpected node _ch2://item"},
    {"a slot without its parts", "rsav\n  party\n    slot 0\n      id 0\n",
     "savegame:697, in gamestate_party_from_reload: Did not see expected node slot:/level_mp"},
    {"inventory item 70000", "rsav\n  inventory\n    slots\n      slot 1\n        item 70000\n        num 1\n",
     "invalid inventory item 70000"},
    {"inventory slot past the last", "rsav\n  inventory\n    size 11\n    slots\n      slot 12\n",
     "invalid inventory slot id 12"},
    {"inventory slot without num", "rsav\n  inventory\n    slots\n      slot 0\n        item 1\n",
     "savegame:775, in gamestate_inventory_from_reload: Expected node n:/num missing"},
    {"inventory without slots", "rsav\n  inventory\n    size 2\n",
     "savegame:767, in gamestate_inventory_from_reload: Expected node node:/slots missing"},
    {"shop 3 of 0-2", "rsav\n  shops\n    shop 3\n", "invalid shop id 3"},
    {"stock index 50", "rsav\n  shops\n    shop 1\n      slots\n        slot 50\n          stock 2\n",
     "invalid shop 1 stuff slot 50"},
    {"shop without slots", "rsav\n  shops\n    shop 1\n",
     "savegame:797, in gamestate_shops_from_reload: Expected node n:/slots missing"},
    {"npc 300", "rsav\n  maps\n    map 0\n      npcs\n        npc 300\n          id 1\n",
     "invalid npc instance 300"},
    {"unknown npcs child", "rsav\n  maps\n    map 0\n      npcs\n        hero 1\n",
     "savegame:547, in gamestate_npcs_from_reload: unexpected node node:/hero"},
    {"only another map", "rsav\n  maps\n    map 3\n      npcs\n        npc 0\n          id 1\n",
     "couldn't find saved data for current map 0"},
};

INSTANTIATE_TEST_SUITE_P(Table, SectionReports, ::testing::ValuesIn(kReportCases));

TEST_F(Sections, ObsoleteNamesAreSkippedSilently) {
  load_tree(
      "rsav\n  party\n    slot 0\n      id 0\n      rename_on_add\n      rename_on_status\n"
      "      hide_empty_lists\n      battle_menus\n        menu 1\n      wep 3\n      stats\n      in_battle\n"
      "      walkabout\n      spell_lists\n      level_mp\n      equipment\n      elements\n        weak 1\n"
      "        strong 2\n        absorb 3\n        element 2\n        element 3\n          damage f:9\n");
  EXPECT_TRUE(world.sink.empty()) << testing::PrintToString(world.sink.texts());
  // Element 2 without damage is 1.0; element 3 is past the game's three.
  EXPECT_FLOAT_EQ(party()[0].elements[2], 1.0f);
  EXPECT_FLOAT_EQ(party()[0].elements[3], 0.0f);
}

// A document written before every counter, stat and spell was saved: a
// present node holds all there is, so what it leaves out is 0 or empty,
// while a document without the node keeps what addhero gave.
TEST_F(Sections, APresentListStatsOrLevelMpHoldsAllThereIs) {
  load_tree(
      "rsav\n  party\n    slot 0\n      id 1\n      lev 2\n      stats\n        stat 0\n          cur 9\n"
      "          max 12\n          base 12\n      spell_lists\n        list 0\n          spells 0\n"
      "            spell 5\n              attack 30\n      level_mp\n        lev 1\n          val 4\n"
      "    slot 1\n      id 1\n      lev 2\n");
  const HeroState& h = party()[0];
  EXPECT_EQ(h.stats.cur[0], 9);
  EXPECT_EQ(h.stats.max[0], 12);
  EXPECT_EQ(h.stats.cur[5], 0);
  EXPECT_EQ(h.stats.max[5], 0);
  EXPECT_EQ(h.stats.base[5], 0);
  // Attack 5 (stored 6) was learnt at level 0: forgotten, it stays so.
  EXPECT_EQ(h.spell_lists[0][0], 0);
  EXPECT_EQ(h.spell_lists[0][5], 31);
  EXPECT_EQ(h.level_mp, (std::array<std::int32_t, 8>{0, 4, 0, 0, 0, 0, 0, 0}));
  // Slot 1 holds none of the three: addhero's values stand.
  const HeroState& g = party()[1];
  EXPECT_EQ(g.stats.max[5], 4);
  EXPECT_EQ(g.stats.base[5], 4);
  EXPECT_EQ(g.spell_lists[0][0], 6);
  EXPECT_EQ(g.spell_lists[0][3], 8);
  std::array<std::int32_t, 8> lmp{};
  distribute_level_mp(lmp, 2);
  EXPECT_EQ(g.level_mp, lmp);
}

TEST_F(Sections, AHeroOrItemTheGameLacksIsNotTaken) {
  load_tree(
      "rsav\n  party\n    slot 0\n      id 9999\n      name \"Ghost\"\n    slot 1\n      id 2\n"
      "      def_wep 70001\n      equipment\n        equip 0\n          item 70000\n        equip 1\n"
      "          item 10\n  inventory\n    slots\n      slot 0\n        item 70000\n        num 3\n"
      "      slot 1\n        item -1\n        num 3\n");
  // Not hero 0 in its place, as adding a hero the game lacks would give.
  EXPECT_EQ(party()[0].id, -1);
  // The refused weapon leaves the slot to hero 2's own default weapon.
  EXPECT_EQ(party()[1].def_wep, 3);
  EXPECT_EQ(party()[1].equipment, (std::array<std::int32_t, 5>{2, 10, -1, -1, -1}));
  EXPECT_FALSE(inventory()[0].used);
  EXPECT_FALSE(inventory()[1].used);
  EXPECT_EQ(reported("invalid default weapon 70001"), 1);
}

TEST_F(Sections, ASlotNamedTwiceLeavesOneHeroAndOneWalkabout) {
  load_tree("rsav\n  party\n    slot 0\n      id 1\n    slot 0\n      id 2\n      name \"Second\"\n");
  EXPECT_EQ(party()[0].id, 2);
  EXPECT_EQ(party()[0].name, "Second");
  EXPECT_EQ(game_slices().HeroLayer->NumChildren, 1);
}

TEST_F(Sections, AStatWithoutBaseIsRebuiltFromTheEquipment) {
  // Item 4 gives 3 HP: base HP is max HP less 3, once the slot is read.
  load_tree(
      "rsav\n  party\n    slot 0\n      id 0\n      stats\n        stat 0\n          cur 20\n"
      "          max 20\n        stat 5\n          cur 1\n          max 2\n          base 1\n"
      "      equipment\n        equip 2\n          item 4\n");
  EXPECT_EQ(party()[0].stats.base[0], 17);
  EXPECT_EQ(party()[0].stats.base[5], 2);
}

// An empty weapon slot is not written; it reads as the saved default
// weapon, which is what equipping leaves in an emptied weapon slot.
TEST_F(Sections, AnEmptyWeaponSlotReadsAsTheDefaultWeapon) {
  load_tree(
      "rsav\n  party\n    slot 0\n      id 2\n      def_wep 6\n      equipment\n        equip 1\n"
      "          item 4\n    slot 1\n      id 2\n      def_wep 0\n      equipment\n"
      "    slot 2\n      id 2\n      equipment\n        equip 2\n");
  EXPECT_EQ(party()[0].equipment, (std::array<std::int32_t, 5>{5, 4, -1, -1, -1}));
  EXPECT_EQ(party()[1].equipment, (std::array<std::int32_t, 5>{-1, -1, -1, -1, -1}));
  // equip 2 without item empties slot 2; def_wep not saved keeps hero 2's.
  EXPECT_EQ(party()[2].equipment, (std::array<std::int32_t, 5>{2, -1, -1, -1, -1}));
}

TEST_F(Sections, TheMapsSectionFindsTheStateWhereverItStands) {
  // state after maps, as a document of another writer may have it: the NPCs
  // are map 1's, moved by map 1's save offset (2, 1).
  load_tree(
      "rsav\n  maps\n    map 0\n      npcs\n        npc 1\n          id 0\n    map 1\n      npcs\n"
      "        npc 5\n          id 2\n          x 3\n          y 4\n  state\n    current_map 1\n");
  EXPECT_EQ(reported("couldn't find saved data"), 0);
  EXPECT_EQ(npc_instances()[1].id, 0);
  EXPECT_EQ(std::abs(npc_instances()[5].id), 3);
  EXPECT_EQ(npc_instances()[5].x, 43);
  EXPECT_EQ(npc_instances()[5].y, 24);
  // A map the game lacks is map 0, as the state section reads it.
  free_npc_instances();
  load_tree("rsav\n  state\n    current_map 57\n  maps\n    map 0\n      npcs\n        npc 2\n          id 0\n");
  EXPECT_EQ(std::abs(npc_instances()[2].id), 1);
}

TEST_F(Sections, TheWholeDocumentsReaderFindsTheMapBeforeItsState) {
  loaded = from_tree(
      "rsav\n  maps\n    map 1\n      npcs\n        npc 5\n          id 2\n          x 3\n  state\n"
      "    current_map 1\n");
  ASSERT_TRUE(loaded);
  gamestate_from_reload(DocumentRoot(loaded.get()));
  EXPECT_EQ(current_map(), 1);
  EXPECT_EQ(std::abs(npc_instances()[5].id), 3);
  EXPECT_EQ(npc_instances()[5].x, 43);
  EXPECT_EQ(reported("couldn't find saved data"), 0);
}

TEST_F(Sections, NumbersPastTheirRangeAreHeldAndNaNsTakeTheDefault) {
  loaded = from_tree(
      "rsav\n  party\n    slot 0\n      id 1\n      exp 1099511627776\n      lev_gain -1099511627776\n"
      "      exp_mult f:nan\n      stats\n        stat 3\n          cur 9223372036854775807\n"
      "      elements\n        element 0\n          damage f:nan\n        element 1\n          damage f:1e300\n"
      "  maps\n    map 0\n      npcs\n        npc 0\n          id 0\n          x 9223372036854775807\n"
      "  inventory\n    size 1099511627776\n    slots\n      slot 0\n        item 1\n        num 4294967296\n");
  ASSERT_TRUE(loaded);
  // A hostile document: read under the limits, in a child.
  const testkit::LimitedRun run = testkit::run_limited_checks([&] {
    read_in_order(DocumentRoot(loaded.get()));
    const HeroState& h = party()[0];
    EXPECT_EQ(h.exp, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(h.lev_gain, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(h.exp_mult, 0.2);
    EXPECT_EQ(h.stats.cur[3], std::numeric_limits<std::int32_t>::max());
    EXPECT_FLOAT_EQ(h.elements[0], 1.0f);
    EXPECT_TRUE(std::isfinite(h.elements[1]));
    EXPECT_EQ(npc_instances()[0].x, std::numeric_limits<std::int32_t>::max());
    // The setting repaired to 599, the last slot.
    EXPECT_EQ(gen()[85], 599);
    EXPECT_EQ(inventory()[0].num, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(inventory()[0].used);
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

TEST_F(Sections, StockIsReadByStockIndexAndWaresNotNamedKeepTheirCount) {
  *shop_stock_entry(2, 3) = {5, 0, 1, 4};
  load_tree(
      "rsav\n  shops\n    shop 1\n      slots\n        slot 45\n          stock 3\n          orig_type 1\n"
      "          orig_id 7\n          orig_stock 2\n        slot 0\n          stock -1\n");
  EXPECT_EQ(*shop_stock_entry(1, 45), (ShopStockEntry{3, 1, 7, 2}));
  EXPECT_EQ(*shop_stock_entry(1, 0), (ShopStockEntry{-1, -1, 0, 0}));
  EXPECT_EQ(*shop_stock_entry(2, 3), (ShopStockEntry{5, 0, 1, 4}));
}

}  // namespace
