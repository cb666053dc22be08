// Sprite sets in rgfx documents: the documents are written by the test-game
// builder (its "fixture" documents and the demo game), never by our own
// writer, and what we store is read back by the builder's dump.
#include "gamedata/spritesets.h"

#include <gtest/gtest.h>

#include "core/fileio.h"
#include "gamedata/animnodes.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/general.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/palette.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritedata.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spriteset.h"
#include "graphics/sprites/spritetypes.h"
#include "storage/reload.h"

namespace {

using RELOAD::DocPtr;
using testkit::Message;

// The builder is a Python script, so these tests need python3 on the path.
std::string builder() { return testkit::test_source_dir() + "/gamedata/testgame.py"; }

// Each test gets a fresh game folder and newly installed hooks, since the game member is
// constructed before SetUp runs. Documents come in through fixture() and open_fixture(), and
// stored files go out through dump().
class SpriteSets : public ::testing::Test {
 protected:
  void SetUp() override {
    install_sprite_cache_hooks();
    install_gamedata_hooks();
    init_sprite_type_table();
  }
  // Writes a builder fixture document under that file name.
  std::string fixture(const std::string& name, const std::string& file) {
    // The file name matters as well as the contents, because the loader's messages quote it.
    std::string path = game.file(file);
    testkit::ToolResult r = testkit::run_tool({"python3", builder(), "fixture", name, path});
    // A failed ASSERT returns without a value, which a function returning a string cannot do, so
    // EXPECT is used and the path is returned regardless.
    EXPECT_EQ(r.status, 0) << r.out;
    return path;
  }
  DocPtr open_fixture(const std::string& name) {
    DocPtr doc(load_rgfx_document(fixture(name, name + ".rgfx"), true, 1));
    EXPECT_TRUE(doc) << name;
    return doc;
  }
  // Gives the document as indented lines without their newlines. Text after the last newline would
  // be left out.
  std::vector<std::string> dump(const std::string& path) {
    testkit::ToolResult r = testkit::run_tool({"python3", builder(), "dump", path, "--as", ".rgfx"});
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(r.out.substr(start, end - start));
    return lines;
  }
  // An empty string means the game was built and opened. The ASSERT leaves just this helper; the
  // calling test goes on.
  void build_game() { ASSERT_EQ(gdtest::build_and_open_game(game.file("g")), ""); }
  gdtest::GameScope game;
};

// ---- Opening ----

TEST_F(SpriteSets, DocumentsAreCheckedWhenOpened) {
  // Versions above the supported one and a missing version are both refused; the missing one
  // leaves a gap in the message where the number would stand. Messages name the file without its
  // folder.
  struct Case {
    const char* fixture;
    const char* file;
    std::string message;  // "" when it opens
  } cases[] = {
      {"version0", "walkabouts.rgfx", ""},
      {"backcompat", "enemies.rgfx", ""},
      {"version2", "heroes.rgfx",
       "Unsupported graphics file heroes.rgfx - Unsupported version 2 (Upgrade to a newer MAVERLIN version)"},
      {"noversion", "heroes.rgfx",
       "Unsupported graphics file heroes.rgfx - Unsupported version  (Upgrade to a newer MAVERLIN version)"},
      {"badroot", "weapons.rgfx", "Unsupported graphics file weapons.rgfx - Unexpected root 'gfx' (Not an rgfx file!)"},
      {"nospritesets", "attacks.rgfx", "Unsupported graphics file attacks.rgfx - 'spritesets' missing"},
  };
  for (const Case& c : cases) {
    std::string path = fixture(c.fixture, c.file);
    // The whole message list is compared below, so what came before the load has to go.
    game.sink.clear();
    DocPtr doc(load_rgfx_document(path, true, 0));
    EXPECT_EQ(bool(doc), c.message.empty()) << c.fixture;
    std::vector<Message> expected;
    if (!c.message.empty()) expected.push_back({ErrorLevel::ErrorScreen, c.message});
    EXPECT_EQ(game.sink.messages(), expected) << c.fixture;
  }
}

// The second argument silences just the "not found" report. A file that exists but cannot be
// parsed is reported even with false.
TEST_F(SpriteSets, AMissingFileIsReportedOnlyWhenAskedAndAnUnreadableOneAlways) {
  std::string missing = game.file("portraits.rgfx");
  EXPECT_EQ(load_rgfx_document(missing, false, 0), nullptr);
  EXPECT_TRUE(game.sink.empty());
  EXPECT_EQ(load_rgfx_document(missing, true, 0), nullptr);
  EXPECT_TRUE(game.sink.has(ErrorLevel::ErrorScreen, missing + " not found"));
  game.sink.clear();
  // Eight bytes at the same path turn the missing file into an unreadable one.
  testkit::write_file(missing, testkit::Bytes{'n', 'o', 't', ' ', 'r', 'e', 'l', 'd'});
  EXPECT_EQ(load_rgfx_document(missing, false, 0), nullptr);
  EXPECT_TRUE(game.sink.has(ErrorLevel::ErrorScreen, "Couldn't open graphics file " + missing));
}

TEST_F(SpriteSets, ANewDocumentPassesTheChecksAndHoldsNoSets) {
  DocPtr doc(create_rgfx_document());
  std::string path = game.file("new.rgfx");
  ASSERT_TRUE(RELOAD::SerializeBin(path, doc.get()));
  // The builder's dump confirms the layout independently of our loader, which then reads the same
  // file.
  EXPECT_EQ(dump(path), (std::vector<std::string>{"rgfx", "  version = 1", "  spritesets"}));
  DocPtr again(load_rgfx_document(path, true, 1));
  ASSERT_TRUE(again);
  for (std::int32_t type : {0, 1, 4}) EXPECT_EQ(rgfx_spriteset_count(again.get(), type), 0);
}

// ---- Numbers, old enemy numbers and counts ----

TEST_F(SpriteSets, OldEnemyNumbersGoThroughTheBackCompatibilityTable) {
  // Types 1 to 3 are old enemy sizes whose numbers are translated to set numbers first; type 10
  // uses set numbers directly. So medium enemy 5 is set 17, while type 10 number 5 is set 5.
  DocPtr doc = open_fixture("backcompat");
  struct Case {
    std::int32_t type, number;
    std::int32_t set;  // -1: nothing found
  } cases[] = {
      {2, 5, 17}, {1, 4, 5}, {1, 0, 0}, {3, 9, 9},
      {2, 9, -1},  // set 9 exists, but no medium enemy had number 9
      {1, 5, -1},  // nor a small one number 5
      {10, 5, 5},  {10, 17, 17}, {10, 4, -1},
  };
  for (const Case& c : cases) {
    // The node's own integer is its set number, so it tells which set the translation led to.
    RELOAD::ReloadNode* node = find_rgfx_spriteset_node(doc.get(), c.type, c.number);
    EXPECT_EQ(node ? std::int32_t(RELOAD::NodeInteger(node)) : -1, c.set) << c.type << "/" << c.number;
  }
  // Of the two sets numbered 17 the later one (2x2, palette 6) is found.
  FramePtr frames(load_spriteset_from_rgfx(doc.get(), 2, 5, false));
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->w, 2);
  EXPECT_EQ(frames->defpal, 6);
  // No document is answered like a missing set.
  EXPECT_EQ(find_rgfx_spriteset_node(nullptr, 10, 0), nullptr);
}

