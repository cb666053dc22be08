/*
 * Keeps the hero records in party() and everything derived from them in step while heroes join,
 * leave and trade places. addhero fills a record from its definition, deletehero empties one and
 * swap_party_slots exchanges two. Outside of an erase, each of them ends its changes with
 * party_changed, which rebuilds the ranks in hero_motion() before tags and walkabouts are
 * refreshed. Their scripts are optional: a general word of 0 or less means none is triggered. The
 * hooks at the end let the game loop and the script text code reach the party through function
 * pointers.
 */
#include "game/party/party.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/heroservices.h"
#include "gamedata/session.h"
#include "game/loop_hooks.h"
#include "game/party/hero_levels.h"
#include "game/state/party_queries.h"
#include "game/state/tags.h"
#include "game/walkabouts/walkabout_contexts.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "script/fibres.h"
#include "script/insertcodes.h"
#include "slices/slice.h"

namespace {

constexpr std::int32_t kLastHeroWord = 35;
constexpr std::int32_t kStatCapWord = 65;
constexpr std::int32_t kElementCountWord = 89;
constexpr std::int32_t kAddHeroScriptWord = 230;
constexpr std::int32_t kDeleteHeroScriptWord = 231;
constexpr std::int32_t kMoveHeroScriptWord = 232;
constexpr std::int32_t kCapMinimumStatsBit = 43;
constexpr std::int32_t kRenameOnAddBit = 24;
constexpr std::int32_t kRenameOnStatusBit = 25;
constexpr std::int32_t kPartyScriptPriority = 100;

bool occupied(std::int32_t slot) { return party()[slot].id >= 0; }

// Both ends are inclusive, so callers pass the last slot and not a count.
std::int32_t count_occupied(std::int32_t from, std::int32_t to) {
  std::int32_t n = 0;
  for (std::int32_t slot = from; slot <= to; ++slot) n += occupied(slot) ? 1 : 0;
  return n;
}

// A negative level falls back to the definition's default, and a negative default to the party
// average. addhero asks before it writes the new id, so the joining hero does not count toward
// that average.
std::int32_t chosen_level(std::int32_t level, const HeroDefinition& definition) {
  if (level >= 0) return level;
  if (definition.default_level >= 0) return definition.default_level;
  return average_party_level();
}

void copy_learnt_spells(HeroState& hero, const HeroDefinition& definition, std::int32_t level) {
  for (std::size_t l = 0; l < hero.spell_lists.size(); ++l) {
    for (std::size_t e = 0; e < hero.spell_lists[l].size(); ++e) {
      const SpellSlot& s = definition.spell_lists[l][e];
      // learn is stored one above the level: 1 is known from level 0, 6 from level 5. The test for
      // learn > 0 is needed because 0 - 1 = -1 would otherwise pass at every level.
      const bool learnt = s.attack > 0 && s.learn > 0 && static_cast<std::int64_t>(s.learn) - 1 <= level;
      hero.spell_lists[l][e] = learnt ? s.attack : 0;
    }
  }
}

void copy_elements(HeroState& hero, const HeroDefinition& definition) {
  // The count comes from the game's data, so it is clamped to keep the copy inside both arrays.
  const std::int32_t n = std::clamp<std::int32_t>(gen()[kElementCountWord], 0, kMaxElements);
  std::copy_n(definition.elements.begin(), n, hero.elements.begin());
}

void move_hero_script(std::int32_t slot, std::int32_t previous) {
  trigger_script(gen()[kMoveHeroScriptWord], 2, false, "move hero", "", kPartyScriptPriority);
  TRIGGER_SCRIPT_ARG(0, slot, "slot");
  TRIGGER_SCRIPT_ARG(1, previous, "previous slot");
}

// A walkabout back under the parent its new slot had, or out of the tree
// when that slot had none; the per-frame update files it.
void reparent_walkabout(Slice* sl, Slice* parent) {
  if (!sl) return;
  if (parent)
    SetSliceParent(sl, parent);
  else
    OrphanSlice(sl);
}

// The hook carries neither flag, so a hero added through it may be offered for renaming and is
// reported to the script as not loading.
void loop_addhero(std::int32_t id, std::int32_t slot, std::int32_t level) { addhero(id, slot, level, true, false); }

std::int32_t slot_hero_id(std::int32_t slot) {
  return slot >= 0 && slot <= kLastPartySlot ? party()[slot].id : -1;
}
std::string slot_hero_name(std::int32_t slot) {
  return slot >= 0 && slot <= kLastPartySlot ? party()[slot].name : std::string();
}
// Every entry is written in every case, so an empty or out-of-range slot reads as wearing nothing.
void slot_equipment(std::int32_t slot, std::array<std::int32_t, kEquipmentSlots>& items) {
  items.fill(-1);
  if (slot >= 0 && slot <= kLastPartySlot && occupied(slot)) items = party()[slot].equipment;
}

}  // namespace

