// Hero definitions: defaults, the "hero" node read and written, and the
// default node checked against a dump written by hand from the node form.
#include "gamedata/heroes.h"

#include <gtest/gtest.h>

#include "core/util_startup.h"

#include "gamedata/gamedata_test_util.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

// An in-memory document with a "heroes" root and one hero numbered 3 under it. The document owns
// hero and the nodes at() returns, so none of them may be used once the Doc goes out of scope.
struct Doc {
  Doc() {
    doc = CreateDocument();
    SETROOTNODE(doc, CREATENODE(doc, "heroes"));
    hero = AppendChildInteger(DocumentRoot(doc), "hero", 3);
  }
  ~Doc() { FreeDocument(doc); }
  // Passing true makes the missing nodes of the path, so a test can build a nested tree by naming
  // it. On a saved tree this means out.at("elements") gives a node to count even if the save wrote
  // none.
  ReloadNode* at(const std::string& path) { return EXT::NodeByPath(hero, "/" + path, true); }
  ReloadDocument* doc;
  ReloadNode* hero;
};

// Gives two lower-case digits for each byte, so "hero" becomes 6865726f. Taking the byte as
// unsigned keeps ch >> 4 between 0 and 15 for bytes of 0x80 and above.
std::string hex(const std::string& s) {
  std::string out;
  for (unsigned char ch : s) out += "0123456789abcdef"[ch >> 4], out += "0123456789abcdef"[ch & 15];
  return out;
}

// reld.py's dump of a file holding node as its root.
std::string dump_of(ReloadNode* node, const std::string& path) {
  // The node may belong to another document, so a copy made inside the new one becomes its root.
  // FreeDocument then takes the copy alone and the caller's node stays usable.
  ReloadDocument* doc = CreateDocument();
  SETROOTNODE(doc, CLONENODETREE(node, doc));
  SerializeBin(path, doc);
  FreeDocument(doc);
  testkit::ToolResult r = testkit::run_tool({"python3", testkit::test_source_dir() + "/storage/reld.py", "dump", path});
  return r.out;
}

TEST(HeroDefinition, OnlyANameGivesTheDocumentsDefaultsAndWritesNoBattleMenus) {
  gdtest::GameScope scope;
  gen()[89] = 8;
  Doc d;
  SetChildString(d.hero, "name", "Bob");
  HeroDefinition hero;
  // A value other than the default, put in before the load: the loop below fails if the loader
  // leaves old values standing for elements the document does not mention.
  hero.elements[2] = 0.5f;
  load_hero_from_reload(hero, d.hero, 3);
  EXPECT_EQ(hero.name, "Bob");
  EXPECT_EQ(hero.battle_pal, -1);
  EXPECT_EQ(hero.walkabout_pal, -1);
  EXPECT_EQ(hero.portrait_pal, -1);
  EXPECT_EQ(hero.default_level, -1);
  EXPECT_DOUBLE_EQ(hero.exp_mult, 0.2);
  for (float e : hero.elements) EXPECT_EQ(e, 1.0f);
  Doc out;
  save_hero_as_reload(hero, out.hero);
  EXPECT_FALSE(HasChild(out.hero, "battle_menus"));
  EXPECT_FALSE(HasChild(out.hero, "default_level"));
  EXPECT_FALSE(HasChild(out.at("appearance/battle"), "pal"));
  EXPECT_EQ(ChildNodeCount(out.at("elements")), 0);
  EXPECT_TRUE(scope.sink.empty()) << testing::PrintToString(scope.sink.texts());
}

