/*
 * Connects the menu functions to the hook tables that other layers call through, and disconnects
 * them again. Each table is read as a copy, changed and set back whole, so entries not named here
 * keep what they held.
 */
#include "menus/menus_floor.h"

#include "game/menus/menu_engine_hooks.h"
#include "menus/gen_settings.h"
#include "menus/menu_captions.h"
#include "menus/menu_draw.h"
#include "menus/menu_mouse.h"
#include "menus/menu_nav.h"
#include "menus/menu_typing.h"
#include "menus/textbox_reveal.h"
#include "menus/value_editors.h"
#include "slices/planks.h"

namespace {

// A text box's choices sound as they move.
bool usemenu_with_sounds(MenuState& state, std::int32_t prevkey, std::int32_t nextkey) {
  usemenusounds(prevkey, nextkey);
  return usemenu(state, prevkey, nextkey);
}

}  // namespace

void install_menus_hooks() {
  MenuEngineHooks hooks = menu_engine_hooks();
  hooks.menu_item_caption = get_menu_item_caption;
  hooks.draw_menu = draw_menu;
  hooks.menu_state_from_items = menu_state_from_items;
  hooks.mouse_menu_cancel = mouse_menu_cancel;
  hooks.mouse_drag_menu = mouse_drag_menu;
  hooks.mouse_menu_left_click = mouse_menu_left_click;
  hooks.usemenu = usemenu_with_sounds;
  // This has to be set before the installers below run. install_textbox_reveal_hooks reads the
  // table afresh and adds its own entries, which setting this older copy afterwards would wipe
  // out.
  set_menu_engine_hooks(hooks);
  install_menu_drawing_hooks();
  install_gen_settings_hooks();
  install_textbox_reveal_hooks();

  PlankHooks planks = plank_hooks();
  planks.menu_state_clamp_top = menu_state_clamp_top;
  planks.reset_select_by_typing = reset_select_by_typing;
  set_plank_hooks(planks);
}

void reset_menus_floor_state() {
  reset_menu_engine_hooks();
  reset_menu_drawing_state();
  reset_textbox_reveal_state();
  reset_value_editors_state();
  reset_select_by_typing();
  // Just the two plank entries filled above are cleared; the rest of the table goes back as it was
  // read.
  PlankHooks planks = plank_hooks();
  planks.menu_state_clamp_top = nullptr;
  planks.reset_select_by_typing = nullptr;
  set_plank_hooks(planks);
}
