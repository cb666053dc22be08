// The equipment screen over the four items of write_equipment_items, the
// Stick the hero's default weapon. Hero 0 stands in party slot 0; the
// screen is driven by keys tapped frame by frame on the fake backend.
#include "screens/equip_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bitarray.h"
#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "game/party/equipment.h"
#include "game/party/party.h"
#include "game/state/inventory.h"
#include "game/world_test_util.h"
#include "game/party/item_record_util.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/text_input.h"
#include "menus/nav_fixture.h"
#include "screens/equip_lists.h"
#include "screens/frame_script.h"
#include "screens/screens_floor.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

namespace {

using framescript::Click;

constexpr int kEsc = 1, kEnter = 28, kUpKey = 72, kDownKey = 80;
// A menu that ignores every scripted key is ended this many frames on.
constexpr int kGiveUp = 40;
std::vector<int>& g_keys = framescript::keys;
std::vector<Click>& g_clicks = framescript::clicks;
int& g_frames = framescript::frames;

constexpr int kAttack = 2, kSpeed = 4;

using itemtest::item_record;
using itemtest::kItemWords;

class EquipMenuTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    itemtest::write_equipment_items();
    gen()[85] = 599;
    install_party_hooks();
    clear_inventory(inventory());
    HeroState& h = party()[0];
    h.id = 0;
    h.name = "Tester";
    h.def_wep = 1;
    h.equipment = {0, -1, -1, -1, -1};
    h.stats.base[0] = 100;
    h.stats.base[kAttack] = 7;
    h.stats.base[kSpeed] = 10;
    refresh_hero_equipment_stats(0);
    install_screens_hooks();
    framescript::start(kGiveUp);
  }
  void TearDown() override {
    reset_screens_floor_state();
    party()[0] = HeroState{};
    NavTest::TearDown();
  }
  static void run(std::vector<int> keys) {
    g_keys = std::move(keys);
    g_frames = 0;
    menu_screen_hooks().equip_menu(0, true);
    EXPECT_LT(g_frames, kGiveUp);
  }
  // A screen on slot k of hero 0, in item mode on row pt when pt >= 0.
  static void open(EquipScreen& s, int k, int pt = -1) {
    s.hero = 0;
    s.slot = k;
    read_equip_texts(s);
    rebuild_equip_screen(s);
    if (pt >= 0) {
      s.mode = 1;
      s.items.pt = pt;
      s.items.last = int(s.lists[std::size_t(k)].size());
      compute_equip_preview(s);
      refresh_equip_info(s);
    }
  }
  static EquipStatRow row_of(const std::vector<EquipStatRow>& rows, int stat) {
    for (const EquipStatRow& r : rows)
      if (r.stat == stat) return r;
    ADD_FAILURE() << "stat " << stat << " not shown";
    return EquipStatRow{};
  }
  static const std::array<std::int32_t, 5>& slots() { return party()[0].equipment; }
  worldtest::WorldScope world;
};

TEST_F(EquipMenuTest, ListsTakeTheItemsTheSlotAndTheHeroAllow) {
  getitem(2, 1);  // slot 0
  getitem(3, 1);  // slot 1: not for hero 0
  getitem(1, 1);  // slot 2
  EquipScreen s;
  open(s, 0);
  EXPECT_EQ(s.lists[0], (std::vector<std::int32_t>{2}));
  EXPECT_EQ(s.lists[1], (std::vector<std::int32_t>{0}));
  EXPECT_TRUE(s.lists[4].empty());
  EXPECT_EQ(s.rows[0], "Stick   ");
  EXPECT_EQ(s.rows[1], "        ");
  EXPECT_EQ(s.rows[kEquipRemoveRow], "-REMOVE-");
  EXPECT_EQ(s.rows[kEquipExitRow], "-EXIT-  ");
  EXPECT_EQ(s.slot_names[0], "Weapon");
  EXPECT_EQ(s.slot_names[3], "Armor3");
  // The weapon slot's extra row is the default weapon, padded to 11; an
  // armour slot's is "Nothing" and no item.
  EXPECT_EQ(equip_item_row_caption(s, 1), "Stick      ");
  EXPECT_EQ(equip_row_item(s, 1), 0);
  EXPECT_EQ(equip_row_item(s, 0), 1);
  EXPECT_EQ(equip_row_item(s, 2), -1);
  s.slot = 1;
  EXPECT_EQ(equip_item_row_caption(s, 1), "Nothing    ");
  EXPECT_EQ(equip_row_item(s, 1), -1);
  // Slot 4: an empty list and nothing in it cannot be entered.
  EXPECT_TRUE(equip_slot_enterable(s, 0));
  EXPECT_TRUE(equip_slot_enterable(s, 1));
  EXPECT_FALSE(equip_slot_enterable(s, 4));
  party()[0].equipment[4] = 3;
  EXPECT_TRUE(equip_slot_enterable(s, 4));
}