TEST(HeroDefinition, SpellsElementsAndBadNumbers) {
  gdtest::GameScope scope;
  gen()[89] = 8;
  Doc d;
  SetChildString(d.hero, "name", "Ann");
  ReloadNode* lists = d.at("spell_lists");
  ReloadNode* list0 = AppendChildInteger(lists, "list", 0);
  SetChildString(list0, "name", "Magic");
  ReloadNode* spells = AppendChildNode(list0, "spells");
  ReloadNode* s1 = AppendChildInteger(spells, "spell", 1);
  SetChildInteger(s1, "attack", 6);
  SetChildNull(s1, "itemlearn");
  // learnlev is held one above the stored number, 4 becoming 5, which leaves 0 free to mean
  // learned from an item, as spell 1's itemlearn shows.
  ReloadNode* s2 = AppendChildInteger(spells, "spell", 2);
  SetChildInteger(s2, "attack", 7);
  SetChildInteger(s2, "learnlev", 4);
  SetChildInteger(AppendChildInteger(spells, "spell", 24), "attack", 1);
  SetChildNull(AppendChildInteger(lists, "list", 1), "random");
  AppendChildInteger(lists, "list", 4);
  ReloadNode* elements = d.at("elements");
  // 1.00001 and 1.0002 sit on either side of the tolerance the save uses. The first counts as the
  // default 1.0 and is not written, the second is, so one element node numbered 1 comes back.
  SetChildFloat(AppendChildInteger(elements, "element", 0), "damage", 1.00001);
  SetChildFloat(AppendChildInteger(elements, "element", 1), "damage", 1.0002);
  SetChildFloat(AppendChildInteger(elements, "element", 64), "damage", 2.0);
  ReloadNode* range = AppendChildNode(d.at("tags/checks"), "range");
  // An unknown kind drops this check with a message; "level" is stored as kind 1, so the vector
  // ends up with one entry out of two.
  SetChildString(range, "kind", "range");
  ReloadNode* level = AppendChildNode(d.at("tags/checks"), "range");
  SetChildString(level, "kind", "level");
  SetChildInteger(level, "tag", 12);
  SetChildInteger(level, "max", 9);
  // Stored 0 is a real attack number and is held as 1. The read after the save passes -1 as the
  // fallback, so a missing child could not pass for a 0.
  SetChildInteger(d.at("counterattacks/nonelemental"), "attack", 0);
  HeroDefinition hero;
  load_hero_from_reload(hero, d.hero, 3);
  EXPECT_EQ(hero.spell_lists[0][1].attack, 7);
  EXPECT_EQ(hero.spell_lists[0][1].learn, 0);
  EXPECT_EQ(hero.spell_lists[0][2].learn, 5);
  EXPECT_EQ(hero.list_names[0], "Magic");
  EXPECT_EQ(hero.list_types[1], 2);
  EXPECT_EQ(hero.nonelemental_counter, 1);
  ASSERT_EQ(array_length(hero.checks), 1);
  EXPECT_EQ(hero.checks[0].kind, 1);
  EXPECT_EQ(hero.checks[0].tag, 12);
  EXPECT_EQ(hero.checks[0].max, 9);
  EXPECT_EQ(scope.sink.texts(),
            (std::vector<std::string>{"out-of-bounds spell slot 24", "out-of-bounds spell list 4 for hero Ann",
                                      "out-of-bounds elemental 64 for hero Ann",
                                      "load_hero_from_reload: Unsupported hero tag check range kind \"range\" for Ann"}));
  scope.sink.clear();

  // Kind 2 is one the save does not support: it is reported and skipped, so the vector holds two
  // checks but one node is written.
  const TagRangeCheck odd{2, 1, 1, 1};
  array_append(hero.checks, &odd);
  Doc out;
  save_hero_as_reload(hero, out.hero);
  EXPECT_TRUE(HasChild(FindChildByInteger(out.at("spell_lists/list/spells"), 1, "spell"), "itemlearn"));
  EXPECT_EQ(ChildInteger(FindChildByInteger(out.at("spell_lists/list/spells"), 2, "spell"), "learnlev"), 4);
  ReloadNode* written = out.at("elements");
  ASSERT_EQ(ChildNodeCount(written), 1);
  EXPECT_EQ(NodeInteger(FirstChildNode(written)), 1);
  EXPECT_EQ(ChildNodeCount(out.at("tags/checks")), 1);
  EXPECT_EQ(ChildInteger(out.at("counterattacks/nonelemental"), "attack", -1), 0);
  EXPECT_EQ(scope.sink.texts(), std::vector<std::string>{
                                    "save_hero_as_reload: Unsupported hero tag check range kind \"2\" for Ann"});
}

