// UTF-8 decoding on arbitrary bytes, up to the first 0 byte as the text
// routines read them. The verdict and the characters must be those of the
// well-formed byte sequences of the Unicode standard (its table of them,
// written out here); a valid text must decode to the same units as iconv
// gives and encode back to itself when nothing lies above U+FFFF. The
// routines that step without validating, and the Latin-1 and composing
// walks, must stay within their texts and buffers on any bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/encodings.h"
#include "core/messages.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void discard(void*, ErrorLevel, const std::string&) {}

struct Reference {
  int verdict = 0;  // as utf8_length gives it
  std::vector<std::uint32_t> chars;
  std::vector<std::size_t> starts;  // byte offset of each character
};

// The standard's table of well-formed sequences: the lead byte gives the
// length and the range of the second byte; later bytes are 80..BF.
Reference reference(const unsigned char* s) {
  Reference r;
  std::size_t i = 0;
  while (s[i]) {
    unsigned char b = s[i];
    int len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    std::uint32_t cp = 0;
    if (b < 0x80) len = 1, cp = b;
    else if (b >= 0xC2 && b <= 0xDF) len = 2, cp = b & 0x1F;
    else if (b == 0xE0) len = 3, lo = 0xA0, cp = 0;
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) len = 3, cp = b & 0x0F;
    else if (b == 0xED) len = 3, hi = 0x9F, cp = 0xD;
    else if (b == 0xF0) len = 4, lo = 0x90, cp = 0;
    else if (b >= 0xF1 && b <= 0xF3) len = 4, cp = b & 0x07;
    else if (b == 0xF4) len = 4, hi = 0x8F, cp = 4;
    if (len == 0) {
      r.verdict = -(int(r.chars.size()) + 2);
      return r;
    }
    for (int k = 1; k < len; k++) {
      unsigned char c = s[i + k];
      if (c == 0) {
        r.verdict = -1;
        return r;
      }
      bool in_range = k == 1 ? c >= lo && c <= hi : c >= 0x80 && c <= 0xBF;
      if (!in_range) {
        r.verdict = -(int(r.chars.size()) + 2);
        return r;
      }
      cp = cp << 6 | (c & 0x3F);
    }
    r.starts.push_back(i);
    r.chars.push_back(cp);
    i += std::size_t(len);
  }
  r.verdict = int(r.chars.size());
  return r;
}

std::size_t wide_length(const char16_t* w) {
  std::size_t n = 0;
  while (w[n]) n++;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (set_message_sink(discard, nullptr), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const char* text = bytes.c_str();
  const Reference want = reference(reinterpret_cast<const unsigned char*>(text));
  check(utf8_length(text) == want.verdict);

  int length = -7;
  char16_t* wide = utf8_decode(text, &length);
  bool bmp_only = std::all_of(want.chars.begin(), want.chars.end(), [](std::uint32_t c) { return c <= 0xFFFF; });
  if (want.verdict < 0) {
    check(wide == nullptr && length == 0);
  } else {
    check(wide != nullptr && length == want.verdict && wide[length] == 0);
    for (int i = 0; i < length; i++) check(wide[i] == (want.chars[i] > 0xFFFF ? u'?' : want.chars[i]));
    const std::size_t text_bytes = std::strlen(text);
    if (bmp_only) {
      check(ucs2_to_utf8(wide, length) == std::string_view(text, text_bytes));
      char16_t* by_iconv = multibyte_to_wide(text, CP_UTF8);
      check(by_iconv && wide_length(by_iconv) == std::size_t(length) &&
            std::memcmp(by_iconv, wide, sizeof(char16_t) * std::size_t(length)) == 0);
      std::free(by_iconv);
    }
    std::string_view valid(text, text_bytes);
    check(utf8_count_in_bytes(valid, int(text_bytes)) == length);
    for (int k = 0; k <= length; k++) {
      std::size_t at = k < length ? want.starts[k] : text_bytes;
      check(utf8_byte_offset(valid, k) == int(at));
    }
    std::vector<char> latin(std::size_t(length) + 1, 'x');
    int written = wide_to_latin1(wide, latin.data(), int(latin.size()));
    check(written >= 0 && written <= length && latin[written] == 0);
    std::vector<char16_t> composed(std::size_t(std::max(length / 2, 1)));
    written = compose_wide(wide, composed.data(), int(composed.size()));
    check(written >= 0 && written < int(composed.size()) && composed[written] == 0);
  }
  std::free(wide);
  check(utf8_to_latin1(bytes).size() <= bytes.size());

  // The stepping routines see every byte, zeros included.
  std::string_view all(bytes);
  for (int limit : {0, 1, int(size / 2), int(size), int(size) + 5}) {
    int chars = utf8_count_in_bytes(all, limit);
    check(chars >= 0 && chars <= std::max(limit, 0));
    int offset = utf8_byte_offset(all, limit);
    check(offset >= 0 && offset <= int(size));
  }
  return 0;
}
