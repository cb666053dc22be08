/*
 * Writes and reads the inventory, shop stock and map sections of the save document, moving values
 * between document nodes and the game's live tables. The writers leave out entries that hold
 * nothing, such as unused slots and zero stock, and the readers find each entry by the number on
 * its node. A bad index is reported and skipped, and reading goes on with the next node. Limits
 * come from gen(), so its words must describe the loaded game before a section is read. For maps,
 * only the NPCs of the current map are written, and the reader picks the map from the document's
 * own state section.
 */
#include "savegame/save_sections.h"

#include <algorithm>
#include <string>

#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/state/inventory.h"
#include "game/state/shop_stock.h"
#include "gamedata/items.h"
#include "gamedata/maplumps.h"
#include "gamedata/npcs.h"
#include "gamedata/session.h"
#include "savegame/save_document.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// Indexes into gen(). The map, item and shop words hold the highest valid id, so ids are refused
// only when above them.
constexpr std::int32_t kLastMapWord = 0;
constexpr std::int32_t kLastInventorySettingWord = 85;
constexpr std::int32_t kLastItemWord = 82;
constexpr std::int32_t kHighestShopWord = 97;

// A missing item or num node is reported but does not end the reading by itself; only an item id
// out of range does.
void read_inventory_slot(ReloadNode* slot_node, std::int32_t j) {
  ReloadNode* item = save_child(slot_node, SaveName::item);
  ReloadNode* num = save_child(slot_node, SaveName::num);
  if (!item) save_slot_error("savegame:774, in gamestate_inventory_from_reload: Expected node n:/item missing");
  if (!num) save_slot_error("savegame:775, in gamestate_inventory_from_reload: Expected node n:/num missing");
  const std::int32_t id = saved_int(item);
  if (id < 0 || id > gen()[kLastItemWord]) {
    save_slot_error("invalid inventory item " + std::to_string(id));
    return;
  }
  // The slot is touched only after the id has passed, so a refused item leaves it as it was.
  InventorySlot& s = inventory()[j];
  s.used = true;
  s.id = id;
  s.num = saved_int(num);
}

void read_shop(ReloadNode* shop_node, std::int32_t shop) {
  ReloadNode* slots = save_child(shop_node, SaveName::slots);
  if (!slots) {
    save_slot_error("savegame:797, in gamestate_shops_from_reload: Expected node n:/slots missing");
    return;
  }
  for (ReloadNode* slot = FirstChildNode(slots); slot; slot = NextSiblingNode(slot)) {
    if (save_name_code(slot) != SaveName::slot) {
      save_unexpected_node(812, "gamestate_shops_from_reload", "n:/slots/", slot);
      continue;
    }
    const std::int64_t j = NodeInteger(slot);
    // An index out of range is turned into -1 before narrowing, so that 4294967297 is not taken
    // for slot 1. The null check below then covers a bad index and a shop without stock entries
    // alike.
    ShopStockEntry* entry = shop_stock_entry(shop, j < 0 || j >= kShopStockSlots ? -1 : std::int32_t(j));
    if (!entry) {
      save_slot_error("invalid shop " + std::to_string(shop) + " stuff slot " + std::to_string(j));
      continue;
    }
    ReloadNode* type = save_child(slot, SaveName::orig_type);
    entry->stock = saved_int(save_child(slot, SaveName::stock));
    // -1 marks an entry with no original ware on record. The writer leaves out all three orig
    // nodes in that case, so the mark survives a save and a load.
    entry->orig_type = type ? saved_int(type) : -1;
    entry->orig_id = saved_int(save_child(slot, SaveName::orig_id));
    entry->orig_stock = saved_int(save_child(slot, SaveName::orig_stock));
  }
}

