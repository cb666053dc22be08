#include "savegame/save_document.h"

// Interim: writes and reads nothing.
void gamestate_to_reload(ReloadNode*) {}
void gamestate_state_to_reload(ReloadNode*) {}
void gamestate_script_to_reload(ReloadNode*) {}
void gamestate_slices_to_reload(ReloadNode*) {}
void gamestate_tags_to_reload(ReloadNode*) {}
void gamestate_onetime_to_reload(ReloadNode*) {}
void gamestate_vehicle_to_reload(ReloadNode*) {}
void gamestate_globals_to_reload(ReloadNode*, std::int32_t, std::int32_t) {}
void gamestate_strings_to_reload(ReloadNode*) {}
void script_trigger_to_node(ReloadNode*, const std::string&, std::int32_t) {}
void gamestate_from_reload(ReloadNode*) {}
void gamestate_state_from_reload(ReloadNode*) {}
void gamestate_script_from_reload(ReloadNode*) {}
void gamestate_slices_from_reload(ReloadNode*) {}
void gamestate_tags_from_reload(ReloadNode*) {}
void gamestate_onetime_from_reload(ReloadNode*) {}
void gamestate_vehicle_from_reload(ReloadNode*) {}
void gamestate_globals_from_reload(ReloadNode*, std::int32_t, std::int32_t) {}
void gamestate_strings_from_reload(ReloadNode*) {}
std::int32_t script_trigger_from_node(ReloadNode*) { return 0; }
void save_slot_error(const std::string&) {}
void reset_save_document_state() {}
