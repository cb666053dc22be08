#include "commands/command_floor.h"

#include <vector>

#include "commands/command_rows.h"
#include "script/dispatch.h"

void register_world_commands() {
  std::vector<CommandRow> rows;
  for (std::span<const CommandRow> file : {world_control_commands(), world_party_commands(), world_map_commands(),
                                              world_save_commands()})
    rows.insert(rows.end(), file.begin(), file.end());
  register_script_commands(rows);
}

void reset_commands_floor_state() { reset_script_commands(); }
