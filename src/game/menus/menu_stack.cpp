/*
 * Keeps the open menus and their cursor states in two parallel arrays, the last entry being the
 * top menu that takes input. Opening loads a record, restores its cursor, sorts its items and
 * gives out handles; closing first raises the menu to the top, so removal is always from the end.
 * Item flags are recomputed from tags, map and backend, and a menu is sorted again only when a
 * flag changed or its state asks for it. The loop, the game screen and the debugger reach the
 * stack through the hooks installed here.
 */
#include "game/menus/menu_stack.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_activation.h"
#include "game/menus/menu_defs.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/state/tags.h"
#include "game/textboxes/textboxes.h"
#include "game/world_seams.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/backend_calls.h"
#include "script/debugger.h"
#include "script/fibres.h"
#include "script/scripterr.h"
#include "slices/planks.h"

namespace {

constexpr std::int32_t kControlMenu = -7;

// Index = slot. Both always hold topmenu() + 1 entries.
std::vector<MenuDef> g_menus;
std::vector<MenuState> g_states;
// The last handles given out; never reset by a new game, so a handle names
// one menu or item for the whole run.
std::int32_t g_next_menu_handle = 0;
std::int32_t g_next_menu_item_handle = 0;

bool slot_exists(std::int32_t slot) { return slot >= 0 && slot < static_cast<std::int32_t>(g_menus.size()); }

// Exactly one state is active, the last, with -1 standing for true.
void mark_top_active() {
  for (MenuState& s : g_states) s.active = 0;
  if (!g_states.empty()) g_states.back().active = -1;
}

// Disabled items (or those hidden because disabled) go last, the cursor
// staying on its item.
void reinit_state(std::int32_t slot) { init_menu_state_for_menu(g_states[slot], &g_menus[slot]); }

bool menu_open() { return !g_menus.empty(); }
// An empty stack allows gameplay and, in the next function, suspends nobody.
bool top_menu_allows_gameplay() { return g_menus.empty() || g_menus.back().bits[kMenuAllowGameplay]; }
bool top_menu_suspends_player() { return !g_menus.empty() && g_menus.back().bits[kMenuSuspendPlayer]; }
void open_main_menu(std::int32_t record) { add_menu(record, false); }

// Rebuilding comes first so that no menu is drawn from a stale layout. Slots are drawn from the
// bottom up, which leaves the top menu over the others.
void draw_menus(std::int32_t page) {
  rebuild_dirty_menus();
  for (std::size_t slot = 0; slot < g_menus.size(); ++slot)
    menu_engine_hooks().draw_menu(g_menus[slot], g_states[slot], page);
}

bool tag_holds(std::int32_t tag) { return check_tag_or_onetime(tag, true); }

}  // namespace

std::int32_t topmenu() { return static_cast<std::int32_t>(g_menus.size()) - 1; }
MenuDef& menu_at(std::int32_t slot) { return g_menus[slot]; }
MenuState& menu_state_at(std::int32_t slot) { return g_states[slot]; }

// With a duplicate refused, the menu already open keeps its handle, cursor and items; nothing is
// reloaded. Otherwise both arrays grow together, which may move their entries, so references from
// menu_at or menu_state_at must not be kept across this call.
std::int32_t add_menu(std::int32_t record, bool allow_duplicate) {
  if (record >= 0 && !allow_duplicate) {
    const std::int32_t slot = find_menu_by_record(record);
    if (slot >= 0) {
      bring_menu_forward(slot);
      return g_menus.back().handle;
    }
  }
  g_menus.emplace_back();
  g_states.emplace_back();
  MenuDef& menu = g_menus.back();
  MenuState& state = g_states.back();
  state.pt = 0;
  state.top = 0;
  state.select_on_release = 0;
  if (record != -1) {
    load_menu_data(game_menu_files(), menu, record);
    BoundedArray<std::int32_t>& remembered = remembered_menu_pts();
    // Set before reinit_state, while the items are as loaded: the remembered number is a place in
    // definition order, and the sorting then carries the cursor along with its item.
    if (menu.bits[kMenuRememberSelection] && remembered.holds(record)) state.pt = remembered[record];
  }
  reinit_state(topmenu());
  mark_top_active();
  update_menu_item_visibility();
  if (game_loop_hooks().read_gen_bool("/mouse/move_hero/cancel_on_menu"))
    world_seams().cancel_mouse_hero_pathing(0, true);
  return assign_menu_handles(g_menus.back());
}

