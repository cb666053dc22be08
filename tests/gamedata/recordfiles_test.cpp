/*
 * Writes small files of 16-bit words and single bits into a temporary game folder and checks how
 * they are read, patched, extended and dumped. Expected contents are given as literal bytes, low
 * byte first, so a reader and a writer that agree on the same mistake would still fail. Record
 * sizes are cached after the first read, so a test puts its file in place before asking for a
 * size. The string tests cover strings held one character to a word and two characters to a word.
 */
#include "gamedata/recordfiles.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/filelayer.h"
#include "gamedata/gamedata_test_util.h"

namespace {

using testkit::Bytes;

// The size is what the file or the legacy table gives; the last word index never falls below the
// one for the default size. Kind 8 with size 400 still ends at word 210, since its default is 422
// bytes and 422 / 2 - 1 = 210, while size 500 gives 249.
struct BinsizeCase {
  const char* what;
  std::optional<Bytes> file;  // none: no binsize.bin
  std::vector<std::pair<int, int>> sizes;  // kind, GETBINSIZE
  std::vector<std::pair<int, int>> last_words;  // kind, record_last_word
};

class Binsize : public testing::TestWithParam<BinsizeCase> {};

TEST_P(Binsize, SizesComeFromTheFileElseTheLegacyTable) {
  gdtest::GameScope game;
  const BinsizeCase& c = GetParam();
  if (c.file) {
    ASSERT_TRUE(testkit::write_file(game.file("binsize.bin"), *c.file));
  }
  for (auto [kind, size] : c.sizes) EXPECT_EQ(GETBINSIZE(kind), size) << "kind " << kind;
  for (auto [kind, last] : c.last_words) EXPECT_EQ(record_last_word(kind), last) << "kind " << kind;
  // Neither a missing file nor a short one is worth a message.
  EXPECT_TRUE(game.sink.empty());
}

// One word for each known kind, 0 to 12, with kind 8 set to 500 and kind 12 to 14. Words appended
// after them belong to no kind and must not disturb the sizes before them.
std::vector<int> thirteen_then(std::vector<int> more) {
  std::vector<int> w = {1, 2, 3, 4, 5, 6, 7, 8, 500, 10, 11, 12, 14};
  w.insert(w.end(), more.begin(), more.end());
  return w;
}

// A kind whose word lies past the file's end falls back to the legacy table by itself: in "five",
// kinds 0 and 1 come from the file while kinds 8 and 12 keep 400 and 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, Binsize,
    testing::Values(
        BinsizeCase{"missing", std::nullopt, {{8, 400}, {0, 0}, {12, 200}}, {{8, 210}, {0, 307}}},
        // 5 bytes: two whole words, the odd byte ignored.
        BinsizeCase{"five", Bytes{0x10, 0, 0x20, 0, 0x77}, {{0, 16}, {1, 32}, {2, 0}, {8, 400}, {12, 200}}, {}},
        BinsizeCase{"thirty", gdtest::words(thirteen_then({99, 98})), {{0, 1}, {8, 500}, {12, 14}},
                    {{8, 249}, {12, 239}}},
        // 0x8000 is sign-extended; the current size then decides.
        BinsizeCase{"negative", gdtest::words({0, 0, 0, 0, 0, 0, 0, 0, 0x8000}), {{8, -32768}}, {{8, 210}}}),
    [](const testing::TestParamInfo<BinsizeCase>& p) { return std::string(p.param.what); });

TEST(Binsize, UnknownKindsAreBugs) {
  gdtest::GameScope game;
  // These two answer 0 silently; the message list below holds entries for GETBINSIZE and
  // SETBINSIZE alone.
  EXPECT_EQ(curbinsize(13), 0);
  EXPECT_EQ(legacy_binsize(-1), 0);
  EXPECT_EQ(default_binsize(8), 422);
  EXPECT_EQ(GETBINSIZE(13), 0);
  SETBINSIZE(-1, 4);
  EXPECT_EQ(game.sink.texts(), (std::vector<std::string>{"GETBINSIZE: Request for unknown binsize entry 13",
                                                         "SETBINSIZE: Unknown binsize entry -1"}));
  EXPECT_EQ(game.sink.messages()[0].level, ErrorLevel::BugScreen);
  // The refused kind is turned away before the file would be created.
  EXPECT_FALSE(testkit::file_exists(game.file("binsize.bin")));
}

// Writing kind 12 into a two-word file fills words 2 to 11 with zeros. Those zeros are then real
// entries, so kind 8 drops from the legacy 400 to 0 once the file is read again.
TEST(Binsize, SettingPastTheEndExtendsWithZeroWords) {
  gdtest::GameScope game;
  ASSERT_TRUE(testkit::write_file(game.file("binsize.bin"), gdtest::words({600, 70})));
  EXPECT_EQ(GETBINSIZE(12), 200);
  SETBINSIZE(12, 480);
  EXPECT_EQ(GETBINSIZE(12), 480);
  EXPECT_EQ(testkit::read_file(game.file("binsize.bin")),
            gdtest::words({600, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 480}));
  // The cache keeps what was read before; a dropped cache reads the file.
  EXPECT_EQ(GETBINSIZE(2), 0);
  clear_binsize_cache();
  EXPECT_EQ(GETBINSIZE(8), 0);
  EXPECT_EQ(GETBINSIZE(0), 600);
}

