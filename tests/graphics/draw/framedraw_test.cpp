#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/framedraw.h"
#include "graphics/draw/relpos.h"
#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"

namespace {

using gfxtest::pix;
using testkit::MessageSinkScope;

void fill(Frame* f, std::uint8_t v) {
  for (int y = 0; y < f->h; y++) std::memset(f->image + y * f->pitch, v, std::size_t(f->w));
}

TEST(FrameDraw, OffsetIsScaledWithThePicture) {
  gfxtest::StateScope scope;
  Frame* src = frame_new(2, 2, 1, true);
  const std::uint8_t image[4] = {1, 2, 3, 4};
  std::memcpy(src->image, image, 4);
  src->offset = XYPair{3, -2};
  Frame* page = frame_new(30, 30, 1, true);
  FRAME_DRAW(src, library_master_palette(), nullptr, 10, 10, false, page, draw_options_for_scale(2));
  // (10 + 3 * 2, 10 - 2 * 2): each source pixel becomes a 2 by 2 block.
  EXPECT_EQ(pix(page, 16, 6), 1);
  EXPECT_EQ(pix(page, 17, 7), 1);
  EXPECT_EQ(pix(page, 18, 6), 2);
  EXPECT_EQ(pix(page, 16, 8), 3);
  EXPECT_EQ(pix(page, 19, 9), 4);
  EXPECT_EQ(pix(page, 15, 6), 0);
  EXPECT_EQ(pix(page, 16, 5), 0);
  EXPECT_EQ(pix(page, 20, 6), 0);
  EXPECT_EQ(pix(page, 16, 10), 0);
  frame_unload(&src);
  frame_unload(&page);
}

// A 3 by 1 source (pixels 0, 5, 7; mask 1, 0, 1 when it has one) drawn onto
// pixels of 9 with a mask of 4s, at scale 1 and 2.
struct MaskCase {
  bool src_mask, trans, pal, write_mask;
  std::vector<int> image, mask;
};

const MaskCase kMaskCases[] = {
    {false, false, false, false, {0, 5, 7}, {4, 4, 4}},
    {false, true, false, false, {9, 5, 7}, {4, 4, 4}},
    {true, true, false, false, {0, 9, 7}, {4, 4, 4}},
    {true, false, false, false, {0, 5, 7}, {4, 4, 4}},
    {false, false, true, false, {10, 15, 17}, {4, 4, 4}},
    {false, true, true, false, {9, 15, 17}, {4, 4, 4}},
    {true, true, true, false, {10, 9, 17}, {4, 4, 4}},
    // The mask is written whole, transparent bytes included.
    {false, true, false, true, {9, 5, 7}, {0, 5, 7}},
    {true, true, false, true, {0, 9, 7}, {1, 0, 1}},
    {true, false, true, true, {10, 15, 17}, {1, 0, 1}},
};

class TransparencyTable : public testing::TestWithParam<MaskCase> {};

TEST_P(TransparencyTable, WritesWhatTheCaseSays) {
  const MaskCase& c = GetParam();
  gfxtest::StateScope scope;
  Palette16* pal = palette16_new(256);
  for (int i = 0; i < 256; i++) pal->col[i] = std::uint8_t(i + 10);
  for (int scale : {1, 2}) {
    Frame* src = frame_new(3, 1, 1, true, c.src_mask);
    const std::uint8_t image[3] = {0, 5, 7}, mask[3] = {1, 0, 1};
    std::memcpy(src->image, image, 3);
    if (c.src_mask) std::memcpy(src->mask, mask, 3);
    Frame* dest = frame_new(3 * scale, scale, 1, false, true);
    fill(dest, 9);
    std::memset(dest->mask, 4, std::size_t(3 * scale * scale));
    DrawOptions opts = draw_options_for_scale(scale);
    opts.write_mask = c.write_mask;
    FRAME_DRAW(src, library_master_palette(), c.pal ? pal : nullptr, 0, 0, c.trans, dest, opts);
    for (int y = 0; y < scale; y++)
      for (int x = 0; x < 3 * scale; x++) {
        EXPECT_EQ(pix(dest, x, y), c.image[x / scale]) << "scale " << scale << " at " << x << "," << y;
        EXPECT_EQ(dest->mask[y * dest->pitch + x], c.mask[x / scale]) << "scale " << scale << " at " << x;
      }
    frame_unload(&src);
    frame_unload(&dest);
  }
  palette16_unload(&pal);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransparencyTable, testing::ValuesIn(kMaskCases));

// A picture drawn onto itself one pixel away, in each of the eight
// directions, gives what drawing it from a copy of itself gives: every path
// reads the old pixels.
enum class Way { Opaque, Masked, Palette, Blend };
const char* const kWayNames[] = {"Opaque", "Masked", "Palette", "Blend"};

struct SelfCase {
  int dx, dy;
  bool bits32;
  Way way;
  int scale;
};

std::vector<SelfCase> self_cases() {
  std::vector<SelfCase> out;
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++) {
      if (!dx && !dy) continue;
      for (Way way : {Way::Opaque, Way::Masked, Way::Palette, Way::Blend}) {
        out.push_back({dx, dy, false, way, 1});
        // 32-bit pictures take no palette; magnified drawing never blends.
        if (way != Way::Palette) out.push_back({dx, dy, true, way, 1});
        if (way != Way::Blend) out.push_back({dx, dy, false, way, 2});
      }
    }
  return out;
}

