#include "menus/menus_floor.h"

#include "game/menus/menu_engine_hooks.h"
#include "menus/gen_settings.h"
#include "menus/textbox_reveal.h"

void install_menus_hooks() {
  MenuEngineHooks hooks = menu_engine_hooks();
  set_menu_engine_hooks(hooks);
  install_gen_settings_hooks();
  install_textbox_reveal_hooks();
}

void reset_menus_floor_state() {
  reset_menu_engine_hooks();
  reset_textbox_reveal_state();
}
