// The inventory's slot captions on a game of three items: 0 "Potion" (the
// game's default stack size), 1 "Excalibur!" (its own limit 1) and 2
// unnamed.
#include "game/state/inventory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/world_test_util.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/recordfiles.h"

namespace {

constexpr int kItemWords = 240;

struct Captions : ::testing::Test {
  void SetUp() override {
    gen()[82] = 2;
    gen()[193] = 99;
    std::vector<int> items(std::size_t(3 * kItemWords), 0);
    auto name = [&](int id, const std::string& text) {
      items[std::size_t(id * kItemWords)] = int(text.size());
      for (std::size_t i = 0; i < text.size(); ++i) items[std::size_t(id * kItemWords) + 1 + i] = text[i];
    };
    name(0, "Potion");
    name(1, "Excalibur!");
    items[std::size_t(1 * kItemWords + 210)] = 1;
    SETBINSIZE(binITM, kItemWords * 2);
    ASSERT_TRUE(testkit::write_file(world.file("t.itm"), gdtest::words(items)));
  }
  std::string caption(bool used, int item, int num, int mode) {
    gen()[227] = mode;
    inventory()[5] = InventorySlot{used, item, num, "stale"};
    update_inventory_caption(5);
    return inventory()[5].text;
  }
  worldtest::WorldScope world;
};

TEST_F(Captions, NamePaddedToEightThenTheCount) {
  struct Case {
    bool used;
    int item, num, mode;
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

TEST_F(Captions, ASlotOutsideTheInventoryChangesNothing) {
  update_inventory_caption(-1);
  update_inventory_caption(600);
  EXPECT_TRUE(world.sink.empty());
}

}  // namespace
