// The world's menu-screen slots that the screens fill at start-up and give
// back on a reset: private to the screens floor.
#pragma once

#include <type_traits>

#include "core/hook_tables.h"
#include "game/menus/menu_screens.h"

namespace screens {

// The screen goes into the slot unless the slot was filled before (by a
// test, say).
template <class F>
void fill_slot(F MenuScreenHooks::*slot, std::type_identity_t<F> screen) {
  MenuScreenHooks table = menu_screen_hooks();
  hooks::fill_if_default(table, default_menu_screen_hooks(), slot, screen);
  set_menu_screen_hooks(table);
}

// The slot goes back to its default while it still holds the screen.
template <class F>
void clear_slot(F MenuScreenHooks::*slot, std::type_identity_t<F> screen) {
  MenuScreenHooks table = menu_screen_hooks();
  if (table.*slot == screen) table.*slot = nullptr;
  set_menu_screen_hooks(table);
}

}  // namespace screens
