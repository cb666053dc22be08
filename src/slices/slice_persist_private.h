// The keys of the slice node form, shared by the loading of the keys every
// slice has and the types' own loaders. While a slice node is being loaded
// its children are matched to these once; each key's place in the list is
// its id there, fixed when the program is compiled, so that reading a key
// costs no search and no hash.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "slices/slice.h"

namespace slice_keys {

inline constexpr std::string_view kAll[] = {
    "lookup", "x", "y", "w", "h", "vis", "editorhidechildren", "paused", "clip", "vx", "vy", "vtickx", "vticky",
    "tx", "ty", "ttick", "alignh", "alignv", "anchorh", "anchorv", "clamph", "clampv", "padt", "padl", "padr",
    "padb", "cover", "fill", "fillmode", "sort", "autosort", "extra0", "extra1", "extra2", "type",
    "tableslot_handle", "class", "children", "collection_name", "col", "bordercol", "fillcol", "cols", "rows",
    "show", "index", "style", "check_depth", "vertical", "primary", "pixels", "percent", "padding", "dir0", "dir1",
    "padding0", "padding1", "skip_hidden", "min_breadth", "justified", "last_row_justified", "row_align",
    "cell_align", "fg", "bg", "raw_box_border", "border", "trans", "fuzzfactor", "fz_stationary", "fz_zoom", "s",
    "outline", "wrap", "bgcol", "sprtype", "asset", "32bit_asset", "rec", "pal", "frame", "fliph", "flipv",
    "scaled", "dissolving", "d_type", "d_time", "d_tick", "d_back", "d_auto", "blend", "blend_mode", "opacity"};
inline constexpr int kCount = static_cast<int>(std::size(kAll));

// A name missing from the list stops the compilation here.
consteval int id_of(std::string_view name) {
  for (int k = 0; k < kCount; ++k) {
    if (kAll[k] == name) return k;
  }
  std::abort();
}

}  // namespace slice_keys

// A key of the node form with its id.
struct SliceKey {
  consteval SliceKey(const char* key) : name(key), id(slice_keys::id_of(key)) {}
  std::string_view name;
  int id;
};

// LoadProp and its kin for a key of the form: the same answers, found
// through the loading slice's index when node is the node being loaded.
std::int32_t LoadKey(RELOAD::ReloadNode* node, SliceKey key, std::int32_t default_value);
std::int32_t LoadKeyBool(RELOAD::ReloadNode* node, SliceKey key, std::int32_t default_value);
double LoadKeyFloat(RELOAD::ReloadNode* node, SliceKey key, double default_value);
std::string LoadKeyStr(RELOAD::ReloadNode* node, SliceKey key);
