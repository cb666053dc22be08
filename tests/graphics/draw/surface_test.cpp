/*
 * Checks the lifetime of surfaces and views, filling, blending, palettes, duplication and
 * area-averaging scaling. Surfaces are counted by reference: a view adds one to the surface or
 * Frame whose pixels it shares and gives it back when destroyed, while a view of plain memory
 * holds nothing. Filling and scaling are checked against values worked out from fixed-point
 * arithmetic. Refused calls are checked by return value, and several also by the messages that a
 * MessageSinkScope collects while it is alive.
 */
#include "graphics/draw/surface.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/frame.h"
#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"

namespace {

using testkit::MessageSinkScope;

Surface* make(int w, int h, int format) {
  Surface* s = nullptr;
  EXPECT_EQ(gfx_surfaceCreate(w, h, format, 2, &s), 0);
  return s;
}

TEST(SurfaceCreate, ZeroedRegisteredAndRefusedWithoutOut) {
  // The count is taken relative to this starting value, so surfaces that exist already do not
  // matter.
  int before = surface_describe_all();
  Surface* s = make(3, 2, SF_32bit);
  EXPECT_EQ(s->pitch, 3);
  EXPECT_EQ(s->refcount, 1);
  EXPECT_FALSE(s->isview);
  EXPECT_EQ(s->reserved, 0);
  EXPECT_EQ(rgb_value(s->pixels32()[5]), 0u);
  EXPECT_EQ(surface_describe_all(), before + 1);
  {
    // The sink lives in its own block so that it collects the messages of these refused calls
    // only.
    MessageSinkScope sink;
    EXPECT_EQ(surfaceCreate_SW(1, 1, SF_8bit, 2, nullptr), -1);
    EXPECT_EQ(surfaceDestroy_SW(nullptr), -1);
    EXPECT_EQ(surfaceCreateView_SW(s, 0, 0, 1, 1, nullptr), -1);
    // A frame view reports under the same function name as a surface view, hence the repeated text
    // in the list.
    EXPECT_EQ(surfaceCreateFrameView_SW(nullptr, nullptr), -1);
    EXPECT_EQ(surfaceCreatePixelsView(nullptr, 1, 1, 1, SF_8bit, nullptr), -1);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"surfaceCreate_SW: NULL out ptr", "surfaceDestroy_SW: NULL in ptr",
                                                      "surfaceCreateView_SW: NULL out ptr",
                                                      "surfaceCreateView_SW: NULL out ptr",
                                                      "surfaceCreatePixelsView: NULL out ptr"}));
  }
  gfx_surfaceDestroy(&s);
  // Destroying through the pointer's address also clears the pointer.
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(surface_describe_all(), before);
}

TEST(SurfaceDescribe, LogsTheCountAndOneLineEach) {
  Surface* s = make(5, 4, SF_8bit);
  MessageSinkScope sink;
  int n = surface_describe_all();
  // The log holds one heading with the count and then one line for each surface.
  ASSERT_EQ(int(sink.messages().size()), n + 1);
  EXPECT_EQ(sink.messages()[0].text, std::to_string(n) + " Surfaces:");
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::LogOnly);
  char want[160];
  // How %p prints a pointer depends on the C library, so the expected line is built with the same
  // format instead of being spelled out.
  std::snprintf(want, sizeof want, "%p 5*4 refc=1 view=0 32bit=0 base_surf=%p base_frame=%p", static_cast<void*>(s),
                static_cast<void*>(nullptr), static_cast<void*>(nullptr));
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, want));
  gfx_surfaceDestroy(&s);
}

