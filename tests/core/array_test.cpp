/*
 * Exercises the array_* functions on vectors held as plain element pointers, with an ArrayHeader
 * stored just in front of the first element. Small helpers build and read integer vectors, while
 * the Counted element type logs its constructor, copy and destructor calls in globals, so tests
 * can check the exact order of element events and that moving elements causes none. Ownership runs
 * through many of the tests: a call that changes the length may leave the handle pointing at a new
 * block, and freeing or consuming a vector sets its handle to null.
 */
#include "core/array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/array_types.h"
#include "kit/message_sink.h"

namespace {

// Steps back one ArrayHeader from the first element to read the slot count. There is no null
// check, so the handle must already hold a vector, though that vector may be empty.
std::int32_t capacity(const void* vec) { return (static_cast<const ArrayHeader*>(vec) - 1)->alloc; }

// Pointers cannot convert to int32_t, so the braces select the iterator-range constructor and copy
// the elements. The result no longer depends on the block, which later calls may move.
std::vector<std::int32_t> ints(const std::int32_t* v) { return {v, v + array_length(v)}; }

// Builds by single appends, so capacity follows the growth rule: four values end in a full block
// of 4 slots. The caller must free the result with array_free.
std::int32_t* int_vector(std::initializer_list<std::int32_t> values) {
  std::int32_t* v = nullptr;
  array_new(v, 0, 0, &type_table_integer);
  for (std::int32_t x : values) array_append(v, &x);
  return v;
}

// An element that records its life: ctor gives the next id, copies keep
// the id, and every event is logged.
struct Counted {
  std::int32_t id;
};
std::vector<std::string> g_events;
std::int32_t g_next_id = 0;
std::int32_t g_live = 0;
void counted_ctor(void* e) {
  static_cast<Counted*>(e)->id = ++g_next_id;
  ++g_live;
  g_events.push_back("c" + std::to_string(g_next_id));
}
// A copy keeps the id but counts as one more live element, so each copy needs its own destructor
// call to bring g_live back to zero.
void counted_copy(void* d, const void* s) {
  static_cast<Counted*>(d)->id = static_cast<const Counted*>(s)->id;
  ++g_live;
  g_events.push_back("k" + std::to_string(static_cast<Counted*>(d)->id));
}
void counted_dtor(void* e) {
  --g_live;
  g_events.push_back("d" + std::to_string(static_cast<Counted*>(e)->id));
}
int counted_compare(const void* a, const void* b) {
  return static_cast<const Counted*>(a)->id - static_cast<const Counted*>(b)->id;
}
// There is no inequal function here, so searches on this type have to decide equality through
// counted_compare.
const TypeTable counted_type = {
    .element_len = sizeof(Counted),
    .ctor = counted_ctor,
    .copy = counted_copy,
    .dtor = counted_dtor,
    .compare = counted_compare,
    .name = "Counted",
};

// No order and no equality: sorting, heaps and searches refuse it.
const TypeTable plain_type = {.element_len = 4, .name = "plain"};

// Resets the log, the id counter and the live count before each test, so expected ids start at 1.
// TearDown runs after the test body, so a test must free its vectors before it returns for the
// live count to reach zero.
class CountedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    g_next_id = 0;
    g_live = 0;
  }
  void TearDown() override { EXPECT_EQ(g_live, 0) << "elements leaked or ended twice"; }
};

TEST(ArrayGrowth, SingleAppendsGrowByHalfPlusThree) {
  std::int32_t* v = nullptr;
  array_new(v, 0, 0, &type_table_integer);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(array_length(v), 0);
  EXPECT_EQ(capacity(v), 0);
  std::vector<std::int32_t> seen;
  // A full block grows to n + n / 2 + 3 slots, where n is the new length: 1 + 0 + 3 = 4, 5 + 2 + 3
  // = 10, 11 + 5 + 3 = 19 and 20 + 10 + 3 = 33. The 33rd append fills the last block exactly.
  for (std::int32_t i = 0; i < 33; ++i) {
    array_append(v, &i);
    if (seen.empty() || seen.back() != capacity(v)) seen.push_back(capacity(v));
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{4, 10, 19, 33}));
  for (std::int32_t i = 0; i < 33; ++i) EXPECT_EQ(v[i], i);
  array_free(v);
  EXPECT_EQ(v, nullptr);
}