// For old types the count is the highest old number plus one: small enemies end at 4, giving 5,
// and large ones at 9, giving 10. Types 10 and 0 count the sets present, with both sets numbered
// 17 included, and so give 5.
TEST_F(SpriteSets, CountsOfOldEnemyTypesComeFromTheirHighestOldNumber) {
  DocPtr doc = open_fixture("backcompat");
  struct Case {
    std::int32_t type, count;
  } cases[] = {{1, 5}, {2, 6}, {3, 10}, {10, 5}, {0, 5}};
  for (const Case& c : cases) EXPECT_EQ(rgfx_spriteset_count(doc.get(), c.type), c.count) << c.type;
  EXPECT_EQ(rgfx_spriteset_count(nullptr, 1), 0);
  DocPtr plain(create_rgfx_document());
  game.sink.clear();
  // Without the table there is nothing to count; a debug line is logged instead of an error.
  EXPECT_EQ(rgfx_spriteset_count(plain.get(), 2), 0);
  EXPECT_EQ(game.sink.messages(), (std::vector<Message>{{ErrorLevel::DebugLine, "backcompat_ids missing"}}));
}

TEST_F(SpriteSets, BackCompatibilityIdsAreRecordedAndReplaced) {
  DocPtr doc(create_rgfx_document());
  // Asking before the table exists gives -1, the same as an unknown number.
  EXPECT_EQ(get_backcompat_id(doc.get(), 3, 2), -1);
  set_backcompat_id(doc.get(), 3, 2, 40);
  set_backcompat_id(doc.get(), 1, 2, 41);
  // The same type and number again replaces 40 with 42 and adds no second key, hence two children
  // at the end.
  set_backcompat_id(doc.get(), 3, 2, 42);
  EXPECT_EQ(get_backcompat_id(doc.get(), 3, 2), 42);
  EXPECT_EQ(get_backcompat_id(doc.get(), 1, 2), 41);
  EXPECT_EQ(get_backcompat_id(doc.get(), 2, 2), -1);
  RELOAD::ReloadNode* ids = RELOAD::ChildByName(RELOAD::DocumentRoot(doc.get()), "backcompat_ids");
  EXPECT_EQ(RELOAD::ChildNodeCount(ids), 2);
}

