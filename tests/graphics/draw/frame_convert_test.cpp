/*
 * Checks how a picture moves between its two forms, palette indices with an optional mask and a
 * Surface of colours, and who holds the Surface afterwards. The tests build a small Frame, convert
 * or wrap it, then compare pixels and reference counts; the grey master palette makes colour n
 * read back as level n. ConversionFailure swaps the backend's Surface creation for one that gives
 * out after a set number, then compares the live Surface count before and after to show a leak.
 * The last tests cover the centred page view and clearing a frame, through a view as well.
 */
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/surface.h"
#include "graphics/gfx_test_util.h"
#include "graphics/pages/backend_calls.h"
#include "kit/message_sink.h"

namespace {

using testkit::MessageSinkScope;

TEST(FrameWithSurface, TakesItsOwnReference) {
  Surface* s = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(6, 4, SF_32bit, 2, &s), 0);
  Frame* f = frame_with_surface(s);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->w, 6);
  EXPECT_EQ(f->h, 4);
  EXPECT_EQ(f->pitch, 6);
  EXPECT_EQ(f->surf, s);
  // Creation left the count at 1 for the test, and the Frame added its own. Unloading the Frame
  // gives back just that one, so the test must still destroy s itself.
  EXPECT_EQ(s->refcount, 2);
  frame_unload(&f);
  EXPECT_EQ(s->refcount, 1);
  gfx_surfaceDestroy(&s);
}

TEST(FrameToSurface32, MaskedOutPixelsAreFullyTransparent) {
  gfxtest::set_grey_master();
  Frame* f = frame_new(2, 2, 1, true, true);
  const std::uint8_t image[4] = {0, 7, 9, 0};
  const std::uint8_t mask[4] = {1, 1, 0, 0};
  std::memcpy(f->image, image, 4);
  std::memcpy(f->mask, mask, 4);
  Surface* s = frame_to_surface32(f, library_master_palette(), nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->refcount, 1);
  EXPECT_EQ(s->format, SF_32bit);
  // The mask decides what shows, not the colour: pixel 0 is colour 0 with mask 1 and comes out
  // opaque black, while pixel 2 is colour 9 with mask 0 and comes out as 0, alpha included.
  const std::uint32_t want[4] = {0xFF000000, 0xFF070707, 0, 0};
  for (int i = 0; i < 4; i++) EXPECT_EQ(rgb_value(s->pixels32()[i]), want[i]) << i;
  gfx_surfaceDestroy(&s);

  // Without a mask colour 0 is drawn too.
  std::free(f->mask);
  // The freed mask must not stay reachable, since the next conversion and frame_unload still use
  // this Frame. A null mask means every pixel is drawn, so pixel 2 now shows its colour 9.
  f->mask = nullptr;
  s = frame_to_surface32(f, library_master_palette(), nullptr);
  EXPECT_EQ(rgb_value(s->pixels32()[0]), 0xFF000000u);
  EXPECT_EQ(rgb_value(s->pixels32()[2]), 0xFF090909u);
  gfx_surfaceDestroy(&s);
  frame_unload(&f);
}

TEST(FrameToSurface32, SurfaceBackedFrames) {
  Frame* f32 = frame_new(2, 2, 1, true, false, true);
  MessageSinkScope sink;
  Surface* s = frame_to_surface32(f32, library_master_palette(), nullptr);
  // Nothing is converted here: the Frame's own Surface comes back with one more reference. The
  // caller destroys the result as usual, and the Frame keeps its Surface.
  EXPECT_EQ(s, f32->surf);
  EXPECT_EQ(s->refcount, 2);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "frame_to_surface32 called on a Surface-backed Frame"));
  gfx_surfaceDestroy(&s);

  Surface* s8 = nullptr;
  gfx_surfaceCreate(2, 2, SF_8bit, 2, &s8);
  Frame* f8 = frame_with_surface(s8);
  sink.clear();
  EXPECT_EQ(frame_to_surface32(f8, library_master_palette(), nullptr), nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "Converting Frame w/ 8bit Surface to 32bit Surface unimplemented"));
  // Two holders have to let go of the 8-bit Surface, the Frame and the test, in either order.
  frame_unload(&f8);
  gfx_surfaceDestroy(&s8);
  frame_unload(&f32);
}

TEST(FrameConvert, ConvertsInPlaceButNeverACachedFrame) {
  gfxtest::set_grey_master();
  Frame* f = frame_new(2, 1, 1, true);
  f->image[0] = 3;
  f->image[1] = 200;
  // Set by hand to stand for a frame owned by the sprite cache. It has to come off again below,
  // both to let the conversion through and because frame_unload treats cached frames differently.
  f->flags |= FRAME_CACHED;
  {
    MessageSinkScope sink;
    FRAME_CONVERT_TO_32BIT(f, library_master_palette(), nullptr);
    EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "FRAME_CONVERT_TO_32BIT: refusing to clobber cached Frame"));
    EXPECT_EQ(f->surf, nullptr);
  }
  f->flags &= ~FRAME_CACHED;
  FRAME_CONVERT_TO_32BIT(f, library_master_palette(), nullptr);
  EXPECT_EQ(f->image, nullptr);
  ASSERT_NE(f->surf, nullptr);
  EXPECT_EQ(f->surf->refcount, 1);
  // Index 200 is grey level 200, which is C8 in hex.
  EXPECT_EQ(rgb_value(f->surf->pixels32()[1]), 0xFFC8C8C8u);
  frame_unload(&f);
}

