// The item screen's mouse step, tick by tick on the screen's state and its
// default collections, drawn after each tick as the screen's loop draws:
// 120 inventory slots in rows of three, far more than the list shows, slot
// 0 a Herb (used up outside battle), 1 empty, 2 a Sword, 3 a Gem.
#include "screens/item_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "game/party/item_record_util.h"
#include "game/state/inventory.h"
#include "game/world_test_util.h"
#include "gamedata/items.h"
#include "gamedata/session.h"
#include "graphics/pages/pages.h"
#include "graphics/sprites/spritefiles.h"
#include "menus/nav_fixture.h"
#include "screens/frame_script.h"
#include "screens/screens_floor.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_types.h"

namespace {

enum Item { kHerb, kSword, kGem };
constexpr int kLeft = 1, kRight = 2;

class ItemMouseTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    gen()[82] = kGem;
    gen()[85] = 119;
    gen()[190] = 3;  // sorting by item number
    SETBINSIZE(binITM, itemtest::kItemWords * 2);
    std::vector<int> herb = itemtest::item_record("Herb", 0, {}), sword = itemtest::item_record("Sword", 1, {}),
                     gem = itemtest::item_record("Gem", 0, {});
    herb[51] = 6;
    herb[73] = 1;
    saveitemdata(herb, kHerb);
    saveitemdata(sword, kSword);
    saveitemdata(gem, kGem);
    GameFileHooks files = game_file_hooks();
    files.working_dir = [] { return game_session().working_folder; };
    set_game_file_hooks(files);
    clear_inventory(inventory());
    for (auto [slot, item] : {std::pair{0, kHerb}, {2, kSword}, {3, kGem}}) {
      inventory()[slot] = InventorySlot{true, item, 1, ""};
      update_inventory_caption(slot);
    }
    install_screens_hooks();
    framescript::start(0);
    tick();
  }
  void TearDown() override {
    reset_screens_floor_state();
    reset_game_file_hooks();
    NavTest::TearDown();
  }
  // One sampled tick of the screen with the pointer at (x, y), then the
  // draw that lays the tree out; false once the screen closed.
  bool step(ItemScreenState& s, XYPair at, int buttons, int wheel = 0) {
    framescript::put_mouse({0, at.x, at.y, buttons, wheel});
    tick();
    const bool open = item_screen_tick(s);
    DrawSlice(s.planks.m, vpage);
    return open;
  }
  bool click(ItemScreenState& s, Slice* target, int button = kLeft) {
    const XYPair at = middle(target);
    step(s, at, button);
    return step(s, at, 0);
  }
  static XYPair middle(Slice* sl) { return {sl->ScreenPos.x + sl->Size.x / 2, sl->ScreenPos.y + sl->Size.y / 2}; }
  static Slice* plank(ItemScreenState& s, int slot) {
    return FIND_PLANK_BY_EXTRA(s.planks, 0, slot, LookupSlice(lookup::item_itemlist, s.planks.m));
  }
  static Slice* button(ItemScreenState& s, int code) { return LookupSlice(code, s.planks.m); }
  static Slice* cursor(ItemScreenState& s) { return s.planks.cur; }
  static std::vector<int> ids(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(inventory()[i].used ? inventory()[i].id : -1);
    return out;
  }
  worldtest::WorldScope world;
};

TEST_F(ItemMouseTest, HoverAndAPressOfTheRightButtonMoveNothingButTheCursor) {
  ItemScreenState s;
  item_screen_open(s);
  step(s, middle(plank(s, 2)), 0);
  EXPECT_EQ(static_cast<Slice*>(s.hover), plank(s, 2));
  EXPECT_NE(cursor(s), plank(s, 2));
  // The right button moves the cursor as it goes down, and picks nothing up.
  step(s, middle(plank(s, 2)), kRight);
  EXPECT_EQ(cursor(s), plank(s, 2));
  step(s, middle(plank(s, 2)), 0);
  EXPECT_FALSE(s.held);
  EXPECT_EQ(ids(4), (std::vector<int>{kHerb, -1, kSword, kGem}));
}

