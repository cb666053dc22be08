// What the world's menu stack and text boxes call in the menu engine, the
// floor above, which fills this record in install_menus_hooks. A null slot
// takes the default written beside it.
#pragma once

#include <cstdint>
#include <string>

struct MenuDef;
struct MenuState;

struct MenuEngineHooks {
  // Filled by the menu engine's navigation and drawing; entries are added
  // here as the world's modules need them.
  // get_menu_item_caption(item, menu). Default: the item's caption.
  std::string (*menu_item_caption)(const struct MenuDefItem& item, const MenuDef& menu) = nullptr;
};
void set_menu_engine_hooks(const MenuEngineHooks& hooks);
const MenuEngineHooks& menu_engine_hooks();
void reset_menu_engine_hooks();
