// The world's wait checks: what ends the wait of a script that waits on the
// party, an NPC, the camera, a text box or a request the tick serves.
#include <array>
#include <string>

#include "commands/command_rows.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/map/camera.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/suspend_bits.h"
#include "script/fibres.h"
#include "script/scripterr.h"

namespace {

constexpr std::int32_t kCameraModeWord = 45;

bool camera_moving() {
  const std::int32_t mode = gen()[kCameraModeWord];
  return mode == kCameraPan || mode == kCameraFocus;
}

void all_stopped(ScriptInstance&) {
  for (std::int32_t rank = 0; rank < kActivePartySlots; ++rank)
    if (hero_walking(rank)) return;
  if (world_suspended(kSuspendNpcs) && any_npc_walking()) return;
  if (any_npc_pathing() || camera_moving()) return;
  script_stop_waiting(0);
}

void hero_stopped(ScriptInstance& in) {
  if (in.waitarg < 0 || in.waitarg >= kActivePartySlots) {
    scripterr("waiting for nonexistant hero " + std::to_string(in.waitarg), 8);
    script_stop_waiting(0);
  } else if (!hero_walking(in.waitarg)) {
    script_stop_waiting(0);
  }
}

// Also over once the map the wait began on is left.
void npc_stopped(ScriptInstance& in) {
  if (npc_walking(in.waitarg) != 1 || current_map() != in.waitarg2) script_stop_waiting(0);
}

// The tick served the request (door, NPC use, map change) in between.
void next_check(ScriptInstance&) { script_stop_waiting(0); }

void camera_stopped(ScriptInstance&) {
  if (!camera_moving()) script_stop_waiting(0);
}

void textbox_closed(ScriptInstance&) {
  if (!textbox_state().showing || world_suspended(kSuspendBoxAdvance)) script_stop_waiting(0);
}

struct WaitCheckRow {
  std::int32_t id;
  WaitCheck check;
};

constexpr std::array<WaitCheckRow, 8> kChecks{{
    {2, all_stopped},
    {3, hero_stopped},
    {4, npc_stopped},
    {15, next_check},
    {35, next_check},
    {42, camera_stopped},
    {59, textbox_closed},
    {61, next_check},
}};

}  // namespace

WaitCheck world_wait_check(std::int32_t id) {
  for (const WaitCheckRow& row : kChecks)
    if (row.id == id) return row.check;
  return nullptr;
}