TEST(FrameConvert, AViewLeavesItsBasesPixelsAlone) {
  gfxtest::set_grey_master();
  Frame* base = frame_new(4, 4, 1, true);
  // In a base 4 wide, index 5 is column 1 of row 1, the first pixel of the view made at 1,1. Its
  // 42 is therefore expected as 2A in the view's pixel 0.
  base->image[5] = 42;
  Frame* v = frame_new_view(base, 1, 1, 2, 2);
  FRAME_CONVERT_TO_32BIT(v, library_master_palette(), nullptr);
  ASSERT_NE(v->surf, nullptr);
  EXPECT_EQ(v->image, nullptr);
  EXPECT_EQ(rgb_value(v->surf->pixels32()[0]), 0xFF2A2A2Au);
  EXPECT_EQ(base->image[5], 42);  // still the base's, and freed once, with it
  frame_unload(&v);
  frame_unload(&base);
}

TEST(FrameConvert, BackToAnImageFrame) {
  Surface* s8 = nullptr;
  gfx_surfaceCreate(3, 2, SF_8bit, 2, &s8);
  for (int i = 0; i < 6; i++) s8->pixels[i] = std::uint8_t(10 + i);
  Frame* f = frame_with_surface(s8);
  // Leaves the Frame as the sole holder, so dropping the Surface during the conversion back is
  // what frees it. The pixels have to be copied out before that.
  gfx_surfaceDestroy(&s8);
  frame_image_from_surface(f);
  EXPECT_EQ(f->surf, nullptr);
  ASSERT_NE(f->image, nullptr);
  EXPECT_EQ(f->image[5], 15);
  EXPECT_EQ(f->mask, nullptr);
  frame_unload(&f);

  Frame* f32 = frame_new(3, 2, 1, false, false, true);
  f32->surf->pixels32()[0] = RGBcolor{1, 2, 3, 4};
  frame_image_from_surface(f32);
  EXPECT_EQ(f32->surf, nullptr);
  EXPECT_EQ(f32->image[0], 0);  // not converted: a blank picture
  frame_unload(&f32);
}

// test_page ignores the page number it is given, so the test chooses the current page by setting
// this global.
Frame* g_page = nullptr;
Frame* test_page(std::int32_t) { return g_page; }

// A backend that runs out of Surfaces: the first `allowed` creations are
// made, the rest refused.
class SurfaceCreateLimit {
 public:
  // The procs in place are copied first and just the creation entry is replaced, so everything
  // else still reaches the real backend and the destructor can put the full set back.
  explicit SurfaceCreateLimit(int allowed) : saved_(installed_backend_procs()) {
    left_ = allowed;
    BackendProcs limited = saved_;
    limited.gfx_surfaceCreate = create;
    install_backend_procs(limited);
  }
  ~SurfaceCreateLimit() { install_backend_procs(saved_); }

 private:
  static int create(std::int32_t w, std::int32_t h, std::int32_t format, std::int32_t usage, Surface** out) {
    // The count is tested before it drops: with 1 allowed, the first call sees 1 and goes through,
    // the second sees 0 and is refused. Later calls see negative numbers and stay refused.
    if (left_-- <= 0) return -1;
    return surfaceCreate_SW(w, h, format, usage, out);
  }
  // Static because create is a static function with no object to look in. Two limits alive at once
  // would share this one counter.
  static inline int left_ = 0;
  BackendProcs saved_;
};

int live_surfaces() {
  // Keeps messages sent during the listing away from the test's own sink.
  MessageSinkScope quiet;
  return surface_describe_all();
}

struct ConversionCase {
  // Also becomes the suffix of the test's name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  bool source32;
  // Surfaces the conversion creates when nothing fails.
  int creations;
  std::function<Frame*(Frame*)> convert;
};

// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ConversionFailure : public ::testing::TestWithParam<ConversionCase> {};

// Refused at each of its Surface creations in turn, a conversion gives
// null and leaves no Surface or Frame behind (ASan: nothing freed twice);
// with every creation allowed it gives its Frame.
TEST_P(ConversionFailure, EachRefusedCreationReleasesWhatWasMade) {
  const ConversionCase& c = GetParam();
  gfxtest::set_grey_master();
  // Made before any limit is in force, so a 32-bit source's own Surface does not use up the
  // allowance. It is also part of the baseline count taken next.
  FramePtr src(frame_new(5, 3, 1, true, !c.source32, c.source32));
  ASSERT_NE(src, nullptr);
  const int before = live_surfaces();
  for (int allowed = 0; allowed <= c.creations; allowed++) {
    MessageSinkScope sink;
    FramePtr out;
    {
      // The limit ends with this block, so the checks and releases below run on the normal
      // backend.
      SurfaceCreateLimit limit(allowed);
      out.reset(c.convert(src.get()));
    }
    // With 3 creations, limits 0, 1 and 2 must give null and 3 must give a Frame. A wrong number
    // in the table therefore fails in both directions: too low finds null at the end, too high
    // finds a Frame early.
    EXPECT_EQ(out != nullptr, allowed == c.creations) << "allowed " << allowed;
    out.reset();
    EXPECT_EQ(live_surfaces(), before) << "allowed " << allowed;
  }
  EXPECT_EQ(src->refcount, 1);
}

