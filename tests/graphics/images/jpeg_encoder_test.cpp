// The JPEG encoder checked by libjpeg's djpeg and cjpeg and ImageMagick.
#include "graphics/images/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/fileio.h"
#include "kit/fixtures.h"
#include "kit/state.h"
#include "kit/temp_dir.h"

namespace {

using testkit::Bytes;

// Collects the encoder's output by appending each piece to the Bytes behind context. It never
// reports a failure, so a false from jpeg_write in these tests comes from the encoder itself.
bool to_bytes(void* context, const std::uint8_t* p, std::size_t n) {
  static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), p, p + n);
  return true;
}

Bytes encode(const Bytes& px, int w, int h, int comps, int quality) {
  Bytes out;
  EXPECT_TRUE(jpeg_write(to_bytes, &out, px.data(), w, h, comps, quality));
  return out;
}

// A picture with smooth parts, edges and noise, red, green, blue bytes.
Bytes picture(int w, int h) {
  Bytes noise = testkit::random_bytes(std::size_t(w) * h, 11), px;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Noise adds at most 255 / 8 = 31 to blue, which can pass 255 and is then cut to eight bits:
      // in the last row of a 64 high picture, 251 + 31 = 282 becomes 26.
      std::uint8_t n = noise[std::size_t(y) * w + x];
      px.push_back(std::uint8_t(x * 255 / w));
      px.push_back(std::uint8_t((x / 6 + y / 6) % 2 ? 220 : 30));
      px.push_back(std::uint8_t((y * 255 / h + n / 8) & 255));
    }
  return px;
}

Bytes ppm(const Bytes& rgb, int w, int h) {
  Bytes out = testkit::bytes_of("P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n");
  out.insert(out.end(), rgb.begin(), rgb.end());
  return out;
}

// djpeg's decoding as red, green, blue bytes (header dropped).
Bytes djpeg_rgb(const std::string& path, int w, int h) {
  testkit::ToolResult r = testkit::run_tool({"djpeg", "-pnm", path});
  EXPECT_EQ(r.status, 0);
  // The pixels are counted back from the end, so the header's length does not matter. Output that
  // is too short, such as one byte a pixel for a grey file, gives an empty result, which
  // mean_abs_error turns into a failure.
  std::size_t n = std::size_t(w) * h * 3;
  if (r.out.size() < n) return {};
  return Bytes(r.out.end() - long(n), r.out.end());
}

double mean_abs_error(const Bytes& a, const Bytes& b) {
  // The huge value makes any upper limit fail when the sizes differ, and empty input never reaches
  // the division.
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); i++) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size());
}

// ImageMagick's PSNR of image against reference (the figure compare
// prints, here through a format, since compare writes it to standard error).
double psnr(const std::string& image, const std::string& reference) {
  testkit::ToolResult f = testkit::run_tool(
      {"convert", image, reference, "-metric", "PSNR", "-compare", "-format", "%[distortion]", "info:"});
  EXPECT_EQ(f.status, 0);
  // Text that is not a number becomes 0, which fails the lower limit in the quality test.
  return std::atof(f.out.c_str());
}

class JpegEncoderTest : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  void SetUp() override { testkit::reset_through_core(); }
  void TearDown() override { testkit::reset_through_core(); }
};

TEST_F(JpegEncoderTest, DjpegDecodesItCloseToTheSourceUnsampled) {
  struct Case {
    int w, h, comps;
  };
  // The sizes cover partial blocks on both axes, whole blocks with a fourth byte, a single pixel,
  // and a grey picture one pixel over a block each way.
  for (Case c : {Case{37, 29, 3}, Case{16, 8, 4}, Case{1, 1, 3}, Case{9, 17, 1}}) {
    Bytes rgb = picture(c.w, c.h), px;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      if (c.comps == 1) {
        // Grey takes the green byte, the one with the checkerboard, so the single channel has
        // sharp edges too.
        px.push_back(rgb[i + 1]);
        continue;
      }
      px.insert(px.end(), rgb.begin() + long(i), rgb.begin() + long(i + 3));
      // The fourth byte is not in the expected picture, so an encoder that mixed it into the
      // colours would miss the limit.
      if (c.comps == 4) px.push_back(77);
    }
    Bytes want;  // grey is written as colour with red = green = blue
    for (std::size_t i = 0; i < rgb.size(); i += 3)
      for (int k = 0; k < 3; k++) want.push_back(c.comps == 1 ? rgb[i + 1] : rgb[i + std::size_t(k)]);
    std::string path = dir.file("e.jpg");
    ASSERT_TRUE(jpeg_write_file(path, px.data(), c.w, c.h, c.comps, 95));
    std::string tag = std::to_string(c.w) + "x" + std::to_string(c.h) + "/" + std::to_string(c.comps);
    EXPECT_LT(mean_abs_error(djpeg_rgb(path, c.w, c.h), want), 3.0) << tag;
    // Also shows that grey input is stored as three components, all at full resolution.
    testkit::ToolResult id = testkit::run_tool(
        {"identify", "-format", "%w %h %[colorspace] %[jpeg:sampling-factor]", path});
    EXPECT_EQ(id.out, std::to_string(c.w) + " " + std::to_string(c.h) + " sRGB 1x1,1x1,1x1") << tag;
  }
}

