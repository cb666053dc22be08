// The script strings' commands, run from assembled scripts.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/gamefolder.h"
#include "kit/limited_run.h"
#include "script/handles.h"
#include "script/insertcodes.h"
#include "script/plotstrings.h"
#include "script/run_test_util.h"

namespace {

using scripttest::RunScope;

// One row of the command table: what to run and what string 0, global 0 and the reports must be
// afterwards. The report text is read only when level is not 0.
struct StringCase {
  // Becomes the last part of the gtest name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // The statements of script 1's do(); global 0 keeps a command's value.
  const char* body;
  const char* text0;  // string 0 afterwards
  // A row without V() expects 0 here. Rows whose command should itself give 0 can set global 0 to
  // 9 first, so that a value that was never stored shows up.
  int global0;
  int level;  // 0: no report at all
  const char* report;
};

// Shorthands: S(n, "t") sets string n; V(cmd) keeps a value in global 0.
std::string expand_body(const std::string& body) {
  std::string out;
  // The scan takes no account of quotes, so a text inside a row must not hold S( or V( after a
  // character that is not a letter or digit. Insert codes such as ${S0} and ${V7} pass through
  // untouched because no bracket follows the letter.
  for (std::size_t i = 0; i < body.size(); ++i) {
    // The letter counts only when it does not end a longer word. S(0, "A") becomes cmd(251, 0,
    // "A"): just the opening is rewritten, and the shorthand's own closing bracket closes the long
    // form. At the last character compare() sees one character only and cannot match. The cast is
    // needed because isalnum is undefined for negative char values.
    if (body.compare(i, 2, "S(") == 0 && (i == 0 || !isalnum(static_cast<unsigned char>(body[i - 1])))) {
      out += "cmd(251, ";
      // Skips the bracket; the loop's own step skips the letter.
      i += 1;
    } else if (body.compare(i, 2, "V(") == 0 && (i == 0 || !isalnum(static_cast<unsigned char>(body[i - 1])))) {
      out += "setvar(gref(0), ";
      i += 1;
    } else {
      out += body[i];
    }
  }
  return out;
}

class StringCommand : public ::testing::TestWithParam<StringCase> {};

// Wraps the row's statements in script 1's do(), runs the script and then reads the results from
// the string, the global and the message sink. The hooks, the name and the script must all be in
// place before the trigger.
TEST_P(StringCommand, TextValueAndReport) {
  const StringCase& c = GetParam();
  RunScope scope;
  // As the start-up does: range checks inside a command reach scripterr.
  install_script_hooks();
  // The name the getscriptname row expects to read back for ID 1; that row's counterpart asks for
  // 9999, which has no entry.
  script_names().push_back(ScriptName{1, "one"});
  scope.scripts("script 1\ncode do(" + expand_body(c.body) + ")\n");
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(plotstring(0).text, c.text0) << scripttest::all_texts(scope.sink);
  EXPECT_EQ(script_global(0), c.global0);
  // Level 0 demands silence, while any other level demands exactly one matching report and does
  // not count different ones. The gtest macros are built to stand as an unbraced if body, so the
  // else belongs to this if.
  if (c.level == 0) EXPECT_EQ(scope.scripterr_count(), 0) << scripttest::all_texts(scope.sink);
  else EXPECT_EQ(scope.reported(c.level, c.report), 1) << scripttest::all_texts(scope.sink);
}

// String 0 is the destination and the other strings are inputs. Positions count from 1: searching
// "hello" for "l" gives 3, and trimming from 2 to the end leaves "ello". The counts in the format
// reports include the two string IDs, so cmd(565, 0, 1, 1) has 3 arguments though it supplies one
// value. Replacing "a" by "aa" in "aaa" gives six letters and the value 3, since inserted text is
// not searched again. Binary output is grouped in eights from the low end, so 256 reads "1
// 00000000".
const StringCase kCases[] = {
    {"appendnumber_zero_padded", "V(cmd(213, 0, 7, 3, 1))", "007", 3, 0, ""},
    {"appendnumber_left_justified", "cmd(213, 0, 7, -3)", "7  ", 0, 0, ""},
    {"appendnumber_width_one", "cmd(213, 0, 7, 1)", "7", 0, 0, ""},
    {"appendnumber_sign_before_zeros", "cmd(213, 0, -7, 4, 1)", "-007", 0, 0, ""},
    {"appendnumber_pad_without_width_flag", "cmd(213, 0, 7, 3, 0)", "  7", 0, 0, ""},
    {"appendnumber_onto_text", "S(0, \"n=\"), V(cmd(213, 0, 12))", "n=12", 4, 0, ""},
    {"format_percent", "S(1, \"%d%%\"), V(cmd(565, 0, 1, 42))", "42%", 0, 0, ""},
    {"format_unknown_code_uses_a_value", "S(1, \"a%qb%d\"), cmd(565, 0, 1, 5, 6)", "ab6", 0, 0, ""},
    {"format_binary_256", "S(1, \"%b\"), cmd(565, 0, 1, 256)", "1 00000000", 0, 0, ""},
    {"format_binary_255", "S(1, \"%b\"), cmd(565, 0, 1, 255)", "11111111", 0, 0, ""},
    {"format_binary_negative", "S(1, \"%b\"), cmd(565, 0, 1, -1)",
     "11111111 11111111 11111111 11111111", 0, 0, ""},
    {"format_hex_octal", "S(1, \"%x %o %x\"), cmd(565, 0, 1, -1, 8, 255)", "ffffffff 10 ff", 0, 0, ""},
    {"format_char_and_string", "S(2, \"two\"), S(1, \"%c%s\"), cmd(565, 0, 1, 65, 2)", "Atwo", 0, 0, ""},
    {"format_too_few_values", "S(1, \"x%d y%d z\"), cmd(565, 0, 1, 1)", "x1 y%d z", 0, 5,
     "There are only 3 formatting arguments, but format string has more codes than that:\nx%d y%d z"},
    {"format_too_many_values", "S(1, \"%d\"), cmd(565, 0, 1, 1, 2)", "1", 0, 5,
     "There were more arguments (4) than were needed (only 3):\n%d"},
    {"format_lone_percent", "S(1, \"x%\"), cmd(565, 0, 1)", "x%", 0, 5, "Found lone % at end of format string:\nx%"},
    {"format_char_out_of_range", "S(1, \"<%c>\"), cmd(565, 0, 1, 300)", "<>", 0, 5, "invalid %c character code 300"},
    {"format_bad_string_value", "S(1, \"<%s>\"), cmd(565, 0, 1, 100)", "<>", 0, 5, "invalid string ID 100"},
    {"format_bad_destination", "V(cmd(565, 100, 1))", "", 0, 5, "invalid string ID 100"},
    {"search_found", "S(0, \"hello\"), S(1, \"l\"), V(cmd(238, 0, 1, 0))", "hello", 3, 0, ""},
    {"search_from_start", "S(0, \"hello\"), S(1, \"l\"), V(cmd(238, 0, 1, 4))", "hello", 4, 0, ""},
    {"search_start_clamped", "S(0, \"hello\"), S(1, \"o\"), V(cmd(238, 0, 1, 99))", "hello", 5, 0, ""},
    {"search_in_empty", "S(1, \"\"), setvar(gref(0), 9), V(cmd(238, 0, 1, 1))", "", 0, 0, ""},
    {"ascii_at_zero", "S(0, \"A\"), setvar(gref(0), 9), V(cmd(219, 0, 0))", "A", 0, 0, ""},
    {"ascii_at_one", "cmd(212, 0, 233), V(cmd(219, 0, 1))", "\xe9", 233, 0, ""},
    {"trim_blanks_at_both_ends", "S(0, \" \\t a b \\n\"), cmd(239, 0, -1)", "a b", 0, 0, ""},
    {"trim_start_zero", "S(0, \"hello\"), cmd(239, 0, 0, 2)", "he", 0, 0, ""},
    {"trim_rest", "S(0, \"hello\"), cmd(239, 0, 2, -1)", "ello", 0, 0, ""},
    {"trim_past_end", "S(0, \"hello\"), cmd(239, 0, 6, 2)", "", 0, 0, ""},
    {"replace_doubling", "S(0, \"aaa\"), S(1, \"a\"), S(2, \"aa\"), V(cmd(690, 0, 1, 2, -1, 0))", "aaaaaa", 3, 0, ""},
    {"replace_case_insensitive_once", "S(0, \"xAxa\"), S(1, \"a\"), S(2, \"-\"), V(cmd(690, 0, 1, 2, 1, 1))", "x-xa", 1,
     0, ""},
    {"replace_bad_id_level5", "V(cmd(690, 0, 1, 100, -1, 0))", "", 0, 5, "invalid string ID 100"},
    {"concatenate", "S(0, \"ab\"), S(1, \"cd\"), V(cmd(215, 0, 1))", "abcd", 4, 0, ""},
    {"appendascii_out_of_range", "S(0, \"a\"), cmd(212, 0, 256), V(cmd(212, 0, 98))", "ab", 2, 0, ""},
    {"delete_and_replace_char", "S(0, \"abc\"), cmd(217, 0, 2), cmd(218, 0, 1, 90), cmd(217, 0, 9)", "Zc", 0, 0, ""},
    {"compare", "S(0, \"Ab\"), S(1, \"ab\"), V(cmd(229, 0, 1))", "Ab", 0, 0, ""},
    {"number_from_string", "S(0, \"-12\"), V(cmd(358, 0, 5))", "-12", -12, 0, ""},
    {"number_default", "S(0, \"x\"), V(cmd(358, 0, 5))", "x", 5, 0, ""},
    {"set_from_table_value_and_context", "V(cmd(251, 0, \"t\")), cmd(251, 100, \"u\")", "t", 0, 4,
     "$# = \"...\": invalid string ID 100"},
    {"append_from_table_context", "S(0, \"t\"), cmd(252, 0, \"u\"), cmd(252, -1, \"u\")", "tu", 0, 4,
     "$# + \"...\": invalid string ID -1"},
    {"scripterror_no_message", "cmd(566, -1)", "", 0, 5, ": (Triggered with \"scripterror\", no message)"},
    {"scripterror_prefixed", "S(0, \"boom\"), cmd(566, 0)", "boom", 0, 5,
     ": (Triggered with \"scripterror\"):\nboom"},
    {"scripterror_raw", "S(0, \"boom\"), cmd(566, 0, 1)", "boom", 0, 5, ": boom"},
    {"assertequal_differs", "V(cmd(659, 1, 2, 0, \"a == b\"))", "a == b [actual values were 1 == 2]", 1, 0, ""},
    {"assertequal_equal", "S(0, \"kept\"), V(cmd(659, 2, 2, 0, \"x\"))", "kept", 0, 0, ""},
    {"assertequal_bad_string", "V(cmd(659, 1, 2, 100, \"x\"))", "", 0, 4,
     "assert expression string: invalid string ID 100"},
    {"expand_running_game", "setvar(gref(7), 33), S(0, \"v=${V7}\"), V(cmd(241, 0))", "v=33", 0, 0, ""},
    {"expand_bad_save_slot", "S(0, \"${V7}\"), V(cmd(241, 0, 1001))", "${V7}", 0, 5, "invalid save slot 1001"},
    {"expand_missing_save", "S(0, \"${V7}\"), V(cmd(241, 0, 3))", "${V7}", 0, 0, ""},
    {"keyname", "cmd(692, 0, 26)", "[", 0, 0, ""},
    {"keyname_out_of_range", "S(0, \"k\"), cmd(692, 0, 164)", "k", 0, 4, "invalid keyboard scancode 164"},
    {"getscriptname_unknown", "S(0, \"k\"), cmd(567, 0, 9999)", "k", 0, 5, "getscriptname: invalid script ID 9999"},
    {"getscriptname", "cmd(567, 0, 1)", "one", 0, 0, ""},
    {"slicehandlevalid_empty", "setvar(gref(0), 9), V(cmd(439, 1))", "", 0, 0, ""},
    {"showvalue_then_string", "cmd(77, -5), S(0, \"s\"), cmd(210, 0)", "s", 0, 0, ""},
    {"bad_id_at_level_4", "cmd(211, 100)", "", 0, 4, "invalid string ID 100"},
};

// The lambda names each case after its row, so a single one can be picked with a filter such as
// Strings/StringCommand.TextValueAndReport/compare.
INSTANTIATE_TEST_SUITE_P(Strings, StringCommand, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StringCase>& p) { return std::string(p.param.name); });

