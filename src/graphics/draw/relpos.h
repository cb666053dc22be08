// Relative positions: a coordinate may carry an alignment code packed into
// the integer itself, v = offset + 10100000 * (9 * keep + 3 * align + anchor)
// with offset in -50000..50000. Plain coordinates (-50000..50000) are the
// same number with every code 0.
#pragma once

#include <cstdint>

#include "core/xypair.h"

constexpr std::int32_t RELPOS_UNIT = 10100000;

struct RelPosParts {
  std::int32_t offset;
  std::int32_t align;   // point of the extent: 0 left/top, 1 centre, 2 right/bottom
  std::int32_t anchor;  // point of the object placed there, the same way
  std::int32_t keep;    // 0 free, 1 kept inside (near edge wins), 2 kept inside (far edge wins)
};

RelPosParts decode_relative_pos(std::int32_t v);
// The pixel coordinate of an object of the given size inside an extent that
// runs from 0 to extent.
std::int32_t relative_pos(std::int32_t v, std::int32_t extent, std::int32_t size);
XYPair relative_pos_xy(XYPair position, XYPair extent, XYPair size);
