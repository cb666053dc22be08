// The rows of the world's command files: private to the commands floor.
#pragma once

#include <cstdint>
#include <span>

#include "gamedata/npcs.h"
#include "script/dispatch.h"
#include "script/interpreter.h"

// One list per command file.
std::span<const CommandRow> world_control_commands();
std::span<const CommandRow> world_tag_commands();
std::span<const CommandRow> world_suspend_commands();
std::span<const CommandRow> world_party_commands();
std::span<const CommandRow> world_hero_movement_commands();
std::span<const CommandRow> world_npc_commands();
std::span<const CommandRow> world_npc_id_commands();
std::span<const CommandRow> world_map_commands();
std::span<const CommandRow> world_save_commands();
std::span<const CommandRow> world_item_commands();
std::span<const CommandRow> world_hero_commands();
std::span<const CommandRow> world_camera_commands();
std::span<const CommandRow> world_vehicle_commands();
std::span<const CommandRow> world_wall_commands();

// The world's wait check of a waiting command (waitforall, waitforhero,
// waitfornpc, usedoor, usenpc, waitforcamera, waitfortextbox,
// teleporttomap), null for the others. register_world_commands gives it to
// the row of that id.
WaitCheck world_wait_check(std::int32_t id);

// Runs a modal screen with the script profiling clock stopped, so that the
// time spent in it is not charged to the script.
void run_unprofiled(void (*screen)());

// Text box box (0 none) becomes the one the tick shows next, or shows at
// once while general bitset 34 is set (showtextbox).
void request_textbox(std::int32_t box);

namespace commands {

inline std::int32_t arg(std::int32_t i) { return command_args()[static_cast<std::size_t>(i)]; }
inline void give(std::int32_t v) { script_return_value() = v; }
// An optional argument: the default when the script left it out, written
// into the buffer so that later reads of the argument see it too.
inline std::int32_t arg_or(std::int32_t i, std::int32_t dflt) {
  if (command_argc() <= i) command_args()[static_cast<std::size_t>(i)] = dflt;
  return arg(i);
}

// The NPC instance argument i names (a reference, or an NPC id of pool 0),
// null when there is none. found_npc is silent; valid_npc reports through
// get_valid_npc at level 5.
NPCInstance* found_npc(std::int32_t i);
NPCInstance* valid_npc(std::int32_t i);
std::int32_t npc_index(const NPCInstance& npc);

}  // namespace commands
