// Tags: the game's named on/off switches, and the NPCs' one-time-use bits
// that the same signed numbers reach past the highest tag. A number n tests
// tag n on when positive and tag -n off when negative; 0 is the caller's
// default, 1 never holds and -1 always does. Some tags are derived: the
// hero and item tags are recomputed from the party and the inventory.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bounded_array.h"
#include "gamedata/heroes.h"

// The value 4444: on for a positive number, off for a negative one.
constexpr std::int32_t kTagBySign = 4444;

// Bit |n| of bits as a condition: on for n > 0, off for n < 0. A number
// past the array's last bit gives default_answer.
bool check_tag_bit(const BoundedArray<std::int32_t>& bits, std::int32_t n, bool default_answer);
// 0 default_answer, 1 false, -1 true, else check_tag_bit.
bool check_tag_condition(const BoundedArray<std::int32_t>& bits, std::int32_t n, bool default_answer);
// Tags up to max_tag_number, the one-time bits past it.
bool check_tag_or_onetime(std::int32_t n, bool default_answer);
// Bit |n| becomes value (on when not 0), or with kTagBySign on for n >= 2
// and off for n <= -2; -1, 0 and 1 change nothing. A bit past the array is
// reported by the bit writer.
void set_tag_bit(BoundedArray<std::int32_t>& bits, std::int32_t n, std::int32_t value);
void set_tag_or_onetime(std::int32_t n, std::int32_t value);

// After tags changed: NPC visibility, then the open menus' items. Every
// caller passes -1 (everything); no other value is given a meaning.
void refresh_tag_dependents(std::int32_t who);

// The derived tags' sources: one entry a hero id (0 .. gen word 35) and an
// item id (0 .. gen word 82). Tag numbers, 0 none.
struct HeroTagEntry {
  std::int32_t have_tag = 0, alive_tag = 0, leader_tag = 0, active_tag = 0;
  std::vector<TagRangeCheck> checks;  // kind 1 a level range
};
struct ItemTagEntry {
  std::int32_t have_tag = 0;  // in the inventory or equipped
  std::int32_t in_inventory_tag = 0;
  std::int32_t equipped_tag = 0;
  std::int32_t active_equipped_tag = 0;  // equipped in the active party
};
std::vector<HeroTagEntry>& hero_tag_table();
std::vector<ItemTagEntry>& item_tag_table();

// Both tables from the hero definitions and item records 74-77.
void load_hero_and_item_tag_tables();
// Empties both tables (the core's shut-down step for the hero tag table).
void free_hero_tag_table();
// Every derived tag off, then on again where the party or inventory
// qualifies it, so a tag shared by two sources ends on if either does.
void evaluate_hero_tags();
void evaluate_item_tags();

// Fills the loop's tag slots, the tile animation's tag test and the core's
// shut-down step; reset_tags_state empties them again with the tables.
void install_tags_hooks();
void reset_tags_state();