TEST(ArrayGrowth, ReserveAndShrinkToFit) {
  std::int32_t* v = nullptr;
  array_new(v, 0, 2, &type_table_integer);
  EXPECT_EQ(capacity(v), 2);
  std::int32_t x = 7;
  array_append(v, &x);
  array_append(v, &x);
  EXPECT_EQ(capacity(v), 2);
  array_append(v, &x);
  EXPECT_EQ(capacity(v), 7);  // 3 + 3 / 2 + 3

  array_new(v, 0, 100, &type_table_integer);
  array_append(v, &x);
  EXPECT_EQ(capacity(v), 1);  // 2 < 100 / 4: the reserve is given back at once

  // Removing until fewer than a quarter of the slots (minus one) are used.
  array_new(v, 40, 0, &type_table_integer);
  array_shrink(v, 30);
  EXPECT_EQ(capacity(v), 40);  // 11 < 10 is false
  // The length falls to 8, and 8 + 1 = 9 is below 40 / 4 = 10, so the block is now cut to exactly
  // the length.
  array_shrink(v, 2);
  EXPECT_EQ(array_length(v), 8);
  EXPECT_EQ(capacity(v), 8);
  array_free(v);
}

TEST(ArrayGrowth, NullHandleQueriesAreQuiet) {
  testkit::MessageSinkScope sink;
  void* v = nullptr;
  EXPECT_EQ(array_length(v), 0);
  EXPECT_EQ(array_type(v), nullptr);
  EXPECT_EQ(array_end(v), nullptr);
  array_free(v);
  EXPECT_TRUE(sink.empty());
}

TEST(ArrayOwnElements, AppendingOwnElementSurvivesTheMove) {
  TextValue* v = nullptr;
  array_new(v, 0, 0, &type_table_string);
  for (const char* s : {"first text, long enough to be on the heap", "b", "c", "d"}) {
    TextValue t(s);
    array_append(v, &t);
  }
  ASSERT_EQ(capacity(v), array_length(v));  // the next append moves the block
  // The argument points into the block that this append replaces, so the value must still be
  // readable after the move. The long text makes a stale or doubly owned buffer matter.
  array_append(v, &v[0]);
  ASSERT_EQ(array_length(v), 5);
  EXPECT_EQ(v[4], "first text, long enough to be on the heap");
  EXPECT_EQ(v[0], "first text, long enough to be on the heap");
  array_free(v);
}

TEST(ArrayOwnElements, InsertingOwnElementUsesItsValueBeforeTheCall) {
  std::int32_t* v = int_vector({10, 20, 30, 40});
  // Opening slot 0 shifts 20 into slot 2, where the argument points. Getting 30 at the front shows
  // that the value was taken before the shift.
  array_insert(v, 0, &v[2]);
  EXPECT_EQ(ints(v), (std::vector<std::int32_t>{30, 10, 20, 30, 40}));
  array_insert(v, 5, &v[0]);  // at the end: an append
  EXPECT_EQ(ints(v), (std::vector<std::int32_t>{30, 10, 20, 30, 40, 30}));
  array_free(v);
}

TEST_F(CountedTest, ConstructionRunsUpAndDestructionRunsDown) {
  Counted* v = nullptr;
  array_new(v, 3, 0, &counted_type);
  EXPECT_EQ(g_events, (std::vector<std::string>{"c1", "c2", "c3"}));
  EXPECT_EQ(v[0].id, 1);

  g_events.clear();
  // Growing constructs ids 4 and 5 in index order; shrinking to 2 then destroys from the last
  // element down to index 2.
  array_resize(v, 5);
  array_resize(v, 2);
  EXPECT_EQ(g_events, (std::vector<std::string>{"c4", "c5", "d5", "d4", "d3"}));

  g_events.clear();
  array_resize(v, 6);  // ids 6..9
  // The ids are 1, 2, 6, 7, 8, 9 at this point. The half-open slice [1, 4) destroys 7, 6 and 2 in
  // that order, and 8 and 9 slide down as bytes without any logged event.
  array_delete_slice(v, 1, 4);
  EXPECT_EQ(g_events, (std::vector<std::string>{"c6", "c7", "c8", "c9", "d7", "d6", "d2"}));
  EXPECT_EQ(v[1].id, 8);

  g_events.clear();
  array_new(v, 1, 0, &counted_type);  // frees the old contents first
  EXPECT_EQ(g_events, (std::vector<std::string>{"d9", "d8", "d1", "c10"}));

  g_events.clear();
  Counted* src = nullptr;
  array_new(src, 2, 0, &counted_type);  // 11, 12
  // The old element 10 is destroyed before the source elements are copied, and the copies run
  // upwards.
  array_assign(v, src);
  EXPECT_EQ(g_events, (std::vector<std::string>{"c11", "c12", "d10", "k11", "k12"}));

  g_events.clear();
  // Both vectors hold ids 11 and 12, but as separate elements, so each free logs its own pair of
  // destructor calls.
  array_free(v);
  array_free(src);
  EXPECT_EQ(g_events, (std::vector<std::string>{"d12", "d11", "d12", "d11"}));
}