// A default weapon number from a save may be anything: 0 or less names
// no weapon (the extra row is "Nothing" and no item), never an item below.
TEST_F(EquipMenuTest, TheWeaponRowOfAnyStoredDefault) {
  struct Case {
    int def_wep;
    const char* caption;
    int item;
  } cases[] = {
      {1, "Stick      ", 0}, {0, "Nothing    ", -1}, {-5, "Nothing    ", -1}, {INT32_MIN, "Nothing    ", -1},
  };
  for (const Case& c : cases) {
    party()[0].def_wep = c.def_wep;
    party()[0].equipment[0] = -1;
    EquipScreen s;
    open(s, 0, 0);
    EXPECT_EQ(equip_item_row_caption(s, 0), c.caption) << c.def_wep;
    EXPECT_EQ(equip_row_item(s, 0), c.item) << c.def_wep;
    compute_equip_preview(s);
    EXPECT_EQ(equip_stat_rows(s).empty(), false) << c.def_wep;
  }
}

TEST_F(EquipMenuTest, ThePreviewShowsDeltasColoursAndTheCap) {
  getitem(1, 1);
  equip_hero_slot(1, 0, 0);  // the Sword in: attack 17, speed 8
  getitem(1, 1);
  struct Case {
    const char* what;
    int pt;       // the item row: 0 a Sword, 1 the extra row (Stick)
    int cap;      // attack's cap, 0 none
    int base;     // attack of the hero's own
    int value;    // shown
    std::string label_end;
    int ui;       // without the flash phase
  } cases[] = {
      {"the default weapon on the extra row", 1, 0, 7, 12, "-5", 2},
      {"the same item", 0, 0, 7, 17, "", 1},
      {"capped without delta", 0, 15, 7, 15, "", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gen()[65 + kAttack] = c.cap;
    party()[0].stats.base[kAttack] = c.base;
    EquipScreen s;
    open(s, 0, c.pt);
    const EquipStatRow r = row_of(equip_stat_rows(s), kAttack);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.label.substr(r.label.size() - c.label_end.size()), c.label_end);
    EXPECT_EQ(r.ui, c.ui + (c.ui == 1 || c.ui == 2 ? 0 : s.tog));
  }
  // From the Stick (+5) to the Sword (+10): "+5" in UI 3; capped at 100
  // with 98 before, the value is the cap and the "+5" is in UI 5.
  gen()[65 + kAttack] = 0;
  unequip_hero_slot(0, 0, true, false);
  party()[0].stats.base[kAttack] = 93;
  EquipScreen s;
  s.tog = 1;
  open(s, 0, 0);
  EXPECT_EQ(s.info, "");
  const EquipStatRow plain = row_of(equip_stat_rows(s), kAttack);
  EXPECT_EQ(plain.value, 103);
  EXPECT_EQ(plain.label.substr(plain.label.size() - 2), "+5");
  EXPECT_EQ(plain.ui, 3 + 1);
  const EquipStatRow speed = row_of(equip_stat_rows(s), kSpeed);
  EXPECT_EQ(speed.label.substr(speed.label.size() - 2), "-2");
  EXPECT_EQ(speed.ui, 2);
  gen()[65 + kAttack] = 100;
  const EquipStatRow capped = row_of(equip_stat_rows(s), kAttack);
  EXPECT_EQ(capped.value, 100);
  const std::string marked = key_name_markup("+5", uilook_at(5));
  ASSERT_GE(capped.label.size(), marked.size());
  EXPECT_EQ(capped.label.substr(capped.label.size() - marked.size()), marked);
  EXPECT_EQ(capped.ui, 5 + 1);
  // Below zero only while "Cap minimum stats at zero" is off.
  party()[0].stats.base[kSpeed] = 1;
  EXPECT_EQ(row_of(equip_stat_rows(s), kSpeed).value, -1);
  setbit(gen(), 177, 43 - 16, 1);
  EXPECT_EQ(row_of(equip_stat_rows(s), kSpeed).value, 0);
  setbit(gen(), 177, 43 - 16, 0);
  // Slot mode shows the max stats, no deltas.
  s.mode = 0;
  const EquipStatRow shown = row_of(equip_stat_rows(s), kAttack);
  EXPECT_EQ(shown.value, party()[0].stats.max[kAttack]);
  EXPECT_EQ(shown.ui, 1);
}

