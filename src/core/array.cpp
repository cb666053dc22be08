/*
 * Implements growable arrays whose element type is known only at run time, through a TypeTable of
 * size and optional functions. A handle points at the first element, and the header with type,
 * length and capacity lies just before it. Operations that change the length go through
 * mem_resize, which may move the block and update the handle, so element pointers taken earlier
 * must not be kept. Elements are relocated as plain bytes, without constructor or destructor
 * calls. A flag kept in the length word marks temporary arrays, whose block array_assign and
 * array_extend take over instead of copying.
 */
#include "core/array.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/array_private.h"
#include "core/messages.h"

using namespace array_private;

namespace array_private {

// Text beyond 255 characters is cut off; vsnprintf still ends it with a zero.
std::string format_text(const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// Returns a block whose elements are still raw memory; the caller must construct or copy length of
// them. alloc is the whole capacity, not an extra, and the length check also catches a negative
// alloc. The result is null on failure.
void* mem_alloc(const TypeTable* type, std::int32_t length, std::int32_t alloc) {
  if (length > alloc || length < 0) {
    debug_at_errlvl(ErrorLevel::FatalError,
                    format_text("mem_alloc: alloc == %d < len == %d", alloc, length));
    return nullptr;
  }
  // Worked out in 64 bits: a billion 4-byte elements make 4,000,000,000 bytes, which 32 bits would
  // wrap but the limit below refuses.
  std::int64_t bytes = static_cast<std::int64_t>(alloc) * type->element_len +
                       static_cast<std::int64_t>(sizeof(ArrayHeader));
  if (bytes > INT32_MAX) {
    debug_at_errlvl(ErrorLevel::FatalError, format_text("mem_alloc: overflow; vector alloc=%d", alloc));
    return nullptr;
  }
  auto* h = static_cast<ArrayHeader*>(std::malloc(static_cast<std::size_t>(bytes)));
  if (!h) {
    debug_at_errlvl(ErrorLevel::FatalError, "mem_alloc: out of memory");
    return nullptr;
  }
  h->type = type;
  h->len = static_cast<std::uint32_t>(length);
  h->alloc = alloc;
  // One header further on is the first element, which is the address used as the handle.
  return h + 1;
}

// Changes length and capacity only; constructing new elements and destroying dropped ones is the
// caller's work. When it returns false, the handle, the length and the contents are as before.
bool mem_resize(array_t& vec, std::int64_t new_length) {
  ArrayHeader* h = header(vec);
  std::int64_t alloc = h->alloc;
  std::int64_t cap = alloc;
  // Growth leaves spare room: length 10 asks for 10 + 5 + 3 = 18. Shrinking waits until under a
  // quarter is used, then fits exactly: with capacity 100, length 23 shrinks and 24 does not. The
  // gap avoids moving the block on each small change.
  if (alloc < new_length)
    cap = new_length + new_length / 2 + 3;
  else if (new_length + 1 < alloc / 4)
    cap = new_length;
  if (cap != alloc) {
    std::int64_t bytes = cap * h->type->element_len + static_cast<std::int64_t>(sizeof(ArrayHeader));
    if (new_length > INT32_MAX || bytes > INT32_MAX) {
      debug_at_errlvl(ErrorLevel::FatalError,
                      format_text("mem_resize: overflow; vector len=%d", static_cast<std::int32_t>(new_length)));
      return false;
    }
    auto* moved = static_cast<ArrayHeader*>(std::realloc(h, static_cast<std::size_t>(bytes)));
    if (moved) {
      // The old address is invalid once realloc succeeds, so the caller's handle must be renewed
      // here.
      h = moved;
      h->alloc = static_cast<std::int32_t>(cap);
      vec = h + 1;
    } else if (cap > alloc) {
      debug_at_errlvl(ErrorLevel::FatalError, "out of memory");
      return false;
    }
    // A block that could not shrink is kept as it is: it is large enough.
  }
  // The temp flag shares this word with the length and has to survive the change.
  h->len = (h->len & kTempFlag) | static_cast<std::uint32_t>(new_length);
  return true;
}

// Destroys from up to but not including to, last element first. A type without a destructor needs
// no work.
void destroy_range(const TypeTable* type, void* first, std::int32_t from, std::int32_t to) {
  if (!type->dtor) return;
  for (std::int32_t i = to - 1; i >= from; --i) type->dtor(element(type, first, i));
}

void construct_range(const TypeTable* type, void* first, std::int32_t from, std::int32_t to) {
  // array_resize also calls this when shrinking, with from above to. Without this return, the
  // negative count would turn into a huge memset size.
  if (from >= to) return;
  // Types without a constructor start as zero bytes.
  if (!type->ctor) {
    std::memset(element(type, first, from), 0,
                static_cast<std::size_t>(to - from) * static_cast<std::size_t>(type->element_len));
    return;
  }
  for (std::int32_t i = from; i < to; ++i) type->ctor(element(type, first, i));
}

// The destination must be raw memory: nothing already there is destroyed. It must not overlap the
// source, because memcpy is used for types without a copy function.
void copy_range(const TypeTable* type, void* dst, const void* src, std::int32_t count) {
  if (count <= 0) return;
  if (!type->copy) {
    std::memcpy(dst, src, static_cast<std::size_t>(count) * static_cast<std::size_t>(type->element_len));
    return;
  }
  for (std::int32_t i = 0; i < count; ++i)
    type->copy(element(type, dst, i), element(type, const_cast<void*>(src), i));
}

// Tests against the whole capacity, not just the length. The addresses are compared as integers
// because p may belong to an unrelated block.
bool inside_block(const void* vec, const void* p) {
  auto first = reinterpret_cast<std::uintptr_t>(vec);
  auto q = reinterpret_cast<std::uintptr_t>(p);
  const ArrayHeader* h = header(vec);
  return q >= first && q - first < static_cast<std::uintptr_t>(h->alloc) * static_cast<std::uintptr_t>(h->type->element_len);
}

// Small elements use the buffer inside the object, larger ones the heap. A failed allocation
// leaves data_ null, which array_insert checks before writing.
ElementSnapshot::ElementSnapshot(std::int32_t size) {
  if (size > static_cast<std::int32_t>(sizeof local_)) {
    heap_ = std::malloc(static_cast<std::size_t>(size));
    data_ = heap_;
  } else {
    data_ = local_;
  }
}

// Frees the buffer only. The bytes are a shallow copy of an element the array still owns, so no
// destructor may run on them.
ElementSnapshot::~ElementSnapshot() { std::free(heap_); }

}  // namespace array_private

// vec must be null or a live array, since any old contents are freed. The arguments are checked
// before that, so a refused call leaves the old array alone. reserve is room on top of length.
void array_new(array_t& vec, std::int32_t length, std::int32_t reserve, const TypeTable* type) {
  if (length < 0) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_new: invalid length %d", length);
    return;
  }
  if (reserve < 0) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_new: invalid reserve %d", reserve);
    return;
  }
  if (!type || type->element_len <= 0) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_new: invalid element_len %d",
                        type ? type->element_len : 0);
    return;
  }
  array_free(vec);
  // Wraps like the 32-bit sum it is; mem_alloc then refuses alloc < length.
  std::int32_t alloc = wrapping_add(length, reserve);
  vec = mem_alloc(type, length, alloc);
  if (vec) construct_range(type, vec, 0, length);
}