// 37 by 6 (rows wider than the 32-byte blocks), every value different from
// its neighbours and about one in five transparent; the 8-bit masked
// picture has a mask of its own.
Frame* varied_picture(bool bits32, bool with_mask) {
  constexpr int w = 37, h = 6;
  Frame* f = frame_new(w, h, 1, false, with_mask && !bits32, bits32);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int v = (x * 7 + y * 13 + x * y * 3) % 251;
      if ((x + 2 * y) % 5 == 0) v = 0;
      if (bits32) {
        f->surf->pixels32()[y * f->surf->pitch + x] =
            v ? RGBcolor{std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v * 3), 255} : library_master_palette()[0];
      } else {
        f->image[y * f->pitch + x] = std::uint8_t(v);
        if (f->mask) f->mask[y * f->pitch + x] = std::uint8_t((x + y) % 3);
      }
    }
  return f;
}

std::vector<std::uint32_t> picture_of(const Frame* f) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < f->h; y++)
    for (int x = 0; x < f->w; x++) {
      if (f->surf)
        out.push_back(rgb_value(gfxtest::pix32(f, x, y)));
      else
        out.push_back(pix(f, x, y) | (f->mask ? f->mask[y * f->pitch + x] << 8 : 0));
    }
  return out;
}

class OntoItself : public testing::TestWithParam<SelfCase> {};

TEST_P(OntoItself, DrawsAsFromACopy) {
  const SelfCase& c = GetParam();
  gfxtest::StateScope scope;
  gfxtest::set_grey_master();
  Palette16* pal = palette16_new(256);
  for (int i = 0; i < 256; i++) pal->col[i] = std::uint8_t(255 - i);
  DrawOptions opts = draw_options_for_scale(c.scale);
  if (c.way == Way::Blend) {
    opts.with_blending = true;
    opts.opacity = 0.6f;
  }
  opts.write_mask = c.way == Way::Masked;
  const bool trans = c.way != Way::Opaque;
  const Palette16* with_pal = c.way == Way::Palette ? pal : nullptr;

  Frame* f = varied_picture(c.bits32, c.way == Way::Masked || c.way == Way::Blend);
  Frame* copy = FRAME_DUPLICATE(f);
  Frame* want = FRAME_DUPLICATE(f);
  FRAME_DRAW(copy, library_master_palette(), with_pal, c.dx, c.dy, trans, want, opts);
  FRAME_DRAW(f, library_master_palette(), with_pal, c.dx, c.dy, trans, f, opts);
  EXPECT_EQ(picture_of(f), picture_of(want));
  // The reference really is a change, so the case tests something.
  EXPECT_NE(picture_of(want), picture_of(copy));
  frame_unload(&f);
  frame_unload(&copy);
  frame_unload(&want);
  palette16_unload(&pal);
}

INSTANTIATE_TEST_SUITE_P(EightDirections, OntoItself, testing::ValuesIn(self_cases()),
                         [](const testing::TestParamInfo<SelfCase>& param) {
                           const SelfCase& c = param.param;
                           std::string name = std::string(c.dx < 0 ? "Left" : c.dx > 0 ? "Right" : "") +
                                              (c.dy < 0 ? "Up" : c.dy > 0 ? "Down" : "");
                           return name + (c.bits32 ? "32" : "8") + kWayNames[int(c.way)] +
                                  (c.scale > 1 ? "Scale" + std::to_string(c.scale) : "");
                         });

