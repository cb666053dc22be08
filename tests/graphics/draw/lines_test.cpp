#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"
#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"

namespace {

using testkit::MessageSinkScope;
using Points = std::set<std::pair<int, int>>;

Points drawn(const Frame* f, int c) {
  Points out;
  for (int y = 0; y < f->h; y++)
    for (int x = 0; x < f->w; x++)
      if (gfxtest::pix(f, x, y) == c) out.insert({x, y});
  return out;
}

TEST(Putpixel, OnlyInsideTheFrame) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(4, 3, 1, true);
  setclip(1, 1, 1, 1, f);  // not consulted
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {3, 2}, {0, 0}})
    PUTPIXEL(f, x, y, 9);
  EXPECT_EQ(drawn(f, 9), (Points{{3, 2}, {0, 0}}));
  frame_unload(&f);

  Frame* f32 = frame_new(2, 2, 1, true, false, true);
  PUTPIXEL(f32, 1, 1, 0x12345678);
  EXPECT_EQ(rgb_value(gfxtest::pix32(f32, 1, 1)), 0x12345678u);
  frame_unload(&f32);

  MessageSinkScope sink;
  Surface* s8 = nullptr;
  gfx_surfaceCreate(2, 2, SF_8bit, 2, &s8);
  Frame* f8 = frame_with_surface(s8);
  gfx_surfaceDestroy(&s8);
  PUTPIXEL(f8, 0, 0, 1);
  Frame* bare = frame_new(2, 2, 1, false, false, false, true);
  PUTPIXEL(bare, 0, 0, 1);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::ErrorScreen, "PUTPIXEL: surf isn't 32bit"},
                                                            {ErrorLevel::ErrorScreen, "PUTPIXEL: NULL image and surface"}}));
  frame_unload(&f8);
  frame_unload(&bare);
}

TEST(Drawline, BresenhamSteps) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(12, 12, 1, true);
  DRAWLINE(f, 0, 0, 5, 2, 1);
  EXPECT_EQ(drawn(f, 1), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
  DRAWLINE(f, 10, 1, 9, 5, 2);  // steep, leaning left
  EXPECT_EQ(drawn(f, 2), (Points{{10, 1}, {10, 2}, {10, 3}, {9, 4}, {9, 5}}));
  DRAWLINE(f, 7, 9, 7, 9, 3);
  EXPECT_EQ(drawn(f, 3), (Points{{7, 9}}));
  frame_unload(&f);
}

TEST(Drawline, BothDirectionsDrawTheSamePixels) {
  gfxtest::StateScope scope;
  const int lines[][4] = {{10, 10, 0, 0}, {0, 7, 19, 2}, {3, 0, 5, 19}, {19, 4, 0, 4}, {2, 18, 17, 3}, {0, 0, 19, 6}};
  for (const auto& l : lines) {
    Frame* a = frame_new(20, 20, 1, true);
    Frame* b = frame_new(20, 20, 1, true);
    DRAWLINE(a, l[0], l[1], l[2], l[3], 5);
    DRAWLINE(b, l[2], l[3], l[0], l[1], 5);
    EXPECT_EQ(drawn(a, 5), drawn(b, 5)) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
    EXPECT_TRUE(drawn(a, 5).count({l[0], l[1]}) && drawn(a, 5).count({l[2], l[3]}));
    frame_unload(&a);
    frame_unload(&b);
  }
}

TEST(Drawline, DashesCountOnlyPixelsInsideTheClip) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(20, 3, 1, true);
  DRAWLINE(f, 0, 0, 11, 0, 4, 4, 2);
  EXPECT_EQ(gfxtest::columns_of(f, 0, 4), (std::vector<int>{0, 1, 4, 5, 8, 9}));
  setclip(3, 0, 19, 2, f);
  DRAWLINE(f, 0, 1, 11, 1, 4, 4, 2);  // the count starts at the clip's edge
  EXPECT_EQ(gfxtest::columns_of(f, 1, 4), (std::vector<int>{3, 4, 7, 8, 11}));
  DRAWLINE(f, 0, 2, 10, 2, 6, 3, 3);  // dash as long as the cycle: solid
  EXPECT_EQ(gfxtest::columns_of(f, 2, 6).size(), 8u);
  frame_unload(&f);
}

