/*
 * Packs bytes into a gzip stream and unpacks them again, wholly in memory. LodePNG does the
 * deflating, inflating and CRC-32, while the code here writes or parses the header and the 8-byte
 * trailer around the deflate data. Both directions clear the outputs before working and set them
 * only on success, to a malloc'd buffer that the caller must free. A result is 0, a GZIP_ code or
 * a LodePNG error number, and gzip_error_text gives the text for them.
 */
#include "core/gzip.h"

#include <lodepng.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Magic, deflate, no flags, no time stamp, maximum compression, unknown system.
constexpr unsigned char kHeader[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 0xFF};
// Bit 0x01 is in none of these masks, so a stream that sets it is accepted and the bit ignored.
constexpr unsigned char FLAG_HCRC = 0x02, FLAG_EXTRA = 0x04, FLAG_NAME = 0x08, FLAG_COMMENT = 0x10,
                        FLAGS_RESERVED = 0xE0;
// LodePNG's own code for a failed allocation, so that its text applies.
constexpr int kOutOfMemory = 83;

// Low byte first: 0x12345678 is stored as 78 56 34 12.
void put_le32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t get_le32(const unsigned char* p) {
  // Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The position after the zero byte that ends a text starting at pos, or 0
// when the text runs to the end of the input.
std::size_t skip_text(const unsigned char* p, std::size_t n, std::size_t pos) {
  // pos may already lie past the end, as the extra field's length comes from the input, and n -
  // pos would then wrap to a huge count.
  if (pos >= n) return 0;
  const void* zero = std::memchr(p + pos, 0, n - pos);
  return zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - p) + 1 : 0;
}

}  // namespace

int gzip_compress(const void* bytes, std::size_t n, unsigned char** out, std::size_t* outlen,
                  bool large_window) {
  if (out) *out = nullptr;
  if (!outlen) return GZIP_BAD_PARAMETER;
  *outlen = 0;
  // An empty input may come without storage (an empty vector's data()).
  if ((!bytes && n > 0) || !out) return GZIP_BAD_PARAMETER;
  static const unsigned char nothing = 0;
  // Gives LodePNG a real address even when there are no bytes to read.
  const auto* in = bytes ? static_cast<const unsigned char*>(bytes) : &nothing;

  LodePNGCompressSettings settings;
  lodepng_compress_settings_init(&settings);
  settings.windowsize = large_window ? 32768 : 16384;
  unsigned char* deflated = nullptr;
  std::size_t deflated_len = 0;
  unsigned error = lodepng_deflate(&deflated, &deflated_len, in, n, &settings);
  if (error) {
    std::free(deflated);
    return static_cast<int>(error);
  }
  // Header, data, then CRC and length of 4 bytes each. With 100 deflated bytes the total is 118,
  // the CRC starts at 110 and the length at 114.
  std::size_t total = sizeof kHeader + deflated_len + 8;
  auto* stream = static_cast<unsigned char*>(std::malloc(total));
  if (!stream) {
    std::free(deflated);
    return kOutOfMemory;
  }
  std::memcpy(stream, kHeader, sizeof kHeader);
  if (deflated_len) std::memcpy(stream + sizeof kHeader, deflated, deflated_len);
  std::free(deflated);
  put_le32(stream + total - 8, lodepng_crc32(in, n));
  // The format keeps the length modulo 2^32, so the cast drops the higher bits of a larger input.
  put_le32(stream + total - 4, static_cast<std::uint32_t>(n));
  *out = stream;
  *outlen = total;
  return 0;
}

int gzip_decompress(const void* gz, std::size_t n, unsigned char** out, std::size_t* outlen) {
  if (out) *out = nullptr;
  if (!outlen) return GZIP_BAD_PARAMETER;
  *outlen = 0;
  if (!gz || !out) return GZIP_BAD_PARAMETER;
  const auto* p = static_cast<const unsigned char*>(gz);
  // A 10-byte header and an 8-byte trailer need at least 18 bytes. This also covers the reads of
  // p[10] and p[11] and the n - 8 below.
  if (n <= 17 || p[0] != 0x1F || p[1] != 0x8B) return GZIP_CORRUPT;
  unsigned char flags = p[3];
  if (p[2] != 8 || (flags & FLAGS_RESERVED)) return GZIP_UNSUPPORTED;

  std::size_t pos = 10;
  // The optional fields must be skipped in this order, as they follow one another in the stream.
  // Length bytes 4 and 1 mean 4 + 256 = 260, so pos becomes 10 + 2 + 260 = 272.
  if (flags & FLAG_EXTRA) pos += 2 + (p[10] | p[11] << 8);
  if (flags & FLAG_NAME) {
    pos = skip_text(p, n, pos);
    if (!pos) return GZIP_CORRUPT;
  }
  if (flags & FLAG_COMMENT) {
    pos = skip_text(p, n, pos);
    if (!pos) return GZIP_CORRUPT;
  }
  // The header CRC is skipped, not checked.
  if (flags & FLAG_HCRC) pos += 2;
  std::size_t trailer = n - 8;
  // Catches header fields that run into the trailer; without it trailer - pos would wrap around.
  if (pos > trailer) return GZIP_CORRUPT;

  LodePNGDecompressSettings settings;
  lodepng_decompress_settings_init(&settings);
  unsigned char* data = nullptr;
  std::size_t len = 0;
  unsigned error = lodepng_inflate(&data, &len, p + pos, trailer - pos, &settings);
  if (error) {
    std::free(data);
    return static_cast<int>(error);
  }
  // An empty result may have no buffer, so p stands in as the address; with len 0 nothing is read
  // from it.
  if (lodepng_crc32(data ? data : p, len) != get_le32(p + trailer)) {
    std::free(data);
    return GZIP_CORRUPT;
  }
  if (!data) {
    // An empty result still comes in a buffer of its own.
    data = static_cast<unsigned char*>(std::malloc(1));
    if (!data) return kOutOfMemory;
  }
  *out = data;
  *outlen = len;
  return 0;
}

const char* gzip_error_text(int code) {
  switch (code) {
    case GZIP_UNSUPPORTED: return "unsupport compression or flags";
    case GZIP_CORRUPT: return ".gz corrupt/too short";
    case GZIP_BAD_PARAMETER: return "bad function parameter";
    // Takes LodePNG's own numbers, kOutOfMemory among them.
    default: return lodepng_error_text(static_cast<unsigned>(code));
  }
}