// Destroys the elements while the block still exists, then clears the handle, so a second call
// does nothing.
void array_free(array_t& vec) {
  if (!vec) return;
  ArrayHeader* h = header(vec);
  destroy_range(h->type, vec, 0, length_of(h));
  std::free(h);
  vec = nullptr;
}

void* array_index(const void* vec, std::int32_t index) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_index: array uninitialised");
    return nullptr;
  }
  const ArrayHeader* h = header(vec);
  std::int32_t len = length_of(h);
  // Only 0 to length - 1 is valid; reserved room beyond the length cannot be reached this way.
  if (index < 0 || index >= len) {
    debug_at_errlvl(ErrorLevel::BugScreen,
                    format_text("array_index: out of bounds array access, index %d in length %d array of %s",
                                index, len, h->type->name));
    return nullptr;
  }
  return element(h->type, const_cast<void*>(vec), index);
}

// Marks the array as one whose block may be taken. A later array_assign or array_extend from it
// then empties the source handle.
void* array_temp(void* vec) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_temp: array uninitialised");
    return vec;
  }
  header(vec)->len |= kTempFlag;
  return vec;
}

bool array_is_temp(const void* vec) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_is_temp: array uninitialised");
    return false;
  }
  return (header(vec)->len & kTempFlag) != 0;
}

