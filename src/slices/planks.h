// Plank menus: menus whose entries (planks) are subtrees of slices made from
// a template collection. The selection moves by screen geometry, by list
// order, by pages and to the ends; the menu scrolls with the wheel and to
// keep the selection in view; the selection's place survives a rebuild.
// Also the cursor-state helpers of ordinary menus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"

// A slice's address together with the serial it had when it was taken, so
// that a slice made later at the same address is not taken for it. Reads
// and compares as the address.
class SliceRef {
 public:
  SliceRef() = default;
  SliceRef(Slice* sl) : sl_(sl), serial_(sl ? sl->Serial : 0) {}
  operator Slice*() const { return sl_; }
  Slice* operator->() const { return sl_; }
  // Whether the slice at the address is the one taken; asked only once the
  // address is known to hold a live slice.
  bool same_slice() const { return sl_ && sl_->Serial == serial_; }

 private:
  Slice* sl_ = nullptr;
  std::uint64_t serial_ = 0;
};

// One per plank menu, owned by the screen showing it. Geometry is read as
// the last refresh left it.
struct PlankState {
  Slice* m = nullptr;  // the menu's root; the planks are found below it
  SliceRef cur;        // the selected plank. Dropped (made null) by the next
                       // operation once it has left m's tree, also when a
                       // new plank has been made at its address.
  std::int32_t unused = 0;
  bool (*is_plank)(Slice* sl) = nullptr;                        // null: DEFAULT_IS_PLANK
  void (*set_state)(Slice* sl, std::int32_t plank_state) = nullptr;  // null: default_plank_look
  bool cursor_saved = false;
  std::int32_t cursor_x = 0, cursor_y = 0;  // remembered centre, screen pixels
};

// Where start is taken, null means state.m.
bool DEFAULT_IS_PLANK(Slice* sl);
// The planks below start, start included, in tree order.
std::vector<Slice*> FIND_ALL_PLANKS(PlankState& state, Slice* start);
Slice* find_first_plank(PlankState& state, Slice* start);
Slice* find_last_plank(PlankState& state, Slice* start);
Slice* FIND_PLANK_AT_POS(PlankState& state, std::int32_t x, std::int32_t y, Slice* start);
Slice* FIND_PLANK_BY_EXTRA(PlankState& state, std::int32_t extra, std::int32_t value, Slice* start);
Slice* find_nearest_plank(PlankState& state, std::int32_t x, std::int32_t y, Slice* start);
Slice* FIND_PLANK_SCROLL(Slice* sl);

// Each of these gives whether the selection changed.
bool PLANK_MENU_ARROWS(PlankState& state, Slice* start = nullptr, bool list_order = false);
// axis 0 horizontal, 1 vertical; direction -1 or +1.
bool plank_move_in_direction(PlankState& state, std::int32_t axis, std::int32_t direction, Slice* start = nullptr);
bool plank_move_in_list(PlankState& state, std::int32_t step);
bool select_first_plank(PlankState& state);
bool select_last_plank(PlankState& state);
bool select_plank_by_extra(PlankState& state, std::int32_t extra, std::int32_t value, Slice* start = nullptr);

void PLANK_MENU_SCROLL_PAGE(PlankState& state, std::int32_t direction, Slice* start = nullptr);
void UPDATE_PLANK_SCROLLING(PlankState& state);
// Both give whether the menu scrolled; step is pixels per wheel notch.
bool PLANK_MENU_MOUSE_WHEEL(PlankState& state, std::int32_t step);
bool plank_menu_wheel_scroll(PlankState& state, std::int32_t dy, bool only_under_mouse);

void REMEMBER_PLANK_CURSOR_POS(PlankState& state);
void reselect_saved_plank(PlankState& state);

// Looks of the "plank menu selectable" slices of a plank: 0 normal, 1
// selected, 2 disabled, 3 selected disabled, 4 special, 5 selected special,
// 9 dimmed; states 1, 3 and 5 show the highlight rectangle.
void SET_PLANK_STATE(PlankState& state, Slice* plank, std::int32_t plank_state);
void default_plank_look(Slice* sl, std::int32_t plank_state);

// ---- Building plank menus --------------------------------------------------

// A deep copy of the template's "plank holder" (filling its parent), or of
// the whole template made a plank, as the last child of the menu with that
// lookup code below root, its texts' insert codes expanded; null on failure.
Slice* PLANK_MENU_APPEND(Slice* root, std::int32_t menu_code, Slice* templ, const InsertCodeArgs& codes);
// The same from the game's collection of that kind (id 0) or its default.
Slice* PLANK_MENU_APPEND(Slice* root, std::int32_t menu_code, std::int32_t collection_kind,
                         const InsertCodeArgs& codes);
// Deletes every plank (child) of the menu with that lookup code below root.
void PLANK_MENU_CLEAR(Slice* root, std::int32_t menu_code);
// Both plank menus of the spells screen, given its root slice.
void clear_spell_planks(Slice* spells_root);
// A detached copy of the "plank holder" of a slice file, or null after
// telling the player why.
Slice* load_plank_from_file(const std::string& file);

// ---- Menus of ordinary items -------------------------------------------------

struct MenuDef;
// The cursor and scroll state of any list on screen. Flags are 0 or -1.
struct MenuState {
  std::int32_t active = -1;  // the cursor shows and flashes
  std::int32_t pt = 0;       // the cursor; first - 1 for none
  std::int32_t hover = 0;    // the row under the mouse; first - 1 for none
  std::int32_t top = 0;      // the first row shown
  std::int32_t first = 0;
  std::int32_t last = 0;          // below first: an empty list
  std::int32_t size = 0;          // rows shown - 1
  std::int32_t need_update = 0;   // the owner rebuilds the list when it sees this
  std::int32_t tog = 0;           // the flashing phase, 0 or 1
  std::int32_t autosize = 0;      // size follows the page height
  std::int32_t autosize_ignore_pixels = 0;
  std::int32_t autosize_ignore_lines = 0;
  std::int32_t has_been_drawn = 0;  // the mouse finds rows only after this
  XYWHRect rect{0, 0, 0, 0};        // the rows on screen, as last drawn
  std::int32_t spacing = 0;         // the row pitch, as last drawn
  // Only a completed click moves the cursor to the hovered row.
  std::int32_t select_on_release = 0;
  std::int32_t drag_start_top = 0;  // first - 1 while no drag is going on
};

void init_menu_state(MenuState& state);
void init_menu_state_for_menu(MenuState& state, const MenuDef* menu);
bool menu_state_cursor_valid(const MenuState& state);

// What planks and menu states call in the menus built above the slices.
// A null entry means the default given with it.
struct PlankHooks {
  // The number of the menu's items that are shown. Default: 0.
  std::int32_t (*count_visible_menu_items)(const MenuDef* menu) = nullptr;
  // The menu's maximum rows, 0 for no maximum. Default: 0.
  std::int32_t (*menu_max_rows)(const MenuDef* menu) = nullptr;
  // Sorts the items, the cursor staying on its item. Default: nothing.
  void (*sort_menu_items_keep_cursor)(const MenuDef* menu, MenuState& state) = nullptr;
  // Keeps the cursor's row on the page. Default: nothing.
  void (*menu_state_clamp_top)(MenuState& state) = nullptr;
  // Clears the menus' type-to-select buffer. Default: nothing.
  void (*reset_select_by_typing)() = nullptr;
};
void set_plank_hooks(const PlankHooks& hooks);
const PlankHooks& plank_hooks();
void reset_plank_hooks();