// Counters are raised before use, so the first handle is 1 and 0 stays free to mean none. With
// counters at 4 and 10, a menu of two items gets 5 and its items 11 and 12.
std::int32_t assign_menu_handles(MenuDef& menu) {
  menu.handle = ++g_next_menu_handle;
  for (MenuDefItem* item : menu.items) item->handle = ++g_next_menu_item_handle;
  return menu.handle;
}

// Searched from the top, so among duplicates the one opened or raised last is found.
std::int32_t find_menu_by_record(std::int32_t record) {
  for (std::int32_t slot = topmenu(); slot >= 0; --slot)
    if (g_menus[slot].record == record) return slot;
  return -1;
}

std::int32_t find_menu_by_handle(std::int32_t handle) {
  for (std::int32_t slot = 0; slot <= topmenu(); ++slot)
    if (g_menus[slot].handle == handle) return slot;
  return -1;
}

// Neighbours are swapped step by step, menu and state together: raising slot 1 of A B C D gives A
// C D B. Slot numbers from there up then name other menus, so hold a handle where a menu must be
// found again.
void bring_menu_forward(std::int32_t slot) {
  if (!slot_exists(slot)) {
    scripterr("bring_menu_forward: invalid slot " + std::to_string(slot), 4);
    return;
  }
  g_states.back().active = 0;
  for (std::int32_t i = slot; i < topmenu(); ++i) {
    std::swap(g_menus[i], g_menus[i + 1]);
    std::swap(g_states[i], g_states[i + 1]);
  }
  g_states.back().active = -1;
}

// The menu is raised first, so a slot number held by the caller is out of date afterwards even for
// menus that stay open.
void remove_menu(std::int32_t slot, bool run_on_close) {
  if (!slot_exists(slot)) {
    debug_at_errlvl(ErrorLevel::BugLine, "remove_menu: invalid slot " + std::to_string(slot));
    return;
  }
  bring_menu_forward(slot);
  if (g_menus.back().bits[kMenuAdvanceTextbox]) {
    // The handle is noted because advance_textbox may open, close or reorder menus, after which
    // the slot proves nothing.
    const std::int32_t handle = g_menus.back().handle;
    advance_textbox();
    // The box's after-actions may have closed this very menu; then nothing
    // is left to close, and the menu now on top is not this one.
    const std::int32_t noted = find_menu_by_handle(handle);
    if (noted < 0) return;
    bring_menu_forward(noted);
  }
  const MenuDef& menu = g_menus.back();
  const MenuState& state = g_states.back();
  // The cursor is stored whether or not the menu has the remember bit, which is tested only on
  // opening. The definition place is stored because the array order shifts: if the first of three
  // items is disabled and sorted last, a cursor on the second has index 0 but is remembered as 1.
  BoundedArray<std::int32_t>& remembered = remembered_menu_pts();
  if (remembered.holds(menu.record) && menu_state_cursor_valid(state) &&
      state.pt < static_cast<std::int32_t>(menu.items.size()))
    remembered[menu.record] = menu_item_list_position(menu, menu.items[state.pt]);
  // This runs before the pop, while menu still refers to a live entry.
  if (menu.on_close != 0 && run_on_close)
    trigger_script(menu.on_close, 0, true, "menu on-close", "menu " + std::to_string(menu.record), 0);
  g_menus.pop_back();
  g_states.pop_back();
  if (!g_states.empty()) g_states.back().active = -1;
}

// Walks the linked list, which keeps definition order, and not the items array, which is sorted.
std::int32_t menu_item_list_position(const MenuDef& menu, const MenuDefItem* item) {
  std::int32_t position = 0;
  for (const void* it = menu.itemlist.first; it; it = static_cast<const MenuDefItem*>(it)->link.next, ++position)
    if (it == item) return position;
  return -1;
}

