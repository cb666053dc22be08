// The type keys of the slice node form: each type's Save and Load, installed
// by its constructor. Most keys are rows of a table (key, field, when it is
// written, the default loading assumes); the few whose writing depends on
// other fields are written out by hand in the table's order.
#include <algorithm>
#include <cmath>

#include "core/debuglog.h"
#include "core/messages.h"
#include "slices/slice_persist.h"
#include "slices/slice_persist_private.h"
#include "slices/slice_types.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// Differs leaves a key out when the field equals the default that loading puts in, so the value
// survives its absence.
enum class When { Always, Differs };

// Ties a key to a field through a member pointer, so saving and loading share one name and one
// default. Only std::int32_t fields fit; strings and fractions are handled by hand.
template <class Data>
struct Key {
  SliceKey key;
  std::int32_t Data::*field;
  When when;
  std::int32_t def;  // what loading assumes when the key is absent
  // Affects loading only, which then goes through LoadKeyBool; saving writes the integer as it
  // stands.
  bool boolean = false;
};

template <class Data, std::size_t N>
void save_keys(ReloadNode* node, const Data& d, const Key<Data> (&keys)[N]) {
  for (const Key<Data>& k : keys) {
    if (k.when == When::Always || d.*k.field != k.def) SaveProp(node, std::string(k.key.name), d.*k.field);
  }
}

// Sets each field of the table even when its key is absent, so what the constructor or an earlier
// load left there is replaced by def.
template <class Data, std::size_t N>
void load_keys(ReloadNode* node, Data& d, const Key<Data> (&keys)[N]) {
  for (const Key<Data>& k : keys) {
    d.*k.field = k.boolean ? LoadKeyBool(node, k.key, k.def) : LoadKey(node, k.key, k.def);
  }
}

// The record of a slice handed to a type's Save or Load, or null after the
// "<name> null ptr" line.
template <class Data>
Data* record(Slice* sl, ReloadNode* node, const char* name) {
  // The cast is unchecked, so the caller must name the record that belongs to the slice's type;
  // just null is caught here.
  Data* d = sl && node ? static_cast<Data*>(sl->SliceData) : nullptr;
  if (!d) debug(std::string(name) + " null ptr");
  return d;
}

constexpr Key<LineSliceData> kLineKeys[] = {{"col", &LineSliceData::col, When::Always, 0}};

constexpr Key<EllipseSliceData> kEllipseKeys[] = {
    {"bordercol", &EllipseSliceData::bordercol, When::Always, 0},
    {"fillcol", &EllipseSliceData::fillcol, When::Always, 0},
};

constexpr Key<GridSliceData> kGridKeys[] = {
    {"cols", &GridSliceData::cols, When::Always, 1},
    {"rows", &GridSliceData::rows, When::Always, 1},
    {"show", &GridSliceData::show, When::Always, 0, true},
};

constexpr Key<SelectSliceData> kSelectKeys[] = {{"index", &SelectSliceData::index, When::Always, 0}};

constexpr Key<ScrollSliceData> kScrollKeys[] = {
    {"style", &ScrollSliceData::style, When::Always, 0},
    {"check_depth", &ScrollSliceData::check_depth, When::Differs, 0},
};

// "percent" comes between "pixels" and "padding".
constexpr Key<PanelSliceData> kPanelKeysBeforePercent[] = {
    {"vertical", &PanelSliceData::vertical, When::Always, 0, true},
    {"primary", &PanelSliceData::primary, When::Always, 0},
    {"pixels", &PanelSliceData::pixels, When::Differs, 0},
};
constexpr Key<PanelSliceData> kPanelKeysAfterPercent[] = {{"padding", &PanelSliceData::padding, When::Differs, 0}};

// Loading assumes directions 0 and 0 for absent keys, not the constructor's
// 1 and 2; both are always written, so only a hand-made node sees it.
constexpr Key<LayoutSliceData> kLayoutKeysBeforeJustified[] = {
    {"dir0", &LayoutSliceData::dir0, When::Always, 0},
    {"dir1", &LayoutSliceData::dir1, When::Always, 0},
    {"padding0", &LayoutSliceData::padding0, When::Differs, 0},
    {"padding1", &LayoutSliceData::padding1, When::Differs, 0},
    {"skip_hidden", &LayoutSliceData::skip_hidden, When::Differs, 0, true},
    {"min_breadth", &LayoutSliceData::min_breadth, When::Differs, 0},
    {"justified", &LayoutSliceData::justified, When::Differs, 0, true},
};

