/*
 * Checks the functions that turn text into numbers, flags, day counts and host names, and the one
 * that prints a duration. Most tests walk a table of inputs and expected results, with the input
 * in the failure message. The day count depends on the clock, so that test puts its own time in
 * g_now and lets fixed_now hand it out through the time hook, which has to be set before the first
 * call and taken out afterwards.
 */
#include <gtest/gtest.h>

#include "core/strings.h"
#include "kit/message_sink.h"

namespace {

TEST(ParseInteger, StrictAndLenientForms) {
  struct Case {
    std::string text;
    bool strict, ok;
    int32_t value;
  };
  // Lenient parsing skips blanks in front and accepts leading zeros, strict parsing refuses both;
  // a blank behind the number fails either way. 4294967297 is 2^32 + 1, so its low 32 bits leave
  // 1.
  const Case cases[] = {
      {"12", true, true, 12},     {" 12", false, true, 12},   {" 12", true, false, 0},
      {"12 ", false, false, 0},   {"12 ", true, false, 0},    {"007", false, true, 7},
      {"007", true, false, 0},    {"0", true, true, 0},       {"-0", true, true, 0},
      {"-01", true, false, 0},    {"-", false, false, 0},     {"", false, false, 0},
      {"  ", false, false, 0},    {"-12", true, true, -12},   {"+1", false, false, 0},
      {"\t\n5", false, true, 5},  {"1a", false, false, 0},    {"- 1", false, false, 0},
      {"-2147483648", true, true, INT32_MIN},
      {"4294967297", false, true, 1},  // 32 bits, no overflow check
  };
  for (const Case& c : cases) {
    // -777 is not an expected value of any case, so it shows that a failed parse leaves the output
    // untouched.
    int32_t value = -777;
    EXPECT_EQ(parse_integer(c.text, &value, c.strict), c.ok) << "'" << c.text << "' strict " << c.strict;
    EXPECT_EQ(value, c.ok ? c.value : -777) << "'" << c.text << "'";
    EXPECT_EQ(parse_int_or_default(c.text, -5, c.strict), c.ok ? c.value : -5);
  }
  EXPECT_TRUE(parse_integer("3", nullptr, true));
}

TEST(ParseBool, WordsNumbersOrTheDefault) {
  struct Case {
    std::string text;
    bool default_value, result;
  };
  // Case and surrounding blanks do not matter, and a number is true unless it is zero. Text that
  // is neither gives back the default, which is why "maybe" appears with both.
  const Case cases[] = {
      {" YES ", false, true}, {"True", false, true},  {"on", false, true},    {"no", true, false},
      {"FALSE", true, false}, {"Off", true, false},   {"2", false, true},     {"-1", false, true},
      {"0", true, false},     {" 0 ", true, false},   {"maybe", true, true},  {"maybe", false, false},
      {"", true, true},       {"   ", false, false},  {"yes!", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse_bool(c.text, c.default_value), c.result) << "'" << c.text << "' default " << c.default_value;
}

TEST(FormatDuration, CopiesThePatternAndFillsTheCodes) {
  struct Case {
    int32_t seconds;
    std::string pattern, result;
  };
  // 3725 seconds are 1 h 2 min 5 s. %M is the remainder, 02, while %m counts all whole minutes,
  // 62, and %s all seconds. An unknown code such as %x and a lone % at the end print nothing.
  const Case cases[] = {
      {3725, "%H:%M:%S", "01:02:05"}, {3725, "%m min", "62 min"},   {59, "%M:%S", "00:59"},
      {59, "abc%", "abc"},            {3725, "%h|%s|%%|%x|", "1|3725|%||"},
      {36000, "%H %h", "10 10"},      {0, "%h:%M:%S", "0:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_duration(c.seconds, c.pattern), c.result) << c.pattern;
}

// The hook function takes no arguments, so the time to report reaches it through this global.
std::time_t g_now = 0;
std::time_t fixed_now() { return g_now; }

std::time_t local_time(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  // -1 lets mktime work out whether daylight saving time applies on that day.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(DaysSinceDatestr, RoundsTheFractionalDayCount) {
  set_current_time_hook(fixed_now);
  struct Case {
    int hour, minute;
    std::string date;
    int32_t days;
  };
  // The count runs from midnight of the date to now: 13:00 is 13/24 of a day, about 0.54, and
  // rounds to 1. Noon gives exact halves, so 0.5 becomes 0 and 1.5 becomes 2.
  const Case cases[] = {
      {13, 0, "2024-03-10", 1},   // after midday today already counts
      {11, 0, "2024-03-10", 0},
      {12, 0, "2024-03-10", 0},   // half a day goes to the even neighbour
      {12, 0, "2024-03-09", 2},
      {11, 0, "2024-02-28", 11},  // 2024 is a leap year
      {11, 0, "2023-03-10", 366},
      {11, 0, "2024/03/11", -1},  // the separators are not checked
  };
  for (const Case& c : cases) {
    g_now = local_time(2024, 3, 10, c.hour, c.minute);
    EXPECT_EQ(days_since_datestr(c.date), c.days) << c.date << " at " << c.hour << ":" << c.minute;
  }
  set_current_time_hook(nullptr);
}

TEST(DaysSinceDatestr, ABadDateIsLoggedAndGivesZero) {
  testkit::MessageSinkScope sink;
  // 0 is also the answer for today's date, so only the logged line tells a bad date apart.
  EXPECT_EQ(days_since_datestr("2024-3-10"), 0);
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::DebugLine, "days_since_datestr: bad datestr 2024-3-10"}}));
}

TEST(UrlHostname, TakesTheHostPart) {
  EXPECT_EQ(url_hostname("http://example.com/a/b"), "example.com");
  EXPECT_EQ(url_hostname("example.com/x"), "example.com");
  // A port stays part of the result; only the scheme and what follows the next slash are cut.
  EXPECT_EQ(url_hostname("https://h:8080"), "h:8080");
  EXPECT_EQ(url_hostname("ftp://"), "");
}

}  // namespace
