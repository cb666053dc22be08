// The rows of the engine's own command files: private to the command
// dispatch and the files under commands/.
#pragma once

#include <span>

#include "script/dispatch.h"

// One list per command file.
std::span<const CommandRow> script_control_commands();
std::span<const CommandRow> script_string_commands();
