#include <array>
#include <string>

#include "script/commandnames.h"
#include "script/dispatch.h"
#include "script/commands/command_table.h"
#include "script/interpreter.h"
#include "script/scripterr.h"

namespace {

constexpr std::array<std::int32_t, 12> kWithdrawn{14, 36, 149, 156, 471, 484, 485, 486, 561, 562, 563, 564};

using Table = std::array<CommandHandler, kMaxCommandId + 1>;

Table build_table() {
  Table t{};
  for (const auto& rows : {script_control_commands(), script_string_commands()})
    for (const CommandRow& row : rows)
      if (row.id >= 0 && row.id <= kMaxCommandId && !command_withdrawn(row.id)) t[row.id] = row.handler;
  return t;
}

const Table g_table = build_table();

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

CommandHandler command_handler(std::int32_t id) {
  return id >= 0 && id <= kMaxCommandId ? g_table[id] : nullptr;
}

std::int32_t command_argc() { return current_node() ? current_node()[2] : 0; }

void script_command(std::int32_t id) {
  script_return_value() = 0;
  const CommandHandler h = id >= 0 && id <= kMaxCommandId ? g_table[id] : nullptr;
  if (h == nullptr) {
    unsupported(id);
    return;
  }
  h();
}
