/*
 * Compares the conversions between UTF-8, Latin-1, 16-bit text and code pages with Python and
 * iconv, which run as separate programs, and with fixed strings for the edge cases. 16-bit text
 * goes to and from iconv as raw UTF-16LE bytes copied straight into or out of char16_t, so the
 * tests count on a little-endian machine. Converters that return a raw buffer hand it over to the
 * caller; the take_ helpers copy it into a string and free it.
 */
#include "core/encodings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "kit/fixtures.h"
#include "kit/message_sink.h"

namespace {

std::string python(const std::string& program, const std::string& input = "") {
  testkit::ToolResult r = testkit::run_tool({"python3", "-c", program}, input);
  EXPECT_EQ(r.status, 0) << program;
  return r.out;
}

std::u16string take_wide(char16_t* w) {
  // A null result becomes visible text, so a failed conversion cannot pass for an empty string.
  std::u16string s = w ? std::u16string(w) : u"<null>";
  std::free(w);
  return s;
}

std::string take_text(char* t) {
  std::string s = t ? std::string(t) : "<null>";
  std::free(t);
  return s;
}

std::u16string wide_of_bytes(const std::string& le16) {
  std::u16string w(le16.size() / 2, u'\0');
  std::memcpy(w.data(), le16.data(), w.size() * 2);
  return w;
}

std::string bytes_of_wide(const std::u16string& w) {
  return std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2);
}

std::string latin1_walk(const std::u16string& w, int size) {
  // The buffer starts full of '#', so a zero at position n proves that the walk ended the text
  // itself. Size 0 leaves no room for a terminator, so that check is skipped.
  std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '#');
  int n = wide_to_latin1(w.c_str(), out.data(), size);
  if (size > 0) {
    EXPECT_EQ(out[static_cast<std::size_t>(n)], '\0');
  }
  return out.substr(0, static_cast<std::size_t>(n));
}

}  // namespace

TEST(CompositionTable, EqualsThePythonUnicodeDatabase) {
  // Python lists the characters from U+00C0 to U+04FF that split into one base and one mark,
  // leaving out the compatibility forms tagged with '<'. A row reads "0065 0301 00E9". Rows are
  // sorted by base, then mark, so the text comparison also holds the table to that order.
  std::string expected = python(R"(
import unicodedata
rows = []
for cp in range(0xC0, 0x500):
    d = unicodedata.decomposition(chr(cp))
    if d and not d.startswith('<') and len(d.split()) == 2:
        b, m = (int(x, 16) for x in d.split())
        rows.append((b, m, cp))
for r in sorted(rows):
    print('%04X %04X %04X' % r)
)");
  std::ostringstream ours;
  char line[32];
  for (const CompositionEntry& e : composition_table()) {
    std::snprintf(line, sizeof line, "%04X %04X %04X\n", e.base, e.mark, e.composed);
    ours << line;
  }
  EXPECT_EQ(composition_table().size(), 328u);
  EXPECT_EQ(ours.str(), expected);
}

TEST(CompositionTable, EveryPairComposesInTheWideWalk) {
  for (const CompositionEntry& e : composition_table()) {
    char16_t in[] = {e.base, e.mark, 0};
    // Room for both units and a terminator, so a pair that fails to compose shows as a count of 2
    // instead of being cut short.
    char16_t out[4] = {};
    ASSERT_EQ(compose_wide(in, out, 4), 1) << std::hex << e.composed;
    EXPECT_EQ(out[0], e.composed);
  }
}

TEST(Utf8ToLatin1, SpecimenTexts) {
  struct Case {
    const char* utf8;
    const char* latin1;
  } cases[] = {
      {"\xC3\xA9", "\xE9"},         // é
      {"e\xCC\x81", "\xE9"},        // e + combining acute
      {"\xC4\x81", "?"},            // ā
      {"A\xCC\x84", "?"},           // A + macron composes to U+0100
      {"x\xF0\x9F\x98\x80y", "x?y"},  // above U+FFFF
      {"\xCC\x81", "?"},            // a lone mark
      {"plain", "plain"},
  };
  testkit::MessageSinkScope sink;
  for (const Case& c : cases) EXPECT_EQ(utf8_to_latin1(c.utf8), c.latin1) << c.utf8;
  EXPECT_EQ(utf8_to_latin1(""), "");
  EXPECT_TRUE(sink.empty());
}

