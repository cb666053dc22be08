// The equipment screen's mouse: the hero name, the item list's rows, its
// wheel and its drag, over thirty weapons W0-W29 (items 4-33, one in each
// of inventory slots 0-29) beside the Stick, Sword and Helm of
// write_equipment_items. Heroes 0 and 1 stand in party slots 0 and 1; the
// screen runs on the frame script.
#include "screens/equip_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/party/equipment.h"
#include "game/party/item_record_util.h"
#include "game/party/party.h"
#include "game/state/inventory.h"
#include "game/world_test_util.h"
#include "gamedata/items.h"
#include "gamedata/session.h"
#include "menus/nav_fixture.h"
#include "screens/frame_script.h"
#include "screens/screens_floor.h"

namespace {

using framescript::MouseStep;

constexpr int kEsc = 1, kEnter = 28;
constexpr int kGiveUp = 40;
constexpr int kWeapons = 30, kFirstWeapon = 4;
// Item row r (from top) at y 28 + 8 r, from x 192; the hero's name box.
constexpr int kListX = 200;
constexpr int row_y(int r) { return 28 + 8 * r + 3; }
constexpr int kNameX = 84, kNameY = 18;

class EquipMouseTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    itemtest::write_equipment_items();
    gen()[82] = kFirstWeapon + kWeapons - 1;
    gen()[85] = 599;
    for (int n = 0; n < kWeapons; ++n) {
      std::vector<int> weapon = itemtest::item_record("W" + std::to_string(n), 1, {0, 1});
      saveitemdata(weapon, kFirstWeapon + n);
    }
    install_party_hooks();
    for (int slot : {0, 1}) {
      HeroState& h = party()[slot];
      h.id = slot;
      h.name = slot == 0 ? "Ann" : "Bob";
      h.def_wep = 1;
      h.equipment = {0, -1, -1, -1, -1};
      h.stats.base[0] = 100;
      refresh_hero_equipment_stats(slot);
    }
    install_screens_hooks();
  }
  void TearDown() override {
    reset_screens_floor_state();
    party()[0] = HeroState{};
    party()[1] = HeroState{};
    NavTest::TearDown();
  }
  // The thirty weapons, W0 in inventory slot 0 onwards.
  static void fill_weapons() {
    clear_inventory(inventory());
    for (int n = 0; n < kWeapons; ++n) {
      inventory()[n] = InventorySlot{true, kFirstWeapon + n, 1, ""};
      update_inventory_caption(n);
    }
  }
  // The screen for hero 0 with the pointer parked at the top left.
  static void run(bool allow_switch, std::vector<int> keys, std::vector<MouseStep> mouse) {
    fakeinput::dev.mouse_x = fakeinput::dev.mouse_y = 0;
    framescript::start(kGiveUp);
    framescript::keys = std::move(keys);
    framescript::mouse = std::move(mouse);
    equip_menu(0, allow_switch);
    EXPECT_LT(framescript::frames, kGiveUp);
  }
  // The weapon in a hero's weapon slot, as its number among the thirty;
  // -1 the Stick.
  static int weapon_of(int slot) {
    const int id = party()[slot].equipment[0];
    return id >= kFirstWeapon ? id - kFirstWeapon : -1;
  }
  worldtest::WorldScope world;
};

TEST_F(EquipMouseTest, TheNameStepsToTheNextHeroOnlyWhereSwitchingIsAllowed) {
  struct Case {
    bool allow_switch;
    int button;
    int equipped_slot;  // the party slot that gets W0, -1 none
  } cases[] = {{true, 1, 1}, {false, 1, 0}, {true, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.allow_switch) + " button " + std::to_string(c.button));
    fill_weapons();
    party()[0].equipment[0] = party()[1].equipment[0] = 0;
    // A click on the name (a right click there quits: it is no row), then
    // Use on the weapon slot and on W0.
    std::vector<MouseStep> mouse = {{0, kNameX, kNameY, c.button}, {1, kNameX, kNameY, 0}, {2, 0, 0, 0}};
    run(c.allow_switch, {0, 0, kEnter, kEnter, kEsc}, mouse);
    EXPECT_EQ(weapon_of(0), c.equipped_slot == 0 ? 0 : -1);
    EXPECT_EQ(weapon_of(1), c.equipped_slot == 1 ? 0 : -1);
  }
}

