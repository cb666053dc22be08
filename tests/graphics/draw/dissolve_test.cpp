#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/random.h"
#include "graphics/draw/framedraw.h"
#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"

namespace {

using testkit::MessageSinkScope;

constexpr int kW = 8, kH = 6;

// Every pixel opaque and different: colour y * 8 + x + 1.
Frame* sprite() {
  Frame* f = frame_new(kW, kH, 1);
  for (int i = 0; i < kW * kH; i++) f->image[i] = std::uint8_t(i + 1);
  return f;
}

using Cells = std::set<std::pair<int, int>>;

Cells erased(const Frame* d) {
  Cells out;
  for (int y = 0; y < d->h; y++)
    for (int x = 0; x < d->w; x++)
      if (d->mask[y * d->pitch + x] == 0) out.insert({x, y});
  return out;
}

int mask_at(const Frame* d, int x, int y) { return d->mask[y * d->pitch + x]; }
int image_at(const Frame* d, int x, int y) { return d->image[y * d->pitch + x]; }

struct DissolveScope : gfxtest::StateScope {
  Frame* src = sprite();
  ~DissolveScope() { frame_unload(&src); }
  Frame* at(int tlength, int t, int style) { return FRAME_DISSOLVED(src, tlength, t, style); }
};

TEST(Dissolved, OutsideTheEffectAndBadInput) {
  DissolveScope s;
  Frame* whole = s.at(8, 0, 2);
  EXPECT_EQ(whole->mask, nullptr);
  EXPECT_EQ(std::memcmp(whole->image, s.src->image, kW * kH), 0);
  Frame* gone = s.at(8, 9, 2);
  EXPECT_EQ(gfxtest::rows(gone), std::vector<std::string>(kH, std::string(kW, '.')));
  frame_unload(&whole);
  frame_unload(&gone);

  Frame* f32 = frame_new(2, 2, 1, true, false, true);
  MessageSinkScope sink;
  EXPECT_EQ(FRAME_DISSOLVED(f32, 8, 3, 0), nullptr);
  EXPECT_EQ(FRAME_DISSOLVED(nullptr, 8, 3, 0), nullptr);
  EXPECT_EQ(sink.texts(), std::vector<std::string>(2, "FRAME_DISSOLVED:  NULL Frame.image"));
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::ErrorLine);
  sink.clear();
  Frame* same = s.at(8, 3, 42);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"frame_dissolved: unsupported effect 42"});
  EXPECT_TRUE(erased(same).empty());
  frame_unload(&same);
  frame_unload(&f32);
}

TEST(Dissolved, RandomScatterOnlyEverErasesMore) {
  DissolveScope s;
  Cells before;
  for (int t = 1; t <= 10; t++) {
    Frame* d = s.at(10, t, 0);
    Cells now = erased(d);
    for (const auto& cell : before) EXPECT_TRUE(now.count(cell)) << "t " << t;
    EXPECT_GE(now.size(), before.size());
    before = now;
    frame_unload(&d);
  }
  EXPECT_EQ(before.size(), std::size_t(kW * kH));
  Frame* first = s.at(10, 1, 0);
  EXPECT_LT(erased(first).size(), std::size_t(kW * kH / 2));
  frame_unload(&first);
}

TEST(Dissolved, CrossfadeTakesEvenCellsThenOdd) {
  DissolveScope s;
  // t 1 of 8: n = 48 * 2 / 8 = 12 cells visited, the even ones erased.
  Frame* d = s.at(8, 1, 1);
  EXPECT_EQ(erased(d), (Cells{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {1, 1}, {3, 1}}));
  frame_unload(&d);
  d = s.at(8, 4, 1);
  EXPECT_EQ(erased(d).size(), std::size_t(kW * kH / 2));
  for (const auto& [x, y] : erased(d)) EXPECT_EQ((x + y) % 2, 0);
  frame_unload(&d);
  // Past the middle: all even cells, then the first odd ones.
  d = s.at(8, 5, 1);
  EXPECT_EQ(erased(d).size(), std::size_t(kW * kH / 2 + 6));
  EXPECT_EQ(mask_at(d, 1, 0), 0);
  EXPECT_NE(mask_at(d, 1, 2), 0);
  frame_unload(&d);
}

TEST(Dissolved, DiagonalVanish) {
  DissolveScope s;
  Frame* d = s.at(8, 3, 2);  // n = round(3 * 8 * 2 / 8) = 6
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) EXPECT_EQ(mask_at(d, x, y) == 0, x + y <= 6) << x << "," << y;
  frame_unload(&d);
}

TEST(Dissolved, SinkIntoGround) {
  DissolveScope s;
  Frame* d = s.at(4, 1, 3);  // n = round(6 / 4) = 2 (half to even)
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      if (y < 2) {
        EXPECT_EQ(mask_at(d, x, y), 0);
      } else {
        EXPECT_EQ(image_at(d, x, y), image_at(s.src, x, y - 2));
        EXPECT_NE(mask_at(d, x, y), 0);
      }
    }
  frame_unload(&d);
}

