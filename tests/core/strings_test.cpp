/*
 * Checks the general string helpers: splitting, wrapping, replacing, line end conversion, padding,
 * byte filters and writing text with CR LF line ends. Most tests are tables of inputs and exact
 * results. The wrapping tests build on each other, since split_line_positions is given the lines
 * that wordwrap and split_string made and must find them again in the unwrapped source. Tests that
 * expect a report, or expect none, hold a MessageSinkScope during the call, and the write failure
 * comes from a process-wide hook that must be cleared again.
 */
#include "core/strings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

#include "core/fileio.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

using Texts = std::vector<std::string>;

TEST(SplitString, KeepsEmptyPiecesAndAlwaysGivesOne) {
  struct Case {
    std::string text, separator;
    Texts pieces;
  };
  // There is one piece more than there are separators, so "a," ends in an empty piece. An empty
  // separator matches nowhere and leaves the text whole.
  const Case cases[] = {
      {"a,,b", ",", {"a", "", "b"}}, {"abc", ",", {"abc"}},       {"", ",", {""}},
      {"a,", ",", {"a", ""}},        {",", ",", {"", ""}},        {"x\\y\\z", "\\", {"x", "y", "z"}},
      {"l1\nl2", "\n", {"l1", "l2"}}, {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) {
    // The old entry must be gone afterwards: the pieces replace the contents and are not appended.
    Texts pieces{"stale"};
    split_string(c.text, pieces, c.separator);
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

TEST(Wordwrap, BreaksAtSeparatorsSpacesOrHard) {
  struct Case {
    std::string text;
    int32_t width;
    std::string wrapped;
  };
  // Positions count from 1. A line breaks at the last space from width div 2 to width + 1, and
  // that space disappears; without one it is cut after width characters and nothing is lost. In
  // "one two three four" at 9 the space at position 8 wins, which gives "one two".
  const Case cases[] = {
      {"aaaa bbbb", 4, "aaaa\nbbbb"},
      {"aaaaaaaaaa", 4, "aaaa\naaaa\naa"},
      {"abc", 4, "abc"},
      {"ab\ncdefgh", 4, "ab\ncdef\ngh"},
      {"abcd\nefgh", 4, "abcd\nefgh"},      // a separator at position width + 1 is kept
      {"a bcdefgh", 4, "a\nbcde\nfgh"},     // the space at position width div 2 still breaks
      {"a bcdefghi", 6, "a bcde\nfghi"},    // one before it does not
      {"abcdef\n", 3, "abc\ndef\n"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"abc", 0, "a\nb\nc"},  // no width is taken as 1
  };
  for (const Case& c : cases) EXPECT_EQ(wordwrap(c.text, c.width, "\n"), c.wrapped) << c.text << " " << c.width;
  EXPECT_EQ(wordwrap("aaaa bbbb|cc", 4, "|"), "aaaa|bbbb|cc");
}

// Four megabytes at one character a line, in a child under a CPU limit:
// each line costs what it holds, so the wrap ends far inside a limit that a
// cost per line growing with the text would pass.
[[noreturn]] void wrap_four_megabytes() {
  // The limit stays with the process once set, so this must run in the child that EXPECT_EXIT
  // makes. A wrap that uses up the ten seconds is killed by a signal, which does not count as exit
  // code 0.
  const rlimit cpu{10, 10};
  setrlimit(RLIMIT_CPU, &cpu);
  std::string text, expected;
  while (text.size() < 4000000) {
    text += "abc ";
    // At width 1 the space after "c" sits at position 2, width + 1, so it turns into the break and
    // adds no line of its own.
    expected += "a\nb\nc\n";
  }
  std::_Exit(wordwrap(text, 1, "\n") == expected ? 0 : 1);
}

TEST(Wordwrap, ALongTextAtWidthOneEndsWithinACpuLimit) {
  EXPECT_EXIT(wrap_four_megabytes(), testing::ExitedWithCode(0), "");
}

TEST(SplitLinePositions, FindsEachLineInTheOriginal) {
  struct Case {
    std::string source;
    int32_t width;
    std::vector<int32_t> positions;
  };
  // Offsets count from 0 in the source. "aaaa bbbb" gives 5 because the swallowed space counts
  // there, while a hard cut skips nothing. The text ending in "\n" has a last, empty line at 7,
  // just past its end.
  const Case cases[] = {
      {"aaaa bbbb", 4, {0, 5}},   {"aaaaaaaaaa", 4, {0, 4, 8}}, {"ab\ncdefgh", 4, {0, 3, 7}},
      {"abcdef\n", 3, {0, 3, 7}}, {"", 4, {0}},
  };
  for (const Case& c : cases) {
    testkit::MessageSinkScope sink;
    Texts lines;
    split_string(wordwrap(c.source, c.width, "\n"), lines, "\n");
    std::vector<int32_t> positions;
    split_line_positions(c.source, lines, positions, "\n");
    EXPECT_EQ(positions, c.positions) << c.source;
    EXPECT_TRUE(sink.empty()) << c.source;
  }
}

TEST(SplitLinePositions, LinesThatDoNotFitTheSourceAreReported) {
  // In turn: the text left after "de", the text left after "ab", a line too many, a line longer
  // than the source, and no lines at all. Positions still get one entry a line, so indexing them
  // by line stays in range.
  const Texts bad[] = {{"abc", "de"}, {"ab"}, {"abc def", "x"}, {"abcdefgh"}, {}};
  for (const Texts& lines : bad) {
    testkit::MessageSinkScope sink;
    std::vector<int32_t> positions;
    split_line_positions("abc def", lines, positions, "\n");
    EXPECT_EQ(positions.size(), lines.size());
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                   {ErrorLevel::BugScreen, "split_line_positions buggy or called with bad args"}}));
  }
}

