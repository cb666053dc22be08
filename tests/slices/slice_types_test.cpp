/*
 * Checks how typed slices are created, read, cloned, disposed of and converted to another type.
 * Slices are built through the general factory or the constructor of a type, and their records are
 * then read through the getters. The central rules are that a constructor overrides some template
 * fields, that a new or cloned slice does not take over someone else's pictures, and that disposal
 * releases what the slice owns. Reference counts on frames and palettes make the ownership
 * visible, and the message sink shows which misuse is logged.
 */
#include <gtest/gtest.h>

#include "graphics/draw/frame.h"
#include "graphics/draw/palette.h"
#include "graphics/text_test_util.h"
#include "kit/message_sink.h"
#include "slices/slice_types.h"

namespace {

class SliceTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slices_state();
    // Fonts with a known letter width make text sizes predictable: later "hello" measures 40,
    // which is 8 for each of its 5 letters. They are installed after the reset so that the reset
    // cannot undo them.
    texttest::use_block_fonts();
  }
  void TearDown() override { reset_slices_state(); }
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
};

TEST_F(SliceTypes, NewSliceByTypeMakesEveryTypeWithItsOperations) {
  // Relies on the type ids being consecutive from slRectangle to slLine. A type added outside that
  // range is not covered by this loop.
  for (std::int32_t type = slRectangle; type <= slLine; ++type) {
    Slice* sl = NewSliceByType(type, nullptr, 77);
    ASSERT_NE(sl, nullptr);
    SCOPED_TRACE(SliceTypeNameOfId(type));
    EXPECT_EQ(sl->SliceType, type);
    EXPECT_EQ(sl->Lookup, 77);
    EXPECT_NE(sl->SliceData, nullptr);
    const SliceTypeProcs* p = slice_type_procs(type);
    ASSERT_NE(p, nullptr);
    // The slice carries its own copies of the procedure pointers, which must agree with the table
    // for its type.
    EXPECT_EQ(sl->Dispose, p->Dispose);
    EXPECT_EQ(sl->ChildRefresh, p->ChildRefresh);
    EXPECT_EQ(sl->ChildrenRefresh, p->ChildrenRefresh);
    EXPECT_EQ(sl->Save, p->Save);
    EXPECT_NE(sl->Dispose, nullptr);
    EXPECT_NE(sl->Clone, nullptr);
    EXPECT_NE(sl->ChildRefresh, nullptr);
    // Comparing two booleans checks both directions: maps must be protected and other types must
    // not be. The next line does the same for clipping and scroll slices.
    EXPECT_EQ(sl->Protect != 0, type == slMap);
    EXPECT_EQ(sl->Clip != 0, type == slScroll);
    DeleteSlice(sl);
  }
  // A plain container has no entry in the table, so callers must be ready for null here just as
  // for an unknown id.
  EXPECT_EQ(slice_type_procs(slContainer), nullptr);
  EXPECT_EQ(slice_type_procs(14), nullptr);
  EXPECT_TRUE(sink_.empty());
}

TEST_F(SliceTypes, ContainerTypesPlaceChildrenByTheirOwnRule) {
  struct Case {
    std::int32_t type;
    SliceChildRefreshProc refresh;
    SliceChildrenRefreshProc all;
  };
  for (const Case& c : {Case{slGrid, GridChildRefresh, nullptr}, Case{slSelect, SelectChildRefresh, nullptr},
                        Case{slPanel, PanelChildRefresh, nullptr},
                        Case{slLayout, NullChildRefresh, LayoutChildrenRefresh},
                        Case{slScroll, DefaultChildRefresh, nullptr}, Case{slText, DefaultChildRefresh, nullptr}}) {
    Slice* sl = NewSliceByType(c.type, nullptr, 0);
    EXPECT_EQ(sl->ChildRefresh, c.refresh) << c.type;
    EXPECT_EQ(sl->ChildrenRefresh, c.all) << c.type;
    DeleteSlice(sl);
  }
}

