/*
 * Exercises small numeric, grid, array and text helpers, mostly at the edges where plain
 * arithmetic would overflow, divide by zero or meet a NaN. Many tests run a table of cases through
 * one routine and print the inputs when a row fails. Two tests replace process-wide hooks, one for
 * the period and a pair for zone tiles, with functions defined here, whose answers are steered
 * through g_period and ZoneMap. Both tests end by passing null hooks, so the replacements don't
 * outlast them.
 */
#include "core/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The zone map of game data, as far as these tests need one.
struct ZoneMap {
  // Log of the calls that reached fake_set and fake_unset, in order, as text such as "set 1,2 3"
  // for x 1, y 2, zone 3.
  std::vector<std::string> calls;
  // What fake_set answers; fake_unset has no answer to give.
  bool add_result = false;
};

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// With low above high, the order of the two tests decides the result: 5 with low 10 and high 0
// exceeds 0 and gives 0, while -5 passes the upper test, is below 10 and gives 10.
TEST(LimitToRange, TestsTheUpperBoundFirst) {
  struct Case {
    int32_t value, low, high, result;
  };
  const Case cases[] = {
      {5, 10, 0, 0}, {-5, 10, 0, 10}, {11, 10, 0, 0}, {5, 0, 10, 5}, {11, 0, 10, 10}, {-1, 0, 10, 0},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(limit_to_range(c.value, c.low, c.high), c.result) << c.value << " " << c.low << " " << c.high;
    EXPECT_EQ(limit_to_range(int64_t{c.value}, int64_t{c.low}, int64_t{c.high}), c.result);
    EXPECT_EQ(limit_to_range(double(c.value), double(c.low), double(c.high)), c.result);
  }
  // Both numbers need more than 32 bits; cut to int32, either would become 0.
  EXPECT_EQ(limit_to_range(int64_t{1} << 40, int64_t{0}, int64_t{1} << 35), int64_t{1} << 35);
  // A NaN gives the upper bound, and the lower bound isn't applied to that afterwards: with low 10
  // and high 0 the answer is 0.
  EXPECT_EQ(limit_to_range(kNaN, 0.0, 10.0), 10.0);
  EXPECT_EQ(limit_to_range(kNaN, 10.0, 0.0), 0.0);
}

// The argument is 64 bits wide and the result is held to int32. INT32_MIN - 1 reaches INT32_MIN by
// plain addition, but INT64_MAX can't be incremented before the check, as that would overflow.
TEST(OneAbove, HoldsAtTheEndsOfA32BitField) {
  EXPECT_EQ(one_above(0), 1);
  EXPECT_EQ(one_above(-1), 0);
  EXPECT_EQ(one_above(INT32_MAX - 1), INT32_MAX);
  EXPECT_EQ(one_above(INT32_MAX), INT32_MAX);
  EXPECT_EQ(one_above(INT64_MAX), INT32_MAX);
  EXPECT_EQ(one_above(int64_t{INT32_MIN} - 1), INT32_MIN);
  EXPECT_EQ(one_above(INT64_MIN), INT32_MIN);
}

// A half goes to the even neighbour. Converting 1e12 or a NaN straight to int32 is undefined in
// C++, so the routine has to settle those before it converts.
TEST(RoundedInt32, HalvesToEvenHeldInRange) {
  EXPECT_EQ(rounded_int32(2.5), 2);
  EXPECT_EQ(rounded_int32(-3.5), -4);
  EXPECT_EQ(rounded_int32(49.999), 50);
  EXPECT_EQ(rounded_int32(1e12), INT32_MAX);
  EXPECT_EQ(rounded_int32(-1e12), INT32_MIN);
  EXPECT_EQ(rounded_int32(kNaN), INT32_MIN);
}

