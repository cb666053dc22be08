/*
 * Reads and writes sprite sets in rgfx documents and connects them to the sprite library's hooks.
 * A request names a type and a set number; for types 1 to 3 the number is first translated through
 * the document's "backcompat_ids", for other types it is the number of the "spriteset" node
 * itself. Readers find nodes through a small table of per-document indexes, while writers search
 * the document directly because each store makes the index stale. Loading a set builds its frames,
 * default palette and animations from the node and then attaches the type's global animations.
 */
#include "gamedata/spritesets.h"

#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "gamedata/animnodes.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "graphics/draw/frame.h"
#include "graphics/sprites/frameset.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritedata.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spriteset.h"
#include "graphics/sprites/spritetypes.h"
#include "storage/reload.h"

#include <array>
#include <unordered_map>

namespace {

using RELOAD::ReloadDocument;
using RELOAD::ReloadNode;

// A key holds type and old number in one value: type 2, number 7 is 2000007. Old numbers therefore
// have to stay below 1000000.
constexpr std::int64_t kTypeKeyStep = 1000000;
constexpr std::int32_t kNewEnemyWord = 220;  // the highest set of type 10

// These types have a numbering of their own, which the documents map to the shared set numbers.
bool is_old_enemy_type(std::int32_t type) { return type >= 1 && type <= 3; }

void report(const std::string& text) { debug_at_errlvl(ErrorLevel::ErrorScreen, text); }

// The problem that makes a loaded document unusable, "" when none.
std::string document_problem(ReloadDocument* doc) {
  ReloadNode* root = RELOAD::DocumentRoot(doc);
  std::string root_name = root ? RELOAD::NodeName(root) : "";
  // The root is tested before its children are looked up, so a null root ends here with an empty
  // name in the message.
  if (root_name != "rgfx") return "Unexpected root '" + root_name + "' (Not an rgfx file!)";
  ReloadNode* version = RELOAD::ChildByName(root, "version");
  if (!version || RELOAD::NodeInteger(version) > 1)
    return "Unsupported version " + (version ? RELOAD::NodeValueString(version) : std::string()) +
           " (Upgrade to a newer MAVERLIN version)";
  if (!RELOAD::HasChild(root, "spritesets")) return "'spritesets' missing";
  return "";
}

// Where a document's sets and old enemy numbers are, each half found in one
// pass when first asked for (as the plain searches would, reading a delayed
// document's nodes in the same order), so that reading every set of a large
// document is not quadratic. An index answers only while its document's
// stamp is the one it was built at: any change to the document, a set
// stored back included, or its release makes it be built anew.
struct SetIndex {
  RELOAD::DocumentStamp stamp;
  bool has_sets = false;
  bool has_keys = false;
  // The last "spriteset" of each number, the first "key" of each value: the
  // ones the plain searches find.
  std::unordered_map<std::int64_t, ReloadNode*> set_nodes;
  std::unordered_map<std::int64_t, ReloadNode*> key_nodes;
};

// A few documents are open at once (one per sprite type in use).
std::array<SetIndex, 4> g_indexes;
// The slot to give up next when a document has none, taken in turn: with four slots filled, a
// fifth document replaces the first.
std::size_t g_next_index = 0;

// Returns the index whose stamp matches, or an emptied one for the caller to fill. A document that
// changed has the same serial but another stamp and gets its old slot back, so it does not push
// out the others. The reference is good only until a later call reuses the slot.
SetIndex& index_of(ReloadDocument* doc) {
  RELOAD::DocumentStamp stamp = RELOAD::StampOf(doc);
  SetIndex* slot = nullptr;
  for (SetIndex& index : g_indexes) {
    if (index.stamp == stamp) return index;
    if (index.stamp.serial == stamp.serial) slot = &index;
  }
  if (!slot) {
    slot = &g_indexes[g_next_index];
    g_next_index = (g_next_index + 1) % g_indexes.size();
  }
  SetIndex& index = *slot;
  index = SetIndex{};
  index.stamp = stamp;
  return index;
}

// The map holds bare node pointers, so a result must be used before the document is changed or
// freed. Calling again after a change goes through the stamp check and builds a new map.
const std::unordered_map<std::int64_t, ReloadNode*>& set_nodes(ReloadDocument* doc) {
  SetIndex& index = index_of(doc);
  if (!index.has_sets) {
    ReloadNode* sets = RELOAD::ChildByName(RELOAD::DocumentRoot(doc), "spritesets");
    for (ReloadNode* n = RELOAD::FirstChildNode(sets, "spriteset"); n; n = RELOAD::NextSiblingNode(n, "spriteset")) {
      // Assignment lets a later node of the same number win; key_nodes uses try_emplace, which
      // keeps the first. Swapping either would make readers and writers pick different nodes.
      if (RELOAD::NodeType(n) == RELOAD::NODE_INTEGER) index.set_nodes[RELOAD::NodeInteger(n)] = n;
    }
    index.has_sets = true;
  }
  return index.set_nodes;
}

const std::unordered_map<std::int64_t, ReloadNode*>& key_nodes(ReloadDocument* doc) {
  SetIndex& index = index_of(doc);
  if (!index.has_keys) {
    ReloadNode* ids = RELOAD::ChildByName(RELOAD::DocumentRoot(doc), "backcompat_ids");
    for (ReloadNode* n = RELOAD::FirstChildNode(ids, "key"); n; n = RELOAD::NextSiblingNode(n, "key")) {
      if (RELOAD::NodeType(n) == RELOAD::NODE_INTEGER) index.key_nodes.try_emplace(RELOAD::NodeInteger(n), n);
    }
    index.has_keys = true;
  }
  return index.key_nodes;
}

// Uses find rather than the subscript operator, so a missing number gives null and adds no empty
// entry.
ReloadNode* indexed(const std::unordered_map<std::int64_t, ReloadNode*>& nodes, std::int64_t value) {
  auto found = nodes.find(value);
  return found == nodes.end() ? nullptr : found->second;
}

// use_index: through the index (for reading); else the plain search, for a
// writer whose every store would make the index be built again.
ReloadNode* backcompat_key(ReloadDocument* doc, std::int32_t type, std::int32_t old_number, bool create,
                           bool use_index) {
  ReloadNode* root = RELOAD::DocumentRoot(doc);
  if (!root) return nullptr;
  // The constant is 64-bit, so the product is too and cannot overflow a 32-bit type number.
  std::int64_t value = type * kTypeKeyStep + old_number;
  // Returns before create is looked at, so a caller that wants the key created must pass use_index
  // false.
  if (use_index) return indexed(key_nodes(doc), value);
  ReloadNode* ids = create ? RELOAD::GetOrCreateChild(root, "backcompat_ids") : RELOAD::ChildByName(root, "backcompat_ids");
  if (!ids) return nullptr;
  ReloadNode* key = RELOAD::FindChildByInteger(ids, value, "key");
  if (!key && create) key = RELOAD::AppendChildInteger(ids, "key", value);
  return key;
}

// Gives -1 in three cases alike: no document, no key for the old number, or a key without "idx".
std::int32_t backcompat_id(ReloadDocument* doc, std::int32_t type, std::int32_t old_number, bool use_index) {
  ReloadNode* key = doc ? backcompat_key(doc, type, old_number, false, use_index) : nullptr;
  return key ? std::int32_t(RELOAD::ChildInteger(key, "idx", -1)) : -1;
}

// For type 2, number 7, the key 2000007 is looked up; if its "idx" is 340, the node returned is
// "spriteset" 340. For other types the number is used as it is. Null means that the document, the
// mapping or the set is missing.
ReloadNode* spriteset_node(ReloadDocument* doc, std::int32_t type, std::int32_t set, bool use_index) {
  if (!doc) return nullptr;
  if (is_old_enemy_type(type)) {
    set = backcompat_id(doc, type, set, use_index);
    if (set < 0) return nullptr;
  }
  if (use_index) return indexed(set_nodes(doc), set);
  ReloadNode* sets = RELOAD::ChildByName(RELOAD::DocumentRoot(doc), "spritesets");
  return sets ? RELOAD::FindChildByInteger(sets, set, "spriteset", true) : nullptr;
}

SPRITESET* set_of(Frame* frames) { return spriteset_for_frame(frames); }

// The hooks take the loader's options as plain numbers.
ReloadDocument* open_document_hook(const std::string& path, std::int32_t report_missing, std::int32_t load_flags) {
  return load_rgfx_document(path, report_missing != 0, load_flags);
}
// Always asks for the cached global animations, so sets loaded through the hook share them by
// type.
Frame* cached_set_hook(ReloadDocument* doc, std::int32_t type, std::int32_t set) {
  return load_spriteset_from_rgfx(doc, type, set, true);
}
// -1 stands for an unknown type, so a loop from 0 to the last record does nothing.
std::int32_t last_record_hook(std::int32_t type) {
  const SpriteTypeInfo* info = sprite_sizes(type);
  return info ? gen_indexed_limit(*info) : -1;
}

}  // namespace

