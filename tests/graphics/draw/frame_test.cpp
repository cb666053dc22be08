/*
 * Pins down the life of a Frame: how arrays and views are built, how reference counts rise and
 * fall, and what gets reported when a count is wrong. An array is owned through its head, a view
 * holds a reference on the frame beneath it, and frame_unload clears the caller's pointer while
 * releasing pixels just when the last holder goes. Tests that damage a count on purpose repair it
 * before the final unload, so that memory is still released. Hooks for the sprite cache and sprite
 * sets are replaced by recorders that store their calls in globals. The closing tests cover the
 * description text and adding masks.
 */
#include "graphics/draw/frame.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"
#include "graphics/gfx_test_util.h"
#include "kit/message_sink.h"

namespace {

using testkit::MessageSinkScope;

TEST(FrameNew, ArrayElementsAreFlaggedNumberedAndFreedWithTheHead) {
  Frame* f = frame_new(4, 3, 3, true, true);
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f[i].w, 4);
    EXPECT_EQ(f[i].h, 3);
    EXPECT_EQ(f[i].pitch, 4);
    EXPECT_EQ(f[i].refcount, 1);
    EXPECT_EQ(f[i].arraylen, 3);
    EXPECT_EQ(f[i].frameid, i);
    EXPECT_EQ(f[i].defpal, -1);
    EXPECT_EQ((f[i].flags & FRAME_ARRAYELEM) != 0, i > 0);
    ASSERT_NE(f[i].image, nullptr);
    ASSERT_NE(f[i].mask, nullptr);
    // Index 11 is the last pixel of 4*3, so this shows the clearing reaches the end of the buffer.
    EXPECT_EQ(f[i].image[11], 0);
    EXPECT_EQ(f[i].mask[11], 0);
  }
  // The sanitizer build tells if any of the three images or masks leaks.
  frame_unload(&f);
  EXPECT_EQ(f, nullptr);
}

TEST(FrameNew, UnloadingAnElementDirectlyOnlyLogs) {
  Frame* f = frame_new(2, 2, 3);
  Frame* elem = &f[1];
  {
    MessageSinkScope sink;
    // The element's count goes from 1 to 0, which is logged, but its pixels stay because they
    // belong to the array and go with the head.
    frame_unload(&elem);
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::DebugLine, "arrayelem with refcount = 0"}}));
  }
  EXPECT_EQ(elem, nullptr);
  EXPECT_NE(f[1].image, nullptr);
  // Put back because unloading the head checks its elements' counts and would report this one as
  // bad.
  f[1].refcount = 1;
  frame_unload(&f);
}

TEST(FrameNew, BadSizesAreRefusedWithTheSize) {
  struct Case {
    int w, h, n;
    const char* text;
  } cases[] = {{0, 10, 1, "frame_new: bad size 0*10*1"},
               {5, -1, 1, "frame_new: bad size 5*-1*1"},
               {5, 5, 0, "frame_new: bad size 5*5*0"}};
  // Each case breaks one of the three numbers. The message shows all three as given, so the caller
  // at fault can be recognised.
  for (const Case& c : cases) {
    MessageSinkScope sink;
    EXPECT_EQ(frame_new(c.w, c.h, c.n), nullptr);
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::BugScreen, c.text}}));
  }
}

TEST(FrameNew, SurfaceWinsOverAMask) {
  gfxtest::set_grey_master();
  MessageSinkScope sink;
  Frame* f = frame_new(3, 2, 1, true, true, true);
  ASSERT_NE(f, nullptr);
  // Asking for both is reported but does not fail the call: the mask is dropped and a usable
  // 32-bit Frame comes back.
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "frame_new: mask and backing surface mututally exclusive"));
  EXPECT_EQ(f->mask, nullptr);
  EXPECT_EQ(f->image, nullptr);
  ASSERT_NE(f->surf, nullptr);
  EXPECT_EQ(f->surf->format, SF_32bit);
  EXPECT_EQ(f->surf->usage, 2);
  // Cleared to master colour 0, alpha included.
  EXPECT_EQ(rgb_value(f->surf->pixels32()[5]), rgb_value(library_master_palette()[0]));
  frame_unload(&f);
}

