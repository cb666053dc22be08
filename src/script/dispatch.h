// Command dispatch: the one entry through which a running script reaches
// the engine, and the table of handlers the command files fill.
#pragma once

#include <cstdint>

constexpr std::int32_t kMaxCommandId = 726;

// Runs built-in command id on command_args(); its value is left in
// script_return_value(), 0 unless the command gives one. An id outside 0 to
// 726, withdrawn, or without a handler yet is reported at level 7.
void script_command(std::int32_t id);
// The twelve ids no longer in the command set.
bool command_withdrawn(std::int32_t id);

using CommandHandler = void (*)();
// The handler of an id, null when it has none (then script_command reports
// it as unsupported). For tests and the benchmark.
CommandHandler command_handler(std::int32_t id);

// The number of arguments the script passed to the running command.
std::int32_t command_argc();
