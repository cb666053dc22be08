/*
 * Gathers the rows of the world's command files into one list and hands it to the script engine,
 * and holds the hooks for the screens those commands open. Rows without a wait check of their own
 * get the world's before registration. The hooks start as a function that does nothing, and a
 * reset restores that along with the engine's own table.
 */
#include "commands/command_floor.h"

#include <vector>

#include "commands/command_rows.h"
#include "script/dispatch.h"
#include "script/profiling.h"

namespace {

void no_screen() {}

constexpr CommandScreenHooks kDefaultScreens{no_screen};
CommandScreenHooks g_screens = kDefaultScreens;

}  // namespace

void set_command_screen_hooks(const CommandScreenHooks& hooks) {
  g_screens = hooks;
  // A null slot becomes the empty function, so opendebugmenu can pass the hook to run_unprofiled,
  // which calls it unchecked.
  if (!g_screens.game_debug_menu) g_screens.game_debug_menu = no_screen;
}

const CommandScreenHooks& command_screen_hooks() { return g_screens; }

void run_unprofiled(void (*screen)()) {
  if (script_profiling_on()) profile_leave();
  screen();
  if (script_profiling_on()) profile_enter();
}

void register_world_commands() {
  std::vector<CommandRow> rows;
  for (std::span<const CommandRow> file :
       {world_control_commands(), world_tag_commands(), world_suspend_commands(), world_party_commands(),
        world_hero_movement_commands(), world_npc_commands(), world_npc_id_commands(), world_map_commands(),
        world_save_commands(), world_item_commands(), world_hero_commands(), world_camera_commands(),
        world_vehicle_commands(), world_wall_commands()})
    rows.insert(rows.end(), file.begin(), file.end());
  for (CommandRow& row : rows)
    if (!row.wait) row.wait = world_wait_check(row.id);
  register_script_commands(rows);
}

void reset_commands_floor_state() {
  reset_script_commands();
  g_screens = kDefaultScreens;
}
