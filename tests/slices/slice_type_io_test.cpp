/*
 * Saves slices of each listed type to document nodes, loads them back, and checks which keys are
 * written and what values come out. Saving is table-driven: a case alters a fresh slice, its keys
 * after "type" are compared in order, and a save, load and second save must give equal nodes.
 * Loading starts from hand-made nodes through load_type, which shows how absent, out-of-range and
 * contradictory values are settled. The paletted hook records the sprite types it is asked about,
 * so a test can tell whether the table was consulted.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/paths.h"
#include "graphics/gfx_test_util.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritetypes.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "slices/persist_test_util.h"
#include "slices/slice.h"
#include "slices/slice_persist.h"
#include "slices/slice_sprite.h"
#include "slices/slice_types.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;
using persisttest::Doc;
using persisttest::keys_of;

namespace {

// The table's palette flags, noting each type asked about.
std::vector<std::int32_t> g_paletted_asked;
// The answer still comes from the shared test table; only the record of the question is added.
bool paletted(std::int32_t type) {
  g_paletted_asked.push_back(type);
  return persisttest::table_paletted(type);
}

class TypeKeys : public persisttest::PersistTest {
 protected:
  TypeKeys() : PersistTest(paletted) {}
  void SetUp() override {
    // The list is global and would otherwise carry entries over from the test before.
    g_paletted_asked.clear();
    PersistTest::SetUp();
  }
};

// The keys after "type" of a slice's node.
std::vector<std::string> type_keys(Slice* sl) {
  Doc d;
  SliceSaveToNode(sl, d.root);
  std::vector<std::string> all = keys_of(d.root);
  // The entries have the form "name=value". Those up to and including "type=" are skipped, so a
  // slice whose type adds no keys gives an empty list.
  std::size_t at = 0;
  while (at < all.size() && !all[at].starts_with("type=")) ++at;
  return std::vector<std::string>(all.begin() + static_cast<long>(at) + 1, all.end());
}

// change runs on a newly made slice of the given type, and keys is the full expected list in
// writing order, so an extra key fails the case just as a missing one does.
struct SaveCase {
  const char* what;
  std::int32_t type;
  std::function<void(Slice*)> change;
  std::vector<std::string> keys;
};

// These three helpers dereference the result directly, so the slice must already be of the
// matching type.
RectangleSliceData& rect(Slice* s) { return *GetRectangleSliceData(s); }
SpriteSliceData& sprite(Slice* s) { return *GetSpriteSliceData(s); }
LayoutSliceData& layout(Slice* s) { return *GetLayoutSliceData(s); }

// Most values that equal their default leave no key, so a row shows both what a change adds and
// what stays unwritten. Loading has to restore the unwritten values by itself, or the second save
// in the test would differ.
const SaveCase kSaveCases[] = {
    {"special", slSpecial, [](Slice*) {}, {}},
    {"map stores nothing", slMap, [](Slice*) {}, {}},
    {"line", slLine, [](Slice* s) { GetLineSliceData(s)->col = 0; }, {"col=0"}},
    {"ellipse", slEllipse, [](Slice* s) { ChangeEllipseSlice(s, -3, 7); }, {"bordercol=-3", "fillcol=7"}},
    {"grid", slGrid, [](Slice* s) { ChangeGridSlice(s, 2, 3); }, {"cols=3", "rows=2", "show=0"}},
    {"select keeps no override", slSelect, [](Slice* s) { ChangeSelectSlice(s, 1, 0); }, {"index=1"}},
    {"scroll", slScroll, [](Slice*) {}, {"style=0"}},
    {"scroll depth", slScroll, [](Slice* s) { ChangeScrollSlice(s, 2, 3); }, {"style=2", "check_depth=3"}},
    {"panel", slPanel, [](Slice*) {}, {"vertical=0", "primary=0", "percent=0.5"}},
    {"panel set", slPanel, [](Slice* s) { ChangePanelSlice(s, -1, 1, 20, 0.25, 4); },
     {"vertical=-1", "primary=1", "pixels=20", "percent=0.25", "padding=4"}},
    {"layout", slLayout, [](Slice*) {}, {"dir0=1", "dir1=2"}},
    {"layout justified",
     slLayout,
     [](Slice* s) {
       // While justified is set, row_align is left out although it was changed to 2;
       // last_row_justified and cell_align are written.
       layout(s).justified = -1;
       layout(s).last_row_justified = -1;
       layout(s).row_align = 2;
       layout(s).cell_align = 1;
       layout(s).padding1 = 3;
     },
     {"dir0=1", "dir1=2", "padding1=3", "justified=-1", "last_row_justified=-1", "cell_align=1"}},
    {"layout not justified",
     slLayout,
     [](Slice* s) {
       // The reverse of the row above: without justified, last_row_justified is left out and
       // row_align is written.
       layout(s).last_row_justified = -1;
       layout(s).row_align = 2;
       layout(s).skip_hidden = -1;
       layout(s).min_breadth = 5;
     },
     {"dir0=1", "dir1=2", "skip_hidden=-1", "min_breadth=5", "row_align=2"}},
    {"rectangle", slRectangle, [](Slice*) {}, {"border=-1"}},
    {"rectangle styled", slRectangle, [](Slice* s) { ChangeRectangleSlice(s, 2); }, {"style=2"}},
    {"rectangle colours", slRectangle, [](Slice* s) { ChangeRectangleSlice(s, -2, 4, -9, -2, 1, 45); },
     {"fg=-9", "bg=4", "border=-2", "trans=1", "fuzzfactor=45"}},
    {"rectangle raw border", slRectangle, [](Slice* s) { ChangeRectangleSlice(s, -2, -999, -999, -3, -1, 0, 4); },
     {"raw_box_border=4"}},
    {"rectangle fuzz", slRectangle,
     [](Slice* s) {
       rect(s).fz_stationary = -1;
       rect(s).fz_zoom = 3;
       // No fuzzfactor key is expected for 50, the value a load also gives when the key is absent.
       rect(s).fuzzfactor = 50;
     },
     {"border=-1", "fz_stationary=-1", "fz_zoom=3"}},
    // A text slice's height comes from its layout, which loading redoes.
    {"text empty", slText, [](Slice* s) { UpdateTextSlice(s); }, {"s="}},
    {"text", slText, [](Slice* s) { ChangeTextSlice(s, "Hi", -2, -1, -1, 5); },
     {"s=Hi", "col=-2", "outline=-1", "wrap=-1", "bgcol=5"}},
    {"sprite paletted", slSprite, [](Slice* s) { sprite(s).pal = 5; }, {"sprtype=0", "rec=0", "pal=5", "trans=-1"}},
    {"sprite unpaletted", slSprite,
     [](Slice* s) {
       // For an unpaletted sprite the palette is left out, even though pal was set to 5.
       sprite(s).spritetype = 9;
       sprite(s).paletted = 0;
       sprite(s).pal = 5;
       sprite(s).record = 3;
       sprite(s).frame = 2;
     },
     {"sprtype=9", "rec=3", "frame=2", "trans=-1"}},
    {"sprite asset", slSprite,
     [](Slice* s) {
       // For an asset sprite the file name takes the place of the record number, and the frame is
       // not written even though it was set to 3.
       sprite(s).spritetype = -1;
       sprite(s).assetfile = "faces/a.png";
       sprite(s).load_asset_as_32bit = -1;
       sprite(s).frame = 3;
       // trans has to be written even when it is 0, because a load without the key takes it as -1.
       sprite(s).trans = 0;
     },
     {"sprtype=-1", "asset=faces/a.png", "32bit_asset=-1", "trans=0"}},
    {"sprite flips and dissolve", slSprite,
     [](Slice* s) {
       // The flip is stored under the key "fliph". Rotation, zoom and smoothing are set too but
       // have no key in the expected list, so they do not survive a save.
       SpriteSliceData& d = sprite(s);
       d.flipx = -1;
       d.scaled = -1;
       d.dissolving = -1;
       d.d_type = 4;
       d.d_time = 9;
       d.d_tick = 2;
       d.d_auto = -1;
       d.rotate = 90;
       d.zoom = 2.0f;
       d.rz_smooth = 1;
     },
     {"sprtype=0", "rec=0", "pal=-1", "fliph=-1", "scaled=-1", "trans=-1", "dissolving=-1", "d_type=4", "d_time=9",
      "d_tick=2", "d_auto=-1"}},
    {"sprite draw options", slSprite,
     [](Slice* s) {
       // The blend mode and opacity are written along with the blend flag. An opacity of 0.5 is
       // exact in binary, so its text is exact too.
       sprite(s).drawopts.with_blending = true;
       sprite(s).drawopts.blend_mode = 2;
       sprite(s).drawopts.opacity = 0.5f;
     },
     {"sprtype=0", "rec=0", "pal=-1", "trans=-1", "blend=-1", "blend_mode=2", "opacity=0.5"}},
};

class SavedTypeKeys : public TypeKeys, public ::testing::WithParamInterface<SaveCase> {};

// Two checks in one: the key list pins the format, and the round trip shows that loading
// understands it. The slice is saved to a new document each time, so keys from one save cannot mix
// with another's.
TEST_P(SavedTypeKeys, AreWrittenInOrderAndReadBackToTheSameNode) {
  const SaveCase& c = GetParam();
  Slice* sl = NewSliceByType(c.type, nullptr, 0);
  c.change(sl);
  // Sized from its image, as a draw leaves a sprite and as loading does.
  if (c.type == slSprite) LoadSpriteSliceImage(sl, false);
  EXPECT_EQ(type_keys(sl), c.keys);
  Doc first, second;
  SliceSaveToNode(sl, first.root);
  // The receiving slice starts out plain, so its type and type data have to come from the node.
  Slice* back = NewSlice(nullptr);
  SliceLoadFromNode(back, first.root);
  EXPECT_EQ(back->SliceType, c.type);
  SliceSaveToNode(back, second.root);
  // Comparing the saved nodes, not the slices, means that fields which are never written, such as
  // a sprite's rotation, cannot fail the case.
  EXPECT_TRUE(EXT::CompareNodes(first.root, second.root, true, true))
      << testing::PrintToString(persisttest::own_messages(sink_));
  DeleteSlice(sl);
  DeleteSlice(back);
}

INSTANTIATE_TEST_SUITE_P(Table, SavedTypeKeys, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& p) {
                           // Test names may not contain spaces, so only letters and digits are
                           // kept: "map stores nothing" becomes "mapstoresnothing". Descriptions
                           // must still differ after that.
                           std::string name;
                           for (const char* ch = p.param.what; *ch; ++ch) {
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             if (std::isalnum(static_cast<unsigned char>(*ch))) name += *ch;
                           }
                           return name;
                         });

// A node of the type with the given extra keys, loaded into a new slice.
Slice* load_type(const char* type, const std::function<void(ReloadNode*)>& keys) {
  // The document ends with this function while the slice lives on, so the caller gets only the
  // slice and has to delete it.
  Doc d;
  SetChildString(d.root, "type", type);
  // The callback adds its keys before the load, so whatever it leaves out is loaded as absent.
  keys(d.root);
  Slice* sl = NewSlice(nullptr);
  SliceLoadFromNode(sl, d.root);
  return sl;
}

// Defaults on loading are not those of a new slice. A new panel saves a percent of 0.5 and a new
// layout the directions 1 and 2, but nodes without those keys load as 0.0 and as 0 and 1.
TEST_F(TypeKeys, LoadingClampsAndTakesTheTablesDefaults) {
  Slice* grid = load_type("Grid", [](ReloadNode* n) { SetChildInteger(n, "rows", 0); });
  EXPECT_EQ(GetGridSliceData(grid)->rows, 1);
  EXPECT_EQ(GetGridSliceData(grid)->cols, 1);

  // A primary of 5 is brought down to 1.
  Slice* panel = load_type("Panel", [](ReloadNode* n) { SetChildInteger(n, "primary", 5); });
  EXPECT_EQ(GetPanelSliceData(panel)->primary, 1);
  EXPECT_EQ(GetPanelSliceData(panel)->percent, 0.0);
  // Values that are not finite become 0.0, so none of them can reach the panel's size arithmetic.
  for (double share : {NAN, INFINITY, -INFINITY}) {
    Slice* odd = load_type("Panel", [&](ReloadNode* n) { SetChildFloat(n, "percent", share); });
    EXPECT_EQ(GetPanelSliceData(odd)->percent, 0.0) << share;
    DeleteSlice(odd);
  }

  Slice* layout_absent = load_type("Layout", [](ReloadNode*) {});
  EXPECT_EQ(GetLayoutSliceData(layout_absent)->dir0, 0);
  EXPECT_EQ(GetLayoutSliceData(layout_absent)->dir1, 1);
  // The two directions may not both be even or both be odd. 0 with 2 turns dir1 into 1, and 3 with
  // 1 below turns it into 0; dir0 is kept in both cases.
  Slice* layout_axis = load_type("Layout", [](ReloadNode* n) {
    SetChildInteger(n, "dir0", 0);
    SetChildInteger(n, "dir1", 2);
  });
  EXPECT_EQ(GetLayoutSliceData(layout_axis)->dir1, 1);
  Slice* layout_left = load_type("Layout", [](ReloadNode* n) {
    SetChildInteger(n, "dir0", 3);
    SetChildInteger(n, "dir1", 1);
  });
  EXPECT_EQ(GetLayoutSliceData(layout_left)->dir1, 0);

  Slice* select = load_type("Select", [](ReloadNode* n) { SetChildInteger(n, "index", 2); });
  EXPECT_EQ(GetSelectSliceData(select)->index, 2);
  // The override is never saved, so a loaded select slice has it at -1.
  EXPECT_EQ(GetSelectSliceData(select)->override, -1);

  Slice* rect_absent = load_type("Rectangle", [](ReloadNode*) {});
  RectangleSliceData& r = *GetRectangleSliceData(rect_absent);
  EXPECT_EQ(r.fuzzfactor, 50);
  EXPECT_EQ(r.fz_zoom, 1);
  EXPECT_EQ(r.border, -1);
  EXPECT_EQ(r.style, -1);
  EXPECT_EQ(r.use_raw_box_border, 0);
  EXPECT_EQ(r.raw_box_border, 0);

  Slice* rect_styled = load_type("Rectangle", [](ReloadNode* n) {
    SetChildInteger(n, "style", 1);
    SetChildInteger(n, "fg", 99);
    SetChildInteger(n, "border", -2);
  });
  // Style 1 replaces the saved colour 99 and also the saved border of -2, which ends as 1.
  RectangleSliceData& styled = *GetRectangleSliceData(rect_styled);
  EXPECT_EQ(styled.style, 1);
  EXPECT_TRUE(styled.style_loaded);
  EXPECT_NE(styled.fgcol, 99) << "a style's colours win over the saved ones";
  EXPECT_EQ(styled.border, 1);

  // The presence of the key switches the raw border on, even when its value is 0.
  Slice* rect_raw = load_type("Rectangle", [](ReloadNode* n) { SetChildInteger(n, "raw_box_border", 0); });
  EXPECT_TRUE(GetRectangleSliceData(rect_raw)->use_raw_box_border);

  Slice* text = load_type("Text", [](ReloadNode* n) {
    SetChildString(n, "s", "abc\ndef");
    SetChildInteger(n, "outline", 3);
  });
  EXPECT_EQ(GetTextSliceData(text)->s, "abc\ndef");
  // Any outline that is not zero is expected as -1, here from 3. The sprite flag "fliph" differs:
  // a 2 stays 2.
  EXPECT_EQ(GetTextSliceData(text)->outline, -1);
  EXPECT_EQ(text->Size.y, 20) << "laid out as after a text change";

  for (Slice* s : {grid, panel, layout_absent, layout_axis, layout_left, select, rect_absent, rect_styled, rect_raw,
                   text}) {
    DeleteSlice(s);
  }
  // The streamed part runs only when the check fails, so the first message is read only if there
  // is one.
  EXPECT_TRUE(sink_.empty()) << sink_.texts()[0];
}

// Each case stores a single key next to a fixed d_time of 10 and checks the field it ends up in.
TEST_F(TypeKeys, SpriteLoadingClampsItsValues) {
  struct Case {
    const char* key;
    double value;
    std::function<bool(const SpriteSliceData&)> check;
  };
  // Opacity is held between 0 and 1, and NaN becomes 1. 0.1 is compared as a float, because the
  // stored double is narrowed on loading. With d_time at 10, a d_tick of 50 becomes 11 and -9
  // becomes -1.
  const Case cases[] = {
      {"opacity", 3.0, [](const SpriteSliceData& d) { return d.drawopts.opacity == 1.0f; }},
      {"opacity", -0.5, [](const SpriteSliceData& d) { return d.drawopts.opacity == 0.0f; }},
      {"opacity", NAN, [](const SpriteSliceData& d) { return d.drawopts.opacity == 1.0f; }},
      {"opacity", 0.1, [](const SpriteSliceData& d) { return d.drawopts.opacity == 0.1f; }},
      {"blend_mode", 7, [](const SpriteSliceData& d) { return d.drawopts.blend_mode == 2; }},
      {"blend_mode", -3, [](const SpriteSliceData& d) { return d.drawopts.blend_mode == 0; }},
      {"d_type", 25, [](const SpriteSliceData& d) { return d.d_type == 17; }},
      {"d_tick", 50, [](const SpriteSliceData& d) { return d.d_tick == 11; }},
      {"d_tick", -9, [](const SpriteSliceData& d) { return d.d_tick == -1; }},
      {"pal", 4, [](const SpriteSliceData& d) { return d.pal == 4 && d.paletted; }},
      {"trans", 0, [](const SpriteSliceData& d) { return d.trans == 0; }},
      {"fliph", 2, [](const SpriteSliceData& d) { return d.flipx == 2; }},
  };
  for (const Case& c : cases) {
    Slice* sl = load_type("Sprite", [&](ReloadNode* n) {
      SetChildInteger(n, "d_time", 10);
      // Opacity must be stored as a float, as a whole number would lose the fraction in 0.1 and
      // -0.5.
      if (std::string(c.key) == "opacity") {
        SetChildFloat(n, c.key, c.value);
      } else {
        SetChildInteger(n, c.key, static_cast<std::int64_t>(c.value));
      }
    });
    EXPECT_TRUE(c.check(*GetSpriteSliceData(sl))) << c.key << " " << c.value;
    DeleteSlice(sl);
  }
  // An absent "trans" means transparent, an absent "pal" the default palette.
  Slice* plain = load_type("Sprite", [](ReloadNode*) {});
  EXPECT_EQ(GetSpriteSliceData(plain)->trans, -1);
  EXPECT_EQ(GetSpriteSliceData(plain)->pal, -1);
  EXPECT_EQ(GetSpriteSliceData(plain)->drawopts.opacity, 1.0f);
  DeleteSlice(plain);
  EXPECT_EQ(persisttest::own_messages(sink_), std::vector<std::string>{});
}

// Reporting and table reading have different limits: 11 and 12 are reported but still looked up,
// while 13 and -2 are reported without a lookup.
TEST_F(TypeKeys, SpriteTypesOutsideTheKnownRangeAreReportedAndTheTableNotReadBeyondIt) {
  struct Case {
    std::int64_t type;
    bool reported;
    bool table_read;
    std::int32_t paletted;
  };
  // An asset sprite is never paletted once its asset is loaded.
  const Case cases[] = {{-1, false, true, 0}, {10, false, true, -1}, {9, false, true, 0},
                        {11, true, true, 0},   {12, true, true, 0},   {13, true, false, 0},
                        {-2, true, false, 0},  {0x80000000LL, true, false, 0}};
  for (const Case& c : cases) {
    sink_.clear();
    // Cleared for each case, so the list below holds only the questions this load asked.
    g_paletted_asked.clear();
    Slice* sl = load_type("Sprite", [&](ReloadNode* n) { SetChildInteger(n, "sprtype", c.type); });
    std::int32_t type = GetSpriteSliceData(sl)->spritetype;
    // The saved 64-bit number is cut to 32 bits, so 0x80000000 arrives as -2147483648 and counts
    // as a negative type.
    EXPECT_EQ(type, static_cast<std::int32_t>(c.type));
    EXPECT_EQ(sink_.has(ErrorLevel::ErrorScreen, "LoadSpriteSlice: Unknown type " + std::to_string(type)), c.reported)
        << c.type;
    // Comparing the whole list also shows that the table is asked once at most.
    EXPECT_EQ(g_paletted_asked, c.table_read ? std::vector<std::int32_t>{type} : std::vector<std::int32_t>{})
        << c.type;
    EXPECT_EQ(GetSpriteSliceData(sl)->paletted, c.paletted) << c.type;
    DeleteSlice(sl);
  }
}

TEST_F(TypeKeys, AFrameSpriteSavesItsTypeOnlyAndSaysSo) {
  Slice* sl = NewSliceByType(slSprite, nullptr, 0);
  // Type -1 with no asset name set is what the saver calls a Frame sprite.
  sprite(sl).spritetype = -1;
  sprite(sl).flipx = -1;
  // The child shows that the rest of the slice is still saved: "children" follows "sprtype" even
  // though the flip is dropped.
  NewSlice(sl);
  Doc d;
  SliceSaveToNode(sl, d.root);
  EXPECT_EQ(keys_of(d.root), (std::vector<std::string>{"w=0", "h=0", "vis=-1", "type=Sprite", "sprtype=-1",
                                                       "children"}));
  EXPECT_EQ(sink_.messages(), (std::vector<testkit::Message>{
                                  {ErrorLevel::BugScreen, "SaveSpriteSlice: tried to save Frame sprite"}}));
  DeleteSlice(sl);
}

// A 6 by 4 picture inside the asset folder loads; the same picture
// reached from a document by any path that leaves the folder does not.
TEST_F(TypeKeys, AssetPathsFromADocumentStayInsideTheAssetFolder) {
  if (!testkit::have_tool("convert")) GTEST_SKIP() << "ImageMagick's convert is missing";
  set_sprite_slice_hooks(SpriteSliceHooks{});
  ASSERT_EQ(makedir(program_.file("data/faces")), 0);
  // Both files hold the same picture, so a path that fails to load fails because of where it leads
  // and not because of the image.
  for (const std::string& file : {program_.file("data/faces/hero.png"), program_.file("secret.png")}) {
    ASSERT_EQ(testkit::run_tool({"convert", "-size", "6x4", "xc:#ff0000", "PNG24:" + file}).status, 0);
  }
  // The link lies inside the asset folder but points back to its parent, so "out/secret.png"
  // leaves the folder without any "..".
  ASSERT_EQ(symlink(program_.path().c_str(), program_.file("data/out").c_str()), 0);
  struct Case {
    std::string path;
    bool loads;
  };
  // The refused paths are an absolute one, two that climb with "..", one through the link, and a
  // bare name that exists only outside the folder.
  const Case cases[] = {
      {"faces/hero.png", true},        {program_.file("secret.png"), false}, {"../secret.png", false},
      {"faces/../../secret.png", false}, {"out/secret.png", false},        {"secret.png", false},
  };
  // "secret.png" also lies in the current folder: a name is never tried as
  // given.
  char here[4096];
  // The current folder belongs to the whole process and is put back after the loop. The loop uses
  // EXPECT only, since a failing ASSERT would return before that.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(program_.path().c_str()), 0);
  for (const Case& c : cases) {
    Slice* sl = load_type("Sprite", [&](ReloadNode* n) {
      // The saved size of 10 by 10 tells the outcomes apart: a loaded picture changes it to 6 by
      // 4, a refused one leaves it.
      SetChildInteger(n, "w", 10);
      SetChildInteger(n, "h", 10);
      SetChildInteger(n, "sprtype", -1);
      SetChildString(n, "asset", c.path);
    });
    const SpriteSliceData& d = *GetSpriteSliceData(sl);
    // The name is kept as written even when the picture is refused, so saving again does not lose
    // it.
    EXPECT_EQ(d.assetfile, c.path);
    EXPECT_EQ(sl->Size, c.loads ? (XYPair{6, 4}) : (XYPair{10, 10})) << c.path;
    // The slice saves as it was read either way.
    EXPECT_EQ(type_keys(sl), (std::vector<std::string>{"sprtype=-1", "asset=" + c.path, "trans=-1"}));
    DeleteSlice(sl);
  }
  ASSERT_EQ(chdir(here), 0);
  for (const testkit::Message& m : sink_.messages()) {
    EXPECT_EQ(m.text.find("Data file"), std::string::npos) << "no notification while loading: " << m.text;
  }
}

// Each call gets a null slice or a null node and must log one line and leave the document empty.
TEST_F(TypeKeys, TypeOperationsLogTheirNameOnNullArguments) {
  Doc d;
  Slice* grid = NewSliceByType(slGrid, nullptr, 0);
  SaveGridSlice(grid, nullptr);
  LoadTextSlice(nullptr, d.root);
  SaveSpriteSlice(nullptr, d.root);
  // The grid is also the wrong type for this call, but only the null message appears, so the null
  // check comes first.
  LoadMapSlice(grid, nullptr);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{"SaveGridSlice null ptr", "LoadTextSlice null ptr",
                                                     "SaveSpriteSlice null ptr", "LoadMapSlice null ptr"}));
  EXPECT_EQ(ChildNodeCount(d.root), 0);
  DeleteSlice(grid);
}

}  // namespace
