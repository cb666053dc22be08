#include "slices/slice_persist.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <new>
#include <span>
#include <string_view>
#include <utility>

#include "core/debuglog.h"
#include "core/messages.h"
#include "slices/slice_geometry.h"
#include "slices/slice_persist_private.h"
#include "slices/slice_types.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// When a common key is written; loading's default follows from it.
enum class Written { NonZero, Always, NotOne, WhileMoving };
enum class Kind { Integer, Boolean };

struct CommonKey {
  SliceKey key;
  std::int32_t Slice::*field;
  Written when;
  Kind kind;
};

std::int32_t& at(Slice* sl, std::int32_t Slice::*field) { return sl->*field; }

// The position and the size are pairs: each of their keys names a pair and
// one half of it.
struct PairKey {
  SliceKey key;
  XYPair Slice::*pair;
  bool y;
  Written when;
};

constexpr PairKey kPositionKeys[] = {
    {"x", &Slice::Pos, false, Written::NonZero},
    {"y", &Slice::Pos, true, Written::NonZero},
    {"w", &Slice::Size, false, Written::Always},
    {"h", &Slice::Size, true, Written::Always},
};

// Everything after "h" up to "type", in the order written.
constexpr CommonKey kCommonKeys[] = {
    {"vis", &Slice::Visible, Written::Always, Kind::Boolean},
    {"editorhidechildren", &Slice::EditorHideChildren, Written::NonZero, Kind::Boolean},
    {"paused", &Slice::Paused, Written::NonZero, Kind::Boolean},
    {"clip", &Slice::Clip, Written::NonZero, Kind::Boolean},
    {"vx", &Slice::VelX, Written::NonZero, Kind::Integer},
    {"vy", &Slice::VelY, Written::NonZero, Kind::Integer},
    {"vtickx", &Slice::VelTicksX, Written::NonZero, Kind::Integer},
    {"vticky", &Slice::VelTicksY, Written::NonZero, Kind::Integer},
    {"tx", &Slice::TargX, Written::WhileMoving, Kind::Integer},
    {"ty", &Slice::TargY, Written::WhileMoving, Kind::Integer},
    {"ttick", &Slice::TargTicks, Written::WhileMoving, Kind::Integer},
    {"alignh", &Slice::AlignHoriz, Written::NonZero, Kind::Integer},
    {"alignv", &Slice::AlignVert, Written::NonZero, Kind::Integer},
    {"anchorh", &Slice::AnchorHoriz, Written::NonZero, Kind::Integer},
    {"anchorv", &Slice::AnchorVert, Written::NonZero, Kind::Integer},
    {"clamph", &Slice::ClampHoriz, Written::NotOne, Kind::Integer},
    {"clampv", &Slice::ClampVert, Written::NotOne, Kind::Integer},
    {"padt", &Slice::PaddingTop, Written::NonZero, Kind::Integer},
    {"padl", &Slice::PaddingLeft, Written::NonZero, Kind::Integer},
    {"padr", &Slice::PaddingRight, Written::NonZero, Kind::Integer},
    {"padb", &Slice::PaddingBottom, Written::NonZero, Kind::Integer},
    {"cover", &Slice::CoverChildren, Written::NonZero, Kind::Integer},
    {"fill", &Slice::Fill, Written::NonZero, Kind::Boolean},
    {"fillmode", &Slice::FillMode, Written::NonZero, Kind::Integer},
    {"sort", &Slice::Sort, Written::NonZero, Kind::Integer},
    {"autosort", &Slice::AutoSort, Written::NonZero, Kind::Integer},
};

constexpr SliceKey kExtraKeys[] = {"extra0", "extra1", "extra2"};

using slice_keys::kAll;
constexpr int kKeyCount = slice_keys::kCount;

