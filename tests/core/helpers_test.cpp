/*
 * Pins the exact results of the small core helpers: build texts, formatting, line ends, error
 * texts, float limits and simple records. The plain cases call a helper directly and compare its
 * return value or the record it filled. The desktop opener needs an outside program, so a scoped
 * class puts a fake one on PATH while a message sink catches what report_cant_open says. Both
 * errno and PATH belong to the whole process, so they are set right before the calls that read
 * them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/build_info.h"
#include "core/helpers.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

TEST(BuildInfo, TextsAreTheEnginesOwn) {
  EXPECT_STREQ(version_string, "MAVERLIN wip 20210909");
  EXPECT_STREQ(editor_version_string, "MAVERLIN Editor version wip");
  EXPECT_STREQ(version_build, "20210909.12407 gfx_directx+sdl+fb music_sdl");
  EXPECT_STREQ(version_branch, "wip");
  EXPECT_STREQ(supported_gfx_backends, "directx sdl fb ");
  std::string long_text = long_version_string;
  const std::string head = "MAVERLIN wip 20210909.12407 gfx_directx+sdl+fb/music_sdl ";
  ASSERT_GT(long_text.size(), head.size() + 7);
  EXPECT_EQ(long_text.substr(0, head.size()), head);
  EXPECT_EQ(long_text.substr(long_text.size() - 7), " x86_64");
}

TEST(FormatToString, KeepsEveryCharacterOfALongResult) {
  // 9990 letters plus the five digits of 00042 make 9995, so a result cut short fails the size
  // check. Offset 9985 leaves the last ten characters, where the two arguments meet.
  std::string long_arg(9990, 'x');
  std::string s = format_to_string("%s%05d", long_arg.c_str(), 42);
  ASSERT_EQ(s.size(), 9995u);
  EXPECT_EQ(s.substr(9985), "xxxxx00042");
  EXPECT_EQ(format_to_string("%s", ""), "");
}

TEST(CrlfToLf, Table) {
  // A CR directly before an LF vanishes into it, while a lone CR turns into an LF. In \r\r\nA the
  // first CR is lone and the second belongs to the pair, which gives two line ends. \n\r is no
  // pair, so it gives two as well.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"\r\r\nA", "\n\nA"}, {"a\r\nb\rc\n", "a\nb\nc\n"}, {"\r", "\n"}, {"", ""},
               {"\n\r", "\n\n"}};
  for (const auto& c : cases) {
    std::string t = c.in;
    crlf_to_lf(t);
    EXPECT_EQ(t, c.out);
  }
}

TEST(WinErrorString, SystemTextOrTheFallbackForUnknownCodes) {
  EXPECT_STREQ(win_error_string(ENOENT), "No such file or directory");
  // Code -1 makes the helper use the current errno, so it is set directly before the call.
  errno = EACCES;
  EXPECT_STREQ(win_error_string(-1), "Permission denied");
  EXPECT_STREQ(win_error_string(123456), "error 0x1e240; FormatMessage failed: error 0x16");
  errno = ENOENT;
  EXPECT_EQ(errno_text(), "No such file or directory");
}

TEST(IsFiniteFloat, Limits) {
  EXPECT_TRUE(is_finite_float(FLT_MAX));
  EXPECT_TRUE(is_finite_float(-FLT_MAX));
  EXPECT_TRUE(is_finite_float(0.0f));
  EXPECT_FALSE(is_finite_float(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(is_finite_float(-std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(is_finite_float(std::nanf("")));
}

TEST(SmallHelpers, RecordsBitsAndCase) {
  CountedRecord rec = {1, 2, 3, 4, 5, 6};
  init_counted_record(rec, 77);
  EXPECT_EQ(rec, (CountedRecord{0, 0, 77, 0, 0, 0}));

  ByteGrid grid;
  grid.pixels = {9, 9, 9};
  resize_byte_grid(grid, 3, 2, 5);
  EXPECT_EQ(grid.wide, 3);
  EXPECT_EQ(grid.high, 2);
  EXPECT_EQ(grid.pixels, std::vector<std::uint8_t>(6, 0));
  EXPECT_EQ(grid.value, 5);
  // A negative width leaves no pixels, although the grid held six before.
  resize_byte_grid(grid, -1, 4, 0);
  EXPECT_TRUE(grid.pixels.empty());

  std::int32_t word = 0x0F;
  // Setting 0x30 in 0x0F gives 0x3F; clearing 0x11 from that leaves 0x2E.
  set_or_clear_bits(word, 0x30, true);
  EXPECT_EQ(word, 0x3F);
  set_or_clear_bits(word, 0x11, false);
  EXPECT_EQ(word, 0x2E);

  EXPECT_EQ(capitalise_first("mIDI"), "Midi");
  EXPECT_EQ(capitalise_first("9AB"), "9ab");
  EXPECT_EQ(capitalise_first(""), "");

  NamedValue nv;
  set_named_value_record(nv, 3, "three", -3);
  EXPECT_EQ(nv.number, 3);
  EXPECT_EQ(nv.text, "three");
  EXPECT_EQ(nv.value, -3);
  init_named_value_record(nv);
  EXPECT_EQ(nv.number, 0);
  EXPECT_EQ(nv.text, "");
  EXPECT_EQ(nv.value, 0);

  EXPECT_EQ(same_text("abc"), "abc");
  EXPECT_EQ(constant_18_3(), 18.3);
  EXPECT_EQ(std::lround(constant_18_3() * 0.5), 9);
  EXPECT_FALSE(running_on_ouya());
}

}  // namespace

namespace {

// Puts a stand-in xdg-open that ends with the given code first on PATH.
class FakeXdgOpen {
 public:
  // The folder goes in front of the old PATH so that a search meets this script before an
  // installed xdg-open. Mode 0700 makes it executable, without which it could not be run.
  explicit FakeXdgOpen(int exit_code) {
    const char* old = std::getenv("PATH");
    saved_ = old ? old : "";
    testkit::write_file(dir_.file("xdg-open"), "#!/bin/sh\nexit " + std::to_string(exit_code) + "\n");
    chmod(dir_.file("xdg-open").c_str(), 0700);
    setenv("PATH", (dir_.path() + ":" + saved_).c_str(), 1);
  }
  // The body runs before dir_ is destroyed, so PATH stops naming the folder first.
  ~FakeXdgOpen() { setenv("PATH", saved_.c_str(), 1); }

 private:
  testkit::TempDir dir_;
  std::string saved_;
};

TEST(ReportCantOpen, OpensThroughTheDesktopOrSaysWhyNot) {
  testkit::MessageSinkScope sink;
  {
    // The block ends the opener, restoring PATH before the next one saves it.
    FakeXdgOpen opener(0);
    EXPECT_TRUE(report_cant_open("/logs/g_debug.txt"));
    EXPECT_TRUE(sink.empty());
  }
  {
    FakeXdgOpen opener(3);
    EXPECT_FALSE(report_cant_open("/logs/g_debug.txt"));
    ASSERT_FALSE(sink.empty());
    EXPECT_EQ(sink.messages().front().text,
              "Couldn't open /logs/g_debug.txt: xdg-open failed with exit code 3");
  }
}

}  // namespace