// Drops all node pointers held for documents; the next lookup builds what it needs again.
void reset_spriteset_indexes() {
  g_indexes = {};
  g_next_index = 0;
}

// report_missing silences only the case of a missing file; one that cannot be opened or has an
// unsupported form is reported in any case. The caller owns the returned document.
ReloadDocument* load_rgfx_document(const std::string& path, bool report_missing, std::int32_t load_flags) {
  if (!real_isfile(path)) {
    if (report_missing) report(path + " not found");
    return nullptr;
  }
  // DocPtr frees the document on the early returns below; release at the end hands it over.
  RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(path, load_flags));
  if (!doc) {
    report("Couldn't open graphics file " + path);
    return nullptr;
  }
  std::string problem = document_problem(doc.get());
  if (!problem.empty()) {
    report("Unsupported graphics file " + filename_of_path(path) + " - " + problem);
    return nullptr;
  }
  return doc.release();
}

// Creates the least that document_problem accepts: the root "rgfx", version 1 and an empty
// "spritesets". The caller owns the document.
ReloadDocument* create_rgfx_document() {
  ReloadDocument* doc = RELOAD::CreateDocument();
  if (!doc) return nullptr;
  ReloadNode* root = RELOAD::CREATENODE(doc, "rgfx");
  RELOAD::SETROOTNODE(doc, root);
  RELOAD::AppendChildInteger(root, "version", 1);
  RELOAD::AppendChildNode(root, "spritesets");
  return doc;
}

