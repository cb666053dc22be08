// Generic vectors. A vector is one pointer to its element 0; an ArrayHeader
// lies just before it in the same heap block. What an element is comes from
// the vector's TypeTable, so this library knows nothing of element types.
//
// Elements are moved inside the block, and the block by realloc, as plain
// bytes: every element type must survive a memmove (no pointer into itself).
// Any call that changes the length may move the block, which makes copies of
// the handle and pointers to elements stale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The operations of one element type; a null slot takes the default given.
// One constant table per type, identified by its address.
// Declared with designated initializers, naming only the slots it fills.
struct TypeTable {
  std::int32_t element_len = 0;                              // never 0
  std::int32_t reserved = 0;
  void (*ctor)(void* elem) = nullptr;                        // null: bytes zeroed
  void (*copy)(void* dst, const void* src) = nullptr;        // null: bytes copied
  void (*dtor)(void* elem) = nullptr;                        // null: nothing runs
  void* (*heap_copy)(const void* elem) = nullptr;            // a new heap copy of the value
  void (*heap_free)(void* p) = nullptr;                      // frees what heap_copy made; accepts null
  int (*compare)(const void* a, const void* b) = nullptr;    // three-way; null: no order
  bool (*inequal)(const void* a, const void* b) = nullptr;   // null: equality from compare
  std::uint32_t (*hash)(const void* elem) = nullptr;         // consistent with compare
  std::string (*to_string)(const void* elem) = nullptr;      // for debugging output
  const char* name = "";
};

// Length word: bits 0-30 the length, bit 31 the temporary flag.
struct ArrayHeader {
  const TypeTable* type;
  std::uint32_t len;
  std::int32_t alloc;
};

using array_t = void*;
using ArrayCompare = int (*)(const void* a, const void* b);

void array_new(array_t& vec, std::int32_t length, std::int32_t reserve, const TypeTable* type);
void array_free(array_t& vec);
// Read straight from the header, without a call.
inline std::int32_t array_length(const void* vec) {
  return vec ? static_cast<std::int32_t>((static_cast<const ArrayHeader*>(vec) - 1)->len & 0x7FFFFFFFu) : 0;
}
inline const TypeTable* array_type(const void* vec) {
  return vec ? (static_cast<const ArrayHeader*>(vec) - 1)->type : nullptr;
}
inline void* array_end(const void* vec) {
  if (!vec) return nullptr;
  return const_cast<char*>(static_cast<const char*>(vec)) +
         static_cast<std::ptrdiff_t>(array_length(vec)) * array_type(vec)->element_len;
}
void* array_index(const void* vec, std::int32_t index);
void* array_temp(void* vec);
bool array_is_temp(const void* vec);
void* array_append(array_t& vec, const void* elem);
void* array_insert(array_t& vec, std::int32_t position, const void* elem);
// Consumes src when it is temporary.
void* array_extend(array_t& dest, array_t& src);
// Moves src's elements over and leaves src null.
void* array_extend_d(array_t& dest, array_t& src);
// Takes over src when it is temporary, else copies it.
void array_assign(array_t& dest, array_t& src);
// Takes over src's storage; src becomes null.
void array_assign_d(array_t& dest, array_t& src);
void array_resize(array_t& vec, std::int32_t new_length);
void* array_expand(array_t& vec, std::int32_t amount);
void array_shrink(array_t& vec, std::int32_t amount);
// Removes the elements from <= index < to.
void* array_delete_slice(array_t& vec, std::int32_t from, std::int32_t to);
std::int32_t array_find(const void* vec, const void* elem);
std::int32_t array_remove(array_t& vec, const void* elem);
bool array_equal(const void* a, const void* b);
// Takes the addresses of two handles: the inequality of vector elements.
bool array_inequal(const void* a, const void* b);
void* array_sort(void* vec, ArrayCompare cmp = nullptr);
void* array_reverse(array_t& vec);
// A binary min-heap by cmp (or the type's compare); element 0 is smallest.
std::int32_t array_heappush(array_t& vec, const void* elem, ArrayCompare cmp = nullptr);
void array_heappop(array_t& vec, ArrayCompare cmp = nullptr);