// The keys in an open-addressed table of 512 slots on FNV-1a, where they
// hardly ever share a slot.
struct KeyTable {
  static constexpr unsigned kMask = 511;
  // Keys are a few bytes long: a loop beats a call to memcmp.
  static bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  static unsigned slot_of(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h & kMask;
  }
  KeyTable() {
    std::fill(std::begin(slot), std::end(slot), -1);
    for (int k = 0; k < kKeyCount; ++k) {
      unsigned at = slot_of(kAll[k]);
      while (slot[at] >= 0) at = (at + 1) & kMask;
      slot[at] = k;
    }
  }
  int find(std::string_view name) const {
    for (unsigned at = slot_of(name);; at = (at + 1) & kMask) {
      int k = slot[at];
      if (k < 0) return -1;
      if (same(name, kAll[k])) return k;
    }
  }
  KeyTable(const KeyTable&) = delete;
  KeyTable& operator=(const KeyTable&) = delete;
  int slot[kMask + 1];
};

// -1 for a name the node form does not know.
int key_id(std::string_view name) {
  static const KeyTable table;
  return table.find(name);
}

// The keys as name codes (id + 1): a document loaded here maps each of its
// name-table entries to a key once, instead of every child's name being
// copied and hashed.
std::span<const NameCodeEntry> key_codes() {
  static const auto table = [] {
    std::array<NameCodeEntry, kKeyCount> t{};
    for (int k = 0; k < kKeyCount; ++k) t[k] = {k + 1, NameHash(kAll[k]), kAll[k].data()};
    return t;
  }();
  return table;
}

// The document being loaded with the key codes registered.
const ReloadDocument* g_coded = nullptr;

// A file's name table may list a name twice, and only the first entry of
// a name gets its code: a child without one is matched by its name.
int child_key_id(ReloadNode* ch, bool coded) {
  if (coded) {
    int code = NodeNameCode(ch);
    if (code >= 1 && code <= kKeyCount) return code - 1;
  }
  return key_id(NodeName(ch));
}

// The keys every slice has come first in the list, in their tables' order,
// so that an id tells its table and row.
constexpr int kFirstPositionId = SliceKey("x").id;
constexpr int kFirstCommonId = kFirstPositionId + static_cast<int>(std::size(kPositionKeys));
constexpr int kFirstExtraId = kFirstCommonId + static_cast<int>(std::size(kCommonKeys));
constexpr int kSharedKeys = kFirstExtraId + static_cast<int>(std::size(kExtraKeys));
constexpr bool shared_keys_in_order() {
  bool in_order = SliceKey("lookup").id == 0 && kFirstPositionId == 1;
  for (int k = 0; k < static_cast<int>(std::size(kPositionKeys)); ++k) {
    in_order = in_order && kPositionKeys[k].key.id == kFirstPositionId + k;
  }
  for (int k = 0; k < static_cast<int>(std::size(kCommonKeys)); ++k) {
    in_order = in_order && kCommonKeys[k].key.id == kFirstCommonId + k;
  }
  for (int k = 0; k < static_cast<int>(std::size(kExtraKeys)); ++k) {
    in_order = in_order && kExtraKeys[k].id == kFirstExtraId + k;
  }
  return in_order;
}
static_assert(shared_keys_in_order());

// The first child of each known name of one node, in the order found.
struct KeyIndex {
  explicit KeyIndex(ReloadNode* n) : node(n) {
    // A node's children are of its document.
    bool coded = g_coded && NodeDocument(n) == g_coded;
    for (ReloadNode* ch = FirstChildNode(n); ch; ch = NextSiblingNode(ch)) {
      int id = child_key_id(ch, coded);
      if (id < 0 || place[id]) continue;
      ids[count] = static_cast<std::uint8_t>(id);
      found[count++] = ch;
      place[id] = static_cast<std::uint8_t>(count);
    }
  }
  ReloadNode* child(int id) const { return place[id] ? found[place[id] - 1] : nullptr; }
  ReloadNode* node;
  int count = 0;
  // 1 + the place of a key in found, 0 for an absent one: a small array
  // to clear for every slice.
  std::uint8_t place[kKeyCount] = {};
  std::uint8_t ids[kKeyCount];
  ReloadNode* found[kKeyCount];
};
static_assert(kKeyCount < 256);
KeyIndex* g_index = nullptr;