// ---- Loading sets and animations ----

TEST_F(SpriteSets, ABadAnimationIsSkippedAndAnUnknownOperationEndsItsAnimation) {
  // The fixture mixes usable and broken animations. An animation lacking its name or its ops is
  // dropped whole, while an unknown operation keeps the operations read before it, so "hop"
  // survives with its single frame.
  DocPtr doc = open_fixture("animations");
  game.sink.clear();
  FramePtr frames(load_spriteset_from_rgfx(doc.get(), 4, 0, false));
  ASSERT_TRUE(frames);
  EXPECT_EQ(game.sink.messages(),
            (std::vector<Message>{
                {ErrorLevel::ErrorScreen, "Unsupport animation data: unknown anim op jump"},
                {ErrorLevel::DebugLine, "loading:3512, in load_animations_node: unexpected node anims:/sequence"},
                {ErrorLevel::ErrorScreen, "Bad animation data: name missing"},
                {ErrorLevel::ErrorScreen, "Unsupported animation data: 'ops' missing"},
            }));
  SPRITESET* set = frames->sprset;
  ASSERT_NE(set, nullptr);
  // A fatal check, because the elements are indexed right after it.
  ASSERT_EQ(set->animations.size(), 2u);
  const Animation& hop = set->animations[0];
  EXPECT_EQ(hop.name, "hop");
  EXPECT_EQ(hop.variant, "");
  ASSERT_EQ(hop.ops.size(), 1u);
  EXPECT_EQ(hop.ops[0].type, animOpFrame);
  EXPECT_EQ(hop.ops[0].arg1, 1);
  const Animation& walk = set->animations[1];
  EXPECT_EQ(walk.variant, "left");
  // Operations are flattened to type and two arguments so that the list is compared in one step
  // and a failure prints all of it.
  std::vector<std::array<std::int32_t, 3>> ops;
  for (const AnimationOp& op : walk.ops) ops.push_back({op.type, op.arg1, op.arg2});
  EXPECT_EQ(ops, (std::vector<std::array<std::int32_t, 3>>{
                     {animOpFrame, 0, 0}, {animOpWaitMS, 250, 0}, {animOpSetOffset, -3, 4}, {animOpRelOffset, 0, -7},
                     {animOpRepeat, 0, 0}}));
  // No stored palette; the document's defaults as the set's own copy.
  EXPECT_EQ(frames->defpal, -1);
  // Frames of a set lie in one array; the missing palette must be marked on the later ones too.
  EXPECT_EQ(frames.get()[1].defpal, -1);
  ASSERT_NE(set->global, nullptr);
  ASSERT_EQ(set->global->animations.size(), 1u);
  EXPECT_EQ(set->global->animations[0].name, "idle");
  // With the last argument false nothing enters the cache, so the defaults belong to this set
  // alone.
  EXPECT_EQ(sprite_cache_items(), 0);
}

