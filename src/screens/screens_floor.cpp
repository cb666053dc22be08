#include "screens/screens_floor.h"

#include "screens/item_screen.h"
#include "screens/save_load_menu.h"

void install_screens_hooks() {
  install_save_load_menu_hooks();
  install_item_screen_hooks();
}

void reset_screens_floor_state() {
  reset_save_load_menu_state();
  reset_item_screen_state();
}
