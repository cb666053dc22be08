/*
 * Checks the routines that alter slices after creation: which arguments leave a field alone, which
 * ones write it, and what a wrong type or a null slice causes. Two tables drive the parameterised
 * tests, where a slice is made, scrambled to unusual values, passed to one change call and then
 * inspected. Separate tests cover box styles, map size, sprite images, resizing rules, text search
 * and selection stepping. The fixtures share a global slice state that is reset around each test,
 * and a message sink that catches what the routines log, so the tests can assert silence as well
 * as exact messages.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "graphics/draw/frame.h"
#include "graphics/draw/uicolors.h"
#include "graphics/gfx_test_util.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritetypes.h"
#include "graphics/tiles/tilemap.h"
#include "kit/message_sink.h"
#include "slices/slice_sprite.h"
#include "slices/slice_types.h"

namespace {

// Global slice state is reset on both sides of a test, so neither leftovers from before nor
// changes made here can leak. The two scopes are members and therefore outlive TearDown, which
// means that messages logged during clean-up still find the sink in place.
class SliceChange : public ::testing::Test {
 protected:
  void SetUp() override { reset_slices_state(); }
  void TearDown() override { reset_slices_state(); }
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
};

// Every field of the records that have no comparison of their own.
auto fields(const SpriteSliceData& d) {
  // The tuple is deduced from the arguments and holds copies, so two records can be compared with
  // one ==. A field added to the record must be added here too, or a stray write to it goes
  // unnoticed.
  return std::tuple(d.spritetype, d.assetfile, d.load_asset_as_32bit, d.record, d.frame, d.paletted, d.pal, d.trans,
                    d.loaded, d.img.sprite, d.img.pal, d.flipx, d.flipy, d.scaled, d.rotate, d.zoom, d.rz_smooth,
                    d.drawopts.with_blending, d.drawopts.blend_mode, d.drawopts.opacity, d.dissolving, d.d_time,
                    d.d_tick, d.d_type, d.d_back, d.d_auto);
}
auto fields(const MapSliceData& d) {
  return std::tuple(d.transparent, d.overlay, d.tileset, d.tiles, d.pass, d.drawopts.with_blending,
                    d.drawopts.blend_mode, d.drawopts.opacity);
}
// Fallback for records that do have their own ==. Overload resolution prefers the two plain
// functions above for sprites and maps, so only the other types end up here.
template <typename Data>
const Data& fields(const Data& d) {
  return d;
}

// A record of type whose fields all differ from their defaults, so that a
// change routine writing any of them shows.
void scramble(Slice* sl) {
  // The brace lists below fill fields in the order the records declare them. Reordering a record's
  // fields therefore silently changes what these lists mean, and the numbers expected in the
  // tables further down depend on them.
  switch (sl->SliceType) {
    case slRectangle: *GetRectangleSliceData(sl) = {3, 1, 2, 20, -1, 2, 4, -1, -1, -1, 6}; break;
    case slEllipse: ChangeEllipseSlice(sl, 5, 6); break;
    case slGrid: *GetGridSliceData(sl) = {0, 3, 4}; break;
    case slScroll: *GetScrollSliceData(sl) = {2, 3}; break;
    case slSelect: *GetSelectSliceData(sl) = {2, 1}; break;
    case slPanel: *GetPanelSliceData(sl) = {0, 0, 7, 0.25, 3}; break;
    case slMap: {
      MapSliceData& d = *GetMapSliceData(sl);
      d.transparent = 0;
      d.overlay = 2;
      // The marker is compared by address only. Tests put both pointers back to null before
      // deleting the slice, so disposal never meets this placeholder.
      d.tiles = d.pass = map_slice_tiles_unchanged();  // any pointer will do
      break;
    }
    case slText: {
      TextSliceData& d = *GetTextSliceData(sl);
      d = {3, 4, 0, "some text", "", -1, 0, 0, 1, 0, 0, 0, -1, 0};
      // Settles the slice for its new text before a test notes the size. Otherwise a size update
      // made by the change routine would look like a change caused by its arguments.
      UpdateTextSlice(sl);
      break;
    }
    case slSprite: {
      SpriteSliceData& d = *GetSpriteSliceData(sl);
      d.spritetype = 4;
      d.record = 2;
      d.pal = 3;
      d.frame = 1;
      d.flipy = -1;
      d.trans = 0;
      // Claims a loaded image although no picture is set here. A call that changes nothing must
      // leave this mark standing.
      d.loaded = -1;
      break;
    }
    default: break;
  }
}

// One call that must have no effect. The name becomes part of the test's name, so it has to be
// unique in the table and made of letters, digits or underscores.
struct NoChangeCase {
  const char* name;
  std::int32_t type;
  void (*change)(Slice*);
};

// Each argument is a value that its routine must ignore, and the limits differ by parameter. For
// rectangles a border of -3 or lower keeps the old one, while -2 is a real border. Grid rows and
// columns below 1 are ignored, so 0 and -4 leave the scrambled 3 and 4. Map overlay is ignored on
// both sides, at -1 and at 3. Colours use exactly -999.
const NoChangeCase kNoChangeCases[] = {
    {"Rectangle", slRectangle, [](Slice* s) { ChangeRectangleSlice(s, -2, -999, -999, -3, -1, 0, -3); }},
    {"RectangleFarBelow", slRectangle, [](Slice* s) { ChangeRectangleSlice(s, -50, -999, -999, -9, -1, -5, -7); }},
    {"Ellipse", slEllipse, [](Slice* s) { ChangeEllipseSlice(s, -999, -999); }},
    {"Grid", slGrid, [](Slice* s) { ChangeGridSlice(s, 0, -4, -2); }},
    {"Scroll", slScroll, [](Slice* s) { ChangeScrollSlice(s, -1, -9); }},
    {"Select", slSelect, [](Slice* s) { ChangeSelectSlice(s, -2, -9); }},
    {"Panel", slPanel, [](Slice* s) { ChangePanelSlice(s, -2, -1, -1, -1.0, -1); }},
    {"Map", slMap, [](Slice* s) { ChangeMapSlice(s, map_slice_tiles_unchanged(), nullptr, -2, 3); }},
    {"MapOverlayBelow", slMap, [](Slice* s) { ChangeMapSlice(s, map_slice_tiles_unchanged(), nullptr, -5, -1); }},
    {"Text", slText, [](Slice* s) { ChangeTextSlice(s, "\x01\xff", -999, -2, -2, -999); }},
    {"Sprite", slSprite, [](Slice* s) { ChangeSpriteSlice(s, -2, -1, -2, -1, -2, -2, -2); }},
    {"Defaults", slSprite, [](Slice* s) { ChangeSpriteSlice(s); }},
};

// Each table row runs as a test of its own with a newly built fixture, so one row cannot disturb
// the next.
class NoChange : public SliceChange, public ::testing::WithParamInterface<NoChangeCase> {};

// Data must be the record type that belongs to the slice's type: the record is reached by a cast
// from an untyped pointer, which nothing checks.
template <typename Data>
void expect_unchanged(Slice* sl, void (*change)(Slice*)) {
  // This has to be a copy, because the change routine writes into the very record that the pointer
  // leads to.
  const Data before = *static_cast<Data*>(sl->SliceData);
  const XYPair size = sl->Size;
  change(sl);
  EXPECT_EQ(fields(*static_cast<Data*>(sl->SliceData)), fields(before));
  EXPECT_EQ(sl->Size, size);
}

TEST_P(NoChange, LeavesTheRecordAsItWas) {
  const NoChangeCase& c = GetParam();
  Slice* sl = NewSliceByType(c.type, nullptr, 0);
  scramble(sl);
  // A template argument must be known at compile time, so the run-time type is translated here. A
  // table row with a type not listed fails in the default branch instead of passing unchecked.
  switch (c.type) {
    case slRectangle: expect_unchanged<RectangleSliceData>(sl, c.change); break;
    case slEllipse: expect_unchanged<EllipseSliceData>(sl, c.change); break;
    case slGrid: expect_unchanged<GridSliceData>(sl, c.change); break;
    case slScroll: expect_unchanged<ScrollSliceData>(sl, c.change); break;
    case slSelect: expect_unchanged<SelectSliceData>(sl, c.change); break;
    case slPanel: expect_unchanged<PanelSliceData>(sl, c.change); break;
    case slMap: expect_unchanged<MapSliceData>(sl, c.change); break;
    case slText: expect_unchanged<TextSliceData>(sl, c.change); break;
    case slSprite: expect_unchanged<SpriteSliceData>(sl, c.change); break;
    default: FAIL();
  }
  // Values that mean "unchanged" are legitimate input and must not be reported as errors.
  EXPECT_TRUE(sink_.empty());
  // Removes the placeholder pointers from scramble before disposal.
  if (c.type == slMap) GetMapSliceData(sl)->tiles = GetMapSliceData(sl)->pass = nullptr;
  DeleteSlice(sl);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoChange, ::testing::ValuesIn(kNoChangeCases),
                         [](const ::testing::TestParamInfo<NoChangeCase>& p) { return std::string(p.param.name); });

// The values just past the "unchanged" ones do change their field, and
// booleans are stored as -1 or 0.
struct ChangeCase {
  const char* name;
  std::int32_t type;
  // Runs on a scrambled slice, so check can also show that neighbours survived. In
  // PanelPrimaryOneOnly the record starts as {0, 0, 7, 0.25, 3}, and a primary of 5 turns it into
  // {0, 1, 7, 0.25, 3}: the field is stored as 1 and the other four stay.
  void (*change)(Slice*);
  std::function<bool(Slice*)> check;
};

// Many rows sit right beside a limit of the table above: colour -998 is stored although -999 is
// ignored, and a panel percent of -0.999 is stored although -1.0 is not. Flags are normalised, so
// a grid show of 7 and a panel vertical of 3 both end up as -1. When a rectangle call gives both a
// border and a raw box border, as with 0 and 4, the plain border wins and the raw flag goes off.
const std::vector<ChangeCase> kChangeCases = {
    {"RectBorderNone", slRectangle, [](Slice* s) { ChangeRectangleSlice(s, -2, -999, -999, -2); },
     [](Slice* s) { return GetRectangleSliceData(s)->border == -2 && !GetRectangleSliceData(s)->use_raw_box_border; }},
    {"RectRawBorderMinusOneIsAPlainLine", slRectangle,
     [](Slice* s) { ChangeRectangleSlice(s, -2, -999, -999, -3, -1, 0, -1); },
     [](Slice* s) { return GetRectangleSliceData(s)->border == -1 && !GetRectangleSliceData(s)->use_raw_box_border; }},
    {"RectRawBorderSpriteSet", slRectangle, [](Slice* s) { ChangeRectangleSlice(s, -2, -999, -999, -3, -1, 0, 4); },
     [](Slice* s) {
       // A raw box border of 4 is kept as its number plus a flag of -1. The row above passes -1
       // instead, which turns into the plain border -1 with the flag cleared.
       const RectangleSliceData& d = *GetRectangleSliceData(s);
       return d.use_raw_box_border == -1 && d.raw_box_border == 4 && d.style == -1;
     }},
    {"RectBorderWinsOverSpriteSet", slRectangle, [](Slice* s) { ChangeRectangleSlice(s, -2, -999, -999, 0, -1, 0, 4); },
     [](Slice* s) { return !GetRectangleSliceData(s)->use_raw_box_border && GetRectangleSliceData(s)->border == 0; }},
    {"RectSolidAndFuzz", slRectangle, [](Slice* s) { ChangeRectangleSlice(s, -2, -999, -999, -3, 0, 1); },
     [](Slice* s) { return GetRectangleSliceData(s)->translucent == 0 && GetRectangleSliceData(s)->fuzzfactor == 1; }},
    {"RectColours", slRectangle, [](Slice* s) { ChangeRectangleSlice(s, -2, -998, 0); },
     [](Slice* s) { return GetRectangleSliceData(s)->bgcol == -998 && GetRectangleSliceData(s)->fgcol == 0; }},
    {"EllipseColours", slEllipse, [](Slice* s) { ChangeEllipseSlice(s, -998, 0); },
     [](Slice* s) { return GetEllipseSliceData(s)->bordercol == -998 && GetEllipseSliceData(s)->fillcol == 0; }},
    {"GridOneByOneShown", slGrid, [](Slice* s) { ChangeGridSlice(s, 1, 1, 7); },
     [](Slice* s) { return *GetGridSliceData(s) == GridSliceData{-1, 1, 1}; }},
    {"GridShowMinusOne", slGrid, [](Slice* s) { ChangeGridSlice(s, 0, 0, -1); },
     [](Slice* s) { return GetGridSliceData(s)->show == -1; }},
    {"ScrollZeroes", slScroll, [](Slice* s) { ChangeScrollSlice(s, 0, 0); },
     [](Slice* s) { return *GetScrollSliceData(s) == ScrollSliceData{0, 0}; }},
    {"SelectMinusOnes", slSelect, [](Slice* s) { ChangeSelectSlice(s, -1, -1); },
     [](Slice* s) { return *GetSelectSliceData(s) == SelectSliceData{-1, -1}; }},
    {"PanelPrimaryOneOnly", slPanel, [](Slice* s) { ChangePanelSlice(s, -2, 5, -1, -1.0, -1); },
     [](Slice* s) { return *GetPanelSliceData(s) == PanelSliceData{0, 1, 7, 0.25, 3}; }},
    {"PanelZeroes", slPanel, [](Slice* s) { ChangePanelSlice(s, 0, 0, 0, 0.0, 0); },
     [](Slice* s) { return *GetPanelSliceData(s) == PanelSliceData{0, 0, 0, 0.0, 0}; }},
    {"PanelVerticalAnyNonzero", slPanel, [](Slice* s) { ChangePanelSlice(s, 3, -1, -1, -0.999); },
     [](Slice* s) { return GetPanelSliceData(s)->vertical == -1 && GetPanelSliceData(s)->percent == -0.999; }},
    {"MapOverlayAndTransparency", slMap,
     [](Slice* s) { ChangeMapSlice(s, map_slice_tiles_unchanged(), nullptr, 5, 0); },
     [](Slice* s) { return GetMapSliceData(s)->transparent == -1 && GetMapSliceData(s)->overlay == 0; }},
    {"MapTransparentMinusOne", slMap, [](Slice* s) { ChangeMapSlice(s, map_slice_tiles_unchanged(), nullptr, -1); },
     [](Slice* s) { return GetMapSliceData(s)->transparent == -1; }},
    {"TextFields", slText, [](Slice* s) { ChangeTextSlice(s, "", -998, 2, 0, 0); },
     [](Slice* s) {
       // An outline of 2 is stored as -1, and a wrap of 0 clears the scrambled -1. Here 0 is a
       // real background colour, not a request to keep the old one.
       const TextSliceData& d = *GetTextSliceData(s);
       return d.s.empty() && d.col == -998 && d.outline == -1 && d.wrap == 0 && d.bgcol == 0;
     }},
    {"SpriteFlipsAndFrame", slSprite, [](Slice* s) { ChangeSpriteSlice(s, -2, -1, -2, 0, 1, 0, -1); },
     [](Slice* s) {
       // Frame, flips and transparency are applied when drawing from an image already held, so
       // loaded stays -1. The 1 for flipx is normalised to -1, and the 0 for flipy clears the
       // scrambled -1.
       const SpriteSliceData& d = *GetSpriteSliceData(s);
       return d.frame == 0 && d.flipx == -1 && d.flipy == 0 && d.trans == -1 && d.loaded == -1;
     }},
    {"SpriteIdentity", slSprite, [](Slice* s) { ChangeSpriteSlice(s, 0, 0, -1); },
     [](Slice* s) {
       // The limits differ between neighbouring arguments: -1 is a real palette value that
       // replaces the scrambled 3, whereas -1 as a record number would mean "keep".
       const SpriteSliceData& d = *GetSpriteSliceData(s);
       // The changed identity is loaded again at once.
       return d.spritetype == 0 && d.record == 0 && d.pal == -1 && d.loaded == -1;
     }},
};

class Change : public SliceChange, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(Change, SetsTheField) {
  const ChangeCase& c = GetParam();
  Slice* sl = NewSliceByType(c.type, nullptr, 0);
  scramble(sl);
  c.change(sl);
  // The check sees the slice straight after the call, before the map pointers are nulled below.
  EXPECT_TRUE(c.check(sl));
  EXPECT_TRUE(sink_.empty());
  if (c.type == slMap) GetMapSliceData(sl)->tiles = GetMapSliceData(sl)->pass = nullptr;
  DeleteSlice(sl);
}

// The prefix Cases is used for both suites. They stay apart because the fixture name is part of
// the full name, as in Cases/Change.SetsTheField/GridShowMinusOne.
INSTANTIATE_TEST_SUITE_P(Cases, Change, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

// The name is more than a label: the test expects the null message to begin with exactly this
// text, so it must match what the routine logs.
struct Routine {
  const char* name;
  void (*call)(Slice*);
};

// The arguments are ones that would alter a slice of the right type, so a routine that skipped its
// type check could not pass by having nothing to do. Scaling to 5 by 5, for instance, would
// overwrite the 3 by 4 set in the test.
const Routine kRoutines[] = {
    {"ChangeRectangleSlice", [](Slice* s) { ChangeRectangleSlice(s, 1, 2, 3, 4, 1, 5, 6); }},
    {"ChangeEllipseSlice", [](Slice* s) { ChangeEllipseSlice(s, 1, 2); }},
    {"ChangeGridSlice", [](Slice* s) { ChangeGridSlice(s, 2, 2, 1); }},
    {"ChangeScrollSlice", [](Slice* s) { ChangeScrollSlice(s, 1, 1); }},
    {"ChangeSelectSlice", [](Slice* s) { ChangeSelectSlice(s, 1, 1); }},
    {"ChangePanelSlice", [](Slice* s) { ChangePanelSlice(s, 1, 1, 1, 0.1, 1); }},
    {"ChangeMapSlice", [](Slice* s) { ChangeMapSlice(s, nullptr, nullptr, 1, 1); }},
    {"ChangeMapSliceTileset", [](Slice* s) { ChangeMapSliceTileset(s, nullptr); }},
    {"ChangeTextSlice", [](Slice* s) { ChangeTextSlice(s, "x", 1, 1, 1, 1); }},
    {"ChangeSpriteSlice", [](Slice* s) { ChangeSpriteSlice(s, 1, 1, 1, 1, 1, 1, 1); }},
    {"ScaleSpriteSlice", [](Slice* s) { ScaleSpriteSlice(s, {5, 5}); }},
    {"SelectSliceNext", [](Slice* s) { SelectSliceNext(s, true); }},
};

TEST_F(SliceChange, WrongTypeOrNullSliceChangesNothing) {
  Slice* line = NewLineSlice(nullptr, LineSliceData{9});
  line->Size = {3, 4};
  for (const Routine& r : kRoutines) {
    // Cleared before each call so that the count of one message belongs to this routine alone.
    sink_.clear();
    r.call(line);
    // Must be an ASSERT, since the next lines index the first message.
    ASSERT_EQ(sink_.messages().size(), 1u) << r.name;
    EXPECT_EQ(sink_.messages()[0].level, ErrorLevel::ErrorLine);
    // Calling rfind with position 0 tests for a prefix. The remainder of the message is left open,
    // so its wording may differ between routines.
    EXPECT_EQ(sink_.messages()[0].text.rfind("Attempt to treat slice Line slice (/Line) ", 0), 0u) << r.name;
    EXPECT_EQ(GetLineSliceData(line)->col, 9);
    EXPECT_EQ(line->Size, (XYPair{3, 4}));
    sink_.clear();
    r.call(nullptr);
    EXPECT_EQ(sink_.texts(), (std::vector<std::string>{std::string(r.name) + " null ptr"}));
  }
  DeleteSlice(line);
}

// Prepares box style 2 and a rectangle with default data. The tests read and write the record
// directly through dat_, which points into the slice and is valid only until the slice is deleted.
class RectangleStyles : public SliceChange {
 protected:
  void SetUp() override {
    SliceChange::SetUp();
    // The third value is 5, not 2, so a test can tell a border taken from this entry from one
    // taken from the style's number.
    boxlook()[2] = BoxStyle{11, 22, 5};
    rect_ = NewRectangleSlice(nullptr, {});
    dat_ = GetRectangleSliceData(rect_);
  }
  void TearDown() override {
    // The slice goes first, while the slice state it was made under is still there; the base class
    // resets that state afterwards.
    DeleteSlice(rect_);
    SliceChange::TearDown();
  }
  Slice* rect_ = nullptr;
  RectangleSliceData* dat_ = nullptr;
};

TEST_F(RectangleStyles, AStyleGivesItsColoursAndItsOwnNumberAsBorder) {
  // Switched on beforehand to show that applying a style turns the raw border off: the expected
  // record below has that flag at 0.
  dat_->use_raw_box_border = -1;
  ChangeRectangleSlice(rect_, 2);
  EXPECT_EQ(*dat_, (RectangleSliceData{11, 2, 0, 50, 0, 1, 22, 2, -1, 0, 0}));
}

TEST_F(RectangleStyles, APendingStyleIsAppliedByAnyChange) {
  // Written straight into the record, so style_loaded is still 0. The call that follows passes
  // only "unchanged" values, yet it must fetch colours 11 and 22 and border 2.
  dat_->style = 2;
  ChangeRectangleSlice(rect_, -2, -999, -999, -3, -1, 0, -3);
  EXPECT_EQ((std::tuple(dat_->fgcol, dat_->bgcol, dat_->border, dat_->style_loaded)), (std::tuple(11, 22, 2, -1)));
}

TEST_F(RectangleStyles, AColourDropsTheStyleButKeepsWhatItGave) {
  ChangeRectangleSlice(rect_, 2);
  // Setting the background to 7 detaches the style: style becomes -1 and style_loaded 0.
  // Foreground 11 and border 2, which came from the style, remain as ordinary values.
  ChangeRectangleSlice(rect_, -2, 7);
  EXPECT_EQ((std::tuple(dat_->fgcol, dat_->bgcol, dat_->border, dat_->style, dat_->style_loaded)),
            (std::tuple(11, 7, 2, -1, 0)));
  // No style pending now: another change applies none.
  dat_->fgcol = 1;
  ChangeRectangleSlice(rect_);
  EXPECT_EQ(dat_->fgcol, 1);
}

TEST_F(RectangleStyles, ABadStyleIsLoggedOnceAndMarkedLoaded) {
  // The count is one past the last valid style number. As the message shows it is 15, so valid
  // styles run from 0 to 14.
  ChangeRectangleSlice(rect_, kBoxStyleCount);
  // The first call has already marked the style as loaded, bad as it was. This one therefore does
  // not try again, and the log stays at one message.
  ChangeRectangleSlice(rect_);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"bad rect style 15"}));
  EXPECT_EQ(dat_->style_loaded, -1);
  EXPECT_EQ(dat_->fgcol, 0);
  ChangeRectangleSlice(rect_, -1);
  EXPECT_EQ(dat_->style, -1);
  EXPECT_EQ(sink_.texts().size(), 1u);
}

TEST_F(SliceChange, MapTilesGiveTheSizeUnlessUnchanged) {
  Slice* map = NewMapSlice(nullptr, {});
  TileMap tiles{3, 2, std::vector<std::uint8_t>(6), 0};
  TileMap pass{3, 2, std::vector<std::uint8_t>(6), 0};
  ChangeMapSlice(map, &tiles, &pass);
  // Each tile counts for 20 pixels, so 3 by 2 tiles give 60 by 40.
  EXPECT_EQ(map->Size, (XYPair{60, 40}));
  EXPECT_EQ(GetMapSliceData(map)->pass, &pass);
  // An artificial size that no recalculation would give, so the next call shows whether the size
  // was touched.
  map->Size = {1, 1};
  // With the marker for the tiles, the null for the passability map is ignored too, and the old
  // pointer stays.
  ChangeMapSlice(map, map_slice_tiles_unchanged(), nullptr, 0);
  EXPECT_EQ(GetMapSliceData(map)->tiles, &tiles);
  EXPECT_EQ(GetMapSliceData(map)->pass, &pass);
  EXPECT_EQ(map->Size, (XYPair{1, 1}));
  // Null tiles are a real value, unlike the marker: the size drops to 0 by 0 and the pass pointer
  // is cleared along with the tiles.
  ChangeMapSlice(map, nullptr);
  EXPECT_EQ(map->Size, (XYPair{0, 0}));
  EXPECT_EQ(GetMapSliceData(map)->pass, nullptr);
  TilesetData tileset;
  ChangeMapSliceTileset(map, &tileset);
  EXPECT_EQ(GetMapSliceData(map)->tileset, &tileset);
  DeleteSlice(map);
}

// Gives each test a sprite that already shows a hand-made 4 by 4 frame. Both held_ and the slice
// own a reference to it, so a test sees the slice drop its image when the count falls from 2 to 1.
class SpriteChange : public SliceChange {
 protected:
  void SetUp() override {
    SliceChange::SetUp();
    // Changes load real sprite sets now, which the cache holds.
    install_sprite_cache_hooks();
    init_sprite_type_table();
    // A changed sprite loads its image through the sprite cache.
    install_sprite_cache_hooks();
    SpriteSliceHooks h;
    // Answers 99 whatever type is asked, which is above the record numbers used in these tests.
    h.sprite_type_highest_set = [](std::int32_t) { return 99; };
    set_sprite_slice_hooks(h);
    held_.reset(frame_new(4, 4));
    spr_ = NewSpriteSlice(nullptr, {});
    dat_ = GetSpriteSliceData(spr_);
    dat_->spritetype = 4;
    dat_->img.sprite = frame_reference(held_.get());
    dat_->loaded = -1;
  }
  void TearDown() override {
    // The slice must be gone before the sprite type table is freed. The reference in held_ lasts
    // longer and is released with the fixture itself.
    DeleteSlice(spr_);
    free_sprite_type_table();
    SliceChange::TearDown();
  }
  FramePtr held_;
  Slice* spr_ = nullptr;
  SpriteSliceData* dat_ = nullptr;
};

TEST_F(SpriteChange, AnIdentityChangeDropsTheImageAndOthersKeepIt) {
  // Only frame, flips and transparency change here; type, record and palette get their "keep"
  // values, so the very same frame must remain.
  ChangeSpriteSlice(spr_, -2, -1, -2, 3, 1, 1, 0);
  EXPECT_EQ(dat_->img.sprite, held_.get());
  ChangeSpriteSlice(spr_, -2, 6);
  EXPECT_NE(dat_->img.sprite, held_.get());  // the new identity's own image
  EXPECT_EQ(held_->refcount, 1);
  EXPECT_EQ(dat_->record, 6);
}

TEST_F(SpriteChange, ANegativeTypeIsAnErrorAndStopsTheChange) {
  // A type of -2 means "keep", but anything the routine finds below that is an error. The error
  // comes before any write, so record 5 and frame 2 are not applied either.
  ChangeSpriteSlice(spr_, -3, 5, -2, 2);
  EXPECT_EQ(sink_.messages(), (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "Invalid sprite type -3"}}));
  EXPECT_EQ((std::tuple(dat_->spritetype, dat_->record, dat_->frame, dat_->loaded)), (std::tuple(4, 0, 0, -1)));
}

TEST_F(SpriteChange, APaletteOnAnUnpalettedSpriteIsReportedAndTheRestApplies) {
  dat_->paletted = 0;
  ChangeSpriteSlice(spr_, -2, -1, 4, 2);
  EXPECT_EQ(sink_.messages(),
            (std::vector<testkit::Message>{
                {ErrorLevel::ErrorLine, "Attempt to set a palette (4) on an unpaletted Walkabout sprite slice"}}));
  // Palette 4 is refused and stays -1, but frame 2 is applied in the same call. The image is kept,
  // since its identity did not change.
  EXPECT_EQ((std::tuple(dat_->pal, dat_->frame, dat_->loaded)), (std::tuple(-1, 2, -1)));
  dat_->paletted = -1;
  ChangeSpriteSlice(spr_, -2, -1, 4);
  EXPECT_EQ(dat_->pal, 4);
  EXPECT_NE(dat_->img.sprite, held_.get());  // loaded again with the palette
}

TEST_F(SpriteChange, ScalingSetsTheSizeAndDropsTheImage) {
  ScaleSpriteSlice(spr_, {30, 20});
  EXPECT_EQ(spr_->Size, (XYPair{30, 20}));
  EXPECT_EQ(dat_->scaled, -1);
  // These are ASSERTs because the size check below dereferences the new image.
  ASSERT_NE(dat_->img.sprite, held_.get());  // loaded again, stretched to the size
  ASSERT_NE(dat_->img.sprite, nullptr);
  EXPECT_EQ((XYPair{dat_->img.sprite->w, dat_->img.sprite->h}), (XYPair{30, 20}));
  EXPECT_EQ(held_->refcount, 1);
}

TEST_F(SliceChange, ResizableByTypeAndSetting) {
  // The first flag is the answer for a new slice, the second the answer after wrapping or scaling
  // is switched on. Types without such a setting list the same answer twice; a map is not
  // resizable in either column.
  struct Case {
    std::int32_t type;
    bool plain, with_setting;
  };
  for (const Case& c : {Case{slSpecial, true, true}, Case{slContainer, true, true}, Case{slRectangle, true, true},
                        Case{slSprite, false, true}, Case{slText, false, true}, Case{slMap, false, false},
                        Case{slGrid, true, true}, Case{slEllipse, true, true}, Case{slScroll, true, true},
                        Case{slSelect, true, true}, Case{slPanel, true, true}, Case{slLayout, true, true},
                        Case{slLine, true, true}}) {
    Slice* sl = NewSliceByType(c.type, nullptr, 0);
    EXPECT_EQ(SliceResizable(sl), c.plain) << c.type;
    if (c.type == slText) GetTextSliceData(sl)->wrap = -1;
    if (c.type == slSprite) GetSpriteSliceData(sl)->scaled = -1;
    EXPECT_EQ(SliceResizable(sl), c.with_setting) << c.type;
    DeleteSlice(sl);
  }
  EXPECT_FALSE(SliceResizable(nullptr));
  EXPECT_TRUE(sink_.empty());
  Slice* odd = NewSlice(nullptr);
  // Set by hand after creation to an id that the routine does not know. It must answer false and
  // log a message naming the type, whereas the null slice above gives false in silence.
  odd->SliceType = 14;
  EXPECT_FALSE(SliceResizable(odd));
  EXPECT_TRUE(sink_.has(ErrorLevel::BugScreen, "SliceResizable needs to be updated for type 14"));
  DeleteSlice(odd);
}

TEST_F(SliceChange, EditorAxesFollowTheFill) {
  // Axes is a bit set: 3 stands for both, 0 for none. A filled rectangle loses both axes in mode
  // 0, keeps one in mode 1 or 2, and keeps both in mode 3. Grid, scroll, panel and text give 0
  // even without a fill.
  struct Case {
    std::int32_t type, fill, fillmode, axes;
  };
  for (const Case& c : {Case{slRectangle, 0, 0, 3}, Case{slRectangle, -1, 0, 0}, Case{slRectangle, -1, 1, 2},
                        Case{slRectangle, -1, 2, 1}, Case{slRectangle, -1, 3, 3}, Case{slGrid, 0, 0, 0},
                        Case{slScroll, 0, 0, 0}, Case{slPanel, 0, 0, 0}, Case{slText, 0, 0, 0},
                        Case{slLayout, 0, 0, 3}}) {
    Slice* sl = NewSliceByType(c.type, nullptr, 0);
    sl->Fill = c.fill;
    sl->FillMode = c.fillmode;
    EXPECT_EQ(SliceResizableAxes(sl), c.axes) << c.type << " " << c.fill << " " << c.fillmode;
    DeleteSlice(sl);
  }
}

TEST_F(SliceChange, TextSearchIgnoresCaseInPreOrder) {
  Slice* root = NewSlice(nullptr);
  Slice* box = NewSlice(root);
  Slice* deep = NewTextSlice(box, {});
  ChangeTextSlice(deep, "The old Sword of kings");
  Slice* later = NewTextSlice(root, {});
  ChangeTextSlice(later, "SWORD");
  Slice* rect = NewRectangleSlice(root, {});
  // Both texts match, but box and its child come before the sibling later, so deep is found first.
  // Matching ignores case and accepts a part of the text.
  EXPECT_EQ(FindTextSliceWithText(root, "SWORD"), deep);
  // The starting slice is itself searched, and the match may begin in the middle of a word.
  EXPECT_EQ(FindTextSliceWithText(later, "word"), later);
  EXPECT_EQ(FindTextSliceWithText(box, "kings"), deep);
  // The search stays inside the subtree it starts from.
  EXPECT_EQ(FindTextSliceWithText(rect, "sword"), nullptr);
  EXPECT_EQ(FindTextSliceWithText(box, "SWORDS"), nullptr);
  EXPECT_EQ(FindTextSliceWithText(root, ""), nullptr);
  DeleteSlice(root);
}

TEST_F(SliceChange, SelectNextWrapsOrStaysOnTheLast) {
  Slice* sel = NewSelectSlice(nullptr, {});
  for (int i = 0; i < 3; ++i) NewSlice(sel)->Visible = i == 1 ? 0 : -1;
  // Writes the index directly, so a step can also start from values outside the child range.
  const auto step = [&](std::int32_t from, bool wrap) {
    GetSelectSliceData(sel)->index = from;
    SelectSliceNext(sel, wrap);
    return GetSelectSliceData(sel)->index;
  };
  EXPECT_EQ(step(0, false), 1);  // a hidden child is not skipped
  EXPECT_EQ(step(2, true), 0);
  EXPECT_EQ(step(2, false), 2);
  // The largest 32-bit value must wrap to the first child; adding one to it without care would
  // overflow a signed integer.
  EXPECT_EQ(step(2147483647, true), 0);
  EXPECT_EQ(step(-1, false), 0);
  DeleteSliceChildren(sel);
  // With no children there is nothing to select, so the index becomes -1 even though it started at
  // 0.
  EXPECT_EQ(step(0, false), -1);
  DeleteSlice(sel);
}

}  // namespace