TEST(FrameNew, NoAllocLeavesThePixelsToTheMaker) {
  Frame* f = frame_new(8, 8, 2, true, true, false, true);
  ASSERT_NE(f, nullptr);
  // With the last argument set, the records are filled in but the pixel pointers stay null, and
  // frame_unload has to accept that.
  EXPECT_EQ(f[0].image, nullptr);
  EXPECT_EQ(f[1].mask, nullptr);
  frame_unload(&f);
}

struct ViewCase {
  int x, y, w, h;
  int want_w, want_h, want_offset;  // offset of the view's first pixel in the base
};

TEST(FrameView, ViewsAreCutToTheirBase) {
  const ViewCase cases[] = {
      {-5, -5, 10, 10, 5, 5, 0},      {120, 0, 10, 10, 0, 0, 0},   {10, 20, 30, 40, 30, 40, 20 * 100 + 10},
      {90, 95, 30, 30, 10, 5, 9590},  {0, 100, 5, 5, 0, 0, 0},     {-200, 0, 50, 50, 0, 0, 0},
      {99, 99, 1, 1, 1, 1, 9999},     {5, 5, 0, 10, 0, 0, 0},
  };
  Frame* base = frame_new(100, 100, 1, true, true);
  // The view is cut on all four sides. At -5,-5 a 10*10 view loses 5 columns and 5 rows and starts
  // at offset 0; at 90,95 a 30*30 view keeps 10*5 and starts at 95 * 100 + 90 = 9590. If nothing
  // is left, both sizes become 0 and the pointers stay at the base's first pixel, even for 5,5
  // with a width of 0.
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "*" << c.h);
    Frame* v = frame_new_view(base, c.x, c.y, c.w, c.h);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->w, c.want_w);
    EXPECT_EQ(v->h, c.want_h);
    // Rows are still the base's rows, so stepping down one line takes the base's pitch and not the
    // view's width.
    EXPECT_EQ(v->pitch, 100);
    EXPECT_EQ(v->image, base->image + c.want_offset);
    EXPECT_EQ(v->mask, base->mask + c.want_offset);
    EXPECT_EQ(v->base, base);
    EXPECT_EQ(v->flags, std::uint32_t(FRAME_ISVIEW));
    EXPECT_EQ(v->defpal, -1);
    EXPECT_EQ(base->refcount, 2);
    frame_unload(&v);
    EXPECT_EQ(base->refcount, 1);
  }
  frame_unload(&base);
}

TEST(FrameView, AViewOfAViewHoldsTheUnderlyingFrame) {
  Frame* base = frame_new(100, 100);
  Frame* v1 = frame_new_view(base, 10, 20, 50, 50);
  Frame* v2 = frame_new_view(v1, 3, 4, 10, 10);
  ASSERT_NE(v2, nullptr);
  // The link skips v1 and goes straight to the frame that owns the pixels. That is why v1 can be
  // unloaded first while v2 stays valid; base counts 3 for its maker and the two views.
  EXPECT_EQ(v2->base, base);
  EXPECT_EQ(base->refcount, 3);
  EXPECT_EQ(v1->refcount, 1);
  EXPECT_EQ(v2->image, base->image + (20 + 4) * 100 + 10 + 3);
  frame_unload(&v1);
  EXPECT_EQ(base->refcount, 2);
  frame_unload(&v2);
  EXPECT_EQ(base->refcount, 1);
  frame_unload(&base);
}

