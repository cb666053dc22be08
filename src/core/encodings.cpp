/*
 * Validates UTF-8 with a table-driven automaton and converts between UTF-8, 16-bit wide text and
 * Latin-1, merging a letter and the accent after it into one unit where the composition table has
 * the pair. The class and transition tables are built at compile time, and both the length count
 * and the decoder feed them one byte at a time through step. UTF-8 bound for Latin-1 is first
 * measured, then decoded into a malloc'ed wide buffer, then narrowed by the composing walk. The
 * later helpers encode single code points or step over text by guessed sequence lengths, without
 * the automaton.
 */
#include "core/encodings.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/messages.h"

namespace {

// A validating UTF-8 automaton. Byte classes are numbered so that a lead
// byte's payload bits are byte & (0xFF >> class); continuation bytes are
// split by the ranges that the second byte after E0, ED, F0 and F4 may
// take, which keeps out overlong forms, surrogates and values above
// U+10FFFF.
enum : std::uint8_t {
  C_ASCII = 0,
  C_CONT_80 = 1,  // 80..8F
  C_LEAD2 = 2,    // C2..DF
  C_LEAD3 = 3,    // E1..EC, EE, EF
  C_ED = 4,
  C_F4 = 5,
  C_LEAD4 = 6,    // F1..F3
  C_CONT_90 = 7,  // 90..9F
  C_BAD = 8,      // C0, C1, F5..FF
  C_CONT_A0 = 9,  // A0..BF
  // This class and C_F0 are above 8 so that the shift leaves nothing of the byte: 0xFF >> 10 is 0,
  // and the payload of E0 is 0.
  C_E0 = 10,
  C_F0 = 11,
  CLASSES = 12,
};

enum : std::uint8_t {
  S_ACCEPT = 0,
  S_REJECT = 1,
  S_NEED1 = 2,  // one continuation byte to go
  S_NEED2 = 3,
  S_NEED3 = 4,
  S_AFTER_E0 = 5,  // then A0..BF
  S_AFTER_ED = 6,  // then 80..9F
  S_AFTER_F0 = 7,  // then 90..BF
  S_AFTER_F4 = 8,  // then 80..8F
  STATES = 9,
};

constexpr std::array<std::uint8_t, 256> make_classes() {
  std::array<std::uint8_t, 256> c{};
  for (int b = 0; b < 256; ++b) {
    if (b < 0x80) c[b] = C_ASCII;
    else if (b < 0x90) c[b] = C_CONT_80;
    else if (b < 0xA0) c[b] = C_CONT_90;
    else if (b < 0xC0) c[b] = C_CONT_A0;
    else if (b < 0xC2) c[b] = C_BAD;
    else if (b < 0xE0) c[b] = C_LEAD2;
    else if (b == 0xE0) c[b] = C_E0;
    else if (b == 0xED) c[b] = C_ED;
    else if (b < 0xF0) c[b] = C_LEAD3;
    else if (b == 0xF0) c[b] = C_F0;
    else if (b < 0xF4) c[b] = C_LEAD4;
    else if (b == 0xF4) c[b] = C_F4;
    else c[b] = C_BAD;
  }
  return c;
}

using Transitions = std::array<std::array<std::uint8_t, CLASSES>, STATES>;

constexpr Transitions make_transitions() {
  Transitions t{};
  // Whatever is not set below rejects. The S_REJECT row stays as filled here, so no later byte
  // leads out of it.
  for (auto& row : t) row.fill(S_REJECT);
  t[S_ACCEPT][C_ASCII] = S_ACCEPT;
  t[S_ACCEPT][C_LEAD2] = S_NEED1;
  t[S_ACCEPT][C_LEAD3] = S_NEED2;
  t[S_ACCEPT][C_E0] = S_AFTER_E0;
  t[S_ACCEPT][C_ED] = S_AFTER_ED;
  t[S_ACCEPT][C_LEAD4] = S_NEED3;
  t[S_ACCEPT][C_F0] = S_AFTER_F0;
  t[S_ACCEPT][C_F4] = S_AFTER_F4;
  for (std::uint8_t cont : {C_CONT_80, C_CONT_90, C_CONT_A0}) {
    t[S_NEED1][cont] = S_ACCEPT;
    t[S_NEED2][cont] = S_NEED1;
    t[S_NEED3][cont] = S_NEED2;
  }
  t[S_AFTER_E0][C_CONT_A0] = S_NEED1;
  t[S_AFTER_ED][C_CONT_80] = S_NEED1;
  t[S_AFTER_ED][C_CONT_90] = S_NEED1;
  t[S_AFTER_F0][C_CONT_90] = S_NEED2;
  t[S_AFTER_F0][C_CONT_A0] = S_NEED2;
  t[S_AFTER_F4][C_CONT_80] = S_NEED2;
  return t;
}

constexpr std::array<std::uint8_t, 256> kClass = make_classes();
constexpr Transitions kNext = make_transitions();

// Feeds one byte and returns the next state; the caller carries state and cp from call to call. cp
// is a whole character only when S_ACCEPT comes back. For C3 A9, class 2 gives 0x3F & 0xC3 = 3,
// then 3 << 6 | 0x29 = 0xE9.
inline std::uint8_t step(std::uint8_t state, std::uint8_t byte, std::uint32_t& cp) {
  std::uint8_t cls = kClass[byte];
  cp = state == S_ACCEPT ? (0xFFu >> cls) & byte : (cp << 6) | (byte & 0x3Fu);
  return kNext[state][cls];
}

// units leaves out the terminator, for which one more is allocated. Only the first unit is set, so
// the caller must terminate what it writes. Null when memory runs out.
char16_t* new_wide(std::size_t units) {
  auto* w = static_cast<char16_t*>(std::malloc((units + 1) * sizeof(char16_t)));
  if (w) w[0] = 0;
  return w;
}

// Binary search, which works only while the table stays sorted by base, then mark. 0 means that
// the pair has no composed form.
std::uint16_t compose_pair(std::uint16_t base, std::uint16_t mark) {
  auto table = composition_table();
  auto it = std::lower_bound(table.begin(), table.end(), CompositionEntry{base, mark, 0},
                             [](const CompositionEntry& a, const CompositionEntry& b) {
                               return a.base != b.base ? a.base < b.base : a.mark < b.mark;
                             });
  return it != table.end() && it->base == base && it->mark == mark ? it->composed : 0;
}

// The walk shared by wide_to_latin1 and compose_wide.
template <typename Out, typename Put>
int compose_walk(const char16_t* source, Out* output, int size, Put put) {
  if (!output || size <= 0) return 0;
  int written = 0;
  if (source) {
    for (std::size_t i = 0; source[i] && written < size - 1; ++written) {
      // source[i] is not zero here, so source[i + 1] is at worst the terminator. U+0065 U+0301
      // becomes U+00E9; the result is not tried again with a third unit, so a second accent is
      // handled on its own.
      std::uint16_t composed = source[i + 1] ? compose_pair(source[i], source[i + 1]) : 0;
      if (composed) {
        output[written] = put(composed);
        i += 2;
      } else {
        output[written] = put(source[i]);
        ++i;
      }
    }
  }
  output[written] = 0;
  return written;
}

bool is_continuation(std::string_view s, std::size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// Sequence length guessed from what follows a lead byte, not validated.
std::size_t sequence_length(std::string_view s, std::size_t i) {
  if (static_cast<unsigned char>(s[i]) < 0x80) return 1;
  // For E2 82 AC and then a letter, AC is a continuation byte and the letter is not, which gives
  // 3. The byte at i + 1 is not looked at, so the result can reach past the end of a cut text.
  if (!is_continuation(s, i + 2)) return 2;
  return is_continuation(s, i + 3) ? 4 : 3;
}

}  // namespace

int utf8_length(const char* text) {
  if (!text) return 0;
  int count = 0;
  std::uint8_t state = S_ACCEPT;
  std::uint32_t cp = 0;
  for (const char* p = text; *p; ++p) {
    state = step(state, static_cast<std::uint8_t>(*p), cp);
    // The 2 keeps this apart from the -1 below: a bad first byte gives -2, and "ab" followed by FF
    // gives -4.
    if (state == S_REJECT) return -(count + 2);
    if (state == S_ACCEPT) ++count;
  }
  return state == S_ACCEPT ? count : -1;
}

char16_t* utf8_decode(const char* text, int* length) {
  if (length) *length = 0;
  // Null text counts as 0 characters and so yields an empty wide text, not null. One unit per
  // character is enough, since those above U+FFFF shrink to a single "?".
  int count = utf8_length(text);
  if (count < 0) return nullptr;
  char16_t* wide = new_wide(static_cast<std::size_t>(count));
  if (!wide) return nullptr;
  int n = 0;
  std::uint8_t state = S_ACCEPT;
  std::uint32_t cp = 0;
  for (const char* p = text; p && *p; ++p) {
    state = step(state, static_cast<std::uint8_t>(*p), cp);
    if (state == S_ACCEPT) wide[n++] = cp > 0xFFFF ? u'?' : static_cast<char16_t>(cp);
  }
  wide[n] = 0;
  if (length) *length = n;
  return wide;
}

int wide_to_latin1(const char16_t* source, char* output, int size) {
  return compose_walk(source, output, size, [](std::uint16_t unit) {
    return static_cast<char>(unit < 256 ? unit : '?');
  });
}

int compose_wide(const char16_t* source, char16_t* output, int size) {
  return compose_walk(source, output, size, [](std::uint16_t unit) { return static_cast<char16_t>(unit); });
}

std::string utf8_to_latin1(const std::string& text) {
  if (text.empty()) return text;
  if (utf8_length(text.c_str()) < 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "utf8_length(" + text + ") failed");
    return text;
  }
  int length = 0;
  char16_t* wide = utf8_decode(text.c_str(), &length);
  // The text has already passed validation, so null here means that the allocation failed.
  if (!wide) return "[CORRUPTED]";
  // Composing can only shorten the text, so its length plus the terminator is enough room. The
  // resize below cuts off the terminator and what composing saved.
  std::string out(static_cast<std::size_t>(length) + 1, '\0');
  int written = wide_to_latin1(wide, out.data(), length + 1);
  std::free(wide);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

// Writes no terminator and does not single out surrogates: D800 to DFFF are encoded as three bytes
// like their neighbours. U+00E9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
int encode_utf8_char(char* buffer, std::uint32_t cp) {
  auto* b = reinterpret_cast<unsigned char*>(buffer);
  if (cp < 0x80) {
    b[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    b[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
    b[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    b[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
    b[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    b[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  if (cp < 0x110000) {
    b[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
    b[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    b[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    b[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
  }
  return 0;
}

// The limits must stay the same as those in encode_utf8_char, so that the length matches what it
// writes.
int utf8_char_length(std::uint32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  if (cp < 0x110000) return 4;
  return 0;
}

int utf8_count_in_bytes(std::string_view bytes, int byte_count) {
  std::size_t limit = byte_count > 0 ? std::min(bytes.size(), static_cast<std::size_t>(byte_count)) : 0;
  int chars = 0;
  // Counts the characters that start before limit. One that straddles it counts in full, because
  // sequence_length sees all of bytes.
  for (std::size_t i = 0; i < limit; i += sequence_length(bytes, i)) ++chars;
  return chars;
}

int utf8_byte_offset(std::string_view bytes, int char_count) {
  std::size_t i = 0;
  for (int k = 0; k < char_count && i < bytes.size(); ++k) i += sequence_length(bytes, i);
  // The last step may overshoot a cut sequence, hence the cap. In 61 C3 A9 62, two characters end
  // at offset 3.
  return static_cast<int>(std::min(i, bytes.size()));
}

std::string ucs2_to_utf8(const char16_t* units, int count, int* size) {
  std::string out;
  if (units && count > 0) {
    // A 16-bit unit takes at most three bytes, so the appends below never need to reallocate.
    out.reserve(static_cast<std::size_t>(count) * 3);
    char buf[4];
    for (int i = 0; i < count; ++i) out.append(buf, static_cast<std::size_t>(encode_utf8_char(buf, units[i])));
  }
  if (size) *size = static_cast<int>(out.size()) + 1;
  return out;
}

std::string printable_ascii(const std::string& text) {
  std::string out;
  // Taken as unsigned char because a signed char would make 134 and 169 negative and they would
  // never match.
  for (unsigned char c : text) {
    if (c >= 32 && c <= 126) out += static_cast<char>(c);
    else if (c == 134 || c == 169) out += "(C)";
  }
  return out;
}
