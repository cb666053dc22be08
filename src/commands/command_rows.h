// The rows of the world's command files: private to the commands floor.
#pragma once

#include <cstdint>
#include <span>

#include "script/dispatch.h"
#include "script/interpreter.h"

// One list per command file.
std::span<const CommandRow> world_control_commands();
std::span<const CommandRow> world_party_commands();
std::span<const CommandRow> world_map_commands();
std::span<const CommandRow> world_save_commands();

namespace commands {

inline std::int32_t arg(std::int32_t i) { return command_args()[static_cast<std::size_t>(i)]; }
inline void give(std::int32_t v) { script_return_value() = v; }

}  // namespace commands
