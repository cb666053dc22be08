/*
 * Answers lookups over the party's slots by plain scans, with a negative id as the one mark of an
 * empty slot. The searches return a slot number or -1, so callers must test the result before
 * indexing the party with it. The hero search reports a miss only at the level its caller passes,
 * while the script check names the running command. The installer adds one loop hook that hands a
 * mouse-path cancel on to the world seams.
 */
#include "game/state/party_queries.h"

#include <string>

#include "core/messages.h"
#include "core/hook_tables.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/world_seams.h"
#include "script/scripterr.h"

namespace {

bool slot_empty(std::int32_t slot) { return party()[slot].id < 0; }

std::int32_t first_empty_slot(std::int32_t from, std::int32_t to) {
  for (std::int32_t slot = from; slot <= to; ++slot)
    if (slot_empty(slot)) return slot;
  return -1;
}

void cancel_mouse_path(std::int32_t rank) { world_seams().cancel_mouse_hero_pathing(rank, true); }

}  // namespace

std::int32_t find_hero_in_party(std::int32_t id, std::int32_t direction, std::int32_t errlvl) {
  const bool down = direction == -1;
  for (std::int32_t i = 0; i <= kLastPartySlot; ++i) {
    const std::int32_t slot = down ? kLastPartySlot - i : i;
    // The empty test matters when id is itself negative: an empty slot may hold that same id and
    // must not count as found.
    if (party()[slot].id == id && !slot_empty(slot)) return slot;
  }
  if (errlvl > 0)
    report_at_errlvl("Couldn't find hero with ID " + std::to_string(id) + " in the party",
                     static_cast<ErrorLevel>(errlvl));
  return -1;
}

std::int32_t first_free_party_slot() {
  const std::int32_t active = first_empty_slot(0, kActivePartySlots - 1);
  return active >= 0 ? active : first_empty_slot(kActivePartySlots, kLastPartySlot);
}

std::int32_t party_rank_to_slot(std::int32_t rank) {
  // No rank below 0: counting one down would pass the smallest int.
  if (rank < 0) return -1;
  for (std::int32_t slot = 0; slot < kActivePartySlots; ++slot) {
    if (slot_empty(slot)) continue;
    // The rank drops once for each occupied slot: with heroes in slots 0 and 2, rank 1 passes slot
    // 0, skips 1 and returns 2.
    if (rank-- == 0) return slot;
  }
  return -1;
}

void install_party_queries_hooks() {
  GameLoopHooks h = game_loop_hooks();
  hooks::fill_if_default(h, default_game_loop_hooks(), &GameLoopHooks::cancel_mouse_hero_pathing, cancel_mouse_path);
  set_game_loop_hooks(h);
}

bool valid_hero_party_slot(std::int32_t slot, std::int32_t last_slot, std::int32_t level) {
  if (slot < 0 || slot > last_slot) {
    if (level > 0) check_arg_in_range(slot, 0, last_slot, "hero party slot", nullptr, ErrorLevel(level));
    return false;
  }
  // holds comes first so that a last_slot beyond the party cannot index past it; such a slot is
  // reported as empty.
  if (party().holds(slot) && party()[slot].id >= 0) return true;
  scripterr(current_command_name() + ": Party hero slot " + std::to_string(slot) + " is empty", level);
  return false;
}