TEST(ReplaceSubstring, CountsAndNeverSearchesAReplacementAgain) {
  struct Case {
    std::string text, find, replacement;
    int32_t max_count;
    bool caseless;
    std::string result;
    int32_t count;
  };
  // -1 sets no limit and 0 replaces nothing. In "ab" the replacement "aab" contains the searched
  // "a", so a search that went back into it would never end; it goes on behind the inserted text.
  const Case cases[] = {
      {"aaa", "a", "aa", -1, false, "aaaaaa", 3},
      {"aaa", "a", "aa", 2, false, "aaaaa", 2},
      {"aaa", "a", "aa", 0, false, "aaa", 0},
      {"ab", "a", "aab", -1, false, "aabb", 1},
      {"Hello HELLO", "hello", "bye", -1, true, "bye bye", 2},
      {"Hello HELLO", "hello", "bye", -1, false, "Hello HELLO", 0},
      {"abc", "", "x", -1, false, "abc", 0},
      {"a.b.c", ".", "", -1, false, "abc", 2},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(replace_substring(text, c.find, c.replacement, c.max_count, c.caseless), c.count) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
  }
}

std::string shout(const std::string& match, void* data) {
  ++*static_cast<int*>(data);
  std::string out = match;
  // toupper is undefined for negative values other than EOF, so a char above 127 has to pass
  // through unsigned char.
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return "<" + out + ">";
}

TEST(ReplaceWithCallback, HandsOverThePieceAsItStands) {
  std::string text = "Cat cAT dog";
  int calls = 0;
  // The returned "<CAT>" would match "cat" again without regard to case; a count of 2 shows that
  // it is not searched.
  EXPECT_EQ(replace_with_callback(text, "cat", shout, &calls, -1, true), 2);
  EXPECT_EQ(text, "<CAT> <CAT> dog");
  EXPECT_EQ(calls, 2);
}

