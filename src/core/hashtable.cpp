/*
 * Maps a 32-bit hash, with or without a key pointer, to a value through a fixed array of bucket
 * vectors. The construct functions choose the hooks for comparing, hashing, copying and freeing;
 * lookups, replacement and removal all go through find_in_bucket, while add goes straight to the
 * bucket. The *_by_string functions only supply a text's hash and address to the same routines. A
 * table needs at least one bucket before entries can be stored, and numitems has to match the
 * bucket lengths because keys and items size their results by it.
 */
#include "core/hashtable.h"

#include <algorithm>
#include <cstdlib>

#include "core/digest.h"
#include "core/messages.h"

namespace {

constexpr std::int32_t kMaxBuckets = 4096;
// An iteration state packs bucket and position into 32 bits: 20 for the position leave 12 for the
// bucket, exactly enough for 4096 buckets. Raising kMaxBuckets without changing this split would
// make bucket numbers overflow the word.
constexpr std::uint32_t kPositionBits = 20;
constexpr std::uint32_t kPositionMask = (1u << kPositionBits) - 1;
// get_str's not-found marker: a stored value equal to it reads as missing.
constexpr std::intptr_t kNotFound = -1234;

// The *_by_string functions hash with this, the pointer overloads with hash_key. An entry stored
// one way is found the other way only if both give the same hash for the text.
std::int32_t text_hash(const TextValue& text) {
  return static_cast<std::int32_t>(hash_bytes(text.c_str(), text.size()));
}

std::string text_at(std::intptr_t value) {
  const auto* t = reinterpret_cast<const TextValue*>(value);
  return t ? t->str() : std::string();
}

}  // namespace

void HashTable::construct(std::int32_t size) {
  // Must come before the hooks are reset below: the old entries are freed with the old key_free
  // and value_free.
  destruct();
  // A request for 5000 buckets gets 4096; zero or a negative size gets none, and the table then
  // counts as not constructed.
  tablesize = std::clamp(size, 0, kMaxBuckets);
  numitems = 0;
  table = tablesize ? static_cast<HashBucketItem**>(std::calloc(static_cast<std::size_t>(tablesize), sizeof *table))
                    : nullptr;
  if (tablesize && !table) {
    debug_at_errlvl(ErrorLevel::FatalError, "HASHTABLE.construct: out of memory");
    tablesize = 0;
  }
  key_compare = nullptr;
  key_hash = nullptr;
  key_copy = nullptr;
  key_free = nullptr;
  key_size = 0;
  integer_keys = true;
  value_copy = nullptr;
  value_free = nullptr;
  value_is_string = false;
  value_is_zstring = false;
}

void HashTable::construct_typed(std::int32_t size, const TypeTable* key_type, bool own_keys,
                                const TypeTable* value_type, bool own_values) {
  // Resets every hook and flag, so the type's settings can only be filled in afterwards. A null or
  // integer key type keeps the integer-keyed state that this leaves.
  construct(size);
  if (key_type && key_type != &type_table_integer) {
    key_compare = key_type->compare;
    key_hash = key_type->hash;
    key_size = key_type->element_len;
    integer_keys = false;
    if (own_keys) {
      key_copy = key_type->heap_copy;
      key_free = key_type->heap_free;
    }
  }
  if (value_type && own_values && value_type != &type_table_integer) {
    value_copy = value_type->heap_copy;
    value_free = value_type->heap_free;
  }
  // Set whether or not the table owns its values, since get_str needs to know how to read them in
  // both cases.
  value_is_string = value_type == &type_table_string;
  value_is_zstring = value_type == &type_table_zstring;
}

void HashTable::construct_string_keys(std::int32_t size, const TypeTable* value_type, bool own_values) {
  construct_typed(size, &type_table_string, true, value_type, own_values);
}

void HashTable::free_entry(HashBucketItem& item) {
  if (key_free && item.key) key_free(item.key);
  if (value_free && item.value) value_free(reinterpret_cast<void*>(item.value));
}

void HashTable::clear() {
  for (std::int32_t b = 0; b < tablesize; ++b) {
    HashBucketItem*& bucket = table[b];
    for (std::int32_t i = 0; i < array_length(bucket); ++i) free_entry(bucket[i]);
    array_free(bucket);
  }
  numitems = 0;
}

// Also works on a table that was never constructed or is already destructed: with tablesize 0 the
// loop in clear does not run, and free accepts null.
void HashTable::destruct() {
  clear();
  std::free(table);
  table = nullptr;
  tablesize = 0;
}

