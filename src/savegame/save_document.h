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
// "savegame:" + line + ", in " + routine + ": unexpected node " + label +
// the child's name; label is the node path form the message uses ("node:/",
// "_ch1://", "n:/" ...).
void save_unexpected_node(std::int32_t line, const char* routine, const char* label, ReloadNode* child);
// "savegame:" + line + ", in " + routine + ": Did not see expected node " +
// path.
void save_missing_node(std::int32_t line, const char* routine, const std::string& path);

// The names the readers of this module dispatch on, as name codes: each
// reader walks its node's children once and switches on these. One table
// serves the whole document, so a walk inside another walk never loses the
// outer walk's codes.
enum class SaveName : std::int32_t {
  unknown = 999999,
  ver = 1, game_client, state, script, slices, maps, tags, onetime, party, inventory, shops, vehicle,
  current_map, caterpillar, hero, x, y, d, random_battle_countdown, camera, mode, arg1, arg2, arg3, arg4,
  gold, playtime, days, hours, minutes, seconds, textbox, backdrop, damage_cap, level_cap, stats, stat, cap,
  globals, global, int_value, strings, string, str, col, bgcol, visible, style, gameover_script,
  loadgame_script, id, name, suspend, npcs, player, obstruction, herowalls, npcwalls, randomenemies,
  boxadvance, overlay, ambientmusic, sprite_layer, count, data, active, npc, old_speed, mounting, rising,
  falling, init_dismount, trigger_cleanup, ahead,
  // The party, inventory, shop and map sections.
  slot, locked, cur, max, base, lev, lev_gain, exp, exp_next, exp_mult, def_wep, hand, frame, in_battle, pic, pal,
  walkabout, portrait, spell_lists, list, spells, spell, attack, level_mp, val, equipment, equip, item, elements,
  element, damage, rename_on_add, rename_on_status, hide_empty_lists, battle_menus, wep, weak, strong, absorb,
  size, slots, num, shop, stock, orig_type, orig_id, orig_stock, map,
};
SaveName save_name_code(ReloadNode* node);
// The node name of a code; "" for unknown.
const char* save_name_text(SaveName name);
// A node's integer value within int32 (clamped); 0 for a null node.
std::int32_t saved_int(ReloadNode* node);
// The first child of that name; null when there is none (or no parent).
ReloadNode* save_child(ReloadNode* parent, SaveName name);

void reset_save_document_state();