// Loading from a node without an "animations" child must not clear the animations already there. A
// document without defaults gives a null set, not an empty one.
TEST_F(SpriteSets, AParentWithoutAnimationsLeavesTheSetAlone) {
  FramePtr frames(frame_new(1, 1, 1, true));
  SPRITESET* set = spriteset_for_frame(frames.get());
  set->animations.push_back(Animation{"keep", "", {}});
  DocPtr doc(create_rgfx_document());
  load_animations_node(RELOAD::DocumentRoot(doc.get()), set);
  EXPECT_EQ(set->animations.size(), 1u);
  EXPECT_EQ(load_rgfx_global_animations(doc.get()), nullptr);
}

// With caching on, the type's defaults are loaded once and kept under the record number
// kGlobalSpriteRecord. Both sets point to that one object and each holds a reference to its
// frames.
TEST_F(SpriteSets, CachedSetsShareTheTypesDefaultAnimations) {
  DocPtr doc = open_fixture("animations");
  FramePtr first(load_spriteset_from_rgfx(doc.get(), 4, 0, true));
  FramePtr second(load_spriteset_from_rgfx(doc.get(), 4, 0, true));
  ASSERT_TRUE(first && second);
  SPRITESET* global = first->sprset->global;
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(second->sprset->global, global);
  // Fetching adds a reference, which the count below includes.
  FramePtr cached(sprite_fetch_from_cache(4, kGlobalSpriteRecord));
  EXPECT_EQ(cached.get(), global->frames);
  EXPECT_EQ(global->frames->refcount, 4);  // cache, two sets, this test
  // The frames play the walk of their own list, the idle of the defaults.
  AnimationState state;
  // The set itself has no "idle", so starting it works only if the search goes on to the shared
  // defaults.
  state.sprset = first->sprset;
  animation_start(state, "idle", 1);
  EXPECT_TRUE(animation_advance(state));
  EXPECT_EQ(state.frame_num, 1);
}

// A null document stands for a game without a graphics file. Type 0 then gets three built-in
// animations, made once and cached, so the second call returns the same object.
TEST_F(SpriteSets, HeroesWithoutAGraphicsFileGetTheBuiltInAnimationsOnce) {
  SPRITESET* set = load_global_spriteset(0, nullptr);
  ASSERT_NE(set, nullptr);
  struct Expected {
    const char* name;
    const char* variant;
    std::vector<std::int32_t> ops;  // type, arg1 pairs
  } expected[] = {{"idle", "", {animOpFrame, 0}},
                  {"walk", "left", {animOpFrame, 0, animOpWait, 110, animOpFrame, 1, animOpWait, 110, animOpRepeat, 0}},
                  {"attack", "left", {animOpFrame, 2, animOpWait, 110, animOpFrame, 3, animOpWait, 110, animOpFrame, 0}}};
  // The loop indexes the set by the expected list, so differing sizes must stop the test here.
  ASSERT_EQ(set->animations.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); i++) {
    const Animation& a = set->animations[i];
    EXPECT_EQ(a.name, expected[i].name);
    EXPECT_EQ(a.variant, expected[i].variant);
    std::vector<std::int32_t> ops;
    for (const AnimationOp& op : a.ops) {
      ops.insert(ops.end(), {op.type, op.arg1});
      // The second argument is checked here because the expected lists hold pairs of type and
      // first argument.
      EXPECT_EQ(op.arg2, 0);
    }
    EXPECT_EQ(ops, expected[i].ops) << a.name;
  }
  SPRITESET* again = load_global_spriteset(0, nullptr);
  EXPECT_EQ(again, set);
  EXPECT_EQ(set->frames->refcount, 3);  // the cache and both calls
  // Each call handed out a reference, so two are released. The set stays valid between the
  // releases because the cache still holds its own.
  Frame* f = set->frames;
  frame_unload(&f);
  f = set->frames;
  frame_unload(&f);
  // Other types have no built-in animations.
  SPRITESET* weapon = load_global_spriteset(5, nullptr);
  ASSERT_NE(weapon, nullptr);
  // The set still exists for such a type, just without animations, and has to be released as well.
  EXPECT_TRUE(weapon->animations.empty());
  spriteset_unload(&weapon);
}

