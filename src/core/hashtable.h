// The chained hash table: a fixed number of buckets (at most 4096), each a
// vector of HashBucketItem entries in the order they were added. An entry
// maps a 32-bit hash plus an optional key pointer to a value (an integer or
// a pointer). Adding never looks for an existing entry.
#pragma once

#include <cstdint>
#include <string>

#include "core/array.h"
#include "core/array_types.h"

struct HashBucketItem {
  std::int32_t hash;
  void* key;           // null in integer-keyed tables
  std::intptr_t value;
};

struct HashTable {
  std::int32_t numitems = 0;
  ArrayCompare key_compare = nullptr;  // keys match when it gives 0
  std::uint32_t (*key_hash)(const void* key) = nullptr;
  void* (*key_copy)(const void* key) = nullptr;  // set when the table owns its keys
  void (*key_free)(void* key) = nullptr;
  std::int32_t key_size = 0;
  bool integer_keys = true;
  void* (*value_copy)(const void* value) = nullptr;  // set when the table owns its values
  void (*value_free)(void* value) = nullptr;
  bool value_is_string = false;   // values point to TextValue
  bool value_is_zstring = false;  // values point to zero-terminated texts
  std::int32_t tablesize = 0;     // 0 until constructed
  HashBucketItem** table = nullptr;  // a vector handle per bucket, null until its first entry

  HashTable() = default;
  ~HashTable() { destruct(); }
  HashTable(const HashTable&) = delete;
  HashTable& operator=(const HashTable&) = delete;

  // An integer-keyed table; min(tablesize, 4096) buckets.
  void construct(std::int32_t tablesize);
  void construct_typed(std::int32_t tablesize, const TypeTable* key_type, bool own_keys,
                       const TypeTable* value_type, bool own_values);
  // Keys are "string" values (TextValue), owned by the table.
  void construct_string_keys(std::int32_t tablesize, const TypeTable* value_type, bool own_values);
  bool constructed() const { return tablesize != 0; }
  // Frees owned keys and values and every bucket; the bucket array stays.
  void clear();
  void destruct();

  // By hash and key (a null key for integer-keyed tables).
  void add(std::int32_t hash, std::intptr_t value, const void* key = nullptr);
  std::intptr_t get(std::int32_t hash, std::intptr_t default_value = 0, const void* key = nullptr) const;
  void set(std::int32_t hash, std::intptr_t value, const void* key = nullptr);
  bool remove(std::int32_t hash, const void* key = nullptr);
  std::string get_str(std::int32_t hash, const std::string& default_text = "", const void* key = nullptr) const;
  HashBucketItem* find_in_bucket(std::int32_t hash, const void* key) const;

  // By a key pointer of the key type, hashed with hash_key.
  void add(const void* key, std::intptr_t value) { add(key_hash_of(key), value, key); }
  std::intptr_t get(const void* key, std::intptr_t default_value = 0) const {
    return get(key_hash_of(key), default_value, key);
  }
  void set(const void* key, std::intptr_t value) { set(key_hash_of(key), value, key); }
  bool remove(const void* key) { return remove(key_hash_of(key), key); }
  std::string get_str(const void* key, const std::string& default_text = "") const {
    return get_str(key_hash_of(key), default_text, key);
  }

  // By a text: the hash of its bytes, and its address as the key. A table
  // that does not own its keys keeps that address, so the text must live as
  // long as its entry.
  void add_by_string(const TextValue& key, std::intptr_t value);
  std::intptr_t get_by_string(const TextValue& key, std::intptr_t default_value = 0) const;
  void set_by_string(const TextValue& key, std::intptr_t value);
  bool remove_by_string(const TextValue& key);
  // The text the found value points to (a TextValue), whatever the value type.
  std::string get_str_by_string(const TextValue& key, const std::string& default_text = "") const;

  std::uint32_t hash_key(const void* key) const;

  // New temporary vectors in bucket order, then entry order: "integer"
  // hashes for an integer-keyed table, else "any ptr" key pointers.
  array_t keys() const;
  // Copies of the entries ("HashBucketItem").
  HashBucketItem* items() const;
  // items() by key_compare of the keys, or by signed hash without one.
  HashBucketItem* items_sorted() const;

  // One step of an iteration whose whole state is one word: 0 before the
  // first entry, -1 when done, else bucket << 20 | (position + 1). Pass the
  // value the previous step returned; 0 ends the loop, so iterated tables
  // hold nonzero values. The entry just returned may be removed once the
  // next one has been asked for.
  std::intptr_t iter(std::int32_t& state, std::intptr_t last_value, void*& key) const;

 private:
  std::int32_t key_hash_of(const void* key) const { return static_cast<std::int32_t>(hash_key(key)); }
  void free_entry(HashBucketItem& item);
};
