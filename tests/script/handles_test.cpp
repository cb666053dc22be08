// Script handles and the shared validators.
#include "script/handles.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/input_fixture.h"
#include "script/interpreter.h"
#include "script/run_test_util.h"
#include "script/waitrows.h"
#include "slices/slice.h"
#include "slices/slice_persist.h"
#include "slices/slice_types.h"
#include "storage/reload.h"

namespace {

using scripttest::RunScope;

// Owns the parentless slices a test makes and deletes them at the end. The handle hooks are
// installed first, before a slice can exist.
struct HandleScope : RunScope {
  HandleScope() { install_handle_hooks(); }
  // Runs before the destructor of RunScope, so the slices are gone while the script state is still
  // up.
  ~HandleScope() {
    for (Slice* sl : made) DeleteSlice(sl);
    reset_slices_state();
  }
  // Sets the type and nothing else: the slice has no data of that type. Tests that need the data
  // use typed instead.
  Slice* slice(std::int32_t type = slContainer) {
    Slice* sl = NewSlice(nullptr);
    sl->SliceType = type;
    made.push_back(sl);
    return sl;
  }
  std::int32_t handle(std::int32_t type = slContainer) { return create_plotslice_handle(slice(type)); }
  // A slice of the type with its default data, as the slice types make it
  // (a container has none).
  Slice* typed(std::int32_t type) {
    if (type == slContainer) return slice(type);
    Slice* sl = NewTypedSlice(type, nullptr);
    made.push_back(sl);
    return sl;
  }
  // Finds the slice by its handle; an unknown handle does nothing. The loop binds to the vector's
  // own pointers and skips null ones. A copy would leave the address of a deleted slice in made,
  // to be read again by the next drop.
  void drop(std::int32_t h) {
    for (Slice*& sl : made)
      if (sl && sl->TableSlot == h) {
        DeleteSlice(sl);
        return;
      }
  }
  std::vector<Slice*> made;
};

// The table grows only when a handle no longer fits, by half its size plus 32. Handle 65 takes it
// from 64 to 64 + 32 + 32 = 128, handle 129 to 128 + 64 + 32 = 224, and handle 225 to 224 + 112 +
// 32 = 368. Growth must keep the entries, which the last loop checks for each slice made.
TEST(PlotSlices, TheTableGrowsByHalfAndThirtyTwo) {
  HandleScope s;
  EXPECT_EQ(plotslices_size(), 64);
  for (int i = 1; i <= 64; ++i) ASSERT_EQ(s.handle(), i);
  EXPECT_EQ(plotslices_size(), 64);
  EXPECT_EQ(s.handle(), 65);
  EXPECT_EQ(plotslices_size(), 128);
  while (plotslices_highest() < 128) s.handle();
  EXPECT_EQ(s.handle(), 129);
  EXPECT_EQ(plotslices_size(), 224);
  while (plotslices_highest() < 224) s.handle();
  s.handle();
  EXPECT_EQ(plotslices_size(), 368);
  // Every entry holds the slice whose TableSlot names it.
  for (Slice* sl : s.made) EXPECT_EQ(plotslice_at(sl->TableSlot), sl);
}

// New handles are taken from a cursor that moves forward, so 50 is given out although 10 is free.
// This keeps a stale handle in a script from soon naming a different slice. Each cycle then takes
// a handle and frees it, until the number of frees sends the search back to the low entries.
TEST(PlotSlices, AFreedHandleBehindTheCursorReturnsOnlyAfterMoreThan5000Frees) {
  HandleScope s;
  for (int i = 1; i <= 49; ++i) s.handle();
  s.drop(10);
  EXPECT_EQ(plotslice_at(10), nullptr);
  EXPECT_EQ(s.handle(), 50);
  int cycle_that_got_10 = 0;
  // Stops at the first cycle that gets 10. The limit, one past the expected 5001, keeps the loop
  // finite if 10 never returns.
  for (int cycle = 1; cycle <= 5002 && !cycle_that_got_10; ++cycle) {
    const std::int32_t h = s.handle();
    if (h == 10) cycle_that_got_10 = cycle;
    else s.drop(h);
  }
  // The freed 10 counts as the first of the frees.
  EXPECT_EQ(cycle_that_got_10, 5001);
}

// Handles 0 and 3 were never given out and are called invalid, while 2 was used and freed and gets
// the message about deletion. The second argument is the error level of the report.
TEST(PlotSlices, InvalidAgainstDeletedHandles) {
  HandleScope s;
  s.handle();
  const std::int32_t h = s.handle();
  s.drop(h);
  EXPECT_FALSE(valid_plotslice(0, 5));
  EXPECT_FALSE(valid_plotslice(3, 5));
  EXPECT_FALSE(valid_plotslice(h, 5));
  EXPECT_TRUE(valid_plotslice(1, 5));
  // Level 0 asks for the answer without a report, which is why the total at the end is 3 and not
  // 4.
  EXPECT_FALSE(valid_plotslice(-7, 0));
  EXPECT_EQ(s.reported(5, "(no command): invalid slice handle 0"), 1) << scripttest::all_texts(s.sink);
  EXPECT_EQ(s.reported(5, "(no command): invalid slice handle 3"), 1);
  EXPECT_EQ(s.reported(5, "(no command): slice handle 2 has already been deleted"), 1);
  EXPECT_EQ(s.scripterr_count(), 3);
}

TEST(PlotSlices, SetHandleGrowsPastTheHandleAndReportsAnOccupiedEntry) {
  HandleScope s;
  Slice* a = s.slice();
  set_plotslice_handle(a, 100);
  // The new size is worked out from the requested handle and not from the old size: 100 + 50 + 32
  // = 182.
  EXPECT_EQ(plotslices_size(), 182);
  EXPECT_EQ(plotslices_highest(), 100);
  EXPECT_EQ(a->TableSlot, 100);
  Slice* b = s.slice();
  // Taking an occupied entry is reported but still carried out: the newcomer gets the place.
  set_plotslice_handle(b, 100);
  EXPECT_EQ(plotslice_at(100), b);
  EXPECT_EQ(gdtest::count_containing(s.sink, "set_plotslice_handle: non-empty plotslices(100)"), 1);
  // A slice that has a handle is refused a second one.
  EXPECT_EQ(create_plotslice_handle(b), 0);
  EXPECT_EQ(s.reported(8, "references plotslices(100) which has"), 1);
  // Returns the handle the slice already has, where create_plotslice_handle would refuse. A null
  // slice gives 0, the value that stands for no handle.
  EXPECT_EQ(slice_handle_for_result(b), 100);
  EXPECT_EQ(slice_handle_for_result(nullptr), 0);
}

// The rule kept here is that the table and TableSlot agree in both directions, whichever way a
// handle is forced onto a slice. Both ways of breaking it are tried: moving a slice to a new entry
// and pushing another out of its own.
TEST(PlotSlices, ASavedHandleLeavesEverySliceInOneEntry) {
  HandleScope s;
  // Moved: a slice that had handle 1 is put at 7; its old entry must not
  // outlive it.
  Slice* moved = s.slice();
  ASSERT_EQ(create_plotslice_handle(moved), 1);
  set_plotslice_handle(moved, 7);
  EXPECT_EQ(plotslice_at(1), nullptr);
  EXPECT_EQ(plotslice_at(7), moved);
  // Displaced: the slice that held 7 loses it and gets a handle of its own
  // when asked.
  Slice* loaded = s.slice();
  set_plotslice_handle(loaded, 7);
  // A slice pushed out must forget its number. Were it still 7, drop(7) below would find moved
  // first, as it comes earlier in made, and delete the wrong slice.
  EXPECT_EQ(moved->TableSlot, 0);
  const std::int32_t again = slice_handle_for_result(moved);
  EXPECT_NE(again, 7);
  EXPECT_EQ(plotslice_at(again), moved);
  s.drop(7);
  EXPECT_EQ(plotslice_at(7), nullptr);
  s.drop(again);
  EXPECT_EQ(plotslice_at(again), nullptr);
  // Deleting either slice must find its own pointer in its entry, so no mismatch may have been
  // logged by the drops.
  EXPECT_EQ(gdtest::count_containing(s.sink, "TableSlot mismatch"), 0) << scripttest::all_texts(s.sink);
}

// Pairs a validator with the slice type it accepts and the end of the message it gives for any
// other type.
struct TypeCase {
  bool (*check)(std::int32_t);
  std::int32_t type;
  const char* refusal;
};

TEST(PlotSlices, TypedValidatorsNameTheTypeTheyWanted) {
  const TypeCase cases[] = {
      {valid_plotsprite, slSprite, " is not a sprite"}, {valid_plotrect, slRectangle, " is not a rect"},
      {valid_plotellipse, slEllipse, " is not an ellipse"}, {valid_plotgrid, slGrid, " is not a grid"},
      {valid_plotline, slLine, " is not a line"},         {valid_plotscroll, slScroll, " is not a scroll"},
      {valid_plotselect, slSelect, " is not a select"},   {valid_plotpanel, slPanel, " is not a panel"},
      {valid_plottextslice, slText, " is not text"},
  };
  for (const TypeCase& c : cases) {
    // A fresh scope for each case restarts the handles at 1, the number the expected messages
    // contain, and empties the report list.
    HandleScope s;
    // A rectangle serves as the wrong type, except for the rectangle validator itself, which gets
    // an ellipse.
    const std::int32_t other = s.handle(c.type == slRectangle ? slEllipse : slRectangle);
    EXPECT_FALSE(c.check(other));
    EXPECT_EQ(s.reported(5, "slice handle 1" + std::string(c.refusal)), 1) << c.refusal;
    // The right type without its data is an engine bug for the two types
    // whose data the validators read; the others pass.
    const std::int32_t right = s.handle(c.type);
    const bool needs_data = c.type == slSprite || c.type == slText;
    EXPECT_EQ(c.check(right), !needs_data) << c.refusal;
    EXPECT_EQ(s.reported(8, "null"), needs_data ? 1 : 0) << c.refusal;
  }
}

struct ResizeCase {
  std::int32_t type, fill, fill_mode, cover;
  // A Text slice's wrap or a Sprite slice's scaling.
  std::int32_t wrap_or_scaled;
  // True when the command would leave that dimension as it is. A refusal can depend on which of
  // the two changes.
  bool width_kept, height_kept;
  bool allowed;
  int level;
  const char* reason;
};

// Type refusals come at level 5, refusals over filling or covering at level 2. Text needs wrap and
// a sprite needs scaling, while a map is refused even if neither dimension changes.
TEST(PlotSlices, ResizeRefusals) {
  // With Fill on, mode 1 locks only the width, mode 2 only the height and mode 0 both. So mode 1
  // with the width kept and the height changed is allowed, while the same change in mode 2 is
  // refused. CoverChildren works the same way, 1 locking the width and 2 the height.
  const ResizeCase cases[] = {
      {slText, 0, 0, 0, 0, true, true, false, 5, "Text slice handle 1 cannot be resized, unless wrap is enabled"},
      {slMap, 0, 0, 0, 0, false, false, false, 5, "Map slice handle 1 cannot be resized, due to its type"},
      {slContainer, -1, 1, 0, 0, false, true, false, 2, "Container slice handle 1 cannot be resized while Filling Parent"},
      {slContainer, -1, 1, 0, 0, true, false, true, 0, ""},
      {slContainer, -1, 2, 0, 0, true, false, false, 2, " while Filling Parent"},
      {slContainer, -1, 0, 0, 0, true, false, false, 2, " while Filling Parent"},
      {slContainer, -1, 0, 0, 0, true, true, true, 0, ""},
      {slRectangle, 0, 0, 1, 0, false, true, false, 2, " while Covering Children"},
      {slRectangle, 0, 0, 2, 0, false, true, true, 0, ""},
      {slRectangle, 0, 0, 2, 0, true, false, false, 2, " while Covering Children"},
      {slText, 0, 0, 0, 1, false, false, true, 0, ""},
      {slSprite, 0, 0, 0, 0, false, true, false, 5, "Sprite slice handle 1 cannot be resized, due to its type"},
      {slSprite, 0, 0, 0, 1, false, false, true, 0, ""},
      {slMap, 0, 0, 0, 1, true, true, false, 5, "Map slice handle 1 cannot be resized, due to its type"},
  };
  for (const ResizeCase& c : cases) {
    HandleScope s;
    // Must be typed and not slice, since wrap and scaled live in the type's own data, which the
    // next lines write.
    Slice* sl = s.typed(c.type);
    if (c.type == slText) GetTextSliceData(sl)->wrap = c.wrap_or_scaled;
    if (c.type == slSprite) GetSpriteSliceData(sl)->scaled = c.wrap_or_scaled;
    sl->Fill = c.fill;
    sl->FillMode = c.fill_mode;
    sl->CoverChildren = c.cover;
    const std::int32_t h = create_plotslice_handle(sl);
    // Despite the name, true means that the resize may go ahead and false that it was refused and
    // reported.
    EXPECT_EQ(slice_resize_refusal(h, c.width_kept, c.height_kept), c.allowed) << c.reason;
    if (c.allowed) EXPECT_EQ(s.scripterr_count(), 0);
    else EXPECT_EQ(s.reported(c.level, c.reason), 1) << c.reason << "\n" << scripttest::all_texts(s.sink);
  }
}

// The pointer returned must be the options inside the slice's own data. With a copy, a change made
// by a command would never show.
TEST(PlotSlices, DrawOptionsOnlyForSpriteAndMapLayers) {
  HandleScope s;
  Slice* sprite = s.typed(slSprite);
  Slice* map = s.typed(slMap);
  DrawOptions* sprite_opts = GET_SLICE_DRAWOPTS(sprite, true);
  DrawOptions* map_opts = GET_SLICE_DRAWOPTS(map, true);
  ASSERT_NE(sprite_opts, nullptr);
  ASSERT_NE(map_opts, nullptr);
  // A command's change must reach what the slice is drawn with.
  sprite_opts->opacity = 0.25f;
  EXPECT_EQ(GetSpriteSliceData(sprite)->drawopts.opacity, 0.25f);
  map_opts->with_blending = true;
  EXPECT_TRUE(GetMapSliceData(map)->drawopts.with_blending);
  // The false flag makes the refusal silent, as the zero count after it confirms; the same call
  // with true is reported.
  EXPECT_EQ(GET_SLICE_DRAWOPTS(s.typed(slGrid), false), nullptr);
  EXPECT_EQ(s.scripterr_count(), 0);
  EXPECT_EQ(GET_SLICE_DRAWOPTS(s.typed(slGrid), true), nullptr);
  EXPECT_EQ(GET_SLICE_DRAWOPTS(s.typed(slText), true), nullptr);
  EXPECT_EQ(s.reported(5, "(no command): Grid slices don't have blending settings. This command can only be used "
                          "on Sprite or Map layer slices"),
            1);
  EXPECT_EQ(s.reported(5, "(no command): Text slices don't have blending settings."), 1);
  EXPECT_EQ(GET_SLICE_DRAWOPTS(nullptr, true), nullptr);
  EXPECT_EQ(gdtest::count_containing(s.sink, "GET_SLICE_DRAWOPTS: null ptr"), 1);
}

// The child is deleted by way of its parent and not directly, and its entry must be emptied all
// the same. Otherwise a script could reach freed memory through the old handle.
TEST(PlotSlices, DeletingASliceEmptiesItsEntry) {
  HandleScope s;
  Slice* parent = s.slice();
  // Not added to made, because the parent owns it; listing it there would have the scope delete it
  // a second time.
  Slice* child = NewSlice(parent);
  const std::int32_t h = create_plotslice_handle(child);
  DeleteSliceChildren(parent);
  EXPECT_EQ(plotslice_at(h), nullptr);
  EXPECT_FALSE(valid_plotslice(h, 0));
}

// The handle travels with the saved tree: the child saved with 40 is loaded as a new slice that
// answers to 40 again, so a number kept by a script still finds it.
TEST(PlotSlices, ASavedHandleComesBackIntoTheTableWhenATreeIsLoaded) {
  HandleScope s;
  Slice* saved = s.slice();
  Slice* child = NewSlice(saved);
  set_plotslice_handle(child, 40);
  RELOAD::DocPtr doc(RELOAD::CreateDocument());
  RELOAD::ReloadNode* root = RELOAD::CREATENODE(doc.get(), "root");
  RELOAD::SETROOTNODE(doc.get(), root);
  SliceSaveToNode(saved, root, true);
  // Frees entry 40 before the load. With the old child still there, the loaded one would run into
  // an occupied entry.
  DeleteSlice(child);
  ASSERT_EQ(plotslice_at(40), nullptr);

  Slice* loaded = s.slice();
  SliceLoadFromNode(loaded, root, true);
  ASSERT_NE(loaded->FirstChild, nullptr);
  EXPECT_EQ(plotslice_at(40), loaded->FirstChild);
  EXPECT_EQ(loaded->FirstChild->TableSlot, 40);
}

// A row result of -1 means keep waiting and 0 means over. A wait on a deleted slice can never be
// met by movement, so it ends at once, with one level 2 report for each of the two calls. Row 508
// goes on while the slice has a velocity or TargTicks left.
TEST(WaitRows, ADeletedSliceEndsBothSliceWaitsAtOnce) {
  HandleScope s;
  const std::int32_t gone = s.handle();
  Slice* moving = s.slice();
  const std::int32_t h = create_plotslice_handle(moving);
  s.drop(gone);
  EXPECT_EQ(slice_wait_row(508, gone), 0);
  EXPECT_EQ(slice_wait_row(575, gone), 0);
  EXPECT_EQ(s.reported(2, "slice handle 1 has already been deleted"), 2) << scripttest::all_texts(s.sink);
  moving->VelY = -1;
  EXPECT_EQ(slice_wait_row(508, h), -1);
  moving->VelY = 0;
  moving->TargTicks = 3;
  EXPECT_EQ(slice_wait_row(508, h), -1);
  moving->TargTicks = 0;
  EXPECT_EQ(slice_wait_row(508, h), 0);
  EXPECT_EQ(slice_wait_row(575, h), 0);
  KeyWaitHooks k;
  // Row 575 takes its answer from this hook. The same idle slice ended the wait one line earlier
  // and now holds it.
  k.sprite_dissolving = [](Slice*) { return true; };
  set_key_wait_hooks(k);
  EXPECT_EQ(slice_wait_row(575, h), -1);
}

// Save slots run from 1 to 1000 with both ends included. For string ids, -1 and 100 are refused
// and 99 is accepted.
TEST(Validators, SaveSlotsAndStringIds) {
  RunScope s;
  EXPECT_FALSE(valid_save_slot(0));
  EXPECT_FALSE(valid_save_slot(1001));
  EXPECT_TRUE(valid_save_slot(1));
  EXPECT_TRUE(valid_save_slot(1000));
  // Outside a script the range checks report as the game's own messages.
  EXPECT_EQ(gdtest::count_containing(s.sink, "invalid save slot 0"), 1) << scripttest::all_texts(s.sink);
  EXPECT_EQ(gdtest::count_containing(s.sink, "invalid save slot 1001"), 1);
  EXPECT_FALSE(valid_string_id(100, 3));
  EXPECT_FALSE(valid_string_id(-1, 0));
  EXPECT_TRUE(valid_string_id(99, 4));
  // Two ids were refused but only one is reported, since the call for -1 passed level 0.
  EXPECT_EQ(gdtest::count_containing(s.sink, "invalid string ID"), 1);
}

// Clears the script state on both sides of a test, inside the lifetime of the input fixture: after
// its setup and before its teardown.
class Keyval : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    reset_script_state();
  }
  void TearDown() override {
    reset_script_state();
    InputTest::TearDown();
  }
};