TEST_F(CountedTest, RemoveFindsByCompareAndDestroysOne) {
  Counted* v = nullptr;
  array_new(v, 4, 0, &counted_type);
  g_events.clear();
  // The probe is built directly rather than through counted_ctor, so it adds nothing to the log or
  // the live count.
  Counted probe{3};
  EXPECT_EQ(array_remove(v, &probe), 2);
  EXPECT_EQ(g_events, (std::vector<std::string>{"d3"}));
  EXPECT_EQ(array_remove(v, &probe), -1);
  EXPECT_EQ(array_length(v), 3);
  EXPECT_EQ(v[2].id, 4);
  array_free(v);
}

TEST_F(CountedTest, TemporariesAreConsumedNotCopied) {
  Counted* src = nullptr;
  // Three elements plus a reserve of 5 give 8 slots. The capacity check after the assignment
  // relies on this to show that the whole block was handed over.
  array_new(src, 3, 5, &counted_type);
  Counted* old_block = array_temp(src);
  EXPECT_TRUE(array_is_temp(src));
  Counted* dest = nullptr;
  g_events.clear();
  array_assign(dest, src);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(src, nullptr);
  EXPECT_EQ(dest, old_block);
  EXPECT_FALSE(array_is_temp(dest));
  EXPECT_EQ(capacity(dest), 8);

  // Not temporary: a copy of exactly the source's length.
  Counted* copy = nullptr;
  array_assign(copy, dest);
  EXPECT_EQ(capacity(copy), 3);
  EXPECT_NE(copy, dest);
  EXPECT_EQ(copy[2].id, 3);

  // array_extend consumes a temporary, moving its elements without copies.
  Counted* more = nullptr;
  array_new(more, 2, 0, &counted_type);  // 4, 5
  array_temp(more);
  array_temp(dest);
  g_events.clear();
  // The length becomes 3 + 2 = 5, which fits in the 8 slots, so dest stays in its block. Ids 4 and
  // 5 change owner as raw bytes, so neither a copy nor a destructor is logged.
  array_extend(dest, more);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(more, nullptr);
  EXPECT_EQ(array_length(dest), 5);
  EXPECT_EQ(dest[4].id, 5);
  EXPECT_TRUE(array_is_temp(dest)) << "resizing in place keeps the flag";

  // A plain source is copied and kept.
  array_extend(dest, copy);
  EXPECT_EQ(g_events, (std::vector<std::string>{"k1", "k2", "k3"}));
  EXPECT_EQ(array_length(copy), 3);
  EXPECT_EQ(array_length(dest), 8);

  array_free(dest);
  array_free(copy);
}

TEST_F(CountedTest, AssigningNullLeavesDestNullAfterDestroying) {
  testkit::MessageSinkScope sink;
  Counted* dest = nullptr;
  array_new(dest, 2, 0, &counted_type);
  Counted* none = nullptr;
  g_events.clear();
  // The order matters to callers: the old elements are destroyed from the top and dest becomes
  // null even though the missing source is reported.
  array_assign(dest, none);
  EXPECT_EQ(dest, nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"d2", "d1"}));
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::BugLine, "array_assign: NULL src"}}));
}

TEST_F(CountedTest, AssigningAVectorToItselfKeepsIt) {
  testkit::MessageSinkScope sink;
  Counted* v = nullptr;
  array_new(v, 2, 0, &counted_type);
  Counted* block = v;
  g_events.clear();
  array_assign(v, v);
  array_assign_d(v, v);
  // With the flag set, v is also a source that an assignment would normally consume. Assigning it
  // to itself must still keep the block and both elements.
  array_temp(v);
  array_assign(v, v);
  EXPECT_EQ(v, block);
  EXPECT_EQ(array_length(v), 2);
  EXPECT_TRUE(g_events.empty());
  EXPECT_TRUE(sink.empty());
  array_free(v);
}

TEST_F(CountedTest, ExtendingAVectorWithItselfDoublesIt) {
  Counted* v = nullptr;
  array_new(v, 3, 0, &counted_type);
  // Source and destination share one handle, and growing from 3 to 6 exceeds the block. Only the
  // original three elements may be copied, giving ids 1, 2, 3, 1, 2, 3.
  array_extend(v, v);
  ASSERT_EQ(array_length(v), 6);
  for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(v[i].id, i % 3 + 1);
  array_free(v);
}

