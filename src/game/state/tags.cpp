/*
 * Reads and writes signed tag numbers as bits, and recomputes the tags that follow from who is in
 * the party and what is carried or worn. A number is first mapped to the tag array or the one-time
 * array, then tested or set as a bit there. The two source tables must be loaded before the
 * evaluators run, since these walk the tables and change nothing when they are empty. The
 * evaluators only write bits; refreshing NPCs and menus is a separate call.
 */
#include "game/state/tags.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "core/array.h"
#include "core/bitarray.h"
#include "core/hook_tables.h"
#include "core/util_startup.h"
#include "gamedata/general.h"
#include "gamedata/items.h"
#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/state/party_queries.h"
#include "game/world_seams.h"
#include "graphics/tiles/tile_animation.h"

namespace {

constexpr std::int32_t kLastHeroWord = 35;
constexpr std::int32_t kLastItemWord = 82;
constexpr std::int32_t kItemTagWord = 74;  // words 74-77 of the item record
constexpr std::int32_t kLevelCheck = 1;

std::vector<HeroTagEntry> g_hero_tags;
std::vector<ItemTagEntry> g_item_tags;

// |n| in 64 bits: a script may pass the most negative number.
std::int64_t magnitude(std::int32_t n) { return std::llabs(static_cast<std::int64_t>(n)); }

std::int64_t last_bit(const BoundedArray<std::int32_t>& bits) {
  // Each element counts for 16 bits although it is stored in 32, so 10 elements hold bits 0 to
  // 159.
  return static_cast<std::int64_t>(bits.count()) * 16 - 1;
}

// A tag or one-time number made relative to the bits it addresses.
struct TagAddress {
  BoundedArray<std::int32_t>* bits;
  std::int32_t n;
};

TagAddress address_of(std::int32_t n) {
  const std::int64_t limit = max_tag_number();
  if (magnitude(n) <= limit) return {&tags(), n};
  // With a limit of 999, number 1002 becomes 2 and -1002 becomes -2. The shifted number obeys the
  // same rules for 0, 1 and -1, so 1000 and 1001 reach no bit that can be set, and limit + 3 is
  // the first that does.
  const std::int64_t k = n > 0 ? n - (limit + 1) : n + (limit + 1);
  return {&onetime(), static_cast<std::int32_t>(k)};
}

// Entries 0 .. the smaller of the game's last id and the table's last entry.
std::int32_t entries_to_clear(std::int32_t last_word, std::size_t table_size) {
  // Both bounds are needed: the general word may name more ids than were loaded, and the table is
  // indexed directly. An empty table or a negative word gives 0 entries.
  const std::int64_t last = std::min<std::int64_t>(gen()[last_word], static_cast<std::int64_t>(table_size) - 1);
  return static_cast<std::int32_t>(std::max<std::int64_t>(last + 1, 0));
}

template <class Table>
bool has_entry(const Table& table, std::int32_t id) {
  return id >= 0 && static_cast<std::size_t>(id) < table.size();
}

// Entries with tag 0 or 1 need no test before this call or tag_off, because set_tag_bit ignores
// them unless they are shifted into the one-time bits.
void tag_on(std::int32_t n) { set_tag_or_onetime(n, 1); }
void tag_off(std::int32_t n) { set_tag_or_onetime(n, 0); }

}  // namespace

bool check_tag_bit(const BoundedArray<std::int32_t>& bits, std::int32_t n, bool default_answer) {
  const std::int64_t bit = magnitude(n);
  if (bit > last_bit(bits)) return default_answer;
  const bool on = readbit(bits, bits.first(), static_cast<std::int32_t>(bit)) != 0;
  // Zero gives false here once its bit is inside the array; the caller's default for 0 is handled
  // in check_tag_condition.
  return n > 0 ? on : n < 0 && !on;
}

bool check_tag_condition(const BoundedArray<std::int32_t>& bits, std::int32_t n, bool default_answer) {
  if (n == 0) return default_answer;
  // The fixed answers come before the array is looked at, so bits 0 and 1 are not read on this
  // path.
  if (n == 1) return false;
  if (n == -1) return true;
  return check_tag_bit(bits, n, default_answer);
}

