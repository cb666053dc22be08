// The binary min-heap kept in a vector: for every i > 0,
// cmp(element (i - 1) / 2, element i) <= 0.
#include <cstring>

#include "core/array.h"
#include "core/array_private.h"
#include "core/messages.h"

using namespace array_private;

namespace {
void* at(const TypeTable* type, void* first, std::int64_t index) {
  return static_cast<char*>(first) + index * type->element_len;
}
}  // namespace

// Opens one slot at the end and lets that hole climb until its parent is no larger than elem.
// Returns the index where elem lands, or -1 if nothing was added.
std::int32_t array_heappush(array_t& vec, const void* elem, ArrayCompare cmp) {
  if (!vec) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_heappush: array uninitialised");
    return -1;
  }
  const TypeTable* type = header(vec)->type;
  if (!cmp) cmp = type->compare;
  if (!cmp) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__,
                        "array_heappush: no comparison function defined for %s", type->name);
    return -1;
  }
  auto size = static_cast<std::size_t>(type->element_len);
  // A value from our own block would be overwritten by the climb.
  ElementSnapshot snapshot(type->element_len);
  // Growing may also move the block and leave elem pointing at its old place.
  if (inside_block(vec, elem)) {
    if (!snapshot.data()) {
      debug_at_errlvl(ErrorLevel::FatalError, "out of memory");
      return -1;
    }
    std::memcpy(snapshot.data(), elem, size);
    elem = snapshot.data();
  }
  std::int32_t pos = length_of(header(vec));
  if (!mem_resize(vec, static_cast<std::int64_t>(pos) + 1)) return -1;
  // Pushing 1 onto [2, 5, 3] starts at slot 3: 5 drops from slot 1 to 3, 2 from slot 0 to 1, and 1
  // lands in slot 0.
  while (pos > 0) {
    std::int32_t parent = (pos - 1) / 2;
    if (cmp(element(type, vec, parent), elem) <= 0) break;
    std::memcpy(element(type, vec, pos), element(type, vec, parent), size);
    pos = parent;
  }
  // The hole's bytes are unset or already live one level down, so elem is copied in as into a
  // fresh slot, with no dtor first.
  copy_range(type, element(type, vec, pos), elem, 1);
  return pos;
}

void array_heappop(array_t& vec, ArrayCompare cmp) {
  if (!vec || length_of(header(vec)) == 0) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__, "array_heappop: pop from empty queue");
    return;
  }
  const TypeTable* type = header(vec)->type;
  if (!cmp) cmp = type->compare;
  if (!cmp) {
    report_source_error(ErrorLevel::FatalBug, __FILE_NAME__, __LINE__,
                        "array_heappop: no comparison function defined for %s", type->name);
    return;
  }
  auto size = static_cast<std::size_t>(type->element_len);
  destroy_range(type, vec, 0, 1);
  std::int32_t last = length_of(header(vec)) - 1;
  if (last > 0) {
    const void* moving = element(type, vec, last);
    std::int64_t pos = 0;
    // Held in 64 bits because 2 * child + 1 can pass 2^31 - 1 before the loop test rejects it.
    std::int64_t child = 1;
    // The hole left at slot 0 sinks along the smaller children: popping [1, 2, 3, 5] lifts 2 to
    // slot 0 and puts 5 in slot 1.
    while (child < last) {
      void* c = at(type, vec, child);
      if (child + 1 < last && cmp(at(type, vec, child + 1), c) <= 0) c = at(type, vec, ++child);
      if (cmp(moving, c) <= 0) break;
      std::memcpy(at(type, vec, pos), c, size);
      pos = child;
      child = 2 * child + 1;
    }
    std::memcpy(at(type, vec, pos), moving, size);
  }
  // The last element has been moved or, if it was the only one, destroyed, so no dtor runs for its
  // slot.
  mem_resize(vec, last);
}