TEST_F(CountedTest, DestructiveExtendMovesOwnership) {
  Counted* a = nullptr;
  Counted* b = nullptr;
  array_new(a, 1, 0, &counted_type);
  array_new(b, 2, 0, &counted_type);
  g_events.clear();
  // The _d form consumes b without needing the temporary flag. Its elements become a[1] and a[2],
  // so they are destroyed just once, when a is freed.
  array_extend_d(a, b);
  EXPECT_EQ(b, nullptr);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(a[2].id, 3);
  array_free(a);
}

TEST_F(CountedTest, ReverseMovesBytesAndClearsTheFlag) {
  Counted* v = nullptr;
  array_new(v, 3, 10, &counted_type);
  array_temp(v);
  g_events.clear();
  // Reversing also trims the 3 + 10 slots to exactly 3, besides clearing the flag.
  array_reverse(v);
  EXPECT_TRUE(g_events.empty());
  EXPECT_FALSE(array_is_temp(v));
  EXPECT_EQ(capacity(v), 3);
  EXPECT_EQ(v[0].id, 3);
  EXPECT_EQ(v[2].id, 1);
  array_free(v);
}

// A type whose equality differs from its order: equal when the tens agree.
int ones_compare(const void* a, const void* b) {
  return *static_cast<const std::int32_t*>(a) % 10 - *static_cast<const std::int32_t*>(b) % 10;
}
bool tens_inequal(const void* a, const void* b) {
  return *static_cast<const std::int32_t*>(a) / 10 != *static_cast<const std::int32_t*>(b) / 10;
}
const TypeTable tens_type = {.element_len = 4, .compare = ones_compare, .inequal = tens_inequal, .name = "tens"};

TEST(ArraySearch, FindPrefersInequalAndEqualityFallsBack) {
  std::int32_t* v = nullptr;
  array_new(v, 0, 0, &tens_type);
  for (std::int32_t x : {11, 22, 33}) array_append(v, &x);
  std::int32_t probe = 32;  // compare would pick 22, inequal picks 33
  EXPECT_EQ(array_find(v, &probe), 2);

  std::int32_t* w = nullptr;
  array_new(w, 0, 0, &tens_type);
  // The tens agree with 11, 22, 33 but the ones digits do not, so the vectors are equal only if
  // inequal is asked before compare.
  for (std::int32_t x : {19, 28, 37}) array_append(w, &x);
  EXPECT_TRUE(array_equal(v, w));
  EXPECT_FALSE(array_inequal(&v, &w));

  std::int32_t* ints_v = int_vector({11, 22, 33});
  EXPECT_FALSE(array_equal(v, ints_v)) << "different types";
  std::int32_t* shorter = int_vector({11, 22});
  EXPECT_FALSE(array_equal(ints_v, shorter));
  EXPECT_TRUE(array_inequal(&ints_v, &shorter));

  // Neither inequal nor compare: the bytes decide.
  std::int32_t* p = nullptr;
  std::int32_t* q = nullptr;
  array_new(p, 2, 0, &plain_type);
  array_new(q, 2, 0, &plain_type);
  EXPECT_TRUE(array_equal(p, q));
  q[1] = 5;
  EXPECT_FALSE(array_equal(p, q));
  for (std::int32_t** h : {&v, &w, &ints_v, &shorter, &p, &q}) array_free(*h);
}

int descending(const void* a, const void* b) { return -type_table_integer.compare(a, b); }

TEST(ArraySort, TypeCompareOrGivenCompare) {
  std::int32_t* v = int_vector({5, -3, 8, 0});
  array_sort(v);
  EXPECT_EQ(ints(v), (std::vector<std::int32_t>{-3, 0, 5, 8}));
  // A comparison passed by the caller takes the place of the type's own.
  array_sort(v, descending);
  EXPECT_EQ(ints(v), (std::vector<std::int32_t>{8, 5, 0, -3}));
  array_free(v);
}