TEST(SurfaceView, CutToTheBaseAndHoldingIt) {
  Surface* base = make(10, 8, SF_8bit);
  // The mask has one byte per pixel, 10 * 8 = 80, and is there to show that a view shifts it by
  // the same offset as the pixels.
  base->mask = static_cast<std::uint8_t*>(std::calloc(80, 1));
  // A view is cut to the base, and its offset is y * 10 + x after cutting. (2, 3) gives 32; (-3,
  // -2) loses three columns and two rows and starts at 0; x = 12 is held at the right edge,
  // leaving width 0 and offset 10.
  struct Case {
    int x, y, w, h, want_w, want_h, offset;
  } cases[] = {{2, 3, 4, 4, 4, 4, 32}, {-3, -2, 5, 5, 2, 3, 0}, {8, 6, 5, 5, 2, 2, 68}, {12, 0, 3, 3, 0, 3, 10}};
  for (const Case& c : cases) {
    Surface* v = nullptr;
    ASSERT_EQ(gfx_surfaceCreateView(base, c.x, c.y, c.w, c.h, &v), 0);
    EXPECT_EQ(v->width, c.want_w);
    EXPECT_EQ(v->height, c.want_h);
    // The view keeps the pitch of its base, since its rows are still 10 pixels apart in the shared
    // memory.
    EXPECT_EQ(v->pitch, 10);
    EXPECT_EQ(v->pixels, base->pixels + c.offset);
    EXPECT_EQ(v->mask, base->mask + c.offset);
    EXPECT_EQ(v->base_surf, base);
    EXPECT_EQ(base->refcount, 2);
    gfx_surfaceDestroy(&v);
    EXPECT_EQ(base->refcount, 1);
  }
  gfx_surfaceDestroy(&base);
}

TEST(SurfaceView, AFrameViewedByASurfaceLivesUntilTheViewGoes) {
  Frame* f = frame_new(4, 3, 1, true, true);
  Surface* v = nullptr;
  ASSERT_EQ(gfx_surfaceCreateFrameView(f, &v), 0);
  EXPECT_EQ(v->format, SF_8bit);
  EXPECT_EQ(v->usage, 0);
  EXPECT_EQ(v->pixels, f->image);
  EXPECT_EQ(v->mask, f->mask);
  EXPECT_EQ(v->base_frame, f);
  frame_unload(&f);
  // Unloading gives up the caller's reference, and the one left belongs to the view. The Frame is
  // reached through the view because f has been handed to frame_unload.
  ASSERT_EQ(v->base_frame->refcount, 1);
  v->pixels[11] = 5;  // still the Frame's memory, still alive
  gfx_surfaceDestroy(&v);

  Frame* f32 = frame_new(4, 3, 1, false, false, true);
  ASSERT_EQ(gfx_surfaceCreateFrameView(f32, &v), 0);
  // A 32-bit Frame keeps its pixels in a Surface of its own, so the view refers to that Surface,
  // whose count rises to 2, instead of to the Frame.
  EXPECT_EQ(v->base_surf, f32->surf);
  EXPECT_EQ(v->format, SF_32bit);
  EXPECT_EQ(f32->surf->refcount, 2);
  gfx_surfaceDestroy(&v);
  frame_unload(&f32);
}

TEST(SurfaceView, PixelsViewsLeaveTheMemoryToTheCaller) {
  std::uint32_t memory[6] = {};
  Surface* v = nullptr;
  // The view is 2 by 2 with a pitch of 3, so elements 2 and 5 lie between rows. Filling must reach
  // (1, 1) at 1 * 3 + 1 = 4 and leave element 2 alone.
  ASSERT_EQ(gfx_surfaceCreatePixelsView(memory, 2, 2, 3, SF_32bit, &v), 0);
  EXPECT_TRUE(v->isview);
  EXPECT_EQ(v->usage, 2);
  gfx_surfaceFill(0x11223344, nullptr, v);
  EXPECT_EQ(memory[4], 0x11223344u);
  EXPECT_EQ(memory[2], 0u);
  // The memory is a local array, so destroying the view must not free it.
  gfx_surfaceDestroy(&v);
}

