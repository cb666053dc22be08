/*
 * Checks how slice collections get loaded into a root slice, either from a game's own file or from
 * the built-in defaults. Each test gets a fresh temporary game directory, which a file hook
 * reports as the working directory, so a load finds a game file only if the test has written one
 * there first. Default trees are saved and dumped as text for comparison with a Python script's
 * dump of the same kind. The other tests look up slices in the loaded tree, or read the message
 * sink for what a failed load reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/gfx_test_util.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spritetypes.h"
#include "graphics/text_test_util.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "slices/persist_test_util.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_lookup.h"
#include "slices/slice_persist.h"
#include "slices/slice_sprite.h"
#include "slices/slice_types.h"

namespace {

// File scope lets the plain function below return it without capturing the fixture. SetUp
// overwrites it for each test.
std::string g_working_dir;
std::string working_dir() { return g_working_dir; }

bool paletted_in_table(std::int32_t type) { return sprite_sizes(type)->paletted; }

class Collections : public persisttest::PersistTest {
 protected:
  Collections() : PersistTest(paletted_in_table) {}
  void SetUp() override {
    PersistTest::SetUp();
    // Texts take their widths from the default font: 8 pixels a character.
    texttest::use_block_fonts();
    g_working_dir = game_.path();
    GameFileHooks h;
    h.working_dir = working_dir;
    set_game_file_hooks(h);
  }

  // reld.py's dump of the saved tree of root.
  std::string saved_dump(Slice* root) {
    // Saved under out_ rather than game_, so that a dump can never be picked up as a game file. A
    // second call in one test overwrites the first file.
    const std::string file = out_.file("saved.reld");
    SliceSaveToFile(root, file);
    return testkit::run_tool({"python3", testkit::test_source_dir() + "/storage/reld.py", "dump", file}).out;
  }

  testkit::TempDir game_;
  testkit::TempDir out_;
};

class DefaultCollection : public Collections, public ::testing::WithParamInterface<std::int32_t> {};

// The python fixture is written from the collection tables and the node
// form's key rules; our builders must give its tree exactly.
TEST_P(DefaultCollection, SavesAsTheTablesSay) {
  const std::int32_t kind = GetParam();
  testkit::ToolResult want = testkit::run_tool(
      {"python3", testkit::test_source_dir() + "/slices/default_collections.py", "dump", std::to_string(kind)});
  // Stops before any slice is made, so a script that fails leaves no tree to delete.
  ASSERT_EQ(want.status, 0);
  Slice* parent = NewSlice(nullptr);
  Slice* root = NewSlice(parent);
  root->Pos = {3, 4};
  load_slice_collection(root, kind, 0);
  EXPECT_EQ(root->SliceType, slContainer);
  EXPECT_TRUE(root->Fill);
  EXPECT_EQ(root->Parent, parent) << "root keeps its place";
  // The offset was this test's own addition, so it is cleared before saving to keep it from
  // showing up as a difference in the dump.
  root->Pos = {0, 0};
  EXPECT_EQ(saved_dump(root), want.out);
  EXPECT_EQ(persisttest::own_messages(sink_), std::vector<std::string>{});
  DeleteSlice(parent);
}

// Kinds 0 and 8 are absent because they have no default; a later test covers their warning.
INSTANTIATE_TEST_SUITE_P(Kinds, DefaultCollection, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 21),
                         [](const ::testing::TestParamInfo<std::int32_t>& p) {
                           return "kind" + std::to_string(p.param);
                         });

TEST_F(Collections, EveryPlankTemplateHasItsHolderOnTop) {
  for (std::int32_t kind : {2, 4, 6, 7}) {
    Slice* root = NewSlice(nullptr);
    load_slice_collection(root, kind, 0);
    ASSERT_EQ(root->NumChildren, 1) << kind;
    EXPECT_EQ(root->FirstChild->Lookup, lookup::plank_holder) << kind;
    EXPECT_EQ(LookupSlice(lookup::plank_holder, root), root->FirstChild);
    DeleteSlice(root);
  }
}

TEST_F(Collections, KeyboardPagesHaveTheirKeysInTreeOrder) {
  Slice* root = NewSlice(nullptr);
  load_slice_collection(root, collection_kind::virtual_keyboard, 0);
  Slice* select = LookupSlice(lookup::virtual_keyboard_select, root, slSelect);
  ASSERT_NE(select, nullptr);
  // The loop below steps through three siblings without a null check and relies on this count.
  ASSERT_EQ(select->NumChildren, 3);
  const char* const want[] = {"qwertyuiopasdfghjklzxcvbnm/ .", "QWERTYUIOPASDFGHJKLZXCVBNM/ .",
                              "1234567890@#$%&-+()*\"':;!?,_ \\."};
  const std::int32_t space_padding[] = {-60, -60, -30};
  Slice* page = select->FirstChild;
  for (int p = 0; p < 3; ++p, page = page->NextSibling) {
    std::string keys;
    Slice* space = nullptr;
    // Passing the last match back in resumes the search after it, so the string grows in tree
    // order until the lookup returns null.
    for (Slice* t = LookupSlice(lookup::virtual_keyboard_buttontext, page); t;
         t = LookupSlice(lookup::virtual_keyboard_buttontext, page, slText, t)) {
      keys += GetTextSliceString(t);
      // The padding checked below sits on the slice two levels above the text.
      if (GetTextSliceString(t) == " ") space = t->Parent->Parent;
    }
    EXPECT_EQ(keys, want[p]);
    // 26 letters and 3 others make 29; the symbols page has 10 digits and 21 others, 31 in all.
    EXPECT_EQ(keys.size(), p == 2 ? 31u : 29u);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->PaddingLeft, space_padding[p]);
    EXPECT_EQ(space->PaddingRight, space_padding[p]);
  }
  // The special keys sit over the first and last cells of rows 3 and 4.
  const std::int32_t specials[] = {lookup::virtual_keyboard_shift, lookup::virtual_keyboard_del,
                                   lookup::virtual_keyboard_symbols, lookup::virtual_keyboard_enter};
  for (std::int32_t code : specials) {
    Slice* key = LookupSlice(code, root, slRectangle);
    ASSERT_NE(key, nullptr) << code;
    EXPECT_FALSE(IsAncestor(key, select)) << "drawn over the pages, not inside them";
  }
  DeleteSlice(root);
}

TEST_F(Collections, AGameFileWinsAndItsContextHasTheScriptCollectionsId) {
  Slice* made = NewSliceByType(slContainer, nullptr, 0);
  // Code 44 marks the tree as coming from the file.
  NewSliceByType(slText, made, 44);
  // File names carry the kind, then the id: one tree serves as kind 1 id 0 and as kind 0 id 5.
  SliceSaveToFile(made, game_.file("slicetree_1_0.reld"));
  SliceSaveToFile(made, game_.file("slicetree_0_5.reld"));
  DeleteSlice(made);
  struct Case {
    std::int32_t kind, id;
    const char* description;
  };
  for (const Case& c : {Case{1, 0, "Collection"}, Case{0, 5, "Collection 5"}}) {
    Slice* root = NewSlice(nullptr);
    load_slice_collection(root, c.kind, c.id);
    ASSERT_NE(root->Context, nullptr);
    auto* ctx = dynamic_cast<SliceCollectionContext*>(root->Context);
    ASSERT_NE(ctx, nullptr);
    // Only kind 0 keeps its id in the context: 5 stays 5, while kind 1 gives -1 and a description
    // without a number.
    EXPECT_EQ(ctx->id, c.kind == 0 ? c.id : -1);
    EXPECT_EQ(ctx->description(), c.description);
    ASSERT_EQ(root->NumChildren, 1);
    EXPECT_EQ(root->FirstChild->Lookup, 44);
    EXPECT_EQ(LookupSlice(lookup::item_itemlist, root), nullptr) << "nothing of the default";
    DeleteSlice(root);
  }
  // The streamed message is evaluated only on failure, when the sink holds at least one text to
  // index.
  EXPECT_TRUE(sink_.empty()) << sink_.texts()[0];
}

TEST_F(Collections, AKindWithoutDefaultOrFileWarnsAndLeavesRoot) {
  Slice* root = NewSlice(nullptr);
  root->Size = {5, 6};
  for (std::int32_t kind : {8, 0}) {
    // Cleared each round, since the comparison expects exactly one message.
    sink_.clear();
    load_slice_collection(root, kind, 0);
    EXPECT_EQ(sink_.texts(), std::vector<std::string>{"WARNING: no default slice collection for collection kind " +
                                                      std::to_string(kind)});
  }
  // Still the type NewSlice gave it; a successful default load would have made it a filled
  // container.
  EXPECT_EQ(root->SliceType, slSpecial);
  EXPECT_EQ(root->NumChildren, 0);
  EXPECT_FALSE(root->Fill);
  DeleteSlice(root);
}

TEST_F(Collections, AnUnreadableGameFileIsReportedAndNotReplaced) {
  ASSERT_TRUE(testkit::write_file(game_.file("slicetree_3_0.reld"), "not a document"));
  Slice* root = NewSlice(nullptr);
  load_slice_collection(root, collection_kind::status_screen, 0);
  EXPECT_TRUE(sink_.has(ErrorLevel::ErrorScreen, "SliceLoadFromFile: couldn't read " + game_.file("slicetree_3_0.reld")));
  // Kind 3 does have a default, so an empty root shows that the broken file still blocks it.
  EXPECT_EQ(root->NumChildren, 0);
  DeleteSlice(root);
  // No such file was written, so the path is built from kind and id whether or not it exists.
  EXPECT_EQ(slice_collection_path(3, 12), game_.file("slicetree_3_12.reld"));
}

}  // namespace