// Bit n is bit n % 8 of byte n / 8, so 0x80 in byte 2 is bit 2 * 8 + 7 = 23. Bit 24 would need a
// fourth byte and reads as clear without a message, unlike a negative number.
TEST(Fixbits, BitsBeyondTheFileAreClear) {
  gdtest::GameScope game;
  ASSERT_TRUE(testkit::write_file(game.file("fixbits.bin"), Bytes{0x01, 0x00, 0x80}));
  EXPECT_TRUE(GETFIXBIT(0));
  EXPECT_FALSE(GETFIXBIT(1));
  EXPECT_TRUE(GETFIXBIT(23));
  EXPECT_FALSE(GETFIXBIT(24));
  EXPECT_EQ(fixbits_file_length(), 3);
  EXPECT_FALSE(GETFIXBIT(-1));
  EXPECT_EQ(game.sink.texts(), std::vector<std::string>{"GETFIXBIT: Bad fixbit -1"});
}

// The file grows just far enough for the bit: bit 9 needs byte 1 (mask 0x02), bit 30 needs byte 3
// (mask 0x40). Clearing writes the zero byte back and does not shorten the file.
TEST(Fixbits, SettingCreatesTheFileAndClearingKeepsItsLength) {
  gdtest::GameScope game;
  EXPECT_FALSE(GETFIXBIT(9));
  setfixbit(9, 1);
  EXPECT_EQ(testkit::read_file(game.file("fixbits.bin")), (Bytes{0x00, 0x02}));
  EXPECT_TRUE(GETFIXBIT(9));
  setfixbit(9, 0);
  EXPECT_EQ(testkit::read_file(game.file("fixbits.bin")), (Bytes{0x00, 0x00}));
  EXPECT_FALSE(GETFIXBIT(9));
  setfixbit(30, 1);
  EXPECT_EQ(testkit::read_file(game.file("fixbits.bin")), (Bytes{0, 0, 0, 0x40}));
  EXPECT_TRUE(game.sink.empty());
}

TEST(Fixbits, BitsAboveThirtyAreFatal) {
  gdtest::GameScope game;
  setfixbit(31, 1);
  ASSERT_EQ(game.sink.texts(), std::vector<std::string>{"setfixbit(31): sizefixbits wrong!"});
  EXPECT_EQ(game.sink.messages()[0].level, ErrorLevel::FatalError);
  // The limit is checked before the file is touched.
  EXPECT_FALSE(testkit::file_exists(game.file("fixbits.bin")));
}

// Position -1 means "where the file stands now", and lower negative positions do nothing or read
// 0. Each read moves on by two bytes, which the consecutive -1 reads rely on.
TEST(Words, ReadsAndWritesAtPositionsCountedFromOne) {
  gdtest::GameScope game;
  int fnum = 0;
  ASSERT_EQ(OPENFILE(game.file("w.bin"), FOR_BINARY | ACCESS_READ_WRITE, fnum), 0);
  write_short_at(fnum, 3, -2);     // bytes 2-3, the gap before it zero
  write_short_at(fnum, -1, 0x12345);  // low 16 bits at the current position
  write_short_at(fnum, -5, 7);     // nothing
  EXPECT_EQ(read_short_at(fnum, 1), 0);
  EXPECT_EQ(read_short_at(fnum, -1), -2);
  EXPECT_EQ(read_short_at(fnum, -1), 0x2345);
  EXPECT_EQ(read_short_at(fnum, 7), 0);
  EXPECT_EQ(read_short_at(fnum, -3), 0);
  // Away from both ends, so that the check of the position shows extending puts it back.
  file_seek(fnum, 1);
  extend_file_to(fnum, 10);
  EXPECT_EQ(file_tell(fnum), 1);
  // A target below the present length leaves the file as it is.
  extend_file_to(fnum, 4);
  EXPECT_EQ(file_length(fnum), 10);
  file_close(fnum);
  EXPECT_EQ(testkit::read_file(game.file("w.bin")), (Bytes{0, 0, 0xFE, 0xFF, 0x45, 0x23, 0, 0, 0, 0}));
}

