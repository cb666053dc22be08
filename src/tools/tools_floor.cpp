/*
 * Installs and resets the tools' modules together, and keeps the one hook table through which
 * their waiting loops learn that a headless run has ended.
 */
#include "tools/tools_floor.h"

#include "core/hook_tables.h"
#include "tools/browse_list.h"
#include "tools/external_tools.h"
#include "tools/file_browser.h"
#include "tools/help_viewer.h"
#include "tools/prompts.h"
#include "tools/text_editing.h"

namespace {

const ToolsFloorHooks kDefaultHooks{[] { return false; }};
ToolsFloorHooks g_hooks = kDefaultHooks;

}  // namespace

void set_tools_floor_hooks(const ToolsFloorHooks& hooks) {
  g_hooks = hooks;
  // Runs after the copy, so an empty slot in the given table is filled and tools_headless_end can
  // call it without a null test.
  hooks::fill_defaults(g_hooks, kDefaultHooks, &ToolsFloorHooks::headless_end);
}
const ToolsFloorHooks& tools_floor_hooks() { return g_hooks; }
bool tools_headless_end() { return g_hooks.headless_end(); }

void install_tools_hooks() {
  install_text_editing_hooks();
  install_prompts_hooks();
  install_external_tools_hooks();
  install_help_viewer_hooks();
  install_file_browser_hooks();
}

void reset_tools_floor_state() {
  reset_text_editing_state();
  reset_prompts_state();
  reset_external_tools_state();
  reset_help_viewer_state();
  reset_browse_list_state();
  reset_file_browser_state();
  g_hooks = kDefaultHooks;
}
