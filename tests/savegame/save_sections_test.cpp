// The party, inventory, shop and map sections of the save document, on a
// game of four heroes, eleven items, three shops and two maps whose map 1
// has a save offset of (2, 1) tiles.
#include "savegame/save_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/party/party.h"
#include "game/state/shop_stock.h"
#include "game/world_test_util.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/heroes.h"
#include "gamedata/recordfiles.h"
#include "savegame/savegame_floor.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

constexpr int kItemWords = 240;

// Hero n: level n by default (hero 3 at the party's mean), HP 10 + n and
// stat 5 at 4 at level 0; hero 1's list 0 learns attack 5 (stored 6) at
// level 0 and attack 7 (stored 8) at level 2; default weapon item n.
// Item 4 gives 3 HP; item 2 is "Potion".
struct Sections : ::testing::Test {
  void SetUp() override {
    gen()[0] = 1;
    gen()[35] = 3;
    gen()[82] = 10;
    gen()[89] = 3;
    gen()[97] = 2;
    for (int id = 0; id <= 3; ++id) {
      HeroDefinition h(id);
      h.name = "Hero " + std::to_string(id);
      h.default_level = id == 3 ? -1 : id;
      h.stats_at_zero[0] = 10 + id;
      h.stats_at_max[0] = 110 + id;
      h.stats_at_zero[5] = 4;
      h.stats_at_max[5] = 4;
      h.default_weapon = id;
      h.exp_mult = 0.2;
      h.elements = {};
      h.elements[0] = 0.5f;
      h.elements[1] = 2.0f;
      h.elements[2] = 1.0f;
      h.portrait_pic = 7;
      h.portrait_pal = 3;
      if (id == 1) {
        h.spell_lists[0][0] = {6, 1};
        h.spell_lists[0][3] = {8, 3};
      }
      save_hero_definition(h, id);
    }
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
  worldtest::WorldScope world;
  DocPtr doc;
  ReloadNode* root = nullptr;
};

void expect_same_hero(const HeroState& a, const HeroState& b, int slot) {
  SCOPED_TRACE("slot " + std::to_string(slot));
  EXPECT_EQ(a.id, b.id);
  if (a.id < 0 && b.id < 0) return;
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.locked, b.locked);
  EXPECT_EQ(a.stats.cur, b.stats.cur);
  EXPECT_EQ(a.stats.max, b.stats.max);
  EXPECT_EQ(a.stats.base, b.stats.base);
  EXPECT_EQ(a.spell_lists, b.spell_lists);
  EXPECT_EQ(a.level_mp, b.level_mp);
  EXPECT_EQ(a.equipment, b.equipment);
  EXPECT_EQ(a.lev, b.lev);
  EXPECT_EQ(a.lev_gain, b.lev_gain);
  EXPECT_EQ(a.exp, b.exp);
  EXPECT_EQ(a.exp_next, b.exp_next);
  EXPECT_EQ(a.exp_mult, b.exp_mult);
  EXPECT_EQ(a.def_wep, b.def_wep);
  EXPECT_EQ(a.in_battle.pic, b.in_battle.pic);
  EXPECT_EQ(a.in_battle.pal, b.in_battle.pal);
  EXPECT_EQ(a.walkabout.pic, b.walkabout.pic);
  EXPECT_EQ(a.walkabout.pal, b.walkabout.pal);
  EXPECT_EQ(a.portrait.pic, b.portrait.pic);
  EXPECT_EQ(a.portrait.pal, b.portrait.pal);
  EXPECT_EQ(a.elements, b.elements);
  EXPECT_EQ(a.hand[0], b.hand[0]);
  EXPECT_EQ(a.hand[1], b.hand[1]);
  EXPECT_EQ(a.hand_set_by_script, b.hand_set_by_script);
}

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

  for (int slot = 0; slot <= kLastPartySlot; ++slot) expect_same_hero(party()[slot], heroes[std::size_t(slot)], slot);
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

}  // namespace
