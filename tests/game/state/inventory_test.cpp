// The inventory on small games: the slot captions on three items, 0
// "Potion" (the game's default stack size), 1 "Excalibur!" (its own limit
// 1) and 2 unnamed; the stacks, removals and money on four others.
#include "game/state/inventory.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "gamedata/items.h"
#include "game/world_test_util.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/recordfiles.h"

namespace {

// One item record counted in words, so item i starts at word i * 240 and item 2 at word 480.
// Record sizes are set in bytes, which is why SETBINSIZE gets twice this number.
constexpr int kItemWords = 240;

// Each test starts with a freshly written item file of three records. The captions are then made
// one at a time in slot 5 through caption().
struct Captions : ::testing::Test {
  void SetUp() override {
    // The highest item id, so ids 0 to 2 exist. The next line gives the stack limit used by items
    // whose own limit word is 0.
    gen()[82] = 2;
    gen()[193] = 99;
    std::vector<int> items(std::size_t(3 * kItemWords), 0);
    // A name is stored as its length in the record's first word, then one character in each
    // following word.
    auto name = [&](int id, const std::string& text) {
      items[std::size_t(id * kItemWords)] = int(text.size());
      for (std::size_t i = 0; i < text.size(); ++i) items[std::size_t(id * kItemWords) + 1 + i] = text[i];
    };
    name(0, "Potion");
    name(1, "Excalibur!");
    // Word 210 is the item's own stack limit. Items 0 and 2 leave it 0 and so fall back to the
    // default of 99.
    items[std::size_t(1 * kItemWords + 210)] = 1;
    SETBINSIZE(binITM, kItemWords * 2);
    ASSERT_TRUE(testkit::write_file(world.file("t.itm"), gdtest::words(items)));
  }
  // The slot starts with the text "stale", so an update that left the caption alone would hand
  // that back and fail the comparison. The mode must be in word 227 before the update reads it.
  std::string caption(bool used, int item, int num, int mode) {
    gen()[227] = mode;
    inventory()[5] = InventorySlot{used, item, num, "stale"};
    update_inventory_caption(5);
    return inventory()[5].text;
  }
  worldtest::WorldScope world;
};

// A caption is normally 11 characters: eight for the name, the \x01 character, and the count set
// right in two places. "Potion" gains two spaces, "Excalibur!" is cut to "Excalibu", and a count
// of 100 makes the text 12 long. Where the count is left out, three spaces take its place and the
// width stays the same.
TEST_F(Captions, NamePaddedToEightThenTheCount) {
  struct Case {
    bool used;
    int item, num, mode;
    // Some literals are split after \x01 because a hex escape takes in every hex digit that
    // follows. Written as one literal, the digits of "12" would become part of the escape.
    const char* text;
  } cases[] = {
      {true, 0, 5, 0, "Potion  \x01 5"},
      {true, 0, 12, 0, "Potion  \x01" "12"},
      // A longer count is not cut.
      {true, 0, 100, 0, "Potion  \x01" "100"},
      {true, 1, 1, 0, "Excalibu\x01 1"},
      {true, 2, 3, 0, "        \x01 3"},
      // Mode 1: never a count of one; mode 2: none for unstackable items.
      {true, 0, 1, 1, "Potion     "},
      {true, 0, 1, 2, "Potion  \x01 1"},
      {true, 1, 1, 2, "Excalibu   "},
      {true, 1, 2, 2, "Excalibu\x01 2"},
      {false, 0, 5, 0, "           "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(caption(c.used, c.item, c.num, c.mode), c.text) << c.item << " x" << c.num << " mode " << c.mode;
}

// These are the two numbers next to the valid slots 0 to 599. Neither call may log anything.
TEST_F(Captions, ASlotOutsideTheInventoryChangesNothing) {
  update_inventory_caption(-1);
  update_inventory_caption(600);
  EXPECT_TRUE(world.sink.empty());
}

// Items 0 "Herb" (limit 10), 1 "Sword" (limit 20), 2 "Nut" (limit 5), 3
// "Dud" (limit -5: a damaged record), 4 "Stone" (the game's default, 99).
struct Stacks : ::testing::Test {
  // The records go in one by one through saveitemdata, so the record size has to be set before the
  // loop. Clearing the sink last drops anything logged during the setup.
  void SetUp() override {
    gen()[82] = 4;
    gen()[193] = 99;
    SETBINSIZE(binITM, kItemWords * 2);
    const char* names[] = {"Herb", "Sword", "Nut", "Dud", "Stone"};
    const int limits[] = {10, 20, 5, -5, 0};
    for (int id = 0; id <= 4; ++id) {
      std::vector<int> record(kItemWords, 0);
      const std::string name = names[id];
      record[0] = int(name.size());
      for (std::size_t i = 0; i < name.size(); ++i) record[1 + i] = name[i];
      // 0 hands "Stone" the default of 99, while -5 is a limit of its own that the adding code has
      // to cope with.
      record[210] = limits[id];
      saveitemdata(record, id);
    }
    clear_inventory(inventory());
    world.sink.clear();
  }
  // Writes the slot directly, past the stack limits, so a test can start from counts that adding
  // would not produce, such as 12 Herbs with a limit of 10. The caption is refreshed because some
  // tests compare it afterwards.
  static void put(int slot, int item, int num) {
    inventory()[slot] = InventorySlot{true, item, num, ""};
    update_inventory_caption(slot);
  }
  // The used slots as (slot, item, count).
  static std::vector<std::vector<int>> stacks() {
    // The whole array is walked, not just the slots the game's setting allows, so an item placed
    // past that setting would show up here.
    std::vector<std::vector<int>> v;
    for (int i = 0; i <= kLastInventorySlot; ++i)
      if (inventory()[i].used) v.push_back({i, inventory()[i].id, inventory()[i].num});
    return v;
  }
  worldtest::WorldScope world;
};

// In the first case slot 2 holds 4 of at most 5 and takes one of the 7. The other six go to the
// empty slots: five in slot 0 and one in slot 1. In the second, slot 0 takes 3 of the 15, slot 1
// takes 10 and slot 2 the last 2.
TEST_F(Stacks, AddingTopsUpStacksInSlotOrderThenFillsTheLowestEmptySlots) {
  using Stack = std::vector<std::vector<int>>;
  struct Case {
    const char* what;
    // Goes into gen()[85]. With 0 the additions may still spread over several slots, while 2 stops
    // them after slot 2: of 20 Nuts, three stacks of 5 fit and 5 are left over.
    int last_setting;
    Stack before;
    int item, count;
    bool fitted;
    // The INT_MIN case guards the sum for the free room: the limit 5 minus INT_MIN does not fit in
    // 32 bits, yet all three items must land on that stack.
    Stack after;
  } cases[] = {
      {"7 onto 4 with limit 5", 0, {{2, 2, 4}}, 2, 7, true, {{0, 2, 5}, {1, 2, 1}, {2, 2, 5}}},
      {"15 onto 7 with limit 10", 0, {{0, 0, 7}}, 0, 15, true, {{0, 0, 10}, {1, 0, 10}, {2, 0, 2}}},
      {"a stack of another item is passed", 0, {{0, 1, 3}}, 0, 4, true, {{0, 1, 3}, {1, 0, 4}}},
      {"a stack above a lowered limit is left alone", 0, {{0, 0, 12}}, 0, 3, true, {{0, 0, 12}, {1, 0, 3}}},
      {"a limit below 1 stacks one", 0, {}, 3, 3, true, {{0, 3, 1}, {1, 3, 1}, {2, 3, 1}}},
      {"the game's default limit", 0, {{0, 4, 98}}, 4, 3, true, {{0, 4, 99}, {1, 4, 2}}},
      {"no count adds nothing", 0, {}, 0, 0, true, {}},
      {"slots past the last setting stay empty", 2, {}, 2, 20, false,
       {{0, 2, 5}, {1, 2, 5}, {2, 2, 5}}},
      {"a stack from a save below zero still tops up", 0, {{0, 2, INT_MIN}}, 2, 3, true, {{0, 2, INT_MIN + 3}}},
  };
  for (const Case& c : cases) {
    gen()[85] = c.last_setting;
    clear_inventory(inventory());
    for (const auto& b : c.before) put(b[0], b[1], b[2]);
    // Asked before getitem, which changes the slots. Both must give the same answer for the same
    // starting stacks.
    EXPECT_EQ(room_for_items(c.item, c.count), c.fitted) << c.what;
    EXPECT_EQ(getitem(c.item, c.count, true), c.fitted) << c.what;
    EXPECT_EQ(stacks(), c.after) << c.what;
  }
  // One case does not fit, but its getitem call was made with the quiet argument, so nothing may
  // have been logged.
  EXPECT_TRUE(world.sink.empty());
}

// Both Sword stacks are at their limit of 20 and the Herb stack has room for 5 more, with no empty
// slot among the three. Ten Herbs therefore do not fit, but five do.
TEST_F(Stacks, WhatDoesNotFitIsLoggedUnlessQuiet) {
  gen()[85] = 2;  // slots 0-2
  put(0, 1, 20);
  put(1, 1, 20);
  put(2, 0, 5);
  EXPECT_FALSE(room_for_items(0, 10));
  EXPECT_TRUE(room_for_items(0, 5));
  // A false answer does not mean nothing was added: five of the ten Herbs go in, and the log names
  // the five that did not.
  EXPECT_FALSE(getitem(0, 10));
  EXPECT_EQ(inventory()[2].num, 10);
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{"Didn't have room for Herbx5"}));
  world.sink.clear();
  EXPECT_FALSE(getitem(0, 1, true));
  EXPECT_TRUE(world.sink.empty());
}

// Herbs lie in slots 0, 5 and 9 as 3, 4 and 6. Taking 10 empties the first two and takes 3 from
// slot 9, which keeps 3. The Swords in slot 7, in between, are passed over.
TEST_F(Stacks, RemovingEmptiesTheLowestStacksFirst) {
  put(0, 0, 3);
  put(5, 0, 4);
  put(7, 1, 2);
  put(9, 0, 6);
  EXPECT_EQ(inventory_item_count(0), 13);
  inventory_remove_item(0, 10);
  EXPECT_EQ(stacks(), (std::vector<std::vector<int>>{{7, 1, 2}, {9, 0, 3}}));
  // An emptied slot reads as one that never held an item.
  EXPECT_EQ(inventory()[0].id, -1);
  EXPECT_EQ(inventory()[0].num, 0);
  EXPECT_EQ(inventory()[5].text, std::string(11, ' '));
  EXPECT_EQ(inventory()[9].text, "Herb    \x01 3");
  // More than is held takes what there is.
  inventory_remove_item(0, 50);
  // An item that is not held, and below it a negative count, must change nothing. In particular,
  // removing -4 must not add four.
  inventory_remove_item(3, 1);
  inventory_remove_item(1, -4);
  EXPECT_EQ(stacks(), (std::vector<std::vector<int>>{{7, 1, 2}}));
  EXPECT_EQ(inventory_item_count(0), 0);
  EXPECT_TRUE(world.sink.empty());
}

// The answer tells whether the slot was emptied: false going from 2 to 1, true going from 1 to 0.
// Unlike inventory_remove_item, which sets the id to -1, this path keeps the id, so a caller can
// still see what was used up.
TEST_F(Stacks, TheLastItemOfASlotLeavesItsIdAndNoCount) {
  put(4, 2, 2);
  EXPECT_FALSE(remove_one_item(4));
  EXPECT_EQ(inventory()[4].text, "Nut     \x01 1");
  EXPECT_TRUE(remove_one_item(4));
  EXPECT_FALSE(inventory()[4].used);
  EXPECT_EQ(inventory()[4].id, 2);
  EXPECT_EQ(inventory()[4].num, 0);
  EXPECT_EQ(inventory()[4].text, std::string(11, ' '));
  // A count at the bottom of the range from a save does not wrap.
  put(6, 2, INT_MIN);
  // The slot counts as emptied, but the count is left alone, because taking one from INT_MIN would
  // overflow.
  EXPECT_TRUE(remove_one_item(6));
  EXPECT_EQ(inventory()[6].num, INT_MIN);
  EXPECT_FALSE(remove_one_item(-1));
  EXPECT_FALSE(remove_one_item(600));
}

TEST_F(Stacks, ClearingEmptiesEverySlotAndKeepsIdsAndCounts) {
  put(0, 1, 3);
  put(599, 2, 4);
  gen()[85] = 2;  // clearing is not limited to the used slots
  clear_inventory(inventory());
  EXPECT_TRUE(stacks().empty());
  // Since the old id and count survive, code that reads a slot has to test its used flag first.
  EXPECT_EQ(inventory()[599].id, 2);
  EXPECT_EQ(inventory()[599].num, 4);
  EXPECT_EQ(inventory()[599].text, std::string(11, ' '));
}

// The hooks have to be installed before they are called. Twelve Herbs with a limit of 10 make
// stacks of 10 and 2. Taking 11 empties slot 0 and leaves one in slot 1.
TEST_F(Stacks, TextBoxesAndNpcsReachTheInventoryThroughTheirSeam) {
  install_inventory_hooks();
  menu_screen_hooks().getitem(0, 12);
  EXPECT_EQ(stacks(), (std::vector<std::vector<int>>{{0, 0, 10}, {1, 0, 2}}));
  menu_screen_hooks().delitem(0, 11);
  EXPECT_EQ(stacks(), (std::vector<std::vector<int>>{{1, 0, 1}}));
}

TEST_F(Stacks, MoneyStaysWithinTheThirtyTwoBitRange) {
  struct Case {
    int before;
    // Wider than the money itself, so that an amount such as 5000000000 reaches add_money whole
    // and is clamped there. The last case shows that a sum that fits is exact: INT_MAX plus
    // INT_MIN is -1.
    long long amount;
    int after;
  } cases[] = {
      {100, 50, 150},
      {100, -150, -50},
      {INT_MAX, 1, INT_MAX},
      {INT_MIN, -1, INT_MIN},
      {0, 5000000000LL, INT_MAX},
      {INT_MAX, INT_MIN, -1},
  };
  for (const Case& c : cases) {
    play_state().money = c.before;
    add_money(c.amount);
    EXPECT_EQ(play_state().money, c.after) << c.before << " + " << c.amount;
  }
}

TEST_F(Stacks, ItemIdsAndSlotsAreCheckedAgainstTheGame) {
  gen()[85] = 11;  // slots 0-11
  struct Case {
    // Both checks share this signature, so one table can drive them. The bounds are inclusive:
    // with the last item id at 4, 4 passes and 5 is reported.
    bool (*check)(std::int32_t);
    int value;
    const char* message;  // nullptr: good
  } cases[] = {
      {valid_item, 0, nullptr},         {valid_item, 4, nullptr},
      {valid_item, 5, "invalid item ID 5"}, {valid_item, -1, "invalid item ID -1"},
      {valid_item_slot, 11, nullptr},   {valid_item_slot, 12, "invalid item slot 12"},
      {valid_item_slot, INT_MIN, "invalid item slot -2147483648"},
  };
  for (const Case& c : cases) {
    world.sink.clear();
    EXPECT_EQ(c.check(c.value), c.message == nullptr) << c.value;
    // Outside a script a report at level 4 goes to the debug log.
    if (c.message)
      EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{c.message}));
    else
      EXPECT_TRUE(world.sink.empty());
  }
}

}  // namespace
