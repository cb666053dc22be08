/*
 * Checks the layer that loads and stores fixed-size records of 16-bit little-endian values as
 * arrays of int, by file number or by file name. Access by name goes through a handle that stays
 * open between calls and, for a settled file, a kept copy; RecordRun holds one copy for a whole
 * run. Most tests write a file with independent tools, load or store through the layer, then
 * compare values, result and reported messages. Files have to be dated back with settle before a
 * copy is kept, and lazily closed files closed before their bytes are checked from outside.
 */
#include "core/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"

using testkit::Bytes;
using testkit::Message;

namespace {

// Record files are released between tests so that none keeps a handle on a
// removed temporary folder.
class Records : public ::testing::Test {
 protected:
  void TearDown() override { testkit::reset_through_core(); }
  testkit::TempDir dir;
};

// Builds the expected file bytes without the record layer. The cast keeps the low 16 bits, so -2
// becomes 0xFFFE and is stored as FE FF.
Bytes le16s(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) testkit::put_le16(b, static_cast<std::uint16_t>(v));
  return b;
}

bool have_python() { return testkit::have_tool("python3"); }

// Dates a file an hour back: the record layer keeps a copy only of a file
// that has not changed for a while.
void settle(const std::string& path) {
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

}  // namespace

// Values written by an independent writer load sign-extended from the right
// bytes: record 2 of size 10 is bytes 40 to 59.
TEST_F(Records, LoadsValuesWrittenByPython) {
  if (!have_python()) GTEST_SKIP() << "python3 missing";
  std::string path = dir.file("data.bin");
  // The format '<10h' packs ten signed 16-bit values, low byte first, without padding. Records 0
  // and 1 count up from 0 and 100; record 2 holds the sign and byte-order edge cases.
  const char* make =
      "import struct, sys\n"
      "recs = [[r * 100 + i for i in range(10)] for r in range(3)]\n"
      "recs[2] = [-1, -32768, 32767, 0, 1, -2, 255, 256, 4660, -4661]\n"
      "open(sys.argv[1], 'wb').write(b''.join(struct.pack('<10h', *r) for r in recs))\n";
  ASSERT_EQ(testkit::run_tool({"python3", "-c", make, path}).status, 0);
  testkit::MessageSinkScope sink;
  // The filler 99 is not in the expected record, so a value that was not loaded would show.
  std::vector<int> got(10, 99);
  EXPECT_TRUE(loadrecord_from_file(got, path, 10, 2, true, false));
  EXPECT_EQ(got, (std::vector<int>{-1, -32768, 32767, 0, 1, -2, 255, 256, 4660, -4661}));
  EXPECT_TRUE(loadrecord_from_file(got, path, 10, 1, true, false));
  EXPECT_EQ(got[0], 100);
  EXPECT_EQ(got[9], 109);
  EXPECT_TRUE(sink.empty());
}

// Stored values keep their low 16 bits; python reads them back.
TEST_F(Records, StoresLow16BitsLittleEndian) {
  std::string path = dir.file("out.bin");
  std::vector<int> rec = {65535, 65536, -1, 32768, 70000, -32769, 0, 1};
  // Record 1 of 8 values starts at byte 16 of a file that does not exist yet; the 16 bytes skipped
  // before it must read as zeros.
  ASSERT_TRUE(storerecord_to_file(rec, path, 8, 1));
  // A store by name leaves its handle open, so it is closed before the file is read by other
  // means.
  close_lazyclosed_files();
  Bytes want(16, 0);
  // 70000 - 65536 is 4464, or 0x1170, and -32769 wraps round to 0x7FFF.
  Bytes second = le16s({0xFFFF, 0x0000, 0xFFFF, 0x8000, 0x1170, 0x7FFF, 0, 1});
  want.insert(want.end(), second.begin(), second.end());
  EXPECT_EQ(testkit::hex(testkit::read_file(path)), testkit::hex(want));
  if (have_python()) {
    const char* check =
        "import struct, sys\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "print(list(struct.unpack('<8H', d[16:32])))\n";
    // Python unpacks with 'H', which is unsigned, so the stored -1 prints as 65535.
    EXPECT_EQ(testkit::run_tool({"python3", "-c", check, path}).out, "[65535, 0, 65535, 32768, 4464, 32767, 0, 1]\n");
  }
}

