// The shop stock table: its extent from general word 97 and its renewal
// with every game's reset.
#include "game/state/shop_stock.h"

#include <gtest/gtest.h>

#include "game/game_floor.h"
#include "game/loop_hooks.h"
#include "game/world_test_util.h"
#include "gamedata/session.h"

namespace {

TEST(ShopStock, EachResetGivesTheGamesShopsFreshStock) {
  worldtest::WorldScope world;
  install_game_hooks();
  gen()[97] = 3;
  game_loop_hooks().reset_game_state();
  EXPECT_EQ(last_stocked_shop(), 3);
  ASSERT_NE(shop_stock_entry(3, 49), nullptr);
  EXPECT_EQ(shop_stock_entry(4, 0), nullptr);
  EXPECT_EQ(shop_stock_entry(0, 50), nullptr);
  EXPECT_EQ(shop_stock_entry(-1, 0), nullptr);
  *shop_stock_entry(2, 7) = {1, 0, 5, 2};
  // The next game must not find the last one's sold-out ware.
  gen()[97] = 2;
  game_loop_hooks().reset_game_state();
  EXPECT_EQ(last_stocked_shop(), 2);
  EXPECT_EQ(*shop_stock_entry(2, 7), ShopStockEntry{});
  EXPECT_EQ(shop_stock_entry(2, 7)->orig_type, -1);
  // No shops at all, and a word past 16 bits.
  gen()[97] = -1;
  dim_shop_stock_for_game();
  EXPECT_EQ(last_stocked_shop(), -1);
  EXPECT_EQ(shop_stock_entry(0, 0), nullptr);
  dim_shop_stock(1 << 30);
  EXPECT_EQ(last_stocked_shop(), kHighestShopLimit);
}

}  // namespace