// A default here is the meaning of an absent key. Changing fuzzfactor from 50, say, would also
// change how nodes saved without that key load.
constexpr Key<RectangleSliceData> kRectangleTailKeys[] = {
    {"trans", &RectangleSliceData::translucent, When::Differs, 0},
    {"fuzzfactor", &RectangleSliceData::fuzzfactor, When::Differs, 50},
    {"fz_stationary", &RectangleSliceData::fz_stationary, When::Differs, 0, true},
    {"fz_zoom", &RectangleSliceData::fz_zoom, When::Differs, 1},
};

constexpr Key<TextSliceData> kTextKeys[] = {
    {"col", &TextSliceData::col, When::Differs, 0},
    {"outline", &TextSliceData::outline, When::Differs, 0, true},
    {"wrap", &TextSliceData::wrap, When::Differs, 0, true},
    {"bgcol", &TextSliceData::bgcol, When::Differs, 0},
};

}  // namespace

// A null argument has been logged by record already, so this function and its like simply do
// nothing then.
void SaveLineSlice(Slice* sl, ReloadNode* node) {
  if (auto* d = record<LineSliceData>(sl, node, "SaveLineSlice")) save_keys(node, *d, kLineKeys);
}
void LoadLineSlice(Slice* sl, ReloadNode* node) {
  if (auto* d = record<LineSliceData>(sl, node, "LoadLineSlice")) load_keys(node, *d, kLineKeys);
}

void SaveEllipseSlice(Slice* sl, ReloadNode* node) {
  if (auto* d = record<EllipseSliceData>(sl, node, "SaveEllipseSlice")) save_keys(node, *d, kEllipseKeys);
}
void LoadEllipseSlice(Slice* sl, ReloadNode* node) {
  if (auto* d = record<EllipseSliceData>(sl, node, "LoadEllipseSlice")) load_keys(node, *d, kEllipseKeys);
}

void SaveGridSlice(Slice* sl, ReloadNode* node) {
  if (auto* d = record<GridSliceData>(sl, node, "SaveGridSlice")) save_keys(node, *d, kGridKeys);
}
void LoadGridSlice(Slice* sl, ReloadNode* node) {
  auto* d = record<GridSliceData>(sl, node, "LoadGridSlice");
  if (!d) return;
  load_keys(node, *d, kGridKeys);
  // The default of 1 covers only an absent key; a stored 0 or -3 is raised to 1 here.
  d->rows = std::max(d->rows, 1);
  d->cols = std::max(d->cols, 1);
}

void SaveSelectSlice(Slice* sl, ReloadNode* node) {
  if (auto* d = record<SelectSliceData>(sl, node, "SaveSelectSlice")) save_keys(node, *d, kSelectKeys);
}
void LoadSelectSlice(Slice* sl, ReloadNode* node) {
  auto* d = record<SelectSliceData>(sl, node, "LoadSelectSlice");
  if (!d) return;
  load_keys(node, *d, kSelectKeys);
  // No key holds override, so loading resets it instead of keeping what the record had.
  d->override = -1;
}

void SaveScrollSlice(Slice* sl, ReloadNode* node) {
  if (auto* d = record<ScrollSliceData>(sl, node, "SaveScrollSlice")) save_keys(node, *d, kScrollKeys);
}
void LoadScrollSlice(Slice* sl, ReloadNode* node) {
  if (auto* d = record<ScrollSliceData>(sl, node, "LoadScrollSlice")) load_keys(node, *d, kScrollKeys);
}

void SavePanelSlice(Slice* sl, ReloadNode* node) {
  auto* d = record<PanelSliceData>(sl, node, "SavePanelSlice");
  if (!d) return;
  save_keys(node, *d, kPanelKeysBeforePercent);
  // Written whatever its value, and between the two tables so that the keys keep their order.
  SetChildFloat(node, "percent", d->percent);
  save_keys(node, *d, kPanelKeysAfterPercent);
}
void LoadPanelSlice(Slice* sl, ReloadNode* node) {
  auto* d = record<PanelSliceData>(sl, node, "LoadPanelSlice");
  if (!d) return;
  load_keys(node, *d, kPanelKeysBeforePercent);
  // A stored 5 becomes 1 and a stored -2 becomes 0.
  d->primary = std::clamp(d->primary, 0, 1);
  // Absent, the share is 0.0: the table's default, not the constructor's.
  // A share that is not a finite number means nothing; taken as absent it
  // also keeps two saves of the same tree equal (NaN never is).
  d->percent = LoadKeyFloat(node, "percent", 0.0);
  if (!std::isfinite(d->percent)) d->percent = 0.0;
  load_keys(node, *d, kPanelKeysAfterPercent);
}