TEST_F(ItemMouseTest, ClicksWhileAPlankIsHeldAndOnTheButtons) {
  struct Case {
    const char* what;
    int held;        // the slot picked up first, -1 none
    int target;      // a slot, or a button's lookup code
    bool open;       // the screen after the click
    std::vector<int> after;
  } cases[] = {
      {"a held item onto another slot exchanges them", 0, 2, true, {kSword, -1, kHerb, kGem}},
      {"onto an empty slot moves it there", 3, 1, true, {kHerb, kGem, kSword, -1}},
      {"onto the trash button throws it away", 3, lookup::item_trashbutton, true, {kHerb, -1, kSword, -1}},
      {"the trash button with nothing held only takes the cursor", -1, lookup::item_trashbutton, true,
       {kHerb, -1, kSword, kGem}},
      {"the sort button sorts at once", -1, lookup::item_sortbutton, true, {kHerb, kSword, kGem, -1}},
      {"and with a plank held only puts it down", 3, lookup::item_sortbutton, true, {kHerb, -1, kSword, kGem}},
      {"the exit button closes at once", -1, lookup::item_exitbutton, false, {kHerb, -1, kSword, kGem}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_inventory(inventory());
    for (auto [slot, item] : {std::pair{0, kHerb}, {2, kSword}, {3, kGem}}) {
      inventory()[slot] = InventorySlot{true, item, 1, ""};
      update_inventory_caption(slot);
    }
    ItemScreenState s;
    item_screen_open(s);
    DrawSlice(s.planks.m, vpage);
    if (c.held >= 0) {
      // A click moves the cursor, a second on the same plank picks it up.
      click(s, plank(s, c.held));
      click(s, plank(s, c.held));
      ASSERT_EQ(static_cast<Slice*>(s.held), plank(s, c.held));
    }
    Slice* target = c.target >= 0 ? plank(s, c.target) : button(s, c.target);
    EXPECT_EQ(click(s, target), c.open);
    EXPECT_EQ(ids(4), c.after);
    if (c.open) {
      EXPECT_FALSE(s.held);
    }
  }
}

TEST_F(ItemMouseTest, TheListScrollsByTheWheelAndByDragging) {
  ItemScreenState s;
  item_screen_open(s);
  DrawSlice(s.planks.m, vpage);
  Slice* scroll = FIND_PLANK_SCROLL(s.planks.m);
  ASSERT_TRUE(scroll);
  const XYPair in_list = middle(plank(s, 9));
  const int top = plank(s, 0)->ScreenPos.y;
  auto moved = [&] { return plank(s, 0)->ScreenPos.y - top; };
  // A notch down over the list: 30 pixels; back up: home; up again: no
  // further than the top.
  step(s, in_list, 0, 1);
  EXPECT_EQ(moved(), -30);
  step(s, in_list, 0, -1);
  EXPECT_EQ(moved(), 0);
  step(s, in_list, 0, -1);
  EXPECT_EQ(moved(), 0);
  // Not over the list: nothing.
  step(s, {in_list.x, scroll->ScreenPos.y + scroll->Size.y + 4}, 0, 1);
  EXPECT_EQ(moved(), 0);
  // A left drag upwards: once past 10 pixels the list follows each tick's
  // movement (the first tick of the hold counts no distance).
  Slice* before = cursor(s);
  step(s, in_list, kLeft);
  for (int dy = 6; dy <= 30; dy += 6) step(s, {in_list.x, in_list.y - dy}, kLeft);
  EXPECT_EQ(moved(), -18);
  step(s, {in_list.x, in_list.y - 30}, 0);
  EXPECT_EQ(moved(), -18);
  EXPECT_EQ(cursor(s), before) << "a drag is no click";
  // The right button drags nothing.
  step(s, in_list, kRight);
  for (int dy = 6; dy <= 30; dy += 6) step(s, {in_list.x, in_list.y + dy}, kRight);
  step(s, {in_list.x, in_list.y + 30}, 0);
  EXPECT_EQ(moved(), -18);
}

}  // namespace