std::int32_t party_size() { return count_occupied(0, kLastPartySlot); }
std::int32_t active_party_size() { return count_occupied(0, kActivePartySlots - 1); }
std::int32_t free_party_slot_count() { return kLastPartySlot + 1 - party_size(); }

// Callers must be ready for -1, since the bug report does not stop them; fill_empty_active_slot
// tests for it.
std::int32_t first_used_party_slot() {
  for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot)
    if (occupied(slot)) return slot;
  report_engine_bug("Empty hero party! This should never happen");
  return -1;
}

std::int32_t average_party_level() {
  std::int64_t sum = 0;
  std::int32_t n = 0;
  for (std::int32_t slot = 0; slot < kActivePartySlots; ++slot) {
    if (!occupied(slot)) continue;
    sum += party()[slot].lev;
    ++n;
  }
  if (n == 0) return 0;
  // Under the default rounding mode levels 3 and 4 average 3.5 and give 4, while 4 and 5 average
  // 4.5 and also give 4.
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(sum) / n));
}

// Reads the base stats and equipment from the slot's record, so both must be up to date first. The
// current stats are not cut to the new maximum here; they are only raised to 0 when the floor bit
// is set.
void recompute_hero_max_stats(std::int32_t slot) {
  std::array<std::int32_t, 12> bonuses{};
  add_equipment_bonuses(slot, bonuses);
  HeroStats& stats = party()[slot].stats;
  const bool floor_at_zero = read_general_bitset(kCapMinimumStatsBit);
  for (std::int32_t i = 0; i < kStatCount; ++i) {
    const std::size_t s = static_cast<std::size_t>(i);
    std::int32_t max = saturate_int32(static_cast<std::int64_t>(stats.base[s]) + bonuses[s]);
    // One cap word per stat, in stat order; 0 or less means uncapped. Base 90 with a bonus of 20
    // and a cap of 99 gives 99.
    const std::int32_t cap = gen()[kStatCapWord + i];
    if (cap > 0) max = std::min(max, cap);
    if (floor_at_zero) {
      max = std::max(max, 0);
      stats.cur[s] = std::max(stats.cur[s], 0);
    }
    stats.max[s] = max;
  }
}

void reset_hero_level_mp(HeroState& hero) { distribute_level_mp(hero.level_mp, hero.lev); }