// Typed handles: the same operations on a T* vector. The handle is passed on
// as an array_t and written back afterwards.
namespace array_detail {
template <class T>
struct Handle {
  T*& ref;
  array_t h;
  explicit Handle(T*& r) : ref(r), h(r) {}
  ~Handle() { ref = static_cast<T*>(h); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};
}  // namespace array_detail

template <class T>
void array_new(T*& vec, std::int32_t length, std::int32_t reserve, const TypeTable* type) {
  array_detail::Handle<T> v(vec);
  array_new(v.h, length, reserve, type);
}
template <class T>
void array_free(T*& vec) {
  array_detail::Handle<T> v(vec);
  array_free(v.h);
}
template <class T>
T* array_end(T* vec) {
  return static_cast<T*>(array_end(static_cast<const void*>(vec)));
}
template <class T>
T* array_index(T* vec, std::int32_t index) {
  return static_cast<T*>(array_index(static_cast<const void*>(vec), index));
}
template <class T>
T* array_temp(T* vec) {
  return static_cast<T*>(array_temp(static_cast<void*>(vec)));
}
template <class T>
T* array_append(T*& vec, const T* elem) {
  array_detail::Handle<T> v(vec);
  return static_cast<T*>(array_append(v.h, elem));
}
template <class T>
T* array_insert(T*& vec, std::int32_t position, const T* elem) {
  array_detail::Handle<T> v(vec);
  return static_cast<T*>(array_insert(v.h, position, elem));
}
template <class T>
T* array_extend(T*& dest, T*& src) {
  array_detail::Handle<T> d(dest), s(src);
  return static_cast<T*>(array_extend(d.h, s.h));
}
template <class T>
T* array_extend_d(T*& dest, T*& src) {
  array_detail::Handle<T> d(dest), s(src);
  return static_cast<T*>(array_extend_d(d.h, s.h));
}
template <class T>
void array_assign(T*& dest, T*& src) {
  array_detail::Handle<T> d(dest), s(src);
  array_assign(d.h, s.h);
}
template <class T>
void array_assign_d(T*& dest, T*& src) {
  array_detail::Handle<T> d(dest), s(src);
  array_assign_d(d.h, s.h);
}
template <class T>
void array_resize(T*& vec, std::int32_t new_length) {
  array_detail::Handle<T> v(vec);
  array_resize(v.h, new_length);
}
template <class T>
T* array_expand(T*& vec, std::int32_t amount) {
  array_detail::Handle<T> v(vec);
  return static_cast<T*>(array_expand(v.h, amount));
}
template <class T>
void array_shrink(T*& vec, std::int32_t amount) {
  array_detail::Handle<T> v(vec);
  array_shrink(v.h, amount);
}
template <class T>
T* array_delete_slice(T*& vec, std::int32_t from, std::int32_t to) {
  array_detail::Handle<T> v(vec);
  return static_cast<T*>(array_delete_slice(v.h, from, to));
}
template <class T>
std::int32_t array_remove(T*& vec, const T* elem) {
  array_detail::Handle<T> v(vec);
  return array_remove(v.h, elem);
}
template <class T>
T* array_sort(T* vec, ArrayCompare cmp = nullptr) {
  return static_cast<T*>(array_sort(static_cast<void*>(vec), cmp));
}
template <class T>
T* array_reverse(T*& vec) {
  array_detail::Handle<T> v(vec);
  return static_cast<T*>(array_reverse(v.h));
}
template <class T>
std::int32_t array_heappush(T*& vec, const T* elem, ArrayCompare cmp = nullptr) {
  array_detail::Handle<T> v(vec);
  return array_heappush(v.h, elem, cmp);
}
template <class T>
void array_heappop(T*& vec, ArrayCompare cmp = nullptr) {
  array_detail::Handle<T> v(vec);
  array_heappop(v.h, cmp);
}
