// gzip streams on arbitrary bytes. Taken as a stream, the input either
// fails with no buffer handed out, or gives bytes whose CRC-32 (computed
// here, bit by bit) is the one its trailer holds and which compress and
// decompress back to themselves. Taken as plain bytes, it must compress
// to a stream that decompresses to it, with either window.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/gzip.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::uint32_t crc32(const unsigned char* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; i++) {
    crc ^= p[i];
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Compresses n bytes and checks that they come back; the stream's length.
std::size_t round_trip(const unsigned char* bytes, std::size_t n, bool large_window) {
  unsigned char* gz = nullptr;
  std::size_t gz_len = 0;
  check(gzip_compress(bytes, n, &gz, &gz_len, large_window) == 0 && gz && gz_len >= 18);
  unsigned char* back = nullptr;
  std::size_t back_len = 1;
  check(gzip_decompress(gz, gz_len, &back, &back_len) == 0 && back);
  check(back_len == n && (n == 0 || std::memcmp(back, bytes, n) == 0));
  std::free(back);
  std::free(gz);
  return gz_len;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unsigned char* out = reinterpret_cast<unsigned char*>(1);
  std::size_t out_len = 1;
  int code = gzip_decompress(data, size, &out, &out_len);
  if (code != 0) {
    check(out == nullptr && out_len == 0);
    check(gzip_error_text(code) != nullptr);
  } else {
    check(out != nullptr && size >= 18);
    const unsigned char* t = data + size - 8;
    std::uint32_t stored = std::uint32_t(t[0]) | std::uint32_t(t[1]) << 8 | std::uint32_t(t[2]) << 16 |
                           std::uint32_t(t[3]) << 24;
    check(crc32(out, out_len) == stored);
    round_trip(out, out_len, true);
    std::free(out);
  }
  round_trip(data, size, size > 0 && (data[0] & 1));
  return 0;
}