TEST(FrameDraw, ScaleIsRefusedWherever32BitPicturesTakePart) {
  gfxtest::StateScope scope;
  gfxtest::set_grey_master();
  Frame* sprite = frame_new(2, 2, 1, true);
  fill(sprite, 7);
  Frame* page32 = frame_new(8, 8, 1, true, false, true);
  MessageSinkScope sink;
  FRAME_DRAW(sprite, library_master_palette(), nullptr, 0, 0, false, page32, draw_options_for_scale(2));
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"FRAME_DRAW_INTERNAL: scale not supported with 32-bit Frames"});
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::BugScreen);
  for (int i = 0; i < 64; i++) EXPECT_EQ(rgb_value(page32->surf->pixels32()[i]), master_colour(0)) << i;

  // An 8-bit Surface counts as 8-bit, but can't be magnified either.
  Surface* s8 = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(2, 2, SF_8bit, 2, &s8), 0);
  Frame* surf_sprite = frame_with_surface(s8);
  gfx_surfaceDestroy(&s8);
  Frame* page8 = frame_new(8, 8, 1, true);
  sink.clear();
  FRAME_DRAW(surf_sprite, library_master_palette(), nullptr, 0, 0, false, page8, draw_options_for_scale(2));
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "FRAME_DRAW_INTERNAL: 32-bit Frames don't support scale<>1"));

  sink.clear();
  FRAME_DRAW(nullptr, library_master_palette(), nullptr, 0, 0, false, page8);
  FRAME_DRAW(sprite, library_master_palette(), nullptr, 0, 0, false, nullptr);
  EXPECT_EQ(sink.texts(), std::vector<std::string>(2, "FRAME_DRAW: trying to draw from/to null frame"));
  frame_unload(&sprite);
  frame_unload(&surf_sprite);
  frame_unload(&page8);
  frame_unload(&page32);
}

TEST(FrameDraw, EightBitOntoThirtyTwoGoesThroughTheMasterPalette) {
  gfxtest::StateScope scope;
  gfxtest::set_grey_master();
  Frame* sprite = frame_new(2, 1, 1, true);
  sprite->image[1] = 40;
  Palette16* pal = palette16_new(256);
  pal->col[40] = 90;
  Frame* page32 = frame_new(4, 1, 1, true, false, true);
  FRAME_DRAW(sprite, library_master_palette(), pal, 1, 0, true, page32);
  EXPECT_EQ(rgb_value(gfxtest::pix32(page32, 1, 0)), master_colour(0));
  EXPECT_EQ(rgb_value(gfxtest::pix32(page32, 2, 0)), master_colour(90));
  palette16_unload(&pal);
  frame_unload(&sprite);
  frame_unload(&page32);
}

TEST(FrameDraw, ClipsAndResolvesAlignment) {
  gfxtest::StateScope scope;
  Frame* src = frame_new(4, 4, 1);
  for (int i = 0; i < 16; i++) src->image[i] = std::uint8_t(i + 1);
  Frame* page = frame_new(6, 6, 1, true);
  setclip(1, 1, 3, 3, page);
  FRAME_DRAW(src, library_master_palette(), nullptr, -1, 0, false, page);
  EXPECT_EQ(gfxtest::rows(page), (std::vector<std::string>{"......", ".gh...", ".kl...", ".op...", "......",
                                                           "......"}));

  // Centred (align 1, anchor 1) in the 6-pixel page: column 1.
  frame_clear(page);
  setclip(0, 0, 999, 999, page);
  FRAME_DRAW(src, library_master_palette(), nullptr, RELPOS_UNIT * 4, 2, false, page);
  EXPECT_EQ(pix(page, 1, 2), 1);
  EXPECT_EQ(pix(page, 4, 5), 16);
  EXPECT_EQ(pix(page, 0, 2), 0);
  frame_unload(&src);
  frame_unload(&page);
}

TEST(FrameDrawInternal, IgnoresOffsetsAndNeverPassesTheDestination) {
  gfxtest::StateScope scope;
  Frame* src = frame_new(4, 4, 1);
  fill(src, 3);
  src->offset = XYPair{100, 100};
  Frame* big = frame_new(50, 50, 1, true);
  Frame* small = frame_new(4, 4, 1, true);
  get_cliprect(big);  // a clip rectangle left for another, larger Frame
  FRAME_DRAW_INTERNAL(src, library_master_palette(), nullptr, 2, 2, false, small);
  EXPECT_EQ(gfxtest::rows(small), (std::vector<std::string>{"....", "....", "..cc", "..cc"}));
  frame_unload(&src);
  frame_unload(&big);
  frame_unload(&small);
}

TEST(FrameDraw, OntoAVideoPage) {
  gfxtest::StateScope scope;
  static Frame* page = nullptr;
  page = frame_new(4, 4, 1, true);
  GraphicsHooks h = graphics_hooks();
  h.page_frame = [](std::int32_t n) { return n == 2 ? page : nullptr; };
  set_graphics_hooks(h);
  Frame* src = frame_new(1, 1, 1);
  src->image[0] = 6;
  frame_draw_page(src, nullptr, 3, 1, false, 2);
  EXPECT_EQ(pix(page, 3, 1), 6);
  frame_unload(&src);
  frame_unload(&page);
}

}  // namespace
