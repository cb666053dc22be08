// The backslash codes on arbitrary bytes (the first byte picks the font
// type): decoding any text returns a text of at most four characters per
// input character, and escaping then decoding gives back the input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/messages.h"
#include "graphics/text/fonts.h"
#include "tools/text_editing.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void discard(void*, ErrorLevel, const std::string&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (set_message_sink(discard, nullptr), true);
  (void)quiet;
  if (size == 0) return 0;
  current_font_bitmap()[0] = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  bool warnings = false;
  check(decode_backslash_codes(text, "fuzz", warnings).size() <= 4 * text.size());
  check(decode_backslash_codes(escape_backslash_codes(text), "fuzz", warnings) == text);
  return 0;
}