// The map the document is saved on, wherever its state stands: as the
// state section reads it, 0 when it is missing or names no map of the game.
std::int32_t saved_map(ReloadNode* maps_node) {
  // Goes up to the document's root and down into the state section, so the result does not depend
  // on that section having been read already. A maps node without a parent falls back to the
  // current map.
  ReloadNode* root = ParentNode(maps_node);
  if (!root) return current_map();
  ReloadNode* number = save_child(save_child(root, SaveName::state), SaveName::current_map);
  const std::int64_t map = NodeInteger(number);
  // With a last map of 9, map 9 is kept and map 10 becomes 0.
  return map >= 0 && map <= gen()[kLastMapWord] ? std::int32_t(map) : 0;
}

}  // namespace

void gamestate_inventory_to_reload(ReloadNode* root) {
  ReloadNode* node = SetChildNull(root, "inventory");
  if (!node) return;
  const std::int32_t last = last_inventory_slot();
  // The size is the index of the last slot, not the number of slots: 99 stands for slots 0 to 99.
  SetChildInteger(node, "size", last);
  ReloadNode* slots = SetChildNull(node, "slots");
  // The holds check ends the loop at the end of the table if the last slot should lie beyond it.
  for (std::int32_t j = 0; j <= last && inventory().holds(j); ++j) {
    const InventorySlot& s = inventory()[j];
    if (!s.used) continue;
    ReloadNode* slot = AppendChildInteger(slots, "slot", j);
    SetChildInteger(slot, "item", s.id);
    SetChildInteger(slot, "num", s.num);
  }
}

void gamestate_inventory_from_reload(ReloadNode* node) {
  // Stored before last_inventory_slot() is asked for the bound that the slot numbers below are
  // checked against.
  gen()[kLastInventorySettingWord] = saved_int(save_child(node, SaveName::size));
  const std::int32_t last = last_inventory_slot();
  ReloadNode* slots = save_child(node, SaveName::slots);
  if (!slots) save_slot_error("savegame:767, in gamestate_inventory_from_reload: Expected node node:/slots missing");
  for (ReloadNode* slot = slots ? FirstChildNode(slots) : nullptr; slot; slot = NextSiblingNode(slot)) {
    if (save_name_code(slot) != SaveName::slot) {
      save_unexpected_node(781, "gamestate_inventory_from_reload", "node:/slots/", slot);
      continue;
    }
    const std::int64_t j = NodeInteger(slot);
    if (j < 0 || j > last || !inventory().holds(j)) {
      save_slot_error("invalid inventory slot id " + std::to_string(j));
      continue;
    }
    read_inventory_slot(slot, std::int32_t(j));
  }
  // Goes over the whole table and not just to last, so the slots past the saved size and those the
  // document does not name get their captions renewed too.
  for (std::int32_t j = 0; j <= kLastInventorySlot; ++j) update_inventory_caption(j);
}

void gamestate_shops_to_reload(ReloadNode* root) {
  ReloadNode* node = SetChildNull(root, "shops");
  if (!node) return;
  // Every stock index 0-49: a ware's index may lie past the shop's last
  // stuff entry, and its stock must not be lost.
  const std::int32_t last_shop = std::min(gen()[kHighestShopWord], kHighestShopLimit);
  for (std::int32_t shop = 0; shop <= last_shop; ++shop) {
    ReloadNode* slots = SetChildNull(AppendChildInteger(node, "shop", shop), "slots");
    for (std::int32_t j = 0; j < kShopStockSlots; ++j) {
      const ShopStockEntry* entry = shop_stock_entry(shop, j);
      // Zero stock is not written, and read_shop changes only the entries it finds a node for.
      if (!entry || entry->stock == 0) continue;
      ReloadNode* slot = AppendChildInteger(slots, "slot", j);
      SetChildInteger(slot, "stock", entry->stock);
      if (entry->orig_type < 0) continue;
      SetChildInteger(slot, "orig_type", entry->orig_type);
      SetChildInteger(slot, "orig_id", entry->orig_id);
      SetChildInteger(slot, "orig_stock", entry->orig_stock);
    }
  }
}

