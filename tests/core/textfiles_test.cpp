/*
 * Checks reading and writing of text files, loading of binary word dumps into arrays, arguments
 * taken from a file, and fixed-size string records. Each test writes its own files into a
 * temporary directory and compares the exact bytes or lines. Expected failures are collected by a
 * MessageSinkScope, which also lets a test go on after a FatalError. The arguments test runs a
 * separate helper program, since the file is named by an environment variable that the child
 * inherits.
 */
#include <gtest/gtest.h>
#include <optional>

#include "core/env_scope.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

using testkit::Bytes;
using testkit::Message;

TEST(TextFiles, LinesComeBackWithoutTheirLineEnds) {
  testkit::TempDir dir;
  std::string path = dir.file("t.txt");
  testkit::write_file(path, std::string("a\r\nb\n\nc"));
  std::vector<std::string> lines = {"stale"};
  EXPECT_TRUE(lines_from_file(lines, path, true));
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c"}));
  testkit::write_file(path, std::string("a  \r\nb"));
  // Blanks at the end of a line are dropped, and the last line gets a line feed even though the
  // file has none.
  EXPECT_EQ(read_whole_text_file(path), "a\nb\n");
  EXPECT_TRUE(lines_to_file({"x", "", "y"}, path, "\r\n"));
  EXPECT_EQ(testkit::read_text(path), "x\r\n\r\ny\r\n");
  // Unlike lines_to_file, which ends each line including the last, this adds nothing to the text.
  EXPECT_TRUE(write_string_to_file(path, "whole"));
  EXPECT_EQ(testkit::read_text(path), "whole");
}

TEST(TextFiles, MissingAndUnopenableFiles) {
  testkit::TempDir dir;
  testkit::MessageSinkScope sink;
  std::vector<std::string> lines = {"stale"};
  // The last argument decides only whether a missing file is reported; the vector is emptied here
  // all the same.
  EXPECT_FALSE(lines_from_file(lines, dir.file("missing"), false));
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(sink.empty());
  EXPECT_FALSE(lines_from_file(lines, dir.file("missing"), true));
  EXPECT_FALSE(lines_to_file({"x"}, dir.file("no/such"), "\n"));
  EXPECT_FALSE(write_string_to_file(dir.file("no/such"), "skipped silently"));
  EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::ErrorScreen, "Missing file: " + dir.file("missing")},
                                                   {ErrorLevel::ErrorScreen, "lines_to_file: Couldn't open " + dir.file("no/such")}}));
}

// Stands in for a full disk: whatever the size asked for, only three bytes count as written, fewer
// than either text below needs.
std::size_t disk_takes_three(int, const std::string&, std::size_t) { return 3; }

TEST(TextFiles, AFullDiskIsReportedAndKeepsTheOldFile) {
  testkit::TempDir dir;
  testkit::MessageSinkScope sink;
  ASSERT_TRUE(testkit::write_file(dir.file("t.txt"), std::string("old settings\r\n")));
  set_file_write_fault(disk_takes_three);
  EXPECT_FALSE(lines_to_file({"abc", "def"}, dir.file("t.txt"), "\n"));
  EXPECT_FALSE(write_string_to_file(dir.file("s.txt"), "longer text"));
  set_file_write_fault(nullptr);
  // The old contents can only survive if the new text is complete before it takes the file's name,
  // so a failed write must also leave no ".tmp" behind.
  EXPECT_EQ(testkit::read_text(dir.file("t.txt")), "old settings\r\n");
  EXPECT_FALSE(testkit::file_exists(dir.file("t.txt.tmp")));
  EXPECT_FALSE(testkit::file_exists(dir.file("s.txt")));
  EXPECT_EQ(sink.messages(),
            (std::vector<Message>{{ErrorLevel::ErrorScreen, "lines_to_file: Couldn't write " + dir.file("t.txt")},
                                  {ErrorLevel::ErrorLine, "write_string_to_file: Couldn't write " + dir.file("s.txt")}}));
}

// Builds a 7-byte header followed by 16-bit words. length is in bytes and is not derived from
// words, so a test can make the two disagree.
Bytes dump(std::uint16_t length, const std::vector<std::uint16_t>& words, std::uint8_t magic = 0xFD) {
  Bytes b;
  testkit::put_u8(b, magic);
  testkit::put_le16(b, 0x1234);  // segment
  testkit::put_le16(b, 0x5678);  // offset
  testkit::put_le16(b, length);
  for (std::uint16_t w : words) testkit::put_le16(b, w);
  return b;
}

