// Text utilities. Texts are byte strings; nothing here knows about character
// encodings. Each routine says whether its positions count from 0 or 1.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/bounded_array.h"

// Splitting, joining and wrapping.

// At least one piece; empty pieces are kept ('a,,b' gives 'a', '', 'b').
void split_string(const std::string& text, std::vector<std::string>& pieces, const std::string& separator);
// The 0-based start offset of each line (as split or wrapped) in source.
void split_line_positions(const std::string& source, const std::vector<std::string>& lines,
                          std::vector<int32_t>& positions, const std::string& separator);
// Lines of at most width characters joined by the separator; existing
// separators are kept, a line breaks at its last space where it can.
std::string wordwrap(const std::string& text, int32_t width, const std::string& separator);

// Search and replace. A negative max_count means no limit; a replacement is
// never searched again. Returns the number of replacements.
using ReplaceCallback = std::string (*)(const std::string& match, void* data);
int32_t replace_with_callback(std::string& text, const std::string& find, ReplaceCallback callback, void* data,
                              int32_t max_count, bool case_insensitive);
int32_t replace_substring(std::string& text, const std::string& find, const std::string& replacement,
                          int32_t max_count, bool case_insensitive);

// Newlines. A lone CR is left alone.
std::string convert_newlines(const std::string& text, const std::string& newline);
// The text as the file's whole contents, every LF written as CR LF, through
// write_string_to_file (core/filesys.h): false when the file could not be
// opened (silently) or written (reported).
bool write_text_file_crlf(const std::string& text, const std::string& path);

// Padding and filtering.

// ASCII letters only; every other byte stays as it is. Inline: sorts and
// matches call it for every byte.
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ascii_lowercase(std::string text);

// mode 0: pads on the right with the fill's first character up to width;
// mode 1: the last width characters, then padded; mode 2: the first width.
std::string pad_text(const std::string& text, const std::string& fill, int32_t width, int32_t mode);
// Nothing inside is escaped.
std::string add_quotes(const std::string& text);
std::string remove_chars(const std::string& text, const std::string& set);
std::string keep_only_chars(const std::string& text, const std::string& set);
// Every byte c becomes (c + offset) mod 256.
std::string rotate_chars(const std::string& text, int32_t offset);
bool starts_with(const std::string& text, const std::string& prefix);
std::string zstr_or_empty(const char* text);

// Numbers, truth values, durations and dates.

// True when the whole text is a decimal integer (32-bit, wrapping). Without
// strict, leading white space is skipped; with strict, no leading zeros.
bool parse_integer(const std::string& text, int32_t* result, bool strict);
int32_t parse_int_or_default(const std::string& text, int32_t default_value, bool strict);
// yes/true/on, no/false/off, or an integer; otherwise the default.
bool parse_bool(const std::string& text, bool default_value);
// Codes %H %M %S (two digits at least), %h, %m (total minutes), %s (total
// seconds), %%; any other "%x" is dropped.
std::string format_duration(int32_t seconds, const std::string& pattern);
// Whole days from a "YYYY-MM-DD" date to now (local time), halves to even.
int32_t days_since_datestr(const std::string& date);
// The text after "://" up to the first "/".
std::string url_hostname(const std::string& url);

// The clock behind days_since_datestr; a test can fix "now".
using CurrentTimeHook = std::time_t (*)();
void set_current_time_hook(CurrentTimeHook hook);

// Texts packed into arrays of 16-bit words, two bytes an element: byte
// position p (from 0) is in element p div 2, the low byte for even p. Words
// of 32768 and above are stored sign-extended.
void str2array(const std::string& text, BoundedArray<int32_t>& array, int32_t start);
// Fills text's existing bytes (the caller sets its length) from the array.
void array2str(const BoundedArray<int32_t>& array, int32_t start, std::string& text);

// A tiny keyed text cache. Entry 0 is the header: its key is the slot last
// replaced, its text the owner the cache is valid for. Entries 1 to n are
// slots; a free slot has the key string_cache_free_key.
struct StringCacheEntry {
  int32_t key = 0;
  std::string text;
};
constexpr int32_t string_cache_free_key = static_cast<int32_t>(0xbe6f557cu);
void string_cache_add(std::vector<StringCacheEntry>& cache, int32_t key, const std::string& text);
// Empties the cache first when owner differs from the header's text.
std::string string_cache_get(std::vector<StringCacheEntry>& cache, int32_t key, const std::string& owner);

// Key names: -9 to -1 the game's controls, 0 to 127 keyboard scancodes,
// 128 to 163 gamepad buttons. Punctuation keys are named by their symbol,
// or in long form by their name ('[' or 'Left Bracket').
std::string key_name_of_scancode(int32_t code, bool long_form);
