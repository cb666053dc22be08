/*
 * Supplies the functions that copy, destroy, compare, hash and print one vector element, for
 * numbers, strings, pointers, nested integer vectors and two small structs, and gathers them in
 * constant tables. A vector keeps the address of its table in its header, and the library reaches
 * the functions through it; a slot left out takes its default. TextValue is the owning string
 * behind the "string" table, with a heap buffer only when it has text. The functions at the end
 * print a whole vector through its table and convert between bounded arrays and vectors.
 */
#include "core/array_types.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <charconv>
#include <new>

#include "core/digest.h"
#include "core/hashtable.h"
#include "core/messages.h"
#include "core/xypair.h"

namespace {

// A heap copy of the bytes with a terminator; null for no bytes.
char* copy_text(std::string_view text) {
  if (text.empty()) return nullptr;
  // The length must fit in 32 bits together with the terminator, so the longest text accepted has
  // 2147483646 bytes.
  if (text.size() >= static_cast<std::size_t>(INT32_MAX)) {
    debug_at_errlvl(ErrorLevel::FatalError, "TextValue: out of memory");
    return nullptr;
  }
  auto* p = static_cast<char*>(std::malloc(text.size() + 1));
  if (!p) {
    debug_at_errlvl(ErrorLevel::FatalError, "TextValue: out of memory");
    return nullptr;
  }
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

// strcmp and memcmp promise only the sign of their result; this brings it to -1, 0 or 1.
int sign_of(int n) { return (n > 0) - (n < 0); }

// Quotes and backslashes inside the text are not escaped, so the result is for reading, not for
// parsing back.
std::string quoted(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  s += '"';
  s += text;
  s += '"';
  return s;
}

// A heap copy of an element of fixed size, for the types without their own.
template <std::size_t Size>
void* heap_copy_bytes(const void* elem) {
  // The bytes are copied as they are: for an element that is a pointer, the copy points to the
  // same target. The result is null for a null elem or when malloc fails, and is released with
  // heap_free_bytes.
  if (!elem) return nullptr;
  void* p = std::malloc(Size);
  if (p) std::memcpy(p, elem, Size);
  return p;
}

void heap_free_bytes(void* p) { std::free(p); }

// "integer"
int integer_compare(const void* a, const void* b) {
  std::int32_t x = *static_cast<const std::int32_t*>(a);
  std::int32_t y = *static_cast<const std::int32_t*>(b);
  // Two comparisons instead of x - y, which would overflow for -2147483648 and 1.
  return (x > y) - (x < y);
}
std::string integer_str(const void* elem) { return std::to_string(*static_cast<const std::int32_t*>(elem)); }

// "double"
int double_compare(const void* a, const void* b) {
  double x = *static_cast<const double*>(a);
  double y = *static_cast<const double*>(b);
  if (x < y) return -1;
  if (x > y) return 1;
  if (x == y) return 0;
  return -1;  // a NaN on either side
}
bool double_inequal(const void* a, const void* b) {
  double x = *static_cast<const double*>(a);
  double y = *static_cast<const double*>(b);
  double m = std::fmax(std::fabs(x), std::fabs(y));
  // The tolerance is absolute below magnitude 1 and relative from there on: 1e-15 for values near
  // 0.5, 1e-12 for values near 1000. Numbers that double_compare puts in order can therefore still
  // count as equal here.
  double tolerance = m >= 1 ? 1e-15 * m : 1e-15;
  return std::fabs(x - y) > tolerance;
}
// "%.16g" without the locale's decimal separator.
std::string double_str(const void* elem) {
  char buf[64];
  // Sixteen significant digits hide the usual rounding noise: 0.1 + 0.2 prints as 0.3. The longest
  // result is 23 characters, so the buffer cannot run out.
  auto r = std::to_chars(buf, buf + sizeof buf, *static_cast<const double*>(elem), std::chars_format::general, 16);
  std::string s(buf, r.ptr);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// "string"
void string_copy(void* dst, const void* src) { new (dst) TextValue(*static_cast<const TextValue*>(src)); }
// Only the text buffer is released; the element's own bytes belong to the vector's block, hence a
// destructor call and not a delete.
void string_dtor(void* elem) { static_cast<TextValue*>(elem)->~TextValue(); }
void* string_heap_copy(const void* elem) {
  if (!elem) return nullptr;
  // Made with new, so it must be released by string_heap_free and not by heap_free_bytes.
  return new (std::nothrow) TextValue(*static_cast<const TextValue*>(elem));
}
void string_heap_free(void* p) { delete static_cast<TextValue*>(p); }
int string_compare(const void* a, const void* b) {
  const char* x = static_cast<const TextValue*>(a)->data();
  const char* y = static_cast<const TextValue*>(b)->data();
  // Goes through zstring_compare because an empty TextValue may have no buffer, and strcmp must
  // not be given a null pointer.
  return zstring_compare(&x, &y);
}
std::uint32_t string_hash(const void* elem) {
  const auto* t = static_cast<const TextValue*>(elem);
  return hash_bytes(t->c_str(), t->size());
}
std::string string_str(const void* elem) { return quoted(static_cast<const TextValue*>(elem)->view()); }

// "zstring"
int zstr_bytes_compare(const char* a, const char* b) { return sign_of(std::strcmp(a, b)); }
void* zstring_heap_copy(const void* elem) {
  if (!elem) return nullptr;
  // For this type elem is the address of the first character, not of a pointer, so the size of a
  // value comes from its terminator and not from element_len.
  std::size_t n = std::strlen(static_cast<const char*>(elem)) + 1;
  void* p = std::malloc(n);
  if (p) std::memcpy(p, elem, n);
  return p;
}
int zstring_elem_compare(const void* a, const void* b) {
  return zstr_bytes_compare(static_cast<const char*>(a), static_cast<const char*>(b));
}
std::uint32_t zstring_hash(const void* elem) {
  const char* s = static_cast<const char*>(elem);
  return hash_bytes(s, static_cast<std::int32_t>(std::strlen(s)));
}
std::string zstring_str(const void* elem) { return quoted(static_cast<const char*>(elem)); }

// "zstring ptr"
int zstring_ptr_compare(const void* a, const void* b) {
  return zstr_bytes_compare(*static_cast<const char* const*>(a), *static_cast<const char* const*>(b));
}
std::string zstring_ptr_str(const void* elem) {
  // A null pointer prints as an empty quoted text.
  const char* s = *static_cast<const char* const*>(elem);
  return quoted(s ? s : "");
}

// "any ptr"
std::string any_ptr_str(const void* elem) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(*static_cast<void* const*>(elem)));
  return buf;
}

// "integer ptr": each element owns an "integer" vector.
void integer_ptr_ctor(void* elem) {
  auto& v = *static_cast<std::int32_t**>(elem);
  // The slot holds unset bytes, so it is cleared before array_new receives it as a handle. The
  // element then starts as an empty vector, not as null.
  v = nullptr;
  array_new(v, 0, 0, &type_table_integer);
}
// A copy of exactly the source's length. Unlike array_assign it never
// consumes a temporary source: the source element still owns that vector.
void integer_ptr_copy(void* dst, const void* src) {
  auto& d = *static_cast<array_t*>(dst);
  array_t s = *static_cast<const array_t*>(src);
  // The destination is a fresh slot whose old bytes mean nothing, so they are overwritten and not
  // freed.
  d = nullptr;
  if (!s) {
    array_assign(d, s);  // reports the null source
    return;
  }
  // Type and element size come from the source's header, so the inner vector keeps its own type
  // whatever that is.
  const TypeTable* type = array_type(s);
  std::int32_t n = array_length(s);
  array_new(d, n, 0, type);
  if (!d) return;
  for (std::int32_t i = 0; i < n; ++i) {
    char* de = static_cast<char*>(d) + static_cast<std::ptrdiff_t>(i) * type->element_len;
    const char* se = static_cast<const char*>(s) + static_cast<std::ptrdiff_t>(i) * type->element_len;
    // array_new has already constructed the n elements, while copy expects a fresh slot, so each
    // is destroyed first. For "integer" both slots are null and only the byte copy runs.
    if (type->dtor) type->dtor(de);
    if (type->copy)
      type->copy(de, se);
    else
      std::memcpy(de, se, static_cast<std::size_t>(type->element_len));
  }
}
void integer_ptr_dtor(void* elem) { array_free(*static_cast<array_t*>(elem)); }

// "XYPair" and "HashBucketItem": byte orders, good for equality and grouping.
void xypair_copy(void* dst, const void* src) { *static_cast<XYPair*>(dst) = *static_cast<const XYPair*>(src); }
// Not a numeric order: on a little-endian machine the lowest byte is compared first, so an integer
// 256 sorts before 1.
int xypair_compare(const void* a, const void* b) { return sign_of(std::memcmp(a, b, sizeof(XYPair))); }

void bucket_item_copy(void* dst, const void* src) {
  const auto* s = static_cast<const HashBucketItem*>(src);
  auto* d = static_cast<HashBucketItem*>(dst);
  d->hash = s->hash;
  d->key = s->key;
  d->value = s->value;
}
// Field by field, so the padding after hash takes no part.
int bucket_item_compare(const void* a, const void* b) {
  // The first field that differs decides: hash, then key, then value.
  const auto* x = static_cast<const HashBucketItem*>(a);
  const auto* y = static_cast<const HashBucketItem*>(b);
  if (int c = std::memcmp(&x->hash, &y->hash, sizeof x->hash)) return sign_of(c);
  if (int c = std::memcmp(&x->key, &y->key, sizeof x->key)) return sign_of(c);
  return sign_of(std::memcmp(&x->value, &y->value, sizeof x->value));
}

}  // namespace

