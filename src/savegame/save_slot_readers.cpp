// What the menus and scripts read of a slot without loading it: the
// preview and the quick readers. Documents are opened delayed, so only the
// nodes asked for are read from the file.
#include <algorithm>

#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/numeric.h"
#include "game/state/play_time.h"
#include "savegame/old_save.h"
#include "savegame/save_document.h"
#include "savegame/save_slots.h"
#include "script/insertcodes.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

// A null node gives null, so lookups can be chained through a missing parent; int_at and text_at
// then fall back to their defaults.
ReloadNode* at(ReloadNode* node, const std::string& path) { return node ? EXT::NodeByPath(node, path, false) : nullptr; }

// Values past int32 are clamped; a missing node gives the default.
std::int32_t int_at(ReloadNode* node, const std::string& path, std::int32_t missing = 0) {
  ReloadNode* n = at(node, path);
  return n ? saturate_int32(NodeInteger(n)) : missing;
}

std::string text_at(ReloadNode* node, const std::string& path) {
  ReloadNode* n = at(node, path);
  return n ? NodeValueString(n) : std::string();
}

// Builds one indexed step of a path. The head brings the open bracket: "/party/slot[", 2 and "/id"
// give "/party/slot[2]/id".
std::string indexed(const char* head, std::int32_t index, const char* tail = "") {
  return head + std::to_string(index) + "]" + tail;
}

// A stat the slot lacks keeps what the caller's HeroState already held, while the level, def_wep
// and the picture values are written in any case, as 0 when their nodes are missing.
void preview_hero(ReloadNode* slot, HeroState& hero) {
  hero.lev = int_at(slot, "/lev");
  for (std::int32_t s = 0; s < kStatCount; ++s) {
    ReloadNode* stat = at(slot, indexed("/stats/stat[", s));
    if (!stat) continue;
    hero.stats.cur[s] = int_at(stat, "/cur");
    hero.stats.max[s] = int_at(stat, "/max");
  }
  hero.def_wep = int_at(slot, "/def_wep");
  hero.in_battle = {int_at(slot, "/in_battle/pic"), int_at(slot, "/in_battle/pal")};
  hero.walkabout = {int_at(slot, "/walkabout/pic"), int_at(slot, "/walkabout/pal")};
}

}  // namespace

void get_save_slot_preview(std::int32_t slot, SaveSlotPreview& preview) {
  // Whatever save_slot_used turns down, a .rsav file without a "ver" node included, goes to the
  // old format's reader.
  if (save_slot_used(slot, ""))
    new_get_save_slot_preview(slot, preview);
  else
    old_get_save_slot_preview(slot, preview);
}

void new_get_save_slot_preview(std::int32_t slot, SaveSlotPreview& preview) {
  // Cleared first, so that each early return below leaves the preview marked as unusable; its
  // other fields then keep their earlier values.
  preview.valid = false;
  SaveSlotScope scope(slot, "");
  const std::string file = save_slot_file(slot, "");
  if (!is_file(file)) return;
  DocPtr doc(LOADDOCUMENT(file, 0));
  ReloadNode* root = doc ? DocumentRoot(doc.get()) : nullptr;
  if (!root || !HasChild(root, "ver")) return;
  preview.valid = true;
  ReloadNode* map = at(root, "/state/current_map");
  // A missing map is reported but does not void the preview: valid stays true and the map reads as
  // 0.
  if (!map) save_slot_error("savegame:1436, in new_get_save_slot_preview: Expected node parent:/state/current_map missing");
  preview.map = map ? saturate_int32(NodeInteger(map)) : 0;
  bool leader_found = false;
  for (std::int32_t i = 0; i < kActivePartySlots; ++i) {
    const std::size_t n = static_cast<std::size_t>(i);
    // Reset for each slot before the checks, so an empty party slot reads as 0 even when the
    // caller reuses a preview.
    preview.hero_ids[n] = 0;
    ReloadNode* node = at(root, indexed("/party/slot[", i));
    if (!node || !HasChild(node, "id")) continue;
    // Saved id 0 becomes 1, which keeps 0 free for an empty slot. The sum is made in 64 bits
    // because int_at can return 2147483647, where adding 1 in 32 bits would overflow.
    preview.hero_ids[n] = saturate_int32(std::int64_t{int_at(node, "/id")} + 1);
    // The leader is the first occupied slot, not slot 0 as such: with slot 0 empty and slot 1
    // filled, name and level come from slot 1.
    if (!leader_found) {
      leader_found = true;
      preview.leader_name = text_at(node, "/name");
      preview.leader_level = int_at(node, "/lev");
    }
    preview_hero(node, preview.heroes[n]);
  }
  preview.play_time = playtime_text(int_at(root, "/state/playtime/days"), int_at(root, "/state/playtime/hours"),
                                    int_at(root, "/state/playtime/minutes"));
}

