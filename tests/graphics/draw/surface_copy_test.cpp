// The Surface copy over format pairs, transparency and blending, on 2 by 2
// fixtures whose expected pixels are worked out by hand from the formulas.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/surface.h"
#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"

namespace {

using testkit::MessageSinkScope;

enum Kind { k8to8, k8to32, k32to32, k32to8 };

struct CopyCase {
  const char* name;
  Kind kind;
  bool with_pal;
  bool with_mask;  // the 8-bit source has the mask 1, 1, 0, 1
  bool trans;
  bool blending;
  float opacity;
  int mode;
  std::vector<std::uint32_t> want;  // 8-bit values, or 32-bit words 0xAARRGGBB
};

constexpr std::uint32_t grey(int v, int a = 255) { return std::uint32_t(a) << 24 | v << 16 | v << 8 | v; }
// The 32-bit destination before the copy: grey 40 with alpha 7, so that a
// kept destination alpha shows.
constexpr std::uint32_t kDest32 = grey(40, 7);

// Source 8-bit pixels 0, 5, 6, 7; the palette maps v to v + 100.
// Source 32-bit pixels: master colour 0 (the transparent colour), greys 100,
// 200 and 30. Destination 8-bit pixels 50, 51, 52, 53.
const CopyCase kCases[] = {
    {"8to8 plain rows", k8to8, false, false, false, false, 1, 0, {0, 5, 6, 7}},
    {"8to8 trans by value", k8to8, false, false, true, false, 1, 0, {50, 5, 6, 7}},
    {"8to8 trans by mask through pal", k8to8, true, true, true, false, 1, 0, {100, 105, 52, 107}},
    {"8to8 never blends", k8to8, false, false, false, true, 0.5f, 0, {0, 5, 6, 7}},
    {"8to32 plain", k8to32, false, false, false, false, 1, 0, {grey(0), grey(5), grey(6), grey(7)}},
    {"8to32 trans through pal", k8to32, true, false, true, false, 1, 0, {kDest32, grey(105), grey(106), grey(107)}},
    // a = 128: (40 * 128 + s * 128) >> 8, alpha kept
    {"8to32 half blend", k8to32, false, false, false, true, 0.5f, 0, {grey(20, 7), grey(22, 7), grey(23, 7), grey(23, 7)}},
    {"8to32 additive", k8to32, false, true, true, true, 1, 1, {grey(40, 7), grey(45, 7), kDest32, grey(47, 7)}},
    {"32to32 words", k32to32, false, false, false, false, 1, 0, {grey(0), grey(100), grey(200), grey(30)}},
    {"32to32 trans skips master 0", k32to32, false, false, true, false, 1, 0, {kDest32, grey(100), grey(200), grey(30)}},
    // a = 256: s * d >> 8
    {"32to32 multiply", k32to32, false, false, true, true, 1, 2, {kDest32, grey(15, 7), grey(31, 7), grey(4, 7)}},
    {"32to32 opacity 1 normal is a copy", k32to32, false, false, false, true, 1, 0, {grey(0), grey(100), grey(200), grey(30)}},
    // Through the 5-6-5 cache, which answers for the centre of each cell:
    // grey 200 is asked as (203, 201, 203), nearest grey 202 by
    // 2 dr^2 + 4 dg^2 + 3 db^2; black as (3, 1, 3), grey 2. trans is not
    // applied.
    {"32to8 nearest master", k32to8, false, false, true, false, 1, 0, {2, 100, 202, 28}},
    // Blended with the destination's master colour first: greys 25, 75, 126
    // and 41, whose cells answer 26, 74, 124 and 42.
    {"32to8 half blend", k32to8, false, false, false, true, 0.5f, 0, {26, 74, 124, 42}},
    {"opacity 0 draws nothing", k32to32, false, false, false, true, 0, 0, {kDest32, kDest32, kDest32, kDest32}},
};

class SurfaceCopyTable : public testing::TestWithParam<CopyCase> {};

TEST_P(SurfaceCopyTable, GivesTheWorkedOutPixels) {
  const CopyCase& c = GetParam();
  gfxtest::set_grey_master();
  bool src8 = c.kind == k8to8 || c.kind == k8to32;
  bool dest8 = c.kind == k8to8 || c.kind == k32to8;
  Surface* src = nullptr;
  Surface* dest = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(2, 2, src8 ? SF_8bit : SF_32bit, 2, &src), 0);
  ASSERT_EQ(gfx_surfaceCreate(2, 2, dest8 ? SF_8bit : SF_32bit, 2, &dest), 0);
  const std::uint8_t src_pixels[4] = {0, 5, 6, 7};
  const std::uint8_t src_mask[4] = {1, 1, 0, 1};
  const std::uint32_t src_words[4] = {grey(0), grey(100), grey(200), grey(30)};
  const std::uint8_t dest_pixels[4] = {50, 51, 52, 53};
  for (int i = 0; i < 4; i++) {
    if (src8)
      src->pixels[i] = src_pixels[i];
    else
      src->pixels32()[i] = rgbcolor_from_value(src_words[i]);
    if (dest8)
      dest->pixels[i] = dest_pixels[i];
    else
      dest->pixels32()[i] = rgbcolor_from_value(kDest32);
  }
  if (c.with_mask) {
    src->mask = static_cast<std::uint8_t*>(std::malloc(4));
    std::memcpy(src->mask, src_mask, 4);
  }
  Palette16* pal = palette16_new(16);
  for (int i = 0; i < 16; i++) pal->col[i] = std::uint8_t(i + 100);
  DrawOptions opts;
  opts.with_blending = c.blending;
  opts.opacity = c.opacity;
  opts.blend_mode = c.mode;

