/*
 * Checks the values derived from the general data words and the general.reld document. The first
 * tests set words of gen() and read them back through the accessors; the others follow the
 * document from creation in memory through saving, closing and reading again. A fresh GameScope
 * clears both between cases.
 */
#include "gamedata/general.h"

#include <gtest/gtest.h>

#include "gamedata/gamedata_test_util.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

namespace {

using namespace RELOAD;

// Bits 0 to 15 lie in word 101, 16 to 47 in words 177 and 178, 48 to 63 in 222, and 64 on in 223.
// All 80 bits are read, so a bit that answers for the wrong word shows up too.
TEST(GeneralBits, EachRangeStartsAtItsOwnWord) {
  struct Case {
    int bit, word, mask;
  };
  const Case cases[] = {{0, 101, 1}, {15, 101, 0x8000}, {16, 177, 1}, {47, 178, 0x8000},
                        {48, 222, 1}, {63, 222, 0x8000}, {64, 223, 1}};
  for (const Case& c : cases) {
    gdtest::GameScope game;
    gen()[c.word] = c.mask;
    for (int b = 0; b < 80; b++) EXPECT_EQ(read_general_bitset(b), b == c.bit) << "bit " << b << " word " << c.word;
  }
}

TEST(GeneralBits, BitThirtyTwoWidensTheTagRange) {
  gdtest::GameScope game;
  EXPECT_EQ(max_tag_number(), 999);
  gen()[178] = 1;
  EXPECT_EQ(max_tag_number(), 15999);
}

// With word 229 at 0 the periods match 110 / tick: 110 / 20 = 5.5 gives 6, 110 / 44 = 2.5 gives 2,
// and 110 / 200 gives 1.
TEST(GeneralPeriod, FromTheWalkWordElseTheTickRoundedToEven) {
  struct Case {
    int word229, tick, period;
  };
  const Case cases[] = {{0, 55, 2}, {0, 200, 1}, {0, 20, 6}, {0, 44, 2}, {7, 55, 7}, {-3, 110, 1}};
  for (const Case& c : cases) {
    gdtest::GameScope game;
    gen()[229] = c.word229;
    gen()[198] = c.tick;
    EXPECT_EQ(gen_period_or_default(), c.period) << c.word229 << " " << c.tick;
    EXPECT_EQ(gen_period_span(), 2 * c.period - 1);
  }
}

TEST(GeneralReld, MissingFileGivesAnEmptyRootInMemoryOnly) {
  gdtest::GameScope game;
  ReloadNode* root = get_general_reld();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(NodeName(root), "general_data");
  EXPECT_EQ(ChildNodeCount(root), 0);
  EXPECT_EQ(get_general_reld(), root);
  EXPECT_TRUE(game.sink.has(ErrorLevel::LogOnly, "general.reld not present, creating"));
  EXPECT_FALSE(testkit::file_exists(game.file("general.reld")));
}

TEST(GeneralReld, SetGenBoolMakesThePathAndSavingWritesIt) {
  gdtest::GameScope game;
  save_general_reld();  // nothing loaded: nothing written
  EXPECT_FALSE(testkit::file_exists(game.file("general.reld")));
  set_gen_bool("/options/wide", 5);
  // Called for its side effect: reading a missing path creates it with the default, which the save
  // then keeps.
  get_gen_bool("/options/narrow", 0);
  ReloadNode* node = EXT::NodeByPath(get_general_reld(), "/options/wide", false);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(NodeInteger(node), 1);
  save_general_reld();
  EXPECT_FALSE(testkit::file_exists(game.file("general.reld.tmp")));
  // Drops the loaded tree, so the next call must read the file.
  close_general_reld();
  ReloadNode* again = get_general_reld();
  EXPECT_EQ(NodeInteger(EXT::NodeByPath(again, "/options/wide", false)), 1);
  EXPECT_EQ(NodeInteger(EXT::NodeByPath(again, "/options/narrow", false)), 0);
  EXPECT_TRUE(HasChild(EXT::NodeByPath(again, "/options", false), "narrow"));
}

}  // namespace
