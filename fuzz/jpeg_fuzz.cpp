// The JPEG decoder on arbitrary bytes in memory, decoded in full and in
// header-only mode. A full decode that succeeds is valid and gives every
// pixel (all read, so a short buffer shows); the header-only reading of the
// same bytes then agrees on the size and the colour. Seeds: cjpeg files of
// a 13 by 7 picture (4:2:0, 4:2:2 optimised, 4:1:1, grey, restarts every
// block, one scan a component, progressive).
#include <cstdint>

#include "graphics/images/jpeg_decoder.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UjContext* uj = ujCreate();
  check(uj != nullptr);
  ujDecode(uj, data, size);
  const std::int32_t code = ujError();
  const std::uint8_t* px = ujGetImage(uj, nullptr);
  check((code == UJ_OK) == (px != nullptr));
  std::int32_t w = ujWidth(uj), h = ujHeight(uj);
  bool colour = ujIsColour(uj);
  if (px) {
    check(ujIsValid(uj) && w > 0 && h > 0);
    unsigned sum = 0;
    for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h) * (colour ? 3 : 1); i++) sum += px[i];
    check(sum != 0xFFFFFFFFu || w > 0);
  }
  UjContext* head = ujCreate();
  ujSetHeaderOnly(head);
  ujDecode(head, data, size);
  const std::int32_t head_code = ujError();
  check(ujGetImage(head, nullptr) == nullptr);
  if (code == UJ_OK) check(head_code == UJ_OK && ujIsValid(head));
  if (head_code == UJ_OK || head_code == UJ_UNSUPPORTED)
    check(ujWidth(head) == w && ujHeight(head) == h && ujIsColour(head) == colour);
  ujDestroy(head);
  ujDestroy(uj);
  return 0;
}