TEST_F(SliceTypes, ConstructorsForceWhatTheTemplateMayNotSet) {
  GridSliceData grid;
  grid.show = -1;
  grid.rows = 5;
  grid.cols = 6;
  // Only show survives from the template. Rows and columns are forced to 1, whatever was asked
  // for, here 5 and 6.
  Slice* g = NewGridSlice(nullptr, grid);
  EXPECT_EQ(GetGridSliceData(g)->show, -1);
  EXPECT_EQ(GetGridSliceData(g)->rows, 1);
  EXPECT_EQ(GetGridSliceData(g)->cols, 1);

  // The index 3 is taken over, but the override 2 is replaced by -1.
  Slice* sel = NewSelectSlice(nullptr, SelectSliceData{3, 2});
  EXPECT_EQ(GetSelectSliceData(sel)->index, 3);
  EXPECT_EQ(GetSelectSliceData(sel)->override, -1);

  PanelSliceData panel;
  panel.percent = 0.25;
  panel.pixels = 9;
  // The percentage is forced to 0.5 although the template says 0.25, while the pixel count is
  // kept.
  Slice* p = NewPanelSlice(nullptr, panel);
  EXPECT_EQ(GetPanelSliceData(p)->percent, 0.5);
  EXPECT_EQ(GetPanelSliceData(p)->pixels, 9);

  EllipseSliceData ell;
  ell.bordercol = 4;
  ell.fillcol = 5;
  Slice* e = NewEllipseSlice(nullptr, ell);
  EXPECT_EQ(GetEllipseSliceData(e)->bordercol, 0);
  EXPECT_EQ(GetEllipseSliceData(e)->fillcol, 0);

  SpriteSliceData spr;
  spr.pal = 3;
  spr.trans = 0;
  spr.paletted = 0;
  spr.zoom = 2.0f;
  spr.record = 8;
  spr.assetfile = "a.png";
  // What identifies the sprite, such as record and asset file, is kept. Palette, transparency, the
  // paletted flag and zoom go back to fixed starting values.
  Slice* s = NewSpriteSlice(nullptr, spr);
  const SpriteSliceData* sd = GetSpriteSliceData(s);
  EXPECT_EQ(sd->pal, -1);
  EXPECT_EQ(sd->trans, -1);
  EXPECT_EQ(sd->paletted, -1);
  EXPECT_EQ(sd->zoom, 1.0f);
  EXPECT_EQ(sd->record, 8);
  EXPECT_EQ(sd->assetfile, "a.png");

  TextSliceData text;
  text.s = "hello";
  text.col = 7;
  Slice* t = NewTextSlice(nullptr, text);
  EXPECT_EQ(t->Size, (XYPair{40, 0}));  // measured in the default font, no height until laid out
  EXPECT_EQ(GetTextSliceData(t)->col, 7);

  RectangleSliceData rect;
  rect.style = 2;
  rect.fuzzfactor = 10;
  Slice* r = NewRectangleSlice(nullptr, rect);
  EXPECT_EQ(GetRectangleSliceData(r)->style, 2);
  EXPECT_EQ(GetRectangleSliceData(r)->fuzzfactor, 10);
  // The style number is copied but not yet applied; a later change call does that.
  EXPECT_EQ(GetRectangleSliceData(r)->style_loaded, 0);

  for (Slice* sl : {g, sel, p, e, s, t, r}) DeleteSlice(sl);
}

TEST_F(SliceTypes, TemplatesKeepTheirImages) {
  // A record copied from a template never shares the template's pictures.
  FramePtr cached(frame_new(4, 4));
  EllipseSliceData ell;
  // The template borrows the frame without adding a reference, so the count stays at 1 and only
  // cached owns it.
  ell.frame = cached.get();
  SpriteSliceData spr;
  spr.img.sprite = cached.get();
  spr.loaded = -1;
  Slice* e = NewEllipseSlice(nullptr, ell);
  Slice* s = NewSpriteSlice(nullptr, spr);
  EXPECT_EQ(GetEllipseSliceData(e)->frame, nullptr);
  EXPECT_EQ(GetSpriteSliceData(s)->img.sprite, nullptr);
  // The template claimed a loaded image. Since the picture is not copied, the mark must be cleared
  // too, or the slice would count as loaded with nothing to draw.
  EXPECT_EQ(GetSpriteSliceData(s)->loaded, 0);
  DeleteSlice(e);
  DeleteSlice(s);
  // Still 1: neither making nor deleting the slices took or released a reference that was not
  // theirs.
  EXPECT_EQ(cached->refcount, 1);
}

TEST_F(SliceTypes, DisposeReleasesOwnedPicturesAndAcceptsMissingData) {
  FramePtr held(frame_new(4, 4));
  Palette16* pal = palette16_new();
  // The slice will own the first reference and release it on deletion, which leaves the test's own
  // count of 1 to check.
  pal->refcount++;  // one for the test
  Slice* e = NewEllipseSlice(nullptr, {});
  GetEllipseSliceData(e)->frame = frame_reference(held.get());
  Slice* s = NewSpriteSlice(nullptr, {});
  GetSpriteSliceData(s)->img = {frame_reference(held.get()), pal};
  // One reference for held and one for each of the two slices.
  EXPECT_EQ(held->refcount, 3);
  DeleteSlice(e);
  DeleteSlice(s);
  EXPECT_EQ(held->refcount, 1);
  EXPECT_EQ(pal->refcount, 1);
  palette16_unload(&pal);

  for (std::int32_t type = slRectangle; type <= slLine; ++type) {
    Slice* sl = NewSliceByType(type, nullptr, 0);
    sl->Dispose(sl);
    EXPECT_EQ(sl->SliceData, nullptr);
    // The second call finds the record already gone and must cope with that, as must DeleteSlice
    // afterwards.
    sl->Dispose(sl);
    DeleteSlice(sl);
  }
}

