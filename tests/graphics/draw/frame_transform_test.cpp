/*
 * Tests the operations that change a frame's picture or make a changed copy: flipping,
 * duplicating, rotating and zooming, scaling, resizing and remapping colours. Pictures are small
 * enough to be compared as text, where rows shows colour 0 as a dot and colours from 1 as letters
 * from a. Flips and remaps work in place, so they are also checked for staying inside a view or
 * clip rectangle, while the copying operations are checked for the fields they carry over and the
 * counts they start with. StateScope surrounds the tests because clip, palette and colour mode are
 * shared state.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/draw/framedraw.h"
#include "graphics/gfx_test_util.h"
#include "graphics/pages/window.h"
#include "kit/message_sink.h"

namespace {

using gfxtest::pix;
using gfxtest::rows;
using testkit::MessageSinkScope;

// 3 by 2: a b c / d e f, with a mask that hides e.
Frame* sample(bool with_mask) {
  // The fourth argument, which asks for clearing, can be false since the loops below write every
  // pixel.
  Frame* f = frame_new(3, 2, 1, false, with_mask);
  for (int i = 0; i < 6; i++) f->image[i] = std::uint8_t(i + 1);
  if (with_mask)
    for (int i = 0; i < 6; i++) f->mask[i] = i == 4 ? 0 : 1;
  return f;
}

// Steps by pitch but collects only w values a row, so a view gives its own area without gaps. The
// frame must have a mask.
std::vector<int> mask_of(const Frame* f) {
  std::vector<int> out;
  for (int y = 0; y < f->h; y++)
    for (int x = 0; x < f->w; x++) out.push_back(f->mask[y * f->pitch + x]);
  return out;
}

TEST(Flip, MirrorsImageAndMaskInPlace) {
  gfxtest::StateScope scope;
  Frame* f = sample(true);
  f->offset = XYPair{4, 5};
  FRAME_FLIP_HORIZ(f);
  EXPECT_EQ(rows(f), (std::vector<std::string>{"cba", "fed"}));
  // The hidden pixel e sits in the middle of its row, so a horizontal flip leaves it at index 4.
  // The vertical flip then swaps the rows and brings it to index 1.
  EXPECT_EQ(mask_of(f), (std::vector<int>{1, 1, 1, 1, 0, 1}));
  FRAME_FLIP_VERT(f);
  EXPECT_EQ(rows(f), (std::vector<std::string>{"fed", "cba"}));
  EXPECT_EQ(mask_of(f), (std::vector<int>{1, 0, 1, 1, 1, 1}));
  // The drawing offset is not mirrored along with the picture.
  EXPECT_EQ(f->offset, (XYPair{4, 5}));
  frame_unload(&f);

  // A view flips its own area of the base only.
  Frame* base = frame_new(4, 3, 1, true);
  for (int i = 0; i < 12; i++) base->image[i] = std::uint8_t(i + 1);
  Frame* view = frame_new_view(base, 1, 0, 2, 3);
  FRAME_FLIP_VERT(view);
  FRAME_FLIP_HORIZ(view);
  // The view covers columns 1 and 2, holding bc, fg and jk. Flipped vertically they are jk, fg,
  // bc, then horizontally kj, gf, cb, with the outer columns untouched.
  EXPECT_EQ(rows(base), (std::vector<std::string>{"akjd", "egfh", "icbl"}));
  frame_unload(&view);
  frame_unload(&base);
}

TEST(Flip, RefusedForSharedFramesAndFramesWithoutImage) {
  gfxtest::StateScope scope;
  Frame* f = sample(false);
  // A second holder would see its picture change without asking, so both flips are refused while
  // the count is 2.
  Frame* other = frame_reference(f);
  MessageSinkScope sink;
  FRAME_FLIP_HORIZ(f);
  FRAME_FLIP_VERT(f);
  EXPECT_EQ(rows(f), (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"FRAME_FLIP_HORIZ: illegal when refc>1",
                                                    "FRAME_FLIP_VERT: illegal when refc>1"}));
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::BugScreen);
  frame_unload(&other);

  Frame* f32 = frame_new(2, 2, 1, true, false, true);
  sink.clear();
  FRAME_FLIP_HORIZ(f32);
  FRAME_FLIP_VERT(f32);
  // A null frame is passed over without a message, which is why two texts are expected from three
  // calls.
  FRAME_FLIP_HORIZ(nullptr);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"FRAME_FLIP_HORIZ:  NULL Frame.image",
                                                    "FRAME_FLIP_VERT:  NULL Frame.image"}));
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::ErrorLine);
  frame_unload(&f32);
  frame_unload(&f);
}

TEST(Duplicate, OfACachedSpriteIsAPlainSingleFrame) {
  gfxtest::StateScope scope;
  Frame* set = frame_new(3, 2, 3, false, true);
  for (int n = 0; n < 3; n++)
    for (int i = 0; i < 6; i++) set[n].image[i] = std::uint8_t(10 * n + i + 1), set[n].mask[i] = i % 2;
  // Flag and count make the head look like a cached sprite. None of this, nor the array flag of
  // element 1, may reach the copy, which would otherwise be released as something it is not.
  set->flags |= FRAME_CACHED;
  set->refcount = 2;  // the cache's and ours
  set[1].offset = XYPair{-3, 7};
  set[1].frameid = 100;
  set[1].defpal = 12;
  Frame* copy = FRAME_DUPLICATE(&set[1]);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->refcount, 1);
  EXPECT_EQ(copy->arraylen, 1);
  EXPECT_EQ(copy->flags, 0u);
  EXPECT_EQ(copy->base, nullptr);
  EXPECT_EQ(copy->offset, (XYPair{-3, 7}));
  EXPECT_EQ(copy->frameid, 100);
  EXPECT_EQ(copy->defpal, 12);
  EXPECT_EQ(std::memcmp(copy->image, set[1].image, 6), 0);
  EXPECT_EQ(std::memcmp(copy->mask, set[1].mask, 6), 0);
  // Equal contents at a different address: the copy has pixels of its own and outlives the set.
  EXPECT_NE(copy->image, set[1].image);
  frame_unload(&copy);
  frame_unload(&set);
}

TEST(Duplicate, ClearedAndMaskedCopies) {
  gfxtest::StateScope scope;
  Frame* base = frame_new(5, 2, 1);
  for (int i = 0; i < 10; i++) base->image[i] = std::uint8_t(i);
  Frame* view = frame_new_view(base, 1, 0, 3, 2);
  Frame* copy = FRAME_DUPLICATE(view, false, true);
  // The copy is packed to its own width of 3, although the view's rows are 5 apart in the base.
  EXPECT_EQ(copy->pitch, 3);
  EXPECT_EQ(rows(copy), (std::vector<std::string>{"abc", "fgh"}));
  EXPECT_EQ(mask_of(copy), (std::vector<int>{1, 2, 3, 6, 7, 8}));  // the mask is a copy of the image
  frame_unload(&copy);
  Frame* masked = sample(true);
  copy = FRAME_DUPLICATE(masked, true, true);
  EXPECT_EQ(rows(copy), (std::vector<std::string>{"...", "..."}));
  // Clearing wins over the mask the source had, so the copy is blank in both planes.
  EXPECT_EQ(mask_of(copy), (std::vector<int>(6, 0)));
  frame_unload(&copy);
  EXPECT_EQ(FRAME_DUPLICATE(nullptr), nullptr);
  frame_unload(&masked);
  frame_unload(&view);
  frame_unload(&base);
}

TEST(Duplicate, OfASurfaceFrame) {
  gfxtest::StateScope scope;
  Frame* f32 = frame_new(2, 1, 1, true, false, true);
  f32->surf->pixels32()[1] = RGBcolor{1, 2, 3, 4};
  f32->offset = XYPair{2, 2};
  Frame* copy = FRAME_DUPLICATE(f32);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->surf, f32->surf);
  EXPECT_EQ(copy->surf->format, SF_32bit);
  EXPECT_EQ(copy->surf->refcount, 1);
  // The four bytes come back unchanged, alpha 4 in the top byte included, so the copy is not drawn
  // through a palette or forced opaque.
  EXPECT_EQ(rgb_value(gfxtest::pix32(copy, 1, 0)), 0x04030201u);
  EXPECT_EQ(copy->offset, (XYPair{2, 2}));
  frame_unload(&copy);
  MessageSinkScope sink;
  // Neither option is supported for a Surface, and null is returned rather than a copy that
  // ignores the request.
  EXPECT_EQ(FRAME_DUPLICATE(f32, true), nullptr);
  EXPECT_EQ(FRAME_DUPLICATE(f32, false, true), nullptr);
  EXPECT_EQ(sink.texts(), std::vector<std::string>(2, "FRAME_DUPLICATE: clr/addmask unimplemented for Surfaces"));
  frame_unload(&f32);
}

TEST(FrameRotozoom, EightBitModeKeepsIndices) {
  gfxtest::StateScope scope;
  Frame* f = sample(false);
  // Smoothing is asked for but has no effect on the format in 8-bit mode: the result still holds
  // indices. Zoomed by 2 across, width 3 becomes 6, and pixel 3 comes from source column 1, which
  // holds 2.
  Frame* rz = FRAME_ROTOZOOM(f, nullptr, 0, 2, 1, 1);
  ASSERT_NE(rz, nullptr);
  ASSERT_NE(rz->surf, nullptr);
  EXPECT_EQ(rz->surf->format, SF_8bit);
  EXPECT_EQ(rz->surf->refcount, 1);
  EXPECT_EQ(rz->w, 6);
  EXPECT_EQ(rz->surf->pixels[3], 2);
  frame_unload(&rz);

  Frame* f32 = frame_new(2, 2, 1, true, false, true);
  MessageSinkScope sink;
  EXPECT_EQ(FRAME_ROTOZOOM(f32, nullptr, 10, 1, 1, 0), nullptr);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "FRAME_ROTOZOOM: rotozoom returned NULL"));
  frame_unload(&f32);
  frame_unload(&f);
}

TEST(FrameRotozoom, SmoothingIn32BitMode) {
  gfxtest::StateScope scope;
  gfxtest::set_grey_master();
  // The same kind of smoothed call that gave an 8-bit Surface in the test above now gives a 32-bit
  // one, so the mode is what decides.
  switch_to_32bit_color();
  Frame* f = sample(false);
  Frame* smooth = FRAME_ROTOZOOM(f, nullptr, 0, 2, 2, 1);
  ASSERT_NE(smooth, nullptr);
  EXPECT_EQ(smooth->surf->format, SF_32bit);
  EXPECT_EQ(smooth->w, 6);
  Frame* averaged = FRAME_ROTOZOOM(f, nullptr, 45, 0.4, 0.2, 2);
  ASSERT_NE(averaged, nullptr);
  // Area-averaged to round(max(1, 1.2)) by round(max(1, 0.4)), never rotated.
  EXPECT_EQ(averaged->w, 1);
  EXPECT_EQ(averaged->h, 1);
  frame_unload(&smooth);
  frame_unload(&averaged);
  frame_unload(&f);
  // Undoes the switch, as the other tests count on 8-bit mode.
  switch_to_8bit_color();
}

TEST(FrameScale, AveragesInto32Bit) {
  gfxtest::StateScope scope;
  gfxtest::set_grey_master();
  Frame* f = frame_new(2, 1, 1);
  f->image[0] = 100;
  f->image[1] = 200;
  Frame* s = frame_scale(f, 1, 1, library_master_palette(), nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->surf->format, SF_32bit);
  // Both pixels fall into one, so the level is (100 + 200) / 2 = 150. The averaging is done on
  // colours, not on indices.
  EXPECT_EQ(gfxtest::pix32(s, 0, 0).r, 150);
  frame_unload(&s);
  frame_unload(&f);
}

TEST(FrameResized, EveryElementClearedShiftedAndRenumbered) {
  gfxtest::StateScope scope;
  Frame* src = frame_new(2, 2, 2, false, true);
  for (int n = 0; n < 2; n++) {
    std::memset(src[n].image, 5 + n, 4);
    std::memset(src[n].mask, 1, 4);
    src[n].frameid = 40 + n;
  }
  // Makes src the clip frame. Drawing into the new elements must not leave the clip pointing at
  // one of them.
  Frame* before = get_cliprect(src).frame;
  Frame* out = frame_resized(src, 4, 3, 1, 1, 9);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(get_cliprect().frame, before);
  EXPECT_EQ(out->arraylen, 2);
  // Colour 9 shows as i and fills the new 4*3 area, with the old 2*2 picture shifted right and
  // down by 1. The added border is masked out, as the mask below shows.
  EXPECT_EQ(rows(&out[0]), (std::vector<std::string>{"iiii", "ieei", "ieei"}));
  EXPECT_EQ(rows(&out[1]), (std::vector<std::string>{"iiii", "iffi", "iffi"}));
  EXPECT_EQ(mask_of(&out[1]), (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0}));
  EXPECT_EQ(out[0].frameid, 40);
  EXPECT_EQ(out[1].frameid, 41);
  frame_unload(&out);

  Frame* f32 = frame_new(2, 2, 1, true, false, true);
  out = frame_resized(f32, 3, 3, 0, 0, 0);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out->surf, nullptr);
  EXPECT_EQ(out->surf->format, SF_32bit);
  frame_unload(&out);
  frame_unload(&f32);
  frame_unload(&src);
}

TEST(RemapToPalette, OnlyInsideTheClipRectangle) {
  gfxtest::StateScope scope;
  Frame* f = frame_new(3, 2, 1);
  std::memset(f->image, 1, 6);
  Palette16* pal = palette16_new();
  pal->col[1] = 3;
  // The limits are inclusive: columns 1 to 2 of row 0. Colour 1 becomes 3 there, a turning into c,
  // while column 0 and row 1 stay.
  setclip(1, 0, 2, 0, f);
  REMAP_TO_PALETTE(f, pal);
  EXPECT_EQ(rows(f), (std::vector<std::string>{"acc", "aaa"}));
  // By number, through the palette cache: an empty cache gives a blank
  // palette, and says so.
  MessageSinkScope sink;
  REMAP_TO_PALETTE(f, 7);
  // The blank palette sends colour 3 to 0, again just inside the clip rectangle, which is still in
  // force.
  EXPECT_EQ(rows(f), (std::vector<std::string>{"a..", "aaa"}));
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "failed to load palette 7"));
  Frame* f32 = frame_new(1, 1, 1, true, false, true);
  REMAP_TO_PALETTE(f32, pal);
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "REMAP_TO_PALETTE:  NULL Frame.image"));
  palette16_unload(&pal);
  frame_unload(&f32);
  frame_unload(&f);
}

}  // namespace