// A file of 30 bytes with records of 10 values: record 0 is whole, record 1
// has 5 values, record 2 nothing.
TEST_F(Records, PartialAndMissingRecords) {
  std::string path = dir.file("short.bin");
  Bytes data;
  for (int i = 1; i <= 15; ++i) testkit::put_le16(data, static_cast<std::uint16_t>(i));
  ASSERT_TRUE(testkit::write_file(path, data));
  // The same cases run on a freshly written file and on a settled one, since a kept copy must give
  // the same answers as the file.
  for (bool settled : {false, true}) {
  if (settled) settle(path);
  const std::string partly = "loadrecord: record 1 is partially off the end of " + path;
  const std::string off = "loadrecord: record 2 is off the end of " + path;
  // Record 1 covers bytes 20 to 39, of which 10 exist. partial_ok makes such a record succeed and
  // silences its report; it does not help record 2, where nothing can be read. expect_exists
  // affects the reports alone, not the result.
  struct Case {
    int record;
    bool expect_exists, partial_ok, result;
    std::vector<std::string> lines;
  } cases[] = {
      {0, true, false, true, {}},
      {1, true, false, false, {partly, " read 10 instead of 20"}},
      {1, true, true, true, {}},
      {1, false, false, false, {}},
      {1, false, true, true, {}},
      {2, true, false, false, {off, " read 0 instead of 20"}},
      {2, true, true, false, {off, " read 0 instead of 20"}},
      {2, false, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "record " << c.record << " expect " << c.expect_exists << " partial "
                                    << c.partial_ok << (settled ? " settled" : ""));
    testkit::MessageSinkScope sink;
    // Two elements more than the record has, to catch a load that clears or fills the whole array.
    std::vector<int> got(12, 99);
    EXPECT_EQ(loadrecord_from_file(got, path, 10, c.record, c.expect_exists, c.partial_ok), c.result);
    std::vector<int> want(12, 0);
    for (int i = 0; i < 10; ++i) {
      // The file counts up from 1, so element i of record r is r * 10 + i + 1. In record 1,
      // element 4 is 15; element 5 would be 16, which is past the end and becomes 0.
      int v = c.record * 10 + i + 1;
      want[i] = v <= 15 ? v : 0;
    }
    want[10] = want[11] = 99;  // past the record: untouched
    EXPECT_EQ(got, want);
    std::vector<Message> lines;
    for (const auto& t : c.lines) lines.push_back({ErrorLevel::DebugLine, t});
    EXPECT_EQ(sink.messages(), lines);
  }
  }
}

