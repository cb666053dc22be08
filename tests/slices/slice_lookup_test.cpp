/*
 * Checks how lookup codes become names and how slices are found, made, hidden, given sprites or
 * text-expanded by code. The fixture resets the slice state around each test and points the game
 * file hook at a temporary directory, where a test may write slicelookup.txt. Small hook functions
 * take the place of the line decoder, the sprite queries and the script engine's expansion.
 * Reports are collected in sink_, so a test can compare their exact texts as well as the resulting
 * tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/gfx_test_util.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spritetypes.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_sprite.h"
#include "slices/slice_types.h"

namespace {

// working_dir() takes no arguments, so the directory reaches it through this global. SetUp must
// fill it before a code is looked up in slicelookup.txt.
std::string g_working_dir;
std::string working_dir() { return g_working_dir; }

class LookupCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slices_state();
    g_working_dir = dir_.path();
    GameFileHooks h;
    h.working_dir = working_dir;
    set_game_file_hooks(h);
  }
  void TearDown() override { reset_slices_state(); }
  // TearDown runs before these members are destroyed, so the slice state is reset while the
  // message sink and the graphics state are still in place. Destruction then goes in reverse
  // order, the directory first.
  gfxtest::StateScope state_;
  testkit::MessageSinkScope sink_;
  testkit::TempDir dir_;
};

// The name is what a lookup gives with the fallback switched on. A name starting with "Lookup"
// marks a code that has no built-in name.
struct NamedCode {
  std::int32_t code;
  const char* name;
};

// The first and last name of every run of built-in codes, and a code on
// either side of each run that has none.
const NamedCode kBuiltinNames[] = {
    {-100, "editor splash menu"},
    {-99, "Lookup-99"},
    {-101, "Lookup-101"},
    {-200, "editor thingbrowser thinglist"},
    {-208, "editor thingbrowser filter text"},
    {-209, "Lookup-209"},
    {-300, "editor prompt for string text"},
    {-301, "editor prompt for string caption"},
    {-302, "Lookup-302"},
    {-400, "editor ssed list"},
    {-412, "editor ssed caption text"},
    {-413, "Lookup-413"},
    {-500, "editor enemy sprite"},
    {-100000, "root"},
    {-100001, "textbox text"},
    {-100013, "walkabout sprite"},
    {-100021, "reserve"},
    {-100022, "Lookup-100022"},
    {-101000, "map layer0"},
    {-101007, "map layer7"},
    {-101015, "map layer15"},
    {-101016, "Lookup-101016"},
    {-102000, "status portrait"},
    {-102008, "plank holder"},
    {-102014, "plank menu selectable"},
    {-102027, "shop buy info panel"},
    {-102028, "status hide if no hp"},
    {-102029, "Lookup-102029"},
    {-102100, "pathfind dest display"},
    {-102101, "Lookup-102101"},
    {-7, "Lookup-7"},
};

TEST_F(LookupCodes, BuiltinNamesAndTheFallback) {
  for (const NamedCode& c : kBuiltinNames) {
    EXPECT_EQ(SliceLookupCodename(c.code, true), c.name) << c.code;
    // The flag decides what a nameless code gives: -99 is "Lookup-99" with true and "" with false.
    // A named code such as -100 gives "editor splash menu" both times.
    std::string plain = std::string(c.name).starts_with("Lookup") ? "" : c.name;
    EXPECT_EQ(SliceLookupCodename(c.code, false), plain) << c.code;
  }
  // Code 0 means no code, so even the fallback stays empty. A null slice gets a visible marker
  // instead of a crash.
  EXPECT_EQ(SliceLookupCodename(0, true), "");
  EXPECT_EQ(SliceLookupCodenameOf(nullptr, true), "[nullptr]");
}

TEST_F(LookupCodes, GameCodesAreLinesOfSlicelookupReadAtEveryCall) {
  // The file does not exist yet, so the positive code falls back to its number.
  EXPECT_EQ(SliceLookupCodename(2, true), "Lookup2");
  // Codes count lines from zero: 0 is the empty line, 1 is "first" and 2 is "the third".
  ASSERT_TRUE(testkit::write_file(dir_.file("slicelookup.txt"), "\nfirst\nthe third\n"));
  EXPECT_EQ(SliceLookupCodename(2, true), "the third");
  EXPECT_EQ(SliceLookupCodename(2, false), "the third");
  // An empty line names nothing.
  EXPECT_EQ(SliceLookupCodename(0, true), "");
  // Code 3 is one past the last line; the newline that ends the file does not add a name.
  EXPECT_EQ(SliceLookupCodename(3, true), "Lookup3");
  EXPECT_EQ(SliceLookupCodename(3, false), "");
  // The file is rewritten with no reset in between, so a cached copy of the lines would still
  // answer "the third".
  ASSERT_TRUE(testkit::write_file(dir_.file("slicelookup.txt"), "a\nb\nchanged\n"));
  EXPECT_EQ(SliceLookupCodename(2, true), "changed");
  // Debug paths name codes the same way.
  Slice* sl = NewSlice(nullptr);
  sl->Lookup = 1;
  EXPECT_EQ(SliceDebugPath(sl), "/Special(b)");
  EXPECT_EQ(SliceLookupCodenameOf(sl, true), "b");
  DeleteSlice(sl);
}

std::vector<std::string> g_decoded_from;
// Records the path it was asked for, which lets the test count reads. The second line holds a
// backslash and an n, not a line break, and must come back unchanged.
void decoded_lines(std::vector<std::string>& lines, const std::string& file) {
  g_decoded_from.push_back(file);
  lines = {"zero", "one\\nmore"};
}

TEST_F(LookupCodes, LinesComeThroughTheDecodingHook) {
  g_decoded_from.clear();
  SliceLookupHooks h;
  h.decoded_lines_from_file = decoded_lines;
  set_slice_lookup_hooks(h);
  // No slicelookup.txt was written in this test, so the name can come from nowhere but the hook.
  EXPECT_EQ(SliceLookupCodename(1, true), "one\\nmore");
  EXPECT_EQ(g_decoded_from, std::vector<std::string>{dir_.file("slicelookup.txt")});
  // Built-in codes never read the file.
  EXPECT_EQ(SliceLookupCodename(-100001, true), "textbox text");
  EXPECT_EQ(g_decoded_from.size(), 1u);
}

// root (code 7) > [a (7, Container) > [a1 (9)], b (9, Container) > [b1 (7)]]
struct LookupTree {
  LookupTree() {
    root = NewSliceByType(slSpecial, nullptr, 7);
    a = NewSliceByType(slContainer, root, 7);
    a1 = NewSliceByType(slSpecial, a, 9);
    b = NewSliceByType(slContainer, root, 9);
    b1 = NewSliceByType(slSpecial, b, 7);
  }
  // Deleting the root is relied on to take its descendants along, so slices that a test adds below
  // it need no delete of their own.
  ~LookupTree() { DeleteSlice(root); }
  Slice *root, *a, *a1, *b, *b1;
};

TEST_F(LookupCodes, LookupWalksInPreOrderWithTypeAndStart) {
  LookupTree t;
  struct Case {
    std::int32_t code, type;
    Slice* after;
    Slice* want;
  };
  // Pre-order is root (7), a (7), a1 (9), b (9), b1 (7). Type -1 accepts any type, a null start
  // lets root itself match, and a given start is itself left out: code 7 after a passes a1 and b
  // and gives b1.
  const Case cases[] = {
      {7, -1, nullptr, t.root},   {7, slContainer, nullptr, t.a}, {7, -1, t.root, t.a},
      {7, -1, t.a, t.b1},         {7, -1, t.b1, nullptr},         {9, -1, nullptr, t.a1},
      {9, slContainer, nullptr, t.b}, {9, -1, t.a1, t.b},         {0, -1, nullptr, nullptr},
      {8, -1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookupSlice(c.code, t.root, c.type, c.after), c.want) << c.code << " " << c.type;
  }
  // The search stays inside root's subtree: a's sibling b is not reached.
  EXPECT_EQ(LookupSlice(9, t.a, slContainer), nullptr);
  // A null root gives null and one report. The exact comparison below also shows that the searches
  // without a match reported nothing.
  EXPECT_EQ(LookupSlice(7, nullptr), nullptr);
  EXPECT_EQ(sink_.texts(), std::vector<std::string>{"LookupSlice null root slice"});
}

TEST_F(LookupCodes, SafeLookupMakesAndLogsAMissingSlice) {
  LookupTree t;
  EXPECT_EQ(LookupSliceSafe(9, t.root, slContainer), t.b);
  EXPECT_TRUE(sink_.empty());
  // No slice has this code, so one is made with the wanted type and appended as the root's last
  // child.
  Slice* made = LookupSliceSafe(-102010, t.root, slSpecial);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Parent, t.root);
  EXPECT_EQ(t.root->LastChild, made);
  EXPECT_EQ(made->Lookup, -102010);
  EXPECT_EQ(made->SliceType, slSpecial);
  // Without a type the new slice is a Container, and the report says "any" where the type name
  // would stand.
  Slice* any = LookupSliceSafe(5, t.root);
  EXPECT_EQ(any->SliceType, slContainer);
  EXPECT_EQ(any->Lookup, 5);
  EXPECT_EQ(sink_.texts(), (std::vector<std::string>{
                               "Builtin slice collection missing Special slice with lookup code -102010",
                               "Builtin slice collection missing any slice with lookup code 5"}));
  // Found the second time.
  EXPECT_EQ(LookupSliceSafe(5, t.root), any);
}

TEST_F(LookupCodes, HidingByCodeCoversRootAndSubtree) {
  LookupTree t;
  // The last argument is the new Visible value. Code 7 is on root, a and b1; a1 and b carry 9 and
  // keep their own flag although their parents are now hidden.
  HIDE_SLICES_BY_LOOKUP_CODE(t.root, 7, -1);
  EXPECT_FALSE(t.root->Visible);
  EXPECT_FALSE(t.a->Visible);
  EXPECT_FALSE(t.b1->Visible);
  EXPECT_TRUE(t.a1->Visible);
  EXPECT_TRUE(t.b->Visible);
  // Starting at a shows a again, but b1 lies under b, outside that subtree, and stays hidden.
  HIDE_SLICES_BY_LOOKUP_CODE(t.a, 7, 0);
  EXPECT_EQ(t.a->Visible, -1);
  EXPECT_FALSE(t.b1->Visible);
  HIDE_SLICES_BY_LOOKUP_CODE(nullptr, 7, 0);
  EXPECT_TRUE(sink_.has(ErrorLevel::BugScreen, "HIDE_SLICES_BY_LOOKUP_CODE: null slice ptr"));
}

TEST_F(LookupCodes, SettingSpritesByCodeTouchesOnlySpriteSlices) {
  init_sprite_type_table();
  install_sprite_cache_hooks();
  SpriteSliceHooks sprites;
  // The stubs answer the same for whatever type they are given, so type 4 with record 3 needs no
  // game data.
  sprites.sprite_type_paletted = [](std::int32_t) { return true; };
  sprites.sprite_type_highest_set = [](std::int32_t) { return 100; };
  set_sprite_slice_hooks(sprites);
  Slice* root = NewSliceByType(slContainer, nullptr, 0);
  Slice* a = NewSliceByType(slSprite, root, 7);
  Slice* other = NewSliceByType(slSprite, root, 8);
  // The rectangle shares code 7 but is no sprite. It must be passed over itself while the walk
  // still goes down to b beneath it.
  Slice* rect = NewSliceByType(slRectangle, root, 7);
  Slice* b = NewSliceByType(slSprite, rect, 7);
  // Set beforehand to show that changing the type, record and palette leaves the frame and flip
  // alone.
  GetSpriteSliceData(b)->frame = 2;
  GetSpriteSliceData(b)->flipx = -1;
  SET_SPRITES_BY_LOOKUP_CODE(root, 7, 4, 3, 1);
  for (Slice* s : {a, b}) {
    const SpriteSliceData& d = *GetSpriteSliceData(s);
    EXPECT_EQ(d.spritetype, 4);
    EXPECT_EQ(d.record, 3);
    EXPECT_EQ(d.pal, 1);
  }
  EXPECT_EQ(GetSpriteSliceData(b)->frame, 2);
  EXPECT_EQ(GetSpriteSliceData(b)->flipx, -1);
  EXPECT_EQ(GetSpriteSliceData(other)->spritetype, 0);
  for (const std::string& text : sink_.texts()) {
    EXPECT_EQ(text.find("Attempt to treat slice"), std::string::npos) << "no wrong-type report: " << text;
  }
  SET_SPRITES_BY_LOOKUP_CODE(nullptr, 7, 4, 3, 1);
  EXPECT_TRUE(sink_.has(ErrorLevel::BugScreen, "SET_SPRITES_BY_LOOKUP_CODE: null slice ptr"));
  DeleteSlice(root);
}

// Replaces "${N}" by the callback's text, as the script engine's expansion
// does.
std::string expand_braces(const std::string& text, const InsertCodeArgs& args) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t open = text.find("${", at);
    // With no opening marker, close becomes npos too, so the one test below also covers an opening
    // that is never closed. The rest is then copied as it is.
    std::size_t close = open == std::string::npos ? open : text.find('}', open);
    if (close == std::string::npos) {
      out += text.substr(at);
      break;
    }
    std::string code = text.substr(open + 2, close - open - 2);
    // The value starts as the whole marker, so a code the callback doesn't know stays in the text.
    // For "${NUM}" at 0 the code is "NUM" and the value "${NUM}".
    std::string value = text.substr(open, close - open + 1);
    if (args.callback) args.callback(code, value, args);
    out += text.substr(at, open - at) + value;
    at = close + 1;
  }
  return out;
}
// data must point to a std::string that is still alive when the text is expanded.
void name_value(const std::string& code, std::string& text, const InsertCodeArgs& args) {
  if (code == "NAME") text = *static_cast<const std::string*>(args.data);
  if (code == "NUM") text = std::to_string(args.arg0);
}

TEST_F(LookupCodes, InsertCodesExpandBelowRootButNotInsidePlankHolders) {
  SliceLookupHooks h;
  h.expand_insert_codes = expand_braces;
  set_slice_lookup_hooks(h);
  Slice* root = NewSliceByType(slText, nullptr, 0);
  // The root's own text is left alone, since expansion starts with its children.
  ChangeTextSlice(root, "${NAME}");
  Slice* box = NewSliceByType(slContainer, root, 0);
  Slice* deep = NewSliceByType(slText, box, 0);
  ChangeTextSlice(deep, "${NAME} has ${NUM} and ${ODD}");
  Slice* holder = NewSliceByType(slContainer, root, lookup::plank_holder);
  Slice* plank_text = NewSliceByType(slText, holder, 0);
  ChangeTextSlice(plank_text, "${NUM}");
  std::string name = "Bob";
  // The arguments hold a pointer to name, so assigning to name later changes the next expansion.
  InsertCodeArgs args{name_value, &name, 3, 0};
  EXPAND_SLICE_TEXT_INSERT_CODES(root, args);
  EXPECT_EQ(GetTextSliceString(root), "${NAME}");
  EXPECT_EQ(GetTextSliceString(deep), "Bob has 3 and ${ODD}");
  EXPECT_EQ(GetTextSliceString(plank_text), "${NUM}");
  // Expanding again starts from the kept original.
  name = "Ann";
  args.arg0 = 12;
  EXPAND_SLICE_TEXT_INSERT_CODES(root, args);
  EXPECT_EQ(GetTextSliceString(deep), "Ann has 12 and ${ODD}");
  // The markers live on in s_orig. The displayed "Bob has 3" has none left for "Ann" to replace.
  EXPECT_EQ(GetTextSliceData(deep)->s_orig, "${NAME} has ${NUM} and ${ODD}");
  // The plank itself is expanded from its own holder.
  EXPAND_SLICE_TEXT_INSERT_CODES(holder, args);
  EXPECT_EQ(GetTextSliceString(plank_text), "12");
  EXPECT_TRUE(sink_.empty());
  EXPAND_SLICE_TEXT_INSERT_CODES(nullptr, args);
  EXPECT_TRUE(sink_.has(ErrorLevel::BugScreen, "EXPAND_SLICE_TEXT_INSERT_CODES: null slice ptr"));
  DeleteSlice(root);
}

TEST_F(LookupCodes, WithoutTheScriptEngineTextsStayAsTheyAre) {
  Slice* root = NewSliceByType(slContainer, nullptr, 0);
  Slice* text = NewSliceByType(slText, root, 0);
  ChangeTextSlice(text, "${ITEM}");
  EXPAND_SLICE_TEXT_INSERT_CODES(root, InsertCodeArgs{});
  EXPECT_EQ(GetTextSliceString(text), "${ITEM}");
  EXPECT_EQ(GetTextSliceData(text)->s_orig, "${ITEM}");
  DeleteSlice(root);
}

}  // namespace
