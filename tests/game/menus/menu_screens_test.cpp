#include "game/menus/menu_screens.h"

#include <gtest/gtest.h>

// Until the floors that build the screens fill them, every slot answers
// what its callers can play on: no box to show, no hero and no save slot
// picked, no translation, nothing paid; the others do nothing.
TEST(MenuScreenHooks, EmptySlotsAnswerTheirDefaults) {
  MenuScreenHooks only_items;
  only_items.items_menu = [] { return 7; };
  for (bool filled : {false, true}) {
    if (filled) {
      set_menu_screen_hooks(only_items);
    } else {
      reset_menu_screen_hooks();
    }
    const MenuScreenHooks& h = menu_screen_hooks();
    EXPECT_EQ(h.items_menu(), filled ? 7 : 0);
    EXPECT_EQ(h.pick_hero("Whose?", true), -1);
    EXPECT_EQ(h.save_menu(), -2);
    EXPECT_EQ(h.translation("tb2"), "");
    EXPECT_FALSE(h.pay_at_inn(10));
    EXPECT_FALSE(h.save_slot_used(0));
    h.spells_menu(0);
    h.status_screen(0);
    h.equip_menu(0, true);
    h.hero_swap_menu(true);
    h.minimap(0, 0);
    h.save_game(0);
    h.getitem(1, 1);
    h.shop_menu(0);
    h.inn_screen(0);
    h.help("x");
    h.delitem(1, 1);
    h.restore_party();
    h.delete_save_slot(0);
    std::int32_t box = 9;
    bool emptied = true;
    EXPECT_FALSE(h.use_inventory_item(-1, box, emptied));
    EXPECT_EQ(box, 0);
    EXPECT_FALSE(emptied);
  }
  reset_menu_screen_hooks();
}
