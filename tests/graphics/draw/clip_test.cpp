/*
 * Checks the inclusive clip rectangle that drawing on a Frame is confined to. setclip replaces it,
 * shrinkclip intersects with it, and get_cliprect returns the state that the tests read back. An
 * empty area shows as left greater than right. The state is kept per thread and remembers its
 * Frame, so naming a different Frame starts again from that one's whole area.
 */
#include <thread>

#include <gtest/gtest.h>

#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"

namespace {

using testkit::MessageSinkScope;

struct ClipCase {
  int l, t, r, b;
  int want_l, want_t, want_r, want_b;
};

TEST(Clip, SetclipLimitsToTheFrame) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(320, 200);
  // Left and top may go one past the last pixel while right and bottom stop on it, so an area off
  // the right side stays empty: 400 to 500 becomes 320 to 319.
  const ClipCase cases[] = {
      {5, 5, 400, 300, 5, 5, 319, 199},   {400, 0, 500, 10, 320, 0, 319, 10}, {-5, -9, 10, 10, 0, 0, 10, 10},
      {0, 0, -3, -3, 0, 0, 0, 0},         {10, 300, 5, 400, 10, 200, 5, 199},
  };
  for (const ClipCase& c : cases) {
    setclip(c.l, c.t, c.r, c.b, f);
    ClipState& s = get_cliprect();
    EXPECT_EQ(s.frame, f);
    EXPECT_EQ(s.left, c.want_l);
    EXPECT_EQ(s.top, c.want_t);
    EXPECT_EQ(s.right, c.want_r);
    EXPECT_EQ(s.bottom, c.want_b);
  }
  setclip();  // the current clip Frame, whole
  EXPECT_EQ(get_cliprect().right, 319);
  frame_unload(&f);
}

TEST(Clip, SetclipWithoutAnyFrameIsRefused) {
  gfxtest::StateScope scope;
  // Leaves the omitted Frame argument nothing to fall back on.
  get_cliprect().frame = nullptr;
  MessageSinkScope sink;
  setclip(1, 2, 3, 4);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "Trying to setclip with no Frame"}}));
  EXPECT_EQ(get_cliprect().frame, nullptr);
}

TEST(Clip, ANewFrameStartsFromItsWholeArea) {
  gfxtest::StateScope scope;
  Frame* a = frame_new(50, 40);
  Frame* b = frame_new(30, 20);
  setclip(10, 10, 20, 20, a);
  ClipState& s = get_cliprect(b);
  EXPECT_EQ(s.frame, b);
  EXPECT_EQ(s.right, 29);
  EXPECT_EQ(s.bottom, 19);
  get_cliprect(nullptr);  // no change of Frame
  EXPECT_EQ(get_cliprect().frame, b);
  frame_unload(&a);
  frame_unload(&b);
}

TEST(Clip, ShrinkclipIntersects) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(100, 80);
  struct Case {
    ClipCase c;
    bool nonempty;
  } cases[] = {
      {{10, 10, 90, 70, 10, 10, 90, 70}, true},   {{20, 0, 200, 200, 20, 10, 90, 70}, true},
      {{0, 65, 50, 100, 20, 65, 50, 70}, true},   {{60, 0, 100, 100, 60, 65, 50, 70}, false},
  };
  // The cases run on each other's results, so their order matters. By the last one, columns 20 to
  // 50 meet 60 to 100, which leaves left 60 above right 50 and returns false.
  setclip(0, 0, 999, 999, f);
  for (const Case& k : cases) {
    const ClipCase& c = k.c;
    EXPECT_EQ(shrinkclip(c.l, c.t, c.r, c.b, f), k.nonempty);
    ClipState& s = get_cliprect();
    EXPECT_EQ((std::vector<int>{s.left, s.top, s.right, s.bottom}),
              (std::vector<int>{c.want_l, c.want_t, c.want_r, c.want_b}));
  }
  // A Frame not yet clipped starts from its whole area.
  Frame* g = frame_new(10, 10);
  EXPECT_TRUE(shrinkclip(-5, 3, 50, 50, g));
  EXPECT_EQ((std::vector<int>{get_cliprect().left, get_cliprect().top, get_cliprect().right, get_cliprect().bottom}),
            (std::vector<int>{0, 3, 9, 9}));
  frame_unload(&f);
  frame_unload(&g);
}

TEST(Clip, EachThreadHasItsOwn) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(100, 100);
  setclip(1, 2, 3, 4, f);
  ClipState other{};
  std::thread t([&] {
    other = get_cliprect();
    setclip(10, 10, 10, 10, f);
  });
  // Joining first makes other readable and keeps f alive while the thread uses it.
  t.join();
  EXPECT_EQ(other.frame, nullptr);
  EXPECT_EQ(get_cliprect().left, 1);
  EXPECT_EQ(get_cliprect().right, 3);
  frame_unload(&f);
}

TEST(Clip, AnEmptyFrameHasAnEmptyClip) {
  gfxtest::StateScope scope;
  // Cleared: uninitialised pixels would hold whatever an earlier test drew.
  Frame* base = frame_new(10, 10, 1, true);
  // The view starts at column 20 of a base 10 wide, so it covers no pixels.
  Frame* empty = frame_new_view(base, 20, 0, 5, 5);
  setclip(0, 0, 5, 5, empty);
  EXPECT_GT(get_cliprect().left, get_cliprect().right);
  frame_rectangle(empty, 0, 0, 5, 5, 3);  // must not write anywhere
  PUTPIXEL(empty, 0, 0, 3);
  EXPECT_EQ(gfxtest::columns_of(base, 0, 3), std::vector<int>{});
  frame_unload(&empty);
  frame_unload(&base);
}

}  // namespace
