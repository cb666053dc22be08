/*
 * Activates single menu items through activate_menu_item and checks what follows: tags, the menu
 * stack, queued scripts and calls to other screens. The fixture replaces screen and game loop
 * hooks with stubs that write to one shared trace, so a test compares text instead of running real
 * screens. Each test builds a two-menu stack, adjusts the item on top, activates a copy of it and
 * then reads the results. Tests that loop over cases must empty the stack, and whatever else the
 * previous round touched, before building again.
 */
#include "game/menus/menu_activation.h"

#include <gtest/gtest.h>

#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/menus/menu_stack_fixture.h"
#include "game/state/tags.h"
#include "script/fibres.h"

namespace {

using Texts = std::vector<std::string>;

// Kept at namespace scope because the hook lambdas capture nothing. They read these values when
// called, so a test can still choose a result after SetUp has run.
Texts trace;
std::int32_t picked_hero = -1;
std::int32_t items_result = 0;

class Activation : public stacktest::MenuStackTest {
 protected:
  void SetUp() override {
    MenuStackTest::SetUp();
    // These globals outlive a single test, so each one starts from cleared values.
    trace.clear();
    picked_hero = -1;
    items_result = 0;
    MenuScreenHooks screens;
    screens.items_menu = [] {
      trace.push_back("items");
      return items_result;
    };
    screens.pick_hero = [](const std::string& prompt, bool skip) {
      // The suffix appears only when skip is false, so an expected "pick Whose Spells?" also
      // proves that skip was passed as true.
      trace.push_back("pick " + prompt + (skip ? "" : " (asks a lone hero)"));
      return picked_hero;
    };
    screens.spells_menu = [](std::int32_t slot) { trace.push_back("spells " + std::to_string(slot)); };
    screens.hero_swap_menu = [](bool team) { trace.push_back(team ? "team" : "order"); };
    set_menu_screen_hooks(screens);
    // Starts from the hooks already in place and replaces two, leaving the others as they were.
    GameLoopHooks h = game_loop_hooks();
    h.show_textbox = [](std::int32_t box) { trace.push_back("box " + std::to_string(box)); };
    h.load_menu = [] {
      trace.push_back("load menu");
      return 3;
    };
    set_game_loop_hooks(h);
    clear_trigger_queue();
  }
  // Menu "M" (record 3) on top of "A", holding the one item.
  MenuDefItem& item_on_top(std::int32_t type, std::int32_t subtype) {
    // "A" takes index 0 and "M" index 1 only if the stack was empty. The returned reference points
    // into M's own item, so it must not be used once M has closed.
    open_built("A");
    open_built("M", "", 3);
    append_menu_item(menu_at(1), "it", type, subtype);
    return *menu_at(1).items[0];
  }
};

TEST_F(Activation, TagsAndClosingFollowWhetherTheItemCounts) {
  struct Case {
    const char* what;
    std::int32_t type, subtype, settag, togtag;
    bool close;
    // The expected return value. A false here goes with unchanged tags and a menu that stays open,
    // even with close set: the disabled caption has settag 5, yet tag 5 stays off and M remains.
    bool counts;
    bool tag5, tag6;
    const char* stack;
  };
  const Case cases[] = {
      {"settag 5 turns it on", 2, -1, 5, 0, false, true, true, false, "A M*"},
      {"settag -5 turns it off", 2, -1, -5, 0, false, true, false, false, "A M*"},
      {"settag 1 does nothing", 2, -1, 1, 0, false, true, false, false, "A M*"},
      {"settag -1 does nothing", 2, -1, -1, 0, false, true, false, false, "A M*"},
      {"togtag flips tag 6", 2, -1, 0, 6, false, true, false, true, "A M*"},
      {"a plain caption closes and sets", 0, 0, 5, 0, true, true, true, false, "A*"},
      {"a disabled caption neither", 0, 1, 5, 0, true, false, false, false, "A M*"},
      {"an unselectable caption neither", 0, 2, 5, 0, true, false, false, false, "A M*"},
      {"music changes nothing by itself", 1, kSpecialMusic, 5, 6, true, false, false, false, "A M*"},
      {"nor sound", 1, kSpecialSound, 5, 6, true, false, false, false, "A M*"},
      {"nor margins", 1, kSpecialMargins, 5, 6, true, false, false, false, "A M*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_menu_stack();
    set_tag_or_onetime(5, 0);
    set_tag_or_onetime(6, 0);
    MenuDefItem& item = item_on_top(c.type, c.subtype);
    item.settag = c.settag;
    item.togtag = c.togtag;
    item.close_when_activated = c.close;
    // Activation can close the menu that holds the item, so a copy is passed rather than a
    // reference into that menu.
    const MenuDefItem copy = item;
    EXPECT_EQ(activate_menu_item(copy, 1), c.counts);
    EXPECT_EQ(check_tag_or_onetime(5, false), c.tag5);
    EXPECT_EQ(check_tag_or_onetime(6, false), c.tag6);
    EXPECT_EQ(stack(), c.stack);
  }
}

TEST_F(Activation, AMenuItemThatClosesOpensItsMenuInThePlaceOfItsOwn) {
  write_menus({{}, {}, {0, 0, 0, {{"x"}}}});
  MenuDefItem& item = item_on_top(kMenuItemMenu, 2);
  item.close_when_activated = true;
  const MenuDefItem copy = item;
  ASSERT_TRUE(activate_menu_item(copy, 1));
  // The new menu lands at index 1, where M was; had M stayed open, it would be at index 2.
  ASSERT_EQ(topmenu(), 1);
  EXPECT_EQ(menu_at(0).name, "A");
  EXPECT_EQ(menu_at(1).record, 2);
}

TEST_F(Activation, AScriptItemPassesItsHandleOnlyWhereGameplayGoesOn) {
  struct Case {
    bool gameplay, close;
    std::vector<std::int32_t> args;
  };
  // A leading 0 is expected when the menu closes and -1 stands for the item's handle when it
  // stays. Without gameplay the list is just the three extras.
  const Case cases[] = {
      {true, true, {0, 7, 8, 9}},
      {true, false, {-1, 7, 8, 9}},
      {false, true, {7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gameplay << c.close);
    clear_menu_stack();
    clear_trigger_queue();
    MenuDefItem& item = item_on_top(kMenuItemScript, 40);
    item.handle = 55;
    item.extra = {7, 8, 9};
    item.close_when_activated = c.close;
    menu_at(1).bits[kMenuAllowGameplay] = c.gameplay;
    const MenuDefItem copy = item;
    ASSERT_TRUE(activate_menu_item(copy, 1));
    ASSERT_EQ(queued_fibre_count(), 1);
    const ScriptFibre& fibre = queued_fibre(0);
    EXPECT_EQ(fibre.id, 40);
    EXPECT_EQ(fibre.trigger_type, "menuitem");
    EXPECT_EQ(fibre.location, "item 'it' in menu 3");
    std::vector<std::int32_t> want = c.args;
    // Swaps the -1 marker for the handle set above, so the second case expects 55, 7, 8, 9.
    if (want[0] == -1) want[0] = 55;
    // The count is asserted first because the comparison below reads just that many arguments.
    ASSERT_EQ(fibre.argument_count, std::int32_t(want.size()));
    EXPECT_EQ(std::vector<std::int32_t>(fibre.arguments.begin(), fibre.arguments.begin() + fibre.argument_count),
              want);
  }
}

TEST_F(Activation, BuiltInScreensAndWhatTheirResultsDo) {
  struct Case {
    const char* what;
    std::int32_t subtype;
    std::int32_t hero, items;
    Texts trace;
    const char* stack;
  };
  const Case cases[] = {
      {"no hero picked: no screen, the item still closes", kSpecialSpells, -1, 0, {"pick Whose Spells?"}, "A*"},
      {"a picked hero's spells", kSpecialSpells, 2, 0, {"pick Whose Spells?", "spells 2"}, "A*"},
      {"the items screen's box closes the menu", kSpecialItems, -1, 7, {"items", "box 7"}, "A*"},
      {"order", kSpecialOrder, -1, 0, {"order"}, "A*"},
      {"team", kSpecialTeam, -1, 0, {"team"}, "A*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_menu_stack();
    trace.clear();
    picked_hero = c.hero;
    items_result = c.items;
    MenuDefItem& item = item_on_top(kMenuItemSpecial, c.subtype);
    // The items case leaves the flag off, so M's closing there comes from the nonzero result 7,
    // which also shows box 7.
    item.close_when_activated = c.subtype != kSpecialItems;
    const MenuDefItem copy = item;
    EXPECT_TRUE(activate_menu_item(copy, 1));
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(stack(), c.stack);
  }
}

TEST_F(Activation, LoadIsOnlyRequested) {
  const MenuDefItem copy = item_on_top(kMenuItemSpecial, kSpecialLoad);
  ASSERT_TRUE(activate_menu_item(copy, 1));
  EXPECT_EQ(trace, (Texts{"load menu"}));
  // The stub returned 3 and the request holds 4, one higher.
  EXPECT_EQ(play_state().load_request.slot, 4);
  EXPECT_EQ(stack(), "A M*");
}

TEST_F(Activation, TheVolumeMenuTakesMenuZerosLookAndTwoItemsWithoutHandles) {
  const MenuDefItem copy = item_on_top(kMenuItemSpecial, kSpecialVolume);
  ASSERT_TRUE(activate_menu_item(copy, 1));
  // The volume menu opens above A and M, so it sits at index 2.
  ASSERT_EQ(topmenu(), 2);
  const MenuDef& menu = menu_at(2);
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0]->subtype, kSpecialMusic);
  EXPECT_EQ(menu.items[1]->subtype, kSpecialSound);
  EXPECT_EQ(menu.items[0]->handle, 0);
  EXPECT_EQ(menu.min_chars, 10);
  EXPECT_EQ(menu_state_at(2).last, 1);
}

TEST_F(Activation, ATextBoxItemShowsItsBox) {
  const MenuDefItem copy = item_on_top(kMenuItemTextbox, 4);
  ASSERT_TRUE(activate_menu_item(copy, 1));
  EXPECT_EQ(trace, (Texts{"box 4"}));
}

// The accept sound, then the prompt: Left held walks to "Yes" and quits,
// Cancel leaves.
TEST_F(Activation, QuitAsksFirst) {
  make_start_pages();
  GameLoopHooks h = game_loop_hooks();
  h.play_sound_effect = [](std::int32_t sfx) { trace.push_back("sound " + std::to_string(sfx)); };
  set_game_loop_hooks(h);
  // The stored value is one above the sound number: 4 here is traced as "sound 3".
  gen()[173] = 4;
  for (std::int32_t sc : {stacktest::kScLeft, stacktest::kScEsc}) {
    SCOPED_TRACE(sc);
    clear_menu_stack();
    trace.clear();
    // The Left round raises this flag, so it must be lowered before the Esc round expects false.
    play_state().quit_flag = false;
    const MenuDefItem copy = item_on_top(kMenuItemSpecial, kSpecialQuit);
    // The key has to be down before activation, since the prompt is answered within that call.
    // Releasing it afterwards keeps it out of the next round.
    press(sc);
    EXPECT_TRUE(activate_menu_item(copy, 1));
    release(sc);
    EXPECT_EQ(trace, (Texts{"sound 3"}));
    EXPECT_EQ(play_state().quit_flag, sc == stacktest::kScLeft);
  }
}

}  // namespace
