/*
 * Checks gzip compression and decompression in memory against independent tools: the gzip program
 * reads our streams, and we read streams made by it and by a short Python script. The helpers
 * compress and decompress wrap the pointer interface, copy the output into a Result and free the
 * buffer, so most tests handle plain byte vectors. Later tests damage a good stream one field at a
 * time and check the error code, and the last one leaves arguments out.
 */
#include "core/gzip.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/fixtures.h"
#include "kit/temp_dir.h"

using testkit::Bytes;

namespace {

struct Result {
  int code;
  Bytes bytes;
  // Kept apart from bytes because empty output and no output both give an empty vector. Empty
  // input must come back as a buffer of length zero, not as null.
  bool out_null;
};

Result compress(const Bytes& in, bool large_window) {
  unsigned char* out = nullptr;
  // A wrong starting length, so a result is right only if the function sets it.
  std::size_t len = 99;
  int code = gzip_compress(in.data(), in.size(), &out, &len, large_window);
  Result r{code, out ? Bytes(out, out + len) : Bytes{}, out == nullptr};
  std::free(out);
  return r;
}

Result decompress(const Bytes& gz) {
  // A non-null starting value makes a null result meaningful: it proves that the function itself
  // cleared the pointer.
  unsigned char* out = reinterpret_cast<unsigned char*>(1);
  std::size_t len = 99;
  int code = gzip_decompress(gz.data(), gz.size(), &out, &len);
  Result r{code, out ? Bytes(out, out + len) : Bytes{}, out == nullptr};
  if (!out) {
    EXPECT_EQ(len, 0u);
  }
  std::free(out);
  return r;
}

// Four inputs: empty, short with repeats, random, and long with a slowly changing pattern.
Bytes inputs(int which) {
  switch (which) {
    case 0: return {};
    case 1: return testkit::bytes_of("hello, hello, hello gzip\n");
    case 2: return testkit::random_bytes(100000, 3);
    default: {
      Bytes b;
      // The six-letter pattern shifts up by one every 5000 bytes. The last shift is 199999 / 5000
      // = 39, so the largest value is 'd' + 39 = 139, which still fits in a byte.
      for (int i = 0; i < 200000; ++i) b.push_back(static_cast<std::uint8_t>("abcabd"[i % 6] + i / 5000));
      return b;
    }
  }
}

// A gzip member with every optional header field: extra, name, comment and
// a header CRC, written from RFC 1952 with Python's own zlib.
const char* kPythonWriter = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
flags = 0x02 | 0x04 | 0x08 | 0x10
head = struct.pack('<BBBBIBB', 0x1f, 0x8b, 8, flags, 1700000000, 0, 3)
extra = b'XY' + struct.pack('<H', 3) + b'abc'
head += struct.pack('<H', len(extra)) + extra + b'name.txt\0' + b'a comment\0'
head += struct.pack('<H', zlib.crc32(head) & 0xffff)
c = zlib.compressobj(9, zlib.DEFLATED, -15)
body = c.compress(data) + c.flush()
open(sys.argv[2], 'wb').write(head + body + struct.pack('<II', zlib.crc32(data), len(data) & 0xffffffff))
)";

}  // namespace

TEST(Gzip, OurStreamsPassGzipAndDecompressToTheInput) {
  testkit::TempDir dir;
  for (int which = 0; which < 4; ++which) {
    Bytes in = inputs(which);
    for (bool large : {false, true}) {
      Result gz = compress(in, large);
      ASSERT_EQ(gz.code, 0);
      // Ten header bytes and eight trailer bytes are the least a member can have, even for empty
      // input.
      ASSERT_GE(gz.bytes.size(), 18u);
      // The header is fixed: no optional fields and a zero time, so it does not vary with the
      // input or the window choice.
      EXPECT_EQ(Bytes(gz.bytes.begin(), gz.bytes.begin() + 10), (Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 0xFF}));
      std::string path = dir.file("out.gz");
      ASSERT_TRUE(testkit::write_file(path, gz.bytes));
      EXPECT_EQ(testkit::run_tool({"gzip", "-t", path}).status, 0) << "input " << which;
      testkit::ToolResult plain = testkit::run_tool({"gzip", "-dc", path});
      EXPECT_EQ(plain.status, 0);
      EXPECT_EQ(testkit::bytes_of(plain.out), in) << "input " << which;
      Result back = decompress(gz.bytes);
      EXPECT_EQ(back.code, 0);
      EXPECT_FALSE(back.out_null);
      EXPECT_EQ(back.bytes, in) << "input " << which;
    }
  }
}

TEST(Gzip, LargeWindowFindsRepeatsBeyond16K) {
  // The second copy starts 20000 bytes after the first, beyond a 16384-byte window but within
  // deflate's 32768. Random data hardly shrinks by itself, so the small window stays near 40000
  // bytes and the large one comes close to 20000.
  Bytes block = testkit::random_bytes(20000, 5);
  Bytes in = block;
  in.insert(in.end(), block.begin(), block.end());
  Result small = compress(in, false), large = compress(in, true);
  ASSERT_EQ(small.code, 0);
  ASSERT_EQ(large.code, 0);
  EXPECT_GT(small.bytes.size(), 39000u);
  EXPECT_LT(large.bytes.size(), 22000u);
}

