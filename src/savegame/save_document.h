// The save document: a RELOAD tree under "rsav" holding the whole game
// state, its writer and its reader, section by section. The party,
// inventory, shop and map sections are in savegame/save_sections.h.
#pragma once

#include <cstdint>
#include <string>

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD
using RELOAD::ReloadNode;

constexpr std::int32_t kSaveDocumentVersion = 6;

// Fills an empty root named "rsav" with every section.
void gamestate_to_reload(ReloadNode* root);
void gamestate_state_to_reload(ReloadNode* root);
void gamestate_script_to_reload(ReloadNode* root);
void gamestate_slices_to_reload(ReloadNode* root);
void gamestate_tags_to_reload(ReloadNode* root);
void gamestate_onetime_to_reload(ReloadNode* root);
void gamestate_vehicle_to_reload(ReloadNode* root);
// Writes or updates parent/globals for the ids first..last.
void gamestate_globals_to_reload(ReloadNode* parent, std::int32_t first, std::int32_t last);
void gamestate_strings_to_reload(ReloadNode* script);
void script_trigger_to_node(ReloadNode* parent, const std::string& name, std::int32_t script_id);

// Loads the whole state from a root into a freshly reset game. Each section
// reader takes its node, or null when the section is missing.
void gamestate_from_reload(ReloadNode* root);
void gamestate_state_from_reload(ReloadNode* node);
void gamestate_script_from_reload(ReloadNode* node);
void gamestate_slices_from_reload(ReloadNode* node);
void gamestate_tags_from_reload(ReloadNode* node);
void gamestate_onetime_from_reload(ReloadNode* node);
void gamestate_vehicle_from_reload(ReloadNode* node);
// Zeroes, then reads, the globals first..last from parent/globals.
void gamestate_globals_from_reload(ReloadNode* parent, std::int32_t first, std::int32_t last);
void gamestate_strings_from_reload(ReloadNode* strings);
// The script id; 0 when there is none.
std::int32_t script_trigger_from_node(ReloadNode* node);

// "Save slot " + prefix + slot + ": " + message, as an error line; never
// stops a load.
void save_slot_error(const std::string& message);

void reset_save_document_state();