TEST(Utf8ToLatin1, InvalidTextIsLoggedAndPassedThrough) {
  testkit::MessageSinkScope sink;
  // 0xE9 announces a three-byte character that never comes, so the text is not UTF-8 and is
  // returned byte for byte.
  EXPECT_EQ(utf8_to_latin1("caf\xE9"), "caf\xE9");
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::DebugLine, "utf8_length(caf\xE9) failed"}}));
}

TEST(Utf8ToLatin1, AgreesWithIconvAndPythonDecompositions) {
  // Every Latin-1 character, from UTF-8 made by iconv.
  std::string latin1;
  for (int c = 1; c < 256; ++c) latin1 += static_cast<char>(c);
  testkit::ToolResult utf8 = testkit::run_tool({"iconv", "-f", "LATIN1", "-t", "UTF-8"}, latin1);
  ASSERT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8_to_latin1(utf8.out), latin1);

  // Each decomposable Latin-1 letter in its decomposed form (NFD) composes back.
  std::istringstream lines(python(R"(
import unicodedata
for c in range(0xA0, 0x100):
    d = unicodedata.normalize('NFD', chr(c))
    if len(d) == 2:
        print('%02X %s' % (c, d.encode('utf-8').hex()))
)"));
  int count = 0;
  // A line such as "E9 65cc81" holds the expected Latin-1 code and, from index 3, the UTF-8 bytes
  // in hex.
  for (std::string line; std::getline(lines, line); ++count) {
    int expected = std::stoi(line.substr(0, 2), nullptr, 16);
    std::string hex = line.substr(3), bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(utf8_to_latin1(bytes), std::string(1, static_cast<char>(expected))) << line;
  }
  // Without the count, empty output from Python would pass unnoticed.
  EXPECT_EQ(count, 53);
}

TEST(Utf8Length, SpecimenTexts) {
  // A result of 0 or more counts characters. Text that ends inside a character gives -1; other bad
  // bytes give -(good characters before them + 2), so "ab\xFF" gives -(2 + 2) = -4.
  struct Case {
    const char* text;
    int length;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9t\xC3\xA9", 3},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", 2},
      {"\xC3", -1},
      {"ab\xFF", -4},
      {"\xC0\x80", -2},              // overlong
      {"a\xE0\x80\x80", -3},         // overlong three-byte form
      {"\xED\xA0\x80", -2},          // a surrogate
      {"\xF4\x90\x80\x80", -2},      // above U+10FFFF
      {"\xF4\x8F\xBF\xBF", 1},       // U+10FFFF
      {"ab\xE2\x82", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_length(c.text), c.length) << testkit::hex(testkit::bytes_of(c.text));
  EXPECT_EQ(utf8_length(nullptr), 0);
}

