/*
 * Maps the integers scripts hold to slices, and answers the checks that commands share on their
 * arguments. A handle is an index into g_table, and the slice keeps the same number in its
 * TableSlot. New handles come from a search that moves forward from g_next; frees behind it are
 * counted, and enough of them send it back to 1. The type checks pass through valid_plotslice
 * before they look at the slice itself. check_keyval_arg stands apart from the table and ORs key,
 * mouse and control states into one value. install_handle_hooks gives the slice tree its way into
 * the table.
 */
#include "script/handles.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "gamedata/general.h"
#include "graphics/input/keyqueries.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "script/scripterr.h"
#include "slices/slice.h"
#include "slices/slice_types.h"

namespace {

using std::int32_t;

constexpr int32_t kStartEntries = 64;
// Frees behind the cursor after which the search starts over from 1.
constexpr int32_t kFreedRestart = 5000;

bool no_click_keys() { return false; }
void no_buttons(int32_t& clicked, int32_t& held) { clicked = held = 0; }
const KeyvalMouseHooks kDefaultMouse{no_click_keys, no_buttons};
KeyvalMouseHooks g_mouse = kDefaultMouse;

// Index 0 is unused so that a handle is its own index.
std::vector<Slice*> g_table(kStartEntries + 1, nullptr);
// Bounds what valid_plotslice accepts. It rises with new handles and is not lowered when an entry
// is cleared, so a freed handle is reported as deleted and not as invalid.
int32_t g_highest = 0;
// Where the next search begins. Entries ahead of it may already be taken, since
// set_plotslice_handle fills the table without moving it.
int32_t g_next = 1;
int32_t g_freed_below = 0;

int32_t upper() { return static_cast<int32_t>(g_table.size()) - 1; }

// The result is larger than any positive argument, so the requested entry fits after one resize:
// 64 grows to 128, and a saved handle of 200 gives 332.
int32_t grown_upper(int32_t from) { return static_cast<int32_t>(std::lround(from * 1.5 + 32)); }

std::string id_of(const Slice* sl) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(sl));
  return buf;
}

std::string name_prefix() { return current_command_name() + ": "; }

// The valid_plotslice call must come first: it proves the index in range and the entry non-null
// for the lookup below.
bool has_type(int32_t handle, int32_t type, const char* what) {
  if (!valid_plotslice(handle, 5)) return false;
  if (g_table[static_cast<std::size_t>(handle)]->SliceType == type) return true;
  scripterr(name_prefix() + "slice handle " + std::to_string(handle) + what, 5);
  return false;
}

}  // namespace

void set_keyval_mouse_hooks(const KeyvalMouseHooks& hooks) {
  KeyvalMouseHooks h = hooks;
  hooks::fill_defaults(h, kDefaultMouse, &KeyvalMouseHooks::click_keys, &KeyvalMouseHooks::mouse_buttons);
  g_mouse = h;
}

const KeyvalMouseHooks& keyval_mouse_hooks() { return g_mouse; }

bool mouse_clicks_count_as_keys() { return g_mouse.click_keys(); }

int32_t plotslices_size() { return upper(); }
Slice* plotslice_at(int32_t handle) {
  return handle >= 1 && handle <= upper() ? g_table[static_cast<std::size_t>(handle)] : nullptr;
}
int32_t plotslices_highest() { return g_highest; }

// Leaves the slice's own TableSlot alone. With the cursor at 10, clearing entry 4 is counted,
// while clearing 12 is not, because the search will still come to it.
void clear_plotslice(int32_t handle) {
  if (handle < 1 || handle > upper()) return;
  g_table[static_cast<std::size_t>(handle)] = nullptr;
  if (handle < g_next) g_freed_below++;
}

// Takes the first empty entry at or after the cursor and grows the table when there is none,
// rather than wrapping round. A freed handle behind the cursor therefore stays empty for a while,
// and a script still holding it gets an error instead of another slice.
int32_t create_plotslice_handle(Slice* sl) {
  if (!sl) {
    scripterr("create_plotslice_handle null ptr", 8);
    return 0;
  }
  // A second entry for the same slice would leave one of them dangling, as TableSlot can name only
  // one.
  if (sl->TableSlot != 0) {
    Slice* held = plotslice_at(sl->TableSlot);
    scripterr("Error: " + SliceTypeName(sl) + " " + id_of(sl) + " references plotslices(" +
                  std::to_string(sl->TableSlot) + ") which has " + id_of(held),
              8);
    return 0;
  }
  // The 5001st counted free makes the next call search from 1 again, where the freed entries can
  // be reused.
  if (g_freed_below > kFreedRestart) {
    g_freed_below = 0;
    g_next = 1;
  }
  int32_t handle = 0;
  for (int32_t i = g_next; i <= upper(); ++i) {
    if (!g_table[static_cast<std::size_t>(i)]) {
      handle = i;
      break;
    }
  }
  // The first entry past the old end is empty because resize fills with null. A full table of 64
  // gives handle 65 and now reaches 128.
  if (handle == 0) {
    const int32_t old = upper();
    g_table.resize(static_cast<std::size_t>(grown_upper(old)) + 1, nullptr);
    handle = old + 1;
  }
  g_table[static_cast<std::size_t>(handle)] = sl;
  g_next = handle + 1;
  sl->TableSlot = handle;
  if (handle > g_highest) g_highest = handle;
  return handle;
}

