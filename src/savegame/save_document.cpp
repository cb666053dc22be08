/*
 * Turns the whole game state into a RELOAD tree and back by calling one writer or reader per
 * section, and supplies the name lookup and error lines those readers share. Writing is a fixed
 * sequence of calls on one root. Loading walks the root's children once, picks a reader by name
 * code, then calls the readers of absent sections with null, so each section reader runs either
 * way. Problems found in the tree are logged and the load goes on.
 */
#include "savegame/save_document.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/build_info.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "gamedata/datapaths.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/session.h"
#include "graphics/pages/fades.h"
#include "savegame/save_sections.h"
#include "savegame/save_slots.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// In the order of SaveName from 1; "int" is a keyword there.
constexpr const char* kNames[] = {
    "ver", "game_client", "state", "script", "slices", "maps", "tags", "onetime", "party", "inventory", "shops",
    "vehicle", "current_map", "caterpillar", "hero", "x", "y", "d", "random_battle_countdown", "camera", "mode",
    "arg1", "arg2", "arg3", "arg4", "gold", "playtime", "days", "hours", "minutes", "seconds", "textbox", "backdrop",
    "damage_cap", "level_cap", "stats", "stat", "cap", "globals", "global", "int", "strings", "string", "str", "col",
    "bgcol", "visible", "style", "gameover_script", "loadgame_script", "id", "name", "suspend", "npcs", "player",
    "obstruction", "herowalls", "npcwalls", "randomenemies", "boxadvance", "overlay", "ambientmusic",
    "sprite_layer", "count", "data", "active", "npc", "old_speed", "mounting", "rising", "falling",
    "init_dismount", "trigger_cleanup", "ahead", "slot", "locked", "cur", "max", "base", "lev", "lev_gain", "exp",
    "exp_next", "exp_mult", "def_wep", "hand", "frame", "in_battle", "pic", "pal", "walkabout", "portrait",
    "spell_lists", "list", "spells", "spell", "attack", "level_mp", "val", "equipment", "equip", "item", "elements",
    "element", "damage", "rename_on_add", "rename_on_status", "hide_empty_lists", "battle_menus", "wep", "weak",
    "strong", "absorb", "size", "slots", "num", "shop", "stock", "orig_type", "orig_id", "orig_stock", "map",
};
constexpr std::int32_t kNameCount = static_cast<std::int32_t>(std::size(kNames));
// Catches a name added to only one of the list and the enum. It compares the count alone, so two
// names swapped in the list would still compile and give wrong codes.
static_assert(kNameCount == static_cast<std::int32_t>(SaveName::map));

std::span<const NameCodeEntry> name_codes() {
  // Built on the first call and kept for the program's lifetime, so the returned span stays valid.
  static const auto table = [] {
    std::array<NameCodeEntry, kNameCount> t{};
    // Codes start at 1, which leaves 0 to mean that a node has no code: "ver" at index 0 gets 1.
    for (std::int32_t i = 0; i < kNameCount; ++i) t[std::size_t(i)] = {i + 1, NameHash(kNames[i]), kNames[i]};
    return t;
  }();
  return table;
}

// A file's name table may list a name twice; only the first entry gets a
// code, so a child without one is looked up by its name.
SaveName name_by_text(std::string_view name) {
  for (std::int32_t i = 0; i < kNameCount; ++i) {
    if (name == kNames[i]) return static_cast<SaveName>(i + 1);
  }
  return SaveName::unknown;
}

constexpr const char* kNewerVersionText =
    "This save file was created with a more recent version of the MAVERLIN, and some things will not load "
    "correctly. Download the latest version at ";

constexpr const char* kFromReload = "gamestate_from_reload";

}  // namespace

// Registers before every lookup, so callers can pass a node of any document without preparing it.
SaveName save_name_code(ReloadNode* node) {
  if (!node) return SaveName::unknown;
  // Registered once per document; another table registered since (a reader
  // of another module) is replaced again here.
  RegisterNameCodes(NodeDocument(node), name_codes(), 0, 1, reinterpret_cast<std::intptr_t>(&kNames), kNameCount);
  const int code = NodeNameCode(node);
  // The range test comes before the cast, so a number outside the table ends as unknown instead of
  // an enum value no reader handles.
  if (code >= 1 && code <= kNameCount) return static_cast<SaveName>(code);
  if (code == 0) return name_by_text(NodeNameView(node));
  return SaveName::unknown;
}

const char* save_name_text(SaveName name) {
  // SaveName::unknown is 999999, far past the table, so the range test turns it into "" before
  // kNames is indexed.
  const std::int32_t i = static_cast<std::int32_t>(name);
  return i >= 1 && i <= kNameCount ? kNames[i - 1] : "";
}

std::int32_t saved_int(ReloadNode* node) {
  // A stored 3000000000 comes back as 2147483647 rather than wrapping to a negative number.
  return saturate_int32(NodeInteger(node));
}

