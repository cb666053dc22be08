// The rows each command file gives the dispatch table: private to the
// command dispatch and the files under commands/.
#pragma once

#include <cstdint>
#include <span>

#include "script/dispatch.h"

struct CommandRow {
  std::int32_t id;
  CommandHandler handler;
};

// One list per command file.
std::span<const CommandRow> script_control_commands();
std::span<const CommandRow> script_string_commands();