// Unlike create_plotslice_handle, this carries on after reporting a conflict: the slice ends up at
// the requested handle in either case. A handle below 1 is ignored without a report.
void set_plotslice_handle(Slice* sl, int32_t handle) {
  if (!sl) {
    debug_at_errlvl(ErrorLevel::BugScreen, "SET_PLOTSLICE_HANDLE: null ptr");
    return;
  }
  if (handle < 1) return;
  if (sl->TableSlot != 0) {
    report_engine_bug("set_plotslice_handle shouldn't be called on a slice with existing TableSlot");
    // The old entry would outlive the slice: deleting it clears only the
    // entry its TableSlot names.
    if (sl->TableSlot != handle && plotslice_at(sl->TableSlot) == sl) clear_plotslice(sl->TableSlot);
  }
  // This has to come before the entry is read below, since a saved handle may lie far beyond the
  // present table.
  if (handle > upper()) g_table.resize(static_cast<std::size_t>(grown_upper(handle)) + 1, nullptr);
  if (handle > g_highest) g_highest = handle;
  if (Slice* displaced = g_table[static_cast<std::size_t>(handle)]) {
    report_engine_bug("set_plotslice_handle: non-empty plotslices(" + std::to_string(handle) + ")");
    // The overwritten slice no longer owns the entry.
    if (displaced != sl) displaced->TableSlot = 0;
  }
  g_table[static_cast<std::size_t>(handle)] = sl;
  sl->TableSlot = handle;
}

int32_t slice_handle_for_result(Slice* sl) {
  if (!sl) return 0;
  return sl->TableSlot != 0 ? sl->TableSlot : create_plotslice_handle(sl);
}

// With g_highest at 0, valid_plotslice refuses the old handles until new ones are given out.
// Entries that are still occupied are stepped over by the next search.
void reset_plotslice_cursor() {
  g_freed_below = 0;
  g_highest = 0;
  g_next = 1;
}

bool valid_plotslice(int32_t handle, int32_t level) {
  if (handle < 1 || handle > g_highest || handle > upper()) {
    if (level > 0) scripterr(name_prefix() + "invalid slice handle " + std::to_string(handle), level);
    return false;
  }
  if (!g_table[static_cast<std::size_t>(handle)]) {
    if (level > 0) scripterr(name_prefix() + "slice handle " + std::to_string(handle) + " has already been deleted", level);
    return false;
  }
  return true;
}

// The && matters: the data check runs only once the handle is known to name a sprite, so it gets a
// non-null slice.
bool valid_plotsprite(int32_t handle) {
  return has_type(handle, slSprite, " is not a sprite") && valid_spriteslice_dat(plotslice_at(handle));
}
bool valid_plotrect(int32_t handle) { return has_type(handle, slRectangle, " is not a rect"); }
bool valid_plotellipse(int32_t handle) { return has_type(handle, slEllipse, " is not an ellipse"); }
bool valid_plotgrid(int32_t handle) { return has_type(handle, slGrid, " is not a grid"); }
bool valid_plotline(int32_t handle) { return has_type(handle, slLine, " is not a line"); }
bool valid_plotscroll(int32_t handle) { return has_type(handle, slScroll, " is not a scroll"); }
bool valid_plotselect(int32_t handle) { return has_type(handle, slSelect, " is not a select"); }
bool valid_plotpanel(int32_t handle) { return has_type(handle, slPanel, " is not a panel"); }

bool valid_plottextslice(int32_t handle) {
  if (!has_type(handle, slText, " is not text")) return false;
  const Slice* sl = plotslice_at(handle);
  if (sl && sl->SliceData) return true;
  scripterr(name_prefix() + "text slice handle " + std::to_string(handle) + " has null data", 8);
  return false;
}

bool valid_spriteslice_dat(Slice* sl) {
  if (!sl) {
    scripterr("null slice ptr in valid_spriteslice_dat", 8);
    return false;
  }
  if (sl->SliceData) return true;
  scripterr(SliceTypeName(sl) + " handle " + std::to_string(command_args()[0]) + " has null dat pointer", 8);
  return false;
}

// Only words and sends the report; the decision is made in slice_resize_refusal.
void check_slice_resizable(Slice* sl, int32_t handle, const std::string& reason, int32_t level) {
  scripterr(current_command_name() + ": " + SliceTypeName(sl) + " slice handle " + std::to_string(handle) +
                " cannot be resized" + reason,
            level);
}

