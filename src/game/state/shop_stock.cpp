/*
 * Keeps the stock entries in one flat vector, 50 in a row per shop; sizing it again resets every
 * entry and invalidates pointers handed out earlier.
 */
#include "game/state/shop_stock.h"

#include <algorithm>
#include <vector>

#include "gamedata/session.h"

namespace {

constexpr std::int32_t kHighestShopWord = 97;

std::vector<ShopStockEntry> g_stock;

}  // namespace

void dim_shop_stock(std::int32_t last_shop) {
  // A last shop of -1 or less gives 0 shops, an empty table.
  const std::int32_t shops = std::clamp(last_shop, -1, kHighestShopLimit) + 1;
  g_stock.assign(std::size_t(shops) * kShopStockSlots, ShopStockEntry{});
}

void dim_shop_stock_for_game() { dim_shop_stock(gen()[kHighestShopWord]); }

std::int32_t last_stocked_shop() { return std::int32_t(g_stock.size() / kShopStockSlots) - 1; }

ShopStockEntry* shop_stock_entry(std::int32_t shop, std::int32_t index) {
  if (shop < 0 || shop > last_stocked_shop() || index < 0 || index >= kShopStockSlots) return nullptr;
  // Shop 2, index 3 is element 2 * 50 + 3 = 103.
  return &g_stock[std::size_t(shop) * kShopStockSlots + std::size_t(index)];
}

void reset_shop_stock_state() { std::vector<ShopStockEntry>().swap(g_stock); }
