/*
 * Checks sprite slices from loading and sizing an image through dissolves and drawing to the
 * lookup of asset files. Most tests put hand-made frames in the sprite cache, make a slice that
 * holds no image yet, call a loader, an update or a draw, and then read the slice's record through
 * dat(). Expected pictures are short rows of letters or the same image drawn directly by the
 * graphics library onto another page. The hooks, table_calls and asset_files are static state
 * shared between tests, so the setup puts them back before each one. Reported messages count as
 * results too, and several tests check that a call stays silent.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/paths.h"
#include "gamedata/session.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/fake_backend.h"
#include "graphics/pages/pages.h"
#include "graphics/sprites/spritecache.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"
#include "slices/slice_draw.h"
#include "slices/slice_persist.h"
#include "slices/slice_sprite.h"
#include "storage/reload.h"

namespace {

constexpr std::int32_t kWalkabout = 4;

// Sprite slices over a sprite cache filled by hand and a sprite-type table
// given through the hooks: every type 0-12 is paletted, with highest set 5.
class SpriteSlices : public fakegfx::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    reset_gamedata_state();
    reset_slices_state();
    install_sprite_cache_hooks();
    make_start_pages();
    // The list is static, so entries from an earlier test would otherwise still be in it.
    table_calls.clear();
    SpriteSliceHooks h;
    h.sprite_type_paletted = [](std::int32_t type) {
      table_calls.push_back(type);
      // Type 9 is answered as unpaletted, which lets a test see the slice's flag change when its
      // type does.
      return type != 9;
    };
    h.sprite_type_highest_set = [](std::int32_t type) {
      table_calls.push_back(type);
      return 5;
    };
    // Goes through the asset_files pointer at each call, so a test can change the lookup by
    // assigning a function, without installing the hooks again. The flag for warnings is ignored
    // here.
    h.find_asset_file = [](const std::string& asset, bool) { return asset_files(asset); };
    set_sprite_slice_hooks(h);
    // An empty path means that the asset was not found, so assets are missing unless a test says
    // otherwise.
    asset_files = [](const std::string&) { return std::string(); };
  }
  void TearDown() override {
    reset_slices_state();
    reset_gamedata_state();
    GfxTest::TearDown();
  }
  // A set of `frames` frames of w x h; frame i filled with colour i + 1,
  // with colour 9 in its top-left pixel so that flips show.
  static void cache_set(std::int32_t type, std::int32_t record, std::int32_t w, std::int32_t h,
                        std::int32_t frames) {
    // One call makes the whole set as an array, which is why the frames are reached as set[i] and
    // released together.
    Frame* set = frame_new(w, h, frames, true);
    for (std::int32_t i = 0; i < frames; i++) {
      frame_clear(&set[i], i + 1);
      set[i].image[0] = 9;
    }
    sprite_cache_add(type, record, set);
    // Gives up the local reference once the cache has the set; slices then get the frames by type
    // and record.
    frame_unload(&set);
  }
  // Makes the slice without loading its image, so a test can still change its fields first.
  // Without a parent the slice belongs to the test, which has to delete it.
  static Slice* sprite(std::int32_t type, std::int32_t record, Slice* parent = nullptr) {
    SpriteSliceData d;
    d.spritetype = type;
    d.record = record;
    return NewSpriteSlice(parent, d);
  }
  // Dereferences without a check, so it is for sprite slices alone.
  static SpriteSliceData& dat(Slice* sl) { return *GetSpriteSliceData(sl); }
  static inline std::vector<std::int32_t> table_calls;
  static inline std::string (*asset_files)(const std::string&) = nullptr;
};

TEST_F(SpriteSlices, LoadsOnceAndSizesPerFillMode) {
  cache_set(kWalkabout, 3, 20, 30, 4);
  struct Case {
    std::int32_t fill, fillmode;
    XYPair size;
  };
  // The image is 20 x 30 and the slice starts at 99 x 77. Without Fill both sides come from the
  // image. With Fill, mode 0 keeps both, mode 1 keeps the width and takes the height 30, and mode
  // 2 takes the width 20 and keeps the height.
  for (const Case& c : {Case{0, 0, {20, 30}}, Case{-1, 0, {99, 77}}, Case{-1, 1, {99, 30}}, Case{-1, 2, {20, 77}}}) {
    Slice* sl = sprite(kWalkabout, 3);
    sl->Fill = c.fill;
    sl->FillMode = c.fillmode;
    sl->Size = {99, 77};
    EXPECT_EQ(dat(sl).img.sprite, nullptr);  // nothing until asked
    LoadSpriteSliceImage(sl, false);
    Frame* loaded = dat(sl).img.sprite;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(sl->Size, c.size) << c.fill << " " << c.fillmode;
    // Each later call sizes again from the image it holds, loading nothing.
    sl->Size = {99, 77};
    LoadSpriteSliceImage(sl, false);
    // The same pointer shows that the image was kept, while the size below shows that the sizing
    // was still done.
    EXPECT_EQ(dat(sl).img.sprite, loaded);
    EXPECT_EQ(sl->Size, c.size) << c.fill << " " << c.fillmode;
    EXPECT_EQ(SpriteSliceNumFrames(sl), 4);
    DeleteSlice(sl);
  }
}

TEST_F(SpriteSlices, UpdateCapsSetAndFrameFromTheTable) {
  cache_set(kWalkabout, 5, 20, 20, 4);
  cache_set(9, 2, 30, 10, 1);
  // Record 9 is above the highest set, 5, and frame 7 is beyond the last of four, so the update
  // must bring them to 5 and 3. The set is capped before loading, as only record 5 is in the
  // cache.
  Slice* sl = sprite(kWalkabout, 9);
  dat(sl).frame = 7;
  SpriteSliceUpdate(sl);
  EXPECT_EQ(dat(sl).record, 5);
  EXPECT_EQ(dat(sl).frame, 3);
  EXPECT_EQ(dat(sl).paletted, -1);
  EXPECT_EQ(sl->Size, (XYPair{20, 20}));

  // Record 2 is within the cap and stays. The new set has a single frame, so the frame number left
  // at 3 has to drop to 0.
  ChangeSpriteSlice(sl, 9, 2);
  EXPECT_EQ(dat(sl).paletted, 0);
  EXPECT_EQ(dat(sl).frame, 0);
  EXPECT_EQ(sl->Size, (XYPair{30, 10}));

  // No entry beyond 12: the table is not asked, the set is not capped and
  // the flag stays; the load itself fails.
  table_calls.clear();
  // Written straight into the record, past ChangeSpriteSlice, so the update itself has to notice
  // that the image held belongs to another sprite and let it go.
  dat(sl).spritetype = 15;
  dat(sl).record = 40;
  SpriteSliceUpdate(sl);
  EXPECT_TRUE(table_calls.empty());
  EXPECT_EQ(dat(sl).record, 40);
  EXPECT_EQ(dat(sl).paletted, 0);
  EXPECT_EQ(dat(sl).img.sprite, nullptr);
  EXPECT_EQ(SpriteSliceNumFrames(sl), 0);

  Slice* plain = NewSlice(nullptr);
  SpriteSliceUpdate(plain);
  SpriteSliceUpdate(nullptr);
  // Only the last message is looked at, which is the one for the null pointer.
  EXPECT_EQ(sink.texts().back(), "SpriteSliceUpdate: invalid ptr");
  DeleteSlice(plain);
  DeleteSlice(sl);
}

TEST_F(SpriteSlices, AFailedLoadIsNotRetriedUntilTheIdentityChanges) {
  Slice* sl = sprite(13, 0);
  // Asking for the number of frames tries to load the image, so the failure is reported here,
  // before the count of messages is taken.
  EXPECT_EQ(SpriteSliceNumFrames(sl), 0);
  const std::size_t reports = sink.messages().size();
  EXPECT_GE(reports, 1u);
  // Neither this nor the next query may add a message; otherwise a slice with a missing image
  // would report again at each use.
  LoadSpriteSliceImage(sl, false);
  EXPECT_EQ(SpriteSliceNumFrames(sl), 0);
  EXPECT_EQ(sink.messages().size(), reports);

  cache_set(kWalkabout, 1, 20, 20, 8);
  // A new type and record clear the memory of the failure, so the next query loads the set and
  // finds its eight frames.
  ChangeSpriteSlice(sl, kWalkabout, 1);
  EXPECT_EQ(SpriteSliceNumFrames(sl), 8);
  DeleteSlice(sl);
}

TEST_F(SpriteSlices, DissolveStartCancelAndQuery) {
  struct Case {
    std::int32_t type, time, tick, back, autoadv;
    std::int32_t want_type, want_tick;
  };
  // The type is clamped to 0 to 17, so 25 becomes 17 and -3 becomes 0. The tick is clamped to -1
  // to time + 1, so 50 with a time of 10 becomes 11 and -7 becomes -1. With a negative time the
  // upper end is 0, even for -5. The time itself is stored as given.
  for (const Case& c : {Case{25, 10, 50, 0, -1, 17, 11}, Case{-3, 5, -7, 2, 0, 0, -1}, Case{4, -5, 3, 0, 1, 4, 0},
                        Case{4, -1, 6, 0, 1, 4, 0}, Case{3, 8, 4, 0, 0, 3, 4}}) {
    Slice* sl = sprite(kWalkabout, 0);
    DissolveSpriteSlice(sl, c.type, c.time, c.tick, c.back, c.autoadv);
    EXPECT_EQ(dat(sl).dissolving, -1);
    EXPECT_EQ(dat(sl).d_type, c.want_type) << c.type;
    EXPECT_EQ(dat(sl).d_time, c.time);
    EXPECT_EQ(dat(sl).d_tick, c.want_tick) << c.tick;
    // Any nonzero argument is stored as -1, so a back of 2 and an autoadv of 1 both read -1
    // afterwards.
    EXPECT_EQ(dat(sl).d_back, c.back ? -1 : 0);
    EXPECT_EQ(dat(sl).d_auto, c.autoadv ? -1 : 0);
    EXPECT_TRUE(SpriteSliceIsDissolving(sl, false));
    // With true as its second argument the query counts only dissolves that advance by themselves.
    EXPECT_EQ(SpriteSliceIsDissolving(sl, true), c.autoadv != 0);
    CancelSpriteSliceDissolve(sl);
    EXPECT_FALSE(SpriteSliceIsDissolving(sl, false));
    EXPECT_EQ(dat(sl).d_auto, 0);
    // Cancelling clears the dissolve and its automatic advance but leaves the tick where it was.
    EXPECT_EQ(dat(sl).d_tick, c.want_tick);
    DeleteSlice(sl);
  }
  Slice* plain = NewSlice(nullptr);
  DissolveSpriteSlice(plain, 1, 1, 1, 0, 0);
  CancelSpriteSliceDissolve(plain);
  EXPECT_FALSE(SpriteSliceIsDissolving(plain, false));
  EXPECT_FALSE(SpriteSliceIsDissolving(nullptr, false));
  DissolveSpriteSlice(nullptr, 1, 1, 1, 0, 0);
  const std::vector<std::string> texts = sink.texts();
  // Five calls give four messages, because asking whether a slice of another type is dissolving is
  // answered with false and no report.
  ASSERT_EQ(texts.size(), 4u);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the message and leaves the rest open.
  EXPECT_EQ(texts[0].rfind("Attempt to treat slice Special slice", 0), 0u);
  EXPECT_EQ(texts[1].rfind("Attempt to treat slice Special slice", 0), 0u);
  EXPECT_EQ(texts[2], "SpriteSliceIsDissolving null ptr");
  EXPECT_EQ(texts[3], "DissolveSpriteSlice null ptr");
  DeleteSlice(plain);
}

// The steps a dissolve draws, told apart by comparing each drawn page with
// the same sprite drawn by the graphics library at a known step.
class SpriteDissolves : public SpriteSlices {
 protected:
  // Draws the slice a number of times on page 0 and names the step each picture shows by finding
  // the equal one on page 1. Each draw may advance the dissolve, so the calls have side effects
  // and their order matters. The comparison draws at 0, 0 without flips, so the slice must be
  // placed and set likewise.
  std::vector<std::int32_t> steps_drawn(Slice* sl, std::int32_t length, std::int32_t draws) {
    std::vector<std::int32_t> seen;
    for (std::int32_t n = 0; n < draws; n++) {
      frame_clear(page_frame(0));
      DrawSpriteSlice(sl, 0);
      std::int32_t found = -1;  // at no step of the dissolve
      // Runs up to and including the length, which is a step of its own. The first match wins, so
      // the answer means something only if expect_distinct_steps() holds for this sprite, style
      // and length.
      for (std::int32_t step = 0; step <= length && found == -1; step++) {
        frame_clear(page_frame(1));
        frame_draw_with_effects(dat(sl).img.sprite, dat(sl).img.pal, 0, 0, true, page_frame(1), def_drawoptions,
                                length, step, dat(sl).d_type);
        if (gfxtest::rows(page_frame(0)) == gfxtest::rows(page_frame(1))) found = step;
      }
      seen.push_back(found);
    }
    return seen;
  }
  // Each step of the style looks different, or the comparison proves
  // nothing.
  void expect_distinct_steps(Slice* sl, std::int32_t length) {
    std::vector<std::vector<std::string>> pictures;
    for (std::int32_t step = 0; step <= length; step++) {
      frame_clear(page_frame(1));
      frame_draw_with_effects(dat(sl).img.sprite, dat(sl).img.pal, 0, 0, true, page_frame(1), def_drawoptions,
                              length, step, dat(sl).d_type);
      pictures.push_back(gfxtest::rows(page_frame(1)));
      // Compares the newest picture with all earlier ones, not just the one before it. A failed
      // assertion leaves this helper but not the test that called it.
      for (std::size_t k = 0; k + 1 < pictures.size(); k++) ASSERT_NE(pictures[k], pictures.back()) << step;
    }
  }
};

TEST_F(SpriteDissolves, AutoStepsForwardBackwardAndFromTheSize) {
  cache_set(0, 0, 32, 40, 1);
  Slice* sl = sprite(0, 0);
  LoadSpriteSliceImage(sl, false);
  // The image has to be loaded before this, since loading brings the palette with it; later draws
  // use the held image and leave the palette off.
  palette16_unload(&dat(sl).img.pal);  // the indices themselves show
  constexpr std::int32_t kSink = 3;

  DissolveSpriteSlice(sl, kSink, -1, 0, 0, -1);  // (32 + 40) / 10 = 7.2: 7 steps
  expect_distinct_steps(sl, 7);
  // A length of 7 takes eight draws, steps 0 to 7, and the last of them ends the dissolve.
  EXPECT_EQ(steps_drawn(sl, 7, 8), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(SpriteSliceIsDissolving(sl, false));

  DissolveSpriteSlice(sl, kSink, 3, 0, 0, -1);
  EXPECT_EQ(steps_drawn(sl, 3, 3), (std::vector<std::int32_t>{0, 1, 2}));
  // After three draws the last step is still to come, so the dissolve must be on until the next
  // draw has shown step 3.
  EXPECT_TRUE(SpriteSliceIsDissolving(sl, true));
  EXPECT_EQ(steps_drawn(sl, 3, 1), std::vector<std::int32_t>{3});
  EXPECT_FALSE(SpriteSliceIsDissolving(sl, false));
  DissolveSpriteSlice(sl, kSink, 3, 0, -1, -1);
  // Backwards the tick still starts at 0, but the step drawn is the length less the tick: 3 - 0 =
  // 3 first, then down to 0.
  EXPECT_EQ(steps_drawn(sl, 3, 4), (std::vector<std::int32_t>{3, 2, 1, 0}));
  EXPECT_FALSE(SpriteSliceIsDissolving(sl, false));

  // By hand it stays where its owner puts it.
  DissolveSpriteSlice(sl, kSink, 3, 2, 0, 0);
  EXPECT_EQ(steps_drawn(sl, 3, 3), (std::vector<std::int32_t>{2, 2, 2}));
  EXPECT_TRUE(SpriteSliceIsDissolving(sl, false));
  EXPECT_FALSE(SpriteSliceIsDissolving(sl, true));

  // Once ended, or with a length of 0 (which never ends by itself), the
  // sprite is drawn as it is.
  frame_clear(page_frame(1));
  // Page 1 holds the plain sprite for both rounds of the loop, so nothing in the loop may draw
  // there.
  frame_draw_page(dat(sl).img.sprite, nullptr, 0, 0, true, 1);
  for (std::int32_t time : {3, 0}) {
    DissolveSpriteSlice(sl, kSink, time, 3, 0, -1);
    // With a length of 3 the first draw shows the last step and ends the dissolve, and the second
    // shows the plain sprite. The page is cleared before each draw, so only the second picture is
    // compared.
    for (int n = 0; n < 2; n++) {
      frame_clear(page_frame(0));
      DrawSpriteSlice(sl, 0);
    }
    EXPECT_EQ(SpriteSliceIsDissolving(sl, false), time == 0);
    EXPECT_EQ(gfxtest::rows(page_frame(0)), gfxtest::rows(page_frame(1))) << time;
  }
  DeleteSlice(sl);
}

TEST_F(SpriteSlices, DrawsTheCurrentFrameFlipped) {
  cache_set(kWalkabout, 0, 3, 2, 2);
  Slice* sl = sprite(kWalkabout, 0);
  // Leaves an empty border around the 3 x 2 sprite, so a picture drawn one pixel off would show.
  sl->ScreenPos = {1, 1};
  dat(sl).frame = 1;
  dat(sl).pal = 0;
  struct Case {
    std::int32_t flipx, flipy;
    std::vector<std::string> rows;
  };
  // Palette 0 is blank: every colour draws as 0 but the transparent ones
  // are not drawn; drawn opaque instead, the picture shows its indices.
  dat(sl).trans = 0;
  // The rows write colour 0 as a dot and the others as letters from a for 1. Frame 1 is filled
  // with 2, so b, and its corner pixel of 9 is i; where the i lands tells the flips apart.
  for (const Case& c : {Case{0, 0, {".....", ".ibb.", ".bbb.", "....."}},
                        Case{-1, 0, {".....", ".bbi.", ".bbb.", "....."}},
                        Case{0, -1, {".....", ".bbb.", ".ibb.", "....."}}}) {
    dat(sl).flipx = c.flipx;
    dat(sl).flipy = c.flipy;
    Frame* page = page_frame(0);
    frame_clear(page);
    LoadSpriteSliceImage(sl, false);
    // Taken off in each round after the load, so that the indices reach the page unmapped.
    palette16_unload(&dat(sl).img.pal);
    DrawSpriteSlice(sl, 0);
    Frame* view = frame_new_view(page, 0, 0, 5, 4);
    EXPECT_EQ(gfxtest::rows(view), c.rows) << c.flipx << c.flipy;
    frame_unload(&view);
  }
  // The sprite's own frames are never flipped in place.
  EXPECT_EQ(dat(sl).img.sprite[1].image[0], 9);

  // The set has frames 0 and 1, so 2 is just past the end. The draw has to put the number back to
  // 0 and report the one it found.
  dat(sl).frame = 2;
  DrawSpriteSlice(sl, 0);
  EXPECT_EQ(dat(sl).frame, 0);
  EXPECT_EQ(sink.texts().back(), "out of range frame 2 for slice " + SliceDebugPath(sl));
  DeleteSlice(sl);

  Slice* none = sprite(13, 0);
  DrawSpriteSlice(none, 0);
  // A slice without an image is hidden as well as reported.
  EXPECT_EQ(none->Visible, 0);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "null sprite ptr for slice"));
  DeleteSlice(none);
}

TEST_F(SpriteSlices, MissingAssetShowsACrossAndWarnsOnlyWhenAsked) {
  uilook()[3] = 5;
  testkit::TempDir dir;
  std::ofstream(dir.file("junk.png")) << "not an image";
  // Static because the lambda below captures nothing and can still use it.
  static std::string junk;
  junk = dir.file("junk.png");
  asset_files = [](const std::string& asset) { return asset == "faces/junk.png" ? junk : std::string(); };
  Slice* sl = sprite(0, 0);
  // The cross has no image of its own to size from, so it takes the size the slice already has.
  sl->Size = {4, 3};
  SETSPRITETOASSET(sl, "faces/none.png", false);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(dat(sl).spritetype, -1);
  EXPECT_EQ(dat(sl).assetfile, "faces/none.png");
  EXPECT_EQ(dat(sl).paletted, 0);
  EXPECT_EQ(dat(sl).pal, -1);
  ASSERT_NE(dat(sl).img.sprite, nullptr);
  EXPECT_EQ(dat(sl).img.sprite->image, nullptr);  // drawn when the slice is
  EXPECT_EQ(SpriteSliceNumFrames(sl), 1);
  FramePtr page(frame_new(4, 3, 1, true));
  // Gives the frame a page number, which DrawSpriteSlice needs; the number is given back before
  // the frame goes out of scope.
  const std::int32_t at = register_page(page.get());
  DrawSpriteSlice(sl, at);
  // Colour 5, set as interface colour 3 above, is written as e. The untouched pixels stay 0.
  EXPECT_EQ(gfxtest::rows(page.get()), (std::vector<std::string>{"e..e", ".ee.", "e..e"}));
  freepage(at);
  EXPECT_EQ(sl->Size, (XYPair{4, 3}));

  const std::string tail = "\nThe MAVERLIN apparently isn't installed properly. Try reinstalling, or report this error.";
  SETSPRITETOASSET(sl, "faces/none.png", true);
  SETSPRITETOASSET(sl, "faces/junk.png", true);
  SETSPRITETOASSET(sl, "", true);
  std::vector<std::string> popups;
  for (const testkit::Message& msg : sink.messages()) {
    // Keeps only the popups, as the loader may log other things about the unreadable file.
    if (msg.level == ErrorLevel::LogAndPopup) popups.push_back(msg.text);
  }
  // Three calls give two popups: a missing file and an unreadable one are worded differently, and
  // an empty name shows none.
  EXPECT_EQ(popups, (std::vector<std::string>{"Data file missing:\ndata/faces/none.png" + tail,
                                              "Data file corrupt:\ndata/faces/junk.png" + tail}));
  ASSERT_NE(dat(sl).img.sprite, nullptr);

  // With no width there is nothing to draw a cross in, so the slice is left without an image.
  sl->Size = {0, 3};
  SETSPRITETOASSET(sl, "faces/none.png", false);
  EXPECT_EQ(dat(sl).img.sprite, nullptr);
  DeleteSlice(sl);
}

// The cross drawn in part, only where the page shows it, flipped or not,
// has the pixels of the whole cross drawn there.
TEST_F(SpriteSlices, MissingAssetCrossShowsTheWholeCrossesPixels) {
  uilook()[3] = 5;
  std::mt19937 rng(19);
  // Both ends are included.
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  FramePtr page(frame_new(64, 48, 1, true)), want(frame_new(64, 48, 1, true));
  const std::int32_t at = register_page(page.get());
  for (int round = 0; round < 200; round++) {
    Slice* sl = sprite(0, 0);
    // Small crosses are kept whole; large ones are made in part.
    sl->Size = round % 4 ? XYPair{any(1, 90), any(1, 90)} : XYPair{any(1030, 1200), any(1030, 1200)};
    SETSPRITETOASSET(sl, "none.png", false);
    dat(sl).flipx = any(0, 1) ? -1 : 0;
    dat(sl).flipy = any(0, 1) ? -1 : 0;
    dat(sl).trans = any(0, 1) ? -1 : 0;
    const XYPair pos = round % 4 ? XYPair{any(-100, 70), any(-100, 50)} : XYPair{any(-1200, 70), any(-1200, 50)};
    // The left edge can reach 30 while the right edge can be as low as 20, so some clips are empty
    // and both pages must then stay as they were.
    const ClipState clip{page.get(), any(0, 30), any(0, 20), any(20, 63), any(20, 47)};
    // The background is 1 and not 0, so that a pixel of colour 0 drawn opaquely can be told from
    // one left alone.
    frame_clear(page.get(), 1);
    get_cliprect(page.get()) = clip;
    draw_sprite_slice_image(sl, at, pos);

    FramePtr whole(frame_new(sl->Size.x, sl->Size.y, 1, true));
    DRAWLINE(whole.get(), 0, 0, sl->Size.x - 1, sl->Size.y - 1, 5);
    DRAWLINE(whole.get(), sl->Size.x - 1, 0, 0, sl->Size.y - 1, 5);
    // The finished lines are flipped, because a line drawn from swapped ends might round its
    // pixels differently.
    if (dat(sl).flipx) FRAME_FLIP_HORIZ(whole.get());
    if (dat(sl).flipy) FRAME_FLIP_VERT(whole.get());
    frame_clear(want.get(), 1);
    // A clip names its own frame, so the limits are copied one by one and not the whole struct.
    get_cliprect(want.get()) = ClipState{want.get(), clip.left, clip.top, clip.right, clip.bottom};
    frame_draw_default(whole.get(), nullptr, pos.x, pos.y, dat(sl).trans != 0, want.get());
    ASSERT_EQ(gfxtest::rows(page.get()), gfxtest::rows(want.get()))
        << sl->Size.x << "x" << sl->Size.y << " at " << pos.x << "," << pos.y << " round " << round;
    DeleteSlice(sl);
  }
  freepage(at);
}

TEST_F(SpriteSlices, AssetsLoadAs8BitOr32BitAndStretch) {
  if (!testkit::have_tool("convert")) GTEST_SKIP() << "ImageMagick's convert is missing";
  testkit::TempDir dir;
  static std::string file;
  file = dir.file("face.png");
  // 6 x 4 red with a blue top-left pixel, written by an independent tool.
  ASSERT_EQ(testkit::run_tool({"convert", "-size", "6x4", "xc:#ff0000", "-fill", "#0000ff", "-draw", "point 0,0",
                               "PNG24:" + file})
                .status,
            0);
  RGBcolor* m = master();
  // Fills the palette with dark greys up to 127, so that pure red and pure blue have exact matches
  // only at 200 and 201 and the indices expected below are certain.
  for (int i = 0; i < 256; i++) m[i] = RGBcolor{std::uint8_t(i / 2), std::uint8_t(i / 2), std::uint8_t(i / 2), 255};
  m[200] = rgbcolor_from_value(0xFFFF0000);
  m[201] = rgbcolor_from_value(0xFF0000FF);
  asset_files = [](const std::string& asset) { return asset == "face.png" ? file : std::string(); };

  Slice* sl = sprite(0, 0);
  SETSPRITETOASSET(sl, "face.png", true);
  EXPECT_TRUE(sink.empty()) << sink.texts()[0];
  Frame* img = dat(sl).img.sprite;
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(sl->Size, (XYPair{6, 4}));
  EXPECT_EQ(gfxtest::pix(img, 0, 0), 201);
  EXPECT_EQ(gfxtest::pix(img, 5, 3), 200);
  EXPECT_EQ(SpriteSliceNumFrames(sl), 1);

  // 32-bit: transparency, flips and a dissolve are dropped by the update.
  dat(sl).load_asset_as_32bit = -1;
  dat(sl).flipx = -1;
  DissolveSpriteSlice(sl, 1, 5, 0, 0, -1);
  // Setting the fields above changes nothing by itself; the update is what reloads the image as
  // 32-bit and drops the settings it can't use.
  SpriteSliceUpdate(sl);
  img = dat(sl).img.sprite;
  ASSERT_NE(img, nullptr);
  ASSERT_NE(img->surf, nullptr);
  EXPECT_EQ(gfxtest::pix32(img, 0, 0).b, 255);
  EXPECT_EQ(dat(sl).trans, 0);
  EXPECT_EQ(dat(sl).flipx, 0);
  EXPECT_FALSE(SpriteSliceIsDissolving(sl, false));

  // Scaled: stretched once to the slice's size, again when it changes.
  dat(sl).load_asset_as_32bit = 0;
  ScaleSpriteSlice(sl, {12, 8});
  img = dat(sl).img.sprite;
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w, 12);
  EXPECT_EQ(img->h, 8);
  EXPECT_EQ(dat(sl).img.pal, nullptr);
  LoadSpriteSliceImage(sl, false);
  // The same pointer shows that a load at an unchanged size does not stretch again.
  EXPECT_EQ(dat(sl).img.sprite, img);
  sl->Size = {3, 2};
  LoadSpriteSliceImage(sl, false);
  ASSERT_NE(dat(sl).img.sprite, nullptr);
  EXPECT_EQ(dat(sl).img.sprite->w, 3);
  // For a scaled sprite the slice's size decides the image's, the reverse of the sizing above, so
  // the load must leave it alone.
  EXPECT_EQ(sl->Size, (XYPair{3, 2}));
  DeleteSlice(sl);
}

// The built-in lookup: only files inside the asset folder, never a name as
// given.
TEST_F(SpriteSlices, AssetPathsStayInsideTheAssetFolder) {
  reset_sprite_slice_hooks();
  testkit::TempDir program;
  // The program folder is global state, so the old path is kept and put back at the end.
  const std::string old_program = program_dir_path();
  set_program_dir_path(program.path());
  ASSERT_EQ(makedir(program.file("data")), 0);
  ASSERT_EQ(makedir(program.file("data/faces")), 0);
  std::ofstream(program.file("data/faces/a.png")) << "x";
  // This file exists but lies beside the data folder, so an empty answer for it can't come from
  // its being missing.
  std::ofstream(program.file("secret.png")) << "x";
  const auto find = [](const std::string& asset) { return sprite_slice_hooks().find_asset_file(asset, true); };
  EXPECT_EQ(find("faces/a.png"), program.file("data/faces/a.png"));
  EXPECT_EQ(find("faces/b.png"), "");
  // An absolute path to an existing file is looked for under the data folder and so simply isn't
  // found, with no message.
  EXPECT_EQ(find(program.file("secret.png")), "");
  EXPECT_EQ(find(""), "");
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(find("../secret.png"), "");
  // Starts in a real subfolder but climbs two levels, from data/faces to the program folder, so
  // checking only the start of the name would let it through.
  EXPECT_EQ(find("faces/../../secret.png"), "");
  const std::string refusal = "Not a valid asset file: not inside " + program.file("data");
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::LogAndPopup, refusal},
                                                            {ErrorLevel::LogAndPopup, refusal}}));

  // A document naming such an asset loads with the refusal in the log and
  // nothing popping up; the editor's choice of it still shows it.
  sink.clear();
  Slice* saved = NewSliceByType(slSprite, nullptr, 0);
  saved->Size = {6, 4};
  GetSpriteSliceData(saved)->spritetype = -1;
  // Written directly into the record, so the name gets as far as the document before the lookup
  // has a say.
  GetSpriteSliceData(saved)->assetfile = "../secret.png";
  RELOAD::ReloadDocument* doc = RELOAD::CreateDocument();
  RELOAD::ReloadNode* node = RELOAD::CREATENODE(doc, "root");
  RELOAD::SETROOTNODE(doc, node);
  SliceSaveToNode(saved, node);
  Slice* loaded = NewSliceByType(slSprite, nullptr, 0);
  SliceLoadFromNode(loaded, node);
  // The name is kept even though the file is refused, so saving again would not lose it.
  EXPECT_EQ(GetSpriteSliceData(loaded)->assetfile, "../secret.png");
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::LogOnly, refusal}}));
  sink.clear();
  // The same name and the same refusal, but with warnings asked for it goes to a popup.
  SETSPRITETOASSET(loaded, "../secret.png", true);
  EXPECT_TRUE(sink.has(ErrorLevel::LogAndPopup, refusal));
  RELOAD::FreeDocument(doc);
  DeleteSlice(saved);
  DeleteSlice(loaded);
  set_program_dir_path(old_program);
}

// Another type's record is never taken for a sprite's.
TEST_F(SpriteSlices, OtherTypesAreRefused) {
  Slice* text = NewSliceByType(slText, nullptr, 0);
  ChangeTextSlice(text, "abc");
  // If a sprite function wrote to this slice's record, the text would be the first thing damaged,
  // so it is kept for comparison.
  const std::string before = GetTextSliceString(text);
  LoadSpriteSliceImage(text, true);
  LOADASSETSPRITE(text, true);
  SETSPRITETOASSET(text, "x.png", true);
  SetSpriteToFrame(text, nullptr, nullptr, -2);
  draw_sprite_slice_image(text, 0, {0, 0});
  EXPECT_EQ(GetTextSliceString(text), before);
  EXPECT_EQ(text->SliceType, slText);
  // Five calls, one refusal from each.
  EXPECT_EQ(sink.messages().size(), 5u);
  for (const std::string& t : sink.texts()) EXPECT_EQ(t.rfind("Attempt to treat slice Text slice", 0), 0u) << t;
  DeleteSlice(text);
}

TEST_F(SpriteSlices, SetSpriteToFrameTakesOverTheCallersReferences) {
  Slice* sl = sprite(kWalkabout, 2);
  Frame* frames = frame_new(24, 16, 2, true);
  // Hands over the reference, so the test must not release the frames itself. A palette number of
  // -2 with no palette makes the sprite unpaletted.
  SetSpriteToFrame(sl, frames, nullptr, -2);
  EXPECT_EQ(dat(sl).spritetype, -1);
  EXPECT_EQ(dat(sl).paletted, 0);
  EXPECT_EQ(dat(sl).record, -1);
  EXPECT_EQ(dat(sl).pal, -2);
  EXPECT_EQ(dat(sl).loaded, -1);
  EXPECT_EQ(dat(sl).img.sprite, frames);
  // A count still at 1 shows that the slice took the caller's reference and added none of its own.
  EXPECT_EQ(frames->refcount, 1);
  EXPECT_EQ(sl->Size, (XYPair{24, 16}));
  EXPECT_EQ(SpriteSliceNumFrames(sl), 2);
  EXPECT_TRUE(sink.empty());

  Palette16* pal = palette16_new();
  SetSpriteToFrame(sl, frame_new(5, 5), pal, 3);
  EXPECT_EQ(dat(sl).img.pal, pal);
  EXPECT_EQ(pal->refcount, 1);
  EXPECT_EQ(dat(sl).paletted, -1);
  EXPECT_EQ(dat(sl).pal, 3);

  // A palette number of -1 is refused with a report, and the slice falls back to palette 0, loaded
  // for it.
  SetSpriteToFrame(sl, frame_new(24, 16), nullptr, -1);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "SetSpriteToFrame: a default palette can't be used"));
  EXPECT_EQ(dat(sl).pal, 0);
  EXPECT_EQ(dat(sl).paletted, -1);
  EXPECT_NE(dat(sl).img.pal, nullptr);

  // Without a frame the slice counts as not loaded, unlike after the calls above.
  SetSpriteToFrame(sl, nullptr, nullptr, -2);
  EXPECT_EQ(dat(sl).loaded, 0);
  SetSpriteToFrame(nullptr, nullptr, nullptr, -2);
  EXPECT_EQ(sink.texts().back(), "SetSpriteToFrame null ptr");
  DeleteSlice(sl);
}

}  // namespace
