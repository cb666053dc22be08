// Names of the built-in script commands, for messages, the script log and
// the debugger.
#pragma once

#include <cstdint>
#include <string>

constexpr std::int32_t kBuiltinCommandNames = 438;
// The built-in name of ids 0..437; "" for the ids the table leaves empty
// and any other id.
const char* builtin_command_name(std::int32_t id);
// The compiler's name from tmpdir's commands.bin, else the built-in one,
// else "cmd" + id. Cached until script_archive_key changes.
std::string command_name(std::int32_t id);

void reset_command_names();
