#include "savegame/save_slots.h"

// Interim: no slot is used and nothing is saved.
namespace {
const std::string kEmpty;
std::int32_t g_lastsaveslot = 0;
}  // namespace

const std::string& savedir() { return kEmpty; }
const std::string& old_save_file() { return kEmpty; }
std::int32_t lastsaveslot() { return g_lastsaveslot; }
void set_lastsaveslot(std::int32_t value) { g_lastsaveslot = value; }
std::int32_t current_save_slot() { return -1; }
const std::string& current_save_prefix() { return kEmpty; }
void init_save_dir() {}
bool savegame(std::int32_t, const std::string&) { return false; }
void loadgame(std::int32_t, const std::string&) {}
std::string new_loadgame(std::int32_t, const std::string&) { return "Save slot empty"; }
bool save_slot_used(std::int32_t, const std::string&) { return false; }
bool save_slot_used_either_format(std::int32_t, const std::string&) { return false; }
std::int32_t count_rsav_slots() { return 0; }
std::int32_t count_used_save_slots() { return 0; }
void erase_save_slot(std::int32_t) {}
void get_save_slot_preview(std::int32_t, SaveSlotPreview& preview) { preview = SaveSlotPreview{}; }
void new_get_save_slot_preview(std::int32_t, SaveSlotPreview& preview) { preview = SaveSlotPreview{}; }
bool save_globals_to_slot(std::int32_t, std::int32_t, std::int32_t) { return false; }
void load_globals_from_slot(std::int32_t, std::int32_t, std::int32_t) {}
RELOAD::DocPtr saveslot_quick_load_node(std::int32_t) { return nullptr; }
std::int32_t saveslot_quick_find_hero(ReloadNode*, std::int32_t) { return -1; }
std::int32_t saveslot_quick_global(ReloadNode*, std::int32_t) { return 0; }
std::int32_t saveslot_quick_hero_id(ReloadNode*, std::int32_t) { return -1; }
std::string saveslot_quick_hero_name(ReloadNode*, std::int32_t) { return ""; }
std::string saveslot_quick_plotstring(ReloadNode*, std::int32_t) { return ""; }
void install_save_slots_hooks() {}
void reset_save_slots_state() { g_lastsaveslot = 0; }