// ---- Storing ----

TEST_F(SpriteSets, ANewSmallEnemySetBecomesTheNextEnemySet) {
  DocPtr doc(create_rgfx_document());
  // Word 220 is the highest enemy set number. An old enemy without a table entry is given the
  // number after it: 40 becomes 41, and the word is raised to match.
  gen()[220] = 40;
  // 3 by 2 pixels make the six image bytes in the dump, of which the first is 7.
  FramePtr frames(frame_new(3, 2, 1, true));
  frames->image[0] = 7;
  store_spriteset_in_rgfx(doc.get(), frames.get(), 1, 12, 4);
  EXPECT_EQ(gen()[220], 41);
  // The old number is recorded with the new set. The key is type * 1000000 + number, so small
  // enemy 12 has key 1000012.
  EXPECT_EQ(get_backcompat_id(doc.get(), 1, 12), 41);
  std::string path = game.file("enemies.rgfx");
  ASSERT_TRUE(RELOAD::SerializeBin(path, doc.get()));
  EXPECT_EQ(dump(path), (std::vector<std::string>{
                            "rgfx", "  version = 1", "  spritesets", "    spriteset = 41", "      frameset",
                            "        w = 3", "        h = 2", "        format = 0", "        bits = 8",
                            "        frame", "          id = 0", "          image = bytes 070000000000",
                            "      defpal = 4", "      info = 'Small Enemy 41'", "  backcompat_ids",
                            "    key = 1000012", "      idx = 41"}));
}

