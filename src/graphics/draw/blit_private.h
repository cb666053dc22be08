// Pieces shared by the blitting and frame-drawing files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

struct Frame;

// The 8-bit pixels of an image Frame or of a Frame's 8-bit Surface.
struct Picture8 {
  std::uint8_t* pixels;
  std::uint8_t* mask;  // null: the pixels are their own mask
  std::int32_t pitch, w, h;
};

// An area of pixel memory: rows of `width` bytes, `pitch` bytes apart.
struct ByteRows {
  const std::uint8_t* first;
  std::ptrdiff_t pitch;
  std::int64_t width;
  std::int64_t rows;
};

// Whether the spans of two areas share memory (rows side by side in one
// picture count as sharing it).
bool rows_overlap(const ByteRows& a, const ByteRows& b);
// Whether a walk that reads `from` and writes `to` at the same place of
// each, rows top-down and each row left to right, can read a byte it has
// already written. Not when a source that starts at or after the
// destination has the same pitch: that walk stays ahead of its writes.
bool walk_reads_own_writes(const ByteRows& from, const ByteRows& to);

// The bytes of an area copied once into a buffer of its own (rows
// `width` apart), so that a picture drawn onto itself is drawn from its old
// pixels.
class AreaCopy {
 public:
  AreaCopy() = default;
  ~AreaCopy();
  AreaCopy(const AreaCopy&) = delete;
  AreaCopy& operator=(const AreaCopy&) = delete;
  // False when the buffer can't be had.
  bool take(const ByteRows& from);
  std::uint8_t* data() const { return data_; }

 private:
  std::uint8_t* data_ = nullptr;
};

// False for a 32-bit Frame or one without pixels.
bool picture8_of(Frame* f, Picture8& out);
bool is_32bit_frame(const Frame* f);
// opacity * 256 truncated, kept to the 0..256 that the blend formulas are
// made for.
inline int alpha_weight(double opacity) {
  double a = opacity * 256;
  if (!(a > 0)) return 0;
  return a >= 256 ? 256 : int(a);
}

// One channel of source s over destination d at weight a (0..256): mode 1
// adds, mode 2 multiplies, anything else mixes.
inline int blend_channel(int s, int d, int a, int mode) {
  switch (mode) {
    case 1:
      return std::min(255, d + ((s * a) >> 8));
    case 2:
      return std::min(255, (d * (256 - a) + ((s * d * a) >> 8)) >> 8);
    default:
      return (d * (256 - a) + s * a) >> 8;
  }
}