// Copies the pointer itself; what it points to is shared with the original.
void* pointer_heap_copy(const void* elem) { return heap_copy_bytes<sizeof(void*)>(elem); }

void pointer_heap_free(void* block) { heap_free_bytes(block); }

int pointer_compare(const void* a, const void* b) {
  // Compared as integers because the language leaves < between pointers into different objects
  // unspecified. The order is by address, not by content.
  auto x = reinterpret_cast<std::uintptr_t>(*static_cast<void* const*>(a));
  auto y = reinterpret_cast<std::uintptr_t>(*static_cast<void* const*>(b));
  return (x > y) - (x < y);
}

// The length follows data_, so a failed allocation leaves a valid empty value and not a length
// without text.
TextValue::TextValue(std::string_view text) : data_(copy_text(text)) {
  size_ = data_ ? static_cast<std::int32_t>(text.size()) : 0;
}

// The old text is given up even when the copy fails; the target is then empty.
TextValue& TextValue::operator=(const TextValue& other) {
  if (this == &other) return *this;
  char* copy = copy_text(other.view());
  std::free(data_);
  data_ = copy;
  size_ = copy ? other.size_ : 0;
  return *this;
}

// Takes over the buffer and empties the source, so that the two destructors do not free the same
// memory.
TextValue& TextValue::operator=(TextValue&& other) noexcept {
  if (this == &other) return *this;
  std::free(data_);
  data_ = other.data_;
  size_ = other.size_;
  other.data_ = nullptr;
  other.size_ = 0;
  return *this;
}

