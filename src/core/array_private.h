// Block management shared by the vector library's own files; not for users
// of vectors.
#pragma once

#include <cstdint>
#include <string>

#include "core/array.h"

namespace array_private {

constexpr std::uint32_t kTempFlag = 0x80000000u;

inline ArrayHeader* header(const void* vec) {
  return static_cast<ArrayHeader*>(const_cast<void*>(vec)) - 1;
}
inline std::int32_t length_of(const ArrayHeader* h) { return static_cast<std::int32_t>(h->len & ~kTempFlag); }
inline void* element(const TypeTable* type, void* first, std::int32_t index) {
  return static_cast<char*>(first) + static_cast<std::ptrdiff_t>(index) * type->element_len;
}
// The 32-bit sum, wrapping as the length words do.
inline std::int32_t wrapping_add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a + b));
}

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A new block holding length live (unset) elements and room for alloc;
// null after a level-9 report.
void* mem_alloc(const TypeTable* type, std::int32_t length, std::int32_t alloc);
// Sets the length, growing or shrinking the block by the capacity rules;
// false (block unchanged) after a level-9 report.
bool mem_resize(array_t& vec, std::int64_t new_length);

// dtor from to - 1 down to from.
void destroy_range(const TypeTable* type, void* first, std::int32_t from, std::int32_t to);
// ctor (or zero bytes) from from up to to - 1.
void construct_range(const TypeTable* type, void* first, std::int32_t from, std::int32_t to);
// copy (or a byte copy) of count elements into fresh slots.
void copy_range(const TypeTable* type, void* dst, const void* src, std::int32_t count);
// True when p lies in the vector's block.
bool inside_block(const void* vec, const void* p);

// Room for the bytes of one element, on the stack when small.
class ElementSnapshot {
 public:
  explicit ElementSnapshot(std::int32_t size);
  ~ElementSnapshot();
  ElementSnapshot(const ElementSnapshot&) = delete;
  ElementSnapshot& operator=(const ElementSnapshot&) = delete;
  void* data() { return data_; }

 private:
  alignas(16) unsigned char local_[128];
  void* heap_ = nullptr;
  void* data_;
};

}  // namespace array_private
