// Save slots and globals kept in them. Scripts count slots from 1; the
// slot routines below take the stored slot, one less.
#include <array>
#include <vector>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "game/game_state.h"
#include "savegame/save_slots.h"
#include "script/fibres.h"
#include "script/scripterr.h"

namespace {

using commands::arg;
using commands::give;

constexpr std::int32_t kLastSlot = 1000;
constexpr std::int32_t kLastGlobal = 50000;

bool slot_ok(std::int32_t slot) {
  return check_arg_in_range(slot, 1, kLastSlot, "save slot", nullptr, ErrorLevel::ErrorLine);
}

// An argument the script left out.
std::int32_t arg_or(std::int32_t i, std::int32_t fallback) { return command_argc() > i ? arg(i) : fallback; }

// 1 when the save was written, so a script can tell a full disk.
void saveinslot() {
  if (slot_ok(arg(0))) give(savegame(arg(0) - 1, "") ? 1 : 0);
}

void lastsaveslot_command() { give(lastsaveslot()); }

void setlastsaveslot() {
  if (arg(0) == 0 || slot_ok(arg(0))) set_lastsaveslot(arg(0));
}

void saveslotused() {
  if (slot_ok(arg(0))) give(save_slot_used_either_format(arg(0) - 1, "") ? 1 : 0);
}

// The one-global form reads the saved value without changing the game.
void importglobals() {
  const std::int32_t slot = arg(0);
  if (!slot_ok(slot)) return;
  std::int32_t first = arg_or(1, -1), last = arg_or(2, -1);
  if (first == -1) {
    first = 0;
    last = kLastGlobal;
  }
  if (first < 0 || first > kLastGlobal) return;
  if (last != -1) {
    if (first <= last && last <= kLastGlobal) load_globals_from_slot(slot - 1, first, last);
    return;
  }
  const std::int32_t kept = script_global(first);
  load_globals_from_slot(slot - 1, first, first);
  give(script_global(first));
  set_script_global(first, kept);
}

void exportglobals() {
  const std::int32_t first = arg(1), last = arg(2);
  if (!slot_ok(arg(0))) return;
  if (0 <= first && first <= last && last <= kLastGlobal) save_globals_to_slot(arg(0) - 1, first, last);
}

void deletesave() {
  if (slot_ok(arg(0))) erase_save_slot(arg(0) - 1);
}

// The game loop serves the request after this tick's scripts; the reset
// before the load ends the waiting script.
void loadfromslot() {
  const std::int32_t argc = command_argc();
  if (argc < 1) {
    scripterr("load from slot: Expected save slot as argument", 5);
    return;
  }
  const std::int32_t slot = arg(0);
  if (!slot_ok(slot) || !save_slot_used_either_format(slot - 1, "")) return;
  PlayState& p = play_state();
  p.load_request = LoadRequest{slot, ""};
  p.load_game_args.clear();
  for (std::int32_t i = 1; i < argc; ++i) p.load_game_args.push_back(arg(i));
  script_start_waiting(0, 0);
}

constexpr auto kRows = std::to_array<CommandRow>({
    {166, saveinslot},
    {167, lastsaveslot_command},
    {674, setlastsaveslot},
    {171, saveslotused},
    {172, importglobals},
    {173, exportglobals},
    {174, loadfromslot},
    {175, deletesave},
});

}  // namespace

std::span<const CommandRow> world_save_commands() { return kRows; }
