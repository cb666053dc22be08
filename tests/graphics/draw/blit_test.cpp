/*
 * Tests drawing 8-bit pictures: blend formulas, dithering, masks, scaling, clipping and
 * overlapping copies. Blend tests swap the master palette for a few widely spaced greys, so a
 * blended value has to land on a known neighbour and small arithmetic differences become visible.
 * Pictures are drawn through FRAME_DRAW or the blitters and then read back as greys or indices.
 * Palette and blend settings are shared state, so each test opens a scope object before touching
 * them.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/blit.h"
#include "graphics/draw/framedraw.h"
#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"

namespace {

using testkit::MessageSinkScope;

// Greys 0, 32, ..., 224, 255 at indices 1 to 9 and 223 at 10; everything
// else a magenta that no grey is ever matched to.
void set_coarse_greys() {
  RGBcolor* m = library_master_palette();
  const int greys[10] = {0, 32, 64, 96, 128, 160, 192, 224, 255, 223};
  for (int i = 0; i < 256; i++) m[i] = RGBcolor{255, 0, 255, 255};
  m[0] = RGBcolor{0, 0, 0, 255};
  for (int i = 0; i < 10; i++) m[i + 1] = RGBcolor{std::uint8_t(greys[i]), std::uint8_t(greys[i]), std::uint8_t(greys[i]), 255};
  // The nearest-colour lookup is built from the palette, so it must be rebuilt after the entries
  // change.
  rebuild_palette_lookup();
}
constexpr std::uint8_t kBlack = 1, kGrey128 = 5, kGrey192 = 7, kGrey224 = 8, kGrey223 = 10;

// One channel is enough for a grey. Magenta also has red 255, so a result of 255 does not tell the
// two apart.
int grey_of(const Frame* f, int x, int y) { return library_master_palette()[gfxtest::pix(f, x, y)].r; }

std::vector<std::vector<int>> greys_of(const Frame* f) {
  std::vector<std::vector<int>> out(std::size_t(f->h));
  for (int y = 0; y < f->h; y++)
    for (int x = 0; x < f->w; x++) out[std::size_t(y)].push_back(grey_of(f, x, y));
  return out;
}

// Fills w * h bytes in one go, which relies on a new frame having no gap between rows. The caller
// unloads the frame.
Frame* solid(int w, int h, std::uint8_t v) {
  Frame* f = frame_new(w, h, 1);
  std::memset(f->image, v, std::size_t(w) * h);
  return f;
}

DrawOptions blended(double opacity, int mode) {
  DrawOptions o;
  o.with_blending = true;
  o.opacity = float(opacity);
  o.blend_mode = mode;
  return o;
}

// The base scope is constructed first, so the palette changes only once it is in place.
struct BlitScope : gfxtest::StateScope {
  BlitScope() { set_coarse_greys(); }
};

TEST(Blend, FormulasOfTheThreeModes) {
  BlitScope scope;
  blend_algorithm = 2;
  struct Case {
    std::uint8_t src, dest;
    double opacity;
    int mode;
    int want;
  };
  // In mode 0, 224 at 0.25 over 192 gives 56 + 144 = 200, nearest to 192. In mode 2 the colours
  // are multiplied: 128 over 192 gives 96. At opacity 0.5, 128 over 224 lies halfway between 224
  // and 112, at 168, and goes to 160.
  const Case cases[] = {
      // (223 * 128) div 256 = 111 goes to 96; rounding to 112 would give 128.
      {kGrey223, kBlack, 0.5, 0, 96},
      // Opacity 1 in mode 1 still blends: 128 + 128, limited at 255.
      {kGrey128, kGrey128, 1.0, 1, 255},
      {kGrey128, kGrey192, 1.0, 2, 96},
      {kGrey224, kGrey192, 0.25, 0, 192},
      {kGrey128, kGrey224, 0.5, 2, 160},
  };
  for (const Case& c : cases) {
    Frame* src = solid(1, 1, c.src);
    Frame* dest = solid(1, 1, c.dest);
    DrawOptions o = blended(c.opacity, c.mode);
    FRAME_DRAW(src, library_master_palette(), nullptr, 0, 0, false, dest, o);
    EXPECT_EQ(grey_of(dest, 0, 0), c.want) << int(c.src) << " over " << int(c.dest) << " mode " << c.mode;
    frame_unload(&src);
    frame_unload(&dest);
  }
}

TEST(Blend, OpaqueNormalBlendingIsAPlainCopy) {
  BlitScope scope;
  Frame* src = solid(1, 1, 200);  // magenta: a blend could never give it back
  Frame* dest = solid(1, 1, kBlack);
  FRAME_DRAW(src, library_master_palette(), nullptr, 0, 0, false, dest, blended(1.0, 0));
  EXPECT_EQ(gfxtest::pix(dest, 0, 0), 200);
  frame_unload(&src);
  frame_unload(&dest);
}

// 224 at these opacities over black wants 106 to 110, between the greys
// 96 and 128; the phase and weight rules decide where the error lands.
struct DitherCase {
  int algorithm;
  // Given in 256ths, which a float holds exactly, so no rounding creeps in before the blend. 224 *
  // 124 / 256 gives 108, 126 gives 110 and 122 gives 106.
  double opacity;
  int pitch;  // of the 4-wide source
  // Greys by row, then column.
  std::vector<std::vector<int>> want;
};

const DitherCase kDitherCases[] = {
    {0, 124 / 256.0, 4, {{96, 96, 128, 96}, {96, 128, 96, 128}}},
    // An odd gap at the row end: the next row starts in the other phase.
    {0, 124 / 256.0, 5, {{96, 96, 128, 96}, {96, 96, 128, 96}}},
    // 106: the error of weight 2 stops short of the next grey, weight 3
    // (odd rows, an odd number of pixels left) reaches it.
    {0, 122 / 256.0, 4, {{96, 96, 96, 96}, {96, 128, 96, 128}}},
    {1, 124 / 256.0, 4, {{96, 96, 96, 96}, {96, 96, 96, 96}}},
    {1, 126 / 256.0, 4, {{96, 96, 128, 96}, {96, 128, 96, 128}}},
    {2, 124 / 256.0, 4, {{96, 96, 96, 96}, {96, 96, 96, 96}}},
    {2, 126 / 256.0, 4, {{96, 96, 96, 96}, {96, 96, 96, 96}}},
};

class Dither : public testing::TestWithParam<DitherCase> {};

TEST_P(Dither, IsFixedByTheAlgorithm) {
  const DitherCase& c = GetParam();
  BlitScope scope;
  blend_algorithm = c.algorithm;
  Frame* base = solid(c.pitch, 2, kGrey224);
  // The view is 4 wide on a base of c.pitch columns, so pitch minus 4 is the gap at the end of
  // each row.
  Frame* src = frame_new_view(base, 0, 0, 4, 2);
  ASSERT_EQ(src->pitch, c.pitch);
  // The second run must match the first: no dither error or phase may carry over from one draw to
  // the next.
  for (int run = 0; run < 2; run++) {
    Frame* dest = solid(4, 2, kBlack);
    FRAME_DRAW(src, library_master_palette(), nullptr, 0, 0, false, dest, blended(c.opacity, 0));
    EXPECT_EQ(greys_of(dest), c.want) << "run " << run;
    frame_unload(&dest);
  }
  frame_unload(&src);
  frame_unload(&base);
}

INSTANTIATE_TEST_SUITE_P(Cases, Dither, testing::ValuesIn(kDitherCases));

TEST(Blend, SkippedPixelsStillTurnThePhase) {
  BlitScope scope;
  blend_algorithm = 0;
  Frame* src = solid(4, 1, kGrey224);
  // Index 0 counts as transparent here because the draw is masked and the frame has no mask of its
  // own.
  src->image[0] = 0;  // transparent
  Frame* dest = solid(4, 1, kBlack);
  FRAME_DRAW(src, library_master_palette(), nullptr, 0, 0, true, dest, blended(124 / 256.0, 0));
  // As the first row of the unmasked case, with pixel 0 left alone.
  EXPECT_EQ(greys_of(dest), (std::vector<std::vector<int>>{{0, 96, 128, 96}}));
  frame_unload(&src);
  frame_unload(&dest);
}

TEST(Blend, ZeroOpacityWritesOnlyTheMask) {
  BlitScope scope;
  Frame* src = frame_new(2, 1, 1, false, true);
  src->image[0] = src->image[1] = kGrey224;
  src->mask[0] = 0;
  src->mask[1] = 3;
  Frame* dest = frame_new(2, 1, 1, false, true);
  dest->image[0] = dest->image[1] = kBlack;
  // The old value 9 differs from both source values, so each mask write shows. Even the
  // transparent pixel's 0 must be copied, while the image stays black.
  dest->mask[0] = dest->mask[1] = 9;
  DrawOptions o = blended(0.0, 0);
  o.write_mask = true;
  FRAME_DRAW(src, library_master_palette(), nullptr, 0, 0, true, dest, o);
  EXPECT_EQ(dest->image[0], kBlack);
  EXPECT_EQ(dest->image[1], kBlack);
  EXPECT_EQ(dest->mask[0], 0);
  EXPECT_EQ(dest->mask[1], 3);
  frame_unload(&src);
  frame_unload(&dest);
}

TEST(Blit, RefusesMissingOptionsAnd32BitPictures) {
  BlitScope scope;
  Frame* f8 = solid(2, 2, 3);
  Frame* f32 = frame_new(2, 2, 1, true, false, true);
  MessageSinkScope sink;
  // Missing options are refused by both blitters; a 32-bit frame is refused as source in the plain
  // one and as destination in the scaled one. The messages must come in the order of the calls.
  blitmvl(f8, f8, nullptr, 0, 0, 0, 1, 1, false, nullptr);
  blitmvlscaled(f8, f8, nullptr, 0, 0, 0, 0, 1, 1, false, nullptr);
  blitmvl(f32, f8, nullptr, 0, 0, 0, 1, 1, false, &def_drawoptions);
  blitmvlscaled(f8, f32, nullptr, 0, 0, 0, 0, 1, 1, false, &def_drawoptions);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"blitmvl: opts not optional!", "blitmvlscaled: opts not optional!",
                                                    "blitmvl[scaled]: 32bit sprite!",
                                                    "blitmvl[scaled]: 32bit sprite!"}));
  for (const testkit::Message& m : sink.messages()) EXPECT_EQ(m.level, ErrorLevel::BugScreen);
  frame_unload(&f8);
  frame_unload(&f32);
}

TEST(BlitScaled, SourcePixelFollowsTheLandingPoint) {
  gfxtest::StateScope scope;
  Frame* src = frame_new(2, 2, 1);
  const std::uint8_t image[4] = {1, 2, 3, 4};
  std::memcpy(src->image, image, 4);
  Frame* dest = frame_new(7, 7, 1, true);
  // The clip keeps columns and rows 2 to 5. The picture ends at column 4, so column 5 stays empty,
  // while rows 3 to 5 show source row 1.
  setclip(2, 2, 5, 5, dest);
  // Landing at (-1, 0) with scale 3 the picture covers columns -1 to 4:
  // columns 2 to 4 show source column 1, row 2 source row 0.
  FRAME_DRAW(src, library_master_palette(), nullptr, -1, 0, false, dest, draw_options_for_scale(3));
  EXPECT_EQ(gfxtest::rows(dest), (std::vector<std::string>{".......", ".......", "..bbb..", "..ddd..", "..ddd..",
                                                           "..ddd..", "......."}));
  frame_unload(&src);
  frame_unload(&dest);
}

TEST(Blit, WideRowsMatchPixelByPixel) {
  gfxtest::StateScope scope;
  // The widths sit on and around 8, 16, 32 and 64, where copying in chunks would have to switch to
  // handling the leftover pixels.
  for (int w : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 150}) {
    Frame* src = frame_new(w, 3, 1, false, true);
    for (int i = 0; i < w * 3; i++) {
      // These values wrap round and include 0: i = 83 gives 83 * 37 + 1 = 3072, which is 0 in a
      // byte. Its mask is 3, so it must be drawn even when masked, because the mask decides and
      // not the index.
      src->image[i] = std::uint8_t(i * 37 + 1);
      src->mask[i] = std::uint8_t((i * 7) % 5 == 0 ? 0 : i % 3 + 1);
    }
    for (bool trans : {false, true}) {
      // The picture lands at (3, 1), leaving 3 columns to the left, 4 to the right and a row above
      // and below. A write past the edge would show there as something other than 0xAB.
      Frame* dest = frame_new(w + 7, 5, 1);
      std::memset(dest->image, 0xAB, std::size_t(w + 7) * 5);
      FRAME_DRAW(src, library_master_palette(), nullptr, 3, 1, trans, dest);
      for (int y = 0; y < 5; y++)
        for (int x = 0; x < w + 7; x++) {
          int sx = x - 3, sy = y - 1;
          int want = 0xAB;
          if (sx >= 0 && sx < w && sy >= 0 && sy < 3 && (!trans || src->mask[sy * w + sx]))
            want = src->image[sy * w + sx];
          ASSERT_EQ(gfxtest::pix(dest, x, y), want) << "w " << w << " trans " << trans << " at " << x << "," << y;
        }
      frame_unload(&dest);
    }
    frame_unload(&src);
  }
}

TEST(Blit, APictureDrawnOntoItselfReadsItsOldPixels) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(80, 1, 1);
  for (int i = 0; i < 80; i++) f->image[i] = std::uint8_t(i + 1);
  // Both views share the pixels of f, one column apart, so the draw shifts the row right by one.
  // Copying forward byte by byte would spread the first value, 1, over the whole row; instead
  // pixel i must get the old value of pixel i - 1, which is i.
  Frame* left = frame_new_view(f, 0, 0, 79, 1);
  Frame* right = frame_new_view(f, 1, 0, 79, 1);
  FRAME_DRAW(left, library_master_palette(), nullptr, 0, 0, false, right);
  EXPECT_EQ(f->image[0], 1);
  for (int i = 1; i < 80; i++) ASSERT_EQ(f->image[i], i) << i;
  frame_unload(&left);
  frame_unload(&right);
  frame_unload(&f);
}

}  // namespace
