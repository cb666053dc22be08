// Command dispatch: the one entry through which a running script reaches
// the engine, and the table of handlers that the command files and the
// floors above fill.
#pragma once

#include <cstdint>
#include <span>

struct ScriptInstance;

constexpr std::int32_t kMaxCommandId = 726;

// Runs built-in command id on command_args(); its value is left in
// script_return_value(), 0 unless the command gives one. An id outside 0 to
// 726, withdrawn, or without a handler yet is reported at level 7.
void script_command(std::int32_t id);
// The twelve ids no longer in the command set.
bool command_withdrawn(std::int32_t id);

using CommandHandler = void (*)();
// Decides whether the wait of an instance waiting on the row's command is
// over, and ends it through script_stop_waiting.
using WaitCheck = void (*)(ScriptInstance& waiting);

struct CommandRow {
  std::int32_t id;
  CommandHandler handler;
  // Null: the engine's own check of that id (script/fibres.h WaitKind).
  WaitCheck wait = nullptr;
};

// Adds the rows of a floor that brings commands, called once from its
// install routine at start-up. A row whose id lies outside 0 to 726, is
// withdrawn, already has a handler (the engine's own rows come first) or
// has no handler is refused at level 8, the others are taken; true when
// all were.
bool register_script_commands(std::span<const CommandRow> rows);

// The handler of an id, null when it has none (then script_command reports
// it as unsupported). For tests and the benchmark.
CommandHandler command_handler(std::int32_t id);
// The wait check registered for an id, null for the engine's own.
WaitCheck command_wait_check(std::int32_t id);

// The table back to the engine's own rows.
void reset_script_commands();

// The number of arguments the script passed to the running command.
std::int32_t command_argc();

// A clock reading already scaled to its unit (milliseconds, microseconds)
// wrapped to 32 bits, as the clock commands give it.
std::int32_t wrapped_32(double scaled);
