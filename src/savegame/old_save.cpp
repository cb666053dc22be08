#include "savegame/old_save.h"

// Interim: no old file is read.
std::string old_loadgame(std::int32_t) { return "Save slot is empty"; }
void old_get_save_slot_preview(std::int32_t, SaveSlotPreview&) {}
void old_load_globals(std::int32_t, std::int32_t, std::int32_t) {}
bool old_save_slot_used(std::int32_t) { return false; }
void old_erase_save_slot(std::int32_t) {}
void reset_old_save_state() {}
