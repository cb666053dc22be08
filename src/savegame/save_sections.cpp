#include "savegame/save_sections.h"

// Interim: writes and reads nothing.
void gamestate_party_to_reload(ReloadNode*) {}
void gamestate_inventory_to_reload(ReloadNode*) {}
void gamestate_shops_to_reload(ReloadNode*) {}
void gamestate_maps_to_reload(ReloadNode*) {}
void gamestate_spelllist_to_reload(std::int32_t, std::int32_t, ReloadNode*) {}
void gamestate_npcs_to_reload(ReloadNode*, std::int32_t) {}
void gamestate_party_from_reload(ReloadNode*) {}
void gamestate_inventory_from_reload(ReloadNode*) {}
void gamestate_shops_from_reload(ReloadNode*) {}
void gamestate_maps_from_reload(ReloadNode*) {}
void gamestate_spelllist_from_reload(std::int32_t, std::int32_t, ReloadNode*) {}
void gamestate_npcs_from_reload(ReloadNode*, std::int32_t) {}
void compute_hero_base_stats(std::int32_t) {}
void reset_save_sections_state() {}