TEST_F(SliceTypes, GettersLogANullSliceButDoNotCheckTheType) {
  EXPECT_EQ(GetPanelSliceData(nullptr), nullptr);
  EXPECT_EQ(GetTextSliceData(nullptr), nullptr);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"GetPanelSliceData null ptr", "GetTextSliceData null ptr"}));
  Slice* grid = NewGridSlice(nullptr, {});
  // Compared as bare addresses only. The pointer has the panel type but leads to a grid record, so
  // reading panel fields through it would be wrong.
  EXPECT_EQ(static_cast<void*>(GetPanelSliceData(grid)), grid->SliceData);
  DeleteSlice(grid);
}

TEST_F(SliceTypes, TextSliceStringOnlyFromTextSlices) {
  TextSliceData text;
  text.s = "words";
  Slice* t = NewTextSlice(nullptr, text);
  Slice* line = NewLineSlice(nullptr, {});
  EXPECT_EQ(GetTextSliceString(t), "words");
  EXPECT_TRUE(sink_.empty());
  EXPECT_EQ(GetTextSliceString(line), "");
  EXPECT_EQ(GetTextSliceString(nullptr), "");
  ASSERT_EQ(sink_.messages().size(), 2u);
  EXPECT_EQ(sink_.messages()[0].level, ErrorLevel::ErrorLine);
  // Only the start of the message is compared. The wrong-type and null cases log different texts,
  // in the order of the two calls above.
  EXPECT_EQ(sink_.messages()[0].text.rfind("Attempt to treat slice Line slice (/Line) ", 0), 0u);
  EXPECT_EQ(sink_.messages()[1].text, "GetTextSliceString null ptr");
  DeleteSlice(t);
  DeleteSlice(line);
}

