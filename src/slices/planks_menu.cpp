// Building plank menus from templates, and the looks of their states.
#include <string>

#include "core/filesys.h"
#include "core/messages.h"
#include "slices/planks.h"
#include "slices/slice_collections.h"
#include "slices/slice_lookup.h"
#include "slices/slice_persist.h"
#include "slices/slice_types.h"

namespace {

void bug8(const std::string& text) { debug_at_errlvl(ErrorLevel::BugScreen, text); }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A plain clone drops the engine's own (negative) lookup codes, and with
// them the "plank holder" and "plank menu selectable" codes that make a
// plank a plank and give it its looks. Each slice is copied one at a time,
// so its code goes to its own copy whatever children the clone leaves out
// (map slices, or one it could not make).
Slice* clone_plank(Slice* src) {
  Slice* copy = CloneSliceTree(src, false);
  if (!copy) return nullptr;
  copy->Lookup = src->Lookup;
  for (Slice* s = src->FirstChild; s; s = s->NextSibling) {
    if (Slice* c = clone_plank(s)) SetSliceParent(c, copy);
  }
  return copy;
}

}  // namespace

Slice* PLANK_MENU_APPEND(Slice* root, std::int32_t menu_code, Slice* templ, const InsertCodeArgs& codes) {
  if (!root) {
    bug8("PLANK_MENU_APPEND: null slice ptr");
    return nullptr;
  }
  Slice* menu = LookupSlice(menu_code, root);
  if (!menu) {
    bug8("PLANK_MENU_APPEND: menu not found: " + std::to_string(menu_code));
    return nullptr;
  }
  if (!templ) {
    bug8("PLANK_MENU_APPEND: plank collection null ptr");
    return nullptr;
  }
  Slice* plank = nullptr;
  if (Slice* holder = LookupSlice(lookup::plank_holder, templ)) {
    plank = clone_plank(holder);
    if (plank) plank->Fill = -1;
  } else {
    plank = clone_plank(templ);
    if (plank) plank->Lookup = lookup::plank_holder;
  }
  if (!plank) return nullptr;
  SetSliceParent(plank, menu);
  EXPAND_SLICE_TEXT_INSERT_CODES(plank, codes);
  return plank;
}

Slice* PLANK_MENU_APPEND(Slice* root, std::int32_t menu_code, std::int32_t collection_kind,
                         const InsertCodeArgs& codes) {
  Slice* collection = NewSliceByType(slContainer, nullptr, 0);
  if (!collection) {
    bug8("PLANK_MENU_APPEND: plank collection not found " + std::to_string(collection_kind));
    return nullptr;
  }
  load_slice_collection(collection, collection_kind, 0);
  Slice* plank = PLANK_MENU_APPEND(root, menu_code, collection, codes);
  DeleteSlice(collection);
  return plank;
}

void PLANK_MENU_CLEAR(Slice* root, std::int32_t menu_code) {
  if (!root) return bug8("PLANK_MENU_CLEAR: null slice ptr");
  Slice* menu = LookupSlice(menu_code, root);
  if (!menu) return bug8("PLANK_MENU_CLEAR: menu not found: " + std::to_string(menu_code));
  DeleteSliceChildren(menu);
}

void clear_spell_planks(Slice* spells_root) {
  PLANK_MENU_CLEAR(spells_root, lookup::spell_listlist);
  PLANK_MENU_CLEAR(spells_root, lookup::spell_spelllist);
}

Slice* load_plank_from_file(const std::string& file) {
  if (!real_isfile(file) || !fileisreadable(file)) {
    debug_and_notify("load_plank_from_file: unable to open file " + quoted(file));
    return nullptr;
  }
  Slice* loaded = NewSlice(nullptr);
  if (!loaded) return nullptr;
  SliceLoadFromFile(loaded, file);
  // The loaded collection's context is attached only once the file has been
  // read.
  if (!loaded->Context) {
    DeleteSlice(loaded);
    debug_and_notify("load_plank_from_file: unable to load slices from " + quoted(file));
    return nullptr;
  }
  Slice* holder = LookupSlice(lookup::plank_holder, loaded);
  if (!holder) debug_and_notify("load_plank_from_file: could not find plank holder");
  Slice* plank = holder ? clone_plank(holder) : nullptr;
  DeleteSlice(loaded);
  return plank;
}

void SET_PLANK_STATE(PlankState& state, Slice* plank, std::int32_t plank_state) {
  if (!plank) return bug8("SET_PLANK_STATE: null slice ptr");
  for (Slice* s = plank; s; s = NextSliceInTree(s, plank)) {
    if (s->Lookup != lookup::plank_menu_selectable) continue;
    if (state.set_state) {
      state.set_state(s, plank_state);
    } else {
      default_plank_look(s, plank_state);
    }
  }
}

void default_plank_look(Slice* sl, std::int32_t plank_state) {
  if (!sl) return;
  struct Look {
    std::int32_t state, text_col;
    bool highlight;
  };
  static constexpr Look kLooks[] = {{0, -2, false},  {1, -5, true},  {2, -3, false}, {3, -7, true},
                                    {4, -19, false}, {5, -21, true}, {9, -38, false}};
  const Look* look = nullptr;
  for (const Look& l : kLooks) {
    if (l.state == plank_state) look = &l;
  }
  if (sl->SliceType == slText) {
    if (look) ChangeTextSlice(sl, kTextSliceUnchanged, look->text_col);
  } else if (sl->SliceType == slRectangle) {
    sl->Visible = !look || look->highlight ? -1 : 0;
    if (look && look->highlight) ChangeRectangleSlice(sl, -2, -8);
  }
}