TEST(TextFiles, BloadIntoArrayReadsWhatTheFileHolds) {
  testkit::TempDir dir;
  // The number of values is the smallest of length div 2, the whole words in the file and the
  // array size. Length 5 gives 2 values. 0x8004 is 32772 bytes, which would be negative as a
  // signed 16-bit number, and the array then stops it after 6 of the 7 words.
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::int32_t> expect;  // from a 6-element array of 99s
  } cases[] = {
      {"length 2 fills element 0", dump(2, {7, 8, 9}), {7, 99, 99, 99, 99, 99}},
      {"values sign-extend", dump(6, {0xFFFF, 0x8000, 0x7FFF}), {-1, -32768, 32767, 99, 99, 99}},
      {"an odd length has no half value", dump(5, {1, 2, 3}), {1, 2, 99, 99, 99, 99}},
      {"length 3 is one value", dump(3, {1, 2}), {1, 99, 99, 99, 99, 99}},
      {"a length over the file stops at its end", dump(0xFFFF, {1, 2, 3}), {1, 2, 3, 99, 99, 99}},
      {"a length of 32768 or more is not negative", dump(0x8004, {4, 5, 6, 7, 8, 9, 10}), {4, 5, 6, 7, 8, 9}},
      {"a cut last value is not read", [] { Bytes b = dump(8, {1, 2}); b.push_back(3); return b; }(),
       {1, 2, 99, 99, 99, 99}},
  };
  testkit::MessageSinkScope sink;
  for (const Case& c : cases) {
    std::string path = dir.file("d.bin");
    ASSERT_TRUE(testkit::write_file(path, c.file));
    // 99 is in none of the dumps, so an element that still holds it was not written.
    std::vector<std::int32_t> array(6, 99);
    bload_into_array(path, array, "cannot load");
    EXPECT_EQ(array, c.expect) << c.what;
  }
  EXPECT_TRUE(sink.empty());
}

TEST(TextFiles, BloadIntoArrayStopsOnABadFile) {
  testkit::TempDir dir;
  testkit::MessageSinkScope sink;
  std::vector<std::int32_t> array(2, 99);
  testkit::write_file(dir.file("bad"), dump(2, {5}, 0xFE));
  bload_into_array(dir.file("bad"), array, "Failed to load general data");
  // Three bytes with the right first byte, but less than the 7-byte header.
  testkit::write_file(dir.file("short"), Bytes{0xFD, 0, 0});
  bload_into_array(dir.file("short"), array, "short");
  bload_into_array(dir.file("missing"), array, "missing");
  EXPECT_EQ(array, (std::vector<std::int32_t>{99, 99}));
  EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::FatalError, "Failed to load general data (bad header)"},
                                                   {ErrorLevel::FatalError, "short (bad header)"},
                                                   {ErrorLevel::FatalError, "missing"}}));
}

TEST(TextFiles, ArgumentsFileLinesComeFirst) {
  testkit::TempDir dir;
  const std::string helper = testkit::helper_program("args_helper");
  testkit::write_file(dir.file("args.txt"), std::string("-from\r\nfile\n"));
  // The optional lets one scope end, and so undo its change, before the next one sets the same
  // variable.
  std::optional<EnvScope> args;
  args.emplace("ARGS_FILE", dir.file("args.txt"));
  testkit::ToolResult r = testkit::run_tool({helper, "x", "y z", "", "after"});
  EXPECT_EQ(r.status, 0);
  // The empty argument is skipped, and the one after it kept.
  EXPECT_EQ(r.out, "-from\nfile\nx\ny z\nafter\n");
  args.reset();
  args.emplace("ARGS_FILE", dir.file("missing"));
  r = testkit::run_tool({helper, "only"});
  // A file that cannot be read is no error: the program gets just its own arguments.
  EXPECT_EQ(r.out, "only\n");
}

}  // namespace

TEST(TextFiles, WriteStringRecordStoresLengthThenTextAsOneRecord) {
  testkit::TempDir dir;
  std::string path = dir.file("names.bin");
  // 40 elements at two bytes each make one 80-byte record, so two records fill the 160 bytes
  // checked below.
  BoundedArray<int32_t> buffer(0, 39);
  // Writing record 1 first leaves a gap at the start of the file, which record 0 then fills
  // without disturbing it.
  ASSERT_TRUE(write_string_record(path, buffer, "Bob", 1));
  ASSERT_TRUE(write_string_record(path, buffer, "a name of twenty chars", 0));
  // Files may still be held open after a write, so they are closed before the bytes are read back.
  close_lazyclosed_files();
  testkit::Bytes bytes = testkit::read_file(path);
  ASSERT_EQ(bytes.size(), 160u);
  // Record 0: the length is clamped to 15, the text is stored whole.
  EXPECT_EQ(bytes[0], 15);
  // The text has 22 characters and follows the length byte, so a reader that trusts the stored 15
  // sees only its beginning.
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 23), "a name of twenty chars");
  // Record 1 keeps what it was given.
  EXPECT_EQ(bytes[80], 3);
  EXPECT_EQ(std::string(bytes.begin() + 81, bytes.begin() + 84), "Bob");
}
