// A growable array that keeps its first and last index (both inclusive)
// with its elements. By the program's convention bounds -1 to -1 stand for
// an empty list (the one element at index -1 is unused).
#pragma once

#include <cstdint>
#include <vector>

template <class T>
struct BoundedArray {
  std::int32_t first = 0;
  std::vector<T> items;  // items[0] is element first

  std::int32_t last() const { return first + static_cast<std::int32_t>(items.size()) - 1; }
  T& operator[](std::int32_t index) { return items[static_cast<std::size_t>(index - first)]; }
  const T& operator[](std::int32_t index) const { return items[static_cast<std::size_t>(index - first)]; }
  // New bounds; the contents are reset to default values.
  void redim(std::int32_t lo, std::int32_t hi) {
    first = lo;
    items.assign(hi >= lo ? static_cast<std::size_t>(hi - lo + 1) : 0, T{});
  }
};