bool check_tag_or_onetime(std::int32_t n, bool default_answer) {
  const TagAddress a = address_of(n);
  return check_tag_condition(*a.bits, a.n, default_answer);
}

void set_tag_bit(BoundedArray<std::int32_t>& bits, std::int32_t n, std::int32_t value) {
  const std::int64_t bit = magnitude(n);
  if (bit < 2) return;
  // The sign counts only with kTagBySign: -5 then clears bit 5, while -5 with a value of 1 sets
  // it.
  const std::int32_t v = value == kTagBySign ? (n > 0 ? 1 : 0) : value;
  // The writer reports a bit past the array; a bit past 32 bits is given
  // as a word and a bit within it.
  if (bit > std::numeric_limits<std::int32_t>::max())
    setbit(bits, static_cast<std::int32_t>(bit / 16), static_cast<std::int32_t>(bit % 16), v);
  else
    setbit(bits, bits.first(), static_cast<std::int32_t>(bit), v);
}

void set_tag_or_onetime(std::int32_t n, std::int32_t value) {
  const TagAddress a = address_of(n);
  set_tag_bit(*a.bits, a.n, value);
}

void refresh_tag_dependents(std::int32_t) {
  world_seams().refresh_npc_visibility();
  game_loop_hooks().update_menu_item_visibility();
}

std::vector<HeroTagEntry>& hero_tag_table() { return g_hero_tags; }
std::vector<ItemTagEntry>& item_tag_table() { return g_item_tags; }

void load_hero_and_item_tag_tables() {
  // Emptying first makes a second load replace the tables. Entries are appended in id order from
  // 0, so an entry's index is its id.
  free_hero_tag_table();
  const std::int32_t last_hero = gen()[kLastHeroWord];
  for (std::int32_t id = 0; id <= last_hero; ++id) {
    HeroDefinition definition(id);
    load_hero_definition(definition, id);
    std::array<std::int32_t, 4> numbers{};
    copy_hero_tag_numbers(numbers, definition);
    HeroTagEntry entry{numbers[0], numbers[1], numbers[2], numbers[3], {}};
    const std::int32_t checks = definition.checks ? array_length(definition.checks) : 0;
    // The entry takes its own copy of the checks, as the definition is gone at the end of each
    // pass. A null array gives a count of 0 and an empty list.
    entry.checks.assign(definition.checks, definition.checks + checks);
    g_hero_tags.push_back(std::move(entry));
  }
  const std::int32_t last_item = gen()[kLastItemWord];
  // The buffer has at least 78 words, so reading words 74 to 77 stays inside it even when the item
  // record size is smaller. One buffer serves all the items.
  std::vector<int> record(static_cast<std::size_t>(std::max(item_array_size(), kItemTagWord + 4)));
  for (std::int32_t id = 0; id <= last_item; ++id) {
    loaditemdata(record, id);
    const int* w = record.data() + kItemTagWord;
    g_item_tags.push_back(ItemTagEntry{w[0], w[1], w[2], w[3]});
  }
}

void free_hero_tag_table() {
  g_hero_tags = {};
  g_item_tags = {};
}