TEST(Dissolved, SquashRoundsHalvesToEven) {
  DissolveScope s;
  // f = 0.5: rows 4, 3, 2, 1, 0 go to 5, 4, 4, 4, 3 (4.5 and 3.5 both to 4).
  Frame* d = s.at(6, 3, 4);
  const int from[kH] = {-1, -1, -1, 0, 1, 4};
  for (int y = 0; y < kH; y++) {
    if (from[y] < 0) {
      EXPECT_EQ(mask_at(d, 0, y), 0) << y;
    } else {
      EXPECT_EQ(image_at(d, 3, y), image_at(s.src, 3, from[y])) << y;
      EXPECT_NE(mask_at(d, 3, y), 0) << y;
    }
  }
  frame_unload(&d);
}

TEST(Dissolved, ShrinkToCenterEndsInOnePixel) {
  DissolveScope s;
  // At f = 1 every pixel lands on column round(3.5) = 4 and row round(2.5) = 2;
  // the last one written is the bottom-right.
  Frame* d = frame_dissolved(s.src, 8, 8, 11);
  Cells opaque;
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++)
      if (mask_at(d, x, y)) opaque.insert({x, y});
  EXPECT_EQ(opaque, (Cells{{4, 2}}));
  EXPECT_EQ(image_at(d, 4, 2), kW * kH);
  frame_unload(&d);
  // Squeeze keeps the rows; Shrink gathers at the bottom.
  d = frame_dissolved(s.src, 8, 8, 8);
  for (int y = 0; y < kH; y++) EXPECT_EQ(image_at(d, 4, y), y * kW + kW) << y;
  frame_unload(&d);
  d = frame_dissolved(s.src, 8, 8, 9);
  EXPECT_EQ(image_at(d, 4, kH - 1), kW * kH);
  frame_unload(&d);
}

TEST(Dissolved, MeltAndVapouriseKeepPixelsInTheirColumns) {
  DissolveScope s;
  seed_random(7);
  for (int style : {5, 6})
    for (int t : {2, 5, 8}) {
      Frame* d = s.at(10, t, style);
      for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
          if (mask_at(d, x, y)) {
            EXPECT_EQ((image_at(d, x, y) - 1) % kW, x) << style << " t " << t;
          }
      frame_unload(&d);
    }
  // Vapourise leaves the rows below its line alone.
  Frame* d = s.at(10, 4, 6);  // n = round(0.4 * 5) = 2
  for (int y = 3; y < kH; y++)
    for (int x = 0; x < kW; x++) EXPECT_EQ(image_at(d, x, y), image_at(s.src, x, y));
  frame_unload(&d);
}

TEST(Dissolved, PhaseOutStreaksUpFromItsLine) {
  DissolveScope s;
  Frame* d = s.at(4, 2, 7);  // n = round(0.5 * 4 + 1) = 3
  for (int x = 0; x < kW; x++) {
    for (int y = 0; y <= 3; y++) EXPECT_EQ(image_at(d, x, y), image_at(s.src, x, 3)) << x << "," << y;
    for (int y = 4; y < kH; y++) EXPECT_EQ(image_at(d, x, y), image_at(s.src, x, y));
  }
  frame_unload(&d);
}

TEST(Dissolved, FlickerHidesWholeTicks) {
  DissolveScope s;
  int hidden = 0;
  for (int t = 1; t <= 60; t++) {
    Frame* d = s.at(60, t, 10);
    std::size_t gone = erased(d).size();
    EXPECT_TRUE(gone == 0 || gone == std::size_t(kW * kH)) << t;
    if (gone) {
      hidden++;
      EXPECT_EQ(image_at(d, 3, 3), 0);
    }
    if (t == 1) {
      EXPECT_EQ(gone, 0u);
    }
    frame_unload(&d);
  }
  EXPECT_GT(hidden, 0);
  EXPECT_LT(hidden, 60);
}

// A 10 by 10 grey sprite (200) drawn on black 32-bit pages: blends are exact.
struct EffectScope : gfxtest::StateScope {
  Frame* src = frame_new(10, 10, 1);
  Frame* page = frame_new(30, 30, 1, true, false, true);
  EffectScope() {
    gfxtest::set_grey_master();
    std::memset(src->image, 200, 100);
  }
  ~EffectScope() {
    frame_unload(&src);
    frame_unload(&page);
  }
  int red(int x, int y) { return gfxtest::pix32(page, x, y).r; }
  // Columns and rows reached by drawing (any non-black pixel).
  XYWHRect box() {
    int l = 99, t = 99, r = -1, b = -1;
    for (int y = 0; y < page->h; y++)
      for (int x = 0; x < page->w; x++)
        if (red(x, y)) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    return XYWHRect{l, t, r - l + 1, b - t + 1};
  }
};

void expect_box(const XYWHRect& got, const XYWHRect& want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.wide, want.wide);
  EXPECT_EQ(got.high, want.high);
}

