#include "game/state/inventory.h"

#include <string>

#include "core/strings.h"
#include "game/game_state.h"
#include "gamedata/items.h"
#include "gamedata/session.h"

namespace {

constexpr std::int32_t kDefaultStackWord = 193;
constexpr std::int32_t kCountDisplayWord = 227;
// The game font's "times" sign.
constexpr char kTimesSign = '\x01';

std::string count_caption(const InventorySlot& s) {
  const std::int32_t mode = gen()[kCountDisplayWord];
  if (s.num == 1 && (mode == 1 || (mode == 2 && item_stack_limit(s.id) < 2))) return "   ";
  // Right-aligned in 2; a longer count is not cut.
  const std::string n = std::to_string(s.num);
  return std::string(1, kTimesSign) + std::string(n.size() < 2 ? 2 - n.size() : 0, ' ') + n;
}

}  // namespace

std::int32_t item_stack_limit(std::int32_t item) {
  ItemSummary summary;
  load_item_summary(summary, item);
  return summary.stack_limit != 0 ? summary.stack_limit : gen()[kDefaultStackWord];
}

void update_inventory_caption(std::int32_t slot) {
  if (!inventory().holds(slot)) return;
  InventorySlot& s = inventory()[slot];
  if (!s.used) {
    s.text = std::string(11, ' ');
    return;
  }
  s.text = pad_text(read_item_name(s.id).substr(0, 8), " ", 8, 0) + count_caption(s);
}
