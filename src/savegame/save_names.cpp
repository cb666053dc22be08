/*
 * Gives the save document's node names integer codes and finds children and reads numbers by them.
 * register_save_name_codes has to run on a document first, because the lookups take the code
 * stored for the node and neither register nor compare text themselves. Unexpected nodes are
 * reported through save_slot_error, which adds the slot to the line.
 */
#include "savegame/save_names.h"

#include <array>
#include <cmath>
#include <string>
#include <span>

#include "core/numeric.h"
#include "savegame/save_document.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// In the order of SaveName, from snVer.
constexpr std::array<const char*, snLastSaveName - 1> kNames = {
    "ver", "game_client", "state", "script", "slices", "maps", "tags", "onetime", "party", "inventory",
    "shops", "vehicle",
    "current_map", "caterpillar", "hero", "x", "y", "d", "random_battle_countdown", "camera", "mode", "arg1",
    "arg2", "arg3", "arg4", "gold", "playtime", "days", "hours", "minutes", "seconds", "textbox", "backdrop",
    "damage_cap", "level_cap", "stats", "stat", "cap",
    "globals", "global", "int", "strings", "string", "str", "col", "bgcol", "visible", "style",
    "gameover_script", "loadgame_script", "id", "name", "suspend", "npcs", "player", "obstruction",
    "herowalls", "npcwalls", "randomenemies", "boxadvance", "overlay", "ambientmusic",
    "sprite_layer", "count", "data",
    "active", "npc", "old_speed", "mounting", "rising", "falling", "init_dismount", "trigger_cleanup", "ahead",
    "slot", "locked", "cur", "max", "base", "lev", "lev_gain", "exp", "exp_next", "exp_mult", "def_wep", "hand",
    "frame", "in_battle", "pic", "pal", "walkabout", "portrait", "spell_lists", "list", "spells", "spell",
    "attack", "level_mp", "val", "equipment", "equip", "item", "elements", "element", "damage",
    "rename_on_add", "rename_on_status", "hide_empty_lists", "battle_menus", "wep", "weak", "strong", "absorb",
    "size", "slots", "num", "shop", "stock", "orig_type", "orig_id", "orig_stock", "map",
};

std::span<const NameCodeEntry> code_table() {
  static const auto table = [] {
    std::array<NameCodeEntry, kNames.size()> t{};
    // Index 0 becomes snVer and the last index becomes snLastSaveName - 1, which is snMap, so the
    // list must keep the enum's order.
    for (std::size_t i = 0; i < kNames.size(); ++i) t[i] = {std::int32_t(i) + snVer, NameHash(kNames[i]), kNames[i]};
    return t;
  }();
  return table;
}

// Its address is the group's key.
const int kSaveNameGroup = 0;

}  // namespace

void register_save_name_codes(ReloadDocument* doc) {
  if (!doc) return;
  // The key is the address of a constant private to this source, so it cannot equal the key of
  // another table.
  RegisterNameCodes(doc, code_table(), 0, 1, reinterpret_cast<std::intptr_t>(&kSaveNameGroup),
                    int(kNames.size()));
}

SaveName save_name_code(const ReloadNode* node) {
  const int code = NodeNameCode(node);
  // snLastSaveName is only an end mark, so the upper bound leaves it out.
  return code >= snVer && code < snLastSaveName ? SaveName(code) : snUnknown;
}

ReloadNode* child_by_code(ReloadNode* parent, SaveName code) {
  // The parent is tested here, so a null one ends the loop at once and gives null.
  for (ReloadNode* ch = parent ? FirstChildNode(parent) : nullptr; ch; ch = NextSiblingNode(ch))
    if (save_name_code(ch) == code) return ch;
  return nullptr;
}

std::int32_t node_int32(const ReloadNode* node) { return saturate_int32(NodeInteger(node)); }

// A missing child and a stored 0 look the same to the caller; use child_by_code where the
// difference matters.
std::int32_t child_int32(ReloadNode* parent, SaveName code) { return node_int32(child_by_code(parent, code)); }

double node_float(const ReloadNode* node, double fallback) {
  const double v = NodeFloat(node);
  // Keeps NaN and infinities from a damaged file out of later arithmetic.
  return std::isfinite(v) ? v : fallback;
}

void report_unexpected(std::int32_t line, const char* routine, const char* path, const ReloadNode* node) {
  save_slot_error("savegame:" + std::to_string(line) + ", in " + routine + ": unexpected node " + path +
                  NodeName(node));
}