TEST(FrameView, AViewOf32BitFrameIsAViewSurface) {
  Frame* base = frame_new(10, 10, 1, true, false, true);
  Frame* v = frame_new_view(base, 2, 3, 4, 4);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->surf, nullptr);
  EXPECT_EQ(v->image, nullptr);
  EXPECT_TRUE(v->surf->isview);
  EXPECT_EQ(v->surf->base_surf, base->surf);
  // Row 3, column 2 of a Surface 10 wide is pixel 32. The view's Surface shares the base's pixels
  // and holds a reference on the base's Surface, which unloading the view gives back.
  EXPECT_EQ(v->surf->pixels32(), base->surf->pixels32() + 3 * 10 + 2);
  EXPECT_EQ(base->surf->refcount, 2);
  frame_unload(&v);
  EXPECT_EQ(base->surf->refcount, 1);
  frame_unload(&base);
}

TEST(FrameRefcount, NorefcFramesAreNeverCountedOrFreed) {
  std::uint8_t pixels[4] = {1, 2, 3, 4};
  Frame f{};
  f.w = f.h = f.pitch = 2;
  f.image = pixels;
  // Both the record and its pixels live on the stack here, so any attempt to free them would be an
  // error. NOREFC keeps every path below from counting or freeing, though frame_unload still
  // clears the caller's pointer.
  f.refcount = NOREFC;
  f.arraylen = 1;
  EXPECT_EQ(frame_reference(&f), &f);
  EXPECT_EQ(f.refcount, NOREFC);
  Frame* var = &f;
  frame_unload(&var);
  EXPECT_EQ(var, nullptr);
  EXPECT_EQ(f.refcount, NOREFC);
  Frame* v = frame_new_view(&f, 1, 1, 1, 1);
  EXPECT_EQ(f.refcount, NOREFC);
  // Row 1, column 1 with a pitch of 2 is pixel 3.
  EXPECT_EQ(v->image, pixels + 3);
  frame_unload(&v);
  EXPECT_EQ(f.refcount, NOREFC);
  EXPECT_EQ(f.image, pixels);
  EXPECT_EQ(frame_reference(nullptr), nullptr);
}

TEST(FrameRefcount, AFreedRecordIsReportedAndLeftAlone) {
  Frame f{};
  f.refcount = FREEDREFC;
  f.arraylen = 1;
  Frame* var = &f;
  MessageSinkScope sink;
  frame_unload(&var);
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::DebugLine);
  // The text can be built after the call because the record is left as it was.
  EXPECT_EQ(sink.messages()[0].text, frame_describe(&f) + " already freed!");
  EXPECT_EQ(f.refcount, FREEDREFC);
}

TEST(FrameRefcount, FreememMarksEveryElementFreed) {
  Frame* f = frame_new(2, 2, 2);
  // Frees the pixels and marks the records, but not the memory of the array itself, which is why
  // the test ends with std::free.
  frame_freemem(f);
  EXPECT_EQ(f[0].refcount, FREEDREFC);
  EXPECT_EQ(f[1].refcount, FREEDREFC);
  EXPECT_EQ(f[0].image, nullptr);
  {
    MessageSinkScope sink;
    // An element is refused because its record is part of the head's allocation.
    frame_freemem(&f[1]);
    EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "can't free arrayelem!"));
  }
  std::free(f);
}

TEST(FrameRefcount, ACountBelowZeroIsReportedAndNothingReleased) {
  Frame* f = frame_new(2, 2);
  // One unload now takes the count to -1, the sign of a holder letting go twice. The pixels are
  // kept, and the count is set to 1 afterwards so that the frame can be released normally.
  f->refcount = 0;
  Frame* var = f;
  {
    MessageSinkScope sink;
    frame_unload(&var);
    EXPECT_TRUE(sink.has(ErrorLevel::BugLine, frame_describe(f) + " has refcount -1"));
  }
  EXPECT_NE(f->image, nullptr);
  f->refcount = 1;
  frame_unload(&f);
}

// The recorder is a plain function, so what it saw is kept in a global that the test empties
// before use.
std::vector<Frame*> g_released;
void record_release(Frame* f) { g_released.push_back(f); }

