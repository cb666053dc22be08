/*
 * Packs the inventory's used slots together, then orders them by a key, a caption or an id. The
 * helpers reduce an item's record to small numbers, which item_use_kind and item_sort_key give for
 * a single item and sort_inventory applies to the whole list. Packing has to come first, because
 * the sort works on the unbroken run of used slots that starts at 0. The sort arranges indices,
 * and the slots themselves then move through a temporary list.
 */
#include "screens/item_screen_sort.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "core/records.h"
#include "game/game_state.h"
#include "game/party/equipment.h"
#include "gamedata/items.h"
#include "gamedata/session.h"
#include "menus/menu_nav.h"
#include "screens/screen_input.h"

namespace {

constexpr std::size_t kBattleAttackWord = 47, kTeachSpellWord = 50, kFieldAttackWord = 51, kConsumeWord = 73;
constexpr std::int32_t kGenSortMode = 190;
constexpr std::int32_t kEquipSlots = 5;

std::vector<int> item_record(std::int32_t item) {
  std::vector<int> record(std::size_t(item_array_size()), 0);
  loaditemdata(record, item);
  return record;
}

std::int32_t use_kind_of(const std::vector<int>& r) {
  std::int32_t kind = 0;
  if (r[kBattleAttackWord] > 0) kind |= 1;
  if (r[kTeachSpellWord] > 0 || r[kFieldAttackWord] != 0) kind |= 2;
  return kind;
}

// The first test that holds decides, so a record with words 47 and 50 both set gives 0, not 30.
// Equipment is asked about last and takes the lowest slot it fits.
std::int32_t class_of(const std::vector<int>& r) {
  if (r[kBattleAttackWord] != 0) return 0;
  if (r[kFieldAttackWord] > 0) return 10;
  if (r[kFieldAttackWord] < 0) return 20;
  if (r[kTeachSpellWord] != 0) return 30;
  if (item_is_equipment(r))
    for (std::int32_t slot = 0; slot < kEquipSlots; ++slot)
      if (item_equips_in_slot(r, slot)) return 40 + slot;
  return 50;
}

// In mode 1 more uses mean a lower key: kind 3 gives 0, kind 2 gives 1, kind 1 gives 2 and kind 0
// gives 3.
std::int32_t key_of(const std::vector<int>& r, std::int32_t mode) {
  if (mode == 1) return 3 - use_kind_of(r);
  if (mode != 0) return 0;
  const int consume = r[kConsumeWord];
  return class_of(r) + (consume == 2 ? 0 : consume == 1 ? 1 : 2);
}

// Moves every used slot down over the empty ones before it, in order;
// true when any moved.
bool compact(BoundedArray<InventorySlot>& inv, std::int32_t last) {
  bool moved = false;
  for (std::int32_t i = 0; i < last; ++i) {
    if (inv[i].used) continue;
    std::int32_t next = i + 1;
    while (next <= last && !inv[next].used) ++next;
    // No used slot is left above i, so the rest is empty already.
    if (next > last) break;
    std::swap(inv[i], inv[next]);
    moved = true;
  }
  return moved;
}

// Captions compare by their bytes as unsigned values, which is how the
// string comparison of char (memcmp) orders them, a prefix first.
bool text_before(const std::string& a, const std::string& b) { return a.compare(b) < 0; }

}  // namespace

std::int32_t item_use_kind(std::int32_t item) { return use_kind_of(item_record(item)); }

std::int32_t item_sort_key(std::int32_t item, std::int32_t mode) { return key_of(item_record(item), mode); }

bool sort_inventory() {
  BoundedArray<InventorySlot>& inv = inventory();
  const std::int32_t last = last_inventory_slot();
  bool moved = compact(inv, last);
  std::int32_t used = 0;
  while (used <= last && inv[used].used) ++used;
  const std::int32_t mode = gen()[kGenSortMode];
  // Any other mode leaves the slots packed but unsorted.
  if (mode >= 0 && mode <= 3 && used > 1) {
    std::vector<std::int32_t> key(static_cast<std::size_t>(used), 0);
    std::vector<std::int32_t> order(static_cast<std::size_t>(used));
    if (mode <= 1) {
      // Each item's record is read once, whatever the number of its
      // stacks, and all of them from one read of the file.
      RecordRun run(game_lump("itm"));
      std::map<std::int32_t, std::int32_t> keys;
      for (std::int32_t i = 0; i < used; ++i) {
        const std::int32_t id = inv[i].id;
        auto found = keys.find(id);
        if (found == keys.end()) found = keys.emplace(id, key_of(item_record(id), mode)).first;
        key[std::size_t(i)] = found->second;
      }
    }
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
      if (mode == 2) return text_before(inv[a].text, inv[b].text);
      if (mode == 3) return inv[a].id < inv[b].id;
      return key[std::size_t(a)] < key[std::size_t(b)];
    });
    std::vector<InventorySlot> sorted;
    sorted.reserve(std::size_t(used));
    for (std::int32_t i = 0; i < used; ++i) {
      // An index away from its own place means the sort changed something; for the order 0, 2, 1
      // that shows at i = 1.
      if (order[std::size_t(i)] != i) moved = true;
      sorted.push_back(std::move(inv[order[std::size_t(i)]]));
    }
    // The slots go back in a second pass, because writing into inv during the first would
    // overwrite slots still waiting to be moved out.
    for (std::int32_t i = 0; i < used; ++i) inv[i] = std::move(sorted[std::size_t(i)]);
  }
  screens::sound(moved ? screens::kGenAcceptSound : screens::kGenCancelSound);
  return moved;
}