// Gives the first match in the order of adding, so with duplicates the oldest entry wins. The full
// hash is compared before the keys, which spares key_compare for entries that merely share the
// bucket. Callers check constructed() first, as the modulo below needs a nonzero tablesize.
HashBucketItem* HashTable::find_in_bucket(std::int32_t hash, const void* key) const {
  // The unsigned casts keep the index in range for negative hashes: with 16 buckets, hash -1
  // becomes 4294967295 and lands in bucket 15, where a signed remainder would give -1.
  HashBucketItem* bucket = table[static_cast<std::uint32_t>(hash) % static_cast<std::uint32_t>(tablesize)];
  std::int32_t len = array_length(bucket);
  for (std::int32_t i = 0; i < len; ++i) {
    HashBucketItem& item = bucket[i];
    if (item.hash != hash) continue;
    if (item.key == key) return &item;
    // A missing key matches only itself; the comparison would read it.
    if (key_compare && item.key && key && key_compare(item.key, key) == 0) return &item;
  }
  return nullptr;
}

// Stores a further entry even when the key is already present; get keeps answering with the older
// one until that is removed. Without the copy hooks the pointers are stored as given, and the
// caller keeps what they point to alive.
void HashTable::add(std::int32_t hash, std::intptr_t value, const void* key) {
  if (!constructed()) {
    debug_at_errlvl(ErrorLevel::BugScreen, "HASHTABLE.ADD: construct() not called");
    return;
  }
  HashBucketItem item;
  item.hash = hash;
  item.key = key_copy ? key_copy(key) : const_cast<void*>(key);
  item.value = value_copy ? reinterpret_cast<std::intptr_t>(value_copy(reinterpret_cast<const void*>(value))) : value;
  HashBucketItem*& bucket = table[static_cast<std::uint32_t>(hash) % static_cast<std::uint32_t>(tablesize)];
  if (!bucket) {
    array_new(bucket, 1, 2, &type_table_HashBucketItem);
    if (bucket) bucket[0] = item;
  } else {
    array_append(bucket, &item);
  }
  ++numitems;
}

std::intptr_t HashTable::get(std::int32_t hash, std::intptr_t default_value, const void* key) const {
  if (!constructed()) {
    debug_at_errlvl(ErrorLevel::BugScreen, "HASHTABLE.GET: construct() not called");
    // An unconstructed table answers 0, not default_value.
    return 0;
  }
  const HashBucketItem* item = find_in_bucket(hash, key);
  return item ? item->value : default_value;
}

// Replaces the value of the first match in place, leaving its stored key and numitems alone;
// without a match it adds an entry.
void HashTable::set(std::int32_t hash, std::intptr_t value, const void* key) {
  if (!constructed()) {
    debug_at_errlvl(ErrorLevel::BugScreen, "HASHTABLE.SET: construct() not called");
    return;
  }
  HashBucketItem* item = find_in_bucket(hash, key);
  if (!item) {
    add(hash, value, key);
    return;
  }
  if (value_free && item->value) value_free(reinterpret_cast<void*>(item->value));
  item->value =
      value_copy ? reinterpret_cast<std::intptr_t>(value_copy(reinterpret_cast<const void*>(value))) : value;
}

// Removes only the first match, so a younger duplicate becomes the one that get finds. An
// unconstructed table gives false without a report.
bool HashTable::remove(std::int32_t hash, const void* key) {
  if (!constructed()) return false;
  HashBucketItem* item = find_in_bucket(hash, key);
  if (!item) return false;
  HashBucketItem*& bucket = table[static_cast<std::uint32_t>(hash) % static_cast<std::uint32_t>(tablesize)];
  auto index = static_cast<std::int32_t>(item - bucket);
  // The owned key and value are released while the entry is still in the bucket; the index was
  // taken beforehand for the slice.
  free_entry(*item);
  array_delete_slice(bucket, index, index + 1);
  --numitems;
  return true;
}

// Asking get for kNotFound instead of 0 tells a missing entry from a stored null: the first gives
// default_text, the second an empty text.
std::string HashTable::get_str(std::int32_t hash, const std::string& default_text, const void* key) const {
  std::intptr_t value = get(hash, kNotFound, key);
  if (value == kNotFound) return default_text;
  if (value_is_string) return text_at(value);
  if (value_is_zstring) return value ? reinterpret_cast<const char*>(value) : "";
  debug_at_errlvl(ErrorLevel::BugScreen, "HashTable.get_str shouldn't be called!");
  return "";
}

void HashTable::add_by_string(const TextValue& key, std::intptr_t value) { add(text_hash(key), value, &key); }

std::intptr_t HashTable::get_by_string(const TextValue& key, std::intptr_t default_value) const {
  return get(text_hash(key), default_value, &key);
}

void HashTable::set_by_string(const TextValue& key, std::intptr_t value) { set(text_hash(key), value, &key); }

bool HashTable::remove_by_string(const TextValue& key) { return remove(text_hash(key), &key); }

std::string HashTable::get_str_by_string(const TextValue& key, const std::string& default_text) const {
  std::intptr_t value = get(text_hash(key), kNotFound, &key);
  if (value == kNotFound) return default_text;
  return text_at(value);
}