// Five items at a record word's ends, one a slot: the preview sums them in
// 64 bits and shows the max the hero gets once the item is on.
TEST_F(EquipMenuTest, FiveTopBonusesPreviewWhatTheMaxBecomes) {
  constexpr int kBonus = 54;
  gen()[82] = 8;
  for (int k = 0; k < 5; ++k) {
    std::vector<int> big = item_record("Big", 1 << k, {0});
    big[kBonus + 0] = 32767;
    big[kBonus + kAttack] = -32768;
    saveitemdata(big, 4 + k);
  }
  HeroState& h = party()[0];
  h.equipment = {0, 5, 6, 7, 8};
  h.stats.base[0] = INT32_MAX - 100000;
  h.stats.base[kAttack] = INT32_MIN + 100000;
  refresh_hero_equipment_stats(0);
  getitem(4, 1);
  EquipScreen s;
  open(s, 0, 0);
  struct Case {
    int stat;
    std::int64_t value;
    std::string delta;
  } cases[] = {{0, INT32_MAX, "+32767"}, {kAttack, INT32_MIN, "-32773"}};
  for (const Case& c : cases) {
    const EquipStatRow r = row_of(equip_stat_rows(s), c.stat);
    EXPECT_EQ(r.value, c.value) << c.stat;
    EXPECT_EQ(r.label.substr(r.label.size() - c.delta.size()), c.delta) << c.stat;
  }
  EXPECT_TRUE(equip_choose_item(s));
  for (const Case& c : cases) EXPECT_EQ(h.stats.max[std::size_t(c.stat)], c.value) << c.stat;
}

TEST_F(EquipMenuTest, HiddenStatsAreLeftOutAndTheRowsCloseUp) {
  using namespace RELOAD;
  DocPtr doc(CreateDocument());
  EquipScreen s;
  open(s, 0, 0);
  ReloadNode* root = CREATENODE(doc.get(), "hero");
  SETROOTNODE(doc.get(), root);
  s.definition.node = root;
  EXT::NodeByPath(root, "/stat_options/stat[1]/hide", true);
  EXT::NodeByPath(root, "/stat_options/stat[3]/hide", true);
  std::vector<int> shown;
  for (const EquipStatRow& r : equip_stat_rows(s)) shown.push_back(r.stat);
  EXPECT_EQ(shown, (std::vector<int>{0, 2, 4, 5, 6, 7, 8, 9, 10, 11}));
  s.definition.node = nullptr;
}

TEST_F(EquipMenuTest, RemoveIntoAFullInventoryKeepsTheItem) {
  gen()[85] = 2;  // three slots
  getitem(1, 1);
  equip_hero_slot(1, 0, 0);
  getitem(2, 1);
  equip_hero_slot(2, 0, 1);
  getitem(2, 30);
  EquipScreen s;
  open(s, kEquipRemoveRow);
  equip_remove_all(s);
  EXPECT_EQ(slots()[0], 1);
  EXPECT_EQ(slots()[1], 2);
  EXPECT_EQ(s.info, "No room in inventory");
  // The same from the item list's extra row.
  open(s, 0, 1);
  EXPECT_TRUE(s.lists[0].empty());
  EXPECT_FALSE(equip_choose_item(s));
  EXPECT_EQ(slots()[0], 1);
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.info, "No room in inventory");
}