TEST(SurfaceFill, CutToTheSurface) {
  Surface* s = make(4, 3, SF_8bit);
  // Both corners are inclusive. Cut to the 4 by 3 surface, this leaves columns 0 to 1 and rows 1
  // to 2.
  SurfaceRect r{-2, 1, 1, 9};
  // An 8-bit surface takes the low byte of the colour, so 0x1207 fills with 7.
  EXPECT_EQ(gfx_surfaceFill(0x1207, &r, s), 0);
  const std::uint8_t want[12] = {0, 0, 0, 0, 7, 7, 0, 0, 7, 7, 0, 0};
  EXPECT_EQ(std::memcmp(s->pixels, want, 12), 0);
  SurfaceRect outside{5, 0, 9, 9};
  // A rectangle wholly outside is not an error: the call succeeds and changes nothing.
  EXPECT_EQ(gfx_surfaceFill(9, &outside, s), 0);
  EXPECT_EQ(std::memcmp(s->pixels, want, 12), 0);
  EXPECT_EQ(gfx_surfaceFill(1, nullptr, nullptr), -1);
  gfx_surfaceDestroy(&s);
}

TEST(SurfaceFillAlpha, BlendsEachChannelAndMakesAlphaOpaque) {
  Surface* s = make(2, 2, SF_32bit);
  for (int i = 0; i < 4; i++) s->pixels32()[i] = RGBcolor{30, 20, 10, 7};  // b, g, r, a
  // Equal inclusive corners select a single pixel, (1, 0), which is index 1.
  SurfaceRect r{1, 0, 1, 1};
  ASSERT_EQ(gfx_surfaceFillAlpha(0xFF8000, 0.5, &r, s), 0);
  // a = 128: (old * 128 + new * 128) >> 8
  RGBcolor blended = s->pixels32()[1];
  EXPECT_EQ(blended.r, (10 * 128 + 255 * 128) >> 8);
  EXPECT_EQ(blended.g, (20 * 128 + 128 * 128) >> 8);
  EXPECT_EQ(blended.b, (30 * 128 + 0) >> 8);
  EXPECT_EQ(blended.a, 255);
  EXPECT_EQ(rgb_value(s->pixels32()[0]), rgb_value(RGBcolor{30, 20, 10, 7}));
  // opacity 0.3 truncates to a = 76
  ASSERT_EQ(gfx_surfaceFillAlpha(0x0000FF, 0.3, nullptr, s), 0);
  // Pixel 0 was outside the first fill, so it still starts from blue 30. The old colour weighs 256
  // - 76 = 180, which gives 24780 >> 8 = 96.
  EXPECT_EQ(s->pixels32()[0].b, (30 * 180 + 255 * 76) >> 8);
  Surface* s8 = make(2, 2, SF_8bit);
  // Blending works on colour channels, so an 8-bit surface is refused, as is a null one.
  EXPECT_EQ(gfx_surfaceFillAlpha(0, 0.5, nullptr, s8), -1);
  EXPECT_EQ(gfx_surfaceFillAlpha(0, 0.5, nullptr, nullptr), -1);
  gfx_surfaceDestroy(&s);
  gfx_surfaceDestroy(&s8);
}

TEST(SurfacePalette, FromRGBMakesEveryColourOpaque) {
  RGBcolor colours[256] = {};
  colours[7] = RGBcolor{1, 2, 3, 0};
  BackendPalette* p = nullptr;
  ASSERT_EQ(gfx_paletteFromRGB(colours, &p), 0);
  // The value reads as alpha, red, green, blue from the top byte down, so b = 1, g = 2, r = 3
  // gives 0x030201, and the alpha of 0 is replaced by 255.
  EXPECT_EQ(rgb_value(p->col[7]), 0xFF030201u);
  EXPECT_EQ(p->col[0].a, 255);
  gfx_paletteDestroy(&p);
  EXPECT_EQ(p, nullptr);
  ASSERT_EQ(gfx_paletteCreate(&p), 0);
  // A palette created without colours is zero throughout, alpha included; only the conversion from
  // RGB makes entries opaque.
  EXPECT_EQ(rgb_value(p->col[7]), 0u);
  gfx_paletteDestroy(&p);
}

TEST(SurfaceDuplicate, CopiesThePicture) {
  Surface* s = make(3, 2, SF_32bit);
  s->pixels32()[4] = RGBcolor{9, 8, 7, 6};
  Surface* d = surface_duplicate(s);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d->pixels, s->pixels);
  // The 24 bytes are 3 * 2 pixels of 4 bytes each. The pointers must differ, as a duplicate has
  // its own memory.
  EXPECT_EQ(std::memcmp(d->pixels, s->pixels, 24), 0);
  EXPECT_EQ(surface_duplicate(nullptr), nullptr);
  gfx_surfaceDestroy(&d);
  gfx_surfaceDestroy(&s);
}