// The index stays in force while one slice's own keys are read.
class IndexScope {
 public:
  explicit IndexScope(KeyIndex* index) : saved_(std::exchange(g_index, index)) {}
  ~IndexScope() { g_index = saved_; }
  IndexScope(const IndexScope&) = delete;
  IndexScope& operator=(const IndexScope&) = delete;

 private:
  KeyIndex* saved_;
};

// The first child named key, through the index while node is the node being
// loaded; id is key's when known, kFindId to look it up.
constexpr int kFindId = -2;
ReloadNode* find_key(ReloadNode* node, std::string_view key, int id = kFindId) {
  if (g_index && g_index->node == node) {
    if (id == kFindId) id = key_id(key);
    if (id >= 0) return g_index->child(id);
  }
  return ChildByName(node, key);
}

// The property readers' values of a child found or not.
std::int32_t int_or(ReloadNode* ch, std::int32_t def) { return ch ? static_cast<std::int32_t>(NodeInteger(ch)) : def; }
std::int32_t bool_or(ReloadNode* ch, std::int32_t def) { return ch ? (NodeInteger(ch) != 0 ? -1 : 0) : def; }
double float_or(ReloadNode* ch, double def) { return ch ? NodeFloat(ch) : def; }
std::string string_or(ReloadNode* ch, const std::string& def) { return ch ? NodeValueString(ch) : def; }

// The child a property reader reads, or null after its null-node line.
ReloadNode* prop_child(ReloadNode* node, std::string_view key, int id, const char* reader) {
  if (node) return find_key(node, key, id);
  debug(std::string(reader) + " null node ptr");
  return nullptr;
}

// The child a reader of a key of the form reads; the loading slice's index
// answers at once.
ReloadNode* key_child(ReloadNode* node, SliceKey key, const char* reader) {
  if (g_index && g_index->node == node) return g_index->child(key.id);
  return prop_child(node, key.name, key.id, reader);
}

bool written(Written when, std::int32_t value, const Slice* sl) {
  switch (when) {
    case Written::Always: return true;
    case Written::NotOne: return value != 1;
    // A target is only meaningful while a timed move runs.
    case Written::WhileMoving: return sl->TargTicks > 0 && value != 0;
    case Written::NonZero: break;
  }
  return value != 0;
}

constexpr std::int32_t default_of(Written when) { return when == Written::NotOne ? 1 : 0; }

void save_common(Slice* sl, ReloadNode* node) {
  if (sl->Lookup != 0) SaveProp(node, "lookup", sl->Lookup);
  for (const PairKey& k : kPositionKeys) {
    std::int32_t v = k.y ? (sl->*k.pair).y : (sl->*k.pair).x;
    if (written(k.when, v, sl)) SaveProp(node, std::string(k.key.name), v);
  }
  for (const CommonKey& k : kCommonKeys) {
    std::int32_t v = at(sl, k.field);
    if (written(k.when, v, sl)) SaveProp(node, std::string(k.key.name), v);
  }
  for (int e = 0; e < 3; ++e) {
    if (sl->Extra[e] != 0) SaveProp(node, std::string(kExtraKeys[e].name), sl->Extra[e]);
  }
}

// One of the keys every slice has, present as ch.
void load_shared_key(Slice* sl, int id, ReloadNode* ch) {
  std::int64_t raw = NodeInteger(ch);
  auto v = static_cast<std::int32_t>(raw);
  if (id < kFirstPositionId) {
    sl->Lookup = v;
  } else if (id < kFirstCommonId) {
    const PairKey& key = kPositionKeys[id - kFirstPositionId];
    (key.y ? (sl->*key.pair).y : (sl->*key.pair).x) = v;
  } else if (id < kFirstExtraId) {
    const CommonKey& key = kCommonKeys[id - kFirstCommonId];
    at(sl, key.field) = key.kind == Kind::Boolean ? (raw != 0 ? -1 : 0) : v;
  } else {
    sl->Extra[id - kFirstExtraId] = v;
  }
}

