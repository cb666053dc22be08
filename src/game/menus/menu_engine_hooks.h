// What the world's menu stack and text boxes call in the menu engine, the
// floor above, which fills this record in install_menus_hooks. A null slot
// takes the default written beside it.
#pragma once

#include <cstdint>
#include <string>

struct MenuDef;
struct MenuDefItem;
struct MenuState;

struct MenuEngineHooks {
  // Captions and drawing.
  // get_menu_item_caption(item, menu). Default: the item's own caption.
  std::string (*menu_item_caption)(const MenuDefItem& item, const MenuDef& menu) = nullptr;
  // draw_menu(menu, state, page): one open menu onto a video page, its
  // captions refreshed and its box positioned. Default: nothing.
  void (*draw_menu)(MenuDef& menu, MenuState& state, std::int32_t page) = nullptr;

  // Navigation of an open menu.
  // menu_state_from_items(state, menu, prevkey, nextkey): true when the
  // cursor or the top row moved. Default: false.
  bool (*menu_state_from_items)(MenuState& state, const MenuDef& menu, std::int32_t prevkey,
                                std::int32_t nextkey) = nullptr;
  // mouse_menu_cancel(menu, state): the Menu control or the mouse closes the
  // top menu. Default: the Menu control pressed and no no_close bit.
  bool (*mouse_menu_cancel)(const MenuDef& menu, MenuState& state) = nullptr;
  // mouse_drag_menu(state, buttons, min_drag, speed). Default: nothing.
  void (*mouse_drag_menu)(MenuState& state, std::int32_t buttons, std::int32_t min_drag, double speed) = nullptr;
  // mouse_menu_left_click(state): a completed left click on one of its rows.
  // Default: false.
  bool (*mouse_menu_left_click)(MenuState& state) = nullptr;
  // usemenusounds(prevkey, nextkey) then usemenu(state, prevkey, nextkey)
  // over a plain list (a text box's choices). Default: false.
  bool (*usemenu)(MenuState& state, std::int32_t prevkey, std::int32_t nextkey) = nullptr;

  // The text box (the world's textbox_state()).
  // update_textbox_choice: a tick's input for the box's choices. Default:
  // nothing.
  void (*update_textbox_choice)() = nullptr;
  // update_textbox_reveal: a drawn frame's line reveal and choice colours.
  // Default: every line shown at once.
  void (*update_textbox_reveal)() = nullptr;
  // textbox_click_advance_enabled: a click or touch advances the box.
  // Default: false.
  bool (*textbox_click_advance_enabled)() = nullptr;
};
void set_menu_engine_hooks(const MenuEngineHooks& hooks);
const MenuEngineHooks& menu_engine_hooks();
void reset_menu_engine_hooks();
