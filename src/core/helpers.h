// Small helpers of the core that have no better home.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// printf into a new text of exactly the formatted length.
std::string format_to_string(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Every CR LF pair and every lone CR becomes one LF.
void crlf_to_lf(std::string& text);
// The system's text for an error number (-1: the current errno), without
// trailing line ends; "error 0x%x; FormatMessage failed: error 0x%lx" when
// the system has none. One static buffer, overwritten by the next call.
const char* win_error_string(int code);
// strerror(errno).
std::string errno_text();
// -FLT_MAX <= v <= FLT_MAX: false for NaN and the infinities.
bool is_finite_float(float v);
// The default replacement of the text-replacement helpers: the text itself.
std::string same_text(const std::string& text);
// Ticks in a second at the engine's classic rate.
double constant_18_3();
bool running_on_ouya();
// Opens the file with the program the desktop associates with it; on
// failure notifies "Couldn't open " + path + ": " + the reason, and false.
bool report_cant_open(const std::string& path);

// A record of six words; the third holds the count.
using CountedRecord = std::array<std::intptr_t, 6>;
void init_counted_record(CountedRecord& record, std::intptr_t value);

// A grid of one byte a cell with a value that goes with it.
struct ByteGrid {
  std::int32_t wide = 0;
  std::int32_t high = 0;
  std::vector<std::uint8_t> pixels;
  std::int32_t value = 0;
};
// Drops the old cells; wide x high zeroed cells.
void resize_byte_grid(ByteGrid& grid, std::int32_t wide, std::int32_t high, std::int32_t value);

void set_or_clear_bits(std::int32_t& word, std::int32_t mask, bool on);
// The first byte upper-cased, the rest lower-cased (ASCII letters only).
std::string capitalise_first(const std::string& text);

// A captioned value: used to build lists of them.
struct NamedValue {
  std::int32_t number = 0;
  std::string text;
  std::int32_t value = 0;
};
void set_named_value_record(NamedValue& record, std::int32_t number, const std::string& text,
                            std::int32_t value);
void init_named_value_record(NamedValue& record);
