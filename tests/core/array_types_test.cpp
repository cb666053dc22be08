/*
 * Checks the type tables that tell the array code how to compare, hash, copy, free and print
 * elements, then the conversions between vectors and BoundedArray. Table functions are called
 * directly with element addresses, and also indirectly through array_assign, array_equal,
 * array_find and vector_str. Elements that own memory get deep-copy checks: a copy must have its
 * own buffer or inner vector, so that changing one side leaves the other alone.
 */
#include "core/array_types.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/hashtable.h"
#include "core/xypair.h"
#include "kit/message_sink.h"

namespace {

TEST(ZstringCompare, MissingTextsAndUnsignedBytes) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // A missing text sorts before an empty one and equals only another missing text. Bytes count as
  // unsigned, so 0xE9 (233) comes after 'z' (122); as a signed char it would be -23 and come
  // first.
  const Case cases[] = {
      {nullptr, nullptr, 0}, {nullptr, "a", -1}, {"a", nullptr, 1},   {"ab", "abc", -1},
      {"b", "abc", 1},       {"abc", "abc", 0},  {"\xE9", "z", 1},    {"z", "\xE9", -1},
      {"", "a", -1},         {nullptr, "", -1},  {"", nullptr, 1},
  };
  for (const Case& c : cases) {
    // Building a std::string from a null pointer is not allowed, so missing texts get a
    // placeholder in the trace.
    SCOPED_TRACE(std::string(c.a ? c.a : "(missing)") + " vs " + (c.b ? c.b : "(missing)"));
    EXPECT_EQ(zstring_compare(&c.a, &c.b), c.expected);
  }
}

TEST(StringType, ComparesHashesAndShowsTexts) {
  const TypeTable& t = type_table_string;
  TextValue empty, zeroed, abc("abc"), abd("abd");
  // All-zero bytes are the empty text, which holds no characters.
  std::memset(static_cast<void*>(&zeroed), 0, sizeof zeroed);
  EXPECT_EQ(t.compare(&empty, &zeroed), 0);
  EXPECT_EQ(t.compare(&empty, &abc), -1);
  EXPECT_EQ(t.compare(&abd, &abc), 1);
  EXPECT_EQ(t.hash(&empty), 0x99829982u);
  EXPECT_EQ(t.hash(&abc), 0x79E579E5u);
  TextValue four("abcd"), eleven("hello world");
  EXPECT_EQ(t.hash(&four), 0xA860A85Fu);
  EXPECT_EQ(t.hash(&eleven), 0x2D3B2D3Au);
  // type_table_zstring takes the characters themselves, while type_table_string takes a TextValue.
  // The same text must hash alike through both.
  EXPECT_EQ(type_table_zstring.hash("abc"), 0x79E579E5u);
  EXPECT_EQ(t.to_string(&abc), "\"abc\"");

  // The copy lives on the heap with its own character buffer, and the caller must give it back
  // through heap_free of the same table.
  auto* copy = static_cast<TextValue*>(t.heap_copy(&abc));
  EXPECT_EQ(*copy, "abc");
  EXPECT_NE(copy->data(), abc.data());
  t.heap_free(copy);
  t.heap_free(nullptr);
}

TEST(StringType, VectorsOfTextsMoveWithoutLosingThem) {
  TextValue* v = nullptr;
  array_new(v, 0, 0, &type_table_string);
  for (int i = 0; i < 50; ++i) {
    TextValue t("text number " + std::to_string(i));
    // Each insert at index 0 shifts all earlier texts up, leaving 49 down to 0. Reversing gives 0
    // to 49, and deleting [10, 40) leaves 0 to 9 followed by 40 to 49.
    array_insert(v, 0, &t);
  }
  array_reverse(v);
  array_delete_slice(v, 10, 40);
  EXPECT_EQ(array_length(v), 20);
  EXPECT_EQ(v[9], "text number 9");
  EXPECT_EQ(v[10], "text number 40");
  TextValue* copy = nullptr;
  array_assign(copy, v);
  v[0] = TextValue("changed");
  EXPECT_EQ(copy[0], "text number 0");
  EXPECT_FALSE(array_equal(copy, v));
  copy[0] = "changed";
  EXPECT_TRUE(array_equal(copy, v));
  array_free(v);
  array_free(copy);
}