// A left click on "-EXIT-" leaves at once; a right one only moves the
// cursor there, and Use then leaves.
TEST_F(EquipMouseTest, ARightClickOnASlotRowOnlyMovesTheCursor) {
  constexpr int kExitRowY = 45 + 9 * 6 + 3;
  for (int button : {1, 2}) {
    SCOPED_TRACE(button);
    run(false, {0, 0, 0, 0, kEnter}, {{0, 210, kExitRowY, button}, {1, 210, kExitRowY, 0}});
    EXPECT_EQ(framescript::frames, button == 1 ? 2 : 5);
  }
}

TEST_F(EquipMouseTest, ItemRowsClicksMoveTheCursorAndOnTheCursorRowEquip) {
  struct Case {
    const char* what;
    std::vector<MouseStep> mouse;  // from frame 1, the list open
    bool use;                      // Use after the mouse, before Esc twice
    int equipped;                  // W-number; -1 the Stick
  } cases[] = {
      {"a click on another row only moves the cursor", {{1, kListX, row_y(2), 1}, {2, kListX, row_y(2), 0}}, false,
       -1},
      {"and Use then takes that row", {{1, kListX, row_y(2), 1}, {2, kListX, row_y(2), 0}}, true, 2},
      {"a second click there equips",
       {{1, kListX, row_y(2), 1}, {2, kListX, row_y(2), 0}, {3, kListX, row_y(2), 1}, {4, kListX, row_y(2), 0}},
       false, 2},
      {"a right click on a row moves the cursor", {{1, kListX, row_y(3), 2}, {2, kListX, row_y(3), 0}}, true, 3},
      // Back in the slots Use opens the list again on its first row.
      {"a left click outside the list goes back to the slots", {{1, 100, 100, 1}, {2, 100, 100, 0}}, true, -1},
      {"a right click in the list's box on no row too", {{1, 189, 100, 2}, {2, 189, 100, 0}}, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill_weapons();
    party()[0].equipment[0] = 0;
    // Use opens the weapon slot's list.
    run(false, {kEnter, 0, 0, 0, 0, 0, c.use ? kEnter : 0, kEsc, kEsc}, c.mouse);
    EXPECT_EQ(weapon_of(0), c.equipped);
  }
}

TEST_F(EquipMouseTest, TheWheelOverTheListScrollsFourRowsANotch) {
  struct Case {
    int x, y, notches;
    int equipped;  // W-number Use equips after the wheel
  } cases[] = {
      {kListX, row_y(5), 1, 4},   // top 4, the cursor pulled onto it
      {kListX, row_y(5), 2, 8},
      {kListX, row_y(5), -1, 0},  // no row above the first
      {100, 100, 1, 0},           // not over the list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.notches) + " at " + std::to_string(c.x));
    fill_weapons();
    party()[0].equipment[0] = 0;
    run(false, {kEnter, 0, kEnter, kEsc}, {{1, c.x, c.y, 0, c.notches}});
    EXPECT_EQ(weapon_of(0), c.equipped);
  }
}

TEST_F(EquipMouseTest, DraggingTheListScrollsARowEveryEightPixels) {
  struct Case {
    int from, to;  // y of the drag
    int equipped;  // W-number Use equips afterwards
  } cases[] = {
      {row_y(10), row_y(10) - 24, 3},  // three rows up: top 3 pulls the cursor to 3
      {row_y(10), row_y(10) - 8, 9},   // too short for a drag: a click where it ends
      {row_y(2), row_y(2) + 24, 0},    // downwards from the top: nothing to show
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    fill_weapons();
    party()[0].equipment[0] = 0;
    framescript::start(kGiveUp);
    framescript::drag(1, kListX, c.from, c.to, 8);
    std::vector<MouseStep> mouse = framescript::mouse;
    run(false, {kEnter, 0, 0, 0, 0, 0, kEnter, kEsc, kEsc}, mouse);
    EXPECT_EQ(weapon_of(0), c.equipped);
  }
}

}  // namespace
