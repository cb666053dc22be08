/*
 * Runs the install and reset functions of the seven screen modules, so that start-up and reset
 * each take one call. A new screen needs a line in both lists, or its hooks would stay in place
 * after a reset.
 */
#include "screens/screens_floor.h"

#include "screens/equip_menu.h"
#include "screens/hero_swap_menu.h"
#include "screens/item_screen.h"
#include "screens/save_load_menu.h"
#include "screens/spells_menu.h"
#include "screens/status_screen.h"
#include "screens/target_picker.h"

void install_screens_hooks() {
  install_save_load_menu_hooks();
  install_item_screen_hooks();
  install_status_screen_hooks();
  install_hero_swap_menu_hooks();
  install_equip_menu_hooks();
  install_target_picker_hooks();
  install_spells_menu_hooks();
}

void reset_screens_floor_state() {
  reset_save_load_menu_state();
  reset_item_screen_state();
  reset_status_screen_state();
  reset_hero_swap_menu_state();
  reset_equip_menu_state();
  reset_target_picker_state();
  reset_spells_menu_state();
}