void SaveLayoutSlice(Slice* sl, ReloadNode* node) {
  auto* d = record<LayoutSliceData>(sl, node, "SaveLayoutSlice");
  if (!d) return;
  save_keys(node, *d, kLayoutKeysBeforeJustified);
  // Only the key that fits the mode is written. With justified set, a row_align of 2 is left out
  // and loads as 0; without it, last_row_justified is the one dropped.
  if (d->justified && d->last_row_justified) SaveProp(node, "last_row_justified", d->last_row_justified);
  if (!d->justified && d->row_align) SaveProp(node, "row_align", d->row_align);
  if (d->cell_align) SaveProp(node, "cell_align", d->cell_align);
}
// Ends by making the two directions differ in their lowest bit, changing dir1 if needed. A node
// without either key gives 0 and 0, so dir1 becomes 1; 1 and 3 give dir1 = 0; 2 and 1 already
// differ and stay.
void LoadLayoutSlice(Slice* sl, ReloadNode* node) {
  auto* d = record<LayoutSliceData>(sl, node, "LoadLayoutSlice");
  if (!d) return;
  load_keys(node, *d, kLayoutKeysBeforeJustified);
  d->last_row_justified = LoadKeyBool(node, "last_row_justified", 0);
  d->row_align = LoadKey(node, "row_align", 0);
  d->cell_align = LoadKey(node, "cell_align", 0);
  // Rows grow across the axis they stack on.
  if ((d->dir0 & 1) == (d->dir1 & 1)) d->dir1 = (d->dir0 & 1) ^ 1;
}

void SaveRectangleSlice(Slice* sl, ReloadNode* node) {
  auto* d = record<RectangleSliceData>(sl, node, "SaveRectangleSlice");
  if (!d) return;
  // A style stands in for colours and border, which are then not written; loading calls
  // UpdateRectangleSliceStyle instead of reading them.
  if (d->style >= 0) {
    SaveProp(node, "style", d->style);
  } else {
    if (d->fgcol) SaveProp(node, "fg", d->fgcol);
    if (d->bgcol) SaveProp(node, "bg", d->bgcol);
    // One of the two border keys is written, and which one tells loading the mode.
    if (d->use_raw_box_border) {
      SaveProp(node, "raw_box_border", d->raw_box_border);
    } else {
      // Written even when 0, because an absent border loads as -1.
      SaveProp(node, "border", d->border);
    }
  }
  save_keys(node, *d, kRectangleTailKeys);
}
void LoadRectangleSlice(Slice* sl, ReloadNode* node) {
  auto* d = record<RectangleSliceData>(sl, node, "LoadRectangleSlice");
  if (!d) return;
  // Read before the style is looked at, since a style returns early and these keys apply either
  // way.
  load_keys(node, *d, kRectangleTailKeys);
  d->style = LoadKey(node, "style", -1);
  if (d->style >= 0) {
    d->style_loaded = 0;
    UpdateRectangleSliceStyle(d);
    return;
  }
  d->fgcol = LoadKey(node, "fg", 0);
  d->bgcol = LoadKey(node, "bg", 0);
  d->border = LoadKey(node, "border", -1);
  // -1 stands for an absent key: the flag is turned off and the value becomes 0. A stored 0 is a
  // real raw border and turns the flag on, so testing for nonzero would lose it.
  std::int32_t raw = LoadKey(node, "raw_box_border", -1);
  d->use_raw_box_border = raw >= 0 ? -1 : 0;
  d->raw_box_border = raw == -1 ? 0 : raw;
}

void SaveTextSlice(Slice* sl, ReloadNode* node) {
  auto* d = record<TextSliceData>(sl, node, "SaveTextSlice");
  if (!d) return;
  // Written even when empty, unlike other strings.
  SetChildString(node, "s", d->s);
  save_keys(node, *d, kTextKeys);
}
void LoadTextSlice(Slice* sl, ReloadNode* node) {
  auto* d = record<TextSliceData>(sl, node, "LoadTextSlice");
  if (!d) return;
  d->s = LoadKeyStr(node, "s");
  load_keys(node, *d, kTextKeys);
  // Comes last because the size depends on the string, wrap and outline just read. With wrap set
  // it also depends on the slice's width, so Size.x has to be loaded before this is called.
  UpdateTextSlice(sl);
}

// Map slices have no keys of their own here: saving and loading only log a null argument and leave
// node and slice unchanged.
void SaveMapSlice(Slice* sl, ReloadNode* node) {
  if (!sl || !node) debug("SaveMapSlice null ptr");
}
void LoadMapSlice(Slice* sl, ReloadNode* node) {
  if (!sl || !node) debug("LoadMapSlice null ptr");
}
