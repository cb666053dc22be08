/*
 * Checks how slices are written to RELOAD nodes and files and read back. Tests build a slice, save
 * it to a document's root and compare the key list, or put odd values into nodes by hand and load
 * those. The handle hook records what a load would restore instead of using a real table, and the
 * collected reports show what was refused. The later tests cover collection contexts, whole files,
 * and a binary document assembled byte by byte whose names are repeated.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "graphics/gfx_test_util.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "slices/persist_test_util.h"
#include "slices/slice.h"
#include "slices/slice_persist.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;
using persisttest::Doc;
using persisttest::keys_of;

namespace {

// A stand-in handle table.
std::vector<std::pair<Slice*, std::int32_t>> g_handles;
// Sets TableSlot as well as recording the pair. Tests that give a slice a slot this way put it
// back to 0 before deleting the slice.
void remember_handle(Slice* sl, std::int32_t slot) {
  g_handles.emplace_back(sl, slot);
  sl->TableSlot = slot;
}

class SlicePersist : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slices_state();
    // The pairs hold raw pointers to slices that the previous test has deleted, so none may be
    // carried over.
    g_handles.clear();
    SliceHooks h;
    h.set_plotslice_handle = remember_handle;
    set_slice_hooks(h);
  }
  void TearDown() override { reset_slices_state(); }
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
};

TEST_F(SlicePersist, ANewSliceSavesSizeVisibilityAndTypeOnly) {
  Slice* sl = NewSlice(nullptr);
  sl->Size = {0, 0};
  Doc d;
  SliceSaveToNode(sl, d.root);
  // Width, height and visibility are written even when they are 0 or the new slice's own value.
  // Other common fields are left out at their defaults, and the type comes last.
  EXPECT_EQ(keys_of(d.root), (std::vector<std::string>{"w=0", "h=0", "vis=-1", "type=Special"}));
  DeleteSlice(sl);
}

// Each case changes a new Container and gives the keys its save has beyond
// "w", "h", "vis" and "type".
struct KeyCase {
  const char* what;
  std::function<void(Slice*)> change;
  std::vector<std::string> extra;
};

// Targets are saved only along with a tick count: the velocity case sets TargX and TargY without
// ticks and expects neither key. The timed move drops "ty" because that target is 0. A clamp of 0
// is written, since the default is 1.
const KeyCase kKeyCases[] = {
    {"lookup", [](Slice* s) { s->Lookup = -102008; }, {"lookup=-102008"}},
    {"position", [](Slice* s) { s->Pos = {-4, 9}; }, {"x=-4", "y=9"}},
    {"clamping", [](Slice* s) { s->ClampHoriz = 2; s->ClampVert = 0; }, {"clamph=2", "clampv=0"}},
    {"flags", [](Slice* s) { s->EditorHideChildren = s->Paused = s->Clip = s->Fill = -1; },
     {"editorhidechildren=-1", "paused=-1", "clip=-1", "fill=-1"}},
    {"velocity without a timed move",
     [](Slice* s) { s->VelX = 3; s->VelTicksY = 2; s->TargX = 50; s->TargY = 7; },
     {"vx=3", "vticky=2"}},
    {"timed move", [](Slice* s) { s->TargX = 50; s->TargY = 0; s->TargTicks = 4; }, {"tx=50", "ttick=4"}},
    {"alignment", [](Slice* s) { s->AlignHoriz = 2; s->AnchorVert = 1; }, {"alignh=2", "anchorv=1"}},
    {"padding", [](Slice* s) { s->PaddingTop = 1; s->PaddingLeft = -60; s->PaddingBottom = 3; },
     {"padt=1", "padl=-60", "padb=3"}},
    {"cover, fill mode, sorting",
     [](Slice* s) { s->CoverChildren = 3; s->FillMode = 2; s->Sort = -5; s->AutoSort = 4; },
     {"cover=3", "fillmode=2", "sort=-5", "autosort=4"}},
    {"extra", [](Slice* s) { s->Extra[0] = 1; s->Extra[2] = -1; }, {"extra0=1", "extra2=-1"}},
};

// Joins the slice fixture with the table, so each entry runs as a test of its own with fresh
// state.
class CommonKeys : public SlicePersist, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CommonKeys, WrittenWhenTheyDifferFromTheDefaultAndReadBack) {
  const KeyCase& c = GetParam();
  Slice* sl = NewSliceByType(slContainer, nullptr, 0);
  sl->Size = {20, 10};
  c.change(sl);
  Doc d;
  SliceSaveToNode(sl, d.root);
  // The keys are written in the table's order: lookup, x, y, w, h, vis, ...
  std::vector<std::string> want;
  std::size_t k = 0;
  // Moves the front entries with this prefix into the expected list and stops at the first that
  // differs. For the position case it takes "x=-4" and then "y=9", which leaves k at 2 and nothing
  // for the tail.
  auto take = [&](const std::string& prefix) {
    while (k < c.extra.size() && c.extra[k].starts_with(prefix)) want.push_back(c.extra[k++]);
  };
  take("lookup=");
  take("x=");
  take("y=");
  want.insert(want.end(), {"w=20", "h=10", "vis=-1"});
  // What is left belongs after the three fixed keys, in the order the table entry gives.
  want.insert(want.end(), c.extra.begin() + static_cast<long>(k), c.extra.end());
  want.push_back("type=Container");
  EXPECT_EQ(keys_of(d.root), want);

  Slice* back = NewSlice(nullptr);
  SliceLoadFromNode(back, d.root);
  Doc again;
  SliceSaveToNode(back, again.root);
  // Saving, loading and saving again must give the same document, so a key that is written but not
  // read back shows up here.
  EXPECT_TRUE(EXT::CompareNodes(d.root, again.root, true, false));
  EXPECT_EQ(back->SliceType, slContainer);
  // Without ticks the target was not saved: the 50 of the velocity case comes back as 0, while
  // that of the timed move comes back as 50.
  EXPECT_EQ(back->TargX, sl->TargTicks > 0 ? sl->TargX : 0);
  DeleteSlice(sl);
  DeleteSlice(back);
  // The streamed text is evaluated only if the check fails, so [0] is not reached while the list
  // is empty.
  EXPECT_TRUE(sink_.empty()) << sink_.texts()[0];
}

INSTANTIATE_TEST_SUITE_P(Table, CommonKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& p) {
                           std::string name;
                           for (const char* ch = p.param.what; *ch; ++ch) {
                             // Test names may not hold spaces or commas, so "cover, fill mode,
                             // sorting" becomes "coverfillmodesorting". The results must also
                             // differ from entry to entry. The cast matters because isalnum is
                             // undefined for negative char values.
                             if (std::isalnum(static_cast<unsigned char>(*ch))) name += *ch;
                           }
                           return name;
                         });

TEST_F(SlicePersist, AbsentKeysLoadTheirDefaults) {
  Slice* sl = NewSliceByType(slContainer, nullptr, 0);
  // The fields are given other values first, so the load has to write the defaults and cannot just
  // leave absent keys alone.
  sl->Pos = {5, 5};
  sl->Lookup = 3;
  sl->Clip = -1;
  sl->TargResidueX = 0.25;
  sl->ScreenPos = {7, 8};
  Doc d;
  SetChildString(d.root, "type", "Container");
  SliceLoadFromNode(sl, d.root);
  // An absent "vis" means hidden, while a new slice is visible. That is why a save has to write
  // the key even for an ordinary visible slice.
  EXPECT_EQ(sl->Visible, 0);
  EXPECT_EQ(sl->ClampHoriz, 1);
  EXPECT_EQ(sl->ClampVert, 1);
  EXPECT_EQ(sl->Pos, (XYPair{0, 0}));
  EXPECT_EQ(sl->Lookup, 0);
  EXPECT_EQ(sl->Clip, 0);
  // Not stored, so left as they were.
  EXPECT_EQ(sl->TargResidueX, 0.25);
  EXPECT_EQ(sl->ScreenPos, (XYPair{7, 8}));
  DeleteSlice(sl);
}

TEST_F(SlicePersist, ValuesAreNarrowedAndBooleansNormalised) {
  Doc d;
  // Only the low 32 bits are kept, so 0x100000005 becomes 5.
  SetChildInteger(d.root, "x", 0x100000005LL);
  // Any true value is stored as -1, whether it comes as 7, as the string "1" or as a wide integer.
  SetChildInteger(d.root, "vis", 7);
  SetChildString(d.root, "paused", "1");
  // Nonzero though its low 32 bits are not.
  SetChildInteger(d.root, "clip", 0x100000000LL);
  SetChildInteger(d.root, "y", -1);
  // "Root" is accepted as a type name and gives a Special slice.
  SetChildString(d.root, "type", "Root");
  Slice* sl = NewSlice(nullptr);
  SliceLoadFromNode(sl, d.root);
  EXPECT_EQ(sl->Pos, (XYPair{5, -1}));
  EXPECT_EQ(sl->Visible, -1);
  EXPECT_EQ(sl->Paused, -1);
  EXPECT_EQ(sl->Clip, -1);
  EXPECT_EQ(sl->SliceType, slSpecial);
  Doc out;
  SliceSaveToNode(sl, out.root);
  EXPECT_EQ(NodeType(ChildByName(out.root, "y")), NODE_INTEGER);
  EXPECT_EQ(NodeInteger(ChildByName(out.root, "y")), -1);
  DeleteSlice(sl);
}

TEST_F(SlicePersist, PropertyHelpersOnNullNodesAndEmptyStrings) {
  Doc d;
  // An empty string is not worth a key, so nothing is added. The same call on a null node returns
  // without a report, while a value that would need saving is reported.
  SaveProp(d.root, "s", std::string());
  EXPECT_EQ(ChildNodeCount(d.root), 0);
  SaveProp(nullptr, "s", std::string());
  EXPECT_TRUE(sink_.empty());
  SaveProp(nullptr, "n", 1);
  SaveProp(nullptr, "s", std::string("x"));
  EXPECT_EQ(LoadProp(nullptr, "k", 4), 4);
  // The default is returned as given: 4 stays 4 and is not turned into -1 as a stored value would
  // be.
  EXPECT_EQ(LoadPropBool(nullptr, "k", 4), 4);
  EXPECT_EQ(LoadPropFloat(nullptr, "k", 0.5), 0.5);
  EXPECT_EQ(LoadPropStr(nullptr, "k", "d"), "d");
  Slice* sl = NewSlice(nullptr);
  SliceSaveToNode(nullptr, d.root);
  SliceSaveToNode(sl, nullptr);
  SliceLoadFromNode(nullptr, d.root);
  SliceLoadFromNode(sl, nullptr);
  DeleteSlice(sl);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{
                               "SaveProp null node ptr", "SaveProp null node ptr", "LoadProp null node ptr",
                               "LoadPropBool null node ptr", "LoadPropFloat null node ptr",
                               "LoadPropStr null node ptr", "SliceSaveToNode null slice ptr",
                               "SliceSaveToNode null node ptr", "SliceLoadFromNode null slice ptr",
                               "SliceLoadFromNode null node ptr"}));
  SetChildInteger(d.root, "zero", 0);
  // A stored 0 wins over a true default; the default counts only when the key is missing.
  EXPECT_EQ(LoadPropBool(d.root, "zero", -1), 0);
  EXPECT_EQ(LoadPropBool(d.root, "absent", 9), 9);
}

// A saved tree: root Container (x 1) with a Special child (y 2) and a
// Container child (lookup 4) that has one child of its own.
void build_saved_tree(ReloadNode* root) {
  Slice* top = NewSliceByType(slContainer, nullptr, 0);
  top->Pos.x = 1;
  NewSlice(top)->Pos.y = 2;
  Slice* second = NewSliceByType(slContainer, top, 4);
  NewSlice(second);
  SliceSaveToNode(top, root);
  // The slices are gone once saved, so callers are left with the nodes alone.
  DeleteSlice(top);
}

TEST_F(SlicePersist, ChildrenAreSavedInOrderUnderUnnamedNodes) {
  Doc d;
  build_saved_tree(d.root);
  ReloadNode* children = ChildByName(d.root, "children");
  ASSERT_NE(children, nullptr);
  EXPECT_EQ(NextSiblingNode(children), nullptr) << "children come last";
  ASSERT_EQ(ChildNodeCount(children), 2);
  // The first child has no "children" node in its key list because it has no children. The second
  // one has such a node with a single entry.
  ReloadNode* first = FirstChildNode(children);
  EXPECT_EQ(NodeName(first), "");
  EXPECT_EQ(keys_of(first), (std::vector<std::string>{"y=2", "w=0", "h=0", "vis=-1", "type=Special"}));
  EXPECT_EQ(ChildNodeCount(ChildByName(NextSiblingNode(first), "children")), 1);
}

TEST_F(SlicePersist, LoadingAppendsAfterExistingChildrenAndAcceptsAnyChildNames) {
  Doc d;
  build_saved_tree(d.root);
  for (ReloadNode* n = FirstChildNode(ChildByName(d.root, "children")); n; n = NextSiblingNode(n)) {
    // Adds a key that loading does not know, which must be passed over without a report.
    SetChildString(n, "ignored key", "x");
  }
  Slice* sl = NewSlice(nullptr);
  Slice* old1 = NewSlice(sl);
  Slice* old2 = NewSlice(sl);
  SliceLoadFromNode(sl, d.root);
  // Existing children are reported but do not stop the load. The two saved ones are appended,
  // making four, and the root's own fields are still read.
  EXPECT_EQ(sink_.texts(), std::vector<std::string>{"SliceLoadFromNode slice already has 2 children"});
  ASSERT_EQ(sl->NumChildren, 4);
  EXPECT_EQ(SliceChildByIndex(sl, 0), old1);
  EXPECT_EQ(SliceChildByIndex(sl, 1), old2);
  EXPECT_EQ(SliceChildByIndex(sl, 2)->Pos.y, 2);
  EXPECT_EQ(SliceChildByIndex(sl, 3)->Lookup, 4);
  EXPECT_EQ(SliceChildByIndex(sl, 3)->NumChildren, 1);
  EXPECT_EQ(sl->Pos.x, 1);
  DeleteSlice(sl);
}

TEST_F(SlicePersist, SavingIntoANonEmptyNodeOverwritesKeysAndSays) {
  Doc d;
  SetChildInteger(d.root, "w", 99);
  SetChildInteger(d.root, "other", 1);
  Slice* sl = NewSlice(nullptr);
  sl->Size = {3, 4};
  SliceSaveToNode(sl, d.root);
  EXPECT_EQ(sink_.texts(), std::vector<std::string>{"SliceSaveToNode non-empty node has 2 children"});
  // "w" is overwritten where it stands, "other" survives, and the missing keys are appended behind
  // it. So the order differs from a save into an empty node.
  EXPECT_EQ(keys_of(d.root), (std::vector<std::string>{"w=3", "other=1", "h=4", "vis=-1", "type=Special"}));
  DeleteSlice(sl);
}

TEST_F(SlicePersist, UnknownTypesAndClassesStopThatSliceOnly) {
  struct Case {
    const char* type;
    bool with_class;
    std::vector<std::string> texts;
  };
  // Type names are case-sensitive, and a missing type is treated as an empty name. The last case
  // has a valid type but is refused for its class, with one report instead of two.
  const Case cases[] = {
      {"Button", false,
       {"Unrecognized slice name \"Button\"", "Could not load slice: invalid type Button"}},
      {"container", false,
       {"Unrecognized slice name \"container\"", "Could not load slice: invalid type container"}},
      {nullptr, false, {"Unrecognized slice name \"\"", "Could not load slice: invalid type "}},
      {"Special", true, {"Could not load slice: invalid class MyWidget"}},
  };
  for (const Case& c : cases) {
    sink_.clear();
    Doc d;
    build_saved_tree(d.root);
    // The first child is the one damaged, so that a good sibling follows it.
    ReloadNode* bad = FirstChildNode(ChildByName(d.root, "children"));
    if (c.type) {
      SetChildString(bad, "type", c.type);
    } else {
      FREENODE(ChildByName(bad, "type"));
    }
    if (c.with_class) SetChildString(bad, "class", "MyWidget");
    // A child of its own, which must not be loaded.
    SetChildNull(SetChildNull(bad, "children"), "");
    Slice* sl = NewSlice(nullptr);
    SliceLoadFromNode(sl, d.root);
    EXPECT_EQ(sink_.texts(), c.texts) << (c.type ? c.type : "(none)");
    EXPECT_EQ(sink_.messages().back().level, ErrorLevel::ErrorScreen);
    ASSERT_EQ(sl->NumChildren, 2);
    Slice* partial = sl->FirstChild;
    // The position is read before the type is checked, so it remains on the refused slice. The
    // slice itself stays in the tree as the Special that NewSlice made, without its saved child.
    EXPECT_EQ(partial->Pos.y, 2) << "common fields stay";
    EXPECT_EQ(partial->SliceType, slSpecial) << "old type stays";
    EXPECT_EQ(partial->NumChildren, 0);
    EXPECT_EQ(partial->NextSibling->NumChildren, 1) << "the following sibling still loads";
    DeleteSlice(sl);
  }
}

TEST_F(SlicePersist, HandlesAreSavedAndRestoredOnlyWhenAskedAndInRange) {
  Slice* sl = NewSlice(nullptr);
  sl->TableSlot = 12;
  Doc plain, with;
  SliceSaveToNode(sl, plain.root);
  // The third argument asks for the handle. Without it the key is not written, and a load without
  // it ignores a key that is there.
  SliceSaveToNode(sl, with.root, true);
  EXPECT_EQ(ChildByName(plain.root, "tableslot_handle"), nullptr);
  EXPECT_EQ(keys_of(with.root).back(), "tableslot_handle=12");
  sl->TableSlot = 0;
  SliceLoadFromNode(sl, with.root);
  EXPECT_TRUE(g_handles.empty());
  SliceLoadFromNode(sl, with.root, true);
  ASSERT_EQ(g_handles.size(), 1u);
  EXPECT_EQ(g_handles[0], std::make_pair(sl, 12));
  sl->TableSlot = 0;
  DeleteSlice(sl);

  // A damaged save's slot never reaches the table.
  for (std::int64_t slot : {-1LL, -2147483648LL, 1000001LL, 2147483647LL, 0x100000000LL}) {
    // Cleared for each slot, so a pair or report from one value cannot pass for that of the next.
    g_handles.clear();
    sink_.clear();
    Doc d;
    SetChildString(d.root, "type", "Special");
    SetChildInteger(d.root, "tableslot_handle", slot);
    Slice* s = NewSlice(nullptr);
    SliceLoadFromNode(s, d.root, true);
    EXPECT_TRUE(g_handles.empty()) << slot;
    EXPECT_EQ(s->TableSlot, 0);
    // 2^32 narrows to 0, which means no handle.
    EXPECT_EQ(sink_.empty(), slot == 0x100000000LL) << slot;
    DeleteSlice(s);
  }
  Doc edge;
  SetChildString(edge.root, "type", "Special");
  // The limit itself is still accepted.
  SetChildInteger(edge.root, "tableslot_handle", kMaxLoadedSliceHandle);
  Slice* s = NewSlice(nullptr);
  SliceLoadFromNode(s, edge.root, true);
  EXPECT_EQ(g_handles.back(), std::make_pair(s, kMaxLoadedSliceHandle));
  s->TableSlot = 0;
  DeleteSlice(s);
}

TEST_F(SlicePersist, CollectionContextSavesItsNameAndDescribesItself) {
  struct Case {
    std::int32_t id;
    const char* name;
    const char* description;
  };
  for (const Case& c : {Case{-1, "", "Collection"}, Case{0, "", "Collection 0"},
                        Case{5, "Shop", "Collection 5 Shop"}, Case{-1, "Shop", "Collection Shop"}}) {
    // An id of -1 and an empty name are each left out: (-1, "Shop") gives "Collection Shop" and
    // (0, "") gives "Collection 0". Id 0 is therefore a real id.
    SliceCollectionContext ctx(c.id, c.name);
    EXPECT_EQ(ctx.description(), c.description);
  }
  Slice* sl = NewSlice(nullptr);
  sl->Context = new SliceCollectionContext(3, "menus");
  Doc d;
  SliceSaveToNode(sl, d.root);
  EXPECT_EQ(keys_of(d.root).back(), "collection_name=menus");
  // The pointer is kept to show that the load fills in the existing context. The name is replaced,
  // and the id stays 7.
  auto* ctx = new SliceCollectionContext(7);
  Slice* back = NewSlice(nullptr);
  back->Context = ctx;
  SliceLoadFromNode(back, d.root);
  EXPECT_EQ(ctx->name, "menus");
  EXPECT_EQ(ctx->id, 7);
  DeleteSlice(sl);
  DeleteSlice(back);
}

TEST_F(SlicePersist, FilesRoundTripAndRefuseWithoutChangingTheSlice) {
  testkit::TempDir dir;
  Slice* sl = NewSliceByType(slContainer, nullptr, 0);
  sl->Size = {30, 40};
  NewSlice(sl)->Extra[1] = 6;
  const std::string file = dir.file("slicetree_0_5.reld");
  SliceSaveToFile(sl, file);
  // A finished save must not leave a temporary file beside the real one.
  EXPECT_FALSE(testkit::file_exists(file + ".tmp"));
  Slice* back = NewSlice(nullptr);
  // back has no context yet, so the load makes one with the id 5 given here.
  SliceLoadFromFile(back, file, false, 5);
  ASSERT_NE(back->Context, nullptr);
  EXPECT_EQ(back->Context->description(), "Collection 5");
  EXPECT_EQ(back->Size, (XYPair{30, 40}));
  ASSERT_EQ(back->NumChildren, 1);
  EXPECT_EQ(back->FirstChild->Extra[1], 6);
  EXPECT_TRUE(sink_.empty());

  // Has a context already: an engine bug, nothing loaded.
  SliceLoadFromFile(back, file);
  EXPECT_EQ(sink_.messages().back(), (testkit::Message{ErrorLevel::BugScreen, "SLICELOADFROMFILE: sl has Context"}));
  EXPECT_EQ(back->NumChildren, 1);

  sink_.clear();
  Slice* fresh = NewSlice(nullptr);
  fresh->Size = {1, 2};
  // The file has to be read before the slice is touched. On failure fresh has neither gained a
  // context nor lost its size.
  SliceLoadFromFile(fresh, dir.file("missing.reld"));
  EXPECT_TRUE(sink_.has(ErrorLevel::ErrorScreen, "SliceLoadFromFile: couldn't read " + dir.file("missing.reld")));
  EXPECT_EQ(fresh->Context, nullptr);
  EXPECT_EQ(fresh->Size, (XYPair{1, 2}));
  DeleteSlice(sl);
  DeleteSlice(back);
  DeleteSlice(fresh);
}

// A RELD file written by hand: its name table may hold a name twice, which
// our writer never does, and each node refers to the entry it likes.
struct RawNode {
  // Counts into the name table from 1; 0 stands for a node without a name. Kind 1 uses value, kind
  // 6 uses text, and the other member is ignored.
  int name;
  int kind;  // 0 none, 1 an 8-bit integer, 6 a string
  std::string text;
  int value = 0;
  std::vector<RawNode> children;
};
// The body is built first because its size goes in front of it, not counting the four size bytes
// themselves. Children are written into the body, so a node's size covers its whole subtree.
void put_raw(testkit::Bytes& out, const RawNode& n) {
  testkit::Bytes body;
  testkit::put_u8(body, static_cast<std::uint8_t>(n.name));  // below 64: one varint byte
  testkit::put_u8(body, static_cast<std::uint8_t>(n.kind));
  if (n.kind == 1) testkit::put_u8(body, static_cast<std::uint8_t>(n.value));
  if (n.kind == 6) {
    // Text lengths and child counts are written as one byte, so the texts and child lists must
    // stay short.
    testkit::put_u8(body, static_cast<std::uint8_t>(n.text.size()));
    testkit::put_text(body, n.text);
  }
  testkit::put_u8(body, static_cast<std::uint8_t>(n.children.size()));
  for (const RawNode& c : n.children) put_raw(body, c);
  testkit::put_le32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}
testkit::Bytes raw_document(const RawNode& root, const std::vector<std::string>& names) {
  testkit::Bytes nodes;
  put_raw(nodes, root);
  testkit::Bytes out = testkit::bytes_of("RELD");
  testkit::put_u8(out, 1);
  // Four letters, one byte and two 32-bit numbers make 13 bytes. The nodes therefore start at 13
  // and the name table at 13 plus their size.
  testkit::put_le32(out, 13);
  testkit::put_le32(out, static_cast<std::uint32_t>(13 + nodes.size()));
  out.insert(out.end(), nodes.begin(), nodes.end());
  testkit::put_u8(out, static_cast<std::uint8_t>(names.size()));
  for (const std::string& name : names) {
    testkit::put_u8(out, static_cast<std::uint8_t>(name.size()));
    testkit::put_text(out, name);
  }
  return out;
}

TEST_F(SlicePersist, AFileLoadsAsItsDocumentDoesWhenItsNameTableRepeatsAName) {
  // Names 1 to 5, then the same five again as 6 to 10; the nodes use the
  // second copies but for the root's type.
  const std::vector<std::string> names = {"w", "type", "s", "children", "x", "w", "type", "s", "children", "x"};
  // Through the table the child reads type (7) "Text", s (8) "hi" and x (10) 3. The root below
  // reads w (6) 12, type (2) "Container" and children (9).
  RawNode child{0, 0, "", 0, {{7, 6, "Text", 0, {}}, {8, 6, "hi", 0, {}}, {10, 1, "", 3, {}}}};
  RawNode root{0, 0, "", 0, {{6, 1, "", 12, {}}, {2, 6, "Container", 0, {}}, {9, 0, "", 0, {child}}}};
  testkit::TempDir dir;
  const std::string file = dir.file("repeated.reld");
  ASSERT_TRUE(testkit::write_file(file, raw_document(root, names)));

  DocPtr doc(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
  ASSERT_NE(doc, nullptr);
  Slice* by_node = NewSlice(nullptr);
  SliceLoadFromNode(by_node, DocumentRoot(doc.get()));
  ASSERT_EQ(by_node->NumChildren, 1);
  // Matching a name by its first table entry alone would miss entry 6, and the width would not be
  // 12.
  EXPECT_EQ(by_node->Size.x, 12);
  EXPECT_EQ(by_node->FirstChild->SliceType, slText);
  EXPECT_EQ(by_node->FirstChild->Pos.x, 3);

  // The same bytes are now loaded by file name, and the two slices are compared through what they
  // save.
  Slice* by_file = NewSlice(nullptr);
  SliceLoadFromFile(by_file, file);
  EXPECT_TRUE(sink_.empty()) << sink_.messages().front().text;
  Doc a, b;
  SliceSaveToNode(by_node, a.root);
  SliceSaveToNode(by_file, b.root);
  EXPECT_EQ(keys_of(a.root), keys_of(b.root));
  ASSERT_EQ(by_file->NumChildren, 1);
  // The child is saved on its own as well, so that its type, text and position are compared too.
  Doc ca, cb;
  SliceSaveToNode(by_node->FirstChild, ca.root);
  SliceSaveToNode(by_file->FirstChild, cb.root);
  EXPECT_EQ(keys_of(ca.root), keys_of(cb.root));
  DeleteSlice(by_node);
  DeleteSlice(by_file);
}

}  // namespace
