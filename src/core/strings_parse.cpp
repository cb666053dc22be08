/*
 * Reads numbers, truth values, dates and host names out of text, and writes durations.
 * parse_integer is the base: parse_int_or_default and parse_bool fall back to their default when
 * it refuses, and days_since_datestr reads the parts of its date that way. Dates are compared as
 * day numbers from day_number. The clock is the one piece of shared state, a function pointer that
 * tests can replace.
 */
#include <cmath>
#include <ctime>

#include "core/messages.h"
#include "core/strings.h"

namespace {

std::time_t system_now() { return std::time(nullptr); }

CurrentTimeHook g_now = system_now;

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string two_digits(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Days since 1970-01-01 of a proleptic Gregorian date. Months and days out
// of their ranges roll over into the neighbouring ones (month 0 is December
// of the year before, day 0 the last day of the month before).
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Counts years from March, so the leap day comes last and needs no special case. For 1970-01-01, y
// is 1969, era 4, yoe 369 and doy 306; doe is then 135080, and 4 * 146097 + 135080 - 719468 gives
// 0.
int64_t day_number(int64_t year, int64_t month, int64_t day) {
  int64_t years_over = floor_div(month - 1, 12);
  year += years_over;
  month -= years_over * 12;
  int64_t y = month <= 2 ? year - 1 : year;
  int64_t era = floor_div(y, 400);
  int64_t yoe = y - era * 400;
  int64_t mp = (month + 9) % 12;
  // Days before month mp, with March as 0: April gives 31, May 61, January 306.
  int64_t doy = (153 * mp + 2) / 5;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (day - 1);
}

}  // namespace

// Trailing characters, a plus sign, or a minus with no digit after it make it fail, and then
// result is left alone. A null result just tests the text.
bool parse_integer(const std::string& text, int32_t* result, bool strict) {
  std::size_t i = 0;
  if (!strict)
    while (i < text.size() && is_white(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= text.size()) return false;
  // Strict takes "0" but refuses "007" and "-05".
  if (strict && text[i] == '0' && i + 1 < text.size()) return false;
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // Unsigned arithmetic wraps by definition, where signed overflow would be undefined:
    // "4294967295" comes out as -1.
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  if (result) *result = static_cast<int32_t>(value);
  return true;
}

int32_t parse_int_or_default(const std::string& text, int32_t default_value, bool strict) {
  int32_t value = 0;
  return parse_integer(text, &value, strict) ? value : default_value;
}

// Spaces around the word are ignored, as is its letter case. Any non-zero integer is true, so "-1"
// is true and "0" false.
bool parse_bool(const std::string& text, bool default_value) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return default_value;
  std::string word = text.substr(begin, text.find_last_not_of(' ') - begin + 1);
  word = ascii_lowercase(word);
  if (word == "yes" || word == "true" || word == "on") return true;
  if (word == "no" || word == "false" || word == "off") return false;
  int32_t value = 0;
  if (parse_integer(word, &value, false)) return value != 0;
  return default_value;
}

// 3725 seconds with "%h:%M:%S" gives "1:02:05", while "%m" gives 62. Hours don't roll over into
// days, and a single % at the end of the pattern is dropped.
std::string format_duration(int32_t seconds, const std::string& pattern) {
  int32_t h = seconds / 3600;
  int32_t m = (seconds / 60) % 60;
  int32_t s = seconds % 60;
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (++i >= pattern.size()) break;
    switch (pattern[i]) {
      case 'H': out += two_digits(h); break;
      case 'M': out += two_digits(m); break;
      case 'S': out += two_digits(s); break;
      case 'h': out += std::to_string(h); break;
      case 'm': out += std::to_string(seconds / 60); break;
      case 's': out += std::to_string(seconds); break;
      case '%': out += '%'; break;
      default: break;
    }
  }
  return out;
}

// A null hook brings back the system clock, so g_now can be called without a test.
void set_current_time_hook(CurrentTimeHook hook) { g_now = hook ? hook : system_now; }

int32_t days_since_datestr(const std::string& date) {
  if (date.size() != 10) {
    debug_at_errlvl(ErrorLevel::DebugLine, "days_since_datestr: bad datestr " + date);
    return 0;
  }
  // The characters between the parts aren't checked. A part that isn't a number counts as 0, which
  // day_number rolls back into the month or year before.
  int64_t then = day_number(parse_int_or_default(date.substr(0, 4), 0, false),
                            parse_int_or_default(date.substr(5, 2), 0, false),
                            parse_int_or_default(date.substr(8, 2), 0, false));
  std::time_t now = g_now();
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  double today = static_cast<double>(day_number(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)) +
                 (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
  // The time of day counts as a fraction: for yesterday's date, 06:00 gives 1.25 and so 1, but
  // 18:00 gives 1.75 and so 2.
  return static_cast<int32_t>(std::nearbyint(today - static_cast<double>(then)));
}

// Without "://" the search for the slash starts at the beginning of the text. A port or user name
// stays in the result.
std::string url_hostname(const std::string& url) {
  std::size_t scheme = url.find("://");
  std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
  std::size_t slash = rest.find('/');
  return slash == std::string::npos ? rest : rest.substr(0, slash);
}
