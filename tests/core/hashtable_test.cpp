/*
 * Exercises the hash table with integer, text and typed keys and with plain and text values. A
 * table must be constructed before use; add, get, set and remove then work on buckets that keep
 * entries in order of adding. Type tables and ownership flags given at construction decide whether
 * keys match by content or by address and whether the table holds copies. The remaining tests
 * cover iteration through a packed state word, listings that the caller has to free, and the
 * messages given for misuse.
 */
#include "core/hashtable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xypair.h"
#include "kit/message_sink.h"

namespace {

// The table stores each value as one pointer-sized integer, so text values travel as addresses.
std::intptr_t as_value(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

// Copies the temporary array from keys() and frees it. The order is by bucket, then by adding
// within a bucket, and some tests rely on that. The cast holds only for tables that list their
// keys as integers.
std::vector<std::int32_t> int_keys(const HashTable& t) {
  auto* k = static_cast<std::int32_t*>(t.keys());
  EXPECT_TRUE(array_is_temp(k));
  std::vector<std::int32_t> out(k, k + array_length(k));
  array_free(k);
  return out;
}

TEST(HashTableConstruct, BucketCountIsCappedAndReconstructClears) {
  HashTable t;
  EXPECT_FALSE(t.constructed());
  t.construct(10000);
  EXPECT_TRUE(t.constructed());
  // The request for 10000 buckets is cut to 4096.
  EXPECT_EQ(t.tablesize, 4096);
  EXPECT_TRUE(t.integer_keys);
  t.add(1, 10);
  // Constructing again drops the entry added above and replaces the bucket count and types.
  t.construct_string_keys(3, &type_table_string, true);
  EXPECT_EQ(t.tablesize, 3);
  EXPECT_EQ(t.numitems, 0);
  EXPECT_FALSE(t.integer_keys);
  EXPECT_TRUE(t.value_is_string);
  t.destruct();
  EXPECT_FALSE(t.constructed());
  EXPECT_EQ(t.table, nullptr);
}

TEST(HashTableIntegerKeys, DuplicatesAreKeptInOrder) {
  HashTable t;
  t.construct(16);
  t.add(5, 100);
  t.add(5, 200);
  EXPECT_EQ(t.numitems, 2);
  // get, set and remove all act on the oldest entry with the key. The values go from 100, 200 to
  // 300, 200 after set, and the first remove then brings 200 to light.
  EXPECT_EQ(t.get(5), 100);
  t.set(5, 300);
  EXPECT_EQ(t.get(5), 300);
  EXPECT_TRUE(t.remove(5));
  EXPECT_EQ(t.get(5, -1), 200);
  EXPECT_TRUE(t.remove(5));
  EXPECT_FALSE(t.remove(5));
  EXPECT_EQ(t.get(5, -1), -1);
  t.set(6, 60);  // no entry yet: added
  EXPECT_EQ(t.get(6), 60);
  EXPECT_EQ(t.numitems, 1);
}

TEST(HashTableIntegerKeys, BucketIsTheHashTakenUnsigned) {
  HashTable t;
  t.construct(4096);
  // As unsigned, -1 is 4294967295, and mod 4096 that is 4095, so all three keys share the last
  // bucket. A signed remainder would give -1, which is no bucket.
  t.add(-1, 1);
  t.add(4095, 2);
  t.add(-4097, 3);  // 4294963199 mod 4096 = 4095
  EXPECT_EQ(array_length(t.table[4095]), 3);
  EXPECT_EQ(t.get(-1), 1);
  EXPECT_EQ(t.get(4095), 2);
  EXPECT_EQ(t.get(-4097), 3);
  EXPECT_EQ(int_keys(t), (std::vector<std::int32_t>{-1, 4095, -4097}));
}

TEST(HashTableTextKeys, OwnedKeysMatchByContent) {
  HashTable t;
  t.construct_string_keys(32, &type_table_integer, false);
  {
    TextValue key("alpha");
    t.add_by_string(key, 1);
    HashBucketItem* items = t.items();
    // The stored key has another address than the caller's, so it may outlive the caller's text.
    EXPECT_NE(items[0].key, &key);
    array_free(items);
  }  // the caller's text is gone; the table has its own copy
  TextValue other("alpha");
  // A separate object with equal text finds the entry. The default -7 is a value never stored, so
  // it can only mean a miss.
  EXPECT_EQ(t.get_by_string(other, -7), 1);
  EXPECT_EQ(t.get_by_string("beta", -7), -7);
  // The text form and the typed form hash alike.
  EXPECT_EQ(t.get(&other, -7), 1);
  t.set_by_string("alpha", 2);
  EXPECT_EQ(t.get_by_string("alpha"), 2);
  EXPECT_EQ(t.numitems, 1);
  EXPECT_TRUE(t.remove_by_string("alpha"));
  EXPECT_EQ(t.numitems, 0);
}

TEST(HashTableTextKeys, UntypedTableMatchesOnlyTheSameStorage) {
  HashTable t;
  t.construct(32);
  TextValue key("alpha");
  t.add_by_string(key, 1);
  // Equal text at another address is a miss, because without a key type only the pointer is
  // compared. The key object must therefore live as long as its entry.
  EXPECT_EQ(t.get_by_string(TextValue("alpha"), -7), -7);
  EXPECT_EQ(t.get_by_string(key, -7), 1);
  HashBucketItem* items = t.items();
  ASSERT_EQ(array_length(items), 1);
  EXPECT_EQ(items[0].key, &key) << "the caller's pointer is kept";
  array_free(items);
  // Constructed without types the table counts as integer-keyed: its keys
  // are listed as hashes.
  EXPECT_EQ(int_keys(t), (std::vector<std::int32_t>{static_cast<std::int32_t>(type_table_string.hash(&key))}));
}

TEST(HashTableTextValues, GetStrAndOwnership) {
  HashTable t;
  t.construct_string_keys(8, &type_table_string, true);
  TextValue v1("one"), v2("two");
  t.add_by_string("k", as_value(&v1));
  EXPECT_EQ(t.get_str_by_string("k"), "one");
  t.set_by_string("k", as_value(&v2));  // the old copy is freed, v2 copied
  EXPECT_EQ(t.get_str_by_string("k"), "two");
  EXPECT_EQ(t.get_str_by_string("missing", "dflt"), "dflt");
  TextValue k("k");
  EXPECT_EQ(t.get_str(&k, "dflt"), "two");
  EXPECT_NE(t.get_by_string("k"), as_value(&v2)) << "the table owns a copy";
  // clear drops the entries but keeps the buckets and types, so the table can still be asked,
  // unlike after destruct.
  t.clear();
  EXPECT_EQ(t.numitems, 0);
  EXPECT_EQ(t.tablesize, 8);
  EXPECT_EQ(t.get_str_by_string("k", "gone"), "gone");
}

TEST(HashTableTextValues, ZstringKeysAndValues) {
  HashTable t;
  t.construct_typed(8, &type_table_zstring, true, &type_table_zstring, true);
  EXPECT_TRUE(t.value_is_zstring);
  char key[] = "name";
  t.add(key, as_value("value"));
  // This turns the caller's "name" into "game". The entry must still be found under "name", and
  // "game" must be missing.
  key[0] = 'g';  // the table kept its own copy
  EXPECT_EQ(t.get_str("name"), "value");
  EXPECT_EQ(t.get_str("game", "none"), "none");
}

TEST(HashTableTextValues, GetStrRefusesOtherValuesAndHonoursTheMarker) {
  HashTable ints;
  ints.construct(8);
  ints.add(1, 5);
  testkit::MessageSinkScope sink;
  // A value that is not text gives an empty string and a bug message, ignoring the default. A
  // missing key gives the default and no message, hence the single message below.
  EXPECT_EQ(ints.get_str(1, "dflt"), "");
  EXPECT_EQ(ints.get_str(2, "dflt"), "dflt");
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "HashTable.get_str shouldn't be called!"}}));

  HashTable texts;
  // The value flag is false, so the number below is stored as it is and not copied as though it
  // were a text.
  texts.construct_typed(8, &type_table_integer, false, &type_table_string, false);
  texts.add(1, -1234);  // reads as missing
  EXPECT_EQ(texts.get_str(1, "dflt"), "dflt");
}