// The defaults of absent keys, unrolled into plain stores.
template <std::size_t... P, std::size_t... C>
void load_defaults(Slice* sl, std::index_sequence<P...>, std::index_sequence<C...>) {
  sl->Lookup = 0;
  (((kPositionKeys[P].y ? (sl->*kPositionKeys[P].pair).y : (sl->*kPositionKeys[P].pair).x) =
        default_of(kPositionKeys[P].when)),
   ...);
  ((sl->*kCommonKeys[C].field = default_of(kCommonKeys[C].when)), ...);
  for (std::int32_t& extra : sl->Extra) extra = 0;
}

// Every field takes the default of an absent key, then the keys there are
// read: a slice node holds only a few of them.
void load_common(Slice* sl, const KeyIndex& index) {
  load_defaults(sl, std::make_index_sequence<std::size(kPositionKeys)>(),
                std::make_index_sequence<std::size(kCommonKeys)>());
  for (int k = 0; k < index.count; ++k) {
    if (index.ids[k] < kSharedKeys) load_shared_key(sl, index.ids[k], index.found[k]);
  }
}

void fail_load(const std::string& text) { report_at_errlvl(text, ErrorLevel::ErrorScreen); }

void restore_handle(Slice* sl, ReloadNode* node) {
  std::int32_t slot = LoadKey(node, "tableslot_handle", 0);
  if (slot == 0) return;
  if (slot < 1 || slot > kMaxLoadedSliceHandle) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "SliceLoadFromNode: slice handle " + std::to_string(slot) +
                                               " is out of range 1 to " + std::to_string(kMaxLoadedSliceHandle));
    return;
  }
  slice_hooks().set_plotslice_handle(sl, slot);
}

}  // namespace

void SaveProp(ReloadNode* node, const std::string& key, std::int32_t value) {
  if (!node) return debug("SaveProp null node ptr");
  SetChildInteger(node, key, value);
}

void SaveProp(ReloadNode* node, const std::string& key, const std::string& value) {
  if (value.empty()) return;
  if (!node) return debug("SaveProp null node ptr");
  SetChildString(node, key, value);
}

std::int32_t LoadProp(ReloadNode* node, const std::string& key, std::int32_t default_value) {
  return int_or(prop_child(node, key, kFindId, "LoadProp"), default_value);
}
std::int32_t LoadPropBool(ReloadNode* node, const std::string& key, std::int32_t default_value) {
  return bool_or(prop_child(node, key, kFindId, "LoadPropBool"), default_value);
}
double LoadPropFloat(ReloadNode* node, const std::string& key, double default_value) {
  return float_or(prop_child(node, key, kFindId, "LoadPropFloat"), default_value);
}
std::string LoadPropStr(ReloadNode* node, const std::string& key, const std::string& default_value) {
  return string_or(prop_child(node, key, kFindId, "LoadPropStr"), default_value);
}

std::int32_t LoadKey(ReloadNode* node, SliceKey key, std::int32_t default_value) {
  return int_or(key_child(node, key, "LoadProp"), default_value);
}
std::int32_t LoadKeyBool(ReloadNode* node, SliceKey key, std::int32_t default_value) {
  return bool_or(key_child(node, key, "LoadPropBool"), default_value);
}
double LoadKeyFloat(ReloadNode* node, SliceKey key, double default_value) {
  return float_or(key_child(node, key, "LoadPropFloat"), default_value);
}
std::string LoadKeyStr(ReloadNode* node, SliceKey key) {
  ReloadNode* ch = key_child(node, key, "LoadPropStr");
  return ch ? NodeValueString(ch) : std::string();
}

