// The old save file: fixed-size slots of 16-bit words in one ".sav" file
// beside the game, read (never written) for games saved long ago.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "gamedata/items.h"
#include "gamedata/npcs.h"

struct SaveSlotPreview;

// Each routine reads old_save_file() (the slots' module); the overloads
// taking a file read that one instead.

// "" on success, else the error for loadgame.
std::string old_loadgame(std::int32_t slot);
std::string old_loadgame(const std::string& file, std::int32_t slot);
void old_get_save_slot_preview(std::int32_t slot, SaveSlotPreview& preview);
void old_get_save_slot_preview(const std::string& file, std::int32_t slot, SaveSlotPreview& preview);
// Globals first..last (at most up to 4095) from the slot.
void old_load_globals(std::int32_t slot, std::int32_t first, std::int32_t last);
void old_load_globals(const std::string& file, std::int32_t slot, std::int32_t first, std::int32_t last);
// The slot holds a save of a version old_loadgame loads (2 or 3).
bool old_save_slot_used(std::int32_t slot);
bool old_save_slot_used(const std::string& file, std::int32_t slot);
// Clears the slot's version word; nothing else of the file changes, and
// nothing is written past its end.
void old_erase_save_slot(std::int32_t slot);
void old_erase_save_slot(const std::string& file, std::int32_t slot);

// One section of a loaded record from word position on; position moves
// past it. Words past the record read 0.
// count instances in seven columns (x, y, id, d, fr, xgo, ygo); the
// positions get 20 x the map's save offset.
void unpack_old_npc_list(NPCInstances& npcs, std::int32_t& position, std::span<const int> record,
                         std::int32_t count, std::int32_t offset_x, std::int32_t offset_y);
// Slots first..last as item and count words; a count above 0 makes the
// slot used.
void unpack_old_inventory_16bit(std::span<InventorySlot> inventory, std::int32_t& position,
                                std::span<const int> record, std::int32_t first, std::int32_t last);

void reset_old_save_state();