TextValue::~TextValue() { std::free(data_); }

// The tables are constant-initialised, so static initialisers in other sources can use them in
// whatever order they run.
constinit const TypeTable type_table_integer = {
    .element_len = sizeof(std::int32_t),
    .heap_copy = heap_copy_bytes<sizeof(std::int32_t)>,
    .heap_free = heap_free_bytes,
    .compare = integer_compare,
    .to_string = integer_str,
    .name = "integer",
};

constinit const TypeTable type_table_double = {
    .element_len = sizeof(double),
    .heap_copy = heap_copy_bytes<sizeof(double)>,
    .heap_free = heap_free_bytes,
    .compare = double_compare,
    .inequal = double_inequal,
    .to_string = double_str,
    .name = "double",
};

// There is no ctor, so new elements are zeroed bytes. That is exactly the state of an empty
// TextValue, null data_ and size_ 0, and it must stay so if fields are added.
constinit const TypeTable type_table_string = {
    .element_len = sizeof(TextValue),
    .copy = string_copy,
    .dtor = string_dtor,
    .heap_copy = string_heap_copy,
    .heap_free = string_heap_free,
    .compare = string_compare,
    .hash = string_hash,
    .to_string = string_str,
    .name = "string",
};

constinit const TypeTable type_table_zstring = {
    .element_len = 1,
    .heap_copy = zstring_heap_copy,
    .heap_free = heap_free_bytes,
    .compare = zstring_elem_compare,
    .hash = zstring_hash,
    .to_string = zstring_str,
    .name = "zstring",
};

// Without a copy or dtor, elements are bare pointers: the vector does not own the texts, which
// must outlive it.
constinit const TypeTable type_table_zstring_ptr = {
    .element_len = sizeof(const char*),
    .heap_copy = heap_copy_bytes<sizeof(const char*)>,
    .heap_free = heap_free_bytes,
    .compare = zstring_ptr_compare,
    .to_string = zstring_ptr_str,
    .name = "zstring ptr",
};

// Starts from the common pointer table and replaces only the printing; the lambda has to be
// evaluated at compile time to satisfy constinit.
constinit const TypeTable type_table_any_ptr = [] {
  TypeTable t = pointer_type_table("any ptr");
  t.to_string = any_ptr_str;
  return t;
}();