void addhero(std::int32_t id, std::int32_t slot, std::int32_t level, bool ask_name, bool loading) {
  // An unknown hero is refused while the party has anyone in it. An empty party gets hero 0
  // instead, so that it does not stay empty.
  if (id > gen()[kLastHeroWord]) {
    showerror_at_caller("Can't add hero " + std::to_string(id) + ", no such hero!", false, false);
    if (party_size() > 0) return;
    id = 0;
  }
  HeroDefinition definition(id);
  load_hero_definition(definition, id);
  const std::int32_t lev = chosen_level(level, definition);
  HeroState& hero = party()[slot];
  hero.id = id;
  hero.equipment.fill(-1);
  hero.equipment[0] = definition.default_weapon;
  for (std::size_t s = 0; s < hero.stats.base.size(); ++s)
    hero.stats.base[s] = stat_at_level(lev, definition.stats_at_zero[s], definition.stats_at_max[s]);
  // Needs the base stats and the default weapon set above. The new hero then starts with every
  // current stat at its maximum.
  recompute_hero_max_stats(slot);
  hero.stats.cur = hero.stats.max;
  copy_learnt_spells(hero, definition, lev);
  copy_elements(hero, definition);
  hero.exp_mult = definition.exp_mult;
  hero.exp = 0;
  hero.lev = lev;
  hero.lev_gain = 0;
  // The sum is widened so that a level at the int32 end saturates instead of overflowing.
  hero.exp_next = exp_for_level(saturate_int32(static_cast<std::int64_t>(lev) + 1), hero.exp_mult);
  reset_hero_level_mp(hero);
  hero.learnt_spells.fill(0);
  hero.locked = 0;
  hero.hand_set_by_script = 0;
  hero.in_battle = {definition.battle_pic, definition.battle_pal};
  hero.walkabout = {definition.walkabout_pic, definition.walkabout_pal};
  hero.portrait = {definition.portrait_pic, definition.portrait_pal};
  // Stored one above the item id, so a hero without a default weapon (-1) gets 0.
  hero.def_wep = saturate_int32(static_cast<std::int64_t>(definition.default_weapon) + 1);
  hero.hand = {definition.hand_a, definition.hand_b};
  hero.sl = create_hero_walkabout(slot);
  hero.name = definition.name;
  hero.rename_on_status = hero_bit(definition, kRenameOnStatusBit) ? -1 : 0;
  // The default name is already in place when the player is asked for another.
  if (ask_name && hero_bit(definition, kRenameOnAddBit)) world_seams().rename_hero(slot);
  party_changed();
  if (gen()[kAddHeroScriptWord] > 0) {
    trigger_script(gen()[kAddHeroScriptWord], 3, false, "add hero", "", kPartyScriptPriority);
    TRIGGER_SCRIPT_ARG(0, slot, "slot");
    TRIGGER_SCRIPT_ARG(1, id, "hero ID");
    TRIGGER_SCRIPT_ARG(2, loading ? 1 : 0, "loading");
  }
}

void deletehero(std::int32_t slot, bool erase) {
  HeroState& hero = party()[slot];
  // Triggered while the record still holds the hero, because the id is passed as an argument and
  // is overwritten just below.
  if (!erase && gen()[kDeleteHeroScriptWord] > 0) {
    trigger_script(gen()[kDeleteHeroScriptWord], 2, false, "delete hero", "", kPartyScriptPriority);
    TRIGGER_SCRIPT_ARG(0, slot, "slot");
    TRIGGER_SCRIPT_ARG(1, hero.id, "hero ID");
  }
  hero.id = -1;
  hero.name = "(deleted)";
  DeleteSlice(hero.sl);
  // reset_party depends on this return. Without it, emptying slot 3 would pull a reserve hero into
  // slot 0, which its loop has already passed.
  if (erase) return;
  if (active_party_size() == 0) fill_empty_active_slot();
  party_changed();
}

void swap_party_slots(std::int32_t a, std::int32_t b) {
  if (a == b) return;
  // The place in the slice tree belongs to the slot, not to the hero, so both parents are read
  // before the swap moves the walkabouts along with their records.
  Slice* parent_a = party()[a].sl ? party()[a].sl->Parent : nullptr;
  Slice* parent_b = party()[b].sl ? party()[b].sl->Parent : nullptr;
  std::swap(party()[a], party()[b]);
  reparent_walkabout(party()[a].sl, parent_a);
  reparent_walkabout(party()[b].sl, parent_b);
  // The contexts travelled with the walkabouts and still name the old slots.
  update_hero_slice_slot(a);
  update_hero_slice_slot(b);
  party_changed();
  if (gen()[kMoveHeroScriptWord] <= 0) return;
  // Each hero that moved gets its own script. Swapping reserve slot 7 into an empty slot 2
  // triggers just one, with slot 2 and previous slot 7.
  if (occupied(a)) move_hero_script(a, b);
  if (occupied(b)) move_hero_script(b, a);
}