// The loop takes the largest 32-bit number, where adding one would overflow, and 2^40, which does
// not fit in 32 bits at all. Both must end at INT32_MAX.
TEST(HeroDefinition, AttackNumbersAndLevelsAtTheEndsOfTheirFields) {
  gdtest::GameScope scope;
  gen()[89] = 8;
  // Fields kept one above the stored number hold at the ends of their
  // range rather than overflowing.
  for (std::int64_t stored : {std::int64_t(INT32_MAX), std::int64_t(1) << 40}) {
    Doc d;
    SetChildString(d.hero, "name", "Ann");
    ReloadNode* spells = AppendChildNode(AppendChildInteger(d.at("spell_lists"), "list", 0), "spells");
    ReloadNode* spell = AppendChildInteger(spells, "spell", 3);
    SetChildInteger(spell, "attack", stored);
    SetChildInteger(spell, "learnlev", stored);
    SetChildInteger(d.at("counterattacks/nonelemental"), "attack", stored);
    SetChildInteger(AppendChildInteger(d.at("counterattacks/elemental"), "element", 2), "attack", stored);
    // Tries the lower end. For INT32_MAX this is -2147483649, and one more is exactly INT32_MIN;
    // for 2^40 it lies far below and has to be held there. The sum is done in 64 bits, as stored
    // is an int64.
    SetChildInteger(AppendChildInteger(d.at("counterattacks/statdamage"), "stat", 5), "attack", -stored - 2);
    HeroDefinition hero;
    load_hero_from_reload(hero, d.hero, 3);
    EXPECT_EQ(hero.spell_lists[0][3].attack, INT32_MAX) << stored;
    EXPECT_EQ(hero.spell_lists[0][3].learn, INT32_MAX) << stored;
    EXPECT_EQ(hero.nonelemental_counter, INT32_MAX) << stored;
    EXPECT_EQ(hero.elemental_counters[2], INT32_MAX) << stored;
    EXPECT_EQ(hero.stat_counters[5], INT32_MIN) << stored;
  }
  EXPECT_TRUE(scope.sink.empty());
}

// Children the loader has no field for must come through a load, a changed name and a save. They
// are looked up in again.node, the tree that the reloaded definition keeps.
TEST(HeroDefinition, UnknownMenuAndStatOptionChildrenSurviveAndHeroesReldRoundTrips) {
  gdtest::GameScope scope;
  Doc d;
  SetChildString(d.hero, "name", "Cy");
  SetChildInteger(d.at("battle_menus/menu/custom"), "odd", 5);
  SetChildString(d.at("stat_options"), "secret", "kept");
  SetChildInteger(d.hero, "default_level", 4);
  SerializeBin(scope.file("heroes.reld"), d.doc);
  HeroDefinition hero;
  load_hero_definition(hero, 3);
  EXPECT_EQ(hero.default_level, 4);
  hero.name = "Cyd";
  save_hero_definition(hero, 3);
  HeroDefinition again;
  load_hero_definition(again, 3);
  EXPECT_EQ(again.name, "Cyd");
  EXPECT_EQ(ChildInteger(EXT::NodeByPath(again.node, "/battle_menus/menu/custom", false), "odd"), 5);
  EXPECT_EQ(ChildString(ChildByName(again.node, "stat_options"), "secret"), "kept");
  // A hero heroes.reld lacks falls back to the old records (none here).
  HeroDefinition missing;
  load_hero_definition(missing, 9);
  EXPECT_EQ(missing.default_level, 0);
  EXPECT_TRUE(scope.sink.empty());
}

