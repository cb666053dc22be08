#include "storage/bufferedfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "core/filelayer.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

using testkit::Bytes;

namespace {

Bytes pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i % 251);
  return b;
}

// The file as plain writes at a position would leave it.
struct Model {
  Bytes bytes;
  std::size_t pos = 0;
  void write(const std::uint8_t* p, std::size_t n) {
    if (bytes.size() < pos + n) bytes.resize(pos + n, 0);
    std::copy(p, p + n, bytes.begin() + static_cast<std::ptrdiff_t>(pos));
    pos += n;
  }
};

}  // namespace

TEST(BufferedFile, SingleBytesThenPatchBeforeTheWindow) {
  testkit::TempDir dir;
  std::string path = dir.file("out.bin");
  testkit::MessageSinkScope sink;
  BufferedFile* bf = BufferedFile_open(path);
  ASSERT_NE(bf, nullptr);
  Bytes data = pattern(70000);
  for (std::uint8_t b : data) ASSERT_TRUE(BufferedFile_putc(bf, b));
  EXPECT_EQ(BufferedFile_tell(bf), 70000);
  ASSERT_TRUE(BufferedFile_seek(bf, 9));
  const std::uint8_t patch[4] = {0xEF, 0xBE, 0xAD, 0xDE};
  ASSERT_TRUE(BufferedFile_write(bf, patch, 4));
  EXPECT_EQ(BufferedFile_tell(bf), 13);
  ASSERT_TRUE(BufferedFile_seek(bf, 70000));
  ASSERT_TRUE(BufferedFile_putc(bf, 0x55));
  EXPECT_TRUE(BufferedFile_close(bf, true));
  EXPECT_EQ(bf, nullptr);
  EXPECT_TRUE(sink.empty());

  // Checked by a reader that knows only the expected content.
  const char* check =
      "import struct, sys\n"
      "b = bytearray(i % 251 for i in range(70000))\n"
      "b[9:13] = struct.pack('<I', 0xDEADBEEF)\n"
      "b += b'\\x55'\n"
      "sys.stdout.write('ok' if open(sys.argv[1], 'rb').read() == bytes(b) else 'differs')\n";
  if (!testkit::have_tool("python3")) GTEST_SKIP() << "python3 missing";
  EXPECT_EQ(testkit::run_tool({"python3", "-c", check, path}).out, "ok");
}

TEST(BufferedFile, RandomWritesAndSeeksMatchPlainWrites) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    testkit::TempDir dir;
    std::string path = dir.file("out.bin");
    BufferedFile* bf = BufferedFile_open(path);
    ASSERT_NE(bf, nullptr);
    Model model;
    std::mt19937 rng(seed);
    Bytes src = testkit::random_bytes(200000, seed);
    for (int step = 0; step < 60; ++step) {
      int kind = static_cast<int>(rng() % 10);
      if (kind < 3) {
        // Seek to any position up to the end (the writers' rule).
        std::size_t to = model.bytes.empty() ? 0 : rng() % (model.bytes.size() + 1);
        ASSERT_TRUE(BufferedFile_seek(bf, static_cast<std::int64_t>(to)));
        model.pos = to;
      } else if (kind < 5) {
        int n = static_cast<int>(rng() % 300);
        for (int i = 0; i < n; ++i) {
          std::uint8_t b = src[(step * 977 + i) % src.size()];
          ASSERT_TRUE(BufferedFile_putc(bf, b));
          model.write(&b, 1);
        }
      } else {
        // Sizes around and above the 64 KB window as well as small ones.
        static const std::size_t sizes[] = {0, 1, 4, 1000, 40000, 65535, 65536, 65537, 140000};
        std::size_t n = sizes[rng() % std::size(sizes)];
        std::size_t from = rng() % (src.size() - n);
        ASSERT_TRUE(BufferedFile_write(bf, src.data() + from, n));
        model.write(src.data() + from, n);
      }
      ASSERT_EQ(BufferedFile_tell(bf), static_cast<std::int64_t>(model.pos));
    }
    ASSERT_TRUE(BufferedFile_close(bf));
    Bytes got = testkit::read_file(path);
    ASSERT_EQ(got.size(), model.bytes.size());
    EXPECT_TRUE(got == model.bytes);
  }
}

TEST(BufferedFile, SeekPastTheEndInsideTheWindowLeavesZeros) {
  testkit::TempDir dir;
  std::string path = dir.file("gap.bin");
  BufferedFile* bf = BufferedFile_open(path);
  ASSERT_NE(bf, nullptr);
  // Fill one window with 0xAA and move on, so the buffer holds stale bytes.
  Bytes fill(65536 + 10, 0xAA);
  ASSERT_TRUE(BufferedFile_write(bf, fill.data(), fill.size()));
  ASSERT_TRUE(BufferedFile_seek(bf, 65536 + 20));
  ASSERT_TRUE(BufferedFile_putc(bf, 1));
  ASSERT_TRUE(BufferedFile_close(bf));
  Bytes want = fill;
  want.resize(65536 + 20, 0);
  want.push_back(1);
  EXPECT_TRUE(testkit::read_file(path) == want);
}

TEST(BufferedFile, OpenFailureIsReported) {
  testkit::TempDir dir;
  std::string path = dir.file("no/such/folder.bin");
  testkit::MessageSinkScope sink;
  EXPECT_EQ(BufferedFile_open(path), nullptr);
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::DebugLine, "BufferedFile: Could not open " + path}}));
}

// /dev/full refuses every write with ENOSPC, as a full disk does.
TEST(BufferedFile, WriteFailureIsReportedOnceAndReturned) {
  struct Case {
    std::size_t bytes;
    bool fails_before_close;
  } cases[] = {{10, false}, {65536, false}, {70000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    testkit::MessageSinkScope sink;
    BufferedFile* bf = BufferedFile_open("/dev/full");
    ASSERT_NE(bf, nullptr);
    bool all_ok = true;
    for (std::size_t i = 0; i < c.bytes; ++i) all_ok = BufferedFile_putc(bf, 7) && all_ok;
    EXPECT_EQ(all_ok, !c.fails_before_close);
    EXPECT_FALSE(BufferedFile_close(bf));
    std::string text = std::string("BufferedFile: Could not write to /dev/full: ") + std::strerror(ENOSPC);
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::ErrorLine, text}}));
  }
}

namespace {
// A disk with room for 100000 more bytes.
std::size_t g_room = 0;
std::size_t limited_room(int, const std::string&, std::size_t count) {
  std::size_t n = std::min(count, g_room);
  g_room -= n;
  return n;
}
}  // namespace

TEST(BufferedFile, FullDiskFailsTheFileAndItsClose) {
  testkit::TempDir dir;
  std::string path = dir.file("doc.tmp");
  testkit::MessageSinkScope sink;
  BufferedFile* bf = BufferedFile_open(path);
  ASSERT_NE(bf, nullptr);
  g_room = 100000;
  set_file_write_fault(limited_room);
  Bytes data = testkit::random_bytes(300000, 5);
  bool first = BufferedFile_write(bf, data.data(), 90000);
  bool second = BufferedFile_write(bf, data.data() + 90000, 90000);
  bool later = BufferedFile_putc(bf, 1);
  bool closed = BufferedFile_close(bf, true);
  set_file_write_fault(nullptr);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(later);
  EXPECT_FALSE(closed);
  std::string text = "BufferedFile: Could not write to " + path + ": " + std::strerror(ENOSPC);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::ErrorLine, text}}));
  EXPECT_EQ(testkit::read_file(path).size(), 100000u);
}