TEST_F(Records, CurrentPositionAndBadRecordNumbers) {
  std::string path = dir.file("pos.bin");
  ASSERT_TRUE(testkit::write_file(path, le16s({1, 2, 3, 4, 5, 6})));
  int fnum = 0;
  ASSERT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fnum), 0);
  testkit::MessageSinkScope sink;
  std::vector<int> got(2);
  // A record of 2 values is 4 bytes, so record 1 starts at byte 4 and leaves the position at byte
  // 8, where the next load with -1 goes on.
  EXPECT_TRUE(loadrecord(got, fnum, 2, 1, true, false));
  EXPECT_EQ(got, (std::vector<int>{3, 4}));
  EXPECT_TRUE(loadrecord(got, fnum, 2, -1, true, false));
  EXPECT_EQ(got, (std::vector<int>{5, 6}));
  // Record -1 writes at the current position too: after record 0, record 1.
  EXPECT_TRUE(loadrecord(got, fnum, 2, 0, true, false));
  EXPECT_TRUE(storerecord(std::vector<int>{-3, -4}, fnum, 2, -1));
  EXPECT_TRUE(sink.empty());

  got = {7, 7};
  // Numbers below -1 are refused with a message and a record size of 0 without one. The array
  // keeps its content in these cases, unlike a load from a missing file, which clears it.
  EXPECT_FALSE(loadrecord(got, fnum, 2, -2, true, false));
  EXPECT_FALSE(storerecord(got, fnum, 2, -5));
  EXPECT_FALSE(loadrecord(got, fnum, 0, 0, true, false));
  EXPECT_EQ(got, (std::vector<int>{7, 7}));
  EXPECT_EQ(sink.messages(), (std::vector<Message>{
                                 {ErrorLevel::BugScreen, "LOADRECORD: Tried to read record -2 of " + path},
                                 {ErrorLevel::BugScreen, "STORERECORD: Tried to write record -5 of " + path},
                             }));
  sink.clear();

  // An array smaller than the record: the part that fits on load, zeros on
  // store.
  std::vector<int> small(1, 9);
  EXPECT_TRUE(loadrecord(small, fnum, 2, 2, true, false));
  EXPECT_EQ(small, (std::vector<int>{5}));
  EXPECT_TRUE(storerecord(std::vector<int>{8}, fnum, 2, 2));
  // Both calls still succeed; the mismatch is reported as a screen on load but as a line on store.
  EXPECT_EQ(sink.messages(),
            (std::vector<Message>{
                {ErrorLevel::BugScreen, "loadrecord: 2 ints will not fit in 1 element array, in " + path},
                {ErrorLevel::BugLine, "storerecord: array has only 1 elements, record is 2 ints"},
            }));
  file_close(fnum);
  // Record 0 is untouched, record 1 was written at the current position, and record 2 got its
  // missing second value as 0.
  EXPECT_EQ(testkit::hex(testkit::read_file(path)), testkit::hex(le16s({1, 2, -3, -4, 8, 0})));
}

TEST_F(Records, MissingFiles) {
  std::string path = dir.file("none.bin");
  {
    testkit::MessageSinkScope sink;
    std::vector<int> got(4, 5);
    EXPECT_FALSE(loadrecord_from_file(got, path, 3, 7, true, false));
    // The 3 values of the record are cleared although the load fails; the fourth element lies
    // beyond the record and stays.
    EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 5}));
    EXPECT_EQ(sink.messages(),
              (std::vector<Message>{{ErrorLevel::DebugLine, "File not found loading record 7 from " + path}}));
  }
  {
    testkit::MessageSinkScope sink;
    std::vector<int> got(2, 5);
    // The array is shorter than the record here, so just the 2 elements it has are cleared. With
    // expect_exists false the missing file is not reported, and partial_ok does not turn it into a
    // success.
    EXPECT_FALSE(loadrecord_from_file(got, path, 3, 7, false, true));
    EXPECT_EQ(got, (std::vector<int>{0, 0}));
    EXPECT_TRUE(sink.empty());
  }
  {
    // The folder "no" does not exist, so the file cannot be created.
    std::string bad = dir.file("no/folder.bin");
    testkit::MessageSinkScope sink;
    EXPECT_FALSE(storerecord_to_file(std::vector<int>{1}, bad, 1, 0));
    EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::DebugLine, "could not write record to " + bad}}));
  }
}