TEST(Words, DumpOfAnOddLengthEndsWithTheNextLowByte) {
  gdtest::GameScope game;
  std::vector<std::int32_t> a = {0x1234, -1, 0x0A0B};
  // Five bytes are two whole words and the low byte 0x0B of the third. The length stands in the
  // last two of the seven header bytes.
  ASSERT_TRUE(bsave_array(game.file("d.bin"), a, 5));
  EXPECT_EQ(testkit::read_file(game.file("d.bin")),
            (Bytes{0xFD, 0x99, 0x99, 0, 0, 5, 0, 0x34, 0x12, 0xFF, 0xFF, 0x0B}));
  // Elements past the array's end give 0.
  ASSERT_TRUE(bsave_array(game.file("d.bin"), a, 8));
  EXPECT_EQ(testkit::read_file(game.file("d.bin")).size(), 15u);
  EXPECT_EQ(testkit::read_file(game.file("d.bin"))[14], 0);
}

// The skip count is used for unpacked strings alone. The expected text is a std::string because
// one case begins with a NUL, where a plain C string would end.
struct StringCase {
  const char* what;
  bool packed;
  std::vector<std::int32_t> array;
  int max, skip;
  std::string expected;
};

class ArrayStrings : public testing::TestWithParam<StringCase> {};

TEST_P(ArrayStrings, ReadFromIndexZero) {
  const StringCase& c = GetParam();
  EXPECT_EQ(c.packed ? int_array_packed_string(c.array, 0, c.max) : int_array_string(c.array, 0, c.max, c.skip),
            c.expected);
}

// The length word 45 exceeds the limit of 38 used with it, so 26 + 12 letters are expected, ending
// at "l".
std::vector<std::int32_t> length_45() {
  std::vector<std::int32_t> a = {45};
  for (int i = 0; i < 45; i++) a.push_back('a' + i % 26);
  return a;
}

// Values outside a byte, such as 300 and -1, are left out rather than cut to 8 bits. Packed words
// hold the first character in the low byte: 0x4241 is "AB", and length 3 stops before the "D" of
// 0x4443.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayStrings,
    testing::Values(StringCase{"clamped", false, length_45(), 38, 0, "abcdefghijklmnopqrstuvwxyzabcdefghijkl"},
                    StringCase{"dropped", false, {4, 'A', 300, -1, 'B'}, 10, 0, "AB"},
                    StringCase{"skipped", false, {2, 9, 9, 'x', 'y'}, 10, 2, "xy"},
                    StringCase{"negative", false, {-3, 'A'}, 10, 0, ""},
                    StringCase{"packed_three", true, {3, 0x4241, 0x4443}, 10, 0, "ABC"},
                    StringCase{"packed_nul", true, {2, 0x4100}, 10, 0, std::string("\0A", 2)},
                    StringCase{"packed_clamped", true, {45, 0x6261, 0x6463}, 3, 0, "abc"}),
    [](const testing::TestParamInfo<StringCase>& p) { return std::string(p.param.what); });

// The length goes to the start index and the characters follow in pairs: "He" becomes 0x6548, and
// the lone "o" becomes 0x006F. Elements after the last pair keep their 77.
TEST(ArrayStrings, PackedStoreRoundTripsAndPadsWithZero) {
  std::vector<std::int32_t> a(8, 77);
  set_int_array_packed_string("Hello", a, 1, 5);
  EXPECT_EQ(a, (std::vector<std::int32_t>{77, 5, 0x6548, 0x6C6C, 0x006F, 77, 77, 77}));
  EXPECT_EQ(int_array_packed_string(a, 1, 38), "Hello");
  set_int_array_packed_string("much too long", a, 1, 4);
  EXPECT_EQ(int_array_packed_string(a, 1, 38), "much");
}

// A fixed width keeps fields after the string at the same place: both strings take 9 words,
// whether cut to 8 characters or padded with zeros.
TEST(ArrayStrings, WordStringsAlwaysTakeMaxPlusOneWords) {
  gdtest::GameScope game;
  int fnum = 0;
  ASSERT_EQ(OPENFILE(game.file("s.bin"), FOR_BINARY | ACCESS_WRITE, fnum), 0);
  write_word_string(fnum, 8, "ABCDEFGHIJ");
  write_word_string(fnum, 8, "AB");
  file_close(fnum);
  EXPECT_EQ(testkit::read_file(game.file("s.bin")),
            gdtest::words({8, 65, 66, 67, 68, 69, 70, 71, 72, 2, 65, 66, 0, 0, 0, 0, 0, 0}));
}

TEST(ArrayStrings, RecordStringsOfRecordFiles) {
  gdtest::GameScope game;
  ASSERT_TRUE(testkit::write_file(game.file("r.bin"), gdtest::words({0, 0, 0, 0, 0, 2, 'o', 'k'})));
  // A record of 8 bytes is 4 words, so record 1 starts at word 4 and offset 1 finds the length 2
  // in word 5. A negative record or one past the end gives an empty string.
  EXPECT_EQ(read_record_string(1, game.file("r.bin"), 8, 1, 10, 0, true), "ok");
  EXPECT_EQ(read_record_string(-1, game.file("r.bin"), 8, 1, 10, 0, true), "");
  EXPECT_EQ(read_record_string(5, game.file("r.bin"), 8, 1, 10, 0, false), "");
}

}  // namespace