// A null key hashes to 0. Without key_hash the key's first key_size bytes are hashed as they lie
// in memory, so for such types equal keys must have equal bytes. With key_size 0 no byte is read,
// and all non-null keys share one hash.
std::uint32_t HashTable::hash_key(const void* key) const {
  if (!key) return 0;
  if (key_hash) return key_hash(key);
  if (key_size == 0) {
    debug_at_errlvl(ErrorLevel::BugScreen, "HashTable: can't hash ptr; use TypeTable constructor");
    return hash_bytes(key, 0);
  }
  return hash_bytes(key, key_size);
}

// For keyed tables the vector holds the table's own key pointers, not copies; where the table owns
// its keys, they dangle once the entry is removed.
array_t HashTable::keys() const {
  array_t out = nullptr;
  array_new(out, numitems, 0, integer_keys ? &type_table_integer : &type_table_any_ptr);
  if (!out) return out;
  std::int32_t n = 0;
  for (std::int32_t b = 0; b < tablesize; ++b) {
    const HashBucketItem* bucket = table[b];
    for (std::int32_t i = 0; i < array_length(bucket); ++i, ++n) {
      if (integer_keys)
        static_cast<std::int32_t*>(out)[n] = bucket[i].hash;
      else
        static_cast<void**>(out)[n] = bucket[i].key;
    }
  }
  return array_temp(out);
}

HashBucketItem* HashTable::items() const {
  HashBucketItem* out = nullptr;
  array_new(out, numitems, 0, &type_table_HashBucketItem);
  if (!out) return out;
  std::int32_t n = 0;
  for (std::int32_t b = 0; b < tablesize; ++b) {
    const HashBucketItem* bucket = table[b];
    for (std::int32_t i = 0; i < array_length(bucket); ++i) out[n++] = bucket[i];
  }
  return array_temp(out);
}

// The sort is stable, and duplicates share a hash and therefore a bucket, so they stay in the
// order they were added.
HashBucketItem* HashTable::items_sorted() const {
  HashBucketItem* out = items();
  if (!out) return out;
  HashBucketItem* end = out + array_length(out);
  if (key_compare) {
    ArrayCompare cmp = key_compare;
    // Missing keys first, without reading them.
    std::stable_sort(out, end, [cmp](const HashBucketItem& a, const HashBucketItem& b) {
      if (!a.key || !b.key) return !a.key && b.key;
      return cmp(a.key, b.key) < 0;
    });
  } else {
    // Signed order: a hash with the top bit set, such as 0xFFFFFFFF (-1), comes before 0.
    std::stable_sort(out, end, [](const HashBucketItem& a, const HashBucketItem& b) { return a.hash < b.hash; });
  }
  return out;
}

// Each call first finds the entry returned last time, then moves to the one after it. The entry is
// recognised by last_value alone, compared and not dereferenced, so the caller has to pass it back
// unchanged.
std::intptr_t HashTable::iter(std::int32_t& state, std::intptr_t last_value, void*& key) const {
  if (state == -1) {
    key = nullptr;
    return 0;
  }
  std::uint32_t b = 0;
  std::int32_t p = 0;
  if (state != 0) {
    auto word = static_cast<std::uint32_t>(state);
    b = word >> kPositionBits;
    p = static_cast<std::int32_t>(word & kPositionMask);
    // Find the last returned entry again; entries before it may have gone.
    std::int32_t found = -1;
    if (b < static_cast<std::uint32_t>(tablesize)) {
      const HashBucketItem* bucket = table[b];
      // p is one past the old index, and removals can only have moved the entry down, so the
      // search runs backwards from p - 1. If index 2 was returned and entry 0 then removed, the
      // entry is found at index 1 and the step goes on with 2.
      for (std::int32_t i = std::min(p - 1, array_length(bucket) - 1); i >= 0; --i) {
        if (bucket[i].value == last_value) {
          found = i;
          break;
        }
      }
    }
    if (found < 0) {
      debug_at_errlvl(ErrorLevel::BugScreen, "HashTable.iter: item has been deleted from the table");
      state = -1;
      return 0;
    }
    p = found + 1;
  }
  // Skips empty buckets and steps over the end of a finished one; the first call, at bucket 0 and
  // position 0, uses the same loop.
  while (b < static_cast<std::uint32_t>(tablesize) && p >= array_length(table[b])) {
    ++b;
    p = 0;
  }
  if (b >= static_cast<std::uint32_t>(tablesize)) {
    key = nullptr;
    state = -1;
    return 0;
  }
  const HashBucketItem& item = table[b][p];
  // The added 1 keeps the state for bucket 0, position 0 from being 0, which would start over.
  // Bucket 3, position 0 gives 3 * 1048576 + 1 = 3145729.
  state = static_cast<std::int32_t>((b << kPositionBits) + static_cast<std::uint32_t>(p) + 1u);
  key = item.key;
  return item.value;
}