// Loading record after record by name keeps one handle open between them,
// and a store by name in between is seen by the next load.
TEST_F(Records, AKeptFileIsReadAgainOnceItChanges) {
  std::string path = dir.file("kept.bin");
  ASSERT_TRUE(testkit::write_file(path, le16s({1, 2, 3, 4, 5, 6})));
  settle(path);
  std::vector<int> got(3);
  ASSERT_TRUE(loadrecord_from_file(got, path, 3, 1, true, false));
  EXPECT_EQ(got, (std::vector<int>{4, 5, 6}));
  // Each step starts from the file the step before it left. The first change keeps the length, so
  // size alone cannot reveal it. In the file cut to 8 bytes, record 1 starts at byte 6 and has one
  // value left, 7; the rest load as 0 and the result is false.
  struct Step {
    const char* what;
    Bytes bytes;  // the file's new content; empty: a record stored through the layer
    std::vector<int> record1;
    bool loaded;
  } steps[] = {
      {"same length, another writer", le16s({1, 2, 3, 7, 8, 9}), {7, 8, 9}, true},
      {"stored through the record layer", {}, {-1, -2, -3}, true},
      {"cut short", le16s({1, 2, 3, 7}), {7, 0, 0}, false},
      {"grown", le16s({1, 2, 3, 4, 5, 6, 10, 11, 12}), {4, 5, 6}, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Each change is made to a file that was kept while it was settled.
    settle(path);
    // Loading record 0 first gives the layer a chance to keep the settled file, so that loading
    // record 1 after the change would expose an outdated copy.
    ASSERT_TRUE(loadrecord_from_file(got, path, 3, 0, true, false));
    if (step.bytes.empty()) {
      ASSERT_TRUE(storerecord_to_file(std::vector<int>{-1, -2, -3}, path, 3, 1));
    } else {
      ASSERT_TRUE(testkit::write_file(path, step.bytes));
    }
    testkit::MessageSinkScope sink;
    EXPECT_EQ(loadrecord_from_file(got, path, 3, 1, false, false), step.loaded);
    EXPECT_EQ(got, step.record1);
  }
}

// Inside a run the copy taken at its start serves (another program's
// change is not read record by record), any change this process makes
// through the file layer ends it, and the next run sees every change.
TEST_F(Records, ARunReadsOneCopyUntilAFileChanges) {
  const std::string path = dir.file("run.bin"), other = dir.file("other.bin");
  const Bytes start = le16s({1, 2, 3, 4, 5, 6});
  // The lambdas capture nothing, which lets them convert to plain function pointers; the two paths
  // are passed in instead.
  struct Step {
    const char* what;
    void (*change)(const std::string& path, const std::string& other);
    std::vector<int> record1;
    bool loaded;
  } steps[] = {
      {"stored", [](const std::string& p, const std::string&) { storerecord_to_file(std::vector<int>{-1, -2, -3}, p, 3, 1); },
       {-1, -2, -3}, true},
      {"stored to another file", [](const std::string&, const std::string& o) { storerecord_to_file(std::vector<int>{9}, o, 1, 0); },
       {7, 8, 9}, true},
      {"deleted", [](const std::string& p, const std::string&) { delete_file(p); }, {0, 0, 0}, false},
      {"renamed over",
       [](const std::string& p, const std::string& o) {
         // This write goes around the file layer; it is the rename after it that must end the
         // run's copy.
         testkit::write_file(o, le16s({0, 0, 0, 10, 11, 12}));
         renamefile(o, p);
       },
       {10, 11, 12}, true},
  };
  std::vector<int> got(3);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(testkit::write_file(path, start));
    settle(path);
    // Lives until the end of the loop body, so each step has a run of its own, started on the
    // settled file.
    RecordRun run(path);
    ASSERT_TRUE(loadrecord_from_file(got, path, 3, 1, true, false));
    // Written around the file layer, so the run does not notice and still answers 4, 5, 6. These
    // bytes appear once the copy is dropped, which is why a store to another file gives 7, 8, 9
    // below.
    ASSERT_TRUE(testkit::write_file(path, le16s({1, 2, 3, 7, 8, 9})));
    ASSERT_TRUE(loadrecord_from_file(got, path, 3, 1, true, false));
    EXPECT_EQ(got, (std::vector<int>{4, 5, 6})) << "the run's copy";
    step.change(path, other);
    testkit::MessageSinkScope sink;
    // With expect_exists false, the deleted file is an ordinary failed load with cleared values.
    EXPECT_EQ(loadrecord_from_file(got, path, 3, 1, false, false), step.loaded);
    EXPECT_EQ(got, step.record1);
  }
  ASSERT_TRUE(testkit::write_file(path, start));
  settle(path);
  {
    // The inner block ends this run before the file is rewritten, which puts the change between
    // two runs.
    RecordRun first(path);
    ASSERT_TRUE(loadrecord_from_file(got, path, 3, 0, true, false));
  }
  ASSERT_TRUE(testkit::write_file(path, le16s({13, 14, 15})));
  settle(path);
  RecordRun second(path);
  ASSERT_TRUE(loadrecord_from_file(got, path, 3, 0, true, false));
  EXPECT_EQ(got, (std::vector<int>{13, 14, 15})) << "a change between runs";
}