TEST_F(EquipMenuTest, ASwapWithNoRoomForTheOldItemIsRefused) {
  gen()[85] = 2;
  getitem(1, 1);
  equip_hero_slot(1, 0, 0);
  getitem(1, 9);  // one stack of nine Swords: taking one frees no slot
  getitem(2, 20);
  // A second Sword over the first: its own stack takes the old one back.
  EquipScreen s;
  open(s, 0, 0);
  EXPECT_TRUE(equip_choose_item(s));
  EXPECT_EQ(inventory_item_count(1), 9);
  // The default weapon from the extra row goes back, the Sword has no room.
  gen()[82] = 4;
  std::vector<int> axe = item_record("Axe", 1, {0});
  saveitemdata(axe, 4);
  clear_inventory(inventory());
  getitem(4, 2);
  getitem(2, 20);
  open(s, 0, 0);
  EXPECT_FALSE(equip_choose_item(s));
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.info, "No room in inventory");
  EXPECT_EQ(slots()[0], 1);
  EXPECT_EQ(inventory_item_count(4), 2);
}

TEST_F(EquipMenuTest, KeysEquipAndUnequipTheWeapon) {
  getitem(1, 1);
  // Use on the weapon slot, Use on the Sword, then out.
  run({kEnter, kEnter, kEsc});
  EXPECT_EQ(slots()[0], 1);
  EXPECT_EQ(inventory_item_count(1), 0);
  EXPECT_EQ(party()[0].stats.max[kAttack], 17);
  // Use, Down to the extra row, Use: the Stick is back, never in the bag.
  run({kEnter, kDownKey, kEnter, kEsc});
  EXPECT_EQ(slots()[0], 0);
  EXPECT_EQ(inventory_item_count(1), 1);
  EXPECT_EQ(inventory_item_count(0), 0);
  // An armour slot with nothing for it stays shut; Down x 4, Use, then Up
  // to the weapon is still slot mode, so Esc leaves at once.
  run({kDownKey, kDownKey, kDownKey, kDownKey, kEnter, kEsc});
  EXPECT_EQ(g_frames, 6);
  // "-EXIT-" leaves.
  run({kUpKey, kEnter});
  EXPECT_EQ(g_frames, 2);
}

TEST_F(EquipMenuTest, ClicksMoveTheCursorThenUseTheRow) {
  getitem(2, 1);
  // Row 1 (y 54-62) is not the cursor: the cursor moves; a second click
  // uses it; a click on the item list's cursor row equips the Helm; a click
  // off the screen's rows then quits.
  g_clicks = {{0, 210, 57}, {2, 210, 57}, {4, 200, 30}, {6, 10, 190}};
  run({});
  EXPECT_EQ(slots()[1], 2);
  EXPECT_EQ(inventory_item_count(2), 0);
  EXPECT_LE(g_frames, 9);
  // A click on "-EXIT-" leaves at once.
  g_clicks = {{0, 210, 45 + 9 * 6 + 3}};
  run({});
  EXPECT_LE(g_frames, 3);
}

TEST_F(EquipMenuTest, AnEmptySlotWithNothingForItShowsOnTheEdgeColour) {
  uilook()[7] = 77;
  uilook()[8] = 78;
  getitem(2, 1);
  run({kEsc});
  ASSERT_FALSE(fakegfx::backend.presents.empty());
  const fakegfx::Presented& first = fakegfx::backend.presents.front();
  // Row 1 (the Helm may go there) on UI 7, row 4 on box style 0's edge,
  // the cursor on row 0, whose list is empty, on UI 8.
  EXPECT_EQ(first.at(206, 45 + 9 * 1 + 2), 77u);
  EXPECT_EQ(first.at(206, 45 + 9 * 4 + 2), 40u);
  EXPECT_EQ(first.at(204 + 8 * 6 + 2, 45 + 2), 78u);  // past "Stick"
}

}  // namespace