TEST_F(SliceTypes, ClonesCopyWhatEachTypeShares) {
  Slice* root = NewSlice(nullptr);
  root->ClampHoriz = 2;

  Slice* text = NewTextSlice(root, {});
  *GetTextSliceData(text) = TextSliceData{3, 4, -1, "copy me", "orig", -1, -1, 2, 5, -1, -1, 1, 2, 9};
  Slice* sel = NewSelectSlice(root, SelectSliceData{2, -1});
  // Set after construction, since the constructor would force it to -1. The clone is expected to
  // fall back to -1 again.
  GetSelectSliceData(sel)->override = 1;
  Slice* ell = NewEllipseSlice(root, {});
  ChangeEllipseSlice(ell, 6, 7);
  // A remembered width that belongs to this slice's own picture; the clone must start at 0 and
  // draw anew.
  GetEllipseSliceData(ell)->last_w = 10;
  Slice* rect = NewRectangleSlice(root, {});
  *GetRectangleSliceData(rect) = RectangleSliceData{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  Slice* panel = NewPanelSlice(root, {});
  *GetPanelSliceData(panel) = PanelSliceData{-1, 1, 3, 0.75, 2};
  Slice* lay = NewLayoutSlice(root, {});
  GetLayoutSliceData(lay)->dir0 = 2;
  GetLayoutSliceData(lay)->cell_align = 1;
  Slice* grid = NewGridSlice(root, {});
  // The arguments are rows, columns, show, but the record stores show first, hence the {-1, 3, 4}
  // expected below.
  ChangeGridSlice(grid, 3, 4, -1);
  NewScrollSlice(root, ScrollSliceData{2, 3});
  NewLineSlice(root, LineSliceData{12});
  Slice* spr = NewSpriteSlice(root, {});
  SpriteSliceData& sd = *GetSpriteSliceData(spr);
  sd.spritetype = 3;
  sd.record = 4;
  sd.assetfile = "x.bmp";
  sd.rotate = 90;
  sd.zoom = 2.5f;
  sd.rz_smooth = 1;
  sd.flipx = -1;
  sd.d_type = 5;
  sd.d_auto = -1;
  sd.loaded = -1;
  sd.drawopts.with_blending = true;
  sd.drawopts.opacity = 0.5f;
  // Eleventh child of root. Cloning skips it, so the copy has ten children.
  NewMapSlice(root, {});

  Slice* copy = CloneSliceTree(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ClampHoriz, 2);
  ASSERT_EQ(copy->NumChildren, 10);  // the map is left out
  // Children of the copy are addressed by the order in which they were created above. Inserting a
  // new slice in the middle shifts the indexes used below.
  const auto child = [&](std::int32_t i) { return SliceChildByIndex(copy, i); };

  const TextSliceData& t = *GetTextSliceData(child(0));
  EXPECT_EQ(t.s, "copy me");
  EXPECT_EQ((std::vector<std::int32_t>{t.col, t.bgcol, t.outline, t.wrap}), (std::vector<std::int32_t>{3, 4, -1, -1}));
  // Content and appearance are cloned, while the original string, insertion point, first line and
  // line limit return to their defaults.
  EXPECT_EQ(t.s_orig, "");
  EXPECT_EQ((std::vector<std::int32_t>{t.use_render_text, t.insert, t.first_line, t.line_limit}),
            (std::vector<std::int32_t>{0, 0, 0, -1}));

  EXPECT_EQ(GetSelectSliceData(child(1))->index, 2);
  EXPECT_EQ(GetSelectSliceData(child(1))->override, -1);
  EXPECT_EQ(GetEllipseSliceData(child(2))->bordercol, 6);
  EXPECT_EQ(GetEllipseSliceData(child(2))->fillcol, 7);
  EXPECT_EQ(GetEllipseSliceData(child(2))->last_w, 0);
  EXPECT_EQ(*GetRectangleSliceData(child(3)), (RectangleSliceData{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(*GetPanelSliceData(child(4)), (PanelSliceData{-1, 1, 3, 0.75, 2}));
  EXPECT_EQ(GetLayoutSliceData(child(5))->dir0, 2);
  EXPECT_EQ(GetLayoutSliceData(child(5))->cell_align, 1);
  EXPECT_EQ(*GetGridSliceData(child(6)), (GridSliceData{-1, 3, 4}));
  EXPECT_EQ(*GetScrollSliceData(child(7)), (ScrollSliceData{2, 3}));
  EXPECT_EQ(GetLineSliceData(child(8))->col, 12);

  const SpriteSliceData& c = *GetSpriteSliceData(child(9));
  EXPECT_EQ((std::vector<std::int32_t>{c.spritetype, c.record, c.rotate, c.rz_smooth, c.flipx, c.d_type, c.d_auto}),
            (std::vector<std::int32_t>{3, 4, 90, 1, -1, 5, -1}));
  EXPECT_EQ(c.zoom, 2.5f);
  EXPECT_EQ(c.assetfile, "x.bmp");
  EXPECT_EQ(c.loaded, 0);  // loads its own image
  EXPECT_TRUE(c.drawopts.with_blending);
  EXPECT_EQ(c.drawopts.opacity, 0.5f);

  // Either tree can be deleted first only because the copy owns its records and shares none with
  // root.
  DeleteSlice(copy);
  DeleteSlice(root);
  EXPECT_TRUE(sink_.empty());
}

TEST_F(SliceTypes, CloneProcsLogNullSlices) {
  Slice* line = NewLineSlice(nullptr, {});
  CloneLineSlice(line, nullptr);
  // The line slice is of the wrong type for this routine, yet only the null complaint is logged,
  // so the null check decides first.
  CloneSpriteSlice(nullptr, line);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"CloneLineSlice null ptr", "CloneSpriteSlice null ptr"}));
  DeleteSlice(line);
}

TEST_F(SliceTypes, ReplaceSliceTypeTakesTheDonorsData) {
  Slice* root = NewSlice(nullptr);
  Slice* sl = NewSlice(root);
  NewSlice(sl);
  Slice* donor = NewSliceByType(slText, nullptr, 0);
  ChangeTextSlice(donor, "taken");
  // The data moves but the place in the tree does not: sl keeps its own child, as the count of 1
  // below shows. The donor is not used again after the call.
  ReplaceSliceType(sl, donor);
  EXPECT_EQ(sl->SliceType, slText);
  EXPECT_EQ(GetTextSliceString(sl), "taken");
  EXPECT_EQ(sl->NumChildren, 1);
  // And again over typed data, which the old type frees.
  Slice* grid = NewSliceByType(slGrid, nullptr, 0);
  ReplaceSliceType(sl, grid);
  EXPECT_EQ(sl->ChildRefresh, GridChildRefresh);
  DeleteSlice(root);
}

}  // namespace