// Held, the file is read once: a change behind its back is not seen until
// the hold ends, and a hero saved meanwhile is read as saved.
TEST(HeroDefinition, AHeldHeroesFileIsReadOnceAndASaveLetsItGo) {
  gdtest::GameScope scope;
  const std::string path = scope.file("heroes.reld");
  auto write_level = [&](int level) {
    Doc d;
    SetChildString(d.hero, "name", "Cy");
    SetChildInteger(d.hero, "default_level", level);
    SerializeBin(path, d.doc);
  };
  auto level = [] {
    HeroDefinition hero;
    load_hero_definition(hero, 3);
    return hero.default_level;
  };
  write_level(4);
  {
    const HeroesReldHeld held;
    EXPECT_EQ(level(), 4);
    write_level(5);
    EXPECT_EQ(level(), 4);
    {
      // Holds nest: the end of the inner one must not drop the tree while the outer one lives, or
      // the next read would give the 5 on disk.
      const HeroesReldHeld inner;
      EXPECT_EQ(level(), 4);
    }
    EXPECT_EQ(level(), 4);  // still the outer hold's tree
    HeroDefinition hero;
    load_hero_definition(hero, 3);
    hero.default_level = 6;
    // The save replaces the 5 on disk and makes the hold let its tree go; otherwise the next load
    // would still answer 4.
    save_hero_definition(hero, 3);
    EXPECT_EQ(level(), 6);
  }
  write_level(7);
  EXPECT_EQ(level(), 7);
  EXPECT_TRUE(scope.sink.empty());
}

TEST(HeroDefinition, TheDefaultNodeHasTheSixMenusAndEmptyStatOptions) {
  gdtest::GameScope scope;
  HeroDefinition hero(7);
  // A dump line is depth, name in hex, type and value, one node per line in tree order. The order
  // of children is part of what is checked, so moving a child in the default node breaks the
  // match.
  std::string expected = "0 " + hex("hero") + " int 7\n1 " + hex("battle_menus") + " null\n";
  // Weapon comes first, then one spells menu for each of the lists 0 to 3, then items. The kind
  // node itself is null and carries the choice as a child, whose value is the list number for
  // spells.
  const std::pair<const char*, const char*> kinds[] = {{"weapon", "null"}, {"spells", "int 0"}, {"spells", "int 1"},
                                                       {"spells", "int 2"}, {"spells", "int 3"}, {"items", "null"}};
  for (auto [kind, value] : kinds) {
    expected += "2 " + hex("menu") + " null\n3 " + hex("kind") + " null\n4 " + hex(kind) + " " + value + "\n";
    expected += "3 " + hex("caption") + " string \n";
    for (const char* name : {"color", "enable_tag1", "enable_tag2", "hide_disabled"})
      expected += "3 " + hex(name) + " int 0\n";
  }
  expected += "1 " + hex("stat_options") + " null\n";
  EXPECT_EQ(dump_of(hero.node, scope.file("default.reld")), expected);
}

TEST(HeroDefinition, StatsNodesAndLeakedNodes) {
  gdtest::GameScope scope;
  Doc d;
  std::array<std::int32_t, kHeroStats> stats{};
  for (int s = 0; s < kHeroStats; ++s) stats[std::size_t(s)] = 10 * s;
  WriteStatsNode(d.hero, "stats_at_max", stats);
  ReloadNode* node = ChildByName(d.hero, "stats_at_max");
  // Id 12 and a child not named "stat" are both reported and skipped; the comparison with stats
  // shows that neither changes a value.
  SetChildInteger(AppendChildInteger(node, "stat", 12), "value", 1);
  AppendChildNode(node, "odd");
  std::array<std::int32_t, kHeroStats> back{};
  // Stat 0 was written as 0, so the 99 has to be overwritten for the arrays to match.
  back[0] = 99;
  ReadStatsNode(node, back);
  EXPECT_EQ(back, stats);
  ASSERT_EQ(scope.sink.messages().size(), 2u);
  EXPECT_EQ(scope.sink.messages()[0], (testkit::Message{ErrorLevel::LogOnly, "ReadStatsNode: unknown stat id 12"}));
  EXPECT_NE(scope.sink.messages()[1].text.find("in ReadStatsNode: unexpected node stats:"), std::string::npos);
  scope.sink.clear();

  report_leaked_global_nodes();
  EXPECT_TRUE(scope.sink.empty());
  auto* leaked = new HeroDefinition(5);
  report_leaked_global_nodes();
  EXPECT_EQ(scope.sink.texts(), (std::vector<std::string>{"===WARNING: Leaked 1 global reload nodes===",
                                                          "node: \"hero\" 5"}));
  leaked->node = nullptr;  // freed with the holding root's children
  delete leaked;
}