TEST(Gzip, ReadsStreamsOfTheGzipTool) {
  testkit::TempDir dir;
  Bytes in = inputs(3);
  std::string path = dir.file("story.txt");
  ASSERT_TRUE(testkit::write_file(path, in));
  ASSERT_EQ(testkit::run_tool({"gzip", "-k", "-9", path}).status, 0);
  Bytes gz = testkit::read_file(path + ".gz");
  ASSERT_GT(gz.size(), 10u);
  // Flag 0x08 says that a file name follows the fixed header. Without it this test would not
  // exercise skipping the name.
  ASSERT_TRUE(gz[3] & 0x08) << "the tool stores the name";
  Result r = decompress(gz);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.bytes, in);
}

TEST(Gzip, FindsTheDataAfterExtraNameCommentAndHeaderCrc) {
  testkit::TempDir dir;
  Bytes in = inputs(1);
  ASSERT_TRUE(testkit::write_file(dir.file("plain"), in));
  ASSERT_EQ(testkit::run_tool({"python3", "-c", kPythonWriter, dir.file("plain"), dir.file("all.gz")}).status, 0);
  Bytes gz = testkit::read_file(dir.file("all.gz"));
  // 0x02 + 0x04 + 0x08 + 0x10 = 0x1E, so all four optional fields are present and decompress must
  // step over each to reach the data.
  ASSERT_EQ(gz[3], 0x1E);
  // The gzip tool agrees that the fixture is well formed.
  EXPECT_EQ(testkit::bytes_of(testkit::run_tool({"gzip", "-dc", dir.file("all.gz")}).out), in);
  Result r = decompress(gz);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.bytes, in);
}

TEST(Gzip, RefusesDamagedStreams) {
  Bytes good = compress(inputs(1), true).bytes;
  // Changes one byte in a copy, leaving the good stream for the next case. at() throws if the
  // position is outside the stream.
  auto with = [&](std::size_t at, std::uint8_t v) {
    Bytes b = good;
    b.at(at) = v;
    return b;
  };
  // The trailer is the CRC followed by the length, four bytes each, so size - 8 is the first CRC
  // byte. XOR with 1 guarantees a different value.
  Bytes crc_flipped = with(good.size() - 8, good[good.size() - 8] ^ 1);
  // The name flag is set and every byte after the header becomes 'n', so the zero that should end
  // the name never comes.
  Bytes name_to_end = with(3, 0x08);
  for (std::size_t i = 10; i < name_to_end.size(); ++i) name_to_end[i] = 'n';
  Bytes comment_to_end = name_to_end;
  comment_to_end[3] = 0x10;
  // Claims an extra field of 0xFFFF = 65535 bytes, far more than the stream holds.
  Bytes extra_too_long = with(3, 0x04);
  extra_too_long.at(10) = 0xFF;
  extra_too_long.at(11) = 0xFF;
  Bytes deflate_broken = with(10, 0xFF);  // block type 3 does not exist

  // The first case is one byte short of the 18-byte minimum. Broken data and unsupported features
  // must give different codes.
  struct Case {
    const char* what;
    Bytes gz;
    int code;
  } cases[] = {
      {"17 bytes", Bytes(good.begin(), good.begin() + 17), GZIP_CORRUPT},
      {"bad magic", with(1, 0x8C), GZIP_CORRUPT},
      {"method 9", with(2, 9), GZIP_UNSUPPORTED},
      {"reserved flag", with(3, 0x20), GZIP_UNSUPPORTED},
      {"data CRC", crc_flipped, GZIP_CORRUPT},
      {"name to the end", name_to_end, GZIP_CORRUPT},
      {"comment to the end", comment_to_end, GZIP_CORRUPT},
      {"extra past the trailer", extra_too_long, GZIP_CORRUPT},
  };
  for (const Case& c : cases) {
    Result r = decompress(c.gz);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_TRUE(r.out_null) << c.what;
  }
  Result broken = decompress(deflate_broken);
  // Our own codes are negative, so a positive one can be passed on from the library without being
  // confused with them.
  EXPECT_GT(broken.code, 0) << "the inflate library's own code";
  EXPECT_TRUE(broken.out_null);
  EXPECT_STRNE(gzip_error_text(broken.code), "");
}

TEST(Gzip, MissingArgumentsAndErrorTexts) {
  unsigned char* out = reinterpret_cast<unsigned char*>(1);
  std::size_t len = 5;
  EXPECT_EQ(gzip_compress("x", 1, &out, nullptr, false), GZIP_BAD_PARAMETER);
  // The output pointer is cleared even though the call is refused for its missing length.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(gzip_compress(nullptr, 1, &out, &len, false), GZIP_BAD_PARAMETER);
  // The length goes from 5 to 0 for the same reason: a refused call leaves no old result behind.
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(gzip_compress("x", 1, nullptr, &len, false), GZIP_BAD_PARAMETER);
  EXPECT_EQ(gzip_decompress(nullptr, 20, &out, &len), GZIP_BAD_PARAMETER);
  EXPECT_EQ(gzip_decompress("x", 1, &out, nullptr), GZIP_BAD_PARAMETER);

  // The numbers are written out to pin the values as well as the texts.
  EXPECT_STREQ(gzip_error_text(-1), "bad function parameter");
  EXPECT_STREQ(gzip_error_text(-2), ".gz corrupt/too short");
  EXPECT_STREQ(gzip_error_text(-3), "unsupport compression or flags");
}
