#include "menus/menus_floor.h"

#include <gtest/gtest.h>

#include "game/game_screen.h"
#include "game/menus/menu_stack_fixture.h"
#include "script/fibres.h"

namespace {

class MenusFloor : public stacktest::MenuStackTest {
 protected:
  void SetUp() override {
    MenuStackTest::SetUp();
    make_start_pages();
    install_menus_hooks();
  }
  void TearDown() override {
    reset_menus_floor_state();
    MenuStackTest::TearDown();
  }
};

// The world's menu stack driven by the engine: Down skips the hidden
// item's place, Use runs the script item, the Menu control closes, and
// the screen draws what is open.
TEST_F(MenusFloor, TheWorldsMenusNavigateActivateCloseAndDraw) {
  write_menus({{0, 0, 0, {{"a"}, {"hidden", 0, 0, 1, 1}, {"s", 4, 21}}}});
  add_menu(0);
  ASSERT_EQ(menu_state_at(0).last, 1);
  press_once(stacktest::kScDown);
  update_top_menu();
  EXPECT_EQ(menu_at(0).items[menu_state_at(0).pt]->caption, "s");
  game_screen_hooks().draw_menus(game_draw_page());
  EXPECT_GT(menu_at(0).draw_count, 0);
  press_once(stacktest::kScEnter);
  update_top_menu();
  ASSERT_EQ(queued_fibre_count(), 1);
  EXPECT_EQ(queued_fibre(0).id, 21);
  press_once(stacktest::kScEsc);
  update_top_menu();
  EXPECT_EQ(topmenu(), -1);
}

}  // namespace
