/*
 * Checks base64_encode_alloc against the system's base64 command and against fixed answers. Most
 * cases go through encode(), which copies the text and frees the buffer.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "kit/fixtures.h"

namespace {

std::string encode(const std::string& bytes, std::size_t* length = nullptr) {
  // Starts non-null, so a null seen afterwards must have been stored by the encoder.
  char* out = reinterpret_cast<char*>(1);
  std::size_t n = base64_encode_alloc(bytes.data(), bytes.size(), &out);
  if (length) *length = n;
  if (!out) return "<null>";
  std::string text(out);
  EXPECT_EQ(std::strlen(out), n);
  std::free(out);
  return text;
}

}  // namespace

TEST(Base64, EqualsTheBase64Tool) {
  testkit::Bytes blob = testkit::random_bytes(3000, 11);
  // Lengths 0 to 6 meet each remainder modulo 3, and so each padding.
  std::vector<std::string> inputs = {"", "f", "fo", "foo", "foob", "fooba", "foobar",
                                     std::string("\0\xff\xfe", 3), std::string(blob.begin(), blob.end())};
  for (const std::string& in : inputs) {
    testkit::ToolResult tool = testkit::run_tool({"base64", "-w0"}, in);
    ASSERT_EQ(tool.status, 0);
    EXPECT_EQ(encode(in), tool.out) << "input of " << in.size() << " bytes";
  }
}

TEST(Base64, LengthAndPadding) {
  std::size_t n = 99;
  EXPECT_EQ(encode("", &n), "");
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(encode("\x01", &n), "AQ==");
  EXPECT_EQ(n, 4u);
  // 0xfb 0xff splits into 62, 63 and 60: '+', '/', '8', then one '='.
  EXPECT_EQ(encode("\xfb\xff", &n), "+/8=");
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(encode("abc", &n), "YWJj");
  EXPECT_EQ(n, 4u);
}

TEST(Base64, LengthThatCannotBeRepresentedGivesNull) {
  char* out = reinterpret_cast<char*>(1);
  // Only one byte stands behind the pointer, so the refusal has to come from the length alone.
  EXPECT_EQ(base64_encode_alloc("x", SIZE_MAX - 1, &out), 0u);
  EXPECT_EQ(out, nullptr);
}