// At the same quality our file is as good as libjpeg's without subsampling.
TEST_F(JpegEncoderTest, QualityMatchesCjpeg) {
  const int w = 96, h = 64;
  Bytes rgb = picture(w, h);
  std::string src = dir.file("src.ppm"), ours = dir.file("ours.jpg"), theirs = dir.file("theirs.jpg");
  ASSERT_TRUE(testkit::write_file(src, ppm(rgb, w, h)));
  ASSERT_TRUE(jpeg_write_file(ours, rgb.data(), w, h, 3, 95));
  testkit::ToolResult c = testkit::run_tool({"cjpeg", "-quality", "95", "-sample", "1x1", "-outfile", theirs, src});
  ASSERT_EQ(c.status, 0);
  double a = psnr(ours, src), b = psnr(theirs, src);
  // A floor for our own file; without it two equally poor files would pass the comparison below.
  EXPECT_GT(a, 30.0);
  EXPECT_NEAR(a, b, 0.5) << "ours " << a << " dB, cjpeg " << b << " dB";
}

TEST_F(JpegEncoderTest, QualityLimits) {
  Bytes rgb = picture(20, 12);
  // Quality 0 stands for 90, values above 100 count as 100 and negative ones as 1. The last check,
  // that 90 and 100 differ, is needed because the equalities would also hold if quality were
  // ignored.
  EXPECT_EQ(encode(rgb, 20, 12, 3, 0), encode(rgb, 20, 12, 3, 90));
  EXPECT_EQ(encode(rgb, 20, 12, 3, 150), encode(rgb, 20, 12, 3, 100));
  EXPECT_EQ(encode(rgb, 20, 12, 3, -5), encode(rgb, 20, 12, 3, 1));
  EXPECT_NE(encode(rgb, 20, 12, 3, 90), encode(rgb, 20, 12, 3, 100));
  // Quality 100: every quantisation entry 1 (both tables follow the
  // marker, the length and a table number).
  Bytes q100 = encode(rgb, 20, 12, 3, 100);
  std::size_t dqt = 0;
  while (dqt + 1 < q100.size() && !(q100[dqt] == 0xFF && q100[dqt + 1] == 0xDB)) dqt++;
  // Entries start 5 bytes after the marker, and the second table follows 65 later, its own number
  // included. The last entry is thus at 5 + 65 + 63 = 133, inside the data if this holds.
  ASSERT_LT(dqt + 134, q100.size());
  for (int t = 0; t < 2; t++)
    for (int i = 0; i < 64; i++) EXPECT_EQ(q100[dqt + 5 + std::size_t(t) * 65 + std::size_t(i)], 1) << t << " " << i;
}

TEST_F(JpegEncoderTest, RefusalsWriteNothing) {
  Bytes px(64 * 3, 100), out;
  struct Case {
    const std::uint8_t* pixels;
    int w, h, comps;
  };
  // The unusable component counts, the null pointer and the zero sizes each come alone. A width of
  // 70000 does not fit JPEG's 16-bit size field, and as the buffer holds only 192 bytes, it must
  // be refused before pixels are read.
  for (Case c : {Case{px.data(), 4, 4, 2}, Case{px.data(), 4, 4, 0}, Case{px.data(), 4, 4, 5},
                 Case{nullptr, 4, 4, 3}, Case{px.data(), 0, 4, 3}, Case{px.data(), 4, 0, 3},
                 Case{px.data(), 70000, 1, 3}}) {
    EXPECT_FALSE(jpeg_write(to_bytes, &out, c.pixels, c.w, c.h, c.comps, 90)) << c.w << " " << c.comps;
    // Not even a header may come out before the arguments are checked; out is shared by all cases
    // and stays empty.
    EXPECT_TRUE(out.empty());
    std::string path = dir.file("r.jpg");
    EXPECT_FALSE(jpeg_write_file(path, c.pixels, c.w, c.h, c.comps, 90));
    EXPECT_FALSE(testkit::file_exists(path));
  }
}

// Bytes left on the pretended disk. It is global because limited is given no context of its own.
std::size_t g_room = 0;
std::size_t limited(int, const std::string&, std::size_t count) {
  // Grants what still fits and reports that as the count written. With room 300 and two writes of
  // 200, the first gets 200, the second 100 and later ones 0.
  std::size_t n = std::min(count, g_room);
  g_room -= n;
  return n;
}

// A disk that fills before the end leaves no partial file.
TEST_F(JpegEncoderTest, AFullDiskRemovesThePartialFile) {
  Bytes rgb = picture(64, 64);
  // With room 0 the very first write fails; the others let part of the file through first.
  for (std::size_t room : {std::size_t(0), std::size_t(300), std::size_t(2000)}) {
    std::string path = dir.file("full.jpg");
    g_room = room;
    set_file_write_fault(limited);
    EXPECT_FALSE(jpeg_write_file(path, rgb.data(), 64, 64, 3, 95)) << room;
    // Cleared before the next check, and reached even after a failure, since EXPECT does not leave
    // the test.
    set_file_write_fault(nullptr);
    EXPECT_FALSE(testkit::file_exists(path)) << room;
  }
}

}  // namespace