void SliceSaveToNode(Slice* sl, ReloadNode* node, bool save_handles) {
  if (!sl) return debug("SliceSaveToNode null slice ptr");
  if (!node) return debug("SliceSaveToNode null node ptr");
  if (int n = ChildNodeCount(node); n > 0) {
    debug("SliceSaveToNode non-empty node has " + std::to_string(n) + " children");
  }
  save_common(sl, node);
  SaveProp(node, "type", SliceTypeName(sl));
  if (save_handles && sl->TableSlot != 0) SaveProp(node, "tableslot_handle", sl->TableSlot);
  if (sl->Save) sl->Save(sl, node);
  if (sl->Context) sl->Context->Save(node);
  if (sl->NumChildren > 0) {
    ReloadNode* children = CreateNodeInDocOf(node, "children");
    ADDCHILD(node, children);
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
      ReloadNode* chnode = CreateNodeInDocOf(node, "");
      ADDCHILD(children, chnode);
      SliceSaveToNode(ch, chnode, save_handles);
    }
  }
}

namespace {

// A Special or Container slice with the operations NewSlice gave it.
bool plain(const Slice* sl) {
  return !sl->SliceData && (sl->SliceType == slSpecial || sl->SliceType == slContainer) &&
         sl->Dispose == NullSliceDispose && sl->Clone == NullSliceClone && sl->Save == NullSliceSave &&
         sl->Load == NullSliceLoad && sl->ChildRefresh == DefaultChildRefresh && !sl->ChildrenRefresh && !sl->Draw;
}

// The type a node names, -1 after the failure lines when the slice can't
// take it.
std::int32_t loaded_type(ReloadNode* node) {
  std::string type_name = LoadKeyStr(node, "type");
  std::int32_t type = SliceTypeByName(type_name);
  if (type == -1) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "Unrecognized slice name \"" + type_name + "\"");
    fail_load("Could not load slice: invalid type " + type_name);
    return -1;
  }
  if (type == slSpecial && find_key(node, "class", SliceKey("class").id)) {
    fail_load("Could not load slice: invalid class " + LoadKeyStr(node, "class"));
    return -1;
  }
  return type;
}

// The keys every slice has, then the type's own; false when the slice's
// load stops before its type's Load.
bool load_indexed(Slice* sl, ReloadNode* node, bool load_handles, std::int32_t known_type) {
  load_common(sl, *g_index);
  if (load_handles) restore_handle(sl, node);
  if (sl->Context) sl->Context->Load(node);
  std::int32_t type = known_type >= 0 ? known_type : loaded_type(node);
  if (type == -1) return false;
  if (sl->SliceType == type && known_type >= 0) {
    // Made with its type's operations already.
  } else if (plain(sl) && (type == slSpecial || type == slContainer)) {
    // A plain slice already has the operations a new one of either type
    // would give it: only the type id changes.
    sl->SliceType = type;
  } else if (Slice* typed = NewSliceByType(type, nullptr, 0)) {
    ReplaceSliceType(sl, typed);
  }
  if (sl->Load) sl->Load(sl, node);
  return true;
}

// Steps up to the type's own Load; false when the slice's load stops there.
// Kept out of SliceLoadFromNode so that the index is not on the stack of
// every level of a deep tree.
__attribute__((noinline)) bool load_own_keys(Slice* sl, ReloadNode* node, bool load_handles) {
  KeyIndex index(node);
  IndexScope scope(&index);
  return load_indexed(sl, node, load_handles, -1);
}

// The type a "type" node names, as SliceTypeByName gives it, without
// copying the text first when it is one of the type names.
std::int32_t type_named(ReloadNode* type_node) {
  static const auto names = [] {
    std::array<std::string, slLine - slSpecial + 1> t;
    for (std::int32_t id = slSpecial; id <= slLine; ++id) {
      t[static_cast<std::size_t>(id - slSpecial)] = SliceTypeNameOfId(id);
    }
    return t;
  }();
  if (const char* text = NodeZString(type_node)) {
    std::string_view name(text, static_cast<std::size_t>(NodeZStringSize(type_node)));
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (name == names[k]) return slSpecial + static_cast<std::int32_t>(k);
    }
  }
  return SliceTypeByName(NodeValueString(type_node));
}