// Both flags are worked out afresh, so an item comes back once its condition holds again. Both
// tags must hold; the type checks below can only disable further. The old values are compared at
// the end so that callers sort only after a real change.
bool update_menu_item_flags(MenuDefItem& item) {
  const bool was_disabled = item.disabled, was_unselectable = item.unselectable;
  item.disabled = !tag_holds(item.tag1) || !tag_holds(item.tag2);
  item.unselectable = false;
  if (item.type == kMenuItemCaption) {
    if (item.subtype == 1) item.disabled = true;
    if (item.subtype == 2) item.unselectable = true;
  } else if (item.type == kMenuItemSpecial) {
    switch (item.subtype) {
      case kSpecialMap:
        if (gmap_word(2) == 0) item.disabled = true;
        break;
      case kSpecialSave:
        if (gmap_word(3) == 0) item.disabled = true;
        break;
      case kSpecialMargins:
        if (!backend_supports_safe_zone_margin()) item.disabled = true;
        break;
      case kSpecialWindowed:
      case kSpecialFullscreen: {
        // The window mode can always be switched here; what the backend
        // tells of its window decides.
        const WindowStateView window = backend_getwindowstate();
        // Only the item that would change the mode stays enabled: in fullscreen that is the
        // windowed one, in a window the fullscreen one. A window state of version 3 or lower
        // disables both.
        if (window.version <= 3 || window.fullscreen != (item.subtype == kSpecialWindowed)) item.disabled = true;
        break;
      }
      default:
        break;
    }
  }
  return item.disabled != was_disabled || item.unselectable != was_unselectable;
}

void update_menu_item_visibility() {
  for (std::int32_t slot = 0; slot <= topmenu(); ++slot) {
    bool changed = false;
    // The call stands left of the "or" on purpose: the other way round, the first change would
    // short-circuit it and the remaining items would keep old flags.
    for (MenuDefItem* item : g_menus[slot].items) changed = update_menu_item_flags(*item) || changed;
    if (changed) reinit_state(slot);
  }
  rebuild_dirty_menus();
}

// Serves menus whose need_update was set elsewhere; the request is cleared as it is served, so
// each one costs a single rebuild.
void rebuild_dirty_menus() {
  for (std::int32_t slot = 0; slot <= topmenu(); ++slot) {
    if (!g_states[slot].need_update) continue;
    g_states[slot].need_update = 0;
    reinit_state(slot);
  }
}

// The whole stack is checked, so a preventing menu counts even when covered by others.
bool can_open_main_menu() {
  for (const MenuDef& menu : g_menus)
    if (menu.record == 0 || menu.bits[kMenuPreventMainMenu]) return false;
  return true;
}

bool menu_key_pressed() {
  if (keyval(kControlMenu) > 1) return true;
  // Bit 2 of new_clicks is the right button.
  return game_loop_hooks().read_gen_bool("/mouse/menu_right_click") && (get_mouse_state().new_clicks & 2);
}

// No on-close scripts run and no cursors are remembered, unlike with remove_menu.
void clear_menu_stack() {
  g_menus.clear();
  g_states.clear();
}

// Loop slots are filled only while they still hold their default, so a replacement installed
// earlier survives. The drawing and debugger slots are overwritten regardless. Each record starts
// as a copy of the current one, which preserves its other slots.
void install_menu_stack_hooks() {
  GameLoopHooks h = game_loop_hooks();
  const GameLoopHooks& d = default_game_loop_hooks();
  hooks::fill_if_default(h, d, &GameLoopHooks::update_menu_item_visibility, update_menu_item_visibility);
  hooks::fill_if_default(h, d, &GameLoopHooks::update_top_menu, update_top_menu);
  hooks::fill_if_default(h, d, &GameLoopHooks::menu_open, menu_open);
  hooks::fill_if_default(h, d, &GameLoopHooks::top_menu_allows_gameplay, top_menu_allows_gameplay);
  hooks::fill_if_default(h, d, &GameLoopHooks::top_menu_suspends_player, top_menu_suspends_player);
  hooks::fill_if_default(h, d, &GameLoopHooks::can_open_main_menu, can_open_main_menu);
  hooks::fill_if_default(h, d, &GameLoopHooks::open_menu, open_main_menu);
  set_game_loop_hooks(h);
  GameScreenHooks screen = game_screen_hooks();
  screen.draw_menus = draw_menus;
  set_game_screen_hooks(screen);
  DebuggerHooks debugger = debugger_hooks();
  debugger.gameplay_allowed = top_menu_allows_gameplay;
  set_debugger_hooks(debugger);
}

// Handles start again at 1 afterwards, so one kept from before could name a different menu or
// item.
void reset_menu_stack_state() {
  clear_menu_stack();
  g_next_menu_handle = 0;
  g_next_menu_item_handle = 0;
}