TEST(HashTableIter, StatesEncodeBucketAndPosition) {
  HashTable t;
  t.construct(4);
  // 1, 5 and 9 all leave 1 when divided by 4, so they share bucket 1 and show the position part of
  // the state.
  for (std::int32_t h : {1, 5, 9}) t.add(h, h * 11);
  std::int32_t state = 0;
  // Starts non-null so that the null at the end proves iter clears it.
  void* key = &state;
  std::vector<std::int32_t> states;
  std::vector<std::intptr_t> values;
  std::intptr_t v = 0;
  // Each call is handed the value returned by the last one. Zero marks the end, so a loop like
  // this suits only tables without zero values.
  while ((v = t.iter(state, v, key)) != 0) {
    values.push_back(v);
    states.push_back(state);
  }
  EXPECT_EQ(values, (std::vector<std::intptr_t>{11, 55, 99}));
  // The state is bucket * 1048576 plus a position counted from 1, so a live state is never 0,
  // which means start.
  EXPECT_EQ(states, (std::vector<std::int32_t>{1048576 + 1, 1048576 + 2, 1048576 + 3}));
  EXPECT_EQ(state, -1);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(t.iter(state, 0, key), 0);

  // Bucket 4095 fills the top bits of the word.
  HashTable big;
  big.construct(4096);
  big.add(4095, 7);
  big.add(0, 3);
  state = 0;
  EXPECT_EQ(big.iter(state, 0, key), 3);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(big.iter(state, 3, key), 7);
  // 4095 * 1048576 + 1 is 4293918721, which as a signed word is -1048575. A negative state is thus
  // not the end; only -1 is.
  EXPECT_EQ(state, static_cast<std::int32_t>(4095u * 1048576u + 1u));
  EXPECT_EQ(big.iter(state, 7, key), 0);
  EXPECT_EQ(state, -1);
}