// Both ends are tried: 164 lies above the accepted codes and -10 below them. The result is 0, the
// same as for a key that is not pressed, so only the report tells them apart.
TEST_F(Keyval, OutOfRangeIsReportedAtLevel4) {
  EXPECT_EQ(check_keyval_arg(164, 0), 0);
  EXPECT_EQ(check_keyval_arg(-10, 0), 0);
  EXPECT_EQ(gdtest::count_containing(sink, "Scripterr(4): : (no command): invalid scancode keyval(164)"), 1)
      << scripttest::all_texts(sink);
}

// 28 is Enter and 103 the keypad's Enter. A pressed key shows only after a tick, but the bitsets
// are read at the call itself, so switching one changes the answer without another tick.
TEST_F(Keyval, EnterAlsoReadsTheKeypadEnterAndTheUseControlUnlessTheBitsetsSayNo) {
  press(103);
  tick();
  EXPECT_NE(check_keyval_arg(28, 0) & 1, 0);
  scripttest::set_general_bitset(24, true);
  EXPECT_EQ(check_keyval_arg(28, 0), 0);
  release(103);
  // Space is a use key: Enter reads the use control while bitset 47 is
  // clear.
  press(57);
  tick();
  EXPECT_NE(check_keyval_arg(28, 0) & 1, 0);
  scripttest::set_general_bitset(47, true);
  EXPECT_EQ(check_keyval_arg(28, 0), 0);
  scripttest::set_general_bitset(47, false);
  release(57);
  press(1);
  tick();
  // Esc is the menu control: -7 sees it, and 1 sees -7 only while bitset
  // 47 is clear (held Esc itself is read anyway).
  EXPECT_NE(check_keyval_arg(-7, 0) & 1, 0);
  scripttest::set_general_bitset(47, true);
  release(1);
  tick();
  EXPECT_EQ(check_keyval_arg(1, 0), 0);
}