TEST_F(SpriteSets, StoredSetsReadBackWithTheirPaletteAndAnimations) {
  // The same path is used for saving later, which overwrites the fixture.
  std::string path = fixture("backcompat", "enemies.rgfx");
  DocPtr doc(load_rgfx_document(path, true, 1));
  FramePtr frames(frame_new(2, 3, 2, true));
  // The second frame gets the values 1 to 6, so the read-back shows that more than the first frame
  // was stored.
  for (std::int32_t i = 0; i < 6; i++) frames.get()[1].image[i] = std::uint8_t(i + 1);
  frames->defpal = 9;
  SPRITESET* set = spriteset_for_frame(frames.get());
  // Each operation leaves one argument at zero, and the dump shows that zero arguments are not
  // written. The second "blink" differs by variant alone and has an empty list, which is still
  // stored as an "ops" node.
  set->animations.push_back(Animation{"blink", "", {{animOpFrame, 1, 0}, {animOpWait, 0, 3}}});
  set->animations.push_back(Animation{"blink", "fast", {}});
  // Old medium enemy 5 is set 17: stored in place, its "info" under the old number.
  store_spriteset_in_rgfx(doc.get(), frames.get(), 2, 5, -1);
  // A palette of 0 or more replaces the frames' own for the stored set, so this one reads back as
  // 2. The -1 passed before it kept the 9.
  store_spriteset_in_rgfx(doc.get(), frames.get(), 4, 3, 2);
  ASSERT_TRUE(RELOAD::SerializeBin(path, doc.get()));
  std::vector<std::string> lines = dump(path);
  // The value 9 marks the set just stored; the 15 lines from there cover the rest of that set and
  // the start of the next.
  auto at = std::find(lines.begin(), lines.end(), "      defpal = 9");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(std::vector<std::string>(at, at + 15),
            (std::vector<std::string>{"      defpal = 9", "      animations", "        anim",
                                      "          name = 'blink'", "          ops", "            frame",
                                      "              arg1 = 1", "            wait", "              arg2 = 3",
                                      "        anim", "          name = 'blink'", "          variant = 'fast'",
                                      "          ops", "      info = 'Medium Enemy 5'", "    spriteset = 3"}));
  DocPtr back(load_rgfx_document(path, true, 1));
  ASSERT_TRUE(back);
  // Storing over a known enemy keeps its table entry; no new set number is given out.
  EXPECT_EQ(get_backcompat_id(back.get(), 2, 5), 17);
  // Each row is type, number and the palette expected; the frames and animations are the same for
  // both sets.
  for (auto [type, number, defpal] : {std::array{2, 5, 9}, std::array{4, 3, 2}}) {
    FramePtr read(load_spriteset_from_rgfx(back.get(), type, number, false));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->arraylen, 2);
    EXPECT_EQ(read->defpal, defpal);
    EXPECT_EQ(read.get()[1].image[5], 6);
    ASSERT_EQ(read->sprset->animations.size(), 2u);
    EXPECT_EQ(read->sprset->animations[0].ops.back().arg2, 3);
    EXPECT_EQ(read->sprset->animations[1].variant, "fast");
  }
}

// A missing set is ordinary and goes to the log alone, while a set that exists without frame data
// is an error shown on screen. Both give null.
TEST_F(SpriteSets, MissingSetsAreLoggedAndMissingFramesReported) {
  DocPtr doc(create_rgfx_document());
  RELOAD::ReloadNode* sets = RELOAD::ChildByName(RELOAD::DocumentRoot(doc.get()), "spritesets");
  // A bare node: it has a number but no "frameset" child.
  RELOAD::AppendChildInteger(sets, "spriteset", 3);
  game.sink.clear();
  EXPECT_EQ(load_spriteset_from_rgfx(doc.get(), 5, 2, true), nullptr);
  EXPECT_EQ(load_spriteset_from_rgfx(doc.get(), 5, 3, true), nullptr);
  EXPECT_EQ(game.sink.messages(),
            (std::vector<Message>{{ErrorLevel::LogOnly, "rgfx spriteset 5/2 missing"},
                                  {ErrorLevel::ErrorScreen, "Can't load sprite 3: missing frameset data"}}));
}

