/*
 * Checks the sizes, sampling and orientation of rotozoom_surface, and the quarter turns of
 * rotateSurface90Degrees. The size rule is pinned down first through rotozoom_size, so the pixel
 * tests can concentrate on where each destination pixel takes its value from. The sources hold a
 * different value in each pixel or a single marked one, which lets a wrong sample show up as a
 * wrong number. Each test owns both its source and its results and destroys them itself.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/rotozoom.h"
#include "graphics/draw/surface.h"
#include "kit/message_sink.h"

namespace {

// Pixel i holds i + 1, so no source pixel is 0 and a 0 in a result cannot pass for a sample. The
// values stay distinct up to 255 pixels; the largest source here has 200. EXPECT is used because
// the ASSERT macros need a function returning void.
Surface* surface8(int w, int h) {
  Surface* s = nullptr;
  EXPECT_EQ(gfx_surfaceCreate(w, h, SF_8bit, 2, &s), 0);
  for (int i = 0; i < w * h; i++) s->pixels[i] = std::uint8_t(i + 1);
  return s;
}

Surface* surface32(int w, int h) {
  Surface* s = nullptr;
  EXPECT_EQ(gfx_surfaceCreate(w, h, SF_32bit, 2, &s), 0);
  // The multiplier keeps every pixel distinct. At the largest size, 200 * 0x010203 still fits in
  // 24 bits, so the opaque alpha is not disturbed by a carry.
  for (int i = 0; i < w * h; i++) s->pixels32()[i] = rgbcolor_from_value(0xFF000000u | std::uint32_t(i + 1) * 0x010203u);
  return s;
}

// The pitch counts pixels, not bytes, so it indexes pixels32() without scaling.
std::uint32_t at32(const Surface* s, int x, int y) { return rgb_value(s->pixels32()[y * s->pitch + x]); }
int at8(const Surface* s, int x, int y) { return s->pixels[y * s->pitch + x]; }

struct SizeCase {
  int w, h;
  double angle, zx, zy;
  XYPair want;
};

// A rotated side is a half extent rounded up and then doubled. At 45 degrees a 10 by 10 picture
// reaches 5 * 0.7071 * 2 = 7.07 from its centre, which becomes 8 and gives 16. At 90 degrees the
// half height just above 5 becomes 6 and gives 12.
const SizeCase kSizes[] = {
    {10, 20, 0.0005, 1.5, 1.5, {15, 30}},  // below 0.001 degrees counts as no rotation
    {10, 20, 0, 0, 0, {1, 1}},             // zoom 0 is 0.001
    {10, 20, 0, -2, 0.5, {20, 10}},        // mirrored sizes by magnitude
    {5, 3, 0, 0.5, 0.5, {3, 2}},           // floor(x + 0.5): 2.5 gives 3, 1.5 gives 2
    // sin and cos of 90 degrees are not exact: 5 + 6e-16 rounds up to the next double.
    {10, 20, 90, 1, 1, {20, 12}},
    {10, 10, 45, 1, 1, {16, 16}},
    {10, 20, 30, 0, 0, {2, 2}},  // rotated results are at least 2 by 2
};

TEST(RotozoomSize, Table) {
  for (const SizeCase& c : kSizes) {
    XYPair got = rotozoom_size(c.w, c.h, c.angle, c.zx, c.zy);
    EXPECT_EQ(got.x, c.want.x) << c.w << "x" << c.h << " angle " << c.angle << " zoom " << c.zx << "," << c.zy;
    EXPECT_EQ(got.y, c.want.y) << c.w << "x" << c.h << " angle " << c.angle << " zoom " << c.zx << "," << c.zy;
  }
}

TEST(RotozoomSize, RotatedSizesAreEven) {
  // All these angles exceed the 0.001 degree threshold in magnitude, so they follow the rotated
  // rule. Zoom 0.01 shrinks the picture below one pixel and so reaches the minimum of 2.
  for (double angle : {0.01, 17.0, 30.0, 45.0, 90.0, 133.3, 200.0, -60.0})
    for (double zoom : {0.01, 0.3, 1.0, 2.7})
      for (int w : {1, 2, 7, 10}) {
        XYPair s = rotozoom_size(w, 5, angle, zoom, zoom);
        EXPECT_EQ(s.x % 2, 0);
        EXPECT_EQ(s.y % 2, 0);
        EXPECT_GE(s.x, 2);
        EXPECT_GE(s.y, 2);
      }
}

TEST(Rotozoom, ResultMatchesTheSizeRule) {
  Surface* src = surface8(10, 20);
  for (int smooth : {0, 1}) {
    // The angle is under the threshold, so the result has the plain zoomed size, 15 by 30, not an
    // even rotated one. Format and usage are expected to match the source.
    Surface* out = rotozoom_surface(src, 0.0005, 1.5, 1.5, smooth);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 15);
    EXPECT_EQ(out->height, 30);
    EXPECT_EQ(out->format, SF_8bit);
    EXPECT_EQ(out->usage, 2);
    gfx_surfaceDestroy(&out);
  }
  gfx_surfaceDestroy(&src);
  EXPECT_EQ(rotozoom_surface(nullptr, 0, 1, 1, 0), nullptr);
}

// Smooth zooming spaces its samples by (source - 1) / (destination - 1), which has a zero divisor
// when a side shrinks to one pixel. Such a side must show source pixel 0 instead.
TEST(Rotozoom, ZoomZeroGivesOnePixelWithoutDividingByZero) {
  Surface* src = surface32(10, 20);
  for (int smooth : {0, 1}) {
    Surface* out = rotozoom_surface(src, 0, 0, 0, smooth);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 1);
    EXPECT_EQ(out->height, 1);
    EXPECT_EQ(at32(out, 0, 0), at32(src, 0, 0)) << smooth;
    gfx_surfaceDestroy(&out);
  }
  // One column but several rows: only the width has a single sample.
  Surface* column = rotozoom_surface(src, 0, 0.01, 1, 1);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->width, 1);
  EXPECT_EQ(column->height, 20);
  // The height is unchanged, so the vertical step is 19 / 19, one whole row, and the last row must
  // match exactly.
  EXPECT_EQ(at32(column, 0, 19), at32(src, 0, 19));
  gfx_surfaceDestroy(&column);
  gfx_surfaceDestroy(&src);
}

TEST(Rotozoom, NegativeZoomMirrors) {
  Surface* s8 = surface8(4, 3);
  Surface* s32 = surface32(4, 3);
  Surface* m8 = rotozoom_surface(s8, 0, -1, 1, 0);
  Surface* v8 = rotozoom_surface(s8, 0, 1, -1, 0);
  ASSERT_NE(m8, nullptr);
  ASSERT_NE(v8, nullptr);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) {
      EXPECT_EQ(at8(m8, x, y), at8(s8, 3 - x, y));
      EXPECT_EQ(at8(v8, x, y), at8(s8, x, 2 - y));
    }
  // At zoom -1 the smooth step is (4 - 1) / (4 - 1), exactly one pixel, so nothing is blended and
  // both modes must give the same mirrored picture.
  for (int smooth : {0, 1}) {
    Surface* m32 = rotozoom_surface(s32, 0, -1, 1, smooth);
    ASSERT_NE(m32, nullptr);
    ASSERT_EQ(m32->width, 4);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 4; x++) EXPECT_EQ(at32(m32, x, y), at32(s32, 3 - x, y)) << smooth << " " << x << "," << y;
    gfx_surfaceDestroy(&m32);
  }
  gfx_surfaceDestroy(&m8);
  gfx_surfaceDestroy(&v8);
  gfx_surfaceDestroy(&s8);
  gfx_surfaceDestroy(&s32);
}

TEST(Rotozoom, EightBitZoomStepsByWholePixels) {
  Surface* src = surface8(4, 1);
  // Smoothing is asked for but must have no effect: 8-bit pixels are palette indices, and an
  // average of two indices is not a colour between them.
  Surface* out = rotozoom_surface(src, 0, 1.5, 1, 1);
  ASSERT_NE(out, nullptr);
  std::vector<int> got;
  for (int x = 0; x < out->width; x++) got.push_back(at8(out, x, 0));
  // Column i shows floor(i * 4 / 6).
  EXPECT_EQ(got, (std::vector<int>{1, 1, 2, 3, 3, 4}));
  gfx_surfaceDestroy(&out);
  gfx_surfaceDestroy(&src);
}

// Five columns span the distance between two source pixels, so column x shows 200 * x / 4 in blue.
// The first and last columns land exactly on the source pixels.
TEST(Rotozoom, SmoothZoomInterpolatesBetweenNeighbours) {
  Surface* src = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(2, 1, SF_32bit, 2, &src), 0);
  src->pixels32()[0] = RGBcolor{0, 0, 0, 255};
  src->pixels32()[1] = RGBcolor{200, 100, 0, 255};
  Surface* out = rotozoom_surface(src, 0, 2.5, 1, 1);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->width, 5);
  // Steps of 65536 / 4: a quarter of the way per column.
  std::vector<int> blue;
  for (int x = 0; x < 5; x++) blue.push_back(out->pixels32()[x].b);
  EXPECT_EQ(blue, (std::vector<int>{0, 50, 100, 150, 200}));
  EXPECT_EQ(out->pixels32()[2].g, 50);
  gfx_surfaceDestroy(&out);
  gfx_surfaceDestroy(&src);
}

TEST(Rotozoom, TurnsCounterClockwise) {
  Surface* src = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(4, 2, SF_8bit, 2, &src), 0);
  // The other pixels are still 0 from creation, so the 9 can be followed through the turn.
  src->pixels[3] = 9;  // the top-right pixel
  Surface* out = rotozoom_surface(src, 90, 1, 1, 0);
  ASSERT_NE(out, nullptr);
  int found = 0;
  for (int y = 0; y < out->height; y++)
    for (int x = 0; x < out->width; x++)
      if (at8(out, x, y) == 9) {
        found++;
        // The right edge turns to the top.
        EXPECT_LT(x, out->width / 2);
        EXPECT_LT(y, out->height / 2);
      }
  // Exactly one hit shows that the turn neither drops the pixel nor samples it twice.
  EXPECT_EQ(found, 1);
  gfx_surfaceDestroy(&out);
  gfx_surfaceDestroy(&src);
}

TEST(Rotozoom, SmoothRotationLeavesTheLastRowAndColumnUnsampled) {
  // Each pixel's colour names its position, so the nearest-pixel result
  // tells where each destination pixel samples.
  Surface* src = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(4, 4, SF_32bit, 2, &src), 0);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) src->pixels32()[y * 4 + x] = RGBcolor{std::uint8_t(x), std::uint8_t(y), 0, 255};
  // An angle of 0.01 is enough to take the rotating path, yet turns the picture so little that the
  // samples stay near their own pixels.
  Surface* nearest = rotozoom_surface(src, 0.01, 1, 1, 0);
  Surface* smooth = rotozoom_surface(src, 0.01, 1, 1, 1);
  ASSERT_NE(nearest, nullptr);
  ASSERT_NE(smooth, nullptr);
  ASSERT_EQ(smooth->width, nearest->width);
  int sampled = 0;
  for (int i = 0; i < nearest->width * nearest->height; i++) {
    RGBcolor n = nearest->pixels32()[i];
    // Blue is the sampled column and green the sampled row, while alpha 0 marks a destination
    // pixel that hit nothing. Smoothing also needs the neighbours to the right and below, so
    // samples in column 3 or row 3 have to stay empty.
    bool inner = n.a != 0 && n.b < 3 && n.g < 3;
    EXPECT_EQ(smooth->pixels32()[i].a != 0, inner) << i;
    sampled += inner;
  }
  // Without this the loop would also pass if both results were entirely empty.
  EXPECT_GT(sampled, 0);
  gfx_surfaceDestroy(&nearest);
  gfx_surfaceDestroy(&smooth);
  gfx_surfaceDestroy(&src);
}

// Positive turns go clockwise, the opposite of a positive rotozoom angle: one turn of 1 2 3 / 4 5
// 6 gives the rows 4 1 / 5 2 / 6 3. The count is taken modulo 4, so -1 equals 3 and 6 equals 2.
TEST(RotateSurface90Degrees, QuarterTurns) {
  Surface* src = surface8(3, 2);  // 1 2 3 / 4 5 6
  struct Case {
    int turns;
    int w, h;
    std::vector<int> pixels;
  };
  const Case cases[] = {
      {0, 3, 2, {1, 2, 3, 4, 5, 6}}, {1, 2, 3, {4, 1, 5, 2, 6, 3}}, {2, 3, 2, {6, 5, 4, 3, 2, 1}},
      {3, 2, 3, {3, 6, 2, 5, 1, 4}}, {-1, 2, 3, {3, 6, 2, 5, 1, 4}}, {6, 3, 2, {6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    Surface* out = rotateSurface90Degrees(src, c.turns);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, c.w) << c.turns;
    EXPECT_EQ(out->height, c.h) << c.turns;
    EXPECT_EQ(out->usage, 2);
    std::vector<int> got(out->pixels, out->pixels + c.w * c.h);
    EXPECT_EQ(got, c.pixels) << c.turns;
    gfx_surfaceDestroy(&out);
  }
  gfx_surfaceDestroy(&src);

  Surface* s32 = surface32(2, 1);
  Surface* turned = rotateSurface90Degrees(s32, 1);
  // Turned clockwise, the 2 by 1 row becomes a column whose bottom pixel is the former right one.
  EXPECT_EQ(at32(turned, 0, 1), at32(s32, 1, 0));
  gfx_surfaceDestroy(&turned);
  gfx_surfaceDestroy(&s32);

  testkit::MessageSinkScope sink;
  EXPECT_EQ(rotateSurface90Degrees(nullptr, 1), nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "rotateSurface90Degrees: NULL source surface"));
}

}  // namespace
