// What a record file's reader keeps while scopes of its own hold it: the
// reader's module owns one HeldRead and counts its scopes in it. The
// scopes nest; the last to end lets the data go, and so does a write to
// the file, so that what was written is read again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

template <class Data>
class HeldRead {
 public:
  void enter() { ++depth_; }
  void leave() {
    if (--depth_ == 0) let_go();
  }
  bool held() const { return depth_ > 0; }
  // The data of the file at path: read() once while held, again when the
  // path changes (another game's file).
  template <class Read>
  Data& of(const std::string& path, Read&& read) {
    if (!data_ || path_ != path) {
      data_.reset();
      data_.emplace(std::forward<Read>(read)());
      path_ = path;
    }
    return *data_;
  }
  void let_go() {
    data_.reset();
    path_.clear();
  }

 private:
  std::int32_t depth_ = 0;
  std::string path_;
  std::optional<Data> data_;
};