  ASSERT_EQ(gfx_surfaceCopy(nullptr, src, library_master_palette(), c.with_pal ? pal : nullptr, c.trans, nullptr, dest,
                            &opts),
            0);
  for (int i = 0; i < 4; i++) {
    std::uint32_t got = dest8 ? dest->pixels[i] : rgb_value(dest->pixels32()[i]);
    EXPECT_EQ(got, c.want[i]) << "pixel " << i << std::hex << " got 0x" << got << " want 0x" << c.want[i];
  }
  palette16_unload(&pal);
  gfx_surfaceDestroy(&src);
  gfx_surfaceDestroy(&dest);
}

std::string case_name(const testing::TestParamInfo<CopyCase>& info) {
  std::string s;
  for (const char* p = info.param.name; *p; p++) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceCopyTable, testing::ValuesIn(kCases), case_name);

TEST(SurfaceCopy, NegativeDestinationCornerMovesTheSource) {
  Surface* src = nullptr;
  Surface* dest = nullptr;
  gfx_surfaceCreate(6, 4, SF_8bit, 2, &src);
  gfx_surfaceCreate(4, 4, SF_8bit, 2, &dest);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 6; x++) src->pixels[y * 6 + x] = std::uint8_t(x + 10 * y + 1);
  SurfaceRect drect{-3, -2, 3, 3};
  ASSERT_EQ(gfx_surfaceCopy(nullptr, src, nullptr, nullptr, false, &drect, dest, &def_drawoptions), 0);
  // Source (3, 2) lands on (0, 0); three columns and two rows are left.
  const std::uint8_t want[16] = {24, 25, 26, 0, 34, 35, 36, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(dest->pixels, want, 16), 0);

  // A source rectangle starting left of the source moves the destination.
  std::memset(dest->pixels, 0, 16);
  SurfaceRect srect{-2, 0, 1, 0};
  ASSERT_EQ(gfx_surfaceCopy(&srect, src, nullptr, nullptr, false, nullptr, dest, &def_drawoptions), 0);
  const std::uint8_t want2[4] = {0, 0, 1, 2};
  EXPECT_EQ(std::memcmp(dest->pixels, want2, 4), 0);
  gfx_surfaceDestroy(&src);
  gfx_surfaceDestroy(&dest);
}

// One channel by the three formulas, a = opacity * 256.
int channel_of(int s, int d, int a, int mode) {
  if (mode == 1) return std::min(255, d + ((s * a) >> 8));
  if (mode == 2) return std::min(255, (d * (256 - a) + ((s * d * a) >> 8)) >> 8);
  return (d * (256 - a) + s * a) >> 8;
}