TEST(HeroDefinition, NodesLeftAtShutDownAreReportedAndFreed) {
  gdtest::GameScope scope;
  install_gamedata_hooks();
  core_module_startup();
  HeroDefinition kept(2);
  // A child of the holding root that is not a hero: the report counts it too and prints its name
  // and value.
  AppendChildString(DocumentRoot(hero_holding_document()), "stray", "x");
  scope.sink.clear();
  core_module_shutdown();
  EXPECT_EQ(scope.sink.texts(), (std::vector<std::string>{"===WARNING: Leaked 2 global reload nodes===",
                                                          "node: \"hero\" 2", "node: \"stray\" x"}));
  EXPECT_EQ(ChildNodeCount(DocumentRoot(hero_holding_document())), 0);
  // The shutdown has freed this node. kept is destroyed at the end of the test, and its destructor
  // must not find the old pointer.
  kept.node = nullptr;
}

}  // namespace

namespace {

TEST(HeroDefinition, TheBuildersHeroesLoadQuietly) {
  gdtest::GameScope scope;
  ASSERT_EQ(gdtest::build_and_open_game(scope.file("g.rpgdir"), gdtest::kOneMapTwoHeroes), "");
  for (int id : {0, 1}) {
    HeroDefinition hero;
    load_hero_definition(hero, id);
    EXPECT_FALSE(hero.name.empty()) << id;
    EXPECT_NE(ChildByName(hero.node, "battle_menus"), nullptr) << id;
  }
  EXPECT_TRUE(scope.sink.empty()) << testing::PrintToString(scope.sink.texts());
}

}  // namespace

// A definition's checks are a "TagRangeCheck" vector: found by the whole
// record, ordered by its bytes, copied to the heap intact.
TEST(HeroDefinition, TagChecksAreTagRangeCheckVectors) {
  HeroDefinition hero;
  ASSERT_NE(hero.checks, nullptr);
  EXPECT_STREQ(array_type(hero.checks)->name, "TagRangeCheck");
  // The first two differ in the last field alone, so a search comparing fewer fields would stop at
  // index 0 instead of 1.
  const TagRangeCheck checks[] = {{1, 5, 2, 9}, {1, 5, 2, 8}, {1, 6, 2, 9}};
  for (const TagRangeCheck& c : checks) array_append(hero.checks, &c);
  const TagRangeCheck same_tag_other_max{1, 5, 2, 8};
  EXPECT_EQ(array_find(hero.checks, &same_tag_other_max), 1);
  const TagRangeCheck absent{1, 5, 3, 9};
  EXPECT_EQ(array_find(hero.checks, &absent), -1);
  const TypeTable& type = type_table_TagRangeCheck;
  EXPECT_EQ(type.compare(&checks[0], &checks[0]), 0);
  EXPECT_NE(type.compare(&checks[0], &checks[1]), 0);
  EXPECT_EQ(type.compare(&checks[0], &checks[1]), -type.compare(&checks[1], &checks[0]));
  void* copy = type.heap_copy(&checks[2]);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(type.compare(copy, &checks[2]), 0);
  type.heap_free(copy);
  // Loading over a definition with checks frees the old vector (ASan).
  Doc d;
  load_hero_from_reload(hero, d.hero, 1);
  EXPECT_EQ(array_length(hero.checks), 0);
}

// The hero tag table takes the four status tags in this order; each is
// distinct here, so a swapped pair shows.
TEST(HeroDefinition, CopyHeroTagNumbersGivesTheStatusTagsInOrder) {
  Doc d;
  // The document lists its tags in an order other than the table's and leaves the third one out.
  // The loaded definition gives 0 there, and the -1 fill below shows that the place is really
  // written.
  ReloadNode* tags = d.at("tags");
  SetChildInteger(tags, "is_active", 9);
  SetChildInteger(tags, "have_hero", 4);
  SetChildInteger(tags, "is_alive", 7);
  HeroDefinition hero;
  load_hero_from_reload(hero, d.hero, 3);
  std::array<std::int32_t, 4> out{-1, -1, -1, -1};
  copy_hero_tag_numbers(out, hero);
  EXPECT_EQ(out, (std::array<std::int32_t, 4>{4, 7, 0, 9}));
}