// Sends values outside the ranges as well as inside them, then reads the fields both directly and
// through the commands that return them.
TEST(StringFields, ColourBitsAndPositionKeepTheirRanges) {
  RunScope scope;
  // Bit 16 is set first and must leave no mark; bit 3 is set and kept; bit 0 is set and then
  // cleared again, which shows that clearing one bit spares the others.
  scope.scripts(
      "script 1\ncode do(cmd(223, 0, -5, 300), cmd(221, 0, 16, 1), cmd(221, 0, 3, 1), cmd(221, 0, 0, 1), "
      "cmd(221, 0, 0, 0), cmd(220, 0, -4, 9), setvar(gref(0), cmd(222, 0, 3)), setvar(gref(1), cmd(222, 0, 16)), "
      "setvar(gref(2), cmd(224, 0)), setvar(gref(3), cmd(225, 0)))\n");
  scope.trigger(1);
  scope.run();
  // The colour -5 is stored as -1 and the background 300 as 255.
  EXPECT_EQ(plotstring(0).colour, -1);
  EXPECT_EQ(plotstring(0).background, 255);
  // Only bit 3 is left, and 1 << 3 is 8.
  EXPECT_EQ(plotstring(0).bits, 8);
  EXPECT_EQ(script_global(0), 1);
  EXPECT_EQ(script_global(1), 0);
  // Unlike the colours, a negative position is kept as given.
  EXPECT_EQ(script_global(2), -4);
  EXPECT_EQ(script_global(3), 9);
}