// A record read in a run has the values, result and reports it has
// without one, short and missing records included.
TEST_F(Records, ARunAnswersAsTheFileWould) {
  const std::string path = dir.file("short.bin");
  Bytes bytes = le16s({1, -2, 3, 4, 5});
  // Half a value at the end: the file has 11 bytes, so record 1 (bytes 6 to 11) holds two whole
  // values and one odd byte, and record 2 starts past the end.
  bytes.push_back(0x86);
  ASSERT_TRUE(testkit::write_file(path, bytes));
  settle(path);
  for (int record : {0, 1, 2, 5}) {
    for (bool partial_ok : {false, true}) {
      SCOPED_TRACE(std::to_string(record) + (partial_ok ? " partial ok" : ""));
      std::vector<int> plain(4, 99), in_run(4, 99);
      testkit::MessageSinkScope plain_sink;
      bool plain_loaded = loadrecord_from_file(plain, path, 3, record, true, partial_ok);
      // Taken before the second sink is set up, so that the two lists of messages stay apart.
      auto plain_messages = plain_sink.messages();
      testkit::MessageSinkScope run_sink;
      // Started after the plain load, which must be answered without a run for the comparison to
      // mean anything.
      RecordRun run(path);
      EXPECT_EQ(loadrecord_from_file(in_run, path, 3, record, true, partial_ok), plain_loaded);
      EXPECT_EQ(in_run, plain);
      EXPECT_EQ(run_sink.messages(), plain_messages);
    }
  }
}

TEST_F(Records, RecordByRecordThroughTheLazilyClosedFile) {
  std::string path = dir.file("many.bin");
  for (int r = 0; r < 50; ++r) ASSERT_TRUE(storerecord_to_file(std::vector<int>{r, -r, r * 3}, path, 3, r));
  std::vector<int> got(3);
  // Going backwards makes each load seek to an earlier place instead of reading straight on.
  for (int r = 49; r >= 0; --r) {
    ASSERT_TRUE(loadrecord_from_file(got, path, 3, r, true, false));
    ASSERT_EQ(got, (std::vector<int>{r, -r, r * 3}));
    // The file is opened by name again and again, yet a single lazily closed handle serves all the
    // loads.
    ASSERT_EQ(lazily_closed_count(), 1);
  }
  ASSERT_TRUE(storerecord_to_file(std::vector<int>{7, 8, 9}, path, 3, 20));
  ASSERT_TRUE(loadrecord_from_file(got, path, 3, 20, true, false));
  EXPECT_EQ(got, (std::vector<int>{7, 8, 9}));
  close_lazyclosed_files();
  // 50 records of 3 values at 2 bytes each make 300 bytes, so storing record 20 again replaced it
  // in place.
  EXPECT_EQ(testkit::read_file(path).size(), 50u * 6);
}

namespace {
// A write fault returns how many of the bytes asked for are let through; 0 stands for a disk that
// takes nothing.
std::size_t refuse_all(int, const std::string&, std::size_t) { return 0; }
// The record written below is 4 bytes, so letting 3 through gives a short write, which must count
// as a failure too.
std::size_t accept_three(int, const std::string&, std::size_t count) { return std::min<std::size_t>(count, 3); }
}  // namespace