// A child slice of parent loaded from node, made with its type at once
// rather than made plain and given its type's operations after; the
// failure lines and the slice left behind are those of a plain child.
// Null when its load stops before the type's Load; children is the node of
// its children's nodes, if any.
__attribute__((noinline)) Slice* load_child(Slice* parent, ReloadNode* node, bool load_handles,
                                            ReloadNode*& children) {
  KeyIndex index(node);
  IndexScope scope(&index);
  children = index.child(SliceKey("children").id);
  std::int32_t type = -1;
  bool typed = false;
  if (ReloadNode* type_node = index.child(SliceKey("type").id)) {
    // A map slice made by type is protected, one loaded is not.
    std::int32_t named = type_named(type_node);
    typed = named >= slRectangle && named <= slLine && named != slMap;
    if (typed || named == slContainer) type = named;
  }
  Slice* sl = typed ? NewTypedSlice(type, parent) : NewSlice(parent);
  if (!sl) return nullptr;
  return load_indexed(sl, node, load_handles, type) ? sl : nullptr;
}

}  // namespace

namespace {

void load_children(Slice* sl, ReloadNode* children, bool load_handles) {
  for (ReloadNode* ch = children ? FirstChildNode(children) : nullptr; ch; ch = NextSiblingNode(ch)) {
    ReloadNode* grandchildren = nullptr;
    Slice* child = load_child(sl, ch, load_handles, grandchildren);
    if (child) load_children(child, grandchildren, load_handles);
  }
}

}  // namespace

void SliceLoadFromNode(Slice* sl, ReloadNode* node, bool load_handles) {
  if (!sl) return debug("SliceLoadFromNode null slice ptr");
  if (!node) return debug("SliceLoadFromNode null node ptr");
  if (sl->NumChildren > 0) {
    debug("SliceLoadFromNode slice already has " + std::to_string(sl->NumChildren) + " children");
  }
  if (!load_own_keys(sl, node, load_handles)) return;
  load_children(sl, ChildByName(node, "children"), load_handles);
}

void SliceSaveToFile(Slice* sl, const std::string& filename, bool save_handles) {
  DocPtr doc(CreateDocument());
  if (!doc) return;
  ReloadNode* root = CREATENODE(doc.get(), "");
  SETROOTNODE(doc.get(), root);
  SliceSaveToNode(sl, root, save_handles);
  SerializeBin(filename, doc.get());
}

void SliceLoadFromFile(Slice* sl, const std::string& filename, bool load_handles, std::int32_t collection_id) {
  DocPtr doc(LOADDOCUMENT(filename, LOAD_WHOLE_TREE));
  if (!doc) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "SliceLoadFromFile: couldn't read " + filename);
    return;
  }
  if (!sl) return debug("SliceLoadFromFile null ptr");
  if (sl->Context) {
    debug_at_errlvl(ErrorLevel::BugScreen, "SLICELOADFROMFILE: sl has Context");
    return;
  }
  sl->Context = new (std::nothrow) SLICECOLLECTIONCONTEXT(collection_id);
  // The document is this load's own, so no other loader's codes are lost.
  RegisterNameCodes(doc.get(), key_codes(), 0, 1, reinterpret_cast<std::intptr_t>(&kAll), kKeyCount);
  const ReloadDocument* saved = std::exchange(g_coded, doc.get());
  SliceLoadFromNode(sl, DocumentRoot(doc.get()), load_handles);
  g_coded = saved;
}

std::string SLICECOLLECTIONCONTEXT::description() {
  std::string text = "Collection";
  if (id >= 0) text += " " + std::to_string(id);
  if (!name.empty()) text += " " + name;
  return text;
}

void SLICECOLLECTIONCONTEXT::Save(ReloadNode* node) { SaveProp(node, "collection_name", name); }
void SLICECOLLECTIONCONTEXT::Load(ReloadNode* node) { name = LoadKeyStr(node, "collection_name"); }
