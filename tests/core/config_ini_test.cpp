/*
 * Checks the ini functions that work on lines in memory. ini_line_value decides whether one line
 * holds a key, and reading and writing show the same matching: READ_INI_STR takes the first match,
 * WRITE_INI_VALUE replaces each one or appends a line. Both refuse an empty key with a report.
 */
#include <gtest/gtest.h>

#include "core/config.h"
#include "kit/message_sink.h"

namespace {

struct MatchCase {
  const char* line;
  const char* key;
  bool matches;
  const char* value;
};

// The key must start the line and is compared without regard to case. Spaces, but not a tab, may
// stand before the '='. The first '=' ends the key, so "a = b" survives as a value, and spaces
// around the value are dropped.
const MatchCase kMatchCases[] = {
    {"GFX.BACKEND   =  sdl   ", "gfx.backend", true, "sdl"},
    {" GFX.BACKEND   =  sdl   ", "gfx.backend", false, ""},
    {"gfx.backend = sdl", "gfx", false, ""},
    {"gfx.backend=sdl", "gfx.backend", true, "sdl"},
    {"gfx.backend =", "gfx.backend", true, ""},
    {"gfx.backend", "gfx.backend", false, ""},
    {"gfx.backend sdl", "gfx.backend", false, ""},
    {"gfx.backen", "gfx.backend", false, ""},
    {"gfx.backend = a = b", "gfx.backend", true, "a = b"},
    {"gfx.backend\t= sdl", "gfx.backend", false, ""},
    {"; gfx.backend = sdl", "gfx.backend", false, ""},
    {"", "gfx.backend", false, ""},
};

TEST(IniLineValue, MatchTable) {
  for (const MatchCase& c : kMatchCases) {
    std::string value = "untouched";
    bool got = ini_line_value(c.line, c.key, value);
    EXPECT_EQ(got, c.matches) << "line '" << c.line << "' key '" << c.key << "'";
    if (c.matches) {
      EXPECT_EQ(value, c.value) << "line '" << c.line << "'";
    }
  }
}

TEST(ReadIniStr, FirstMatchWinsAndMissingGivesDefault) {
  std::vector<std::string> lines = {"# comment", "a.b = first", "A.B = second", "c=3"};
  EXPECT_EQ(READ_INI_STR(lines, "a.b", "def"), "first");
  EXPECT_EQ(READ_INI_STR(lines, "C", "def"), "3");
  // "a" is only the start of "a.b", so it isn't found.
  EXPECT_EQ(READ_INI_STR(lines, "a", "def"), "def");
  EXPECT_EQ(READ_INI_STR({}, "a", "def"), "def");
}

TEST(WriteIniValue, RewritesEveryMatchKeepsTheRestAndAppendsWhenMissing) {
  std::vector<std::string> lines = {"# keep me", "Key = 1", "  key = indented", "other = x",
                                    "KEY   =2"};
  // Rewritten lines take the key's spelling from the call and the form "key = value"; the indented
  // line doesn't match and stays.
  WRITE_INI_VALUE(lines, "key", "new");
  EXPECT_EQ(lines, (std::vector<std::string>{"# keep me", "key = new", "  key = indented",
                                             "other = x", "key = new"}));
  WRITE_INI_VALUE(lines, "fresh.key", "v");
  EXPECT_EQ(lines.back(), "fresh.key = v");
  EXPECT_EQ(lines.size(), 6u);
}

TEST(IniLines, EmptyKeyIsAnEngineBugAndChangesNothing) {
  testkit::MessageSinkScope sink;
  // With a key of no characters, "= y" would otherwise count as a match.
  std::vector<std::string> lines = {" = x", "= y"};
  EXPECT_EQ(READ_INI_STR(lines, "", "def"), "def");
  WRITE_INI_VALUE(lines, "", "z");
  EXPECT_EQ(lines, (std::vector<std::string>{" = x", "= y"}));
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{
                {ErrorLevel::BugScreen, "READ_INI_STR: Can't read empty key from ini file"},
                {ErrorLevel::BugScreen, "WRITE_INI_VALUE: Can't write empty key to ini file"}}));
}

}  // namespace
