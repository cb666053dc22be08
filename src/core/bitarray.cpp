/*
 * Reads and changes single flags in a bounded array. Both readbit and setbit first have locate
 * turn the word and bit numbers into an element index; when that fails they report the numbers at
 * BugScreen level and return without touching an element.
 */
#include "core/bitarray.h"

#include <cstdio>

#include "core/messages.h"

namespace {

// The element index, or false when the address lies outside the array.
// A negative bit number has no place in any element.
bool locate(const BoundedArray<int32_t>& bits, int32_t wordnum, int32_t bitnum, int32_t& element) {
  if (bitnum < 0) return false;
  // Added in 64 bits, so a huge wordnum cannot overflow before holds checks it. Wordnum 2 with
  // bitnum 35 gives element 4.
  int64_t index = static_cast<int64_t>(wordnum) + bitnum / 16;
  if (!bits.holds(index)) return false;
  element = static_cast<int32_t>(index);
  return true;
}

}  // namespace

int32_t readbit(const BoundedArray<int32_t>& bits, int32_t wordnum, int32_t bitnum) {
  int32_t element = 0;
  if (!locate(bits, wordnum, bitnum, element)) {
    char text[128];
    std::snprintf(text, sizeof text, "readbit overflow: ub %d, wordnum %d, bitnum %d", bits.last(), wordnum,
                  bitnum);
    debug_at_errlvl(ErrorLevel::BugScreen, text);
    return 0;
  }
  return (static_cast<uint32_t>(bits[element]) >> (bitnum % 16)) & 1u;
}

bool readbit_bool(const BoundedArray<int32_t>& bits, int32_t wordnum, int32_t bitnum) {
  return readbit(bits, wordnum, bitnum) != 0;
}

void setbit(BoundedArray<int32_t>& bits, int32_t wordnum, int32_t bitnum, int32_t value) {
  int32_t element = 0;
  if (!locate(bits, wordnum, bitnum, element)) {
    char text[160];
    std::snprintf(text, sizeof text, "setbit overflow: ub %d, wordnum %d, bitnum %d, v %d", bits.last(), wordnum,
                  bitnum, value);
    debug_at_errlvl(ErrorLevel::BugScreen, text);
    return;
  }
  // locate has refused negative bit numbers, so the shift is 0 to 15: bitnum 35 gives mask 8.
  uint32_t mask = 1u << (bitnum % 16);
  uint32_t word = static_cast<uint32_t>(bits[element]);
  bits[element] = static_cast<int32_t>(value != 0 ? word | mask : word & ~mask);
}