void gamestate_shops_from_reload(ReloadNode* node) {
  // The stock table is extended first if it stops short of the game's last shop, so that read_shop
  // finds entries to fill.
  if (last_stocked_shop() < gen()[kHighestShopWord]) dim_shop_stock_for_game();
  for (ReloadNode* shop = node ? FirstChildNode(node) : nullptr; shop; shop = NextSiblingNode(shop)) {
    if (save_name_code(shop) != SaveName::shop) {
      save_unexpected_node(818, "gamestate_shops_from_reload", "node:/", shop);
      continue;
    }
    const std::int64_t id = NodeInteger(shop);
    if (id < 0 || id > gen()[kHighestShopWord]) {
      save_slot_error("invalid shop id " + std::to_string(id));
      continue;
    }
    read_shop(shop, std::int32_t(id));
  }
}

void gamestate_maps_to_reload(ReloadNode* root) {
  ReloadNode* node = SetChildNull(root, "maps");
  // Only the current map is written; its number on the node is what the reader looks for.
  gamestate_npcs_to_reload(AppendChildInteger(node, "map", current_map()), current_map());
}

void gamestate_npcs_to_reload(ReloadNode* map_node, std::int32_t map) {
  ReloadNode* npcs = SetChildNull(map_node, "npcs");
  if (!npcs) return;
  // The instances as they stand, so that a load puts the NPCs back where
  // they were rather than where the map starts them.
  const XYPair offset = load_map_gmap_pair(map);
  const NPCInstances& instances = npc_instances();
  // An id of 0 marks an unused instance. The index is stored with each NPC so that it returns to
  // the same place in the table.
  for (std::size_t i = 0; i < instances.size(); ++i)
    if (instances[i].id != 0) save_npc_instance(npcs, std::int32_t(i), instances[i], offset);
}

void gamestate_maps_from_reload(ReloadNode* node) {
  // The map named in the document goes before current_map(), which may still be the map from
  // before the load.
  const std::int32_t map = node ? saved_map(node) : current_map();
  bool found = false;
  for (ReloadNode* ch = node ? FirstChildNode(node) : nullptr; ch; ch = NextSiblingNode(ch)) {
    if (save_name_code(ch) != SaveName::map) {
      save_unexpected_node(523, "gamestate_maps_from_reload", "node:/", ch);
      continue;
    }
    // Other maps are passed over without a report. If the map appears twice, the later node
    // replaces the NPCs of the earlier one.
    if (NodeInteger(ch) != map) continue;
    gamestate_npcs_from_reload(save_child(ch, SaveName::npcs), map);
    found = true;
  }
  // In this case nothing has cleared the NPC instances, since only gamestate_npcs_from_reload does
  // that.
  if (!found) save_slot_error("couldn't find saved data for current map " + std::to_string(map));
}

void gamestate_npcs_from_reload(ReloadNode* npcs_node, std::int32_t map) {
  const XYPair offset = load_map_gmap_pair(map);
  // Freed before anything is read, so NPCs the document does not name do not linger from the
  // earlier state. This happens for a null npcs node too.
  free_npc_instances();
  NPCInstances& instances = npc_instances();
  for (ReloadNode* npc = npcs_node ? FirstChildNode(npcs_node) : nullptr; npc; npc = NextSiblingNode(npc)) {
    if (save_name_code(npc) != SaveName::npc) {
      save_unexpected_node(547, "gamestate_npcs_from_reload", "node:/", npc);
      continue;
    }
    const std::int64_t i = NodeInteger(npc);
    // Checked against the table's actual size as well as the constant, because the index goes
    // straight into instances.
    if (i < 0 || i >= kMapNPCInstances || i >= std::int64_t(instances.size())) {
      save_slot_error("invalid npc instance " + std::to_string(i));
      continue;
    }
    load_npc_instance(npc, instances[std::size_t(i)], offset);
  }
}

// Nothing to reset: the functions here work on gen(), the game's tables and the document, and this
// section has no variables of its own that outlive a call.
void reset_save_sections_state() {}
