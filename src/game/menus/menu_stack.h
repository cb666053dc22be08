// The run-time menu stack: the menus a game has open while it plays, slot
// 0 at the bottom, served by the tick rather than by loops of their own.
// Opening on top, closing any slot, bringing one forward, the top menu's
// input of a tick, the items' conditions and the main-menu rule. What an
// item does when activated is menu_activation's.
#pragma once

#include <cstdint>

struct MenuDef;
struct MenuDefItem;
struct MenuState;

// The top menu's slot; -1 when none is open.
std::int32_t topmenu();
// Slots 0 to topmenu(); the references last until the stack changes.
MenuDef& menu_at(std::int32_t slot);
MenuState& menu_state_at(std::int32_t slot);

// Opens menu record (-1: an empty menu for code to fill) on top, or, when
// a menu of that record is open and no duplicate is allowed, brings that
// one forward. The handle of the menu now on top.
std::int32_t add_menu(std::int32_t record, bool allow_duplicate = false);
void remove_menu(std::int32_t slot, bool run_on_close = true);
// The menu in slot rises to the top; those above it move down in order.
void bring_menu_forward(std::int32_t slot);
// The highest slot of a menu of record, -1 none.
std::int32_t find_menu_by_record(std::int32_t record);
// The lowest slot of the menu with handle, -1 none.
std::int32_t find_menu_by_handle(std::int32_t handle);
// New handles for the menu and each of its items; the menu's handle.
std::int32_t assign_menu_handles(MenuDef& menu);
// The 0-based place of item in the menu's definition order, -1 absent.
std::int32_t menu_item_list_position(const MenuDef& menu, const MenuDefItem* item);

// The item's disabled and unselectable flags from its tags, caption kind
// and what the map and the backend allow; true when either changed.
bool update_menu_item_flags(MenuDefItem& item);
// Every open menu's items re-checked, then rebuild_dirty_menus.
void update_menu_item_visibility();
// The menus whose state asks for it are sorted and measured again.
void rebuild_dirty_menus();

// The top menu takes the tick's input: cancel, cursor, the volume and
// margin keys, activation.
void update_top_menu();

// False while a menu of record 0 or one that prevents it is open.
bool can_open_main_menu();
// The Menu control, or a right click when "/mouse/menu_right_click" is on.
bool menu_key_pressed();

// Every open menu destroyed; the handle counters keep counting.
void clear_menu_stack();

// Fills the loop's menu slots, the game screen's menu drawing and the
// debugger's gameplay question.
void install_menu_stack_hooks();
// The stack emptied and both handle counters back to 0, as the program
// starts.
void reset_menu_stack_state();