ReloadNode* find_rgfx_spriteset_node(ReloadDocument* doc, std::int32_t type, std::int32_t set) {
  return spriteset_node(doc, type, set, true);
}

// The result has two meanings. For types 1 to 3 it is the highest old number plus one, gaps
// included: the keys 2000000, 2000007 and 3000002 give 8 for type 2. For other types it is the
// number of children under "spritesets", which need not match the highest set number.
std::int32_t rgfx_spriteset_count(ReloadDocument* doc, std::int32_t type) {
  if (!doc) return 0;
  ReloadNode* root = RELOAD::DocumentRoot(doc);
  if (!is_old_enemy_type(type)) return RELOAD::ChildNodeCount(RELOAD::ChildByName(root, "spritesets"));
  ReloadNode* ids = RELOAD::ChildByName(root, "backcompat_ids");
  if (!ids) {
    debug_at_errlvl(ErrorLevel::DebugLine, "backcompat_ids missing");
    return 0;
  }
  // Starts at -1 so that a type without any key gives 0.
  std::int64_t highest = -1;
  for (ReloadNode* key = RELOAD::FirstChildNode(ids, "key"); key; key = RELOAD::NextSiblingNode(key, "key")) {
    std::int64_t value = RELOAD::NodeInteger(key);
    if (value / kTypeKeyStep == type && value - type * kTypeKeyStep > highest) highest = value - type * kTypeKeyStep;
  }
  return std::int32_t(highest + 1);
}

std::int32_t get_backcompat_id(ReloadDocument* doc, std::int32_t type, std::int32_t old_number) {
  return backcompat_id(doc, type, old_number, true);
}

// Creates the key when it is missing and otherwise replaces its "idx". Does nothing without a
// document.
void set_backcompat_id(ReloadDocument* doc, std::int32_t type, std::int32_t old_number, std::int32_t new_set) {
  if (ReloadNode* key = doc ? backcompat_key(doc, type, old_number, true, false) : nullptr)
    RELOAD::SetChildInteger(key, "idx", new_set);
}

// Only a missing set is merely logged; a set node without "frameset" is reported as an error. Null
// is returned in both cases and when the frames have no sprite set attached.
Frame* load_spriteset_from_rgfx(ReloadDocument* doc, std::int32_t type, std::int32_t set, bool use_cache) {
  ReloadNode* node = find_rgfx_spriteset_node(doc, type, set);
  if (!node) {
    debug_at_errlvl(ErrorLevel::LogOnly,
                    "rgfx spriteset " + std::to_string(type) + "/" + std::to_string(set) + " missing");
    return nullptr;
  }
  ReloadNode* frameset = RELOAD::ChildByName(node, "frameset");
  if (!frameset) {
    report("Can't load sprite " + std::to_string(set) + ": missing frameset data");
    return nullptr;
  }
  Frame* frames = frameset_from_node(frameset);
  SPRITESET* sprites = set_of(frames);
  if (!sprites) {
    // The frames may exist without a sprite set, so they are unloaded before giving up.
    frame_unload(&frames);
    return nullptr;
  }
  std::int32_t defpal = std::int32_t(RELOAD::ChildInteger(node, "defpal", -1));
  // The palette is stored once per set in the document but kept in every frame of the array.
  for (std::int32_t i = 0; i < frames->arraylen; i++) frames[i].defpal = defpal;
  load_animations_node(node, sprites);
  // With the cache, sets of one type share a global set; without it, this set gets one freshly
  // read from its own document. Either may be null when there are no global animations.
  sprites->global = use_cache ? load_global_spriteset(type, doc) : load_rgfx_global_animations(doc);
  return frames;
}

