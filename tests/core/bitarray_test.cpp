/*
 * Checks the functions that keep sixteen flags in the low half of an int32_t element of a
 * BoundedArray. A flag's element is wordnum + bitnum / 16 and its bit is bitnum % 16; it is this
 * element, not wordnum, that has to lie within the bounds. A message sink shows that good
 * addresses report nothing and bad ones report once per call.
 */
#include "core/bitarray.h"

#include <gtest/gtest.h>

#include "kit/message_sink.h"

namespace {

TEST(BitArray, AddressesSixteenFlagsPerElement) {
  struct Case {
    int32_t wordnum, bitnum;
    int32_t element, value;
  };
  // For {2, 17} the element is 2 + 1 = 3 and the bit is 1, hence the value 2.
  const Case cases[] = {
      {0, 0, 0, 1}, {0, 15, 0, 32768}, {0, 16, 1, 1}, {2, 17, 3, 2}, {1, 31, 2, 32768}, {3, 14, 3, 16384},
  };
  for (const Case& c : cases) {
    testkit::MessageSinkScope sink;
    BoundedArray<int32_t> bits(0, 3);
    setbit(bits, c.wordnum, c.bitnum, 1);
    for (int32_t i = 0; i <= 3; ++i)
      EXPECT_EQ(bits[i], i == c.element ? c.value : 0) << c.wordnum << "," << c.bitnum << " element " << i;
    EXPECT_EQ(readbit(bits, c.wordnum, c.bitnum), 1);
    EXPECT_TRUE(readbit_bool(bits, c.wordnum, c.bitnum));
    // The neighbour must still be inside the array: 14 + 1 stays in element 3, where 15 + 1 would
    // reach element 4 and be reported.
    EXPECT_EQ(readbit(bits, c.wordnum, c.bitnum + 1), 0);
    setbit(bits, c.wordnum, c.bitnum, 0);
    EXPECT_EQ(bits[c.element], 0);
    EXPECT_FALSE(readbit_bool(bits, c.wordnum, c.bitnum));
    EXPECT_TRUE(sink.empty());
  }
}

TEST(BitArray, AnyNonZeroValueSetsAndTheHighHalfIsLeftAlone) {
  BoundedArray<int32_t> bits(5, {0x7fff0000});
  // -7 counts just as non-zero: bit 3 adds 8, and the value's own bits are not stored.
  setbit(bits, 5, 3, -7);
  EXPECT_EQ(bits[5], 0x7fff0008);
  setbit(bits, 5, 3, 0);
  EXPECT_EQ(bits[5], 0x7fff0000);
  EXPECT_EQ(readbit(bits, 5, 0), 0);  // bit 16 of the element is not flag 16
}

TEST(BitArray, AddressesOutsideTheArrayAreReported) {
  struct Case {
    int32_t first, last, wordnum, bitnum;
    std::string readtext, settext;
  };
  // Past the end directly, past it through the bits (3 + 1 = 4), below the first index, a negative
  // bit number, and a sum too large for int32_t. The -1 needs its own refusal, since -1 / 16 is 0
  // in C++ and would land on element 0.
  const Case cases[] = {
      {0, 3, 4, 0, "readbit overflow: ub 3, wordnum 4, bitnum 0", "setbit overflow: ub 3, wordnum 4, bitnum 0, v 1"},
      {0, 3, 3, 16, "readbit overflow: ub 3, wordnum 3, bitnum 16", "setbit overflow: ub 3, wordnum 3, bitnum 16, v 1"},
      {1, 2, 0, 15, "readbit overflow: ub 2, wordnum 0, bitnum 15", "setbit overflow: ub 2, wordnum 0, bitnum 15, v 1"},
      {0, 3, 0, -1, "readbit overflow: ub 3, wordnum 0, bitnum -1", "setbit overflow: ub 3, wordnum 0, bitnum -1, v 1"},
      {0, 3, INT32_MAX, 16, "readbit overflow: ub 3, wordnum 2147483647, bitnum 16",
       "setbit overflow: ub 3, wordnum 2147483647, bitnum 16, v 1"},
  };
  for (const Case& c : cases) {
    testkit::MessageSinkScope sink;
    BoundedArray<int32_t> bits(c.first, c.last);
    EXPECT_EQ(readbit(bits, c.wordnum, c.bitnum), 0);
    setbit(bits, c.wordnum, c.bitnum, 1);
    for (int32_t v : bits.items()) EXPECT_EQ(v, 0);
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::BugScreen, c.readtext},
                                                              {ErrorLevel::BugScreen, c.settext}}));
  }
}

TEST(BitArray, WordNumberBelowTheFirstIndexReachesInByItsBits) {
  testkit::MessageSinkScope sink;
  BoundedArray<int32_t> bits(1, 2);
  setbit(bits, 0, 16, 1);  // element 0 + 1
  EXPECT_EQ(bits[1], 1);
  EXPECT_TRUE(sink.empty());
}

}  // namespace