Surface* row_of_blues(std::vector<int> blues, int h = 1) {
  Surface* s = make(int(blues.size()), h, SF_32bit);
  // Alpha is set to 9 so that the opaque alpha produced by scaling can be told from a copied one.
  for (int y = 0; y < h; y++)
    for (std::size_t x = 0; x < blues.size(); x++) s->pixels32()[y * s->pitch + x] = RGBcolor{std::uint8_t(blues[x]), 0, 0, 9};
  return s;
}

std::vector<int> blues_of(const Surface* s, int y = 0) {
  std::vector<int> out;
  for (int x = 0; x < s->width; x++) out.push_back(s->pixels32()[y * s->pitch + x].b);
  return out;
}

TEST(SurfaceScale, AveragesAreas) {
  // Each source pixel counts as 4096 units, shared out evenly among the destination pixels, and
  // the average is truncated. Four pixels into two gives 8192 units each: (0 + 100) / 2 = 50 and
  // (200 + 255) / 2 = 227.5, kept as 227.
  struct Case {
    std::vector<int> in;
    int w;
    std::vector<int> want;
  } cases[] = {
      {{0, 100, 200, 255}, 2, {50, 227}},
      {{0, 100, 200, 255}, 1, {138}},  // 555 * 4096 / 16384
      {{90}, 3, {90, 90, 90}},
      {{0, 255}, 3, {0, 127, 255}},  // 2730 units: all of 0; 1366 of 0 and 1364 of 255; the rest of 255
      {{10, 20, 30}, 3, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    Surface* s = row_of_blues(c.in);
    Surface* out = surface_scale(s, c.w, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(blues_of(out), c.want);
    EXPECT_EQ(out->pixels32()[0].a, 255);
    gfx_surfaceDestroy(&out);
    gfx_surfaceDestroy(&s);
  }
}

TEST(SurfaceScale, VerticalPassAveragesColumns) {
  Surface* s = make(1, 4, SF_32bit);
  const int reds[4] = {0, 100, 200, 255};
  for (int y = 0; y < 4; y++) s->pixels32()[y] = RGBcolor{0, 0, std::uint8_t(reds[y]), 0};
  // The width grows from 1 to 2 while the height halves, so both directions are scaled. Indices 0
  // and 1 are the top row and must be equal; index 2 starts the second row.
  Surface* out = surface_scale(s, 2, 2);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->pixels32()[0].r, 50);
  EXPECT_EQ(out->pixels32()[1].r, 50);
  EXPECT_EQ(out->pixels32()[2].r, 227);
  gfx_surfaceDestroy(&out);
  gfx_surfaceDestroy(&s);
}

TEST(SurfaceScale, RefusesBadSizesAnd8BitSources) {
  Surface* s = row_of_blues({1, 2, 3, 4});
  MessageSinkScope sink;
  EXPECT_EQ(surface_scale(s, 0, 1), nullptr);
  EXPECT_EQ(surface_scale(s, 3, -2), nullptr);
  // 4 pixels cannot be spread over more than 4 * 4096 columns.
  EXPECT_EQ(surface_scale(s, 4 * 4096 + 1, 1), nullptr);
  Surface* s8 = make(2, 2, SF_8bit);
  // The requested size is valid here, so the refusal comes from the 8-bit format alone.
  EXPECT_EQ(surface_scale(s8, 1, 1), nullptr);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::ErrorLine, "surface_scale: invalid dest size 0*1 (src size 4*1)"},
                                 {ErrorLevel::ErrorLine, "surface_scale: invalid dest size 3*-2 (src size 4*1)"},
                                 {ErrorLevel::ErrorLine, "surface_scale: invalid dest size 16385*1 (src size 4*1)"},
                                 {ErrorLevel::BugScreen, "surface_scale: input must be 32-bit Surface"}}));
  gfx_surfaceDestroy(&s);
  gfx_surfaceDestroy(&s8);
}

}  // namespace