// An existing node keeps its number and place but loses all its children, so everything the set
// needs is written again below. Without a document, a "spritesets" node or frames nothing is
// stored.
void store_spriteset_in_rgfx(ReloadDocument* doc, Frame* frames, std::int32_t type, std::int32_t set,
                             std::int32_t defpal) {
  ReloadNode* sets = doc ? RELOAD::ChildByName(RELOAD::DocumentRoot(doc), "spritesets") : nullptr;
  if (!sets || !frames) return;
  // The plain search is used because storing many sets in a row would otherwise rebuild the index
  // each time.
  ReloadNode* node = spriteset_node(doc, type, set, false);
  if (node) {
    RELOAD::FREECHILDREN(node);
  } else {
    if (is_old_enemy_type(type)) {
      // A new set of types 1 to 3 takes the next free number above the general word: with 339
      // there it becomes set 340 and the word is left at 340. The mapping is written so that later
      // lookups by old number find it.
      std::int32_t fresh = ++gen()[kNewEnemyWord];
      set_backcompat_id(doc, type, set, fresh);
      set = fresh;
    }
    node = RELOAD::AppendChildInteger(sets, "spriteset", set);
  }
  frameset_to_node(frames, node);
  // -1 means that the frames' own palette is used. If that is negative too, no child is written
  // and loading gives -1 again.
  if (defpal == -1) defpal = frames->defpal;
  if (defpal >= 0) RELOAD::AppendChildInteger(node, "defpal", defpal);
  save_animations_node(node, frames->sprset);
  if (is_old_enemy_type(type)) {
    const SpriteTypeInfo* info = sprite_sizes(type);
    RELOAD::AppendChildString(node, "info", (info ? info->name : std::string()) + " " + std::to_string(set));
  }
}

// Global animations hang directly under the root. The animation loader needs a sprite set to fill,
// so they go into a placeholder set; without an "animations" child the result is null.
SPRITESET* load_rgfx_global_animations(ReloadDocument* doc) {
  ReloadNode* root = doc ? RELOAD::DocumentRoot(doc) : nullptr;
  if (!root || !RELOAD::HasChild(root, "animations")) return nullptr;
  SPRITESET* set = new_placeholder_spriteset();
  load_animations_node(root, set);
  return set;
}

// Looks in the cache first, and a hit returns before doc is considered, so the first set cached
// for a type serves later calls whichever document they pass. Otherwise the given document is
// used, then the type's own file, and the built-in defaults only when that file cannot be opened.
SPRITESET* load_global_spriteset(std::int32_t type, ReloadDocument* doc) {
  if (Frame* cached = sprite_fetch_from_cache(type, kGlobalSpriteRecord)) return cached->sprset;
  SPRITESET* set = nullptr;
  if (doc) {
    set = load_rgfx_global_animations(doc);
  } else if (RELOAD::DocPtr own{open_sprite_type_rgfx(type, 0, 0)}) {
    set = load_rgfx_global_animations(own.get());
  } else {
    set = default_global_animations(type);
  }
  // The cache stores frames, so the set goes in by its frames and comes back through sprset. A
  // null result is not cached, and the next call searches again.
  if (set) sprite_cache_add(type, kGlobalSpriteRecord, set->frames);
  return set;
}

// Starts from the hooks in place so that entries not named here are kept.
void install_spriteset_hooks() {
  SpriteDataHooks h = sprite_data_hooks();
  h.load_rgfx_document = open_document_hook;
  h.load_spriteset_from_rgfx = cached_set_hook;
  h.load_global_spriteset = load_global_spriteset;
  h.load_animations_node = load_animations_node;
  h.last_record = last_record_hook;
  set_sprite_data_hooks(h);
  register_sprite_type_steps();
}