// Vector elements own their inner vector through ctor, copy and dtor, but heap_copy duplicates
// only the handle. Such a heap copy shares the inner vector, and heap_free leaves that vector
// alone. With no compare, the type has equality but no order.
constinit const TypeTable type_table_integer_ptr = {
    .element_len = sizeof(std::int32_t*),
    .ctor = integer_ptr_ctor,
    .copy = integer_ptr_copy,
    .dtor = integer_ptr_dtor,
    .heap_copy = heap_copy_bytes<sizeof(std::int32_t*)>,
    .heap_free = heap_free_bytes,
    .inequal = array_inequal,
    .to_string = vector_str,
    .name = "integer ptr",
};

constinit const TypeTable type_table_XYPair = {
    .element_len = sizeof(XYPair),
    .copy = xypair_copy,
    .heap_copy = heap_copy_bytes<sizeof(XYPair)>,
    .heap_free = heap_free_bytes,
    .compare = xypair_compare,
    .name = "XYPair",
};

constinit const TypeTable type_table_HashBucketItem = {
    .element_len = sizeof(HashBucketItem),
    .copy = bucket_item_copy,
    .heap_copy = heap_copy_bytes<sizeof(HashBucketItem)>,
    .heap_free = heap_free_bytes,
    .compare = bucket_item_compare,
    .name = "HashBucketItem",
};

// Null sorts before every text, the empty one included, and two nulls are equal.
int zstring_compare(const char* const* a, const char* const* b) {
  if (!*b) return *a ? 1 : 0;
  if (!*a) return -1;
  return sign_of(std::strcmp(*a, *b));
}

// Takes the address of a handle, not the handle, so that it can serve as the to_string of a vector
// whose elements are vectors. A null handle gives an empty text, an empty vector gives "[]", and
// integers 3 and 7 give "[3, 7]".
std::string vector_str(const void* vec_address) {
  const void* vec = *static_cast<const void* const*>(vec_address);
  if (!vec) return "";
  const TypeTable* type = array_type(vec);
  std::int32_t len = array_length(vec);
  std::string s = "[";
  for (std::int32_t i = 0; i < len; ++i) {
    if (i) s += ", ";
    const char* e = static_cast<const char*>(vec) + static_cast<std::ptrdiff_t>(i) * type->element_len;
    if (type->to_string) {
      s += type->to_string(e);
    } else {
      // A type that cannot print itself shows its name once per element, as in "[<XYPair>,
      // <XYPair>]".
      s += '<';
      s += type->name;
      s += '>';
    }
  }
  s += ']';
  return s;
}

namespace {

// Accepts bounds starting at 0 or -1 (index -1 is never copied); anything
// else is refused with an empty vector.
template <class Elem, class Src>
bool start_vector(Elem*& vec, const BoundedArray<Src>& array, const TypeTable* type) {
  if (array.first() != 0 && array.first() != -1) {
    debug_at_errlvl(ErrorLevel::BugScreen, "array_to_vector: bad array size " + std::to_string(array.first()) +
                                               " TO " + std::to_string(array.last()));
    array_new(vec, 0, 2, type);
    return false;
  }
  // Element i of the vector takes array[i], so the length depends on the upper bound alone: bounds
  // -1 TO 4 give five elements, and -1 TO -1 give none.
  array_new(vec, array.last() + 1, 2, type);
  return vec != nullptr;
}

}  // namespace

void array_to_vector(TextValue*& vec, const BoundedArray<std::string>& array) {
  if (!start_vector(vec, array, &type_table_string)) return;
  // Assigning to vec[i] relies on the new elements being valid empty strings; the temporary's
  // buffer is moved in, so each text is copied once.
  for (std::int32_t i = 0; i <= array.last(); ++i) vec[i] = TextValue(array[i]);
}

void array_to_vector(std::int32_t*& vec, const BoundedArray<std::int32_t>& array) {
  if (!start_vector(vec, array, &type_table_integer)) return;
  for (std::int32_t i = 0; i <= array.last(); ++i) vec[i] = array[i];
}

void vector_to_array(BoundedArray<std::string>& array, const TextValue* vec) {
  // Only reported: array_length takes null as 0, so the array still comes out empty.
  if (!vec) debug_at_errlvl(ErrorLevel::DebugLine, "vector_to_array: uninitialised vector is suspicious");
  std::int32_t len = array_length(vec);
  if (len == 0) {
    // Bounds -1 TO -1 stand for an empty array, which array_to_vector turns back into a vector of
    // length 0.
    array.redim(-1, -1);
    return;
  }
  array.redim(0, len - 1);
  for (std::int32_t i = 0; i < len; ++i) array[i] = vec[i].str();
}
