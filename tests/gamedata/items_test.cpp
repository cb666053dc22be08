/*
 * Exercises reading and saving of item records, the names, summaries and element values taken from
 * them, and two pieces of inventory handling. Record tests write a lump from plain words or save a
 * record, then read it back through loaditemdata, one of the narrower readers or a separate Python
 * tool. General word 82 bounds the item numbers and word 89 the elements, so ItemGame sets both
 * before a record is touched.
 */
#include "gamedata/items.h"

#include <gtest/gtest.h>

#include "gamedata/gamedata_test_util.h"
#include "gamedata/recordfiles.h"
#include "kit/limited_run.h"

namespace {

struct ItemGame : gdtest::GameScope {
  ItemGame() {
    gen()[82] = 5;
    gen()[89] = 10;
    SETBINSIZE(binITM, 480);
  }
  // Items 0 .. records.size() - 1 of 240 words each.
  void write_items(const std::vector<std::vector<int>>& records) {
    std::vector<int> all;
    for (auto r : records) {
      r.resize(240, 0);
      all.insert(all.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(testkit::write_file(file("t.itm"), gdtest::words(all)));
  }
  std::vector<int> record(int id) {
    std::vector<int> w(item_array_size(), 0);
    loaditemdata(w, id);
    return w;
  }
};

std::vector<int> with(std::vector<std::pair<int, int>> words) {
  std::vector<int> w(240, 0);
  for (auto [at, v] : words) w[at] = v;
  return w;
}

struct SlotCase {
  int word49, word239;
  int read239, saved49;
};

class EquipSlots : public testing::TestWithParam<SlotCase> {};

TEST_P(EquipSlots, TheOldSlotBecomesSlotBitsOnceAndComesBackOnSave) {
  ItemGame game;
  const SlotCase& c = GetParam();
  game.write_items({with({{49, c.word49}, {239, c.word239}})});
  std::vector<int> w = game.record(0);
  EXPECT_EQ(w[239] & 0xFFFF, c.read239);
  EXPECT_EQ(w[49], c.word49);  // the read changes only the slot bits
  saveitemdata(w, 0);
  EXPECT_EQ(game.record(0)[49], c.saved49);
  EXPECT_TRUE(game.sink.empty());
}

// Old slot 3 sets bit 2, and 0x8000 marks the word as converted: 0x8004. With that mark already
// there, old slot 2 is ignored. Slots 0 and 6 give no bit. Bits 3 and 4 (0x18) together save as
// the lower one, slot 4.
INSTANTIATE_TEST_SUITE_P(Cases, EquipSlots,
                         testing::Values(SlotCase{3, 0, 0x8004, 3}, SlotCase{2, 0x8000, 0x8000, 0},
                                         SlotCase{0, 0, 0x8000, 0}, SlotCase{6, 0, 0x8000, 0},
                                         SlotCase{1, 0x8000 | 0x18, 0x8018, 4}));

TEST(Items, NumbersOutsideTheItemsGiveZeroRecordsWithoutReadingTheFile) {
  ItemGame game;
  game.write_items({with({{0, 1}, {1, 'A'}})});
  for (int id : {6, -1}) {
    std::vector<int> w(item_array_size(), 77);
    loaditemdata(w, id);
    EXPECT_EQ(w, std::vector<int>(item_array_size(), 0)) << id;
  }
  EXPECT_EQ(read_item_name(-1), "");
  EXPECT_EQ(game.sink.texts(), (std::vector<std::string>{"loaditemdata:6 out of range", "loaditemdata:-1 out of range"}));
}

TEST(Items, SummaryNamesAndWordsComeFromTheirPlaces) {
  ItemGame game;
  std::vector<int> w = with({{52, 11}, {53, 12}, {74, 13}, {75, 14}, {76, 15}, {77, 16}, {78, 17}, {79, 18},
                             {80, 19}, {81, 20}, {210, 21}, {239, 0x8000 | 0x12}});
  w[0] = 10;  // longer than the 8 a name holds
  for (int i = 0; i < 10; i++) w[1 + i] = 'a' + i;
  // The name's 8 letters end at word 8, and word 9 starts the description with its length, 3. This
  // overwrites the last two letters of the loop; 0x141 is dropped, not cut to its low byte 'A', so
  // "De" remains.
  w[9] = 3, w[10] = 'D', w[11] = 0x141, w[12] = 'e';  // 0x141 is no character
  game.write_items({{}, w});
  ItemSummary s;
  load_item_summary(s, 1);
  EXPECT_EQ(s.name, "abcdefgh");
  EXPECT_EQ(s.description, "De");
  EXPECT_EQ(s.weapon_picture, 11);
  EXPECT_EQ(s.weapon_palette, 12);
  EXPECT_EQ(std::vector<int>(s.extra_words, s.extra_words + 4), (std::vector<int>{13, 14, 15, 16}));
  EXPECT_EQ(std::vector<int>(s.weapon_point_a, s.weapon_point_a + 2), (std::vector<int>{17, 18}));
  EXPECT_EQ(std::vector<int>(s.weapon_point_b, s.weapon_point_b + 2), (std::vector<int>{19, 20}));
  EXPECT_EQ(s.stack_limit, 21);
  EXPECT_EQ(std::vector<bool>(s.equip_slots, s.equip_slots + 5), (std::vector<bool>{false, true, false, false, true}));
  EXPECT_EQ(read_item_name(1), "abcdefgh");
  EXPECT_EQ(read_item_description(1), "De");
}

TEST(Items, HeldNamesAreReadOnceUntilAnItemIsSavedOrTheHoldEnds) {
  ItemGame game;
  auto named = [](const char* name) {
    std::vector<int> w(240, 0);
    w[0] = static_cast<int>(std::string(name).size());
    for (std::size_t i = 0; name[i]; i++) w[1 + i] = name[i];
    return w;
  };
  game.write_items({named("old0"), named("old1")});
  {
    const ItemNamesHeld held;
    EXPECT_EQ(read_item_name(1), "old1");
    // Written behind the game's back: the held name stands.
    game.write_items({named("new0"), named("new1")});
    EXPECT_EQ(read_item_name(1), "old1");
    // Item 0 was not asked for before, so its name comes from the new file: names are held one by
    // one, on first use.
    EXPECT_EQ(read_item_name(0), "new0");
    std::vector<int> w = game.record(0);
    // Saving item 0 also drops the held name of item 1, which is then read anew.
    saveitemdata(w, 0);
    EXPECT_EQ(read_item_name(1), "new1");
    game.write_items({named("old0"), named("old1")});
  }
  EXPECT_EQ(read_item_name(1), "old1");
}

TEST(Items, ElementalsInBothForms) {
  ItemGame game;
  // In the old form word 70 holds two sets of 8 bits and word 71 a third. Element 0 has the first
  // bit alone and gives 2.0, element 3 the third alone and gives -1.0; element 2 has all three and
  // gives -0.24. Element 9 has no bits there and stays 1.0.
  std::vector<int> w = with({{70, (1 << 2) | (1 << 10) | (1 << 0)}, {71, (1 << 2) | (1 << 3)}});
  std::vector<float> stored = {0.5f, -0.24f, 3.0f, 1.0f, 0.0f, -1.0f, 7.25f, 2.0f, 1.5f, 100.0f};
  // A float takes two words, so element 3 lies in words 88 and 89.
  for (int k = 0; k < 10; k++) float_to_words(stored[k], w, 82 + 2 * k);
  game.write_items({w});
  std::vector<float> r;
  setfixbit(19, 0);
  load_item_elementals(0, r);
  ASSERT_EQ(r.size(), 10u);
  EXPECT_FLOAT_EQ(r[0], 2.0f);
  EXPECT_FLOAT_EQ(r[1], 1.0f);
  EXPECT_FLOAT_EQ(r[2], -0.24f);
  EXPECT_FLOAT_EQ(r[3], -1.0f);
  EXPECT_FLOAT_EQ(r[9], 1.0f);
  setfixbit(19, 1);
  load_item_elementals(0, r);
  EXPECT_EQ(r, stored);
}

// General word 89 may be written by a script: an item still has at most
// the 64 elements a hero has.
TEST(Items, ElementsStopAtSixtyFourWhateverTheCountSays) {
  ItemGame game;
  game.write_items({with({{70, 1}})});
  const testkit::LimitedRun run = testkit::run_limited_checks([] {
    // Taking this count as it stands would ask for about 8 GB of floats, hence the run under
    // limits.
    gen()[89] = 2147483647;
    std::vector<float> r;
    load_item_elementals(0, r);
    ASSERT_EQ(r.size(), 64u);
    EXPECT_FLOAT_EQ(r[0], 2.0f);
    EXPECT_FLOAT_EQ(r[63], 1.0f);
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

TEST(Items, OldInventoryTakesItsWords) {
  std::vector<int> buffer(5 + 2639, 0);
  const int cursor0 = 5;
  // The low byte is the item number plus one and the high byte a signed count: 0x0306 is item 5,
  // three of them. A zero word is an empty slot with id -1.
  buffer[cursor0 + 3] = 0x0306;
  buffer[cursor0 + 4] = 0xFF01;  // item 0, count -1
  buffer[cursor0 + 3 + 197] = 0x0102;
  std::vector<InventorySlot> slots(kOldInventorySlots);
  std::int32_t cursor = cursor0;
  unpack_old_inventory(slots, cursor, buffer);
  EXPECT_EQ(cursor, cursor0 + 2639);
  EXPECT_TRUE(slots[0].used);
  EXPECT_EQ(slots[0].id, 5);
  EXPECT_EQ(slots[0].num, 3);
  EXPECT_EQ(slots[1].id, 0);
  EXPECT_EQ(slots[1].num, -1);
  EXPECT_FALSE(slots[2].used);
  EXPECT_EQ(slots[2].id, -1);
  EXPECT_EQ(slots[197].id, 1);
  // A buffer cut short reads the missing words as 0.
  cursor = 2639 + 5 - 100;
  // The buffer has 2644 words and the cursor starts at 2544, so slot 197's word would be at 2744.
  // Reading it as 0 must also clear the slot the first call filled.
  unpack_old_inventory(slots, cursor, buffer);
  EXPECT_FALSE(slots[197].used);
}

struct SlotCountCase {
  int word85, last;
  bool repaired;
};

// A valid last slot is one below a multiple of three: 10 goes up to 11 and 1 to 2. Out-of-range
// values become 599. Zero means 599 as well, but the word is left at 0 and nothing is logged.
TEST(Items, LastInventorySlotRepairsTheWord) {
  const SlotCountCase cases[] = {{10, 11, true}, {11, 11, false}, {0, 599, false},
                                 {700, 599, true}, {-5, 599, true}, {599, 599, false}, {1, 2, true},
                                 // A save file's size: no overflow on the way to 599.
                                 {2147483647, 599, true}, {-2147483647 - 1, 599, true}};
  for (const SlotCountCase& c : cases) {
    ItemGame game;
    gen()[85] = c.word85;
    EXPECT_EQ(last_inventory_slot(), c.last) << c.word85;
    EXPECT_EQ(gen()[85], c.repaired ? c.last : c.word85) << c.word85;
    std::vector<std::string> expected;
    if (c.repaired) {
      expected.push_back("Invalid max inventory slot " + std::to_string(c.word85) + ", changing to " +
                         std::to_string(c.last));
    }
    EXPECT_EQ(game.sink.texts(), expected);
  }
}

TEST(Items, TheBuildersDumpReadsWhatWeWrite) {
  ItemGame game;
  std::vector<int> w = with({{49, 2}, {52, 7}, {53, 8}, {210, 33}, {78, 4}, {79, 5}, {80, 6}, {81, 9}});
  w[0] = 3, w[1] = 'B', w[2] = 'o', w[3] = 'w';
  for (int k = 0; k < 10; k++) float_to_words(0.5f * k, w, 82 + 2 * k);
  std::vector<int> buf(item_array_size(), 0);
  std::copy(w.begin(), w.end(), buf.begin());
  // Word 49 holds old slot 2, but the save derives it again from the bits: 0x4 is bit 2, so the
  // tool shows old slot 3.
  buf[239] = 0x8000 | 0x4;
  saveitemdata(buf, 0);
  testkit::ToolResult r = testkit::run_tool(
      {"python3", testkit::test_source_dir() + "/gamedata/testgame.py", "dump", game.file("t.itm")});
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* line : {"item 0: name 'Bow', description '', old slot 3, weapon 7/8, stack 33, slot bits 0x8004",
                           "weapon points (4, 5) (6, 9)", "resists [0.0, 0.5, 1.0, 1.5"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

}  // namespace
