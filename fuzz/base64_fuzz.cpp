// base64 on arbitrary bytes: the text must be 4 characters for every 3
// bytes begun, of the standard alphabet with "=" only as the padding the
// last group needs, zero-terminated, and decode (here, independently) to
// the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base64.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char* text = nullptr;
  std::size_t length = base64_encode_alloc(data, size, &text);
  check(text != nullptr);
  check(length == (size + 2) / 3 * 4 && std::strlen(text) == length);
  std::size_t padding = (3 - size % 3) % 3;
  std::vector<std::uint8_t> back;
  for (std::size_t g = 0; g < length; g += 4) {
    std::uint32_t v = 0;
    int pads = 0;
    for (std::size_t k = 0; k < 4; k++) {
      char c = text[g + k];
      if (c == '=') {
        pads++;
        v <<= 6;
        continue;
      }
      int s = sextet(c);
      check(s >= 0 && pads == 0);
      v = v << 6 | std::uint32_t(s);
    }
    check(pads == (g + 4 == length ? int(padding) : 0));
    // The bits padding drops must be 0: the text is the one encoding.
    check((v & ((1u << (8 * pads)) - 1)) == 0);
    for (int k = 0; k < 3 - pads; k++) back.push_back(std::uint8_t(v >> (16 - 8 * k)));
  }
  check(back.size() == size && (size == 0 || std::memcmp(back.data(), data, size) == 0));
  std::free(text);
  return 0;
}
