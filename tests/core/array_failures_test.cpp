// Every refusal of the vector library: its level, its text and what the
// call leaves behind. The message sink keeps fatal levels from ending the
// test, so each case also checks that the call returned without damage.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "core/array.h"
#include "core/array_types.h"
#include "kit/message_sink.h"

namespace {

// Drives the vector functions with calls they must refuse, one table row per refusal. A row pairs
// the expected level and text with a lambda that makes the bad call, checks what came back or what
// is left of the vectors, and frees what it made. The single test walks the table, giving each row
// its own message sink, and then compares the one message the sink caught. Texts at the FatalBug
// level go through located, which strips a source position first; the other levels must match in
// full. Rows share no vectors, only the type tables, so a new row can go anywhere.
const TypeTable plain_type = {.element_len = 4, .name = "plain"};
const TypeTable empty_type = {.element_len = 0, .name = "empty"};

// Fills each element with its own index, so a length of 3 gives 0, 1, 2 and a test can tell an
// untouched v[0] from an inserted 9. With n of 0 the loop is skipped and the vector is simply
// empty. The caller owns the result and must release it with array_free.
std::int32_t* int_vector(std::int32_t n) {
  std::int32_t* v = nullptr;
  array_new(v, n, 0, &type_table_integer);
  for (std::int32_t i = 0; i < n; ++i) v[i] = i;
  return v;
}

// The text is written without any source position, even for levels that report one. The lambda
// holds its own expectations, since what a refusal leaves behind differs from call to call.
struct FailureCase {
  const char* what;
  ErrorLevel level;
  std::string text;
  std::function<void()> call;
};

// The level-10 reports name the source file and line of the check.
bool located(const std::string& got, const std::string& text) {
  // Any line number is accepted, so moving a check within its source does not break the test; both
  // array.cpp and array_heap.cpp count as the origin. Being static, the pattern is compiled once
  // for all rows.
  static const std::regex prefix("^On line [0-9]+ in array(_heap)?\\.cpp: ");
  std::smatch m;
  return std::regex_search(got, m, prefix) && got.substr(static_cast<std::size_t>(m.length(0))) == text;
}

TEST(ArrayFailures, EveryRefusalHasItsLevelAndText) {
  using L = ErrorLevel;
  const FailureCase cases[] = {
      {"append to null", L::FatalBug, "array_append: array uninitialised",
       [] {
         std::int32_t* v = nullptr;
         std::int32_t x = 1;
         EXPECT_EQ(array_append(v, &x), nullptr);
       }},
      {"extend null dest", L::FatalBug, "array_extend: array uninitialised",
       [] {
         std::int32_t* d = nullptr;
         std::int32_t* s = int_vector(1);
         array_extend(d, s);
         EXPECT_EQ(array_length(s), 1);
         array_free(s);
       }},
      {"extend across types", L::FatalBug, "array_extend: these arrays have different types! integer and double",
       [] {
         // Void pointers let an integer and a double vector meet in one call, so the mismatch
         // shows only through their type tables. The message names the destination's type first.
         void* d = int_vector(1);
         void* s = nullptr;
         array_new(s, 3, 0, &type_table_double);
         array_extend(d, s);
         EXPECT_EQ(array_length(d), 1);
         array_free(d);
         array_free(s);
       }},
      {"extend_d null dest", L::FatalBug, "array_extend_d: dest array not initialised",
       [] {
         std::int32_t* d = nullptr;
         std::int32_t* s = int_vector(1);
         array_extend_d(d, s);
         // A refused destructive extend must not consume its source, so s is still there to be
         // freed here.
         EXPECT_NE(s, nullptr);
         array_free(s);
       }},
      {"extend_d onto itself", L::FatalBug, "array_extend_d: trying to destructively extend array onto itself!",
       [] {
         std::int32_t* v = int_vector(2);
         array_extend_d(v, v);
         EXPECT_EQ(array_length(v), 2);
         array_free(v);
       }},
      {"extend_d temp onto itself", L::FatalBug,
       "array_extend_d: trying to destructively extend array onto itself!",
       [] {
         std::int32_t* v = int_vector(2);
         // Marking the vector as temporary sends the plain array_extend down the destructive
         // route, which is why the expected text carries the name array_extend_d.
         array_temp(v);
         array_extend(v, v);
         EXPECT_EQ(array_length(v), 2);
         array_free(v);
       }},
      {"extend_d across types", L::FatalBug, "array_extend_d: these arrays have different types! integer and double",
       [] {
         void* d = int_vector(1);
         void* s = nullptr;
         array_new(s, 1, 0, &type_table_double);
         array_extend_d(d, s);
         EXPECT_NE(s, nullptr);
         array_free(d);
         array_free(s);
       }},
      {"assign null", L::BugLine, "array_assign: NULL src",
       [] {
         std::int32_t* d = int_vector(3);
         std::int32_t* s = nullptr;
         array_assign(d, s);
         // This refusal does change something: the destination's three elements are given up and d
         // ends null, so there is no array_free.
         EXPECT_EQ(d, nullptr);
       }},
      {"assign_d null", L::BugLine, "array_assign: NULL src",
       [] {
         std::int32_t* d = int_vector(3);
         std::int32_t* s = nullptr;
         array_assign_d(d, s);
         EXPECT_EQ(d, nullptr);
       }},
      {"new, negative length", L::FatalBug, "array_new: invalid length -1",
       [] {
         std::int32_t* v = nullptr;
         array_new(v, -1, 0, &type_table_integer);
         EXPECT_EQ(v, nullptr);
       }},
      {"new, negative reserve", L::FatalBug, "array_new: invalid reserve -5",
       [] {
         std::int32_t* v = nullptr;
         array_new(v, 0, -5, &type_table_integer);
         EXPECT_EQ(v, nullptr);
       }},
      {"new, element_len 0", L::FatalBug, "array_new: invalid element_len 0",
       [] {
         void* v = nullptr;
         array_new(v, 1, 0, &empty_type);
         EXPECT_EQ(v, nullptr);
       }},
      {"resize null", L::FatalBug, "array_resize: array uninitialised",
       [] {
         std::int32_t* v = nullptr;
         array_resize(v, 3);
         EXPECT_EQ(v, nullptr);
       }},
      {"expand null", L::FatalBug, "array_resize: array uninitialised",
       [] {
         std::int32_t* v = nullptr;
         // The null check that fires is the one in array_resize, so the report bears that name and
         // not array_expand's.
         EXPECT_EQ(array_expand(v, 3), nullptr);
       }},
      {"shrink null", L::FatalBug, "array_resize: array uninitialised",
       [] {
         std::int32_t* v = nullptr;
         array_shrink(v, 1);
       }},
      {"resize negative", L::FatalBug, "array_resize: invalid length -1",
       [] {
         std::int32_t* v = int_vector(2);
         array_resize(v, -1);
         EXPECT_EQ(array_length(v), 2);
         array_free(v);
       }},
      {"shrink below 0", L::FatalBug, "array_resize: invalid length -1",
       [] {
         std::int32_t* v = int_vector(2);
         // Taking 3 from a length of 2 asks for length -1, and the refusal is array_resize's.
         array_shrink(v, 3);
         EXPECT_EQ(array_length(v), 2);
         array_free(v);
       }},
      {"expand negative", L::FatalBug, "array_expand: invalid amount -2. Use array_shrink instead",
       [] {
         std::int32_t* v = int_vector(2);
         // The amount needs its own check: 2 + -2 gives 0, a length that is not negative, so a
         // test of the resulting length would not catch it.
         EXPECT_EQ(array_expand(v, -2), nullptr);
         EXPECT_EQ(array_length(v), 2);
         array_free(v);
       }},
      {"index null", L::FatalBug, "array_index: array uninitialised",
       [] { EXPECT_EQ(array_index(static_cast<std::int32_t*>(nullptr), 0), nullptr); }},
      {"index past the end", L::BugScreen, "array_index: out of bounds array access, index 3 in length 3 array of integer",
       [] {
         std::int32_t* v = int_vector(3);
         // Index 3 is the first one past the end, as valid indices run from 0 to 2.
         EXPECT_EQ(array_index(v, 3), nullptr);
         array_free(v);
       }},
      {"index negative", L::BugScreen, "array_index: out of bounds array access, index -1 in length 3 array of integer",
       [] {
         std::int32_t* v = int_vector(3);
         EXPECT_EQ(array_index(v, -1), nullptr);
         array_free(v);
       }},
      {"temp null", L::FatalBug, "array_temp: array uninitialised",
       [] { EXPECT_EQ(array_temp(static_cast<void*>(nullptr)), nullptr); }},
      {"is_temp null", L::FatalBug, "array_is_temp: array uninitialised",
       [] { EXPECT_FALSE(array_is_temp(nullptr)); }},
      {"sort null", L::FatalBug, "array_sort: array uninitialised",
       [] { array_sort(static_cast<void*>(nullptr)); }},
      {"sort without compare", L::FatalBug, "array_sort: no comparison function for plain",
       [] {
         void* v = nullptr;
         array_new(v, 2, 0, &plain_type);
         array_sort(v);
         array_free(v);
       }},
      {"equal with null", L::FatalBug, "array_equal: array uninitialised",
       [] {
         std::int32_t* v = int_vector(1);
         EXPECT_FALSE(array_equal(v, nullptr));
         array_free(v);
       }},
      {"inequal with null", L::FatalBug, "array_equal: array uninitialised",
       [] {
         std::int32_t* v = int_vector(1);
         std::int32_t* none = nullptr;
         // This function takes the addresses of the two vector pointers, unlike array_equal. The
         // report comes from array_equal, whose false answer turns into true here.
         EXPECT_TRUE(array_inequal(&none, &v));
         array_free(v);
       }},
      {"find null", L::FatalBug, "array_find: array uninitialised",
       [] {
         std::int32_t x = 0;
         EXPECT_EQ(array_find(nullptr, &x), -1);
       }},
      {"remove null", L::FatalBug, "array_find: array uninitialised",
       [] {
         std::int32_t* v = nullptr;
         std::int32_t x = 0;
         // Removal looks the element up first, so its refusals are worded as array_find's and it
         // passes on the same -1.
         EXPECT_EQ(array_remove(v, &x), -1);
       }},
      {"find without comparison", L::FatalBug, "array_find: no comparison function for plain",
       [] {
         void* v = nullptr;
         array_new(v, 2, 0, &plain_type);
         std::int32_t x = 0;
         EXPECT_EQ(array_find(v, &x), -1);
         array_free(v);
       }},
      {"remove without comparison", L::FatalBug, "array_find: no comparison function for plain",
       [] {
         void* v = nullptr;
         array_new(v, 2, 0, &plain_type);
         std::int32_t x = 0;
         EXPECT_EQ(array_remove(v, &x), -1);
         EXPECT_EQ(array_length(v), 2);
         array_free(v);
       }},
      {"insert into null", L::FatalBug, "array_insert: array uninitialised",
       [] {
         std::int32_t* v = nullptr;
         std::int32_t x = 0;
         array_insert(v, 0, &x);
       }},
      {"insert past the end", L::BugScreen, "array_insert: tried to insert at position 4 of array of length 3",
       [] {
         std::int32_t* v = int_vector(3);
         std::int32_t x = 9;
         array_insert(v, 4, &x);
         EXPECT_EQ(array_length(v), 3);
         array_free(v);
       }},
      {"insert before the start", L::BugScreen, "array_insert: tried to insert at position -1 of array of length 3",
       [] {
         std::int32_t* v = int_vector(3);
         std::int32_t x = 9;
         array_insert(v, -1, &x);
         EXPECT_EQ(v[0], 0);
         array_free(v);
       }},
      {"delete_slice null", L::FatalBug, "array_delete_slice: array uninitialised",
       [] {
         std::int32_t* v = nullptr;
         array_delete_slice(v, 0, 0);
       }},
      {"delete_slice past the end", L::BugScreen, "array_delete_slice: invalid slice [1, 4) of array of length 3",
       [] {
         std::int32_t* v = int_vector(3);
         // The slice is half open, so its end may be at most the length; 4 is one beyond 3.
         array_delete_slice(v, 1, 4);
         EXPECT_EQ(array_length(v), 3);
         array_free(v);
       }},
      {"delete_slice negative", L::BugScreen, "array_delete_slice: invalid slice [-1, 1) of array of length 3",
       [] {
         std::int32_t* v = int_vector(3);
         array_delete_slice(v, -1, 1);
         EXPECT_EQ(array_length(v), 3);
         array_free(v);
       }},
      {"reverse null", L::FatalBug, "array_reverse: array uninitialised",
       [] {
         std::int32_t* v = nullptr;
         array_reverse(v);
       }},
      {"heappush null", L::FatalBug, "array_heappush: array uninitialised",
       [] {
         std::int32_t* v = nullptr;
         std::int32_t x = 0;
         array_heappush(v, &x);
       }},
      {"heappush without compare", L::FatalBug, "array_heappush: no comparison function defined for plain",
       [] {
         void* v = nullptr;
         array_new(v, 0, 0, &plain_type);
         std::int32_t x = 0;
         array_heappush(v, &x);
         // The comparison function has to be checked before the vector grows, or a refused push
         // would leave a length of 1.
         EXPECT_EQ(array_length(v), 0);
         array_free(v);
       }},
      {"heappop null", L::FatalBug, "array_heappop: pop from empty queue",
       [] {
         std::int32_t* v = nullptr;
         array_heappop(v);
       }},
      {"heappop empty", L::FatalBug, "array_heappop: pop from empty queue",
       [] {
         std::int32_t* v = int_vector(0);
         array_heappop(v);
         array_free(v);
       }},
      {"heappop without compare", L::FatalBug, "array_heappop: no comparison function defined for plain",
       [] {
         void* v = nullptr;
         // One element is needed to get past the empty-queue refusal and reach the check for a
         // comparison function.
         array_new(v, 1, 0, &plain_type);
         array_heappop(v);
         EXPECT_EQ(array_length(v), 1);
         array_free(v);
       }},
      {"new, length above alloc after wrapping", L::FatalError, "mem_alloc: alloc == -2147483648 < len == 1",
       [] {
         std::int32_t* v = nullptr;
         // Length and reserve add up to 1 + 2147483647, which wraps to -2147483648 in 32 bits and
         // so falls below the length. Each argument alone is valid.
         array_new(v, 1, INT32_MAX, &type_table_integer);
         EXPECT_EQ(v, nullptr);
       }},
      {"new, block too large", L::FatalError, "mem_alloc: overflow; vector alloc=1073741824",
       [] {
         std::int32_t* v = nullptr;
         // 2^30 elements of 4 bytes need 4294967296 bytes, one more than the largest unsigned
         // 32-bit value.
         array_new(v, 0, 1 << 30, &type_table_integer);
         EXPECT_EQ(v, nullptr);
       }},
      {"resize, block too large", L::FatalError, "mem_resize: overflow; vector len=1073741824",
       [] {
         std::int32_t* v = int_vector(2);
         array_resize(v, 1 << 30);
         // A failed resize must leave the old block in place, still 2 long and still the caller's
         // to free.
         EXPECT_EQ(array_length(v), 2);
         array_free(v);
       }},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sink for every row keeps the count below to that row's messages alone, including those
    // from its array_free calls.
    testkit::MessageSinkScope sink;
    c.call();
    // Exactly one message means the call stopped at its first refusal. This has to be an ASSERT
    // because the next line reads element 0; a wrong count therefore also ends the walk, and later
    // rows are not run.
    ASSERT_EQ(sink.messages().size(), 1u);
    const testkit::Message& m = sink.messages()[0];
    EXPECT_EQ(m.level, c.level);
    // Only this level carries the source position. FatalError, BugLine and BugScreen texts are
    // compared whole, so a prefix on one of them would fail.
    if (c.level == ErrorLevel::FatalBug)
      EXPECT_TRUE(located(m.text, c.text)) << m.text;
    else
      EXPECT_EQ(m.text, c.text);
  }
}

}  // namespace
