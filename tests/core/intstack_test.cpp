/*
 * Checks the global integer stack and the position setter for a stack record owned by the caller.
 * The fixture initialises the global stack before each of its tests and releases it afterwards, so
 * each starts at depth zero. Reads take offsets from the top, with -1 the newest entry, and a
 * message sink shows which misuses are reported.
 */
#include "core/intstack.h"

#include <gtest/gtest.h>

#include "kit/message_sink.h"

namespace {

class IntStack : public ::testing::Test {
 protected:
  void SetUp() override { init_int_stack(); }
  void TearDown() override { release_stack(); }
};

TEST_F(IntStack, GrowsOnceByABlockAndPopsInReverse) {
  testkit::MessageSinkScope sink;
  EXPECT_EQ(int_stack_capacity(), 8192);
  // 8193 pushes are one more than the first block holds, so the last one makes the capacity grow
  // by another 8192. Pushing i * 3 lets a value tell which slot it came from.
  for (int32_t i = 0; i < 8193; ++i) push_stack_int(i * 3);
  EXPECT_EQ(int_stack_capacity(), 16384);
  EXPECT_EQ(stack_depth(), 8193);
  EXPECT_EQ(read_stack(-1), 8192 * 3);
  EXPECT_EQ(read_stack(-2), 8191 * 3);
  EXPECT_EQ(read_stack(-8193), 0);
  EXPECT_EQ(read_stack(-8194), 0);  // below the bottom
  for (int32_t i = 8192; i >= 0; --i) ASSERT_EQ(pop_stack_int(), i * 3);
  EXPECT_TRUE(sink.empty());

  EXPECT_EQ(pop_stack_int(), 0);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "Stack underflow"}}));
  EXPECT_EQ(stack_depth(), 0);
  push_stack_int(7);  // the underflow left the stack usable
  EXPECT_EQ(pop_stack_int(), 7);
}

TEST_F(IntStack, ReadsOutsideTheBlockGiveZero) {
  push_stack_int(5);
  EXPECT_EQ(read_stack(-1), 5);
  EXPECT_EQ(read_stack(100000), 0);
  EXPECT_EQ(read_stack(INT32_MIN), 0);
}

TEST_F(IntStack, ReleaseRunsOnceAndAnotherInitStartsOver) {
  push_stack_int(1);
  release_stack();
  EXPECT_EQ(int_stack_capacity(), -1);
  // A second release has to be harmless, since TearDown releases again as well; capacity -1 marks
  // the released state.
  release_stack();
  EXPECT_EQ(int_stack_capacity(), -1);
  init_int_stack();
  EXPECT_EQ(stack_depth(), 0);
  EXPECT_EQ(int_stack_capacity(), 8192);
}

TEST(SetStackPosition, MovesWithinTheDepthOnly) {
  struct Case {
    int32_t position;
    int32_t depth_after;
    bool reported;
  };
  const Case cases[] = {
      {5, 5, false}, {3, 3, false}, {0, 0, false}, {6, 5, true}, {-1, 5, true},
  };
  for (const Case& c : cases) {
    testkit::MessageSinkScope sink;
    int32_t slots[8] = {};
    // The depth is 5 of 8 slots, so position 6 lies inside the memory and is still refused.
    IntStackRecord stack{slots + 5, slots, 8};
    SETSTACKPOSITION(stack, c.position);
    EXPECT_EQ(stack.pos - stack.bottom, c.depth_after) << c.position;
    EXPECT_EQ(stack.bottom, slots);
    EXPECT_EQ(stack.size, 8);
    if (c.reported)
      EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                     {ErrorLevel::BugScreen, "SETSTACKPOSITION: invalid, " + std::to_string(c.position)}}));
    else
      EXPECT_TRUE(sink.empty()) << c.position;
  }
}

}  // namespace
