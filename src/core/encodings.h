// Text encodings. The program's own texts are 8-bit Latin-1; text that
// arrives as UTF-8 or as 16-bit wide text is converted here, combining
// accents merged into precomposed letters where Latin-1 has them.
//
// Wide text is 16-bit units (UCS-2: nothing above U+FFFF), zero-terminated.
// Results said to be new are allocated with std::malloc and released by
// the caller with std::free.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// UTF-8 (only the well-formed UTF-8 of the Unicode standard is accepted).

// Characters in a zero-terminated text; -1 when it ends inside a character,
// -(n + 2) when the byte after n whole characters is invalid; 0 for null.
int utf8_length(const char* text);
// A new wide text, or null for invalid UTF-8. Characters above U+FFFF
// become "?". length (when given) receives the number of units.
char16_t* utf8_decode(const char* text, int* length = nullptr);
// Writes at most size - 1 bytes and a terminating zero; returns the bytes
// written before the zero. Units Latin-1 lacks become "?".
int wide_to_latin1(const char16_t* source, char* output, int size);
// UTF-8 to Latin-1. Invalid UTF-8 is logged and returned unchanged.
std::string utf8_to_latin1(const std::string& text);
// The same walk as wide_to_latin1, writing 16-bit units and keeping every
// composed character.
int compose_wide(const char16_t* source, char16_t* output, int size);

// 1 to 4 bytes written to buffer and their number; 0 above U+10FFFF.
int encode_utf8_char(char* buffer, std::uint32_t cp);
int utf8_char_length(std::uint32_t cp);
// These two step over lead bytes without validating, and never look
// beyond the text.
int utf8_count_in_bytes(std::string_view bytes, int byte_count);
int utf8_byte_offset(std::string_view bytes, int char_count);
// Each unit encoded on its own (a surrogate pair becomes two 3-byte
// sequences). size (when given) receives the byte count with a terminator.
std::string ucs2_to_utf8(const char16_t* units, int count, int* size = nullptr);

// The composition table: every Unicode canonical decomposition into two
// code points of the characters U+00C0 to U+04FF, sorted by base then mark.
struct CompositionEntry {
  std::uint16_t base;
  std::uint16_t mark;
  std::uint16_t composed;
};
std::span<const CompositionEntry> composition_table();

// Code pages, named by their Windows numbers: 1250 to 1258, 437, 850...
// (iconv's "CP" + number), 28591 to 28599 (ISO-8859-1 to -9), 20127
// (ASCII), 65001 (UTF-8), and 0, the system's code page, taken as 1252.
constexpr int CP_ACP = 0;
constexpr int CP_UTF8 = 65001;
// A new wide text; an empty one when the code page is unknown. Bytes the
// code page does not define become U+FFFD.
char16_t* multibyte_to_wide(const char* text, int codepage);
// A new zero-terminated text; an empty one when the code page is unknown.
// Characters the code page lacks become "?".
char* wide_to_multibyte(const char16_t* wide, int codepage);
// Code page 1252 conversions between standard strings.
std::u16string wstring_from_multibyte(const std::string& text);
std::string string_from_wide(const char16_t* wide);

// Bytes 32 to 126 kept, 134 and 169 each written "(C)", the rest dropped.
std::string printable_ascii(const std::string& text);
