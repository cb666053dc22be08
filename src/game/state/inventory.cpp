/*
 * Adds, removes and counts items in the shared inventory() slots, and keeps each slot's caption in
 * step with its contents. An item may be spread over several stacks, each filled up to a limit
 * taken from the item or from the game's default. Changes to a slot are followed by
 * update_inventory_caption, which builds its text from the fields as they then stand. Counts are
 * worked out in 64 bits because saved values may be extreme. The menus reach getitem and
 * inventory_remove_item through hooks.
 */
#include "game/state/inventory.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/strings.h"
#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "gamedata/session.h"

namespace {

constexpr std::int32_t kLastItemWord = 82;
constexpr std::int32_t kDefaultStackWord = 193;
constexpr std::int32_t kCountDisplayWord = 227;
constexpr std::size_t kConsumeWord = 73;
// The game font's "times" sign.
constexpr char kTimesSign = '\x01';

}  // namespace

std::string inventory_count_caption(const InventorySlot& s) {
  const std::int32_t mode = gen()[kCountDisplayWord];
  // Mode 1 hides the count of every single item, mode 2 only where the item cannot stack. The
  // three blanks match the sign and two digits, so captions keep their width.
  if (s.num == 1 && (mode == 1 || (mode == 2 && item_stack_limit(s.id) < 2))) return "   ";
  // Right-aligned in 2; a longer count is not cut.
  const std::string n = std::to_string(s.num);
  return std::string(1, kTimesSign) + std::string(n.size() < 2 ? 2 - n.size() : 0, ' ') + n;
}

namespace {

// used has to be tested as well as id: remove_one_item and clear_inventory free a slot without
// resetting its id.
bool holds(const InventorySlot& s, std::int32_t item) { return s.used && s.id == item; }

// Room left on a stack; none on one at or above the limit. A count read
// from a save may be anything, hence 64 bits.
std::int64_t stack_room(const InventorySlot& s, std::int32_t limit) {
  // With a limit of 10, a stack of 12 has room 0, not -2, which would make room_for_items ask for
  // more space than is needed.
  return std::max<std::int64_t>(std::int64_t(limit) - s.num, 0);
}

// Fits getitem to a hook that takes two arguments and returns nothing; whether everything fitted
// is dropped.
void hook_getitem(std::int32_t item, std::int32_t count) { getitem(item, count); }

}  // namespace

bool item_discardable(std::int32_t item) {
  std::vector<int> record(std::size_t(item_array_size()), 0);
  loaditemdata(record, item);
  // A 2 in this word is the one value that forbids discarding.
  return record[kConsumeWord] != 2;
}

std::int32_t item_stack_limit(std::int32_t item) {
  ItemSummary summary;
  load_item_summary(summary, item);
  // A limit of 0 on the item means the game's default. The floor of 1 matters to getitem, which
  // would otherwise mark empty slots used while putting nothing in them.
  return std::max(summary.stack_limit != 0 ? summary.stack_limit : gen()[kDefaultStackWord], 1);
}

void update_inventory_caption(std::int32_t slot) {
  if (!inventory().holds(slot)) return;
  InventorySlot& s = inventory()[slot];
  if (!s.used) {
    s.text = std::string(11, ' ');
    return;
  }
  // Eight characters of name and at least three of count make the 11 that an empty slot fills with
  // blanks.
  s.text = pad_text(read_item_name(s.id).substr(0, 8), " ", 8, 0) + inventory_count_caption(s);
}

bool getitem(std::int32_t item, std::int32_t count, bool quiet) {
  if (count < 1) return true;
  const std::int32_t limit = item_stack_limit(item);
  const std::int32_t last = last_inventory_slot();
  std::int64_t left = count;
  // Existing stacks are topped up before an empty slot is opened, even one earlier in the list.
  // With a limit of 10, adding 15 to a stack of 7 puts 3 there, then 10 and 2 into two empty
  // slots.
  for (std::int32_t i = 0; i <= last && left > 0; ++i) {
    InventorySlot& s = inventory()[i];
    if (!holds(s, item) || s.num >= limit) continue;
    const std::int64_t added = std::min(stack_room(s, limit), left);
    s.num = std::int32_t(s.num + added);
    left -= added;
    update_inventory_caption(i);
  }
  for (std::int32_t i = 0; i <= last && left > 0; ++i) {
    InventorySlot& s = inventory()[i];
    if (s.used) continue;
    const std::int64_t added = std::min<std::int64_t>(limit, left);
    s.used = true;
    s.id = item;
    s.num = std::int32_t(added);
    left -= added;
    update_inventory_caption(i);
  }
  // What did fit stays in the inventory even when the answer is false; room_for_items can ask
  // beforehand.
  if (left == 0) return true;
  if (!quiet) log_no_room_for_item(item, std::int32_t(left));
  return false;
}

