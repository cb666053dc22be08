/*
 * Groups the save modules' start-up and reset: installing concerns the save slots alone, while
 * resetting covers four modules.
 */
#include "savegame/savegame_floor.h"

#include "savegame/old_save.h"
#include "savegame/save_document.h"
#include "savegame/save_sections.h"
#include "savegame/save_slots.h"

void install_savegame_hooks() { install_save_slots_hooks(); }

void reset_savegame_floor_state() {
  reset_save_document_state();
  reset_save_sections_state();
  reset_save_slots_state();
  reset_old_save_state();
}