// The results match a > b ? a : b and its mirror image: a comparison with a NaN is false, so the
// second argument comes back, even when that is the NaN. Swapping the arguments can therefore
// change the result.
TEST(LargerAndSmaller, NaNsGiveTheSecondArgument) {
  EXPECT_EQ(larger_of(1.0, 2.0), 2.0);
  EXPECT_EQ(larger_of(3.0, 2.0), 3.0);
  EXPECT_EQ(larger_of(kNaN, 2.0), 2.0);
  EXPECT_TRUE(std::isnan(larger_of(2.0, kNaN)));
  EXPECT_EQ(smaller_of(1.0, 2.0), 1.0);
  EXPECT_EQ(smaller_of(3.0, 2.0), 2.0);
  EXPECT_EQ(smaller_of(kNaN, 2.0), 2.0);
  EXPECT_TRUE(std::isnan(smaller_of(2.0, kNaN)));
  EXPECT_EQ(larger_of(-3, 2), 2);
  EXPECT_EQ(smaller_of(int64_t{-1} << 40, int64_t{2}), int64_t{-1} << 40);
  EXPECT_TRUE(is_nan(kNaN));
  EXPECT_TRUE(is_nan(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(is_nan(1.0f));
}

TEST(LargerAndSmaller, PairsWorkOnEachComponent) {
  EXPECT_EQ(limit_to_range(XYPair{-5, 50}, XYPair{0, 0}, XYPair{10, 10}), (XYPair{0, 10}));
  // Here x has low 10 above high 0 and gives 0, while y has ordinary bounds and stays 5.
  EXPECT_EQ(limit_to_range(XYPair{5, 5}, XYPair{10, 0}, XYPair{0, 10}), (XYPair{0, 5}));
  EXPECT_EQ(larger_of(XYPair{1, 9}, XYPair{5, 2}), (XYPair{5, 9}));
  EXPECT_EQ(smaller_of(XYPair{1, 9}, XYPair{5, 2}), (XYPair{1, 2}));
}

TEST(InRange, IsInclusive) {
  EXPECT_TRUE(in_range(0, 0, 3));
  EXPECT_TRUE(in_range(3, 0, 3));
  EXPECT_FALSE(in_range(4, 0, 3));
  EXPECT_FALSE(in_range(1, 3, 0));
}

TEST(WrapStep, AlwaysLandsInTheRange) {
  struct Case {
    int32_t var, low, high, step, result;
  };
  // The range includes both ends, so 0..8 has 9 values: 20 leaves remainder 2, and -20 plus 27
  // gives 7. INT32_MIN added to itself is -4294967296, which needs 64 bits; its remainder over 10
  // values is -6, brought up to 4.
  const Case cases[] = {
      {7, 0, 8, 1, 8},   {8, 0, 8, 1, 0},    {0, 0, 8, -1, 8},  {0, 0, 8, 20, 2},
      {0, 0, 8, -20, 7}, {5, 5, 5, 3, 5},    {3, -2, 2, 0, -2}, {-3, -3, -1, -1, -1},
      {INT32_MAX, INT32_MIN, INT32_MAX, 1, INT32_MIN},
      {INT32_MIN, 0, 9, INT32_MIN, 4},  // both far below the range
      {4, 5, 4, 1, 4},                   // high < low: nothing to wrap into
  };
  for (const Case& c : cases) {
    int32_t v = c.var;
    wrap_step(v, c.low, c.high, c.step);
    EXPECT_EQ(v, c.result) << c.var << " in " << c.low << ".." << c.high << " step " << c.step;
  }
}

// The plain formula divides by max - min + 1, which is 0 over the whole
// int64 range and negative when max < min.
TEST(WrapStep64, WrapsOverEveryRangeWithoutDividingByZero) {
  struct Case {
    int64_t var, low, high, step, result;
  };
  // In -10..0 there are 11 values; 5 lies 15 above the low end, 15 mod 11 is 4, and -10 + 4 is -6.
  // The whole int64 range has 2^64 values, so there wrapping is the same as modular 64-bit
  // addition.
  const Case cases[] = {
      {9, 0, 9, 1, 0},
      {0, 0, 9, -1, 9},
      {5, -10, 0, 0, -6},  // a value outside the range is wrapped in
      {INT64_MAX, INT64_MIN, INT64_MAX, 1, INT64_MIN},
      {INT64_MIN, INT64_MIN, INT64_MAX, -1, INT64_MAX},
      {7, INT64_MIN, INT64_MAX, 3, 10},
      {4, 5, 4, 1, 4},  // high < low: left alone
      {INT64_MIN, 0, 2, INT64_MAX, 2},
  };
  for (const Case& c : cases) {
    int64_t v = c.var;
    wrap_step64(v, c.low, c.high, c.step);
    EXPECT_EQ(v, c.result) << c.var << " in " << c.low << ".." << c.high << " step " << c.step;
  }
}

TEST(XYFromIndex, CellsOfTheGridAndNoDivisionForAnEmptyOne) {
  struct Case {
    int32_t index, wide, high;
    XYPair cell;
  };
  // The index is taken modulo wide * high, so -1 in 16x16 becomes 255, which is column 15 of row
  // 15. For 65536x65536 the cell count is 2^32, too large for int32; INT32_MIN becomes 2^31, which
  // is column 0 of row 32768.
  const Case cases[] = {
      {0, 16, 16, {0, 0}},   {17, 16, 16, {1, 1}},   {255, 16, 16, {15, 15}},
      {256, 16, 16, {0, 0}}, {-1, 16, 16, {15, 15}}, {5, 0, 16, {0, 0}},
      {5, 16, 0, {0, 0}},    {5, -3, 4, {0, 0}},     {INT32_MIN, 65536, 65536, {0, 32768}},
  };
  for (const Case& c : cases) {
    XYPair got = xy_from_index(c.index, c.wide, c.high);
    EXPECT_EQ(got.x, c.cell.x) << c.index << " in " << c.wide << "x" << c.high;
    EXPECT_EQ(got.y, c.cell.y) << c.index << " in " << c.wide << "x" << c.high;
  }
}

int32_t g_period = 4;
int32_t test_period() { return g_period; }

TEST(FramesOverPeriod, IsZeroThenOneAndNegativeBelowZero) {
  set_gen_period_hook(test_period);
  struct Case {
    int32_t n, frame;
  };
  // Positive quotients stop at 1, so 100 over 4 gives 1. Negative ones have no such stop and
  // truncate toward zero: -3 gives 0 and -9 gives -2.
  const Case cases[] = {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {100, 1}, {-3, 0}, {-4, -1}, {-9, -2}};
  for (const Case& c : cases) EXPECT_EQ(frames_over_period(c.n), c.frame) << c.n;
  g_period = 0;  // a broken period is taken as 1 rather than divided by
  EXPECT_EQ(frames_over_period(5), 1);
  set_gen_period_hook(nullptr);
  // Without a hook, 1 already counts as a full period.
  EXPECT_EQ(frames_over_period(0), 0);
  EXPECT_EQ(frames_over_period(1), 1);
}

TEST(IntArrays, FillUpToTheGivenLastIndex) {
  struct Case {
    int32_t last_index;
    std::vector<int32_t> result;
  };
  // The array's indexes run from 2 to 5. Both -1 and 1 lie below them, yet -1 means fill
  // everything and 1 fills nothing; 3 sets indexes 2 and 3, and 99 is cut to 5.
  const Case cases[] = {
      {-1, {9, 9, 9, 9}}, {3, {9, 9, 0, 0}}, {1, {0, 0, 0, 0}}, {99, {9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    BoundedArray<int32_t> a(2, 5);
    fill_int_array(a, c.last_index, 9);
    EXPECT_EQ(a.items(), c.result) << c.last_index;
  }
}

TEST(IntArrays, FindCanAnswerMinusOneAsAnIndex) {
  BoundedArray<int32_t> a(-1, {7, 8, 7, 9, 10});
  // The array starts at index -1, so -1 is a real position here. A caller needs a not-found value
  // outside the array's own indexes, as -99 is.
  EXPECT_EQ(find_int_in_array(a, 7, -99), -1);
  EXPECT_EQ(find_int_in_array(a, 9, -99), 2);
  EXPECT_EQ(find_int_in_array(a, 11, -99), -99);
  EXPECT_EQ(find_int_in_array(BoundedArray<int32_t>(), 0, -5), -5);
}

TEST(IntArrays, AppendKeepsTheFirstIndexAndContents) {
  BoundedArray<int32_t> a(3, {1, 2});
  // The result is the new element's index: with items at 3 and 4, the next one lands at 5.
  EXPECT_EQ(append_int_to_array(a, 5), 5);
  EXPECT_EQ(a.first(), 3);
  EXPECT_EQ(a.items(), (std::vector<int32_t>{1, 2, 5}));
  BoundedArray<int32_t> empty;
  EXPECT_EQ(append_int_to_array(empty, 4), 0);

  BoundedArray<std::string> texts(1, {"a"});
  append_string_to_array(texts, "b");
  EXPECT_EQ(texts.last(), 2);
  EXPECT_EQ(texts[2], "b");

  BoundedArray<IntStringPair> pairs;
  append_int_string_pair(pairs, 12, "twelve");
  ASSERT_EQ(pairs.count(), 1);
  EXPECT_EQ(pairs[0].value, 12);
  EXPECT_EQ(pairs[0].text, "twelve");
}

TEST(ChooseText, NonZeroPicksTheFirst) {
  EXPECT_EQ(choose_text(-1, "a", "b"), "a");
  EXPECT_EQ(choose_text(0, "a", "b"), "b");
}

bool fake_set(ZoneMap& m, int32_t x, int32_t y, int32_t zone) {
  m.calls.push_back("set " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(zone));
  return m.add_result;
}
void fake_unset(ZoneMap& m, int32_t x, int32_t y, int32_t zone) {
  m.calls.push_back("unset " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(zone));
}

// The last argument picks the hook: non-zero, -1 included, calls the set hook and passes on its
// answer, while 0 calls the unset hook and answers true.
TEST(SetOrUnsetZoneTile, AddingAnswersWhatTheMapSaysRemovingIsTrue) {
  ZoneMap map;
  EXPECT_FALSE(set_or_unset_zone_tile(map, 1, 2, 3, 1));  // default hooks
  EXPECT_TRUE(set_or_unset_zone_tile(map, 1, 2, 3, 0));
  set_zone_tile_hooks(fake_set, fake_unset);
  map.add_result = true;
  EXPECT_TRUE(set_or_unset_zone_tile(map, 1, 2, 3, -1));
  map.add_result = false;
  EXPECT_FALSE(set_or_unset_zone_tile(map, 4, 5, 6, 1));
  EXPECT_TRUE(set_or_unset_zone_tile(map, 7, 8, 9, 0));
  // The first two calls left no entry, as they ran before the fakes were installed.
  EXPECT_EQ(map.calls, (std::vector<std::string>{"set 1,2 3", "set 4,5 6", "unset 7,8 9"}));
  set_zone_tile_hooks(nullptr, nullptr);
}

}  // namespace
