/*
 * Checks the stack of open menus through its free functions and the hooks other systems call.
 * Tests open built menus by name, or write menu records and open those with add_menu, then act on
 * a slot and read back slots, handles, item order and reported messages. Slot 0 is the bottom and
 * topmenu the highest open slot, -1 when nothing is open. Slots shift as menus close or come
 * forward, so whatever must follow one menu keeps its handle.
 */
#include "game/menus/menu_stack.h"

#include <gtest/gtest.h>

#include <set>

#include "game/game_screen.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/menus/menu_handles.h"
#include "game/menus/menu_stack_fixture.h"
#include "game/state/tags.h"
#include "game/world_seams.h"
#include "script/debugger.h"
#include "script/fibres.h"

namespace {

using stacktest::ItemSpec;
using stacktest::MenuSpec;
using Texts = std::vector<std::string>;

class MenuStack : public stacktest::MenuStackTest {};

TEST_F(MenuStack, BringingForwardAndClosingKeepTheOthersInOrder) {
  struct Case {
    const char* what;
    void (*act)();
    const char* after;
  };
  // The text form lists names bottom up with a star after the top one. Bringing slot 0 forward
  // shifts the others down by one, so A B C* becomes B C A*.
  const Case cases[] = {
      {"bring 0 forward", [] { bring_menu_forward(0); }, "B C A*"},
      {"bring the top forward", [] { bring_menu_forward(2); }, "A B C*"},
      {"close the middle", [] { remove_menu(1); }, "A C*"},
      {"close the bottom", [] { remove_menu(0); }, "B C*"},
      {"close the top", [] { remove_menu(2); }, "A B*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_menu_stack();
    for (const char* name : {"A", "B", "C"}) open_built(name);
    ASSERT_EQ(stack(), "A B C*");
    c.act();
    EXPECT_EQ(stack(), c.after);
  }
  remove_menu(1);
  remove_menu(0);
  EXPECT_EQ(topmenu(), -1);
  EXPECT_EQ(stack(), "");
  EXPECT_TRUE(world.sink.empty());
}

TEST_F(MenuStack, AnInvalidSlotIsReportedAndChangesNothing) {
  for (const char* name : {"A", "B", "C"}) open_built(name);
  bring_menu_forward(3);
  bring_menu_forward(-1);
  remove_menu(-1);
  remove_menu(3);
  EXPECT_EQ(stack(), "A B C*");
  EXPECT_EQ(world.reported(4, "bring_menu_forward: invalid slot 3"), 1);
  EXPECT_EQ(world.reported(4, "bring_menu_forward: invalid slot -1"), 1);
  EXPECT_TRUE(world.sink.has(ErrorLevel::BugLine, "remove_menu: invalid slot -1"));
  EXPECT_TRUE(world.sink.has(ErrorLevel::BugLine, "remove_menu: invalid slot 3"));
}

TEST_F(MenuStack, AnOpenRecordComesForwardUnlessADuplicateIsAllowed) {
  write_menus({{}, {0, 0, 0, {{"x"}, {"y"}}}, {0, 0, 0, {{"z"}}}});
  const std::int32_t first = add_menu(1);
  // Moves the cursor off 0 to mark this instance; finding 1 again in slot 1 shows that the state
  // travelled with its menu and was not built afresh.
  menu_state_at(0).pt = 1;
  const std::int32_t second = add_menu(2);
  EXPECT_EQ(add_menu(1), first);
  EXPECT_EQ(topmenu(), 1);
  EXPECT_EQ(menu_at(1).record, 1);
  EXPECT_EQ(menu_state_at(1).pt, 1);
  EXPECT_EQ(menu_at(0).handle, second);
  const std::int32_t third = add_menu(1, true);
  EXPECT_GT(third, second);
  EXPECT_EQ(topmenu(), 2);
  // Record 1 is now open in slots 1 and 2. The search by record gives the upper one, while the
  // first handle still leads to the lower.
  EXPECT_EQ(find_menu_by_record(1), 2);
  EXPECT_EQ(find_menu_by_handle(first), 1);
}

TEST_F(MenuStack, HandlesNeverRepeatInARunAlsoAcrossGames) {
  write_menus({{0, 0, 0, {{"a"}, {"b"}, {"c"}}}});
  std::set<std::int32_t> handles;
  // Counts what was handed out: one menu and three items per opening, so 4 openings make 16. A
  // repeated handle would leave the set smaller than this.
  std::int32_t given = 0;
  for (int game = 0; game < 2; ++game) {
    for (int i = 0; i < 2; ++i) {
      handles.insert(add_menu(0, true));
      ++given;
      const MenuDef& menu = menu_at(topmenu());
      ASSERT_EQ(menu.items.size(), 3u);
      // An item's handle follows the one before it.
      EXPECT_EQ(menu.items[1]->handle, menu.items[0]->handle + 1);
      EXPECT_EQ(menu.items[2]->handle, menu.items[0]->handle + 2);
      // Item handles go in negated because menus and items are counted apart, so the same number
      // in both kinds is no repeat.
      for (const MenuDefItem* item : menu.items) handles.insert(-item->handle);
      given += 3;
    }
    game_loop_hooks().reset_game();
    EXPECT_EQ(topmenu(), -1);
  }
  EXPECT_EQ(std::int32_t(handles.size()), given);
  EXPECT_EQ(handles.count(0), 0u);
}

TEST_F(MenuStack, ACancelledMenuOpensItsEscapeMenuUnlessItCannotClose) {
  std::vector<MenuSpec> menus(6);
  // The second value is the escape menu's record plus one: 5 opens record 4. Records 2 and 3 name
  // the same one, so it is their bit that keeps it from opening.
  menus[1] = {0, 5, 0, {{"a"}}};
  menus[2] = {1 << kMenuNoClose, 5, 0, {{"a"}}};
  menus[3] = {1 << kMenuNoControls, 5, 0, {{"a"}}};
  write_menus(menus);
  add_menu(1);
  press_once(stacktest::kScEsc);
  update_top_menu();
  ASSERT_EQ(topmenu(), 0);
  EXPECT_EQ(menu_at(0).record, 4);
  clear_menu_stack();
  for (std::int32_t record : {2, 3}) {
    SCOPED_TRACE(record);
    add_menu(record);
    press_once(stacktest::kScEsc);
    update_top_menu();
    ASSERT_EQ(topmenu(), 0);
    EXPECT_EQ(menu_at(0).record, record);
    clear_menu_stack();
  }
}

TEST_F(MenuStack, TheSelectionIsRememberedAndRestoredOnlyWithTheBit) {
  const std::vector<ItemSpec> items{{"a"}, {"b"}, {"c"}};
  write_menus({{1 << kMenuRememberSelection, 0, 0, items}, {0, 0, 0, items}});
  for (std::int32_t record : {0, 1}) {
    SCOPED_TRACE(record);
    add_menu(record);
    menu_state_at(0).pt = 2;
    remove_menu(0);
    // Both records store the cursor on closing; the bit decides whether add_menu reads it back, so
    // record 0 reopens at 2 and record 1 at 0.
    EXPECT_EQ(remembered_menu_pts()[record], 2);
    add_menu(record);
    EXPECT_EQ(menu_state_at(0).pt, record == 0 ? 2 : 0);
    remove_menu(0);
  }
}

TEST_F(MenuStack, AnItemWhoseTagTurnsFalseHidesAndTheCursorStays) {
  write_menus({{0, 0, 0, {{"a", 0, 0, 5, 1}, {"b"}, {"c"}}}});
  set_tag_or_onetime(5, 1);
  add_menu(0);
  menu_state_at(0).pt = 1;
  EXPECT_EQ(shown(0), (Texts{"a", "b", "c"}));
  set_tag_or_onetime(5, 0);
  game_loop_hooks().update_menu_item_visibility();
  EXPECT_EQ(shown(0), (Texts{"b", "c", "a"}));
  EXPECT_TRUE(menu_at(0).items[2]->disabled);
  // The hidden item moves to the end, so b slides from index 1 to 0 and pt has to follow it. last
  // drops to 1, the index of c.
  EXPECT_EQ(menu_at(0).items[menu_state_at(0).pt]->caption, "b");
  EXPECT_EQ(menu_state_at(0).last, 1);
}

// The after-actions of the box a closing menu advances may close that very
// menu themselves; the menu below must stay open.
TEST_F(MenuStack, AMenuItsBoxClosedClosesNoOtherMenu) {
  open_built("A");
  open_built("B");
  menu_at(1).bits[kMenuAdvanceTextbox] = true;
  static std::int32_t noted = 0;
  noted = menu_at(1).handle;
  WorldSeams seams = world_seams();
  seams.refresh_npc_visibility = [] {
    if (noted == 0) return;
    const std::int32_t handle = noted;
    // Cleared before the call, because closing the menu advances the box and so can enter this
    // hook again.
    noted = 0;
    remove_menu(find_menu_by_handle(handle));
  };
  set_world_seams(seams);
  // The hook removes B while this call is still closing it. The outer call has to notice that,
  // since taking off whatever is then on top would close A.
  remove_menu(1);
  EXPECT_EQ(stack(), "A*");
}

TEST_F(MenuStack, ClosingQueuesTheOnCloseScriptUnlessTold) {
  write_menus({{}, {}, {0, 0, 33, {{"a"}}}});
  for (bool run : {true, false}) {
    clear_trigger_queue();
    add_menu(2);
    remove_menu(0, run);
    ASSERT_EQ(queued_fibre_count(), run ? 1 : 0);
    if (!run) continue;
    EXPECT_EQ(queued_fibre(0).id, 33);
    EXPECT_EQ(queued_fibre(0).trigger_type, "menu on-close");
    EXPECT_EQ(queued_fibre(0).location, "menu 2");
  }
}

TEST_F(MenuStack, TheMainMenuRuleAndTheTopMenusBits) {
  const GameLoopHooks& h = game_loop_hooks();
  EXPECT_TRUE(h.can_open_main_menu());
  EXPECT_TRUE(h.top_menu_allows_gameplay());
  EXPECT_FALSE(h.menu_open());
  open_built("A", "", 3);
  menu_at(0).bits[kMenuSuspendPlayer] = true;
  EXPECT_TRUE(h.can_open_main_menu());
  EXPECT_FALSE(h.top_menu_allows_gameplay());
  EXPECT_TRUE(h.top_menu_suspends_player());
  EXPECT_TRUE(h.menu_open());
  open_built("B", "", 0);
  EXPECT_FALSE(h.can_open_main_menu());
  // An open menu of record 0 is what blocked the main menu, so giving B another record lifts the
  // block.
  menu_at(1).record = 5;
  menu_at(1).bits[kMenuAllowGameplay] = true;
  EXPECT_TRUE(h.can_open_main_menu());
  EXPECT_TRUE(h.top_menu_allows_gameplay());
  EXPECT_FALSE(h.top_menu_suspends_player());
  // Set on the lower menu: this bit counts even below the top, unlike the gameplay and suspend
  // bits, which are read from the top menu.
  menu_at(0).bits[kMenuPreventMainMenu] = true;
  EXPECT_FALSE(h.can_open_main_menu());
  EXPECT_TRUE(debugger_hooks().gameplay_allowed());
  remove_menu(1);
  EXPECT_FALSE(debugger_hooks().gameplay_allowed());
}

// Bottom up, each menu measured again first when its state asks for it.
TEST_F(MenuStack, TheScreenRebuildsThenDrawsEveryMenuBottomUp) {
  static Texts drawn;
  drawn.clear();
  MenuEngineHooks engine = menu_engine_hooks();
  engine.draw_menu = [](MenuDef& menu, MenuState& state, std::int32_t page) {
    drawn.push_back(menu.name + " " + std::to_string(state.last) + " page " + std::to_string(page));
  };
  set_menu_engine_hooks(engine);
  open_built("A", "ab");
  open_built("B", "c");
  // B was opened with one item, so the last of 1 drawn for it shows that this second one was
  // counted before the drawing.
  append_menu_item(menu_at(1), "d");
  menu_state_at(1).need_update = -1;
  game_screen_hooks().draw_menus(3);
  EXPECT_EQ(drawn, (Texts{"A 1 page 3", "B 1 page 3"}));
  EXPECT_EQ(menu_state_at(1).need_update, 0);
}

TEST_F(MenuStack, HandlesNameOpenMenusAndTheirItems) {
  write_menus({{0, 0, 0, {{"a"}, {"b"}}}});
  const std::int32_t menu = add_menu(0);
  const std::int32_t item = menu_at(0).items[1]->handle;
  std::int32_t slot = -2, index = -2;
  EXPECT_TRUE(menu_slot_by_handle(menu, slot));
  EXPECT_EQ(slot, 0);
  EXPECT_TRUE(menu_item_by_handle(item, slot, index));
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(menu_item_of_handle(item), menu_at(0).items[1]);
  EXPECT_EQ(world.scripterr_count(), 0);
  // An item made after the handles were given out has none: 0 names nothing.
  append_menu_item(menu_at(0), "c");
  // The last handle given is item, so item + 1 belongs to nothing, and 0 must not match the new
  // item although its handle is 0.
  for (std::int32_t bad : {0, item + 1}) {
    EXPECT_FALSE(menu_slot_by_handle(bad, slot));
    EXPECT_EQ(slot, -1);
    EXPECT_FALSE(menu_item_by_handle(bad, slot, index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(menu_item_of_handle(bad), nullptr);
    EXPECT_EQ(world.reported(5, ": Invalid menu handle " + std::to_string(bad)), 1);
    EXPECT_EQ(world.reported(5, ": invalid menu item handle " + std::to_string(bad)), 2);
  }
}

}  // namespace
