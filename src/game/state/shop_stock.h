// The shop stock table: for every shop and stock index, how much of the
// ware is left and the stuff definition it was counted for, kept across
// visits and in save games.
#pragma once

#include <cstdint>

constexpr std::int32_t kShopStockSlots = 50;  // stock indices 0-49 a shop
// General word 97 (the highest shop) is 16-bit in the game's data.
constexpr std::int32_t kHighestShopLimit = 32767;

struct ShopStockEntry {
  std::int32_t stock = 0;        // left + 1; 0 not yet counted, 1 sold out, -1 unlimited
  std::int32_t orig_type = -1;   // 0 item, 1 hero; -1 never counted
  std::int32_t orig_id = 0;
  std::int32_t orig_stock = 0;
  bool operator==(const ShopStockEntry&) const = default;
};

// Shops 0 to last_shop (none below 0), every entry as a new game has it.
void dim_shop_stock(std::int32_t last_shop);
// dim_shop_stock with general word 97, the game's highest shop number.
void dim_shop_stock_for_game();
// The highest shop the table covers; -1 when it covers none.
std::int32_t last_stocked_shop();
// Null outside the table.
ShopStockEntry* shop_stock_entry(std::int32_t shop, std::int32_t index);

void reset_shop_stock_state();
