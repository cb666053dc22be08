/*
 * Encodes a byte block as padded base64 text in one buffer whose size is worked out beforehand,
 * turning three bytes at a time into four characters and handling the one or two left-over bytes
 * last.
 */
#include "core/base64.h"

#include <cstdint>
#include <cstdlib>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::size_t base64_encode_alloc(const void* bytes, std::size_t n, char** out) {
  if (!out) return 0;
  *out = nullptr;
  std::size_t groups = n / 3 + (n % 3 != 0);
  // Keeps 4 * groups + 1, terminator included, from wrapping round std::size_t.
  if (groups > (SIZE_MAX - 1) / 4) return 0;
  std::size_t length = 4 * groups;
  char* text = static_cast<char*>(std::malloc(length + 1));
  if (!text) return length + 1;
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  char* o = text;
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    std::uint32_t v = static_cast<std::uint32_t>(p[i]) << 16 | p[i + 1] << 8 | p[i + 2];
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  // One byte over: 0x4D becomes v = 0x4D0000, whose top two 6-bit values, 19 and 16, give "TQ==".
  if (n - i == 1) {
    std::uint32_t v = static_cast<std::uint32_t>(p[i]) << 16;
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (n - i == 2) {
    std::uint32_t v = static_cast<std::uint32_t>(p[i]) << 16 | p[i + 1] << 8;
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = '=';
  }
  *o = '\0';
  *out = text;
  return length;
}
