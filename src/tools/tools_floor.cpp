#include "tools/tools_floor.h"

#include "tools/external_tools.h"
#include "tools/prompts.h"
#include "tools/text_editing.h"

void install_tools_hooks() {
  install_text_editing_hooks();
  install_prompts_hooks();
  install_external_tools_hooks();
}

void reset_tools_floor_state() {
  reset_text_editing_state();
  reset_prompts_state();
  reset_external_tools_state();
}