// A width of two billion in either direction yields 1000 characters. The positive width puts the
// digit at the end and the negative one puts it at the start, so the justification must survive
// the cut.
TEST(StringFields, AHugeWidthStaysSmall) {
  RunScope scope;
  scope.scripts("script 1\ncode do(cmd(213, 0, 7, 2000000000), cmd(213, 1, 7, -2000000000))\n");
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(plotstring(0).text.size(), 1000u);
  EXPECT_EQ(plotstring(0).text.back(), '7');
  EXPECT_EQ(plotstring(1).text.size(), 1000u);
  EXPECT_EQ(plotstring(1).text.front(), '7');
}

struct GrowthCase {
  const char* name;
  const char* setup;  // statements before the loop
  const char* pass;   // a statement that doubles string 0
};

// Most rows double "ab" or its letters: replace turns "ab" into "aab" and then "aaaab". The expand
// row grows faster, because each of its codes stands for the whole string: 10 characters become
// 20, then 80, 1280 and 327680.
const GrowthCase kDoubling[] = {
    {"concatenate", "S(0, \"ab\")", "cmd(215, 0, 0)"},
    {"replace", "S(0, \"ab\"), S(1, \"a\"), S(2, \"aa\")", "cmd(690, 0, 1, 2, -1, 0)"},
    {"format", "S(0, \"ab\"), S(1, \"%s%s\")", "cmd(565, 0, 1, 0, 0)"},
    {"expand", "S(0, \"${S0}${S0}\")", "cmd(241, 0)"},
};

