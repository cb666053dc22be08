/*
 * Checks how text is packed two bytes to a word into an int32_t array and unpacked again, and how
 * a small keyed text cache behaves. The packing tests run str2array on a BoundedArray, compare the
 * words and feed them back through array2str, while a MessageSinkScope catches whatever gets
 * reported. The cache tests drive a plain vector whose slot 0 is a header: its text names the
 * owner, and once the cache is full its key is the slot replaced last.
 */
#include <gtest/gtest.h>

#include "core/strings.h"
#include "kit/message_sink.h"

namespace {

using Words = std::vector<int32_t>;

TEST(Str2array, PacksTwoBytesAWordSignExtended) {
  struct Case {
    std::string text;
    int32_t start;
    Words before, after;
  };
  // start counts bytes: half of it is the element, and an odd one means the high byte. "abc" at 1
  // puts 0x61 above the 0x11 in word 0, then 0x62 and 0x63 into word 1 as 0x6362.
  const Case cases[] = {
      {"AB", 0, {0, 0}, {0x4241, 0}},
      {"\x80\xff", 0, {0, 0}, {-128, 0}},          // 0xff80
      {std::string("\x01\x80", 2), 2, {0, 0}, {0, -32767}},  // 0x8001
      {"Z", 1, {0x1234, 0}, {0x5a34, 0}},           // the low byte stays
      {"Z", 2, {0, 0x1234}, {0, 0x125a}},           // the high byte stays
      {"abc", 1, {0x1111, 0x2222}, {0x6111, 0x6362}},
  };
  for (const Case& c : cases) {
    testkit::MessageSinkScope sink;
    BoundedArray<int32_t> words(0, 1);
    words.items() = c.before;
    str2array(c.text, words, c.start);
    EXPECT_EQ(words.items(), c.after) << c.text << " at " << c.start;
    EXPECT_TRUE(sink.empty());

    std::string back(c.text.size(), '?');
    array2str(words, c.start, back);
    EXPECT_EQ(back, c.text);
  }
}

TEST(Str2array, WritesOnlyWhatFitsAndReports) {
  struct Case {
    int32_t first;
    std::string text;
    int32_t start;
    Words after;
  };
  // Bytes that fall outside the array are dropped and the others keep their place: at start -1 the
  // 'a' is lost and 'b' becomes the low byte of element 0.
  const Case cases[] = {
      {0, "abcde", 0, {0x6261, 0x6463}},
      {0, "abc", -1, {0x6362, 0}},
      {1, "abcd", 0, {0x6463, 0}},  // byte 0 and 1 would be element 0
  };
  for (const Case& c : cases) {
    testkit::MessageSinkScope sink;
    BoundedArray<int32_t> words(c.first, c.first + 1);
    str2array(c.text, words, c.start);
    EXPECT_EQ(words.items(), c.after) << c.text;
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                   {ErrorLevel::BugScreen, "str2array: input array too small: " +
                                                               std::to_string(c.first + 1)}}));
  }
}

TEST(Array2str, FillsWhatFitsAndReports) {
  testkit::MessageSinkScope sink;
  BoundedArray<int32_t> words(0, {0x6261, 0x6463});
  // Five characters against four packed bytes, so the last one keeps its 'x'. The number in the
  // message is the array's upper index.
  std::string text = "xxxxx";
  array2str(words, 0, text);
  EXPECT_EQ(text, "abcdx");
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "array2str: input array too small: 1"}}));
}

using Cache = std::vector<StringCacheEntry>;

TEST(StringCache, ADifferentOwnerEmptiesIt) {
  Cache cache(4);
  EXPECT_EQ(string_cache_get(cache, 1, "menu 1"), "");
  string_cache_add(cache, 1, "one");
  string_cache_add(cache, 2, "two");
  EXPECT_EQ(string_cache_get(cache, 1, "menu 1"), "one");
  EXPECT_EQ(string_cache_get(cache, 2, "menu 1"), "two");
  EXPECT_EQ(string_cache_get(cache, 2, "menu 2"), "");  // the key would have matched
  EXPECT_EQ(string_cache_get(cache, 1, "menu 2"), "");
  EXPECT_EQ(cache[0].text, "menu 2");
  for (std::size_t i = 1; i < cache.size(); ++i) EXPECT_EQ(cache[i].key, string_cache_free_key);
}

TEST(StringCache, AFullCacheReplacesSlotsInTurn) {
  Cache cache(4);
  string_cache_get(cache, 0, "owner");
  // Slot 0 is the header, so a cache of four has room for three texts.
  for (int32_t key = 1; key <= 7; ++key) string_cache_add(cache, key, "t" + std::to_string(key));
  // 1-3 filled the slots, 4 replaced slot 1, 5 slot 2, 6 slot 3, 7 slot 1 again.
  EXPECT_EQ(cache[1].key, 7);
  EXPECT_EQ(cache[2].key, 5);
  EXPECT_EQ(cache[3].key, 6);
  EXPECT_EQ(cache[0].key, 1);
  EXPECT_EQ(string_cache_get(cache, 4, "owner"), "");
  EXPECT_EQ(string_cache_get(cache, 6, "owner"), "t6");
}

TEST(StringCache, StrayHeaderKeysAndNoSlotsAreHarmless) {
  Cache cache(3);  // never emptied: every slot holds key 0
  // C++ gives -7 % 2 as -1, and adding 1 would then pick slot 0, the header itself.
  cache[0].key = -7;
  string_cache_add(cache, 9, "nine");
  EXPECT_EQ(cache[0].key, 2);  // -7 mod 2 taken as 1, plus 1
  EXPECT_EQ(cache[2].text, "nine");
  Cache header_only(1);
  string_cache_add(header_only, 1, "x");
  EXPECT_EQ(string_cache_get(header_only, 1, ""), "");
  Cache none;
  EXPECT_EQ(string_cache_get(none, 1, ""), "");
}

}  // namespace