void* array_append(array_t& vec, const void* elem) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_append: array uninitialised");
    return nullptr;
  }
  ArrayHeader* h = header(vec);
  const TypeTable* type = h->type;
  std::int32_t len = length_of(h);
  // Matches the rule in mem_resize for a new length of len + 1: the quick path runs only if the
  // capacity would stay. With capacity 100, length 23 stays here, while 22 goes on to shrink.
  if (len < h->alloc && !(len + 2 < h->alloc / 4)) {
    // Room left and no shrink due: the block stays where it is.
    ++h->len;
    copy_range(type, element(type, vec, len), elem, 1);
    return vec;
  }
  // The element may be one of our own; find it again after the block moves.
  std::ptrdiff_t own_offset = -1;
  // The offset must be taken before the resize, while both pointers are still valid; -1 means the
  // element lies elsewhere.
  if (inside_block(vec, elem)) own_offset = static_cast<const char*>(elem) - static_cast<char*>(vec);
  if (!mem_resize(vec, len + 1)) return vec;
  if (own_offset >= 0) elem = static_cast<char*>(vec) + own_offset;
  copy_range(type, element(type, vec, len), elem, 1);
  return vec;
}

// position may equal the length, which appends.
void* array_insert(array_t& vec, std::int32_t position, const void* elem) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_insert: array uninitialised");
    return nullptr;
  }
  const TypeTable* type = header(vec)->type;
  std::int32_t len = length_of(header(vec));
  if (position < 0 || position > len) {
    debug_at_errlvl(ErrorLevel::BugScreen,
                    format_text("array_insert: tried to insert at position %d of array of length %d", position, len));
    return vec;
  }
  // Our own element would move under the shift below: take its bytes first.
  ElementSnapshot snapshot(type->element_len);
  if (inside_block(vec, elem)) {
    if (!snapshot.data()) {
      debug_at_errlvl(ErrorLevel::FatalError, "out of memory");
      return vec;
    }
    std::memcpy(snapshot.data(), elem, static_cast<std::size_t>(type->element_len));
    elem = snapshot.data();
  }
  if (!mem_resize(vec, len + 1)) return vec;
  // Shifts the tail by one; the ranges overlap, so memmove is needed. Inserting at 2 in length 5
  // moves elements 2 to 4 to places 3 to 5. The bytes left at position belong to the moved
  // element, so the new one is copied over them without destroying anything.
  std::memmove(element(type, vec, position + 1), element(type, vec, position),
               static_cast<std::size_t>(len - position) * static_cast<std::size_t>(type->element_len));
  copy_range(type, element(type, vec, position), elem, 1);
  return vec;
}

void* array_extend(array_t& dest, array_t& src) {
  if (!src) return dest;
  if (!dest) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_extend: array uninitialised");
    return dest;
  }
  // A temporary source is used up: its elements move over and its handle becomes null.
  if (header(src)->len & kTempFlag) return array_extend_d(dest, src);
  const TypeTable* type = header(dest)->type;
  if (header(src)->type != type) {
    // A byte copy across element sizes would read or write past the blocks.
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__,
                        "array_extend: these arrays have different types! %s and %s", type->name,
                        header(src)->type->name);
    return dest;
  }
  bool self = dest == src;
  std::int32_t dlen = length_of(header(dest));
  std::int32_t slen = length_of(header(src));
  if (!mem_resize(dest, static_cast<std::int64_t>(dlen) + slen)) return dest;
  // When an array is extended by itself, the resize may have moved the block, so the source must
  // follow. slen was read beforehand, so only the original elements are doubled.
  if (self) src = dest;
  copy_range(type, element(type, dest, dlen), src, slen);
  return dest;
}