DocPtr saveslot_quick_load_node(std::int32_t slot) {
  if (slot < 0 || slot > 999) {
    log_message("saveslot_quick_load_node: called on invalid save slot " + std::to_string(slot));
    return nullptr;
  }
  const std::string file = save_slot_file(slot, "");
  if (!is_file(file)) return nullptr;
  DocPtr doc(LOADDOCUMENT(file, 0));
  // A document without a root is dropped here, so a caller that gets a non-null document can use
  // its root unchecked, as read_save_for_insert_codes does.
  if (doc && !DocumentRoot(doc.get())) doc.reset();
  return doc;
}

// The lowest matching slot wins when a hero is there twice; a slot without an id node never
// matches, and no match gives -1.
std::int32_t saveslot_quick_find_hero(ReloadNode* root, std::int32_t hero_id) {
  for (std::int32_t n = 0; n <= kLastPartySlot; ++n) {
    ReloadNode* id = at(root, indexed("/party/slot[", n, "/id"));
    if (id && NodeInteger(id) == hero_id) return n;
  }
  return -1;
}

std::int32_t saveslot_quick_global(ReloadNode* root, std::int32_t id) {
  return int_at(root, indexed("/script/globals/global[", id, "/int"));
}

std::int32_t saveslot_quick_hero_id(ReloadNode* root, std::int32_t slot) {
  // Empty slots give -1 rather than 0, because 0 is a valid hero id; saveslot_quick_hero_name
  // tests for it.
  return int_at(root, indexed("/party/slot[", slot, "/id"), -1);
}

std::string saveslot_quick_hero_name(ReloadNode* root, std::int32_t slot) {
  if (saveslot_quick_hero_id(root, slot) == -1) return "";
  return text_at(root, indexed("/party/slot[", slot, "/name"));
}

std::string saveslot_quick_plotstring(ReloadNode* root, std::int32_t id) {
  return text_at(root, indexed("/script/strings/string[", id, "/str"));
}

bool read_save_for_insert_codes(std::int32_t slot, SavedCodeValues& out) {
  DocPtr doc = saveslot_quick_load_node(slot);
  // On failure out is left as it was; it is cleared only once a document is open.
  if (!doc) return false;
  ReloadNode* root = DocumentRoot(doc.get());
  out = SavedCodeValues{};
  for (std::int32_t n = 0; n <= kLastPartySlot; ++n) {
    // Empty slots are pushed too, as -1 and "", so that a position in either list is the party
    // slot number.
    out.hero_ids.push_back(saveslot_quick_hero_id(root, n));
    out.hero_names.push_back(saveslot_quick_hero_name(root, n));
  }
  // One walk over each list: looking every id up by path would read the
  // list once per id. Ids outside the game's ranges are no globals or
  // strings and are skipped.
  for (ReloadNode* g = FirstChildNode(at(root, "/script/globals"), "global"); g; g = NextSiblingNode(g, "global")) {
    const std::int64_t id = NodeInteger(g);
    if (id < 0 || id > kMaxGlobal) continue;
    const std::size_t i = static_cast<std::size_t>(id);
    // The list grows to the highest id met and ids may come in any order: 5 and then 2 gives six
    // entries, with the unsaved ones at their default. A repeated id overwrites the earlier value.
    if (out.globals.size() <= i) out.globals.resize(i + 1);
    out.globals[i] = int_at(g, "/int");
  }
  for (ReloadNode* s = FirstChildNode(at(root, "/script/strings"), "string"); s; s = NextSiblingNode(s, "string")) {
    const std::int64_t id = NodeInteger(s);
    if (id < 0 || id > kLastPlotString) continue;
    const std::size_t i = static_cast<std::size_t>(id);
    if (out.strings.size() <= i) out.strings.resize(i + 1);
    out.strings[i] = text_at(s, "/str");
  }
  return true;
}
