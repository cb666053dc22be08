#include "commands/command_floor.h"

#include "script/dispatch.h"

void register_world_commands() {}

void reset_commands_floor_state() { reset_script_commands(); }