ReloadNode* save_child(ReloadNode* parent, SaveName name) {
  for (ReloadNode* ch = FirstChildNode(parent); ch; ch = NextSiblingNode(ch))
    if (save_name_code(ch) == name) return ch;
  return nullptr;
}

void save_slot_error(const std::string& message) {
  // Prefix and slot are read at the moment of the call, so the line names whichever slot is
  // current then.
  debug_at_errlvl(ErrorLevel::DebugLine,
                  "Save slot " + current_save_prefix() + std::to_string(current_save_slot()) + ": " + message);
}

void save_unexpected_node(std::int32_t line, const char* routine, const char* label, ReloadNode* child) {
  save_slot_error("savegame:" + std::to_string(line) + ", in " + routine + ": unexpected node " + label +
                  NodeName(child));
}

void save_missing_node(std::int32_t line, const char* routine, const std::string& path) {
  save_slot_error("savegame:" + std::to_string(line) + ", in " + routine + ": Did not see expected node " + path);
}

void gamestate_to_reload(ReloadNode* root) {
  if (!root) return;
  // Lives until the function returns, so it spans all the section writers below.
  const HeroesReldHeld heroes;
  SetChildInteger(root, "ver", kSaveDocumentVersion);
  write_version_info_node(root, "game_client");
  gamestate_state_to_reload(root);
  gamestate_script_to_reload(root);
  gamestate_slices_to_reload(root);
  gamestate_maps_to_reload(root);
  gamestate_tags_to_reload(root);
  gamestate_onetime_to_reload(root);
  gamestate_party_to_reload(root);
  gamestate_inventory_to_reload(root);
  gamestate_shops_to_reload(root);
  gamestate_vehicle_to_reload(root);
}

void gamestate_from_reload(ReloadNode* root) {
  if (!root) return;
  const HeroesReldHeld heroes;
  const ItemNamesHeld item_names;
  // A wrong root name is only logged; the children are still read as sections.
  if (NodeNameView(root) != "rsav") save_slot_error("root node is not rsav");
  // A file of version 7 gets the warning, one of version 6 or lower does not. Loading continues in
  // both cases.
  if (ChildInteger(root, "ver") > kSaveDocumentVersion) {
    save_slot_error("new save file on old game player. Some data might get lost");
    // The palette is faded in before the popup is shown and back to black once it returns.
    fadein_master_palette(500);
    gamedata_hooks().slice_popup_message(std::string(kNewerVersionText) + engine_web_address + "/download");
    fadeout_to_rgb(0, 0, 0, 500);
  }
  // The sections a missing one is reported for, in the order their readers
  // then run without a node.
  struct Section {
    SaveName name;
    // The number printed in the missing-node message. It is fixed text for the log and does not
    // follow the lines of this source.
    std::int32_t line;
    // Must accept null, which is what the last pass hands it for a section the file lacks.
    void (*reader)(ReloadNode*);
    bool seen;
  };
  // This order governs only the missing sections. Those present are read in file order, so a file
  // with party ahead of maps loads party first.
  std::array<Section, 9> sections{{
      {SaveName::state, 299, gamestate_state_from_reload, false},
      {SaveName::script, 300, gamestate_script_from_reload, false},
      {SaveName::maps, 301, gamestate_maps_from_reload, false},
      {SaveName::tags, 302, gamestate_tags_from_reload, false},
      {SaveName::onetime, 303, gamestate_onetime_from_reload, false},
      {SaveName::party, 304, gamestate_party_from_reload, false},
      {SaveName::inventory, 305, gamestate_inventory_from_reload, false},
      {SaveName::shops, 306, gamestate_shops_from_reload, false},
      {SaveName::vehicle, 307, gamestate_vehicle_from_reload, false},
  }};
  // Slices are tracked apart from the table because their absence is not logged, though their
  // reader still runs with null.
  bool slices_seen = false;
  for (ReloadNode* ch = FirstChildNode(root); ch; ch = NextSiblingNode(ch)) {
    const SaveName code = save_name_code(ch);
    if (code == SaveName::ver || code == SaveName::game_client) continue;
    if (code == SaveName::slices) {
      slices_seen = true;
      gamestate_slices_from_reload(ch);
      continue;
    }
    auto it = std::find_if(sections.begin(), sections.end(), [code](const Section& s) { return s.name == code; });
    // Also reached by names that have a code but are no section: a "gold" child here logs
    // "unexpected node node:/gold" and is skipped.
    if (it == sections.end()) {
      save_unexpected_node(310, kFromReload, "node:/", ch);
      continue;
    }
    // Marking the section does not block a second node of the same name, which would run the
    // reader again.
    it->seen = true;
    it->reader(ch);
  }
  // Runs after the walk, since only then is it known which sections never appeared.
  for (const Section& s : sections) {
    if (s.seen) continue;
    save_missing_node(s.line, kFromReload, std::string("node:/") + save_name_text(s.name));
    s.reader(nullptr);
  }
  if (!slices_seen) gamestate_slices_from_reload(nullptr);
}

// Empty because the name table, the only static data here, is not changed once built.
void reset_save_document_state() {}