TEST(FrameRefcount, ACachedFrameGoesBackToTheCacheAtCountOne) {
  gfxtest::StateScope scope;
  GraphicsHooks h = graphics_hooks();
  h.sprite_cache_release = record_release;
  set_graphics_hooks(h);
  g_released.clear();
  Frame* f = frame_new(2, 2, 2);
  f->flags |= FRAME_CACHED;
  f->refcount = 3;  // the cache's own and two holders
  Frame* a = f;
  Frame* b = f;
  frame_unload(&a);
  EXPECT_EQ(f->refcount, 2);
  EXPECT_TRUE(g_released.empty());
  // The first unload took the count from 3 to 2 without a call. This one takes it to 1, where only
  // the cache's reference is left, so the hook gets the frame and nothing is freed.
  frame_unload(&b);
  EXPECT_EQ(f->refcount, 1);
  EXPECT_EQ(g_released, std::vector<Frame*>{f});
  // Without the flag the last unload takes the ordinary path down to 0 and frees the array.
  f->flags &= ~FRAME_CACHED;
  f->refcount = 1;
  frame_unload(&f);
}

std::vector<SPRITESET*> g_destroyed;
void record_destroy(SPRITESET* set) { g_destroyed.push_back(set); }
std::string describe_set(const SPRITESET*) { return "<set>"; }

// The set's link to its type's global set goes with the set, not with
// whichever holder lets go first.
TEST(FrameRefcount, TheSpriteSetIsDestroyedOnlyWithItsFrames) {
  gfxtest::StateScope scope;
  GraphicsHooks h = graphics_hooks();
  h.spriteset_destroy = record_destroy;
  h.spriteset_describe = describe_set;
  set_graphics_hooks(h);
  g_destroyed.clear();
  // The set is just an address here: the recorder stores the pointer and the describer ignores it,
  // so neither looks behind it.
  int token = 0;
  SPRITESET* set = reinterpret_cast<SPRITESET*>(&token);
  Frame* f = frame_new(2, 2, 2);
  f->sprset = set;
  // The set's description follows the frame's closing quote and a space, 7 characters in all.
  EXPECT_EQ(frame_describe(f).substr(frame_describe(f).size() - 7), "' <set>");
  Frame* other = frame_reference(f);
  frame_unload(&other);
  EXPECT_TRUE(g_destroyed.empty());
  EXPECT_EQ(f->sprset, set);
  frame_unload(&f);
  EXPECT_EQ(g_destroyed, std::vector<SPRITESET*>{set});
}

TEST(FrameRefcount, ElementsWithABadCountAreReportedWhenTheArrayGoes) {
  Frame* f = frame_new(2, 2, 3);
  f[2].refcount = 4;
  // Taken now because the element is gone once the array has been unloaded. Its count of 4 does
  // not keep the array alive, as the head's count alone decides; element 1 with its proper count
  // of 1 is not mentioned.
  std::string desc = frame_describe(&f[2]);
  MessageSinkScope sink;
  frame_unload(&f);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{desc + " array elem freed with bad refcount"});
}

TEST(FrameRefcount, AssignUnloadsTheOldFrameAndTakesTheNewReference) {
  Frame* a = frame_new(1, 1);
  Frame* b = frame_new(1, 1);
  Frame* keep = frame_reference(a);
  // keep held the second reference on a, which is dropped. The reference on b is taken over
  // without raising its count, so b must not be unloaded separately: unloading keep frees it.
  frame_assign(&keep, b);
  EXPECT_EQ(keep, b);
  EXPECT_EQ(a->refcount, 1);
  EXPECT_EQ(b->refcount, 1);
  frame_unload(&keep);
  frame_unload(&a);
}

TEST(FrameRefcount, UnloadingTheClipFrameForgetsIt) {
  Frame* f = frame_new(4, 4);
  // Asking for the clip rectangle with a frame makes that frame the clip frame.
  get_cliprect(f);
  Frame* other = frame_reference(f);
  // The clip frame is forgotten even though f still holds a reference, so it does not take a last
  // unload.
  frame_unload(&other);
  EXPECT_EQ(get_cliprect().frame, nullptr);
  frame_unload(&f);
}