// Takes over the caller's reference to s. The new Frame adds its own before owned lets go, which
// leaves the Frame as sole holder; a null Surface gives a null Frame.
Frame* as_frame(Surface* s) {
  SurfacePtr owned(s);
  return owned ? frame_with_surface(owned.get()) : nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ConversionFailure,
    ::testing::Values(
        ConversionCase{"frame_to_surface32", false, 1,
                       [](Frame* f) { return as_frame(frame_to_surface32(f, library_master_palette(), nullptr)); }},
        ConversionCase{"frame_scale_of_an_image", false, 3,
                       [](Frame* f) { return frame_scale(f, 7, 2, library_master_palette(), nullptr); }},
        ConversionCase{"frame_scale_of_a_surface", true, 2,
                       [](Frame* f) { return frame_scale(f, 2, 6, library_master_palette(), nullptr); }},
        ConversionCase{"FRAME_DUPLICATE_of_a_surface", true, 1, [](Frame* f) { return FRAME_DUPLICATE(f); }},
        ConversionCase{"FRAME_ROTOZOOM", false, 1,
                       [](Frame* f) { return FRAME_ROTOZOOM(f, nullptr, 30, 1.5, 1.5, 0); }},
        ConversionCase{"frame_new_of_three_surfaces", true, 3,
                       [](Frame* f) { return frame_new(f->w, f->h, 3, true, false, true); }},
        ConversionCase{"a_converted_copy", false, 1,
                       [](Frame* f) {
                         // Duplicating an image frame creates no Surface, so the single creation
                         // counted for this case is the conversion's. FramePtr frees the copy when
                         // the conversion fails.
                         FramePtr copy(FRAME_DUPLICATE(f));
                         FRAME_CONVERT_TO_32BIT(copy.get(), library_master_palette(), nullptr);
                         // A failed conversion leaves the copy's own pixels.
                         EXPECT_TRUE(copy->surf || copy->image);
                         // Success is read from surf, and release hands the copy to the caller
                         // instead of freeing it here.
                         return copy->surf ? copy.release() : nullptr;
                       }}),
    [](const ::testing::TestParamInfo<ConversionCase>& c) { return std::string(c.param.name); });

TEST(FrameView320x200, CentresOnTheCurrentPage) {
  gfxtest::StateScope scope;
  EXPECT_EQ(view_320x200(), nullptr);
  GraphicsHooks h = graphics_hooks();
  h.page_frame = test_page;
  set_graphics_hooks(h);
  // The expected x and y are half the surplus, with an exact half going to the even number: 321
  // leaves 1, giving 0, and 323 leaves 3, giving 2. For 400*240 the view starts at pixel 20 * 400
  // + 40.
  struct Case {
    int w, h, x, y;
  } cases[] = {{400, 240, 40, 20}, {321, 201, 0, 0}, {323, 203, 2, 2}, {320, 200, 0, 0}};
  for (const Case& c : cases) {
    g_page = frame_new(c.w, c.h);
    Frame* v = view_320x200();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->image, g_page->image + c.y * c.w + c.x) << c.w << "*" << c.h;
    EXPECT_EQ(v->w, 320);
    frame_unload(&v);
    frame_unload(&g_page);
  }
}

TEST(FrameClear, FillsOnlyTheFramesOwnArea) {
  gfxtest::set_grey_master();
  Frame* base = frame_new(4, 3, 1, true, true);
  std::memset(base->mask, 1, 12);
  Frame* v = frame_new_view(base, 1, 1, 2, 2);
  frame_clear(v, 6);
  EXPECT_EQ(gfxtest::rows(base), (std::vector<std::string>{"....", ".ff.", ".ff."}));
  // The view covers base pixels 5, 6, 9 and 10. Their mask goes to 0 although the colour filled in
  // is 6, and pixel 4, just left of the view, keeps its 1.
  EXPECT_EQ(base->mask[5], 0);
  EXPECT_EQ(base->mask[4], 1);
  frame_unload(&v);
  frame_unload(&base);

  Frame* f32 = frame_new(2, 2, 1, false, false, true);
  frame_clear(f32, 9);
  // A Surface holds no indices, so colour 9 is looked up in the master palette first.
  EXPECT_EQ(rgb_value(f32->surf->pixels32()[3]), 0xFF090909u);
  frame_unload(&f32);
}

}  // namespace