// Rows of every width around the blocks the copy works in, drawn at every
// distance from the wider blocks' boundaries, each pixel checked against
// the formulas: the destination keeps its alpha, and pixels of the
// transparent colour are skipped.
TEST(SurfaceCopy, BlendedRowsOfEveryWidthFollowTheFormulas) {
  gfxtest::StateScope scope;
  const std::uint32_t clear = rgb_value(library_master_palette()[0]);
  for (int w : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 64}) {
    Surface* src = nullptr;
    gfx_surfaceCreate(w, 2, SF_32bit, 2, &src);
    for (int i = 0; i < w * 2; i++)
      src->pixels32()[i] = rgbcolor_from_value(i % 5 == 3 ? clear : 0x5A000000u | (std::uint32_t(i) * 0x9E3779B9u >> 8));
    for (int mode : {0, 1, 2})
      for (float opacity : {0.3f, 0.5f, 0.75f})
        for (bool trans : {false, true})
          for (int left = 0; left < 9; left++) {
            const int dw = w + 10;
            Surface* dest = nullptr;
            gfx_surfaceCreate(dw, 3, SF_32bit, 2, &dest);
            for (int i = 0; i < dw * 3; i++) dest->pixels32()[i] = rgbcolor_from_value(std::uint32_t(i) * 0x85EBCA6Bu);
            std::vector<RGBcolor> before(dest->pixels32(), dest->pixels32() + dw * 3);
            DrawOptions o;
            o.with_blending = true;
            o.blend_mode = mode;
            o.opacity = opacity;
            SurfaceRect at{left, 1, left + w, 2};
            ASSERT_EQ(gfx_surfaceCopy(nullptr, src, library_master_palette(), nullptr, trans, &at, dest, &o), 0);
            const int a = int(opacity * 256);
            for (int y = 0; y < 3; y++)
              for (int x = 0; x < dw; x++) {
                const RGBcolor d = before[std::size_t(y * dw + x)];
                RGBcolor want = d;
                const int sx = x - left, sy = y - 1;
                if (sx >= 0 && sx < w && sy >= 0 && sy < 2) {
                  const RGBcolor sc = src->pixels32()[sy * w + sx];
                  if (!trans || rgb_value(sc) != clear)
                    want = RGBcolor{std::uint8_t(channel_of(sc.b, d.b, a, mode)),
                                    std::uint8_t(channel_of(sc.g, d.g, a, mode)),
                                    std::uint8_t(channel_of(sc.r, d.r, a, mode)), d.a};
                }
                ASSERT_EQ(rgb_value(dest->pixels32()[y * dw + x]), rgb_value(want))
                    << "w " << w << " mode " << mode << " opacity " << opacity << " trans " << trans << " left "
                    << left << " at " << x << "," << y;
              }
            gfx_surfaceDestroy(&dest);
          }
    gfx_surfaceDestroy(&src);
  }
}

TEST(SurfaceCopy, RefusesMissingArguments) {
  Surface* s8 = nullptr;
  Surface* s32 = nullptr;
  gfx_surfaceCreate(2, 2, SF_8bit, 2, &s8);
  gfx_surfaceCreate(2, 2, SF_32bit, 2, &s32);
  MessageSinkScope sink;
  EXPECT_EQ(gfx_surfaceCopy(nullptr, s8, nullptr, nullptr, false, nullptr, s32, &def_drawoptions), -1);
  EXPECT_EQ(gfx_surfaceCopy(nullptr, s32, nullptr, nullptr, false, nullptr, s8, &def_drawoptions), -1);
  EXPECT_EQ(gfx_surfaceCopy(nullptr, nullptr, nullptr, nullptr, false, nullptr, s8, &def_drawoptions), -1);
  ASSERT_EQ(sink.messages().size(), 3u);
  EXPECT_EQ(sink.messages()[0], (testkit::Message{ErrorLevel::BugScreen, "surfaceCopy_SW: NULL palette"}));
  EXPECT_EQ(sink.messages()[2].text.rfind("surfaceCopy_SW: NULL ptr ", 0), 0u);
  EXPECT_EQ(sink.messages()[2].level, ErrorLevel::BugScreen);
  gfx_surfaceDestroy(&s8);
  gfx_surfaceDestroy(&s32);
}

}  // namespace