TEST(Effects, LastTickStillDrawsAndTheNextDoesNot) {
  gfxtest::StateScope scope;
  Frame* src = frame_new(2, 2, 1, false, true);
  std::memset(src->image, 4, 4);
  std::memset(src->mask, 1, 4);
  DrawOptions opts;
  opts.write_mask = true;
  for (int t : {8, 9}) {
    Frame* dest = frame_new(2, 2, 1, true, true);
    frame_draw_with_effects(src, nullptr, 0, 0, true, dest, opts, 8, t, 12);
    // At f = 1 the fade draws with opacity 0: no colour, but the mask.
    EXPECT_EQ(dest->image[0], 0);
    EXPECT_EQ(dest->mask[0], t == 8 ? 1 : 0) << t;
    frame_unload(&dest);
  }
  Frame* dest = frame_new(2, 2, 1, true);
  frame_draw_with_effects(src, nullptr, 0, 0, true, dest, opts, 8, 0, 12);
  EXPECT_EQ(dest->image[3], 4);
  frame_unload(&dest);
  frame_unload(&src);
}

TEST(Effects, Fades) {
  EffectScope e;
  frame_draw_with_effects(e.src, nullptr, 0, 0, false, e.page, def_drawoptions, 8, 4, 12);
  EXPECT_EQ(e.red(0, 0), 100);
  // Ghostly fade at f = 0.25: half normal (100), then half added (+100).
  frame_clear(e.page);
  frame_draw_with_effects(e.src, nullptr, 0, 0, false, e.page, def_drawoptions, 8, 2, 13);
  EXPECT_EQ(e.red(0, 0), 200);
  // At f = 0.75 only the additive half: 0 + 100.
  frame_clear(e.page);
  frame_draw_with_effects(e.src, nullptr, 0, 0, false, e.page, def_drawoptions, 8, 6, 13);
  EXPECT_EQ(e.red(0, 0), 100);
  // The caller's opacity scales the effect's.
  frame_clear(e.page);
  DrawOptions half;
  half.with_blending = true;
  half.opacity = 0.5;
  frame_draw_with_effects(e.src, nullptr, 0, 0, false, e.page, half, 8, 4, 12);
  EXPECT_EQ(e.red(0, 0), 50);
}

TEST(Effects, FadeToWhiteTintsThePalette) {
  EffectScope e;
  Palette16* pal = palette16_new(256);
  pal->col[200] = 100;
  // f = 0.25: halfway to white, full opacity: (100 + 255) / 2 = 177.5 -> 178.
  frame_draw_with_effects(e.src, pal, 0, 0, false, e.page, def_drawoptions, 8, 2, 14);
  EXPECT_EQ(e.red(0, 0), 178);
  // In multiply mode toward black (50), multiplied into white: 50 * 255 >> 8.
  frame_clear(e.page, 255);
  DrawOptions mult;
  mult.with_blending = true;
  mult.blend_mode = 2;
  frame_draw_with_effects(e.src, pal, 5, 5, false, e.page, mult, 8, 2, 14);
  EXPECT_EQ(e.red(5, 5), 49);
  EXPECT_EQ(pal->col[200], 100);  // the caller's palette is left as it was

  MessageSinkScope sink;
  frame_clear(e.page);
  frame_draw_with_effects(e.src, nullptr, 0, 0, false, e.page, def_drawoptions, 8, 2, 14);
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "FRAME_DRAW_DISSOLVED: Fade through white needs palette"));
  EXPECT_EQ(e.red(0, 0), 0);
  palette16_unload(&pal);
}

TEST(Effects, ZoomingEffectsAreAnchored) {
  EffectScope e;
  // Puff at f = 0.25: zoom 1.3 gives 13 by 13, at x - 1.5 and y - 2.25,
  // rounded half to even.
  frame_draw_with_effects(e.src, nullptr, 10, 10, false, e.page, def_drawoptions, 8, 2, 15);
  expect_box(e.box(), XYWHRect{8, 8, 13, 13});
  // Fade up at f = 0.5: 13 rows standing on the sprite's bottom.
  frame_clear(e.page);
  frame_draw_with_effects(e.src, nullptr, 10, 10, false, e.page, def_drawoptions, 8, 4, 16);
  expect_box(e.box(), XYWHRect{10, 7, 10, 13});
  // Blip at f = 0.5: 3 columns by 13 rows at x + 3.5, y - 3.75.
  frame_clear(e.page);
  frame_draw_with_effects(e.src, nullptr, 10, 10, false, e.page, def_drawoptions, 8, 4, 17);
  expect_box(e.box(), XYWHRect{14, 6, 3, 13});
  EXPECT_EQ(e.red(15, 10), 200);  // drawn with the caller's options: opaque
}

TEST(Effects, DissolveStylesDrawTheDissolvedPicture) {
  EffectScope e;
  frame_draw_with_effects(e.src, nullptr, 0, 0, true, e.page, def_drawoptions, 8, 2, 2);
  // n = round(2 * 10 * 2 / 8) = 5: the corner is gone.
  EXPECT_EQ(e.red(0, 0), 0);
  EXPECT_EQ(e.red(5, 0), 0);
  EXPECT_EQ(e.red(6, 0), 200);
}

}  // namespace