TEST_F(Records, WriteFailureIsReportedAndReturned) {
  std::string path = dir.file("full.bin");
  ASSERT_TRUE(testkit::write_file(path, le16s({1, 2, 3, 4})));
  // Both faults are expected to be reported as a full disk, with the system's own text for ENOSPC.
  const std::string text =
      "storerecord: Could not write record 1 of " + path + ": " + std::strerror(ENOSPC);
  for (auto fault : {refuse_all, accept_three}) {
    testkit::MessageSinkScope sink;
    set_file_write_fault(fault);
    bool ok = storerecord_to_file(std::vector<int>{9, 9}, path, 2, 1);
    // Removed straight after the store, before any check, so the fault cannot affect later writes.
    set_file_write_fault(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::ErrorLine, text}}));
  }
}

TEST_F(Records, CompareRecordFiles) {
  auto make = [&](const std::string& name, std::vector<std::vector<int>> recs, int extra_bytes = 0) {
    Bytes b;
    for (const auto& r : recs)
      for (int v : r) testkit::put_le16(b, static_cast<std::uint16_t>(v));
    // Adds the stray bytes that do not make up a whole record.
    b.resize(b.size() + extra_bytes, 0xAB);
    std::string path = dir.file(name);
    EXPECT_TRUE(testkit::write_file(path, b));
    return path;
  };
  // Three records against five, the second differing in value 1 only; a
  // stray byte after the last whole record is no record.
  std::string three = make("three.bin", {{1, 2}, {3, 4}, {5, 6}}, 1);
  std::string five = make("five.bin", {{1, 2}, {3, -4}, {5, 6}, {7, 8}, {9, 10}});
  // The result has one entry per record of the longer file: 0 for equal, 1 for different, 2 for a
  // record just in the first file and -2 for one just in the second. A zero in the mask leaves
  // that value out, so {1, 0} hides the difference in value 1. Values beyond a short mask are
  // still compared, as {1} shows.
  struct Case {
    std::string a, b;
    std::vector<int> mask, want;
  } cases[] = {
      {three, five, {}, {0, 1, 0, -2, -2}},
      {five, three, {}, {0, 1, 0, 2, 2}},
      {three, five, {1, 0}, {0, 0, 0, -2, -2}},
      {three, five, {0, 1}, {0, 1, 0, -2, -2}},
      {three, five, {1}, {0, 1, 0, -2, -2}},
      {three, three, {}, {0, 0, 0}},
  };
  testkit::MessageSinkScope sink;
  for (const Case& c : cases) {
    // Old content that must be replaced, not added to.
    std::vector<int> result = {42};
    EXPECT_TRUE(compare_record_files(result, c.a, c.b, 2, c.mask));
    EXPECT_EQ(result, c.want);
  }
  std::string empty = make("empty.bin", {});
  std::vector<int> result;
  EXPECT_TRUE(compare_record_files(result, empty, empty, 2));
  // Two files without records compare successfully with no entries, which differs from a failure,
  // where the result is a single 0.
  EXPECT_TRUE(result.empty());
  // Comparing a file with itself opens it twice, which the file layer
  // reports as a probable mistake; nothing else is reported.
  for (const auto& m : sink.messages()) EXPECT_EQ(m.level, ErrorLevel::BugLine) << m.text;

  std::string missing = dir.file("missing.bin");
  // Counted before the failing calls, so a handle that stays open raises the number.
  const int descriptors = testkit::open_descriptor_count();
  // Either file may be the missing one; in the second pair the first file has been opened by the
  // time the other fails.
  for (auto [a, b] : {std::pair{missing, five}, std::pair{five, missing}}) {
    result = {1, 2, 3};
    EXPECT_FALSE(compare_record_files(result, a, b, 2));
    EXPECT_EQ(result, (std::vector<int>{0}));
    EXPECT_EQ(testkit::open_descriptor_count(), descriptors) << "the file that did open is closed";
  }
  result = {1, 2, 3};
  // A record size of 0 is refused in the same way as a file that cannot be opened.
  EXPECT_FALSE(compare_record_files(result, three, five, 0));
  EXPECT_EQ(result, (std::vector<int>{0}));
}
