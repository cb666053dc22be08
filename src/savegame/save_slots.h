// Save slots: the save folder of the game, saving and loading a slot,
// used slots, previews, script globals kept in a slot, and single values
// read out of a slot for scripts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/game_state.h"
#include "storage/reload.h"

struct SavedCodeValues;

// What the save and load menus show of one slot.
struct SaveSlotPreview {
  bool valid = false;  // holds a save that can be loaded
  std::int32_t map = 0;
  std::array<HeroState, 4> heroes{};
  std::array<std::int32_t, 4> hero_ids{};  // hero id + 1; 0 for none
  std::string play_time;
  std::string leader_name;
  std::int32_t leader_level = 0;
};

// The module's state for the running game.
const std::string& savedir();
const std::string& old_save_file();
std::int32_t lastsaveslot();  // 1 + the last normal slot saved or loaded; 0 none
void set_lastsaveslot(std::int32_t value);
std::int32_t current_save_slot();           // -1 outside a save or load
const std::string& current_save_prefix();  // "" outside a save or load

// Sets current_save_slot and current_save_prefix for the span of one
// document write or read.
class SaveSlotScope {
 public:
  SaveSlotScope(std::int32_t slot, const std::string& prefix);
  ~SaveSlotScope();
  SaveSlotScope(const SaveSlotScope&) = delete;
  SaveSlotScope& operator=(const SaveSlotScope&) = delete;
};

// A prefix names files beside the normal slots: a bare file name, neither
// "." nor "..".
bool plain_save_prefix(const std::string& prefix);
// savedir + "/" + prefix + slot + ".rsav".
std::string save_slot_file(std::int32_t slot, const std::string& prefix);

void init_save_dir();
// True when the slot was written.
bool savegame(std::int32_t slot, const std::string& prefix);
// Into a reset game. "" on success; else the error, already shown, and the
// game goes on from its reset state with whatever was read.
std::string loadgame(std::int32_t slot, const std::string& prefix);
// "" or the error.
std::string new_loadgame(std::int32_t slot, const std::string& prefix);
bool save_slot_used(std::int32_t slot, const std::string& prefix);
bool save_slot_used_either_format(std::int32_t slot, const std::string& prefix);
std::int32_t count_rsav_slots();
std::int32_t count_used_save_slots();
void erase_save_slot(std::int32_t slot);
void get_save_slot_preview(std::int32_t slot, SaveSlotPreview& preview);
void new_get_save_slot_preview(std::int32_t slot, SaveSlotPreview& preview);
// True when the slot was written.
bool save_globals_to_slot(std::int32_t slot, std::int32_t first, std::int32_t last);
void load_globals_from_slot(std::int32_t slot, std::int32_t first, std::int32_t last);

// A slot's document (children read when asked for), or null; its root
// (DocumentRoot) is what the readers below take.
RELOAD::DocPtr saveslot_quick_load_node(std::int32_t slot);
std::int32_t saveslot_quick_find_hero(ReloadNode* root, std::int32_t hero_id);
std::int32_t saveslot_quick_global(ReloadNode* root, std::int32_t id);
std::int32_t saveslot_quick_hero_id(ReloadNode* root, std::int32_t slot);
std::string saveslot_quick_hero_name(ReloadNode* root, std::int32_t slot);
std::string saveslot_quick_plotstring(ReloadNode* root, std::int32_t id);
// The insert codes' values of a slot, through the quick readers; false when
// the slot has no readable document.
bool read_save_for_insert_codes(std::int32_t slot, SavedCodeValues& out);

// Fills the player's and the menus' save seams and the insert codes'
// saved values.
void install_save_slots_hooks();
void reset_save_slots_state();