void evaluate_hero_tags() {
  const std::int32_t leader_slot = party_rank_to_slot(0);
  // The leader is the hero in the first occupied active slot. With no active hero it is -1, which
  // matches nobody below, since has_entry turns negative ids away.
  const std::int32_t leader = leader_slot >= 0 ? party()[leader_slot].id : -1;
  const std::int32_t clear = entries_to_clear(kLastHeroWord, g_hero_tags.size());
  // All clearing is done before any setting. If heroes 1 and 2 share tag 20 and only hero 1 is
  // present, clearing hero 2's tags after setting hero 1's would lose it.
  for (std::int32_t id = 0; id < clear; ++id) {
    const HeroTagEntry& e = g_hero_tags[static_cast<std::size_t>(id)];
    for (std::int32_t tag : {e.have_tag, e.alive_tag, e.leader_tag, e.active_tag}) tag_off(tag);
    for (const TagRangeCheck& check : e.checks) tag_off(check.tag);
  }
  for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot) {
    const HeroState& hero = party()[slot];
    // This skips empty slots, whose id is negative, and also heroes whose id lies past the loaded
    // table.
    if (!has_entry(g_hero_tags, hero.id)) continue;
    const HeroTagEntry& e = g_hero_tags[static_cast<std::size_t>(hero.id)];
    tag_on(e.have_tag);
    if (hero.stats.cur[kStatHP] > 0) tag_on(e.alive_tag);
    if (hero.id == leader) tag_on(e.leader_tag);
    if (slot < kActivePartySlots) tag_on(e.active_tag);
    // Both ends of the range count: 5 to 10 holds at level 5 and at level 10. With two copies of a
    // hero, one that qualifies is enough, as nothing in this loop turns a tag off.
    for (const TagRangeCheck& check : e.checks)
      if (check.kind == kLevelCheck && hero.lev >= check.min && hero.lev <= check.max) tag_on(check.tag);
  }
}

void evaluate_item_tags() {
  const std::int32_t clear = entries_to_clear(kLastItemWord, g_item_tags.size());
  for (std::int32_t id = 0; id < clear; ++id) {
    const ItemTagEntry& e = g_item_tags[static_cast<std::size_t>(id)];
    for (std::int32_t tag : {e.have_tag, e.in_inventory_tag, e.equipped_tag, e.active_equipped_tag}) tag_off(tag);
  }
  // The last slot in use may differ from the array's own last index, and the loop indexes the
  // array directly, so the smaller one bounds it.
  const std::int32_t last_slot = std::min(last_inventory_slot(), inventory().last());
  for (std::int32_t slot = 0; slot <= last_slot; ++slot) {
    const InventorySlot& s = inventory()[slot];
    // The used flag decides, not the id: a slot emptied one item at a time keeps its old id.
    if (!s.used || !has_entry(g_item_tags, s.id)) continue;
    const ItemTagEntry& e = g_item_tags[static_cast<std::size_t>(s.id)];
    tag_on(e.have_tag);
    tag_on(e.in_inventory_tag);
  }
  for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot) {
    const HeroState& hero = party()[slot];
    // Equipment left in an empty party slot must not count as worn.
    if (hero.id < 0) continue;
    for (std::int32_t item : hero.equipment) {
      // An id outside the table, negative ones included, turns nothing on.
      if (!has_entry(g_item_tags, item)) continue;
      const ItemTagEntry& e = g_item_tags[static_cast<std::size_t>(item)];
      tag_on(e.have_tag);
      tag_on(e.equipped_tag);
      if (slot < kActivePartySlots) tag_on(e.active_equipped_tag);
    }
  }
}

void install_tags_hooks() {
  GameLoopHooks h = game_loop_hooks();
  const GameLoopHooks& defaults = default_game_loop_hooks();
  hooks::fill_if_default(h, defaults, &GameLoopHooks::load_tag_tables, load_hero_and_item_tag_tables);
  hooks::fill_if_default(h, defaults, &GameLoopHooks::evaluate_hero_tags, evaluate_hero_tags);
  set_game_loop_hooks(h);
  TileAnimationHooks tiles = tile_animation_hooks();
  // This hook is set outright, while the loop hooks above go through the fill helper with the
  // defaults.
  tiles.check_tag_or_onetime = check_tag_or_onetime;
  set_tile_animation_hooks(tiles);
  set_core_shutdown_hook(CoreShutdownStep::HeroTagTable, free_hero_tag_table);
}

void reset_tags_state() {
  free_hero_tag_table();
  TileAnimationHooks tiles = tile_animation_hooks();
  // The tile hooks are reset only while this module's tag test is still installed, so a test that
  // someone else put there later stays in place.
  if (tiles.check_tag_or_onetime == &check_tag_or_onetime) reset_tile_animation_hooks();
  set_core_shutdown_hook(CoreShutdownStep::HeroTagTable, nullptr);
}
