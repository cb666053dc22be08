#include "screens/screens_floor.h"

#include "screens/equip_menu.h"
#include "screens/save_load_menu.h"

void install_screens_hooks() {
  install_save_load_menu_hooks();
  install_equip_menu_hooks();
}

void reset_screens_floor_state() {
  reset_save_load_menu_state();
  reset_equip_menu_state();
}
