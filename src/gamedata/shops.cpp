/*
 * Turns the fixed-size records of one shop into a node tree. The shop's own record gives the index
 * of its last entry; each entry is then read from the stuff lump into one reused word buffer and
 * appended as a "stuff_slot" with its buy or hire part and, for items, a sell part. Several words
 * are stored shifted by one so that 0 can mean "none", and the shift is undone on the way into the
 * tree.
 */
#include "gamedata/shops.h"

#include <algorithm>
#include <vector>

#include "core/messages.h"
#include "core/records.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

constexpr int kShopWords = 20;
constexpr int kEntriesPerShop = 50;

// The item is stored plus one and the count minus one: the words 5 and 2 become item 4, count 3.
// An item word of 0 or less means no trade and adds nothing.
void add_trade(ReloadNode* parent, int item_plus_one, int count_minus_one) {
  if (item_plus_one <= 0) return;
  ReloadNode* trade = AppendChildInteger(parent, "trade", item_plus_one - 1);
  SetChildInteger(trade, "count", count_minus_one + 1);
}

}  // namespace

void load_shop_stuff(std::int32_t shop, ReloadNode* stuff_list) {
  if (!stuff_list) return;
  // Only a warning: the new slots are appended after what is already there.
  if (ChildNodeCount(stuff_list) > 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "WARNING: load_shop_stuff, stuff_list node should start empty");
  }
  if (shop < 0) return;
  std::vector<int> sho(kShopWords, 0);
  loadrecord_from_file(sho, game_lump("sho"), kShopWords, shop, true, false);
  // Past 49 the entries would be the next shop's.
  const int last = std::min(sho[16], kEntriesPerShop - 1);
  // record_last_word makes the buffer at least 42 words long, so the fixed indexes up to w[37] are
  // valid even when the game's records are shorter.
  std::vector<int> w(record_last_word(binSTF) + 1, 0);
  const std::string stuff = game_lump("stf");
  RecordRun run(stuff);
  for (int i = 0; i <= last; i++) {
    // The buffer is reused, so it is cleared to keep words of the previous entry out of this one.
    std::fill(w.begin(), w.end(), 0);
    // Every shop owns 50 consecutive records, used or not: entry 3 of shop 2 is record 103.
    loadrecord_from_file(w, stuff, GETBINSIZE(binSTF) / 2, shop * kEntriesPerShop + i, true, false);
    // The stock index is stored plus one, and 0 stands for the entry's own place: entry 3 becomes
    // 4 here and "stockidx" 3 below.
    if (w[37] == 0) w[37] = i + 1;
    ReloadNode* slot = AppendChildInteger(stuff_list, "stuff_slot", i);
    const bool hero = w[17] == 1;
    ReloadNode* buy = nullptr;
    ReloadNode* sell = nullptr;
    if (hero) {
      AppendChildInteger(slot, "hero", w[18]);
      // Word 26 has two meanings: the level for a hero, where a negative value leaves the child
      // out, and the sell type for an item.
      if (w[26] >= 0) AppendChildInteger(slot, "level", w[26]);
      buy = AppendChildNode(slot, "hire");
    } else {
      AppendChildInteger(slot, "item", w[18]);
      buy = AppendChildNode(slot, "buy");
      sell = AppendChildNode(slot, "sell");
    }
    AppendChildString(slot, "name", int_array_string(w, 0, 16));
    // Values below -1 get neither child.
    if (w[19] >= 0) {
      AppendChildInteger(slot, "stock", w[19]);
    } else if (w[19] == -1) {
      AppendChildNode(slot, "infinite");
    }
    AppendChildInteger(slot, "stockidx", w[37] - 1);
    if (buy) {
      AppendChildInteger(buy, "require_tag", w[20]);
      AppendChildInteger(buy, "set_tag", w[22]);
      AppendChildInteger(buy, "price", w[24]);
      add_trade(buy, w[25], w[30]);
      add_trade(buy, w[31], w[32]);
      add_trade(buy, w[33], w[34]);
      add_trade(buy, w[35], w[36]);
    }
    if (sell) {
      static const char* const kSellTypes[4] = {"normal", "acquire", "increment", "refuse"};
      AppendChildInteger(sell, "require_tag", w[21]);
      AppendChildInteger(sell, "set_tag", w[23]);
      add_trade(sell, w[28], w[29]);
      // A value outside 0-3 leaves "sell_type" out instead of indexing past the table.
      if (w[26] >= 0 && w[26] <= 3) AppendChildString(sell, "sell_type", kSellTypes[w[26]]);
    }
  }
}