TEST(DoubleType, ToleranceCompareAndText) {
  struct Case {
    double a, b;
    bool differ;
  };
  // The tolerance scales with the size of the numbers but keeps a floor near zero, where 1e-15
  // still counts as equal and 2e-15 does not. Doubles near 1e20 lie 16384 apart, so adding 1e4
  // rounds up to the next one, and even that neighbour counts as equal.
  const Case cases[] = {
      {1.0, 1.0 + 1e-16, false}, {1e-16, 2e-16, false}, {1e20, 1e20 + 1e6, true},
      {0.0, 1e-15, false},        {0.0, 2e-15, true},    {-5.0, 5.0, true},
      {1e20, 1e20 + 1e4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    EXPECT_EQ(type_table_double.inequal(&c.a, &c.b), c.differ);
  }
  double one = 1, two = 2, nan = std::nan("");
  EXPECT_EQ(type_table_double.compare(&one, &two), -1);
  EXPECT_EQ(type_table_double.compare(&two, &one), 1);
  EXPECT_EQ(type_table_double.compare(&one, &one), 0);
  // A NaN on either side gives -1, so swapping the arguments does not flip the sign.
  EXPECT_EQ(type_table_double.compare(&nan, &one), -1);
  EXPECT_EQ(type_table_double.compare(&one, &nan), -1);

  // The C library's "%.16g" in the "C" locale is the oracle.
  std::setlocale(LC_NUMERIC, "C");
  for (double d : {0.1, 2.5, 100.0, 1.0 / 3, -1e20, 1e-300, 123456789012345678.0, 0.0, -0.0}) {
    char want[64];
    std::snprintf(want, sizeof want, "%.16g", d);
    EXPECT_EQ(type_table_double.to_string(&d), want);
  }
}

TEST(PointerTypes, OrderAndText) {
  void* null = nullptr;
  auto* p = reinterpret_cast<void*>(std::uintptr_t{0xABC});
  EXPECT_EQ(type_table_any_ptr.to_string(&null), "0x0");
  EXPECT_EQ(type_table_any_ptr.to_string(&p), "0xABC");
  EXPECT_EQ(type_table_any_ptr.compare(&null, &p), -1);
  // All bits set is the highest address when unsigned; read as a signed number it would be -1 and
  // sort below p.
  auto* high = reinterpret_cast<void*>(~std::uintptr_t{0});
  EXPECT_EQ(type_table_any_ptr.compare(&high, &p), 1) << "unsigned";

  const char* a = "apple";
  const char* b = "banana";
  EXPECT_EQ(type_table_zstring_ptr.compare(&a, &b), -1);
  EXPECT_EQ(type_table_zstring_ptr.to_string(&b), "\"banana\"");
  EXPECT_EQ(type_table_zstring.compare(a, b), -1);
  EXPECT_EQ(type_table_zstring.to_string(a), "\"apple\"");
  auto* z = static_cast<char*>(type_table_zstring.heap_copy(b));
  EXPECT_STREQ(z, "banana");
  type_table_zstring.heap_free(z);
  EXPECT_EQ(type_table_zstring.heap_copy(nullptr), nullptr);
}

TEST(VectorStr, Examples) {
  std::int32_t* ints = nullptr;
  // A null handle prints as nothing at all, which keeps it apart from an empty vector, printed as
  // "[]".
  EXPECT_EQ(vector_str(&ints), "");
  array_new(ints, 0, 0, &type_table_integer);
  EXPECT_EQ(vector_str(&ints), "[]");
  for (std::int32_t x : {1, -2, 3}) array_append(ints, &x);
  EXPECT_EQ(vector_str(&ints), "[1, -2, 3]");

  XYPair* pairs = nullptr;
  array_new(pairs, 2, 0, &type_table_XYPair);
  EXPECT_EQ(vector_str(&pairs), "[<XYPair>, <XYPair>]");

  TextValue* texts = nullptr;
  array_new(texts, 1, 0, &type_table_string);
  texts[0] = "ab";
  EXPECT_EQ(vector_str(&texts), "[\"ab\"]");

  std::int32_t** nested = nullptr;
  array_new(nested, 2, 0, &type_table_integer_ptr);
  // The inner vector takes appends without an array_new call, because constructing the outer
  // elements already made it. The untouched second one prints as "[]".
  for (std::int32_t x : {1, 2}) array_append(nested[0], &x);
  EXPECT_EQ(vector_str(&nested), "[[1, 2], []]");

  array_free(ints);
  array_free(pairs);
  array_free(texts);
  array_free(nested);
}

TEST(IntegerPtrType, ElementsOwnTheirVectors) {
  std::int32_t** outer = nullptr;
  array_new(outer, 2, 0, &type_table_integer_ptr);
  std::int32_t x = 7;
  array_append(outer[1], &x);
  std::int32_t** copy = nullptr;
  array_assign(copy, outer);
  ASSERT_NE(copy[1], outer[1]) << "a deep copy";
  EXPECT_FALSE(array_inequal(&copy, &outer));
  copy[1][0] = 8;
  EXPECT_TRUE(array_inequal(&copy, &outer));
  // The search compares contents, not addresses: copy[1] is now [8], while outer holds [] and [7].
  EXPECT_EQ(array_find(outer, &copy[1]), -1);
  EXPECT_EQ(array_find(copy, &copy[1]), 1);

  // An element that happens to be flagged temporary is still copied, not
  // taken: the source element keeps owning it.
  array_temp(outer[1]);
  std::int32_t** second = nullptr;
  array_assign(second, outer);
  EXPECT_NE(second[1], outer[1]);
  EXPECT_EQ(second[1][0], 7);
  array_free(outer);
  array_free(copy);
  array_free(second);
}

TEST(RecordTypes, ByteOrderForEquality) {
  XYPair a{1, 2}, b{1, 2}, c{2, 1};
  // Only zero against non-zero is checked for these records; the sign for unequal ones is left
  // open.
  EXPECT_EQ(type_table_XYPair.compare(&a, &b), 0);
  EXPECT_NE(type_table_XYPair.compare(&a, &c), 0);
  HashBucketItem i{5, nullptr, 9}, j{5, nullptr, 9}, k{5, nullptr, 10};
  EXPECT_EQ(type_table_HashBucketItem.compare(&i, &j), 0);
  EXPECT_NE(type_table_HashBucketItem.compare(&i, &k), 0);
  auto* h = static_cast<HashBucketItem*>(type_table_HashBucketItem.heap_copy(&k));
  EXPECT_EQ(h->value, 10);
  type_table_HashBucketItem.heap_free(h);
}

TEST(ArrayConversions, BoundedArraysToVectorsAndBack) {
  BoundedArray<std::int32_t> five;
  five.redim(0, 4);
  for (std::int32_t i = 0; i <= 4; ++i) five[i] = i * i;
  std::int32_t* v = nullptr;
  array_to_vector(v, five);
  EXPECT_EQ(vector_str(&v), "[0, 1, 4, 9, 16]");
  EXPECT_EQ(array_type(v), &type_table_integer);

  BoundedArray<std::int32_t> from_minus_one;
  from_minus_one.redim(-1, 1);
  from_minus_one[-1] = 99;
  from_minus_one[0] = 5;
  from_minus_one[1] = 6;
  // The slot at index -1 is not an element, so 99 is dropped. Bounds of -1 to -1 therefore mean an
  // empty array, and converting an empty vector back gives the same bounds.
  array_to_vector(v, from_minus_one);
  EXPECT_EQ(vector_str(&v), "[5, 6]");

  from_minus_one.redim(-1, -1);
  array_to_vector(v, from_minus_one);
  EXPECT_EQ(vector_str(&v), "[]");

  {
    testkit::MessageSinkScope sink;
    BoundedArray<std::int32_t> from_one;
    from_one.redim(1, 4);
    // A lower bound of 1 is refused with a message, yet v still ends up as a usable empty vector
    // rather than null.
    array_to_vector(v, from_one);
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                   {ErrorLevel::BugScreen, "array_to_vector: bad array size 1 TO 4"}}));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(array_length(v), 0);
  }

  BoundedArray<std::string> words;
  words.redim(0, 1);
  words[0] = "ab";
  words[1] = "";
  TextValue* texts = nullptr;
  array_to_vector(texts, words);
  EXPECT_EQ(vector_str(&texts), "[\"ab\", \"\"]");

  BoundedArray<std::string> back;
  vector_to_array(back, texts);
  EXPECT_EQ(back.first(), 0);
  EXPECT_EQ(back.last(), 1);
  EXPECT_EQ(back[0], "ab");

  array_resize(texts, 0);
  vector_to_array(back, texts);
  EXPECT_EQ(back.first(), -1);
  EXPECT_EQ(back.last(), -1);

  array_free(texts);
  {
    testkit::MessageSinkScope sink;
    // Freeing set texts to null. The array gets the same bounds as for an empty vector, but this
    // case is also reported.
    vector_to_array(back, texts);
    EXPECT_EQ(back.first(), -1);
    EXPECT_EQ(back.last(), -1);
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                   {ErrorLevel::DebugLine, "vector_to_array: uninitialised vector is suspicious"}}));
  }
  array_free(v);
}

}  // namespace
