/*
 * Builds small slice trees, changes them through the linking, cloning, replacing and deleting
 * calls, and checks parent, sibling and child links afterwards. The fixture resets the slice state
 * around each test and installs hooks that route handle lookups to g_table and code names to
 * named_codes, so paths and messages have predictable text. Refused operations are recognised by
 * what they leave in the message sink. Deleting a slice frees everything below it, so tests delete
 * roots only once they have finished with the descendants.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/gfx_test_util.h"
#include "graphics/pages/gfxlibhooks.h"
#include "kit/message_sink.h"
#include "slices/slice.h"

namespace {

// Checks every link invariant of the subtree under sl.
void expect_links(Slice* sl) {
  // A failed ASSERT returns from this call only, not from the test, so a caller that must stop has
  // to wrap the call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(sl->FirstChild == nullptr, sl->NumChildren == 0);
  std::int32_t n = 0;
  Slice* prev = nullptr;
  for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
    ASSERT_EQ(ch->Parent, sl);
    ASSERT_EQ(ch->PrevSibling, prev);
    // Asks whether the child is also above sl. This comes before the recursion, which would not
    // end on a cycle.
    ASSERT_FALSE(IsAncestor(sl, ch));
    expect_links(ch);
    prev = ch;
    ++n;
  }
  // With no children prev is still null, so LastChild must be null too.
  ASSERT_EQ(sl->LastChild, prev);
  ASSERT_EQ(n, sl->NumChildren);
}

// A stand-in handle table of ten slots.
std::vector<Slice*> g_table;
// SetUp assigns eleven entries, so this returns 10, the highest index table_at can take.
std::int32_t table_size() { return static_cast<std::int32_t>(g_table.size()) - 1; }
// The index is not range-checked, so a caller has to compare it with table_size first.
Slice* table_at(std::int32_t slot) { return g_table[static_cast<std::size_t>(slot)]; }
void table_clear(std::int32_t slot) { g_table[static_cast<std::size_t>(slot)] = nullptr; }
// Code 0 gives an empty name even with fallback set; 5 gives "Lookup5" with it and nothing
// without.
std::string named_codes(std::int32_t code, bool fallback) {
  if (code == -100001) return "textbox text";
  if (code == -100000) return "root";
  return fallback && code ? "Lookup" + std::to_string(code) : "";
}

class SliceTree : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slices_state();
    g_table.assign(11, nullptr);
    SliceHooks h;
    h.plotslices_size = table_size;
    h.plotslice_at = table_at;
    h.clear_plotslice = table_clear;
    h.lookup_codename = named_codes;
    set_slice_hooks(h);
  }
  void TearDown() override { reset_slices_state(); }
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
};

// The generator has a fixed seed, so its number sequence is the same on each run. The operands are
// picked blindly: a and b may be the same slice or lie above one another, and a refused operation
// must leave the links as valid as a completed one.
TEST_F(SliceTree, RandomLinkOperationsKeepInvariants) {
  std::mt19937 rng(1234);
  Slice* root = NewSlice(nullptr);
  std::vector<Slice*> all{root};
  // Each new slice hangs under a random earlier one, which gives 31 slices in a single tree.
  for (int k = 0; k < 30; ++k) all.push_back(NewSlice(all[rng() % all.size()]));
  for (int step = 0; step < 4000; ++step) {
    Slice* a = all[rng() % all.size()];
    Slice* b = all[rng() % all.size()];
    switch (rng() % 6) {
      case 0: SetSliceParent(a, b); break;
      case 1: InsertSliceBefore(a, b); break;
      case 2: InsertSliceAfter(a, b); break;
      case 3: SwapSiblingSlices(a, b); break;
      case 4: if (a != root) OrphanSlice(a); break;
      default: {
        // The list is sized to the child count before unlinking fills it. The children must be
        // unlinked before RELINKCHILDREN, which refuses a slice that still has some.
        std::vector<Slice*> kids(static_cast<std::size_t>(a->NumChildren));
        UnlinkChildren(a, kids);
        std::shuffle(kids.begin(), kids.end(), rng);
        RELINKCHILDREN(a, kids);
      }
    }
    // Orphaning can leave several roots. Checking from each root covers the whole forest, since
    // expect_links descends by itself.
    for (Slice* s : all) {
      if (!s->Parent) {
        ASSERT_EQ(s->NextSibling, nullptr);
        ASSERT_EQ(s->PrevSibling, nullptr);
        ASSERT_NO_FATAL_FAILURE(expect_links(s));
      }
    }
  }
  // Every slice is reached once by the pre-order walks of the roots.
  std::size_t seen = 0;
  for (Slice* s : all) {
    if (s->Parent) continue;
    for (Slice* w = s; w; w = NextSliceInTree(w, s)) ++seen;
  }
  EXPECT_EQ(seen, all.size());
  // The roots are gathered before anything is deleted, because deleting one frees its descendants
  // and reading Parent from those entries of all would then touch freed memory.
  std::vector<Slice*> roots;
  for (Slice* s : all) {
    if (!s->Parent) roots.push_back(s);
  }
  for (Slice* r : roots) DeleteSlice(r);
}

TEST_F(SliceTree, RefusedLinksChangeNothing) {
  Slice* root = NewSlice(nullptr);
  Slice* a = NewSlice(root);
  Slice* b = NewSlice(a);
  Slice* other = NewSlice(nullptr);
  // b is a child of a, so this would close a loop.
  SetSliceParent(a, b);
  InsertSliceAfter(root, a);
  SwapSiblingSlices(a, other);
  std::vector<Slice*> none;
  RELINKCHILDREN(root, none);
  // An invalid type is reported but still yields a linked slice, of type slSpecial, with the
  // lookup code that was asked for.
  Slice* bad = NewSliceByType(14, root, 5);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{
                               "Attempted to parent a slice to itself or descendents!",
                               "InsertSliceAfter: Root shouldn't have siblings",
                               "SwapSiblingSlices: slices are not siblings",
                               "RELINKCHILDREN: Already has children",
                               "NewSliceByType: type 14 is invalid"}));
  EXPECT_EQ(b->Parent, a);
  EXPECT_EQ(a->Parent, root);
  EXPECT_EQ(bad->Parent, root);
  EXPECT_EQ(bad->Lookup, 5);
  EXPECT_EQ(bad->SliceType, slSpecial);
  EXPECT_FALSE(bad->Protect);
  expect_links(root);
  DeleteSlice(root);
  DeleteSlice(other);
  // DeleteSlice takes the pointer by reference and nulls it.
  EXPECT_EQ(root, nullptr);
}

TEST_F(SliceTree, InsertAndSwapFixTheEnds) {
  Slice* root = NewSlice(nullptr);
  Slice* c[3];
  for (Slice*& s : c) s = NewSlice(root);
  Slice* first = NewSlice(nullptr);
  Slice* last = NewSlice(nullptr);
  // The first argument is the slice already in place, the second the one being inserted. The order
  // becomes first, c[0], c[1], c[2], last, and the swap below exchanges only the two ends, so c[1]
  // stays at index 2 and c[2] at 3.
  InsertSliceBefore(c[0], first);
  InsertSliceAfter(c[2], last);
  EXPECT_EQ(root->FirstChild, first);
  EXPECT_EQ(root->LastChild, last);
  SwapSiblingSlices(first, last);
  EXPECT_EQ(root->FirstChild, last);
  EXPECT_EQ(root->LastChild, first);
  EXPECT_EQ(SliceChildByIndex(root, 2), c[1]);
  EXPECT_EQ(SliceIndexInParent(c[2]), 3);
  EXPECT_EQ(SliceChildByIndex(root, root->NumChildren), nullptr);
  EXPECT_EQ(SliceChildByIndex(root, -1), nullptr);
  // Setting the parent a slice already has moves it to the end of the children.
  SetSliceParent(c[0], root);
  EXPECT_EQ(root->LastChild, c[0]);
  expect_links(root);
  DeleteSlice(root);
}

TEST_F(SliceTree, DeleteClearsHandleAndSubtree) {
  Slice* root = NewSlice(nullptr);
  Slice* child = NewSlice(root);
  Slice* grandchild = NewSlice(child);
  g_table[3] = grandchild;
  // The table entry and TableSlot have to name each other. Deleting the parent must clear the
  // entry of the grandchild as well.
  grandchild->TableSlot = 3;
  DeleteSlice(child);
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(g_table[3], nullptr);
  EXPECT_EQ(root->NumChildren, 0);
  EXPECT_TRUE(sink_.empty());
  DeleteSlice(root);
}

TEST_F(SliceTree, CloneRules) {
  Slice* src = NewSliceByType(slSpecial, nullptr, -100000);
  src->ClampHoriz = 0;
  src->Pos = {3, 4};
  src->Extra[1] = 9;
  Slice* kid = NewSliceByType(slContainer, src, 7);
  kid->ClampVert = 2;
  struct Case {
    bool foreditor;
    std::int32_t type, lookup, protect;
  };
  // The plain copy turns the special slice into an unprotected container and drops its code
  // -100000 to 0, while the editor copy keeps all three. Position, clamps, extras and the child's
  // code 7 survive in both.
  for (const Case& c : {Case{false, slContainer, 0, 0}, Case{true, slSpecial, -100000, -1}}) {
    Slice* copy = CloneSliceTree(src, true, c.foreditor);
    EXPECT_EQ(copy->SliceType, c.type);
    EXPECT_EQ(copy->Lookup, c.lookup);
    EXPECT_EQ(copy->Protect, c.protect);
    EXPECT_EQ(copy->ClampHoriz, 0);
    EXPECT_EQ(copy->Pos.x, 3);
    EXPECT_EQ(copy->Extra[1], 9);
    ASSERT_EQ(copy->NumChildren, 1);
    EXPECT_EQ(copy->FirstChild->Lookup, 7);
    EXPECT_EQ(copy->FirstChild->ClampVert, 2);
    DeleteSlice(copy);
  }
  // A map slice cannot be cloned, and the result is null.
  Slice* map = NewSlice(nullptr);
  map->SliceType = slMap;
  EXPECT_EQ(CloneSliceTree(map), nullptr);
  DeleteSlice(map);
  DeleteSlice(src);
}

TEST_F(SliceTree, ReplaceTypeKeepsPlaceAndChildren) {
  Slice* root = NewSlice(nullptr);
  Slice* sl = NewSlice(root);
  NewSlice(sl);
  sl->Pos = {5, 6};
  sl->Lookup = 4;
  // The donor supplies only the new type here: it is used up and its pointer nulled, while its
  // lookup code 0 does not replace the 4 on sl.
  Slice* donor = NewSliceByType(slContainer, nullptr, 0);
  ReplaceSliceType(sl, donor);
  EXPECT_EQ(donor, nullptr);
  EXPECT_EQ(sl->SliceType, slContainer);
  EXPECT_EQ(sl->NumChildren, 1);
  EXPECT_EQ(sl->Lookup, 4);
  EXPECT_EQ(sl->Pos.y, 6);
  EXPECT_EQ(sl->Parent, root);
  DeleteSlice(root);
}

TEST_F(SliceTree, PathDumpAndTypeError) {
  Slice* root = NewSliceByType(slContainer, nullptr, 0);
  NewSlice(root);
  NewSlice(root);
  Slice* text = NewSlice(root);
  text->SliceType = slText;
  text->Lookup = -100001;
  // The number in brackets is the child's index in that container: two siblings come before the
  // text slice, so it is 2.
  EXPECT_EQ(SliceDebugPath(text), "/Container[2]/Text(textbox text)");
  Slice* special = NewSliceByType(slSpecial, nullptr, -100000);
  EXPECT_EQ(SliceDebugPath(special), "/Special(root)");
  special->Lookup = 5;
  EXPECT_EQ(SliceDebugPath(special), "/Special(Lookup5)");

  Slice* sprite = NewSlice(text);
  sprite->SliceType = slSprite;
  sprite->Visible = 0;
  // The dump lists only extras that are not zero, so extra1 is missing from the expected line.
  sprite->Extra[0] = 4;
  sprite->Extra[2] = -1;
  sprite->Size = {8, 9};
  sink_.clear();
  SliceDebugDump(sprite, 2);
  EXPECT_EQ(sink_.texts(),
            std::vector<std::string>{"  Sprite lookup: handle:0 pos:0,0 size:8*9 visible:false extra0:4 extra2:-1"});

  sink_.clear();
  // The type is changed under the slice, so the error names the type found, Rectangle, and the
  // type wanted, Text.
  text->SliceType = slRectangle;
  ReportSliceTypeError(text, slText);
  ASSERT_EQ(sink_.messages().size(), 1u);
  EXPECT_EQ(sink_.messages()[0].level, ErrorLevel::ErrorLine);
  EXPECT_EQ(sink_.messages()[0].text.rfind("Attempt to treat slice Rectangle slice (/Container[2]/Rectangle(textbox text)) ", 0), 0u);
  EXPECT_NE(sink_.messages()[0].text.find(" as a Text"), std::string::npos);
  DeleteSlice(root);
  DeleteSlice(special);
}

TEST_F(SliceTree, CorruptHandleSlotsAreReported) {
  Slice* sl = NewSlice(nullptr);
  // 40 lies past the table's last slot, 10. Slot 2 below is in range but holds null, which the
  // message prints as 0.
  sl->TableSlot = 40;
  EXPECT_FALSE(CheckTableSlot(sl));
  EXPECT_EQ(sink_.texts(), std::vector<std::string>{"TableSlot for /Special is invalid: 40"});
  sl->TableSlot = 2;
  sink_.clear();
  EXPECT_FALSE(CheckTableSlot(sl));
  EXPECT_EQ(sink_.texts(), std::vector<std::string>{"TableSlot mismatch! Slice /Special slot is 2 which has 0"});
  DeleteSlice(sl);
}

TEST_F(SliceTree, ScreenSliceFeedsTheRootSize) {
  init_slices();
  ASSERT_NE(ScreenSlice(), nullptr);
  // The hook returns the address of the screen slice's own Size, not a copy, so it depends on
  // init_slices having made that slice.
  EXPECT_EQ(gfxlib_hooks().root_slice_size(), &ScreenSlice()->Size);
}

}  // namespace
