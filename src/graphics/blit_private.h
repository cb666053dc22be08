// Pieces shared by the blitting and frame-drawing files.
#pragma once

#include <cstdint>

struct Frame;

// The 8-bit pixels of an image Frame or of a Frame's 8-bit Surface.
struct Picture8 {
  std::uint8_t* pixels;
  std::uint8_t* mask;  // null: the pixels are their own mask
  std::int32_t pitch, w, h;
};

// False for a 32-bit Frame or one without pixels.
bool picture8_of(Frame* f, Picture8& out);
bool is_32bit_frame(const Frame* f);
// opacity * 256 truncated, kept to the 0..256 that the blend formulas are
// made for.
int alpha_weight(double opacity);
