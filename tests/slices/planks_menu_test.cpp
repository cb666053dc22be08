/*
 * Checks how plank menus are filled, cleared, loaded from files and highlighted. The fixture
 * builds a small slice tree with a menu in it, and the tests append copies of a template to that
 * menu, then inspect the copies and the messages caught by the sink. Insert codes in the
 * template's texts are expanded on the way through a hook that the fixture installs. Templates and
 * loaded planks stand outside the tree, so each test deletes its own, while everything below the
 * root goes when the fixture is torn down.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/gfx_test_util.h"
#include "kit/alloc_failure.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "slices/planks.h"
#include "slices/slice_collections.h"
#include "slices/slice_persist.h"
#include "slices/slice_types.h"

namespace {

constexpr std::int32_t kMenuCode = 7;

// Holds the root, the menu and the message sink that the tests share. The menu belongs to the
// root's tree and is not deleted separately.
class PlankMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slices_state();
    SliceLookupHooks h;
    // "${N}" becomes the first argument.
    h.expand_insert_codes = [](const std::string& text, const InsertCodeArgs& args) {
      // Replaces the first "${N}" only, four characters long, and returns other text unchanged.
      // With arg0 at 42, "label ${N}" becomes "label 42".
      std::string out = text;
      const std::size_t at = out.find("${N}");
      if (at != std::string::npos) out.replace(at, 4, std::to_string(args.arg0));
      return out;
    };
    set_slice_lookup_hooks(h);
    root = NewSlice(nullptr);
    // The menu sits two levels below the root, so finding it by its code takes a search deeper
    // than the root's own children.
    menu = NewSliceByType(slContainer, NewSlice(root), kMenuCode);
  }
  void TearDown() override {
    DeleteSlice(root);
    reset_slices_state();
  }
  Slice* text(Slice* parent, const std::string& s, std::int32_t code = 0) {
    Slice* t = NewSliceByType(slText, parent, code);
    ChangeTextSlice(t, s);
    return t;
  }
  // A template: a box holding a plank holder with a label and a highlight.
  Slice* plank_template() {
    Slice* t = NewSlice(nullptr);
    // Must stay the first child and the holder the last: tests reach them through FirstChild and
    // LastChild. Its text also shows whether anything outside the holder was copied.
    text(t, "outside ${N}");
    Slice* holder = NewSliceByType(slContainer, t, lookup::plank_holder);
    // Read back from the copy, to show that the append keeps this setting of the holder.
    holder->ClampHoriz = 0;
    text(holder, "label ${N}", lookup::plank_menu_selectable);
    NewSliceByType(slRectangle, holder, lookup::plank_menu_selectable);
    // The tree has no parent, so the caller must delete it.
    return t;
  }
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink;
  Slice* root = nullptr;
  Slice* menu = nullptr;
};

TEST_F(PlankMenus, AppendCopiesTheHolderKeepingItsCodes) {
  Slice* templ = plank_template();
  InsertCodeArgs args;
  args.arg0 = 42;
  // Only the holder and its two children are copied; the box around them and the outside text stay
  // behind.
  Slice* p = PLANK_MENU_APPEND(root, kMenuCode, templ, args);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Parent, menu);
  EXPECT_EQ(menu->LastChild, p);
  EXPECT_EQ(p->Lookup, lookup::plank_holder);
  // The copied holder is made to fill its parent, whereas a whole template used as a plank,
  // further down, is not.
  EXPECT_TRUE(p->Fill);
  EXPECT_EQ(p->ClampHoriz, 0);
  ASSERT_EQ(p->NumChildren, 2);
  EXPECT_EQ(p->FirstChild->Lookup, lookup::plank_menu_selectable);
  EXPECT_EQ(p->LastChild->Lookup, lookup::plank_menu_selectable);
  EXPECT_EQ(GetTextSliceString(p->FirstChild), "label 42");
  // The codes are expanded in the copy, never in the template, which can therefore be appended
  // again with other arguments.
  EXPECT_EQ(GetTextSliceString(templ->FirstChild), "outside ${N}");

  PlankState st;
  st.m = menu;
  EXPECT_EQ(FIND_ALL_PLANKS(st, menu), std::vector<Slice*>{p});

  // Without a holder the whole template becomes the plank.
  Slice* holder = templ->LastChild;
  DeleteSlice(holder);
  Slice* whole = PLANK_MENU_APPEND(root, kMenuCode, templ, args);
  ASSERT_NE(whole, nullptr);
  // The box had no such code of its own; the append gives it one, so that the plank can be found
  // like the others.
  EXPECT_EQ(whole->Lookup, lookup::plank_holder);
  EXPECT_EQ(whole->SliceType, slContainer);
  EXPECT_FALSE(whole->Fill);
  EXPECT_EQ(GetTextSliceString(whole->FirstChild), "outside 42");
  EXPECT_EQ(menu->NumChildren, 2);
  // The streamed text is evaluated only on failure, when the sink has at least one message to
  // index.
  EXPECT_TRUE(sink.empty()) << sink.texts()[0];
  DeleteSlice(templ);
}

// Whichever allocation of the copy fails, every slice the plank keeps has
// the lookup code of the slice it was copied from (Extra[0] tells which).
TEST_F(PlankMenus, AllocationFailureAnywhereInTheCopyKeepsEachCodeOnItsOwnSlice) {
  // Six slices numbered 1 to 6 in Extra[0]. Slices 2 and 4 share a code, and others have 5, -7 or
  // 0, so a code that slipped to a neighbour would be noticed.
  Slice* templ = NewSlice(nullptr);
  Slice* holder = NewSliceByType(slContainer, templ, lookup::plank_holder);
  holder->Extra[0] = 1;
  text(holder, "a", lookup::plank_menu_selectable)->Extra[0] = 2;
  NewSliceByType(slRectangle, holder, 5)->Extra[0] = 3;
  Slice* inner = NewSliceByType(slContainer, holder, lookup::plank_menu_selectable);
  inner->Extra[0] = 4;
  NewSliceByType(slEllipse, inner, -7)->Extra[0] = 5;
  NewSliceByType(slLine, holder, 0)->Extra[0] = 6;
  // Finds the original by its number rather than its code, as the code is what is being tested.
  // The cast gives both returns the same type, which the lambda's deduced return type requires.
  const auto source_of = [&](Slice* copy) {
    for (Slice* s = holder; s; s = NextSliceInTree(s, holder))
      if (s->Extra[0] == copy->Extra[0]) return s;
    return static_cast<Slice*>(nullptr);
  };
  bool whole = false;
  // Makes a later allocation fail on each pass, until n lies beyond the last one and the copy
  // completes undisturbed.
  for (std::int64_t n = 0; !whole; n++) {
    Slice* p = nullptr;
    {
      // The inner block limits the failure to the append, so the checks below can allocate freely;
      // reached() has to be read before it closes.
      testkit::FailNthNothrowAlloc fail(n);
      p = PLANK_MENU_APPEND(root, kMenuCode, templ, InsertCodeArgs{});
      whole = !fail.reached();
    }
    // Runs zero times when the append gave null. A partial plank is accepted as long as each slice
    // in it has its own code.
    for (Slice* s = p; s; s = NextSliceInTree(s, p)) {
      Slice* src = source_of(s);
      ASSERT_NE(src, nullptr) << "failing allocation " << n;
      EXPECT_EQ(s->Lookup, src->Lookup) << "failing allocation " << n << ", slice " << s->Extra[0];
    }
    if (whole) {
      ASSERT_NE(p, nullptr);
      std::int32_t count = 0;
      for (Slice* s = p; s; s = NextSliceInTree(s, p)) count++;
      // Only the undisturbed pass must yield all six slices.
      EXPECT_EQ(count, 6);
    }
    // Empties the menu so that the next pass starts afresh.
    DeleteSliceChildren(menu);
  }
  DeleteSlice(templ);
}

TEST_F(PlankMenus, AppendsFromTheDefaultCollectionOfAKind) {
  // Here the third argument names a kind of collection instead of passing a template, and the
  // plank must come out with the same holder code and fill.
  Slice* p = PLANK_MENU_APPEND(root, kMenuCode, collection_kind::item_plank, InsertCodeArgs{});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Parent, menu);
  EXPECT_EQ(p->Lookup, lookup::plank_holder);
  EXPECT_TRUE(p->Fill);
  EXPECT_NE(LookupSlice(lookup::plank_menu_selectable, p), nullptr);
  EXPECT_EQ(menu->NumChildren, 1);
}

TEST_F(PlankMenus, AppendAndClearRefusals) {
  Slice* templ = plank_template();
  const InsertCodeArgs args;
  // One wrong argument at a time: no root, a code that is in no slice, and no template.
  EXPECT_EQ(PLANK_MENU_APPEND(nullptr, kMenuCode, templ, args), nullptr);
  EXPECT_EQ(PLANK_MENU_APPEND(root, 99, templ, args), nullptr);
  EXPECT_EQ(PLANK_MENU_APPEND(root, kMenuCode, nullptr, args), nullptr);
  PLANK_MENU_CLEAR(nullptr, kMenuCode);
  PLANK_MENU_CLEAR(root, -5);
  // Compares the whole list in order, so each refused call must report once and nothing else may
  // be reported.
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "PLANK_MENU_APPEND: null slice ptr"},
                                 {ErrorLevel::BugScreen, "PLANK_MENU_APPEND: menu not found: 99"},
                                 {ErrorLevel::BugScreen, "PLANK_MENU_APPEND: plank collection null ptr"},
                                 {ErrorLevel::BugScreen, "PLANK_MENU_CLEAR: null slice ptr"},
                                 {ErrorLevel::BugScreen, "PLANK_MENU_CLEAR: menu not found: -5"},
                             }));
  EXPECT_EQ(menu->NumChildren, 0);
  DeleteSlice(templ);
}

TEST_F(PlankMenus, ClearingTheSpellListsGoesOnPastAMissingOne) {
  // Only one of the spell lists exists here; the missing one must be reported without keeping this
  // one from being emptied.
  Slice* spells = NewSliceByType(slContainer, root, lookup::spell_spelllist);
  NewSlice(spells);
  NewSlice(spells);
  NewSlice(menu);
  clear_spell_planks(root);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"PLANK_MENU_CLEAR: menu not found: -102015"});
  EXPECT_EQ(spells->NumChildren, 0);
  // The plain menu is not a spell list and keeps its child until it is cleared by its own code.
  EXPECT_EQ(menu->NumChildren, 1);
  PLANK_MENU_CLEAR(root, kMenuCode);
  EXPECT_EQ(menu->NumChildren, 0);
}

TEST_F(PlankMenus, LoadsAPlankFromAFile) {
  testkit::TempDir dir;
  Slice* templ = plank_template();
  SliceSaveToFile(templ, dir.file("with.slice"));
  Slice* holder = templ->LastChild;
  // Done after the first save, so the two files differ only in having the holder.
  DeleteSlice(holder);
  SliceSaveToFile(templ, dir.file("without.slice"));
  DeleteSlice(templ);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is loaded.
  std::ofstream(dir.file("junk.slice")) << "not a document";

  Slice* p = load_plank_from_file(dir.file("with.slice"));
  ASSERT_NE(p, nullptr);
  // The holder comes back cut loose from the box it was saved in, and the caller must delete it.
  EXPECT_EQ(p->Parent, nullptr);
  EXPECT_EQ(p->Lookup, lookup::plank_holder);
  EXPECT_EQ(p->FirstChild->Lookup, lookup::plank_menu_selectable);
  EXPECT_EQ(p->Context, nullptr);
  DeleteSlice(p);
  EXPECT_TRUE(sink.empty());

  // Three different failures, each giving null: a readable file with no holder, a file that is not
  // there, and one that cannot be parsed.
  EXPECT_EQ(load_plank_from_file(dir.file("without.slice")), nullptr);
  EXPECT_EQ(load_plank_from_file(dir.file("missing.slice")), nullptr);
  EXPECT_EQ(load_plank_from_file(dir.file("junk.slice")), nullptr);
  const std::vector<std::string> texts = sink.texts();
  const std::vector<std::string> want = {
      "load_plank_from_file: could not find plank holder",
      "load_plank_from_file: unable to open file \"" + dir.file("missing.slice") + "\"",
      "load_plank_from_file: unable to load slices from \"" + dir.file("junk.slice") + "\"",
  };
  // Asks only that each message is among the reports, so additional ones do no harm.
  for (const std::string& w : want) {
    EXPECT_TRUE(sink.has(ErrorLevel::DebugAndPopup, w)) << w;
  }
}

TEST_F(PlankMenus, StatesSetTheLooksOfSelectables) {
  Slice* p = NewSliceByType(slContainer, menu, lookup::plank_holder);
  Slice* label = text(p, "x", lookup::plank_menu_selectable);
  Slice* plain = text(p, "y");
  Slice* box = NewSliceByType(slRectangle, p, lookup::plank_menu_selectable);
  ChangeRectangleSlice(box, 2);  // a box style, dropped by the highlight
  Slice* line = NewSliceByType(slLine, p, lookup::plank_menu_selectable);
  // Selectable but neither text nor rectangle: no state may make it visible.
  line->Visible = 0;
  PlankState st;
  struct Case {
    std::int32_t state, text_col;
    bool box_shown;
    std::int32_t box_bg, box_style;
  };
  // States 1, 3 and 5 show the box in colour -8 without a style; 0, 2, 4 and 9 hide it and leave
  // its colour and style alone. State 6 shows the box but changes no colours, so the label keeps
  // 123.
  const Case cases[] = {{0, -2, false, 77, 2}, {1, -5, true, -8, -1}, {2, -3, false, 77, 2},
                        {3, -7, true, -8, -1}, {4, -19, false, 77, 2}, {5, -21, true, -8, -1},
                        {9, -38, false, 77, 2}, {6, 123, true, 77, 2}};
  for (const Case& c : cases) {
    GetTextSliceData(label)->col = 123;
    // Starts the box at the opposite of what is expected, so a state that leaves visibility
    // untouched fails.
    box->Visible = c.box_shown ? 0 : -1;
    auto* r = GetRectangleSliceData(box);
    r->style = 2;
    r->bgcol = 77;
    SET_PLANK_STATE(st, p, c.state);
    EXPECT_EQ(GetTextSliceData(label)->col, c.text_col) << c.state;
    EXPECT_EQ(GetTextSliceData(plain)->col, 0) << c.state;
    EXPECT_EQ(bool(box->Visible), c.box_shown) << c.state;
    EXPECT_EQ(r->bgcol, c.box_bg) << c.state;
    EXPECT_EQ(r->style, c.box_style) << c.state;
    EXPECT_EQ(line->Visible, 0);
  }

  // Static, so that the lambda below can reach it without a capture.
  static std::vector<std::pair<Slice*, std::int32_t>> calls;
  st.set_state = [](Slice* sl, std::int32_t s) { calls.push_back({sl, s}); };
  SET_PLANK_STATE(st, p, 4);
  // The callback gets each selectable in tree order, the line included, and skips the text without
  // the code.
  EXPECT_EQ(calls, (std::vector<std::pair<Slice*, std::int32_t>>{{label, 4}, {box, 4}, {line, 4}}));
  SET_PLANK_STATE(st, nullptr, 1);
  EXPECT_TRUE(sink.has(ErrorLevel::BugScreen, "SET_PLANK_STATE: null slice ptr"));
}

}  // namespace
