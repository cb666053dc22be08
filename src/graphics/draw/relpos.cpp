#include "graphics/draw/relpos.h"

RelPosParts decode_relative_pos(std::int32_t v) {
  std::int64_t u = std::int64_t(v) + 50000;
  std::int64_t q = u / RELPOS_UNIT, r = u % RELPOS_UNIT;
  if (q < 0 || q > 26 || r < 0 || r > 100000) return {v, 0, 0, 0};
  return {std::int32_t(r - 50000), std::int32_t((q % 9) / 3), std::int32_t(q % 3), std::int32_t(q / 9)};
}

std::int32_t relative_pos(std::int32_t v, std::int32_t extent, std::int32_t size) {
  // Plain coordinates, the common case, skip the decoding's divisions.
  if (v >= -50000 && v <= 50000) return v;
  RelPosParts d = decode_relative_pos(v);
  // Plain coordinates may lie anywhere in the 32-bit range; sums are taken
  // wide and wrap back like the 32-bit arithmetic they stand for.
  std::int64_t p = d.offset;
  if (d.align == 1) p += extent / 2;
  if (d.align == 2) p += extent;
  if (d.anchor == 1) p -= size / 2;
  if (d.anchor == 2) p -= size;
  std::int64_t far = std::int64_t(extent) - size;
  if (d.keep == 2) {
    if (p < 0) p = 0;
    if (p > far) p = far;
  } else if (d.keep == 1) {
    if (p > far) p = far;
    if (p < 0) p = 0;
  }
  return std::int32_t(std::uint32_t(p));
}

XYPair relative_pos_xy(XYPair position, XYPair extent, XYPair size) {
  return {relative_pos(position.x, extent.x, size.x), relative_pos(position.y, extent.y, size.y)};
}
