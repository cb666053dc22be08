/*
 * Checks a 32-bit hash, the SHA-1 steps, the SHA-1 of files and SHA-256 against fixed values and
 * against what sha1sum and sha256sum print, so both tools must be installed. The file tests write
 * random data into a temporary folder, hash it by path or through an open file number, and compare
 * the log messages caught in a sink as well. The filter that one test installs is global, so that
 * test takes it out again itself.
 */
#include "core/digest.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/filelayer.h"
#include "core/sha1_private.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

// The high half of each byte comes first, so 0xA9 becomes "a9", the lower-case form that sha1sum
// prints.
std::string hex_digest(const SHA1Digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (std::uint8_t b : d) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

std::string sha1_of(const std::string& bytes) {
  SHA1Context ctx;
  sha1_start(ctx);
  sha1_feed(ctx, bytes.data(), bytes.size());
  SHA1Digest d;
  sha1_finish(ctx, d);
  return hex_digest(d);
}

// The first field of sha1sum's output line.
std::string sha1sum(const std::string& path) { return testkit::run_tool({"sha1sum", path}).out.substr(0, 40); }

}  // namespace

TEST(HashBytes, GivesTheReferenceValues) {
  EXPECT_EQ(hash_bytes("", 0), 0x99829982u);
  EXPECT_EQ(hash_bytes(nullptr, 0), 0x99829982u);
  EXPECT_EQ(hash_bytes("abc", 3), 0x79E579E5u);
  // A negative length counts as no bytes at all: the result is the same as for length 0, where the
  // pointer may even be null.
  EXPECT_EQ(hash_bytes("abc", -5), 0x99829982u);
}

TEST(HashBytes, TailBytesHashAsOneZeroPaddedWord) {
  // The 1 to 3 bytes left over form one little-endian number, so they hash
  // like a whole word padded with zero bytes.
  EXPECT_EQ(hash_bytes("a", 1), hash_bytes("a\0\0\0", 4));
  EXPECT_EQ(hash_bytes("abcdab", 6), hash_bytes("abcdab\0\0", 8));
  EXPECT_NE(hash_bytes("abcd", 4), hash_bytes("abc", 3));
  EXPECT_NE(hash_bytes("abcd", 4), hash_bytes("bacd", 4));
}

TEST(HashBytes, DependsOnlyOnTheBytesNotWhereTheyLie) {
  std::string text = "The quick brown fox jumps over the lazy dog";
  std::vector<char> copy(text.size() + 3);
  // Starts 0, 1 and 2 cannot all be aligned for a 4-byte word. The text has 43 bytes, so each run
  // covers ten words and a tail of three.
  for (std::size_t offset = 0; offset < 3; ++offset) {
    std::memcpy(copy.data() + offset, text.data(), text.size());
    EXPECT_EQ(hash_bytes(copy.data() + offset, static_cast<int>(text.size())),
              hash_bytes(text.c_str(), static_cast<int>(text.size())));
  }
}

