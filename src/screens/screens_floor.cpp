#include "screens/screens_floor.h"

#include "screens/save_load_menu.h"
#include "screens/target_picker.h"

void install_screens_hooks() {
  install_save_load_menu_hooks();
  install_target_picker_hooks();
}

void reset_screens_floor_state() {
  reset_save_load_menu_state();
  reset_target_picker_state();
}