// Sets are found through an index of each document; whatever happens to the
// document between two lookups, a lookup answers as a fresh search would.
TEST_F(SpriteSets, LookupsFollowEveryChangeToTheDocument) {
  DocPtr doc(create_rgfx_document());
  RELOAD::ReloadNode* root = RELOAD::DocumentRoot(doc.get());
  RELOAD::ReloadNode* sets = RELOAD::ChildByName(root, "spritesets");
  RELOAD::ReloadNode* first3 = RELOAD::AppendChildInteger(sets, "spriteset", 3);
  RELOAD::ReloadNode* last3 = RELOAD::AppendChildInteger(sets, "spriteset", 3);
  // Children with another name do not count as sets, even with a fitting number.
  RELOAD::AppendChildInteger(sets, "other", 4);
  RELOAD::ReloadNode* ids = RELOAD::AppendChildNode(root, "backcompat_ids");
  // Key 2000007 is type 2, number 7. Two such keys lead to sets 3 and 9, so the answers show which
  // one wins.
  RELOAD::ReloadNode* key = RELOAD::AppendChildInteger(ids, "key", 2000007);
  RELOAD::SetChildInteger(key, "idx", 3);
  RELOAD::SetChildInteger(RELOAD::AppendChildInteger(ids, "key", 2000007), "idx", 9);
  // Of equal set numbers the last, of equal old numbers the first.
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 4, 3), last3);
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 2, 7), last3);
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 4, 4), nullptr);
  // With the later node gone, the earlier one of the same number must take over.
  RELOAD::FREENODE(last3);
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 4, 3), first3);
  // Renumbering changes neither the nodes nor their order, yet the old number must stop matching
  // and the new one start.
  RELOAD::SetNodeInteger(first3, 5);
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 4, 3), nullptr);
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 4, 5), first3);
  // Here the table changes and the sets do not: old number 7 now leads to set 5, which is the
  // renumbered node.
  RELOAD::SetChildInteger(key, "idx", 5);
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 2, 7), first3);
  // The first key moves on to number 8, which uncovers the second key and its set 9.
  RELOAD::SetNodeInteger(key, 2000008);
  EXPECT_EQ(get_backcompat_id(doc.get(), 2, 7), 9);
  // A set stored back is found at once, and so is an old enemy's new set.
  FramePtr frames(frame_new(2, 2, 1, true));
  // The miss comes first on purpose: the answer "not there" must not outlive the store that
  // follows.
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 4, 6), nullptr);
  store_spriteset_in_rgfx(doc.get(), frames.get(), 4, 6, 1);
  RELOAD::ReloadNode* stored = find_rgfx_spriteset_node(doc.get(), 4, 6);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(RELOAD::ChildInteger(stored, "defpal"), 1);
  // The new enemy set takes the number after this word, so 12 is expected.
  gen()[220] = 11;
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 1, 2), nullptr);
  store_spriteset_in_rgfx(doc.get(), frames.get(), 1, 2, 1);
  RELOAD::ReloadNode* enemy = find_rgfx_spriteset_node(doc.get(), 1, 2);
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(RELOAD::NodeInteger(enemy), 12);
  // Sets moved away, and a document freed with another made in its place.
  RELOAD::ReloadNode* moved = RELOAD::AppendChildNode(root, "kept");
  // A set counts only while it is a child of "spritesets"; under another parent it still exists
  // but is not found.
  RELOAD::ADDCHILD(moved, stored);
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 4, 6), nullptr);
  RELOAD::FREECHILDREN(sets);
  EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 4, 5), nullptr);
  for (int round = 0; round < 20; round++) {
    // The new document is built before reset frees the old one, so a freed address can return in a
    // later round. An index must not be taken for that of an earlier document at the same address.
    doc.reset(create_rgfx_document());
    sets = RELOAD::ChildByName(RELOAD::DocumentRoot(doc.get()), "spritesets");
    // The number changes from round to round, so an answer left over from the previous document
    // would be wrong here.
    RELOAD::ReloadNode* node = RELOAD::AppendChildInteger(sets, "spriteset", round % 3);
    for (std::int32_t n = 0; n < 3; n++)
      EXPECT_EQ(find_rgfx_spriteset_node(doc.get(), 4, n), n == round % 3 ? node : nullptr) << round;
  }
}

// ---- The sprite types, their limits and the demo game ----

