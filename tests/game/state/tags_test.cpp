/*
 * Checks how tags and one-time bits are read and written by signed number, and how hero and item
 * tags are worked out from the party, inventory and equipment. A number's sign says whether the
 * bit should be on or off, and its size picks the tag array or the one-time array. The derived
 * tags go through tables loaded from the game's records: evaluation clears the listed tags first
 * and then turns on those that hold. Tests prepare raw bits, party slots and inventory slots, then
 * read the bits back without going through the code under test.
 */
#include "game/state/tags.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/bitarray.h"
#include "core/util_startup.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/recordfiles.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/world_seams.h"
#include "game/world_test_util.h"
#include "graphics/tiles/tile_animation.h"

namespace {

// The general bit that moves the start of the one-time numbers from 1000 to 16000.
constexpr int kExtendedTagsBit = 32;

struct Tags : ::testing::Test {
  worldtest::WorldScope world;
  // Reads the stored bit itself, so that no rule about signs or special numbers colours the
  // result.
  bool tag(int bit) const { return readbit(tags(), 0, bit) != 0; }
  bool once(int bit) const { return readbit(onetime(), 0, bit) != 0; }
  // Every tag and one-time bit's word, to see that nothing changed.
  std::vector<std::int32_t> all_bits() const {
    std::vector<std::int32_t> v = tags().items();
    v.insert(v.end(), onetime().items().begin(), onetime().items().end());
    return v;
  }
};

struct ConditionCase {
  int n;
  bool default_answer;
  bool expected;
};

// Tag 5 on, tag 6 off, one-time bit 5 on, bit 6 off; limit 999.
TEST_F(Tags, ConditionsReadTagsAndOneTimeBitsBySign) {
  setbit(tags(), 0, 5, 1);
  setbit(onetime(), 0, 5, 1);
  // A positive number asks for the bit to be on, a negative one for it to be off. From 1000 up,
  // 1000 is taken off and the one-time bits are read, so 1005 is one-time bit 5. Numbers 0 and
  // 1000 of either sign give the default, while 1 and 1001 are false and their negatives true
  // whatever the default. INT_MIN has no positive counterpart in 32 bits and also gives the
  // default.
  const ConditionCase cases[] = {
      {0, true, true},      {0, false, false},     {1, true, false},       {-1, false, true},
      {5, false, true},     {-5, true, false},     {6, true, false},       {-6, false, true},
      {999, true, false},   {1000, true, true},    {1000, false, false},   {1001, true, false},
      {-1000, true, true},  {-1001, false, true},  {1005, false, true},    {-1005, true, false},
      {1006, true, false},  {-1006, false, true},  {INT_MAX, true, true},  {INT_MAX, false, false},
      {INT_MIN, true, true}, {INT_MIN, false, false}, {INT_MIN + 1, true, true},
  };
  for (const ConditionCase& c : cases)
    EXPECT_EQ(check_tag_or_onetime(c.n, c.default_answer), c.expected) << c.n << " default " << c.default_answer;
  // The message is built only when the check fails, and then the sink holds at least one text, so
  // taking the first is in range.
  EXPECT_TRUE(world.sink.empty()) << world.sink.texts()[0];
}

TEST_F(Tags, ExtendedTagsMoveTheOneTimeBitsPast15999) {
  scripttest::set_general_bitset(kExtendedTagsBit, true);
  // With the bit on, 1005 is an ordinary tag and 16007 is one-time bit 7. The next lines read
  // both.
  setbit(tags(), 0, 1005, 1);
  setbit(onetime(), 0, 7, 1);
  EXPECT_TRUE(check_tag_or_onetime(1005, false));
  EXPECT_TRUE(check_tag_or_onetime(16007, false));
  EXPECT_FALSE(check_tag_or_onetime(-16007, true));
  // Past the array's 16016 bits a number gives the default.
  EXPECT_TRUE(check_tag_condition(tags(), 16016, true));
  EXPECT_FALSE(check_tag_condition(tags(), -16016, false));
  // Bit 15 of word 1000 is the last one in the array. It is off, so the answer is false and the
  // default is not used.
  EXPECT_FALSE(check_tag_condition(tags(), 16015, true));
  set_tag_or_onetime(16005, 1);
  EXPECT_TRUE(once(5));
}

struct SetCase {
  const char* what;
  int preset;  // tag 5 before
  // 4444 is a special value meaning that the sign of n decides. Any other value used here is taken
  // as on or off by itself.
  int n, value;
  bool tag5, once5;
};

// With 4444, 5 turns tag 5 on and -5 turns it off. With another value the sign of n is ignored: -5
// with -1 turns the tag on, because -1 is not zero. Numbers past 999 write the one-time bit and
// leave the tag alone.
TEST_F(Tags, SettingFollowsThe4444RuleOrTheValue) {
  const SetCase cases[] = {
      {"5 by sign", 0, 5, 4444, true, false},     {"-5 by sign", 1, -5, 4444, false, false},
      {"-5 to -1", 0, -5, -1, true, false},       {"5 to 0", 1, 5, 0, false, false},
      {"-5 to 0", 1, -5, 0, false, false},        {"1005 to 1", 0, 1005, 1, false, true},
      {"-1005 by sign", 0, -1005, 4444, false, false},
  };
  for (const SetCase& c : cases) {
    // Both arrays are dimensioned afresh so that no bit from the previous case is left on.
    tags().redim(0, kLastTagWord);
    onetime().redim(0, kLastTagWord);
    setbit(tags(), 0, 5, c.preset);
    // On beforehand only for the case that should turn it off; otherwise its result would look the
    // same as no write at all.
    setbit(onetime(), 0, 5, c.n == -1005);
    set_tag_or_onetime(c.n, c.value);
    EXPECT_EQ(tag(5), c.tag5) << c.what;
    EXPECT_EQ(once(5), c.once5) << c.what;
  }
  // Tags 0 and 1 and one-time bits 0 and 1 are fixed and may not be written. They start on here,
  // so that clearing one would show in the comparison below.
  tags()[0] = 0xFFFF;
  onetime()[0] = 0x3;
  const std::vector<std::int32_t> before = all_bits();
  for (int n : {0, 1, -1, 1000, 1001, -1000, -1001})
    for (int value : {0, 1, 4444}) set_tag_or_onetime(n, value);
  EXPECT_EQ(all_bits(), before);
  EXPECT_TRUE(world.sink.empty());
}

// The most negative number addresses no bit: the writer reports it.
TEST_F(Tags, TheMostNegativeNumberIsReportedNotWrapped) {
  const std::vector<std::int32_t> before = all_bits();
  set_tag_or_onetime(INT_MIN, 1);
  set_tag_bit(tags(), INT_MIN, 1);
  EXPECT_EQ(all_bits(), before);
  // Without its sign INT_MIN is 2147483648. The first call takes off 1000 and passes the rest as a
  // bit of word 0. The second splits it into words of 16 bits: 2147483648 / 16 is word 134217728,
  // bit 0. Both lie far past the last word, 1000, so they are reported and nothing is written.
  EXPECT_EQ(world.sink.texts(),
            (std::vector<std::string>{"setbit overflow: ub 1000, wordnum 0, bitnum 2147482648, v 1",
                                      "setbit overflow: ub 1000, wordnum 134217728, bitnum 0, v 1"}));
}


// NPC visibility first, then the menus; the argument is taken, not read.
TEST_F(Tags, DependentsAreRefreshedNpcsFirst) {
  static std::vector<std::string> order;
  order.clear();
  // As with the loop hooks below, the installed set is copied, one entry replaced and the set put
  // back, so the rest keeps working.
  WorldSeams s = world_seams();
  s.refresh_npc_visibility = [] { order.push_back("npcs"); };
  set_world_seams(s);
  GameLoopHooks h = game_loop_hooks();
  h.update_menu_item_visibility = [] { order.push_back("menus"); };
  set_game_loop_hooks(h);
  refresh_tag_dependents(-1);
  refresh_tag_dependents(7);
  EXPECT_EQ(order, (std::vector<std::string>{"npcs", "menus", "npcs", "menus"}));
}

// Heroes 0-2; hero 2 shares hero 0's have tag and is not in the party.
struct DerivedTags : Tags {
  // The last hero id and the last item id. Evaluation stops at these even when a table has more
  // entries.
  void SetUp() override {
    gen()[35] = 2;
    gen()[82] = 2;
    auto& heroes = hero_tag_table();
    heroes.resize(3);
    // The first four numbers are the have, alive, leader and active tags. Each check after them is
    // a kind, a tag, and the lowest and highest value that turn it on. Kind 1 compares the hero's
    // level.
    heroes[0] = HeroTagEntry{10, 11, 12, 13, {{1, 14, 2, 4}, {2, 15, 0, 99}, {1, 16, 5, 9}}};
    heroes[1] = HeroTagEntry{20, 21, 22, 23, {}};
    heroes[2] = HeroTagEntry{10, 31, 32, 33, {}};
    auto& items = item_tag_table();
    items = {{40, 41, 42, 43}, {50, 51, 52, 53}, {60, 61, 62, 63}};
    // Every tag the tables use starts on, so a tag that evaluation forgets to clear is caught.
    for (int t = 2; t < 70; ++t) setbit(tags(), 0, t, 1);
  }
  HeroState& put(int slot, int id, int hp, int level) {
    HeroState& h = party()[slot];
    h.id = id;
    h.stats.cur[kStatHP] = hp;
    h.lev = level;
    // -1 means nothing is worn. A leftover 0 would count as item 0.
    h.equipment.fill(-1);
    return h;
  }
  // The tags from first to last as a row of 1s and 0s, so one comparison covers a whole entry.
  std::string on(int first, int last) const {
    std::string s;
    for (int t = first; t <= last; ++t) s += tag(t) ? '1' : '0';
    return s;
  }
};

TEST_F(DerivedTags, HeroTagsComeFromThePartyAfterAllAreCleared) {
  // Slot 0 empty: the dead hero in slot 1 leads.
  put(1, 0, 0, 3);
  put(5, 1, 7, 1);
  evaluate_hero_tags();
  EXPECT_EQ(on(10, 16), "1011100");  // have, not alive, leader, active, level 3 in 2-4 not 5-9; kind 2 never
  EXPECT_EQ(on(20, 23), "1100");     // reserve: alive, not leading, not active
  // Hero 2 is absent and shares tag 10 with hero 0. Tag 10 still came out on above, which works
  // because clearing is done for every hero before any tag is set. Clearing hero by hero would let
  // hero 2 turn it off again.
  EXPECT_EQ(on(31, 33), "000");
  party()[1].id = -1;
  // With the active party now empty, hero 1 in the reserve still does not become leader.
  evaluate_hero_tags();
  EXPECT_EQ(on(10, 13), "0000");
  EXPECT_EQ(on(20, 23), "1100");
}

TEST_F(DerivedTags, ItemTagsComeFromTheInventoryAndEquipment) {
  inventory()[3] = InventorySlot{true, 0, 2, {}};
  // Item 0 is both carried and worn by a hero in the active party, which turns on its four tags.
  put(0, 1, 5, 1).equipment[2] = 0;
  // Slot 6 is in the reserve, so item 1 counts as owned and equipped but not as equipped by an
  // active hero, and it is not in the inventory. That gives 1010.
  put(6, 0, 5, 1).equipment[0] = 1;
  // An empty slot's equipment counts for nothing.
  party()[7].id = -1;
  party()[7].equipment.fill(2);
  // The slot names item 2 but is not used, so the id must be ignored.
  inventory()[4] = InventorySlot{false, 2, 0, {}};
  evaluate_item_tags();
  EXPECT_EQ(on(40, 43), "1111");
  EXPECT_EQ(on(50, 53), "1010");
  EXPECT_EQ(on(60, 63), "0000");
}

TEST_F(DerivedTags, IdsPastTheTableOrTheGamesLastIdAreLeftAlone) {
  // The tables still have three entries, but only id 0 now belongs to the game. Hero 0 is not in
  // the party and loses its tags, while the entries past the limit are not even cleared.
  gen()[35] = 0;
  gen()[82] = 0;
  // Id 9 lies past the end of the three-entry tables, so both evaluations must skip it instead of
  // indexing with it.
  put(0, 9, 5, 1).equipment[0] = 9;
  inventory()[0] = InventorySlot{true, 9, 1, {}};
  evaluate_hero_tags();
  evaluate_item_tags();
  EXPECT_EQ(on(10, 13), "0000");
  EXPECT_EQ(on(20, 23), "1111");  // hero 1 is past gen word 35
  EXPECT_EQ(on(50, 53), "1111");
  EXPECT_TRUE(world.sink.empty());
}

TEST_F(Tags, TablesLoadFromHeroDefinitionsAndItemRecords) {
  gen()[35] = 1;
  gen()[82] = 1;
  gen()[89] = 10;
  SETBINSIZE(binITM, 480);
  {
    HeroDefinition hero(1);
    hero.have_hero_tag = 7;
    hero.is_alive_tag = 8;
    hero.is_leader_tag = 9;
    hero.is_active_tag = 1007;
    // Kind 1, tag 12, from 3 to 5. The range has to survive the trip through the saved definition.
    const TagRangeCheck check{1, 12, 3, 5};
    array_append(hero.checks, &check);
    save_hero_definition(hero, 1);
  }
  std::vector<int> record(240, 0);
  ASSERT_TRUE(testkit::write_file(world.file("t.itm"), gdtest::words(record)));
  // Words 74 to 77 hold the item's four tags. The file written above has a blank record for item
  // 0, and this one is added as item 1.
  record[74] = 21;
  record[75] = 22;
  record[76] = 23;
  record[77] = 24;
  saveitemdata(record, 1);
  load_hero_and_item_tag_tables();
  ASSERT_EQ(hero_tag_table().size(), 2u);
  // Hero 0 was never saved, but still gets an entry with no tag, so that ids can index the table
  // directly.
  EXPECT_EQ(hero_tag_table()[0].have_tag, 0);
  const HeroTagEntry& h = hero_tag_table()[1];
  EXPECT_EQ((std::vector<int>{h.have_tag, h.alive_tag, h.leader_tag, h.active_tag}),
            (std::vector<int>{7, 8, 9, 1007}));
  ASSERT_EQ(h.checks.size(), 1u);
  EXPECT_EQ(h.checks[0].tag, 12);
  EXPECT_EQ(h.checks[0].max, 5);
  ASSERT_EQ(item_tag_table().size(), 2u);
  const ItemTagEntry& i = item_tag_table()[1];
  EXPECT_EQ((std::vector<int>{i.have_tag, i.in_inventory_tag, i.equipped_tag, i.active_equipped_tag}),
            (std::vector<int>{21, 22, 23, 24}));
  // Loading again must replace the entries, not append to them.
  load_hero_and_item_tag_tables();
  EXPECT_EQ(hero_tag_table().size(), 2u);
  // In spite of its name this empties the item table as well.
  free_hero_tag_table();
  EXPECT_TRUE(hero_tag_table().empty());
  EXPECT_TRUE(item_tag_table().empty());
}

// The tile animation and the tick reach the tags through the world's hooks.
TEST_F(Tags, TheWorldsHooksAnswerWithTheTags) {
  setbit(tags(), 0, 5, 1);
  // Before the hooks are installed the animation gets the default back, even though tag 5 is on.
  EXPECT_FALSE(tile_animation_hooks().check_tag_or_onetime(5, false));
  install_tags_hooks();
  EXPECT_TRUE(tile_animation_hooks().check_tag_or_onetime(5, false));
  EXPECT_TRUE(tile_animation_hooks().check_tag_or_onetime(-6, false));
  hero_tag_table() = {HeroTagEntry{8, 0, 0, 0, {}}};
  party()[0].id = 0;
  // Goes through the loop's hook and not the function itself, so tag 8 coming on proves the link.
  game_loop_hooks().evaluate_hero_tags();
  EXPECT_TRUE(tag(8));
  // The core's shut-down step for the hero tag table empties both tables.
  item_tag_table().resize(3);
  // Starts from no shut-down steps, so what empties the tables below is the step that
  // install_tags_hooks registers.
  reset_core_module_hooks();
  install_tags_hooks();
  core_module_shutdown();
  EXPECT_TRUE(hero_tag_table().empty());
  EXPECT_TRUE(item_tag_table().empty());
  // Resetting the floor takes the tag hook out again: tag 5 is still on, but the answer is the
  // default once more.
  reset_game_floor_state();
  EXPECT_FALSE(tile_animation_hooks().check_tag_or_onetime(5, false));
}

}  // namespace