class StringGrowth : public ::testing::TestWithParam<GrowthCase> {};

// Carries the current row to doubling_child, which is passed on as a function without parameters.
// It must be set before run_limited is called.
const GrowthCase* g_growth = nullptr;

// Forty passes would double string 0 to terabytes: it stops at the limit,
// each pass past it reported, and the script ends.
int doubling_child() {
  RunScope scope;
  install_script_hooks();
  // Only the setup goes through expand_body, so the pass must be written without shorthands. The
  // last statement sets global 1, which proves that the script got past the loop.
  scope.scripts(std::string("script 1\nvariables 1\ncode do(") + expand_body(g_growth->setup) +
                ", for(lref(0), 1, 40, 1, do(" + g_growth->pass + ")), setvar(gref(1), 1))\n");
  scope.trigger(1);
  scope.run();
  const std::size_t n = plotstring(0).text.size();
  // Each failed check returns its own number, so the result tells which one it was; 0 means that
  // all held.
  if (script_global(1) != 1) return 1;
  // The last accepted length need not be the limit itself. Concatenating reaches 2 * 2^19 =
  // 1048576 exactly, but replacing stops at 2^19 + 1 = 524289, as the next pass would need
  // 1048577. A quarter of the limit, 262144, is low enough for each row.
  if (n > kMaxPlotStringLength || n <= kMaxPlotStringLength / 4) return 2;
  // Concatenating uses up 19 of the 40 passes and has the other 21 refused, so ten reports leave a
  // wide margin.
  if (scope.reported(5, "a string can hold at most 1048576 characters; it is left as it was") < 10) return 3;
  return 0;
}