TEST(ArrayHeap, PopsInOrder) {
  std::int32_t* v = nullptr;
  array_new(v, 0, 0, &type_table_integer);
  for (std::int32_t x : {5, 3, 8, 3, 1}) array_heappush(v, &x);
  std::vector<std::int32_t> popped;
  while (array_length(v) > 0) {
    popped.push_back(v[0]);
    array_heappop(v);
  }
  EXPECT_EQ(popped, (std::vector<std::int32_t>{1, 3, 3, 5, 8}));

  // Many values, against a sort.
  std::vector<std::int32_t> values;
  // A fixed seed makes every run use the same values, and unsigned arithmetic wraps by definition.
  // The shift leaves at most 65535, so the cast stays non-negative and the values lie in 0 to 999.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 1103515245u + 12345u;
    values.push_back(static_cast<std::int32_t>(seed >> 16) % 1000);
    array_heappush(v, &values.back());
  }
  std::sort(values.begin(), values.end());
  popped.clear();
  while (array_length(v) > 0) {
    popped.push_back(v[0]);
    array_heappop(v);
  }
  EXPECT_EQ(popped, values);
  array_free(v);
}

TEST(ArrayHeap, PushReturnsRestingPlaceAndTakesOwnElements) {
  std::int32_t* v = nullptr;
  array_new(v, 0, 0, &type_table_integer);
  std::int32_t x = 4;
  EXPECT_EQ(array_heappush(v, &x), 0);
  x = 6;
  EXPECT_EQ(array_heappush(v, &x), 1);
  x = 1;
  // The 1 enters at slot 2, is smaller than its parent 4 in slot 0, and rises there. The 9 pushed
  // next enters at slot 3 under the 6 in slot 1 and stays.
  EXPECT_EQ(array_heappush(v, &x), 0);
  x = 9;
  EXPECT_EQ(array_heappush(v, &x), 3);  // v is full: the next push moves the block
  ASSERT_EQ(capacity(v), array_length(v));
  // The pushed value lies in the full block that is about to be replaced, so the push must keep it
  // readable. The second 9 among the popped values proves it.
  array_heappush(v, &v[3]);
  std::vector<std::int32_t> popped;
  while (array_length(v) > 0) {
    popped.push_back(v[0]);
    array_heappop(v);
  }
  EXPECT_EQ(popped, (std::vector<std::int32_t>{1, 4, 6, 9, 9}));
  array_free(v);
}

TEST(ArrayHeap, StringHeapKeepsEveryText) {
  TextValue* v = nullptr;
  array_new(v, 0, 0, &type_table_string);
  for (const char* s : {"pear", "apple", "fig", "banana and a long tail of text", "cherry"}) {
    TextValue t(s);
    array_heappush(v, &t);
  }
  std::vector<std::string> popped;
  while (array_length(v) > 0) {
    // The text is copied into a std::string first, because the pop that follows removes this root
    // element.
    popped.push_back(v[0].str());
    array_heappop(v);
  }
  EXPECT_EQ(popped, (std::vector<std::string>{"apple", "banana and a long tail of text", "cherry", "fig", "pear"}));
  array_free(v);
}

TEST(ArrayHeap, PoppingTheLastElementGivesBackTheBlock) {
  std::int32_t* v = nullptr;
  array_new(v, 0, 8, &type_table_integer);
  std::int32_t x = 1;
  // With one element, 1 + 1 = 2 is not below 8 / 4 = 2, so the reserve stays. After the pop, 0 + 1
  // = 1 is below 2 and the block shrinks to no slots, while the handle stays valid.
  array_heappush(v, &x);
  EXPECT_EQ(capacity(v), 8);
  array_heappop(v);
  EXPECT_EQ(array_length(v), 0);
  EXPECT_EQ(capacity(v), 0);
  array_free(v);
}

TEST(ArraySlices, EmptySliceIsQuietAndBadSliceChangesNothing) {
  testkit::MessageSinkScope sink;
  std::int32_t* v = int_vector({1, 2, 3, 4});
  array_delete_slice(v, 2, 2);
  EXPECT_TRUE(sink.empty());
  array_delete_slice(v, 3, 2);
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{
                {ErrorLevel::BugScreen, "array_delete_slice: invalid slice [3, 2) of array of length 4"}}));
  // The result 1, 4 also confirms that the rejected slice above left all four elements in place.
  array_delete_slice(v, 1, 3);
  EXPECT_EQ(ints(v), (std::vector<std::int32_t>{1, 4}));
  // Returns the address of the first added element. It is compared with v as it stands after the
  // call, since expanding may move the block.
  std::int32_t* first_new = array_expand(v, 2);
  EXPECT_EQ(first_new, v + 2);
  EXPECT_EQ(ints(v), (std::vector<std::int32_t>{1, 4, 0, 0}));
  EXPECT_EQ(array_end(v), v + 4);
  EXPECT_EQ(array_index(v, 3), v + 3);
  array_free(v);
}

}  // namespace