bool room_for_items(std::int32_t item, std::int32_t count) {
  const std::int32_t limit = item_stack_limit(item);
  const std::int32_t last = last_inventory_slot();
  // Counts the same room getitem would fill, without changing a slot. With a limit of 10, a stack
  // of 7 and one empty slot, 13 fit and 14 do not.
  std::int64_t left = count;
  for (std::int32_t i = 0; i <= last && left > 0; ++i) {
    const InventorySlot& s = inventory()[i];
    if (holds(s, item)) left -= stack_room(s, limit);
  }
  for (std::int32_t i = 0; i <= last && left > 0; ++i)
    if (!inventory()[i].used) left -= limit;
  return left <= 0;
}

std::int32_t inventory_item_count(std::int32_t item) {
  const std::int32_t last = last_inventory_slot();
  std::int64_t n = 0;
  for (std::int32_t i = 0; i <= last; ++i)
    if (holds(inventory()[i], item)) n += inventory()[i].num;
  return saturate_int32(n);
}

void inventory_remove_item(std::int32_t item, std::int32_t count) {
  const std::int32_t last = last_inventory_slot();
  // Takes from the lowest slots first: removing 5 from stacks of 3 and 4 empties the first and
  // leaves 2 in the second. If fewer are held, all go and the shortfall is not reported.
  for (std::int32_t i = 0; i <= last && count > 0; ++i) {
    InventorySlot& s = inventory()[i];
    if (!holds(s, item)) continue;
    if (count >= s.num) {
      // A negative count from a save must not be subtracted, as that would raise the number still
      // to remove.
      count -= std::max(s.num, 0);
      s.used = false;
      s.id = -1;
      s.num = 0;
    } else {
      s.num -= count;
      count = 0;
    }
    update_inventory_caption(i);
  }
}

bool remove_one_item(std::int32_t slot) {
  if (!inventory().holds(slot)) return false;
  InventorySlot& s = inventory()[slot];
  // A count read from a save may already be at the bottom of the range.
  s.num = saturate_int32(std::int64_t(s.num) - 1);
  const bool emptied = s.num <= 0;
  // The caption update below reads used, so the flag has to be cleared first.
  if (emptied) s.used = false;
  update_inventory_caption(slot);
  return emptied;
}

// Works on the array it is given, not on inventory(). Ids and counts stay behind, and getitem
// overwrites both when it reuses a slot.
void clear_inventory(BoundedArray<InventorySlot>& slots) {
  for (InventorySlot& s : slots.items()) {
    s.used = false;
    s.text = std::string(11, ' ');
  }
}

void log_no_room_for_item(std::int32_t item, std::int32_t count) {
  debug("Didn't have room for " + read_item_name(item) + "x" + std::to_string(count));
}

void add_money(std::int64_t amount) {
  std::int32_t& money = play_state().money;
  // The sum is clamped to the 32-bit range, so a purse at 2147483647 stays there instead of
  // wrapping to a negative amount.
  money = saturate_int32(std::int64_t(money) + amount);
}

bool valid_item(std::int32_t item) {
  return check_arg_in_range(item, 0, gen()[kLastItemWord], "item ID", nullptr, ErrorLevel::DebugAndPopup);
}

bool valid_item_slot(std::int32_t slot) {
  return check_arg_in_range(slot, 0, last_inventory_slot(), "item slot", nullptr, ErrorLevel::DebugAndPopup);
}

void install_inventory_hooks() {
  MenuScreenHooks h = menu_screen_hooks();
  const MenuScreenHooks& defaults = default_menu_screen_hooks();
  hooks::fill_if_default(h, defaults, &MenuScreenHooks::getitem, hook_getitem);
  hooks::fill_if_default(h, defaults, &MenuScreenHooks::delitem, inventory_remove_item);
  set_menu_screen_hooks(h);
}