TEST_P(StringGrowth, DoublingInALoopStopsAtTheLimit) {
  g_growth = &GetParam();
  EXPECT_TRUE(testkit::run_limited(doubling_child).passed());
}

// The prefix Strings can be used again because the suite name differs.
INSTANTIATE_TEST_SUITE_P(Strings, StringGrowth, ::testing::ValuesIn(kDoubling),
                         [](const ::testing::TestParamInfo<GrowthCase>& p) { return std::string(p.param.name); });

// String 0 filled to the limit; one more character is refused and the
// string stays as it was.
TEST(StringLimit, EveryAppendIsRefusedPastIt) {
  // Each call would lengthen the full string by exactly one character. The replace call swaps a
  // single "b" for "bb", and the format call writes string 0 followed by an "x" back into string
  // 0.
  const char* const kOneMore[] = {
      "V(cmd(215, 0, 1))",          "V(cmd(212, 0, 65))",
      "V(cmd(213, 0, 5))",          "V(cmd(252, 0, \"x\"))",
      "V(cmd(690, 0, 2, 3, 1, 0))", "V(cmd(565, 0, 4, 0))",
  };
  for (const char* call : kOneMore) {
    // A new scope for each call, so that the report counts below belong to that call alone.
    RunScope scope;
    install_script_hooks();
    // "ab" doubled 19 times has 2 * 2^19 = 1048576 characters, exactly the limit, and so the
    // filling itself must cause no report.
    scope.scripts(std::string("script 1\nvariables 1\ncode do(") +
                  expand_body("S(0, \"ab\"), S(1, \"x\"), S(2, \"b\"), S(3, \"bb\"), S(4, \"%sx\")") +
                  ", for(lref(0), 1, 19, 1, do(cmd(215, 0, 0))), setvar(gref(0), -1), " + expand_body(call) +
                  ", setvar(gref(1), 1))\n");
    scope.trigger(1);
    scope.run();
    // Has to be an ASSERT: substr on the next line throws when the string is shorter than its
    // start position.
    ASSERT_EQ(plotstring(0).text.size(), kMaxPlotStringLength) << call;
    EXPECT_EQ(plotstring(0).text.substr(kMaxPlotStringLength - 4), "abab") << call;
    EXPECT_EQ(script_global(1), 1) << call;
    EXPECT_EQ(scope.reported(5, "a string can hold at most 1048576 characters; it is left as it was"), 1)
        << call << scripttest::all_texts(scope.sink);
    // Together with the check above, this shows that the refusal is the only report.
    EXPECT_EQ(scope.scripterr_count(), 1) << call << scripttest::all_texts(scope.sink);
  }
}

TEST(StringLogging, TraceAndUnpairedTraceValues) {
  RunScope scope;
  // The first trace prints a string; the other two take names and values in turn, and the first of
  // those ends on a name without a value.
  scope.scripts(
      "script 1\ncode do(cmd(251, 0, \"hi\"), cmd(232, 0), cmd(466, \"a\", 1, \"b\"), cmd(466, \"c\", -2))\n");
  scope.trigger(1);
  scope.run();
  EXPECT_EQ(gdtest::count_containing(scope.sink, "TRACE: hi"), 1) << scripttest::all_texts(scope.sink);
  // The unpaired name is still printed, with its equals sign.
  EXPECT_EQ(gdtest::count_containing(scope.sink, "TRACE: a = 1, b = "), 1);
  EXPECT_EQ(gdtest::count_containing(scope.sink, "TRACE: c = -2"), 1);
}

TEST(StringLogging, ShownValue) {
  RunScope scope;
  // Showing and clearing are in separate scripts so that the value can be read between the two
  // runs.
  scope.scripts("script 1\ncode do(cmd(77, -5))\nscript 2\ncode do(cmd(79))\n");
  scope.trigger(1);
  scope.run();
  // The shown value outlasts the script that set it and goes only when script 2 runs.
  EXPECT_EQ(shown_value(), "-5");
  scope.trigger(2);
  scope.run();
  EXPECT_EQ(shown_value(), "");
}

}  // namespace
