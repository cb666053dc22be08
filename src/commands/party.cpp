// The party's commands: who stands in which of the 41 slots.
#include <algorithm>
#include <array>

#include "commands/command_rows.h"
#include "core/messages.h"
#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "game/party/party.h"
#include "game/state/party_queries.h"
#include "game/world_seams.h"
#include "menus/captions.h"
#include "script/handles.h"
#include "script/plotstrings.h"

namespace {

using commands::arg;
using commands::give;

// Index of the general word that holds the highest hero ID addhero_command accepts.
constexpr std::int32_t kLastHeroWord = 35;
constexpr std::int32_t kHeroMissingLevel = 2;

// A negative id marks an empty slot. The slot is not range-checked here, so callers must do that
// first.
bool occupied(std::int32_t slot) { return party()[slot].id >= 0; }

// Argument 0 as a party slot, reported when it is none.
bool slot_arg() {
  return check_arg_in_range(arg(0), 0, kLastPartySlot, "hero party slot", nullptr, ErrorLevel::DebugAndPopup);
}

// Passes a negative slot on as -1, so an unfilled rank is not used as an index into the party.
std::int32_t hero_at_rank(std::int32_t rank) {
  const std::int32_t slot = party_rank_to_slot(rank);
  return slot < 0 ? -1 : party()[slot].id;
}

// The first empty slot of from..to, stepping by step; -1 none.
std::int32_t empty_slot(std::int32_t from, std::int32_t to, std::int32_t step) {
  // The loop ends only on meeting to + step exactly, so step must be 1 or -1 and lead from from
  // towards to. Going down from 40 to 4, it stops at 3 without reading that slot.
  for (std::int32_t slot = from; slot != to + step; slot += step)
    if (!occupied(slot)) return slot;
  return -1;
}

// The new hero's slot, -1 when the party is full.
void addhero_command() {
  // Set first, so that each early return below leaves -1 as the result; the last line replaces it
  // with the slot.
  give(-1);
  if (!check_arg_in_range(arg(0), 0, gen()[kLastHeroWord], "hero ID", nullptr, ErrorLevel::DebugAndPopup)) return;
  const std::int32_t slot = first_free_party_slot();
  if (slot < 0) return;
  addhero(arg(0), slot, -1, true, false);
  give(slot);
}

void leader() { give(hero_at_rank(0)); }

void herobyrank() { give(hero_at_rank(arg(0))); }

void herobyslot() {
  give(-1);
  // The range check must come first, because occupied() indexes the party with the raw argument.
  if (slot_arg() && occupied(arg(0))) give(party()[arg(0)].id);
}

// Empty slots take no rank.
void rankincaterpillar() {
  // Counts the occupied active slots that come before the hero. With heroes in slots 0 and 2 only,
  // the one in slot 2 has rank 1. A hero outside the active slots leaves -1.
  give(-1);
  for (std::int32_t slot = 0, rank = 0; slot < kActivePartySlots; ++slot) {
    if (!occupied(slot)) continue;
    if (party()[slot].id == arg(0)) {
      give(rank);
      return;
    }
    ++rank;
  }
}

void findhero() { give(find_hero_in_party(arg(0), 1, 0)); }

// The last hero is never deleted.
void deletehero_command() {
  if (party_size() < 2 || arg(0) < 0) return;
  const std::int32_t slot = find_hero_in_party(arg(0), 1, kHeroMissingLevel);
  if (slot >= 0) deletehero(slot, false);
}

// The result is -1 only for an empty slot; a slot out of range and a completed removal set none.
void removeherofromslot() {
  if (!slot_arg()) return;
  if (!occupied(arg(0))) {
    give(-1);
    return;
  }
  deletehero(arg(0), false);
}

void swapouthero() {
  const std::int32_t slot = find_hero_in_party(arg(0), 1, kHeroMissingLevel);
  if (slot < 0) return;
  // Searches the reserve from its far end, so the hero lands in the highest empty reserve slot.
  // With no room there, nothing moves.
  const std::int32_t reserve = empty_slot(kLastPartySlot, kActivePartySlots, -1);
  if (reserve < 0) return;
  swap_party_slots(slot, reserve);
  // The swap may have taken out the only active hero, so the active party is counted after it, not
  // before.
  if (active_party_size() == 0) fill_empty_active_slot();
}

void swapinhero() {
  const std::int32_t slot = find_hero_in_party(arg(0), -1, kHeroMissingLevel);
  if (slot < 0) return;
  // Takes the lowest empty active slot; when all are filled the hero stays where it is.
  const std::int32_t active = empty_slot(0, kActivePartySlots - 1, 1);
  if (active >= 0) swap_party_slots(slot, active);
}

void swapbyposition() {
  // Positions out of range are pulled to the nearest end instead of being reported: -5 acts as
  // slot 0.
  swap_party_slots(std::clamp(arg(0), 0, kLastPartySlot), std::clamp(arg(1), 0, kLastPartySlot));
}

void roominactiveparty() { give(kActivePartySlots - active_party_size()); }

void set_locked(std::int32_t locked) {
  const std::int32_t slot = find_hero_in_party(arg(0), 1, kHeroMissingLevel);
  if (slot >= 0) party()[slot].locked = locked;
}

void lockhero() { set_locked(-1); }
void unlockhero() { set_locked(0); }

void renameherobyslot() {
  if (slot_arg() && occupied(arg(0))) give(world_seams().rename_hero(arg(0)) ? 1 : 0);
}

// The caption is a script string, or the game's "Which Hero?" for -1;
// a bad string shows nothing.
void pickhero() {
  std::string caption;
  // Leaving the argument out means the same as -1. Any other number must pass the string check
  // before plotstring is read with it.
  if (command_argc() < 1 || arg(0) == -1) {
    caption = global_text_or(135, "Which Hero?", 20);
  } else {
    if (!valid_string_id(arg(0), 5)) {
      give(-1);
      return;
    }
    caption = plotstring(arg(0)).text;
  }
  give(menu_screen_hooks().pick_hero(caption, commands::arg_or(1, 0) != 0));
}

// Carries the slot into the lambda below, which captures nothing. It must be set before
// run_unprofiled is called; the spells and equip globals work the same way.
std::int32_t g_status_slot = 0;

void statusscreen() {
  if (arg(0) < 0 || arg(0) >= kActivePartySlots || !occupied(arg(0))) return;
  g_status_slot = arg(0);
  run_unprofiled([] { menu_screen_hooks().status_screen(g_status_slot); });
}

std::int32_t g_spells_slot = 0;

void spellsmenu() {
  if (arg(0) < 0 || arg(0) >= kActivePartySlots || !occupied(arg(0))) return;
  g_spells_slot = arg(0);
  run_unprofiled([] { menu_screen_hooks().spells_menu(g_spells_slot); });
}

// Opens the same menu as teammenu; only the flag differs.
void ordermenu() {
  run_unprofiled([] { menu_screen_hooks().hero_swap_menu(false); });
}
void teammenu() {
  run_unprofiled([] { menu_screen_hooks().hero_swap_menu(true); });
}

std::int32_t g_equip_slot = 0;
bool g_equip_switch = true;

// Party slot 0-3 holding a hero, or -1 for the first that does.
void equipmenu() {
  std::int32_t slot = arg(0);
  // The scan runs downwards and keeps overwriting slot, so the lowest occupied one wins: with
  // heroes in 1 and 3 it takes 3, then 1. If none is found, slot stays -1 and the check below
  // returns.
  if (slot == -1)
    for (std::int32_t s = kActivePartySlots - 1; s >= 0; --s)
      if (occupied(s)) slot = s;
  if (slot < 0 || slot >= kActivePartySlots || !occupied(slot)) return;
  g_equip_slot = slot;
  g_equip_switch = commands::arg_or(1, 1) != 0;
  run_unprofiled([] { menu_screen_hooks().equip_menu(g_equip_slot, g_equip_switch); });
}

constexpr auto kRows = std::to_array<CommandRow>({
    {19, leader},
    {31, rankincaterpillar},
    {66, addhero_command},
    {67, deletehero_command},
    {68, swapouthero},
    {69, swapinhero},
    {70, roominactiveparty},
    {71, lockhero},
    {72, unlockhero},
    {89, swapbyposition},
    {90, findhero},
    {133, herobyslot},
    {134, herobyrank},
    {145, pickhero},
    {146, renameherobyslot},
    {150, statusscreen},
    {152, spellsmenu},
    {157, ordermenu},
    {158, teammenu},
    {154, equipmenu},
    {715, removeherofromslot},
});

}  // namespace

// The span points at a table with static storage, so it stays valid after the return.
std::span<const CommandRow> world_party_commands() { return kRows; }
