// Rotation by any angle and zoom by independent horizontal and vertical
// factors of a Surface into a new one; 32-bit Surfaces can be sampled
// smoothly (bilinear), 8-bit ones always by nearest pixel. Negative zoom
// factors mirror that axis. Also turns by quarter turns.
#pragma once

#include <cstdint>

#include "core/xypair.h"

struct Surface;

// angle in degrees, counter-clockwise on screen. A new Surface of the
// source's format (usage 2), 0 wherever no source pixel lands; 8-bit masks
// are not carried over. Null for a null source or when the result can't be
// made. smooth not 0 interpolates (32-bit only).
Surface* rotozoom_surface(Surface* src, double angle, double zoomx, double zoomy, std::int32_t smooth);
// The size rotozoom_surface gives for these parameters.
XYPair rotozoom_size(std::int32_t width, std::int32_t height, double angle, double zoomx, double zoomy);
// A copy turned clockwise by turns quarter turns (any integer).
Surface* rotateSurface90Degrees(Surface* src, std::int32_t turns);