// Meant for a party without active heroes: with heroes in 5 and 9, hero 5 goes to slot 0. If slot
// 0 were occupied and slot 1 empty, it would shift that active hero to slot 1.
void fill_empty_active_slot() {
  const std::int32_t found = first_used_party_slot();
  std::int32_t empty = -1;
  for (std::int32_t slot = 0; slot < kActivePartySlots && empty < 0; ++slot)
    if (!occupied(slot)) empty = slot;
  if (found >= 0 && empty >= 0) swap_party_slots(found, empty);
}

// The order matters: both tag evaluations come before refresh_tag_dependents, which would
// otherwise work from stale tags.
void party_changed() {
  update_caterpillar_ranks();
  evaluate_hero_tags();
  evaluate_item_tags();
  refresh_party_walkabouts();
  refresh_tag_dependents(-1);
}

// Ranks close the gaps between slots. Heroes in slots 0, 2 and 3 become ranks 0, 1 and 2, and rank
// 3 keeps slot -1 and no walkabout.
void update_caterpillar_ranks() {
  for (std::int32_t r = 0; r < kActivePartySlots; ++r) {
    hero_motion()[r].slot = -1;
    hero_motion()[r].walkabout = nullptr;
  }
  std::int32_t rank = 0;
  for (std::int32_t slot = 0; slot < kActivePartySlots; ++slot) {
    if (!occupied(slot)) continue;
    hero_motion()[rank].slot = slot;
    hero_motion()[rank].walkabout = party()[slot].sl;
    ++rank;
  }
}

void update_hero_slice_slot(std::int32_t slot) {
  Slice* sl = party()[slot].sl;
  if (!sl) return;
  // A context of another type, or none, makes the cast null and is left alone.
  if (auto* context = dynamic_cast<HEROSLICECONTEXT*>(sl->Context)) context->slot = slot;
}

void reset_party() {
  for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot) {
    deletehero(slot, true);
    HeroState& hero = party()[slot];
    // deletehero leaves a placeholder text in the name.
    hero.name.clear();
    hero.locked = 0;
    hero.stats = {};
    hero.lev = hero.lev_gain = hero.exp = hero.exp_next = 0;
    hero.in_battle = {0, 0};
    hero.walkabout = {0, 0};
    hero.def_wep = 0;
    hero.rename_on_status = 0;
    hero.elements.fill(0.0f);
    hero.hand = {};
    hero.hand_set_by_script = 0;
    hero.spell_lists = {};
    hero.level_mp.fill(0);
    hero.equipment.fill(-1);
  }
  // The ranks must not keep the walkabouts just deleted.
  update_caterpillar_ranks();
}

void install_party_hooks() {
  GameLoopHooks h = game_loop_hooks();
  const GameLoopHooks& defaults = default_game_loop_hooks();
  hooks::fill_if_default(h, defaults, &GameLoopHooks::addhero, loop_addhero);
  set_game_loop_hooks(h);
  // Only the party's slots: the save reading is filled elsewhere.
  InsertCodeHooks codes = insert_code_hooks();
  codes.party_hero_id = slot_hero_id;
  codes.party_hero_name = slot_hero_name;
  set_insert_code_hooks(codes);
  PartyEquipmentHooks equipment;
  equipment.hero_equipment = slot_equipment;
  set_party_equipment_hooks(equipment);
}

void remove_party_hooks() {
  InsertCodeHooks codes = insert_code_hooks();
  // Compared first, so that a function someone else has since put there stays.
  if (codes.party_hero_id == &slot_hero_id) codes.party_hero_id = nullptr;
  if (codes.party_hero_name == &slot_hero_name) codes.party_hero_name = nullptr;
  set_insert_code_hooks(codes);
}