std::string hex(const void* p) {
  char buf[32];
  // PRIXPTR gives upper-case digits without a prefix, so callers add 0x themselves.
  std::snprintf(buf, sizeof buf, "%" PRIXPTR, reinterpret_cast<std::uintptr_t>(p));
  return buf;
}

TEST(FrameDescribe, OneLineWithAddressesInUpperCaseHex) {
  EXPECT_EQ(frame_describe(nullptr), "'(null)'");
  Frame* f = frame_new(7, 5, 2);
  f->offset = {3, -2};
  Frame* v = frame_new_view(f, 1, 1, 2, 2);
  // The size reads as array length, width, height. The view is 2*2 but shows the base's pitch of
  // 7, and a missing mask prints as 0x0.
  std::string want = "'(0x" + hex(v) + ") 1*2*2 offset=0,0 img=0x" + hex(v->image) + " msk=0x0 pitch=7 cached=0 " +
                     "aelem=0 view=1 base=0x" + hex(f) + " refc=1' ";
  EXPECT_EQ(frame_describe(v), want);
  EXPECT_EQ(frame_describe(&f[1]).substr(0, 4 + hex(&f[1]).size() + 7),
            "'(0x" + hex(&f[1]) + ") 2*7*5");
  EXPECT_NE(frame_describe(f).find(" offset=3,-2 "), std::string::npos);
  EXPECT_NE(frame_describe(&f[1]).find(" aelem=1 "), std::string::npos);
  frame_unload(&v);
  frame_unload(&f);
}

TEST(FrameMask, AddMaskCopiesClearsOrKeeps) {
  Frame* f = frame_new(3, 2);
  const std::uint8_t picture[6] = {0, 1, 2, 3, 0, 5};
  std::memcpy(f->image, picture, 6);
  // With false the mask is a copy of the picture, so pixels of colour 0 become transparent.
  FRAME_ADD_MASK(f, false);
  ASSERT_NE(f->mask, nullptr);
  EXPECT_EQ(std::memcmp(f->mask, picture, 6), 0);
  f->mask[1] = 9;
  // The 9 written by hand survives: this call leaves a mask that is already there alone. On g,
  // which has none, the same argument makes a blank one.
  FRAME_ADD_MASK(f, true);
  EXPECT_EQ(f->mask[1], 9);

  Frame* g = frame_new(3, 2);
  FRAME_ADD_MASK(g, true);
  EXPECT_EQ(g->mask[0] | g->mask[5], 0);
  frame_unload(&f);
  frame_unload(&g);
}

TEST(FrameMask, AddMaskToAFrameWithoutImageReportsAndStops) {
  Frame* f = frame_new(3, 3, 1, false, false, false, true);
  MessageSinkScope sink;
  FRAME_ADD_MASK(f, false);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::ErrorLine, "FRAME_ADD_MASK:  NULL Frame.image"}}));
  EXPECT_EQ(f->mask, nullptr);
  frame_unload(&f);
}

TEST(FrameMask, AddMaskToAViewCopiesOnlyItsRows) {
  Frame* base = frame_new(4, 4, 1, true);
  for (int i = 0; i < 16; i++) base->image[i] = std::uint8_t(i + 1);
  Frame* v = frame_new_view(base, 2, 2, 2, 2);
  FRAME_ADD_MASK(v, false);
  ASSERT_NE(v->mask, nullptr);
  // The view starts at base pixel 2 * 4 + 2 = 10, which holds 11. The mask uses the view's pitch
  // of 4, so its second row begins at index 4 and not 2.
  EXPECT_EQ(v->mask[0], 11);
  EXPECT_EQ(v->mask[1], 12);
  EXPECT_EQ(v->mask[4], 15);
  EXPECT_EQ(v->mask[5], 16);
  std::free(v->mask);  // a view's own mask is its maker's to free
  v->mask = nullptr;
  frame_unload(&v);
  frame_unload(&base);
}

}  // namespace
