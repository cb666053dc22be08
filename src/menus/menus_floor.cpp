#include "menus/menus_floor.h"

#include "game/menus/menu_engine_hooks.h"
#include "menus/menu_captions.h"
#include "menus/menu_draw.h"

void install_menus_hooks() {
  MenuEngineHooks hooks = menu_engine_hooks();
  hooks.menu_item_caption = get_menu_item_caption;
  hooks.draw_menu = draw_menu;
  set_menu_engine_hooks(hooks);
  install_menu_drawing_hooks();
}

void reset_menus_floor_state() {
  reset_menu_engine_hooks();
  reset_menu_drawing_state();
}
