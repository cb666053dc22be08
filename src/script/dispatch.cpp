/*
 * Keeps a handler and an optional wait check for each command id and runs a script's commands
 * through them. The table starts with the engine's own rows; later rows pass the same test before
 * they are stored, so the first handler taken for an id stays until the table is reset. Running a
 * command clears the return value, then calls the handler or reports the id as unsupported.
 */
#include <array>
#include <string>

#include "script/commandnames.h"
#include "script/commands/command_table.h"
#include "script/dispatch.h"
#include "script/interpreter.h"
#include "script/scripterr.h"

namespace {

constexpr std::array<std::int32_t, 12> kWithdrawn{14, 36, 149, 156, 471, 484, 485, 486, 561, 562, 563, 564};

struct Table {
  std::array<CommandHandler, kMaxCommandId + 1> handlers{};
  std::array<WaitCheck, kMaxCommandId + 1> waits{};
};

// Why a row cannot be taken, "" when it can.
std::string refusal(const Table& t, const CommandRow& row) {
  // Worked out first because it guards the table lookup below, which has no range check of its
  // own.
  const bool outside = row.id < 0 || row.id > kMaxCommandId;
  if (!outside && !command_withdrawn(row.id) && row.handler != nullptr && t.handlers[row.id] == nullptr)
    return std::string();
  const std::string id = "command id " + std::to_string(row.id);
  if (outside) return id + " is outside 0 to " + std::to_string(kMaxCommandId);
  if (command_withdrawn(row.id)) return id + " is withdrawn";
  if (row.handler == nullptr) return id + " has no handler";
  return id + " (" + command_name(row.id) + ") already has a handler";
}

// Indexes without checks, so call it only for a row that refusal has passed.
void take(Table& t, const CommandRow& row) {
  t.handlers[row.id] = row.handler;
  t.waits[row.id] = row.wait;
}

// The engine's own rows. Built before anything can report (the table is
// ready before start-up), so a refused row of the engine's own lists is
// left out silently; a test sees each of them in the table.
Table own_table() {
  Table t;
  for (const auto& rows : {script_control_commands(), script_string_commands()})
    for (const CommandRow& row : rows)
      if (refusal(t, row).empty()) take(t, row);
  return t;
}

Table g_table = own_table();

void unsupported(std::int32_t id) {
  scripterr("Unsupported script command " + std::to_string(id) + " " + command_name(id) +
                ". Try downloading the latest version of the MAVERLIN.",
            7);
}

}  // namespace

bool command_withdrawn(std::int32_t id) {
  for (std::int32_t w : kWithdrawn)
    if (w == id) return true;
  return false;
}

bool register_script_commands(std::span<const CommandRow> rows) {
  bool all = true;
  for (const CommandRow& row : rows) {
    // Tested against the table as it stands now, so of two rows with the same id in one call the
    // second is refused.
    const std::string why = refusal(g_table, row);
    if (!why.empty()) {
      scripterr("register_script_commands: " + why, 8);
      all = false;
      continue;
    }
    take(g_table, row);
  }
  return all;
}

CommandHandler command_handler(std::int32_t id) {
  return id >= 0 && id <= kMaxCommandId ? g_table.handlers[id] : nullptr;
}

WaitCheck command_wait_check(std::int32_t id) { return id >= 0 && id <= kMaxCommandId ? g_table.waits[id] : nullptr; }

// Rows added by register_script_commands are lost and must be registered again.
void reset_script_commands() { g_table = own_table(); }

std::int32_t command_argc() { return current_node() ? current_node()[2] : 0; }

void script_command(std::int32_t id) {
  // Cleared before the lookup, so a handler that sets nothing, and an unsupported id too, leave 0
  // and not the previous command's value.
  script_return_value() = 0;
  const CommandHandler h = id >= 0 && id <= kMaxCommandId ? g_table.handlers[id] : nullptr;
  if (h == nullptr) {
    unsupported(id);
    return;
  }
  h();
}