TEST(Utf8Length, AgreesWithPythonOnRandomBytes) {
  // Short runs of bytes weighted towards lead and continuation bytes; Python's
  // strict decoder is the reference for what is well formed.
  testkit::Bytes noise = testkit::random_bytes(6000, 99);
  std::vector<std::string> texts;
  std::string input;
  for (std::size_t i = 0; i + 6 <= noise.size(); i += 6) {
    std::string t;
    for (std::size_t k = 0; k < 1u + noise[i] % 5u; ++k) {
      std::uint8_t b = noise[i + 1 + k];
      // Values below 0x40 become letters, for example 0x1B gives 'B'; those from 0x40 to 0x7F
      // become continuation bytes, 0x41 giving 0x81; the rest stay. No zero byte can arise, which
      // would end the C string early.
      t += static_cast<char>(b < 0x40 ? 0x41 + b % 26 : b < 0x80 ? 0x80 | (b & 0x3F) : b);
    }
    texts.push_back(t);
    input += testkit::hex(testkit::bytes_of(t)) + "\n";
  }
  std::istringstream expected(python(R"(
import sys
for line in sys.stdin:
    data = bytes.fromhex(line)
    try:
        print(len(data.decode('utf-8')))
    except UnicodeDecodeError as e:
        print(-1 if e.reason == 'unexpected end of data' else -(len(data[:e.start].decode('utf-8')) + 2))
)", input));
  int valid = 0;
  for (const std::string& t : texts) {
    std::string line;
    ASSERT_TRUE(std::getline(expected, line));
    int want = std::stoi(line);
    EXPECT_EQ(utf8_length(t.c_str()), want) << testkit::hex(testkit::bytes_of(t));
    valid += want >= 0;
  }
  EXPECT_GT(valid, 50);
}

TEST(Utf8Decode, Units) {
  int length = -7;
  // A character above U+FFFF becomes a single '?', so the length is 4. Null input gives an
  // allocated empty string, malformed input a null pointer.
  EXPECT_EQ(take_wide(utf8_decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", &length)), u"a\u00E9\u20AC?");
  EXPECT_EQ(length, 4);
  EXPECT_EQ(take_wide(utf8_decode(nullptr, &length)), u"");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(take_wide(utf8_decode("ok\xC3")), u"<null>");
}

TEST(WideToLatin1, StopsAtTheBufferSize) {
  EXPECT_EQ(latin1_walk(u"abc", 3), "ab");
  EXPECT_EQ(latin1_walk(u"abc", 1), "");
  // The size includes the terminator. The letter and its accent share one output byte, so the two
  // places are full and x is left out.
  EXPECT_EQ(latin1_walk(u"e\u0301x", 2), "\xE9");
  EXPECT_EQ(latin1_walk(u"\u0100\u00FF", 10), "?\xFF");
  char untouched = '#';
  EXPECT_EQ(wide_to_latin1(u"abc", &untouched, 0), 0);
  EXPECT_EQ(untouched, '#');
  char16_t out[4];
  EXPECT_EQ(compose_wide(u"A\u0304\u0100", out, 4), 2);
  EXPECT_EQ(std::u16string(out), u"\u0100\u0100");
}

TEST(Utf8Encode, AgreesWithIconvOverTheBasicPlane) {
  std::u16string all;
  // The counter is wider than 16 bits because a char16_t would wrap to 0 before reaching 0x10000
  // and never end the loop. Lone surrogates are left out, as they have no valid UTF-8 form for
  // iconv to give.
  for (char32_t c = 1; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) all += static_cast<char16_t>(c);
  testkit::ToolResult ref = testkit::run_tool({"iconv", "-f", "UTF-16LE", "-t", "UTF-8"}, bytes_of_wide(all));
  ASSERT_EQ(ref.status, 0);
  int size = 0;
  EXPECT_EQ(ucs2_to_utf8(all.data(), static_cast<int>(all.size()), &size), ref.out);
  EXPECT_EQ(size, static_cast<int>(ref.out.size()) + 1);
  std::string one;
  char buf[4];
  for (char16_t c : all) one.append(buf, static_cast<std::size_t>(encode_utf8_char(buf, c)));
  EXPECT_EQ(one, ref.out);
}

TEST(Utf8Encode, Characters) {
  char buf[5] = "____";
  EXPECT_EQ(encode_utf8_char(buf, 0x20AC), 3);
  EXPECT_EQ(std::string(buf, 3), "\xE2\x82\xAC");
  EXPECT_EQ(encode_utf8_char(buf, 0x1F600), 4);
  EXPECT_EQ(std::string(buf, 4), "\xF0\x9F\x98\x80");
  std::memcpy(buf, "____", 4);
  EXPECT_EQ(encode_utf8_char(buf, 0x110000), 0);
  EXPECT_EQ(std::string(buf), "____");
  struct {
    std::uint32_t cp;
    int length;
  } lengths[] = {{0, 1}, {0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4}, {0x110000, 0}};
  for (auto l : lengths) EXPECT_EQ(utf8_char_length(l.cp), l.length) << l.cp;

  char16_t pair[] = {0xD83D, 0xDE00};
  int size = 0;
  // Each half of the surrogate pair is encoded on its own as three bytes, not joined into one
  // four-byte character; with the terminator that makes 7.
  EXPECT_EQ(ucs2_to_utf8(pair, 2, &size), "\xED\xA0\xBD\xED\xB8\x80");
  EXPECT_EQ(size, 7);
  EXPECT_EQ(ucs2_to_utf8(pair, 0, &size), "");
  EXPECT_EQ(size, 1);
}

TEST(Utf8Offsets, StepOverCharactersWithoutLookingPastTheText) {
  std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
  // A character counts as soon as its first byte is inside the range: 2 bytes cover 'a' and the
  // start of é, giving 2. Past the 10 bytes of text the count stays at 4.
  int counts[] = {0, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4};
  for (int n = 0; n <= 11; ++n) EXPECT_EQ(utf8_count_in_bytes(text, n), counts[n]) << n;
  int offsets[] = {0, 1, 3, 6, 10, 10};
  for (int n = 0; n <= 5; ++n) EXPECT_EQ(utf8_byte_offset(text, n), offsets[n]) << n;
  EXPECT_EQ(utf8_byte_offset("x\xE2", 2), 2);
  EXPECT_EQ(utf8_count_in_bytes("\xE2\x82", 2), 1);
}

TEST(CodePages, AgreeWithIconvWhereBothDefineTheBytes) {
  struct Case {
    int codepage;
    const char* iconv_name;
  } cases[] = {{1252, "CP1252"}, {0, "CP1252"}, {1251, "CP1251"}, {437, "CP437"}, {28592, "ISO-8859-2"}};
  for (const Case& c : cases) {
    // One byte a line: iconv -c leaves the lines of undefined bytes empty.
    std::string lines;
    for (int b = 1; b < 256; ++b)
      if (b != '\n') lines += std::string(1, static_cast<char>(b)) + "\n";
    std::u16string defined =
        wide_of_bytes(testkit::run_tool({"iconv", "-c", "-f", c.iconv_name, "-t", "UTF-16LE"}, lines).out);
    std::string bytes;
    std::size_t at = 0;
    for (int b = 1; b < 256; ++b) {
      if (b == '\n') continue;
      // The line for byte b is empty if iconv knows no character for it. Such bytes are kept out
      // of the round trip, since iconv without -c would fail on them.
      std::size_t end = defined.find(u'\n', at);
      ASSERT_NE(end, std::u16string::npos);
      if (end > at) bytes += static_cast<char>(b);
      at = end + 1;
    }
    ASSERT_GT(bytes.size(), 120u) << c.iconv_name;
    testkit::ToolResult ref = testkit::run_tool({"iconv", "-f", c.iconv_name, "-t", "UTF-16LE"}, bytes);
    ASSERT_EQ(ref.status, 0);
    std::u16string wide = take_wide(multibyte_to_wide(bytes.c_str(), c.codepage));
    EXPECT_EQ(wide, wide_of_bytes(ref.out)) << c.iconv_name;
    EXPECT_EQ(take_text(wide_to_multibyte(wide.c_str(), c.codepage)), bytes) << c.iconv_name;
  }
  std::string utf8 = "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xD0\x96 \xF0\x9F\x98\x80";
  testkit::ToolResult ref = testkit::run_tool({"iconv", "-f", "UTF-8", "-t", "UTF-16LE"}, utf8);
  // Unlike utf8_decode, this path keeps the character above U+FFFF as a surrogate pair, as iconv
  // does.
  std::u16string wide = take_wide(multibyte_to_wide(utf8.c_str(), CP_UTF8));
  EXPECT_EQ(wide, wide_of_bytes(ref.out));
  EXPECT_EQ(take_text(wide_to_multibyte(wide.c_str(), CP_UTF8)), utf8);
}

TEST(CodePages, UndefinedCharactersAndUnknownCodePages) {
  EXPECT_EQ(take_wide(multibyte_to_wide("a\x81z", 1252)), u"a\uFFFDz");
  EXPECT_EQ(take_text(wide_to_multibyte(u"a\u0100z", 1252)), "a?z");
  // An unknown code page gives an allocated empty string, not null.
  EXPECT_EQ(take_wide(multibyte_to_wide("abc", 4242)), u"");
  EXPECT_EQ(take_text(wide_to_multibyte(u"abc", -3)), "");
  EXPECT_EQ(take_wide(multibyte_to_wide(nullptr, 1252)), u"");
  EXPECT_EQ(wstring_from_multibyte("\x80\xE9"), u"\u20AC\u00E9");
  EXPECT_EQ(string_from_wide(u"\u20AC\u00E9"), "\x80\xE9");
}

TEST(PrintableAscii, KeepsPrintableBytesAndSpellsTheCopyrightSign) {
  // The literal is split because \xA9B would be read as one hex escape. The tab is dropped.
  EXPECT_EQ(printable_ascii("A\t\xA9" "B"), "A(C)B");
  EXPECT_EQ(printable_ascii("\x86 x\x7F\x1F~\xFF"), "(C) x~");
}