TEST(Sha1, PublishedVectors) {
  EXPECT_EQ(sha1_of(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(sha1_of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // These 56 bytes leave no room in one 64-byte block for the marker byte and the 8-byte length
  // (56 + 1 + 8 = 65), so the padding spills into a second block.
  EXPECT_EQ(sha1_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(sha1_of(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, PiecesFedInAnyCutsGiveTheSameDigest) {
  testkit::Bytes data = testkit::random_bytes(1000, 7);
  std::string whole(data.begin(), data.end());
  // Smaller cuts leave part of a 64-byte block to be carried to the next call, 64 hands over exact
  // blocks, and 200 spans three blocks and 8 bytes. The last piece is trimmed to what remains, for
  // example 111 bytes after seven pieces of 127.
  for (std::size_t cut : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 200u}) {
    SHA1Context ctx;
    sha1_start(ctx);
    for (std::size_t i = 0; i < whole.size(); i += cut) sha1_feed(ctx, whole.data() + i, std::min(cut, whole.size() - i));
    SHA1Digest d;
    sha1_finish(ctx, d);
    EXPECT_EQ(hex_digest(d), sha1_of(whole)) << "pieces of " << cut;
  }
}

TEST(Sha1, ProcessorInstructionsGiveThePortableState) {
  if (!sha1_hardware_available()) GTEST_SKIP() << "no SHA-1 instructions on this processor";
  testkit::Bytes data = testkit::random_bytes(64 * 40, 11);
  for (std::size_t blocks : {1u, 2u, 3u, 40u}) {
    std::uint32_t portable[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::uint32_t hardware[5];
    // Compressing changes the state in place, so the copy is taken before either call. Both calls
    // get whole blocks and no padding: the arrays hold running state, not a finished digest.
    std::memcpy(hardware, portable, sizeof portable);
    sha1_compress_portable(portable, data.data(), blocks);
    sha1_compress_hardware(hardware, data.data(), blocks);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hardware[i], portable[i]) << blocks << " blocks, word " << i;
  }
}

TEST(FileHash, EqualsSha1sum) {
  testkit::TempDir dir;
  struct Case {
    const char* name;
    // The sizes include 4096 and 65536 with neighbours, and 55 is the longest message whose
    // padding still fits one SHA-1 block.
    std::size_t size;
  } cases[] = {{"empty", 0}, {"a4095", 4095}, {"a4096", 4096}, {"a4097", 4097},
               {"b55", 55}, {"b64", 64}, {"c65536", 65536}, {"c65537", 65537}, {"random", 1234567}};
  std::uint32_t seed = 1;
  for (const Case& c : cases) {
    std::string path = dir.file(c.name);
    ASSERT_TRUE(testkit::write_file(path, testkit::random_bytes(c.size, seed++)));
    testkit::MessageSinkScope sink;
    SHA1Digest d;
    file_hash(path, d);
    std::string expected = sha1sum(path);
    EXPECT_EQ(hex_digest(d), expected) << c.name;
    // The 64-bit hash is the first eight digest bytes read with the highest byte first, which are
    // the first 16 hex digits.
    EXPECT_EQ(file_hash64(path), std::stoull(expected.substr(0, 16), nullptr, 16)) << c.name;
    EXPECT_TRUE(sink.empty()) << c.name;
  }
}

TEST(FileHash, UnreadableFileGivesZerosAndADebugLine) {
  testkit::TempDir dir;
  std::string missing = dir.file("missing.bin");
  testkit::MessageSinkScope sink;
  SHA1Digest d;
  // Filled with a pattern first, so that the zeros below must come from file_hash itself.
  d.fill(0xAA);
  file_hash(missing, d);
  EXPECT_EQ(d, SHA1Digest{});
  EXPECT_EQ(file_hash64(missing), 0u);
  EXPECT_EQ(file_hash64(dir.path()), 0u);
  std::vector<testkit::Message> expected = {
      {ErrorLevel::DebugLine, "file_hash: couldn't open " + missing},
      {ErrorLevel::DebugLine, "file_hash: couldn't open " + missing},
      {ErrorLevel::DebugLine, "file_hash: couldn't open " + dir.path()},
  };
  EXPECT_EQ(sink.messages(), expected);
}

TEST(FileHash, OpenFileIsHashedWholeFromItsStartAndLeftAtItsEnd) {
  testkit::TempDir dir;
  std::string path = dir.file("data.bin");
  ASSERT_TRUE(testkit::write_file(path, testkit::random_bytes(10000, 3)));
  std::string expected = sha1sum(path);
  int fnum;
  ASSERT_EQ(OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum), 0);
  testkit::MessageSinkScope sink;
  // Reading half of the file moves the position to 5000; a hash taken from there would not match
  // sha1sum.
  char skipped[5000];
  ASSERT_EQ(file_read(fnum, skipped, sizeof skipped), sizeof skipped);
  SHA1Digest d;
  file_hash(fnum, d);
  EXPECT_EQ(hex_digest(d), expected);
  EXPECT_EQ(file_tell(fnum), 10000);
  EXPECT_EQ(file_hash64(fnum), std::stoull(expected.substr(0, 16), nullptr, 16));
  EXPECT_TRUE(file_is_open(fnum));
  EXPECT_TRUE(sink.empty());
  file_close(fnum);
}

TEST(FileHash, OpenFileThatCannotBeReadGivesZerosAndADebugLine) {
  testkit::TempDir dir;
  int fnum;
  ASSERT_EQ(OPENFILE(dir.file("out.bin"), FOR_BINARY | ACCESS_WRITE, fnum), 0);
  ASSERT_EQ(file_write(fnum, "abc", 3), 0);
  testkit::MessageSinkScope sink;
  SHA1Digest d;
  d.fill(0xAA);
  file_hash(fnum, d);
  EXPECT_EQ(d, SHA1Digest{});
  file_close(fnum);
  EXPECT_EQ(file_hash64(fnum), 0u);  // no longer an open file
  EXPECT_EQ(file_hash64(0), 0u);
  // One message for each failed call: a write-only file, a closed number and number 0.
  EXPECT_EQ(sink.texts(), std::vector<std::string>(3, "file_hash: fgetiob failed!"));
}

TEST(FileHash, NamedFilesOpenThroughTheFileLayer) {
  testkit::TempDir dir;
  std::string path = dir.file("hidden.bin");
  ASSERT_TRUE(testkit::write_file(path, std::string("abc")));
  // Every name is hidden, so the file exists on disk yet cannot be opened; the hash must fail the
  // way it does for an absent file.
  set_OPEN_hook([](const std::string&, bool, bool) { return HIDE; }, true, true);
  testkit::MessageSinkScope sink;
  EXPECT_EQ(file_hash64(path), 0u);
  reset_file_layer();
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::DebugLine, "file_hash: couldn't open " + path}}));
  EXPECT_EQ(file_hash64(path), 0xa9993e364706816aull);
}

TEST(Sha256, EqualsSha256sum) {
  EXPECT_EQ(sha256_hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  testkit::TempDir dir;
  std::uint32_t seed = 7;
  for (std::size_t size : {0, 55, 56, 63, 64, 65, 65536, 200001}) {
    std::string path = dir.file("f" + std::to_string(size));
    ASSERT_TRUE(testkit::write_file(path, testkit::random_bytes(size, seed++)));
    EXPECT_EQ(file_sha256_hex(path), testkit::run_tool({"sha256sum", path}).out.substr(0, 64)) << size;
  }
  EXPECT_EQ(file_sha256_hex(dir.file("missing")), "");
}
