// Pieces shared by the blitting and frame-drawing files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/draw/frame.h"
#include "graphics/draw/surface.h"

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
inline bool rows_overlap(const ByteRows& a, const ByteRows& b) {
  if (a.width <= 0 || a.rows <= 0 || b.width <= 0 || b.rows <= 0) return false;
  auto begin_a = reinterpret_cast<std::uintptr_t>(a.first), begin_b = reinterpret_cast<std::uintptr_t>(b.first);
  std::uintptr_t end_a = begin_a + std::uintptr_t(a.pitch) * std::uintptr_t(a.rows - 1) + std::uintptr_t(a.width);
  std::uintptr_t end_b = begin_b + std::uintptr_t(b.pitch) * std::uintptr_t(b.rows - 1) + std::uintptr_t(b.width);
  return begin_a < end_b && begin_b < end_a;
}
// Whether a walk that reads `from` and writes `to` at the same place of
// each, rows top-down and each row left to right, can read a byte it has
// already written. Not when a source that starts at or after the
// destination has the same pitch: that walk stays ahead of its writes.
inline bool walk_reads_own_writes(const ByteRows& from, const ByteRows& to) {
  return rows_overlap(from, to) && !(from.pitch == to.pitch && from.first >= to.first);
}

// The bytes of an area copied once into a buffer of its own (rows
// `width` apart), so that a picture drawn onto itself is drawn from its old
// pixels.
class AreaCopy {
 public:
  AreaCopy() = default;
  ~AreaCopy() {
    if (data_) std::free(data_);
  }
  AreaCopy(const AreaCopy&) = delete;
  AreaCopy& operator=(const AreaCopy&) = delete;
  // False when the buffer can't be had.
  bool take(const ByteRows& from);
  std::uint8_t* data() const { return data_; }

 private:
  std::uint8_t* data_ = nullptr;
};

// False for a 32-bit Frame or one without pixels.
inline bool picture8_of(Frame* f, Picture8& out) {
  if (!f) return false;
  if (Surface* s = f->surf) {
    if (s->format != SF_8bit) return false;
    out = Picture8{s->pixels, s->mask, s->pitch, s->width, s->height};
    return s->pixels != nullptr;
  }
  out = Picture8{f->image, f->mask, f->pitch, f->w, f->h};
  return f->image != nullptr;
}
// blitmvl's drawing, once the pictures are known to be 8-bit.
void blit_picture8(const Picture8& s, const Picture8& d, const Palette16* pal, std::int32_t srcoffset,
                   std::int32_t startx, std::int32_t starty, std::int32_t endx, std::int32_t endy, bool trans,
                   const DrawOptions& opts);
inline bool is_32bit_frame(const Frame* f) { return f && f->surf && f->surf->format != SF_8bit; }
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

// Vector blocks for the row loops. Loads and stores go through memcpy, so
// blocks may start anywhere. Blocks are passed by reference: the wider ones
// have no agreed way of being passed by value outside the AVX2 builds.
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Bytes32 = std::uint8_t __attribute__((vector_size(32)));
template <typename V>
[[gnu::always_inline]] inline void load_block(V& v, const void* p) {
  std::memcpy(&v, p, sizeof v);
}
template <typename V>
[[gnu::always_inline]] inline void store_block(void* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}
// The byte block half as wide.
template <typename V>
struct HalfOf;
template <>
struct HalfOf<Bytes32> {
  using type = Bytes16;
};
template <>
struct HalfOf<Bytes16> {
  using type = Bytes8;
};

// For each of `rows` rows of w >= n bytes, calls block(i) for the blocks
// of n bytes that cover the row, then next_row(). The last block ends at
// the row's end, so that it repeats part of the one before it when w is not
// a multiple of n. The shapes of narrow rows, the common ones, are looped
// over without a loop inside each row.
template <std::size_t n, typename Block, typename NextRow>
[[gnu::always_inline]] inline void blocks_of_rows(std::int32_t w, std::int32_t rows, Block block, NextRow next_row) {
  const std::int32_t last = w - std::int32_t(n);
  if (last == 0) {
    for (std::int32_t row = 0; row < rows; row++, next_row()) block(0);
  } else if (last <= std::int32_t(n)) {
    for (std::int32_t row = 0; row < rows; row++, next_row()) {
      block(0);
      block(last);
    }
  } else {
    for (std::int32_t row = 0; row < rows; row++, next_row()) {
      for (std::int32_t i = 0; i < last; i += std::int32_t(n)) block(i);
      block(last);
    }
  }
}

// A row routine comes in a build for every processor (16-byte blocks) and
// one for processors with AVX2 (32-byte blocks), chosen when the program
// is loaded. A body must be written with blocks of its build's width: GCC
// does comparisons of wider blocks a lane at a time. Both builds stay
// private to their file, because clang can't make the choice for a name
// that other files call. ThreadSanitizer's runtime is not up yet when the
// loader makes the choice, so its builds have the first one only. Clang
// calls the AVX2 build unused, since no call names it directly.
#ifdef MVL_NO_TARGET_CLONES
#define MVL_VECTOR_DEFAULT
#define MVL_VECTOR_AVX2(definition)
#else
#define MVL_VECTOR_DEFAULT __attribute__((target("default")))
#ifdef __clang__
#define MVL_VECTOR_AVX2(definition)                                                            \
  _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wunused-function\"") \
      __attribute__((target("avx2"))) definition _Pragma("clang diagnostic pop")
#else
#define MVL_VECTOR_AVX2(definition) __attribute__((target("avx2"))) definition
#endif
#endif
