// The party's bag: the 600 inventory slots, each one stack of one item,
// filled stacks first, then empty slots; the fixed-width caption the list
// screens show for each slot; and the party's money.
#pragma once

#include <cstdint>
#include <string>

#include "core/bounded_array.h"
#include "gamedata/items.h"

// Item record word 210, or general word 193 (the game's default) when 0;
// never below 1, so a stack always holds an item.
std::int32_t item_stack_limit(std::int32_t item);
// The count part of a slot's caption: the "times" sign and the count in
// 2 characters, or 3 blanks where general word 227 hides a count of one.
std::string inventory_count_caption(const InventorySlot& slot);
// False for an item that may not be thrown away (word 73 is 2).
bool item_discardable(std::int32_t item);
// Rebuilds the caption of inventory slot slot (0-599): 11 spaces when the
// slot is empty, else the item's name padded to 8 characters and the
// count.
void update_inventory_caption(std::int32_t slot);

// Adds count (at least 1) of item: stacks of it with room first, then the
// lowest empty slots. False when some did not fit; those are logged unless
// quiet, the rest stay in.
bool getitem(std::int32_t item, std::int32_t count, bool quiet = false);
// Whether getitem would take all count, changing nothing.
bool room_for_items(std::int32_t item, std::int32_t count);
// The items of that id over the used slots.
std::int32_t inventory_item_count(std::int32_t item);
// Up to count of item out, lowest slots first. An emptied slot holds id -1
// and 0 items, as one that never held any.
void inventory_remove_item(std::int32_t item, std::int32_t count);
// One item out of slot; true when the slot became empty (its id and a
// count of 0 stay behind).
bool remove_one_item(std::int32_t slot);
// All 600 slots unused, with empty captions; ids and counts untouched.
void clear_inventory(BoundedArray<InventorySlot>& slots);
// "Didn't have room for <name>x<count>" to the debug log.
void log_no_room_for_item(std::int32_t item, std::int32_t count);

// The party's money changed by amount, held within the 32-bit range.
void add_money(std::int64_t amount);

// The inventory's validators, for script commands: item ids 0 .. general
// word 82 and slots 0 .. last_inventory_slot, "invalid item ID <n>" or
// "invalid item slot <n>" at level 4.
bool valid_item(std::int32_t item);
bool valid_item_slot(std::int32_t slot);

// Fills the text boxes' and NPCs' getitem and delitem (MenuScreenHooks).
void install_inventory_hooks();
