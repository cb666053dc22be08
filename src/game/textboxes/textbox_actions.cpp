#include "game/textboxes/textbox_actions.h"

#include "core/random.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/play_queues.h"
#include "game/state/party_queries.h"
#include "game/party/party.h"
#include "game/textboxes/textboxes.h"
#include "core/messages.h"

namespace {

// A box advanced again before the tick's end replaces what the earlier one
// left: the later box is the one on screen when the player acted.
struct PendingActions {
  bool battle = false;
  std::int32_t formation = 0;
  bool savegame = false;
  std::int32_t load_slot = 0;
  bool door = false;
  std::int32_t door_number = 0;
};

PendingActions g_pending;

void fight(std::int32_t formation) {
  PlayState& p = play_state();
  const GameLoopHooks& h = game_loop_hooks();
  p.party_dead = false;
  p.last_battle_result = h.battle(formation);
  h.enter_map(true, false);
  p.random_battle_countdown = random_around(100, 60);
  queue_fade_in(1, -1);
}

// Only the quit request is served here: deleting, saving and loading slots
// go through the save screens, which are not part of the world.
void game_actions(std::int32_t load_slot) {
  if (load_slot == -3) play_state().quit_flag = true;
}

void swap_into_active(std::int32_t slot) {
  for (std::int32_t a = 0; a < kActivePartySlots; ++a)
    if (party()[a].id < 0) {
      swap_party_slots(slot, a);
      return;
    }
}

void swap_into_reserve(std::int32_t slot) {
  for (std::int32_t r = kLastPartySlot; r >= kActivePartySlots; --r)
    if (party()[r].id < 0) {
      swap_party_slots(slot, r);
      return;
    }
}

}  // namespace

void defer_textbox_actions(const TextBox& box, bool battle, bool savegame, bool door) {
  g_pending = PendingActions{};
  g_pending.battle = battle;
  g_pending.formation = box.battle_formation;
  g_pending.savegame = savegame;
  g_pending.load_slot = box.load_slot;
  g_pending.door = door;
  g_pending.door_number = box.door;
}

bool textbox_actions_pending() { return g_pending.battle || g_pending.savegame || g_pending.door; }

void serve_textbox_actions() {
  const PendingActions actions = g_pending;
  g_pending = PendingActions{};
  if (actions.battle) fight(actions.formation);
  if (actions.savegame) game_actions(actions.load_slot);
  if (actions.door) game_loop_hooks().use_door(actions.door_number, 0);
}

void reset_textbox_actions() { g_pending = PendingActions{}; }

void textbox_party_change(const TextBox& box) {
  const std::int32_t addrem = box.hero_join_leave;
  if (addrem > 0) {
    const std::int32_t slot = first_free_party_slot();
    if (slot >= 0) addhero(addrem - 1, slot, -1, true, false);
  } else if (addrem < 0) {
    const std::int32_t id = -addrem - 1;
    if (party_size() > 1) {
      const std::int32_t slot = find_hero_in_party(id, 1, 2);
      if (slot >= 0) deletehero(slot, false);
    } else {
      report_at_errlvl("Couldn't remove hero ID " + std::to_string(id) + " from party: only one hero left",
                       ErrorLevel(2));
    }
  }

  if (box.hero_swap > 0) {
    const std::int32_t slot = find_hero_in_party(box.hero_swap - 1, -1, 0);
    if (slot >= 0) swap_into_active(slot);
  } else if (box.hero_swap < 0) {
    const std::int32_t slot = find_hero_in_party(-box.hero_swap - 1, 1, 0);
    if (slot >= 0) {
      swap_into_reserve(slot);
      if (active_party_size() == 0) fill_empty_active_slot();
    }
  }

  if (box.hero_lock != 0) {
    const std::int32_t id = box.hero_lock > 0 ? box.hero_lock - 1 : -box.hero_lock - 1;
    const std::int32_t slot = find_hero_in_party(id, 1, 0);
    if (slot >= 0) party()[slot].locked = box.hero_lock > 0 ? 0 : -1;
  }
  party_changed();
}
