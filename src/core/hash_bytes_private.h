// hash_bytes, kept here until the digests module provides it: the same
// 32-bit hash, for the vector element types and the hash table only.
#pragma once

#include <bit>
#include <cstdint>

// The input is read in little-endian 32-bit groups, so the hash does not
// depend on the machine's byte order.
static inline std::uint32_t hash_bytes(const void* data, std::int32_t length) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::uint32_t h = 0xBAAD1DEAu;
  auto step = [&h](std::uint32_t w) {
    h += w;
    h *= 31u;
    h ^= std::rotr(h, 13);
  };
  std::int32_t groups = length > 0 ? length / 4 : 0;
  for (std::int32_t i = 0; i < groups; ++i, p += 4)
    step(p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24);
  std::int32_t rest = length > 0 ? length % 4 : 0;
  if (rest) {
    std::uint32_t r = 0;
    for (std::int32_t i = 0; i < rest; ++i) r |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    step(r);
  }
  h += std::rotl(h, 2);
  h ^= std::rotr(h, 5);
  h += std::rotl(h, 16);
  return h;
}
