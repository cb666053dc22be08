// The old save file: four fixed-size slots of 16-bit words in one ".sav"
// file beside the game, read (never written) for games saved long ago.
#pragma once

#include <cstdint>
#include <string>

struct SaveSlotPreview;

// "" on success, else the error for loadgame.
std::string old_loadgame(std::int32_t slot);
void old_get_save_slot_preview(std::int32_t slot, SaveSlotPreview& preview);
// Globals first..last (at most up to 4095) from the slot.
void old_load_globals(std::int32_t slot, std::int32_t first, std::int32_t last);
bool old_save_slot_used(std::int32_t slot);
// Clears the slot's version word; nothing else of the file changes.
void old_erase_save_slot(std::int32_t slot);

void reset_old_save_state();