TEST(ConvertNewlines, TurnsLineEndsIntoTheGivenNewline) {
  // A "\r\n" pair counts as one line end, and a "\r" without a line feed is left as it is.
  EXPECT_EQ(convert_newlines("a\r\nb\nc\r", "\n"), "a\nb\nc\r");
  EXPECT_EQ(convert_newlines("a\r\nb\n", "\r\n"), "a\r\nb\r\n");
  EXPECT_EQ(convert_newlines("a\nb\r\n", "<br>"), "a<br>b<br>");
}

TEST(WriteTextFileCrlf, WritesEveryLineFeedAsCrLf) {
  testkit::TempDir dir;
  ASSERT_TRUE(write_text_file_crlf("a\nb\r\nc", dir.file("out.txt")));
  // Only the line feed is expanded, so text that already holds "\r\n" ends up with a second "\r".
  EXPECT_EQ(testkit::read_text(dir.file("out.txt")), "a\r\nb\r\r\nc");
  ASSERT_TRUE(write_text_file_crlf("", dir.file("out.txt")));
  EXPECT_EQ(testkit::read_text(dir.file("out.txt")), "");
  EXPECT_FALSE(write_text_file_crlf("x", dir.file("missing/out.txt")));
}

TEST(WriteTextFileCrlf, AFailedWriteIsReportedAndGivesFalse) {
  testkit::TempDir dir;
  testkit::MessageSinkScope sink;
  // The hook makes the write look as if only 2 bytes were taken, fewer than the text needs.
  set_file_write_fault([](int, const std::string&, std::size_t) -> std::size_t { return 2; });
  EXPECT_FALSE(write_text_file_crlf("a\nb", dir.file("out.txt")));
  set_file_write_fault(nullptr);
  EXPECT_FALSE(testkit::file_exists(dir.file("out.txt")));  // nothing half-written
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::ErrorLine, "write_string_to_file: Couldn't write " + dir.file("out.txt")}}));
}

TEST(PadText, CutsByModeThenPadsOnTheRight) {
  struct Case {
    std::string text, fill;
    int32_t width, mode;
    std::string result;
  };
  // Mode 1 keeps the right end, mode 2 the left end, and mode 0 lets a long text stand. Padding
  // uses just the first fill character, and a negative width acts like 0.
  const Case cases[] = {
      {"abcdef", ".", 4, 1, "cdef"}, {"abcdef", ".", 4, 2, "abcd"}, {"ab", ".", 4, 0, "ab.."},
      {"abcdef", ".", 4, 0, "abcdef"}, {"ab", ".", 4, 1, "ab.."},   {"ab", "-=", 5, 2, "ab---"},
      {"ab", ".", -3, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pad_text(c.text, c.fill, c.width, c.mode), c.result) << c.text << " " << c.width << " " << c.mode;
}

TEST(CharFilters, WorkOnBytes) {
  EXPECT_EQ(add_quotes("a \"b\""), "\"a \"b\"\"");
  EXPECT_EQ(remove_chars("a-b_c-", "-_"), "abc");
  EXPECT_EQ(keep_only_chars("a1b2c3", "0123456789"), "123");
  EXPECT_EQ(rotate_chars("ab", 1), "bc");
  // A "\0" literal would convert to an empty string, so the one-byte result is built by length.
  EXPECT_EQ(rotate_chars("\xff", 1), std::string(1, '\0'));
  EXPECT_EQ(rotate_chars("a", -1), "`");
  EXPECT_EQ(rotate_chars("a", 256 * 3), "a");
  // INT32_MIN + 1 is -2147483647, which is 1 modulo 256, so 'a' moves on to 'b'.
  EXPECT_EQ(rotate_chars("a", INT32_MIN + 1), "b");
  EXPECT_TRUE(starts_with("abc", ""));
  EXPECT_TRUE(starts_with("abc", "ab"));
  EXPECT_FALSE(starts_with("ab", "abc"));
  EXPECT_EQ(zstr_or_empty(nullptr), "");
  EXPECT_EQ(zstr_or_empty("z"), "z");
}

}  // namespace
