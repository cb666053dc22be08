#include "slices/slice_persist.h"

#include <new>

#include "core/debuglog.h"
#include "core/messages.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// When a common key is written; loading's default follows from it.
enum class Written { NonZero, Always, NotOne, WhileMoving };
enum class Kind { Integer, Boolean };

struct CommonKey {
  const char* key;
  std::int32_t Slice::*field;
  Written when;
  Kind kind;
};

std::int32_t& at(Slice* sl, std::int32_t Slice::*field) { return sl->*field; }

// The position and size pairs are reached through small accessors so that
// the table stays one list in the order written.
struct PairKey {
  const char* key;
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

constexpr const char* kExtraKeys[] = {"extra0", "extra1", "extra2"};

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

std::int32_t default_of(Written when) { return when == Written::NotOne ? 1 : 0; }

void save_common(Slice* sl, ReloadNode* node) {
  if (sl->Lookup != 0) SaveProp(node, "lookup", sl->Lookup);
  for (const PairKey& k : kPositionKeys) {
    std::int32_t v = k.y ? (sl->*k.pair).y : (sl->*k.pair).x;
    if (written(k.when, v, sl)) SaveProp(node, k.key, v);
  }
  for (const CommonKey& k : kCommonKeys) {
    std::int32_t v = at(sl, k.field);
    if (written(k.when, v, sl)) SaveProp(node, k.key, v);
  }
  for (int e = 0; e < 3; ++e) {
    if (sl->Extra[e] != 0) SaveProp(node, kExtraKeys[e], sl->Extra[e]);
  }
}

void load_common(Slice* sl, ReloadNode* node) {
  sl->Lookup = LoadProp(node, "lookup", 0);
  for (const PairKey& k : kPositionKeys) {
    std::int32_t v = LoadProp(node, k.key, default_of(k.when));
    (k.y ? (sl->*k.pair).y : (sl->*k.pair).x) = v;
  }
  for (const CommonKey& k : kCommonKeys) {
    std::int32_t def = default_of(k.when);
    at(sl, k.field) = k.kind == Kind::Boolean ? LoadPropBool(node, k.key, def) : LoadProp(node, k.key, def);
  }
  for (int e = 0; e < 3; ++e) sl->Extra[e] = LoadProp(node, kExtraKeys[e], 0);
}

void fail_load(const std::string& text) { report_at_errlvl(text, ErrorLevel::ErrorScreen); }

void restore_handle(Slice* sl, ReloadNode* node) {
  std::int32_t slot = LoadProp(node, "tableslot_handle", 0);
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
  if (!node) {
    debug("LoadProp null node ptr");
    return default_value;
  }
  ReloadNode* ch = ChildByName(node, key);
  return ch ? static_cast<std::int32_t>(NodeInteger(ch)) : default_value;
}

std::int32_t LoadPropBool(ReloadNode* node, const std::string& key, std::int32_t default_value) {
  if (!node) {
    debug("LoadPropBool null node ptr");
    return default_value;
  }
  ReloadNode* ch = ChildByName(node, key);
  if (!ch) return default_value;
  return NodeInteger(ch) != 0 ? -1 : 0;
}

double LoadPropFloat(ReloadNode* node, const std::string& key, double default_value) {
  if (!node) {
    debug("LoadPropFloat null node ptr");
    return default_value;
  }
  ReloadNode* ch = ChildByName(node, key);
  return ch ? NodeFloat(ch) : default_value;
}

std::string LoadPropStr(ReloadNode* node, const std::string& key, const std::string& default_value) {
  if (!node) {
    debug("LoadPropStr null node ptr");
    return default_value;
  }
  ReloadNode* ch = ChildByName(node, key);
  return ch ? NodeValueString(ch) : default_value;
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

void SliceLoadFromNode(Slice* sl, ReloadNode* node, bool load_handles) {
  if (!sl) return debug("SliceLoadFromNode null slice ptr");
  if (!node) return debug("SliceLoadFromNode null node ptr");
  if (sl->NumChildren > 0) {
    debug("SliceLoadFromNode slice already has " + std::to_string(sl->NumChildren) + " children");
  }
  load_common(sl, node);
  if (load_handles) restore_handle(sl, node);
  if (sl->Context) sl->Context->Load(node);
  std::string type_name = LoadPropStr(node, "type", "");
  std::int32_t type = SliceTypeByName(type_name);
  if (type == -1) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "Unrecognized slice name \"" + type_name + "\"");
    return fail_load("Could not load slice: invalid type " + type_name);
  }
  if (type == slSpecial && HasChild(node, "class")) {
    return fail_load("Could not load slice: invalid class " + LoadPropStr(node, "class", ""));
  }
  Slice* typed = NewSliceByType(type, nullptr, 0);
  if (typed) ReplaceSliceType(sl, typed);
  if (sl->Load) sl->Load(sl, node);
  ReloadNode* children = ChildByName(node, "children");
  for (ReloadNode* ch = children ? FirstChildNode(children) : nullptr; ch; ch = NextSiblingNode(ch)) {
    if (Slice* child = NewSlice(sl)) SliceLoadFromNode(child, ch, load_handles);
  }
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
  SliceLoadFromNode(sl, DocumentRoot(doc.get()), load_handles);
}

std::string SLICECOLLECTIONCONTEXT::description() {
  std::string text = "Collection";
  if (id >= 0) text += " " + std::to_string(id);
  if (!name.empty()) text += " " + name;
  return text;
}

void SLICECOLLECTIONCONTEXT::Save(ReloadNode* node) { SaveProp(node, "collection_name", name); }
void SLICECOLLECTIONCONTEXT::Load(ReloadNode* node) { name = LoadPropStr(node, "collection_name", ""); }
