/*
 * Holds the current record of menu engine callbacks, which starts as plain defaults so the world
 * can call the slots listed below before an engine is installed. Setting a record completes a copy
 * with defaults and replaces the old one whole.
 */
#include "game/menus/menu_engine_hooks.h"

#include "core/hook_tables.h"
#include "game/menus/menu_defs.h"
#include "graphics/input/keyqueries.h"

namespace {

constexpr std::int32_t kControlMenu = -7;

std::string default_menu_item_caption(const MenuDefItem& item, const MenuDef&) { return item.caption; }
void default_draw_menu(MenuDef&, MenuState&, std::int32_t) {}
bool default_menu_state_from_items(MenuState&, const MenuDef&, std::int32_t, std::int32_t) { return false; }
// Only the keyboard side of cancelling: a menu with the no-close bit refuses even when the control
// is pressed.
bool default_mouse_menu_cancel(const MenuDef& menu, MenuState&) {
  return !menu.bits[kMenuNoClose] && keyval(kControlMenu) > 1;
}
void default_mouse_drag_menu(MenuState&, std::int32_t, std::int32_t, double) {}
bool default_mouse_menu_left_click(MenuState&) { return false; }
bool default_usemenu(MenuState&, std::int32_t, std::int32_t) { return false; }

// Filled by position, so the order must follow the field order in MenuEngineHooks.
const MenuEngineHooks kDefaults{default_menu_item_caption,     default_draw_menu,
                                default_menu_state_from_items, default_mouse_menu_cancel,
                                default_mouse_drag_menu,       default_mouse_menu_left_click,
                                default_usemenu};

MenuEngineHooks g_hooks = kDefaults;

}  // namespace

// Nothing of the previous record is kept; a caller changing one slot has to start from a copy of
// menu_engine_hooks().
void set_menu_engine_hooks(const MenuEngineHooks& hooks) {
  MenuEngineHooks h = hooks;
  hooks::fill_defaults(h, kDefaults, &MenuEngineHooks::menu_item_caption, &MenuEngineHooks::draw_menu,
                       &MenuEngineHooks::menu_state_from_items, &MenuEngineHooks::mouse_menu_cancel,
                       &MenuEngineHooks::mouse_drag_menu, &MenuEngineHooks::mouse_menu_left_click,
                       &MenuEngineHooks::usemenu);
  g_hooks = h;
}
const MenuEngineHooks& menu_engine_hooks() { return g_hooks; }
void reset_menu_engine_hooks() { g_hooks = kDefaults; }
