// The element types of the core utilities, the text value that "string"
// vectors hold, the text form of a vector and the conversions between
// vectors and bounded arrays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/array.h"
#include "core/bounded_array.h"

// The element of "string" vectors. std::string keeps short texts inside
// itself, so a byte copy of one would point into the old place; this text
// owns one heap buffer or none and may be moved with memmove. All-zero bytes
// are the empty text, whose character pointer is null.
class TextValue {
 public:
  TextValue() = default;
  // Implicit, so that a text stands wherever a TextValue is asked for.
  TextValue(std::string_view text);
  TextValue(const std::string& text) : TextValue(std::string_view(text)) {}
  TextValue(const char* text) : TextValue(std::string_view(text ? text : "")) {}
  TextValue(const TextValue& other) : TextValue(other.view()) {}
  TextValue(TextValue&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  TextValue& operator=(const TextValue& other);
  TextValue& operator=(TextValue&& other) noexcept;
  ~TextValue();

  std::string_view view() const { return {c_str(), static_cast<std::size_t>(size_)}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }
  // Zero-terminated; "" for the empty text.
  const char* c_str() const { return data_ ? data_ : ""; }
  // The character pointer itself: null for the empty text.
  const char* data() const { return data_; }
  std::int32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  friend bool operator==(const TextValue& a, const TextValue& b) { return a.view() == b.view(); }
  friend bool operator==(const TextValue& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TextValue& a, const char* b) { return a.view() == std::string_view(b ? b : ""); }

 private:
  char* data_ = nullptr;
  std::int32_t size_ = 0;
};

// Element type tables; a vector's type is identified by the table's address.
extern const TypeTable type_table_integer;         // std::int32_t
extern const TypeTable type_table_double;          // double
extern const TypeTable type_table_string;          // TextValue
extern const TypeTable type_table_zstring;         // char, the first of a zero-terminated text
extern const TypeTable type_table_zstring_ptr;     // const char*, not owned
extern const TypeTable type_table_any_ptr;         // void*, not owned
extern const TypeTable type_table_integer_ptr;     // std::int32_t* vector handle, owned
extern const TypeTable type_table_XYPair;          // XYPair
extern const TypeTable type_table_HashBucketItem;  // HashBucketItem

// The routines of "any ptr", for other element types that are plain
// pointers: a heap block holding a copy of the pointer itself, freeing that
// block, and three-way (-1, 0, 1) ordering by address.
void* pointer_heap_copy(const void* elem);
void pointer_heap_free(void* block);
int pointer_compare(const void* a, const void* b);
// The table of an element type that is a plain pointer: the pointer copied,
// ordered by address, nothing freed with it.
constexpr TypeTable pointer_type_table(const char* name) {
  return TypeTable{.element_len = sizeof(void*),
                   .heap_copy = pointer_heap_copy,
                   .heap_free = pointer_heap_free,
                   .compare = pointer_compare,
                   .name = name};
}

// Three-way (-1, 0, 1). A null text pointer is a missing text, which sorts
// first. Bytes compare unsigned and the first zero byte ends a text.
int zstring_compare(const char* const* a, const char* const* b);

// Takes the address of a vector handle: "" for a null handle, else
// "[" elements ", " ... "]", each by its type's to_string or as "<" name ">".
std::string vector_str(const void* vec_address);

void array_to_vector(TextValue*& vec, const BoundedArray<std::string>& array);
void array_to_vector(std::int32_t*& vec, const BoundedArray<std::int32_t>& array);
void vector_to_array(BoundedArray<std::string>& array, const TextValue* vec);