TEST_F(SpriteSets, EachTypesHighestSetIsItsGenWordPlusItsOffset) {
  // The limit is the type's word plus a fixed offset, which is 0 for most rows. Type 9 has offset
  // -1, its word holding a count: 109 gives 108. Type -1 has no word, and its limit is 0.
  struct Case {
    std::int32_t type;
    bool paletted;
    std::int32_t word, limit;  // the word set to 100 + type
  } cases[] = {{-1, true, -1, 0},   {0, true, 26, 100},    {3, true, 29, 103},    {7, true, 83, 107},
               {8, true, 84, 108}, {9, false, 100, 108}, {10, true, 220, 110}, {12, false, 33, 112}};
  for (const Case& c : cases) {
    // The row without a word must not index the table with -1.
    if (c.word >= 0) gen()[c.word] = 100 + c.type;
    const SpriteTypeInfo* info = sprite_sizes(c.type);
    ASSERT_NE(info, nullptr) << c.type;
    EXPECT_EQ(info->paletted, c.paletted) << c.type;
    EXPECT_EQ(gen_indexed_limit(*info), c.limit) << c.type;
    // The sprite cache's hook has to give the same limit as the direct call.
    EXPECT_EQ(sprite_data_hooks().last_record(c.type), c.limit) << c.type;
  }
  EXPECT_EQ(sprite_sizes(-1)->name, "Frame or Asset");
  EXPECT_EQ(sprite_sizes(-1)->size, (XYPair{16, 16}));
  // The placeholder type has no graphics file to open.
  EXPECT_EQ(open_sprite_type_rgfx(-1, 0, 0), nullptr);
}

TEST_F(SpriteSets, TheDemoGamesSetsLoadThroughTheCache) {
  // Unlike the fixtures, this is a complete game, so sets are found by way of frame_load and the
  // game's own files.
  build_game();
  FramePtr enemy(frame_load(1, 0));
  ASSERT_TRUE(enemy);
  EXPECT_EQ(enemy->w, 34);
  EXPECT_EQ(enemy->defpal, 0);
  FramePtr walker(frame_load(4, 0));
  ASSERT_TRUE(walker);
  ASSERT_NE(walker->sprset->global, nullptr);
  // Name and variant are joined by a space when an animation is looked up.
  EXPECT_NE(walker->sprset->find_animation("walk left"), nullptr);
  FramePtr cached(sprite_fetch_from_cache(4, kGlobalSpriteRecord));
  EXPECT_EQ(cached.get(), walker->sprset->global->frames);
  // The game has no default hero animations of its own.
  FramePtr hero(frame_load(0, 0));
  ASSERT_TRUE(hero);
  // The built-in hero animations are not used here, because this game does have a hero graphics
  // file.
  EXPECT_EQ(hero->sprset->global, nullptr);
}

TEST_F(SpriteSets, SpritesComeWithTheirPaletteOnlyWhenTheirTypeHasPalettes) {
  build_game();
  // Palettes are loaded into their cache first, since the case of type 4 has to return one.
  palette16_fill_cache();
  // A type without palettes still gives its sprite, and asking it for a palette is logged. A type
  // out of range gives neither sprite nor palette.
  struct Case {
    std::int32_t type, record, palnum;
    bool sprite, pal;
    std::vector<std::string> log;
  } cases[] = {
      {9, 0, -1, true, false, {}},
      {9, 0, 3, true, false, {"load_sprite_and_pal: spritetype 9 with pal 3"}},
      {4, 0, -1, true, true, {}},
      {13, 2, 4, false, false, {"load_sprite_and_pal: bad spritetype 13 (index 2 pal 4)"}},
      {-1, 0, -1, false, false, {"load_sprite_and_pal: bad spritetype -1 (index 0 pal -1)"}},
  };
  for (const Case& c : cases) {
    // Whatever the pair held before is let go first.
    Frame* sprite = frame_new(1, 1);
    Palette16* pal = palette16_new(16);
    game.sink.clear();
    load_sprite_and_pal(&sprite, c.type, c.record, &pal, c.palnum);
    EXPECT_EQ(sprite != nullptr, c.sprite) << c.type;
    EXPECT_EQ(pal != nullptr, c.pal) << c.type;
    EXPECT_EQ(game.sink.texts(), c.log) << c.type;
    // The guard keeps the width check from reading a null sprite in the refused cases.
    if (sprite && c.type == 9) {
      EXPECT_EQ(sprite->w, 320) << c.palnum;
    }
    frame_unload(&sprite);
    palette16_unload(&pal);
  }
}

}  // namespace