// True lets the resize go ahead; false means a report has already been sent. A dimension passed as
// kept cannot conflict with covering or filling.
bool slice_resize_refusal(int32_t handle, bool width_kept, bool height_kept) {
  if (!valid_plotslice(handle, 5)) return false;
  Slice* sl = plotslice_at(handle);
  if (!SliceResizable(sl)) {
    check_slice_resizable(sl, handle, sl->SliceType == slText ? ", unless wrap is enabled" : ", due to its type", 5);
    return false;
  }
  // Bit 0 covers the width and bit 1 the height. With CoverChildren at 1, a command that changes
  // only the height passes and one that changes the width is refused.
  if (((sl->CoverChildren & 1) && !width_kept) || ((sl->CoverChildren & 2) && !height_kept)) {
    check_slice_resizable(sl, handle, " while Covering Children", 2);
    return false;
  }
  if (sl->Fill) {
    // Mode 0 fixes both dimensions, 1 the width and 2 the height; another value blocks nothing.
    const bool ok = sl->FillMode == 0   ? width_kept && height_kept
                    : sl->FillMode == 1 ? width_kept
                    : sl->FillMode == 2 ? height_kept
                                        : true;
    if (!ok) {
      check_slice_resizable(sl, handle, " while Filling Parent", 2);
      return false;
    }
  }
  return true;
}

// The result points into the slice's own data, so it must not be kept beyond that data's life. A
// null slice is reported whatever report says, while missing slice data gives null without a
// report.
DrawOptions* GET_SLICE_DRAWOPTS(Slice* sl, bool report) {
  if (!sl) {
    debug_at_errlvl(ErrorLevel::BugScreen, "GET_SLICE_DRAWOPTS: null ptr");
    return nullptr;
  }
  if (sl->SliceType == slSprite) {
    SpriteSliceData* dat = GetSpriteSliceData(sl);
    return dat ? &dat->drawopts : nullptr;
  }
  if (sl->SliceType == slMap) {
    MapSliceData* dat = GetMapSliceData(sl);
    return dat ? &dat->drawopts : nullptr;
  }
  if (report)
    scripterr(current_command_name() + ": " + SliceTypeName(sl) +
                  " slices don't have blending settings. This command can only be used on Sprite or Map layer slices",
              5);
  return nullptr;
}

bool valid_save_slot(int32_t slot) {
  return check_arg_in_range(slot, 1, 1000, "save slot", nullptr, ErrorLevel::ErrorLine);
}

bool valid_string_id(int32_t id, int32_t level) {
  if (level <= 0) return id >= 0 && id <= kLastPlotString;
  return check_arg_in_range(id, 0, kLastPlotString, "string ID", nullptr, static_cast<ErrorLevel>(level));
}

// Each source can only add bits to the state, so the order of the steps does not affect the
// result.
int32_t check_keyval_arg(int32_t key, int32_t player) {
  if (key < -9 || key > 163) {
    scripterr(name_prefix() + "invalid scancode keyval(" + std::to_string(key) + ")", 4);
    return 0;
  }
  int32_t state = PLAYER_KEYVAL(key, player, 0, 0, true);
  if (mouse_clicks_count_as_keys()) {
    int32_t clicked = 0, held = 0;
    g_mouse.mouse_buttons(clicked, held);
    // The mask selects the mouse buttons that count for this code: any of the three for -1, left
    // for -6, right for -7 and -9. With -6, a left button both clicked and held adds 6 and 1,
    // giving 7.
    const int32_t buttons = key == -1 ? 7 : key == -6 ? 1 : (key == -7 || key == -9) ? 2 : 0;
    if (clicked & buttons) state |= 6;
    if (held & buttons) state |= 1;
  }
  // Gives the other code of a pair, or 0 for none. 72 gives 105 and 105 gives 72; 107 and 111 have
  // no entry and give 0.
  auto twin = [](int32_t k) -> int32_t {
    if (k >= 71 && k <= 83) return k + 33;
    if ((k >= 104 && k <= 106) || (k >= 108 && k <= 110) || (k >= 112 && k <= 116)) return k - 33;
    switch (k) {
      case 28: return 103;
      case 103: return 28;
      case 53: return 102;
      case 102: return 53;
      case 69: return 118;
      case 118: return 69;
      default: return 0;
    }
  };
  // A set bit 24 turns the twins off.
  if (!read_general_bitset(24))
    if (const int32_t t = twin(key)) state |= PLAYER_KEYVAL(t, player, 0, 0, true);
  // A set bit 47 turns this step off. The switch looks at the code asked for and not at its twin.
  if (!read_general_bitset(47)) {
    int32_t control = 0;
    switch (key) {
      case 72: control = -2; break;
      case 80: control = -3; break;
      case 75: control = -4; break;
      case 77: control = -5; break;
      case 28: control = -6; break;
      case 1: control = -7; break;
      default: break;
    }
    if (control) state |= PLAYER_KEYVAL(control, player, 0, 0, true);
  }
  return state;
}

void install_handle_hooks() {
  SliceHooks h = slice_hooks();
  h.plotslices_size = plotslices_size;
  h.plotslice_at = plotslice_at;
  h.clear_plotslice = clear_plotslice;
  h.set_plotslice_handle = set_plotslice_handle;
  set_slice_hooks(h);
}

// Drops the entries without touching the slices. One that is still alive keeps its TableSlot, so
// create_plotslice_handle would refuse it.
void reset_handles_state() {
  g_table.assign(kStartEntries + 1, nullptr);
  reset_plotslice_cursor();
  g_mouse = kDefaultMouse;
}