TEST(HashTableIter, RemovingTheCurrentEntryAfterAskingForTheNext) {
  HashTable t;
  t.construct(4);
  for (std::int32_t h : {1, 5, 9}) t.add(h, h * 11);
  std::int32_t state = 0;
  void* key = nullptr;
  EXPECT_EQ(t.iter(state, 0, key), 11);
  EXPECT_EQ(t.iter(state, 11, key), 55);
  // The state says position 2, but 55 moves to position 1. The value passed to the next call lets
  // iter find its place again and go on to 99.
  t.remove(1);  // done with 11: entries before 55 shift down
  EXPECT_EQ(t.iter(state, 55, key), 99);
  t.remove(5);
  EXPECT_EQ(t.iter(state, 99, key), 0);
  EXPECT_EQ(state, -1);

  testkit::MessageSinkScope sink;
  state = 0;
  EXPECT_EQ(t.iter(state, 0, key), 99);
  // The value to continue from is now gone, so iter cannot find its place: it reports a bug and
  // ends.
  t.remove(9);  // before asking for the next one
  EXPECT_EQ(t.iter(state, 99, key), 0);
  EXPECT_EQ(state, -1);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "HashTable.iter: item has been deleted from the table"}}));
}

TEST(HashTableListing, KeysItemsAndSortedItems) {
  HashTable t;
  // Four keys in two buckets must share, so bucket order alone cannot be expected to give the
  // sorted result.
  t.construct_string_keys(2, &type_table_integer, false);
  for (const char* k : {"pear", "apple", "fig", "cherry"}) t.add_by_string(k, 1);
  HashBucketItem* items = t.items();
  EXPECT_EQ(array_length(items), 4);
  EXPECT_EQ(array_type(items), &type_table_HashBucketItem);
  array_free(items);
  HashBucketItem* sorted = t.items_sorted();
  std::vector<std::string> keys;
  for (std::int32_t i = 0; i < array_length(sorted); ++i) keys.push_back(static_cast<TextValue*>(sorted[i].key)->str());
  EXPECT_EQ(keys, (std::vector<std::string>{"apple", "cherry", "fig", "pear"}));
  array_free(sorted);

  HashTable ints;
  ints.construct(4);
  for (std::int32_t h : {7, -3, 4, 1}) ints.add(h, h);
  // As unsigned, -3 is 4294967293, which leaves 1 mod 4. It stands before 1 because it was added
  // first.
  EXPECT_EQ(int_keys(ints), (std::vector<std::int32_t>{4, -3, 1, 7}));  // buckets 0, 1, 1, 3
  sorted = ints.items_sorted();
  std::vector<std::int32_t> hashes;
  for (std::int32_t i = 0; i < array_length(sorted); ++i) hashes.push_back(sorted[i].hash);
  // Sorting compares the hashes as signed numbers, so -3 comes first.
  EXPECT_EQ(hashes, (std::vector<std::int32_t>{-3, 1, 4, 7}));
  array_free(sorted);
}

TEST(HashTableFailures, UnconstructedAndUnhashable) {
  testkit::MessageSinkScope sink;
  HashTable t;
  t.add(1, 2);
  // Without construct() the answer is 0, not the caller's default of 5.
  EXPECT_EQ(t.get(1, 5), 0);
  t.set(1, 2);
  // remove simply answers false: the four calls give three messages, and none is from remove.
  EXPECT_FALSE(t.remove(1));
  EXPECT_EQ(t.numitems, 0);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"HASHTABLE.ADD: construct() not called",
                                                    "HASHTABLE.GET: construct() not called",
                                                    "HASHTABLE.SET: construct() not called"}));
  for (const auto& m : sink.messages()) EXPECT_EQ(m.level, ErrorLevel::BugScreen);

  sink.clear();
  t.construct(8);
  int thing = 0;
  EXPECT_EQ(t.hash_key(&thing), 0x99829982u);  // the hash of no bytes
  // A null key hashes to 0 without a message; the one message comes from the pointer before it.
  EXPECT_EQ(t.hash_key(nullptr), 0u);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "HashTable: can't hash ptr; use TypeTable constructor"}}));

  // A typed table without a hash operation hashes the key's bytes.
  HashTable pairs;
  pairs.construct_typed(8, &type_table_XYPair, true, &type_table_integer, false);
  // Two objects with equal contents at different addresses, so finding the value through b shows
  // that the bytes are compared.
  XYPair a{1, 2}, b{1, 2};
  pairs.add(&a, 12);
  EXPECT_EQ(pairs.get(&b), 12);
}

}  // namespace
