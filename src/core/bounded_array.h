// A growable array that keeps an inclusive first and last index with its
// elements. By the program's convention an array whose bounds are -1 to -1
// stands for an empty list; a default-made array has bounds 0 to -1 and
// really holds nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

template <class T>
class BoundedArray {
 public:
  BoundedArray() = default;
  // Elements first to last, value-initialised; last < first gives none.
  BoundedArray(int32_t first, int32_t last) { redim(first, last); }
  BoundedArray(int32_t first, std::initializer_list<T> items) : first_(first), items_(items) {}

  int32_t first() const { return first_; }
  int32_t last() const { return first_ + static_cast<int32_t>(items_.size()) - 1; }
  int32_t count() const { return static_cast<int32_t>(items_.size()); }
  bool holds(int64_t index) const { return index >= first_ && index <= last(); }

  // Absolute indexes, from first() to last(); the caller checks them.
  T& operator[](int32_t index) { return items_[static_cast<std::size_t>(index - first_)]; }
  const T& operator[](int32_t index) const { return items_[static_cast<std::size_t>(index - first_)]; }

  // New bounds; the contents are dropped.
  void redim(int32_t first, int32_t last) {
    first_ = first;
    items_.assign(last >= first ? static_cast<std::size_t>(last - first + 1) : 0, T{});
  }
  // New last index, keeping the first index and the contents that still fit.
  void redim_preserve(int32_t last) {
    items_.resize(last >= first_ ? static_cast<std::size_t>(last - first_ + 1) : 0);
  }
  void push_back(T value) { items_.push_back(std::move(value)); }

  std::vector<T>& items() { return items_; }
  const std::vector<T>& items() const { return items_; }

 private:
  int32_t first_ = 0;
  std::vector<T> items_;
};