// Moves the elements of src to the end of dest instead of copying them. On each refusal src stays
// intact and still belongs to the caller.
void* array_extend_d(array_t& dest, array_t& src) {
  if (!src) return dest;
  if (!dest) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_extend_d: dest array not initialised");
    return dest;
  }
  if (dest == src) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__,
                        "array_extend_d: trying to destructively extend array onto itself!");
    return dest;
  }
  const TypeTable* type = header(dest)->type;
  if (header(src)->type != type) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__,
                        "array_extend_d: these arrays have different types! %s and %s", type->name,
                        header(src)->type->name);
    return dest;
  }
  std::int32_t dlen = length_of(header(dest));
  std::int32_t slen = length_of(header(src));
  if (!mem_resize(dest, static_cast<std::int64_t>(dlen) + slen)) return dest;
  // The bytes now belong to dest, so only the source block is freed; running destructors would
  // release what dest still uses.
  std::memcpy(element(type, dest, dlen), src,
              static_cast<std::size_t>(slen) * static_cast<std::size_t>(type->element_len));
  std::free(header(src));
  src = nullptr;
  return dest;
}

void array_assign(array_t& dest, array_t& src) {
  // Assigning a vector to itself keeps it: freeing dest first would lose it.
  if (dest && dest == src) return;
  // dest is emptied before src is examined, so a null src leaves dest null.
  array_free(dest);
  if (!src) {
    debug_at_errlvl(ErrorLevel::BugLine, "array_assign: NULL src");
    return;
  }
  ArrayHeader* sh = header(src);
  if (sh->len & kTempFlag) {
    // The block changes owner without a copy. The flag is cleared, or the next use of dest as a
    // source would empty it.
    sh->len &= ~kTempFlag;
    dest = src;
    src = nullptr;
    return;
  }
  std::int32_t len = length_of(sh);
  // The copy gets a capacity equal to its length, without the source's spare room. If allocation
  // fails, dest stays null.
  dest = mem_alloc(sh->type, len, len);
  if (dest) copy_range(sh->type, dest, src, len);
}

// Takes over the block of src whether or not it is marked temporary, spare room included, and
// leaves src null.
void array_assign_d(array_t& dest, array_t& src) {
  if (dest && dest == src) return;
  array_free(dest);
  if (!src) {
    debug_at_errlvl(ErrorLevel::BugLine, "array_assign: NULL src");
    return;
  }
  header(src)->len &= ~kTempFlag;
  dest = src;
  src = nullptr;
}

void array_resize(array_t& vec, std::int32_t new_length) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_resize: array uninitialised");
    return;
  }
  if (new_length < 0) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_resize: invalid length %d", new_length);
    return;
  }
  const TypeTable* type = header(vec)->type;
  std::int32_t old_length = length_of(header(vec));
  // The dropped elements must be destroyed before the resize, which may give their memory back.
  if (new_length < old_length) destroy_range(type, vec, new_length, old_length);
  if (!mem_resize(vec, new_length)) return;
  // Fills in only when growing; after a shrink the range is empty.
  construct_range(type, vec, old_length, new_length);
}

// Returns the first added element. With amount 0 that address is one past the last element and
// must not be read.
void* array_expand(array_t& vec, std::int32_t amount) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_resize: array uninitialised");
    return nullptr;
  }
  if (amount < 0) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__,
                        "array_expand: invalid amount %d. Use array_shrink instead", amount);
    return nullptr;
  }
  std::int32_t old_length = length_of(header(vec));
  std::int32_t new_length = wrapping_add(old_length, amount);
  array_resize(vec, new_length);
  // array_resize returns nothing, so the length shows whether it worked. A sum that wraps negative
  // is refused there and ends here as null.
  if (length_of(header(vec)) != new_length) return nullptr;
  return element(header(vec)->type, vec, old_length);
}

void array_shrink(array_t& vec, std::int32_t amount) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_resize: array uninitialised");
    return;
  }
  // Negated in 64 bits, since the lowest 32-bit number has no positive counterpart. Taking 5 from
  // length 3 asks for -2, which array_resize refuses, leaving the array as it was.
  array_resize(vec, wrapping_add(length_of(header(vec)), -static_cast<std::int64_t>(amount)));
}

