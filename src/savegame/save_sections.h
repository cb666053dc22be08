// The save document's party, inventory, shop and map sections.
#pragma once

#include <cstdint>

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD
using RELOAD::ReloadNode;

void gamestate_party_to_reload(ReloadNode* root);
void gamestate_inventory_to_reload(ReloadNode* root);
void gamestate_shops_to_reload(ReloadNode* root);
void gamestate_maps_to_reload(ReloadNode* root);
void gamestate_spelllist_to_reload(std::int32_t slot, std::int32_t list, ReloadNode* list_node);
void gamestate_npcs_to_reload(ReloadNode* map_node, std::int32_t map);

// Each takes its section node, or null when the section is missing.
void gamestate_party_from_reload(ReloadNode* node);
void gamestate_inventory_from_reload(ReloadNode* node);
void gamestate_shops_from_reload(ReloadNode* node);
void gamestate_maps_from_reload(ReloadNode* node);
void gamestate_spelllist_from_reload(std::int32_t slot, std::int32_t list, ReloadNode* list_node);
void gamestate_npcs_from_reload(ReloadNode* npcs_node, std::int32_t map);

// A party slot's 12 base stats from its max stats and equipment.
void compute_hero_base_stats(std::int32_t slot);

void reset_save_sections_state();