// In a key wait -1 has two meanings: as the argument it stands for any key, as the result it means
// still waiting. Any key ends with the code of the key, here 30, so the script learns which it
// was. A wait for a named key ends with 0.
TEST_F(Keyval, AnyKeyWaitEndsWithTheKeysCodeAndAKeyWaitWithZero) {
  tick();
  EXPECT_EQ(key_wait_row(9, -1), -1);
  tap(30);
  tick();
  EXPECT_EQ(key_wait_row(9, -1), 30);
  EXPECT_EQ(key_wait_row(244, 31), -1);
  tap(31);
  tick();
  EXPECT_EQ(key_wait_row(244, 31), 0);
  // Alt ends the cancel and menu controls' waits, and is a key of its own.
  tap(56);
  tick();
  EXPECT_EQ(key_wait_row(9, -9), 0);
  EXPECT_EQ(key_wait_row(9, -5), -1);
}

// The hook reports the same button throughout and only the switch changes. Clicks then count for
// -9, -7 and -1, but not for -6.
TEST_F(Keyval, MouseClicksCountOnlyWhileTheGameSaysSo) {
  KeyvalMouseHooks h;
  // Static, so that the lambda can read it without a capture. It outlives the test, hence the
  // reset at the end.
  static bool on = false;
  h.click_keys = [] { return on; };
  h.mouse_buttons = [](std::int32_t& clicked, std::int32_t& held) {
    clicked = 2;
    held = 2;
  };
  set_keyval_mouse_hooks(h);
  EXPECT_EQ(check_keyval_arg(-9, 0), 0);
  on = true;
  EXPECT_EQ(check_keyval_arg(-9, 0), 7);
  EXPECT_EQ(check_keyval_arg(-7, 0), 7);
  EXPECT_EQ(check_keyval_arg(-1, 0), 7);
  EXPECT_EQ(check_keyval_arg(-6, 0), 0);
  on = false;
}

TEST_F(Keyval, AnAnyKeyWaitEndsOnAClickOnlyWhileClicksCountAsKeys) {
  KeyvalMouseHooks h;
  static bool on = false;
  h.click_keys = [] { return on; };
  set_keyval_mouse_hooks(h);
  // A click of the left button, after a tick that sees the window focused:
  // down in one tick, released in the next.
  tick();
  fakeinput::dev.clicks = 1;
  tick();
  tick();
  EXPECT_EQ(key_wait_row(9, -1), -1);
  // No tick lies between the two checks: the click was already recorded, and the switch alone
  // decides whether the wait may see it. It then ends with 180, the code it gives for this click.
  on = true;
  EXPECT_EQ(key_wait_row(9, -1), 180);
  on = false;
}

}  // namespace