// Removes from up to but not including to. Deleting [1, 3) from length 6 destroys elements 1 and
// 2, moves 3 to 5 down to 1 to 3 and leaves length 4.
void* array_delete_slice(array_t& vec, std::int32_t from, std::int32_t to) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_delete_slice: array uninitialised");
    return vec;
  }
  const TypeTable* type = header(vec)->type;
  std::int32_t len = length_of(header(vec));
  if (from < 0 || to < 0 || to > len || from > to) {
    debug_at_errlvl(ErrorLevel::BugScreen,
                    format_text("array_delete_slice: invalid slice [%d, %d) of array of length %d", from, to, len));
    return vec;
  }
  if (from == to) return vec;
  destroy_range(type, vec, from, to);
  std::memmove(element(type, vec, from), element(type, vec, to),
               static_cast<std::size_t>(len - to) * static_cast<std::size_t>(type->element_len));
  // The result can be ignored: a smaller length needs no new memory, and a block that fails to
  // shrink is kept.
  mem_resize(vec, len - (to - from));
  return vec;
}

std::int32_t array_find(const void* vec, const void* elem) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_find: array uninitialised");
    return -1;
  }
  const TypeTable* type = header(vec)->type;
  if (!type->inequal && !type->compare) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_find: no comparison function for %s",
                        type->name);
    return -1;
  }
  std::int32_t len = length_of(header(vec));
  void* first = const_cast<void*>(vec);
  for (std::int32_t i = 0; i < len; ++i) {
    const void* e = element(type, first, i);
    // inequal is preferred over compare when a type has both. The first match wins.
    bool differs = type->inequal ? type->inequal(e, elem) : type->compare(e, elem) != 0;
    if (!differs) return i;
  }
  return -1;
}

// elem may lie inside the array, as it is not read again after the search. Returns the index the
// element had, or -1.
std::int32_t array_remove(array_t& vec, const void* elem) {
  std::int32_t i = array_find(vec, elem);
  if (i >= 0) array_delete_slice(vec, i, i + 1);
  return i;
}

bool array_equal(const void* a, const void* b) {
  if (!a || !b) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_equal: array uninitialised");
    return false;
  }
  const ArrayHeader* ha = header(a);
  const ArrayHeader* hb = header(b);
  std::int32_t len = length_of(ha);
  // Types count as the same only if they share one TypeTable; equal contents under different
  // tables compare unequal.
  if (len != length_of(hb) || ha->type != hb->type) return false;
  const TypeTable* type = ha->type;
  // Without a comparison function the raw bytes decide, including any padding inside the elements.
  if (!type->inequal && !type->compare)
    return std::memcmp(a, b, static_cast<std::size_t>(len) * static_cast<std::size_t>(type->element_len)) == 0;
  void* fa = const_cast<void*>(a);
  void* fb = const_cast<void*>(b);
  for (std::int32_t i = 0; i < len; ++i) {
    const void* ea = element(type, fa, i);
    const void* eb = element(type, fb, i);
    bool differs = type->inequal ? type->inequal(ea, eb) : type->compare(ea, eb) != 0;
    if (differs) return false;
  }
  return true;
}

// Takes pointers to handles, not handles, as needed when the elements being compared are arrays
// themselves.
bool array_inequal(const void* a, const void* b) {
  return !array_equal(*static_cast<const array_t*>(a), *static_cast<const array_t*>(b));
}

void* array_sort(void* vec, ArrayCompare cmp) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_sort: array uninitialised");
    return vec;
  }
  const TypeTable* type = header(vec)->type;
  // A comparison passed in takes precedence over the type's own.
  if (!cmp) cmp = type->compare;
  if (!cmp) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_sort: no comparison function for %s",
                        type->name);
    return vec;
  }
  // Sorts in place by moving bytes, so the handle stays valid. qsort does not promise to keep the
  // order of equal elements.
  std::qsort(vec, static_cast<std::size_t>(length_of(header(vec))), static_cast<std::size_t>(type->element_len), cmp);
  return vec;
}

void* array_reverse(array_t& vec) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_reverse: array uninitialised");
    return vec;
  }
  const TypeTable* type = header(vec)->type;
  std::int32_t len = length_of(header(vec));
  // Built in a fresh block of exact size, so spare room and the temp flag are not carried over. If
  // allocation fails, the original is returned unchanged.
  void* reversed = mem_alloc(type, len, len);
  if (!reversed) return vec;
  auto size = static_cast<std::size_t>(type->element_len);
  for (std::int32_t i = 0; i < len; ++i)
    std::memcpy(element(type, reversed, i), element(type, vec, len - 1 - i), size);
  // The elements live on in the new block, so the old one is freed without destroying them. Other
  // copies of the old handle are invalid from here.
  std::free(header(vec));
  vec = reversed;
  return vec;
}
