// Code-page conversions through iconv, standing in for the Windows
// MultiByteToWideChar and WideCharToMultiByte called without flags.
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/encodings.h"

namespace {

// The byte order is spelled out because plain "UTF-16" may bring a byte-order mark into the
// output, which is copied straight into char16_t units.
constexpr const char* kWide = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr int kDefaultCodePage = 1252;

// An empty name means that no conversion exists. CP_ACP becomes 1252 before the other tests,
// giving "CP1252"; 28592 gives "ISO-8859-2".
std::string iconv_name(int codepage) {
  if (codepage == CP_ACP) codepage = kDefaultCodePage;
  if (codepage == CP_UTF8) return "UTF-8";
  if (codepage == 20127) return "ASCII";
  if (codepage >= 28591 && codepage <= 28599) return "ISO-8859-" + std::to_string(codepage - 28590);
  if (codepage <= 0) return "";
  return "CP" + std::to_string(codepage);
}

// Converts all of in; a sequence the source does not define, or a
// character the target lacks, is replaced and the input skipped by step
// bytes. False when the conversion does not exist.
bool convert(const char* from, const char* to, const char* in, std::size_t in_len, std::size_t step,
             const std::string& replacement, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char buf[1024];
  char* src = const_cast<char*>(in);
  std::size_t left = in_len;
  bool flushing = false;
  for (;;) {
    char* dst = buf;
    std::size_t room = sizeof buf;
    // Once the input is used up, a call with null input has iconv write whatever it still holds
    // back; the loop ends only when that flush succeeds.
    std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &room) : iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    // The buffer was full; its bytes are already in out, so the next pass goes on from src with
    // buf free again.
    if (errno == E2BIG) continue;
    if (errno == EILSEQ && left > 0) {
      out += replacement;
      std::size_t skip = std::min(step, left);
      src += skip;
      left -= skip;
      continue;
    }
    // EINVAL: the input ends inside a sequence.
    out += replacement;
    // Dropping the cut-off tail sends the next pass to the flush instead of into the same error
    // again.
    left = 0;
    flushing = true;
  }
  iconv_close(cd);
  return true;
}

std::size_t wide_length(const char16_t* wide) {
  std::size_t n = 0;
  while (wide[n]) ++n;
  return n;
}

char16_t* wide_from_bytes(const std::string& bytes) {
  std::size_t units = bytes.size() / sizeof(char16_t);
  auto* w = static_cast<char16_t*>(std::malloc((units + 1) * sizeof(char16_t)));
  if (!w) return nullptr;
  if (units) std::memcpy(w, bytes.data(), units * sizeof(char16_t));
  w[units] = 0;
  return w;
}

char* text_from_bytes(const std::string& bytes) {
  auto* t = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (!t) return nullptr;
  std::memcpy(t, bytes.data(), bytes.size());
  t[bytes.size()] = '\0';
  return t;
}

// Raw bytes in native order, matching kWide, because convert appends the replacement to output
// that is already encoded.
std::string replacement_wide() {
  char16_t fffd = 0xFFFD;
  return std::string(reinterpret_cast<const char*>(&fffd), sizeof fffd);
}

}  // namespace

// Null text or a code page that iconv cannot convert gives an allocated empty text; null means
// that malloc failed. The caller releases the result with std::free.
char16_t* multibyte_to_wide(const char* text, int codepage) {
  std::string name = iconv_name(codepage);
  std::string bytes;
  if (!text || name.empty() ||
      !convert(name.c_str(), kWide, text, std::strlen(text), 1, replacement_wide(), bytes)) {
    bytes.clear();
  }
  return wide_from_bytes(bytes);
}

// The length goes to iconv in bytes, and the step is one whole unit, so a lone surrogate becomes a
// single "?" and the input stays aligned.
char* wide_to_multibyte(const char16_t* wide, int codepage) {
  std::string name = iconv_name(codepage);
  std::string bytes;
  if (!wide || name.empty() ||
      !convert(kWide, name.c_str(), reinterpret_cast<const char*>(wide), wide_length(wide) * sizeof(char16_t),
               sizeof(char16_t), "?", bytes)) {
    bytes.clear();
  }
  return text_from_bytes(bytes);
}

// Only the text before the first zero byte is converted; a failed allocation gives an empty
// string.
std::u16string wstring_from_multibyte(const std::string& text) {
  char16_t* w = multibyte_to_wide(text.c_str(), kDefaultCodePage);
  std::u16string out = w ? std::u16string(w) : std::u16string();
  std::free(w);
  return out;
}

std::string string_from_wide(const char16_t* wide) {
  char* t = wide_to_multibyte(wide, kDefaultCodePage);
  std::string out = t ? t : "";
  std::free(t);
  return out;
}
