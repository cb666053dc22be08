/*
 * Remembers what a text box asks for when it is advanced and carries it out later. One module-wide
 * record holds the request; serving it runs the battle, the shop or inn, the save-game actions and
 * the door, in that order. Item and party changes bypass the record and take effect when called.
 * Hero and item numbers in the box are signed and shifted by one, so 0 means no change there.
 */
#include "game/textboxes/textbox_actions.h"

#include <algorithm>

#include "core/messages.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/play_queues.h"
#include "game/state/party_queries.h"
#include "game/party/party.h"
#include "game/textboxes/textboxes.h"

namespace {

constexpr std::int32_t kInnFadeColour = 48;

// A box advanced again before the tick's end replaces what the earlier one
// left: the later box is the one on screen when the player acted.
struct PendingActions {
  bool battle = false;
  std::int32_t formation = 0;
  bool shop = false;
  std::int32_t shop_or_inn = 0;
  bool savegame = false;
  std::int32_t erase_slot = 0, save_slot = 0, load_slot = 0;
  bool door = false;
  std::int32_t door_number = 0;
};

PendingActions g_pending;

void fight(std::int32_t formation) {
  PlayState& p = play_state();
  const GameLoopHooks& h = game_loop_hooks();
  // Cleared before the battle so that a defeat from an earlier fight does not carry over into this
  // one.
  p.party_dead = false;
  p.last_battle_result = h.battle(formation);
  h.enter_map(true, false);
  p.random_battle_countdown = random_around(100, 60);
  queue_fade_in(1, -1);
}

// A shop number is shifted by one but an inn's is not: 3 opens shop 2, 0 restores the party
// without payment, and -3 passes 3 to pay_at_inn and restores only if that returns true.
void shop_or_inn(std::int32_t shop) {
  const MenuScreenHooks& screens = menu_screen_hooks();
  if (shop > 0) {
    screens.shop_menu(shop - 1);
  } else if (shop == 0) {
    screens.restore_party();
  } else if (screens.pay_at_inn(-shop)) {
    screens.restore_party();
    fade_to_ui_colour(kInnFadeColour);
    queue_fade_in(1, -1);
  }
}

// Box data counts save slots from 1, the last one used is play_state's
// last_save_slot (0 none); the screens' seams count from 0.
bool slot_used(std::int32_t slot) { return slot > 0 && menu_screen_hooks().save_slot_used(slot - 1); }

void request_load(std::int32_t slot) {
  // An unused slot leaves any earlier load request as it was.
  if (slot_used(slot)) play_state().load_request = LoadRequest{slot, ""};
}

void game_actions(const PendingActions& a) {
  const MenuScreenHooks& screens = menu_screen_hooks();
  // Read once before the three steps, so -1 means the same slot in each, even if the save in
  // between changes the last slot used.
  const std::int32_t last = play_state().last_save_slot;
  const std::int32_t erase = a.erase_slot == -1 ? last : a.erase_slot;
  if (erase > 0 && slot_used(erase)) screens.delete_save_slot(erase - 1);

  if (a.save_slot == -2) {
    const std::int32_t picked = screens.save_menu();
    if (picked >= 0) screens.save_game(picked);
  } else if (a.save_slot == -1) {
    if (last > 0) screens.save_game(last - 1);
  } else if (a.save_slot > 0) {
    screens.save_game(a.save_slot - 1);
  }

  if (a.load_slot == -3) {
    play_state().quit_flag = true;
  } else if (a.load_slot == -2) {
    // Cancelling asks for slot 0, which loads nothing.
    const std::int32_t picked = game_loop_hooks().load_menu();
    // The menu counts from 0 and the request from 1: a pick of 2 asks for slot 3.
    play_state().load_request = LoadRequest{std::max(picked + 1, 0), ""};
  } else if (a.load_slot == -1) {
    request_load(last);
  } else if (a.load_slot > 0) {
    request_load(a.load_slot);
  }
}

// The hero takes the lowest empty active slot; when none is empty nobody moves.
void swap_into_active(std::int32_t slot) {
  for (std::int32_t a = 0; a < kActivePartySlots; ++a)
    if (party()[a].id < 0) {
      swap_party_slots(slot, a);
      return;
    }
}

void swap_into_reserve(std::int32_t slot) {
  // The reserve is filled from its far end, slot 40 down to 4.
  for (std::int32_t r = kLastPartySlot; r >= kActivePartySlots; --r)
    if (party()[r].id < 0) {
      swap_party_slots(slot, r);
      return;
    }
}

}  // namespace

void defer_textbox_actions(const TextBox& box, bool battle, bool shop, bool savegame, bool door) {
  g_pending = PendingActions{};
  g_pending.battle = battle;
  g_pending.formation = box.battle_formation;
  g_pending.shop = shop;
  g_pending.shop_or_inn = box.shop_or_inn;
  g_pending.savegame = savegame;
  g_pending.erase_slot = box.erase_slot;
  g_pending.save_slot = box.save_slot;
  g_pending.load_slot = box.load_slot;
  g_pending.door = door;
  g_pending.door_number = box.door;
}

bool textbox_actions_pending() {
  return g_pending.battle || g_pending.shop || g_pending.savegame || g_pending.door;
}

void serve_textbox_actions() {
  const PendingActions actions = g_pending;
  // Cleared before acting, so a box advanced during one of these actions can leave a new request,
  // which waits for the next call instead of being wiped.
  g_pending = PendingActions{};
  if (actions.battle) fight(actions.formation);
  if (actions.shop) shop_or_inn(actions.shop_or_inn);
  if (actions.savegame) game_actions(actions);
  if (actions.door) game_loop_hooks().use_door(actions.door_number, 0);
}

void reset_textbox_actions() { g_pending = PendingActions{}; }

void change_item_by_box(std::int32_t item) {
  // A 5 gives one of item 4, and a -5 takes one of item 4.
  if (item > 0) menu_screen_hooks().getitem(item - 1, 1);
  if (item < 0) menu_screen_hooks().delitem(-item - 1, 1);
}

// Joining or leaving comes first, then the swap, then the lock, so a hero who joins here can be
// moved or locked by the same box.
void textbox_party_change(const TextBox& box) {
  const std::int32_t addrem = box.hero_join_leave;
  if (addrem > 0) {
    const std::int32_t slot = first_free_party_slot();
    if (slot >= 0) addhero(addrem - 1, slot, -1, true, false);
  } else if (addrem < 0) {
    const std::int32_t id = -addrem - 1;
    // With one hero left nobody is removed, whether or not that hero is the one named.
    if (party_size() > 1) {
      const std::int32_t slot = find_hero_in_party(id, 1, 2);
      if (slot >= 0) deletehero(slot, false);
    } else {
      report_at_errlvl("Couldn't remove hero ID " + std::to_string(id) + " from party: only one hero left",
                       ErrorLevel(2));
    }
  }

  if (box.hero_swap > 0) {
    // Searching down finds a copy in the reserve before one already active. The swap out below
    // searches up, so it finds the active copy first.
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
    // A positive number unlocks the hero by storing 0 and a negative one locks by storing -1.
    if (slot >= 0) party()[slot].locked = box.hero_lock > 0 ? 0 : -1;
  }
  party_changed();
}