TEST(Drawline, ThirtyTwoBitFramesGetTheMasterColour) {
  gfxtest::StateScope scope;
  gfxtest::set_grey_master();
  Frame* f = frame_new(4, 4, 1, true, false, true);
  DRAWLINE(f, 0, 3, 3, 0, 77);
  EXPECT_EQ(rgb_value(gfxtest::pix32(f, 1, 2)), 0xFF4D4D4Du);
  EXPECT_EQ(rgb_value(gfxtest::pix32(f, 1, 1)), 0xFF000000u);
  {
    MessageSinkScope sink;
    f->pitch = 5;
    DRAWLINE(f, 0, 0, 1, 1, 1);
    EXPECT_TRUE(sink.has(ErrorLevel::ErrorScreen, "DRAWLINE: mismatched pitch"));
    f->pitch = 4;
  }
  frame_unload(&f);
  MessageSinkScope sink;
  Frame* bare = frame_new(2, 2, 1, false, false, false, true);
  DRAWLINE(bare, 0, 0, 1, 1, 1);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "drawline: bad Frame"));
  frame_unload(&bare);
}

Frame* g_page = nullptr;
Frame* the_page(std::int32_t n) { return n == 3 ? g_page : nullptr; }

TEST(Drawline, OnAPageThroughThePageTable) {
  gfxtest::StateScope scope;
  GraphicsHooks h = graphics_hooks();
  h.page_frame = the_page;
  set_graphics_hooks(h);
  g_page = frame_new(5, 5, 1, true);
  drawline_page(0, 2, 4, 2, 8, 3);
  drawline_page(0, 0, 4, 0, 8, 2);  // no such page: nothing
  rectangle(0, 4, 2, 1, 9, 3);
  EXPECT_EQ(gfxtest::rows(g_page), (std::vector<std::string>{".....", ".....", "hhhhh", ".....", "ii..."}));
  frame_unload(&g_page);
}

// The line as stepping every point from its first end gives it, with the
// dashes counted over the points inside the clip.
Points stepped(int x1, int y1, int x2, int y2, const ClipState& clip, int dash_cycle, int dash_len) {
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const long dx = std::labs(long(x2) - x1), dy = long(y2) - y1;
  const int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : 0;
  const bool x_major = dy < dx;
  const long major = x_major ? dx : dy, minor = x_major ? dy : dx;
  long err = -major, x = x1, y = y1;
  int dash = 0;
  Points out;
  for (long i = 0; i <= major; i++) {
    if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom) {
      if (dash_cycle == 0 || dash < dash_len) out.insert({int(x), int(y)});
      if (dash_cycle != 0 && ++dash >= dash_cycle) dash = 0;
    }
    err += 2 * minor;
    if (err > 0) {
      err -= 2 * major;
      (x_major ? y : x) += x_major ? sy : sx;
    }
    (x_major ? x : y) += x_major ? sx : sy;
  }
  return out;
}

TEST(Drawline, StartsWhereTheLineMeetsTheClipWithTheSamePoints) {
  gfxtest::StateScope scope;
  std::mt19937 rng(7);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 3000; round++) {
    FramePtr f(frame_new(40, 30, 1, true));
    const int reach = round % 3 == 0 ? 5000 : 120;
    const int x1 = any(-reach, reach), y1 = any(-reach, reach), x2 = any(-reach, reach), y2 = any(-reach, reach);
    setclip(any(-5, 30), any(-5, 20), any(5, 45), any(5, 35), f.get());
    const ClipState clip = get_cliprect(f.get());
    const int cycle = round % 4 == 0 ? any(1, 7) : 0, len = any(0, 4);
    DRAWLINE(f.get(), x1, y1, x2, y2, 5, cycle, len);
    ASSERT_EQ(drawn(f.get(), 5), stepped(x1, y1, x2, y2, clip, cycle, len))
        << x1 << "," << y1 << " to " << x2 << "," << y2 << " round " << round;
  }
  // The ends of the range: the diagonal and a row across the whole page.
  FramePtr f(frame_new(8, 8, 1, true));
  DRAWLINE(f.get(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 5);
  DRAWLINE(f.get(), INT32_MAX, 6, INT32_MIN, 6, 6);
  EXPECT_EQ(gfxtest::rows(f.get()), (std::vector<std::string>{"e.......", ".e......", "..e.....", "...e....",
                                                              "....e...", ".....e..", "ffffffff", ".......e"}));
}

}  // namespace
