// The status screen on a game of one hero (id 0, "Tester") in party slot 1:
// its insert codes, elemental texts, the slices its lookup codes hide and
// the screen's run, keys tapped frame by frame on the fake backend.
#include "screens/status_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/menus/menu_screens.h"
#include "game/world_seams.h"
#include "game/world_test_util.h"
#include "gamedata/heroes.h"
#include "gamedata/names.h"
#include "gamedata/gamefolder.h"
#include "gamedata/session.h"
#include "graphics/pages/pages.h"
#include "menus/nav_fixture.h"
#include "screens/frame_script.h"
#include "screens/screens_floor.h"
#include "screens/status_test_util.h"
#include "script/insertcodes.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_lookup.h"
#include "slices/slice_persist.h"
#include "graphics/sprites/spritefiles.h"
#include "slices/slice_types.h"
#include "storage/reload_ext.h"

namespace {


constexpr int kEsc = 1, kEnter = 28;
// A frame count below this shows that the tapped Esc ended the screen and not the script's limit.
constexpr int kGiveUp = 40;

std::vector<int>& g_keys = framescript::keys;
int& g_frames = framescript::frames;
int& g_renames = statustest::renames;

class StatusScreenTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    install_slice_insert_codes();
    HeroState& h = statustest::seat_tester();
    gen()[87] = gen()[191] = 99;
    // Word 89 is the element count, so only elements 0 and 1 are read until a test raises it.
    gen()[89] = 2;
    h.lev = 4;
    h.exp = 30;
    h.exp_next = 100;
    // Each entry equals its own counter's number, so a code that read the wrong entry would give
    // another digit.
    h.level_mp = {1, 2, 3, 4, 5, 6, 7, 8};
    // Stat 1 is MP and stat 2 attack. Current and maximum MP differ, so that MPCUR and MPMAX
    // cannot be mixed up unnoticed.
    h.stats.cur[1] = 5;
    h.stats.max[1] = 9;
    h.stats.max[2] = 17;
    // A multiplier of 1 has no effect text, so a hero starts without elemental effects and a test
    // sets just those it wants to see.
    h.elements.fill(1.0f);
    // Messages logged while the game was set up must not count, as the stat code test expects an
    // empty sink at its start.
    world.sink.clear();
    g_renames = 0;
    framescript::start(kGiveUp);
  }
  void TearDown() override {
    reset_screens_floor_state();
    NavTest::TearDown();
  }
  // The text starts as the code's own placeholder, so getting "${CODE}" back means that the screen
  // left the code alone.
  static std::string expand(const std::string& code, int slot = 1) {
    std::string text = "${" + code + "}";
    InsertCodeArgs args;
    args.arg0 = slot;
    status_screen_insert_code(code, text, args);
    return text;
  }
  // The default collection in a fresh root, refreshed for slot 1.
  struct Screen {
    // Declared before state and so destroyed after it, because state.root is a plain pointer to
    // this tree's root.
    SliceTree tree{NewSliceByType(slSpecial, nullptr, 0)};
    StatusScreenState state;
    Screen() {
      state.root = tree.get();
      // This is a party slot, not a hero id: the hero in slot 1 has id 0.
      state.hero = 1;
      // The collection has to be loaded before the refresh, which works on the slices it brings.
      load_slice_collection(state.root, 3, 0);
      refresh_status_screen(state);
    }
    bool hidden(std::int32_t code) { return LookupSlice(code, state.root)->Visible == 0; }
  };
  worldtest::WorldScope world;
};

TEST_F(StatusScreenTest, StatCodesNameTheTwelveStatsAndNothingElse) {
  const std::vector<std::string> codes = {"HP",    "MP",    "ATK",   "AIM", "DEF",   "DODGE",
                                          "MAGIC", "WILL",  "SPEED", "CTR", "FOCUS", "HITX"};
  for (int stat = 0; stat < 12; ++stat) EXPECT_EQ(StatCodeName(stat), codes[std::size_t(stat)]);
  // Checked before the bad numbers below, so that it proves the twelve valid ones log nothing.
  EXPECT_TRUE(world.sink.empty());
  EXPECT_EQ(StatCodeName(12), "???");
  EXPECT_EQ(StatCodeName(-1), "???");
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{"StatCodeName: invalid stat number 12",
                                                          "StatCodeName: invalid stat number -1"}));
}

TEST_F(StatusScreenTest, InsertCodesGiveTheHerosValuesAndLeaveTheRest) {
  // Codes match in either letter case, and EXPNEED is 100 - 30 = 70. The level-MP counters run
  // from 1 to 8, so 0, 9, a number too big for 32 bits and trailing letters or signs all stay as
  // written.
  struct Case {
    std::string code, text;
  } cases[] = {
      {"HERONAME", "Tester"}, {"heroname", "Tester"}, {"LEV", "4"}, {"LEVLABEL", "Level"},
      {"EXPCUR", "30"},       {"EXPNEXT", "100"},     {"EXPNEED", "70"}, {"FORNEXT", "for next"},
      {"LEVMPLABEL", "Level MP"}, {"MPCUR", "5"},    {"mpmax", "9"},    {"ATKMAX", "17"},
      {"LMP1", "1"},          {"lmp3", "3"},          {"LMP8", "8"},
      // Not level-MP counters, not codes at all.
      {"LMP0", "${LMP0}"},    {"LMP9", "${LMP9}"},    {"LMP99999999999", "${LMP99999999999}"},
      {"LMPx", "${LMPx}"},    {"LMP-1", "${LMP-1}"},  {"HPFOO", "${HPFOO}"}, {"NOSUCH", "${NOSUCH}"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.code), c.text) << c.code;
  // Hostile counts: the need is taken in 64 bits and held to 32.
  struct Need {
    // The need is next less exp. The first row gives 2147483647 + 2147483648 = 4294967295, held to
    // 2147483647; the second gives -4294967295, held to -2147483648. The level has no such limit
    // and shows -5 as it is.
    int lev, exp, next;
    std::string lev_text, need;
  } needs[] = {{-5, INT32_MIN, INT32_MAX, "-5", "2147483647"},
               {INT32_MAX, INT32_MAX, INT32_MIN, "2147483647", "-2147483648"}};
  for (const Need& n : needs) {
    party()[1].lev = n.lev;
    party()[1].exp = n.exp;
    party()[1].exp_next = n.next;
    EXPECT_EQ(expand("LEV"), n.lev_text);
    EXPECT_EQ(expand("EXPNEED"), n.need) << n.exp;
  }
  // An empty slot expands nothing.
  EXPECT_EQ(expand("HERONAME", 2), "${HERONAME}");
  EXPECT_EQ(expand("LMP1", 40), "${LMP1}");
  EXPECT_EQ(expand("LMP1", 41), "${LMP1}");
}

TEST_F(StatusScreenTest, HiddenStatsKeepTheirCodes) {
  HeroDefinition d(0);
  load_hero_definition(d, 0);
  RELOAD::EXT::NodeByPath(d.node, "/stat_options/stat[2]/hide", true);
  // The definition is a local copy, so the hidden stat reaches expand only through the saved
  // record of hero 0, whose id slot 1 holds.
  save_hero_definition(d, 0);
  EXPECT_EQ(expand("ATKCUR"), "${ATKCUR}");
  EXPECT_EQ(expand("ATKLABEL"), "${ATKLABEL}");
  EXPECT_EQ(expand("MPCUR"), "5");
}

TEST_F(StatusScreenTest, ElementTextsFollowTheMultiplier) {
  // Below zero absorbs, about zero is immune (0.000004 still counts), under one is strong and over
  // one is weak. Exactly one, NaN and infinity give no text.
  struct Case {
    double m;
    std::string text;
  } cases[] = {
      {0.0, "Immune to Fire"},   {0.000004, "Immune to Fire"}, {-0.5, "Absorb Fire"},
      {0.5, "Strong to Fire"},   {1.5, "Weak to Fire"},        {1.0, ""},
      {std::nan(""), ""},        {std::numeric_limits<double>::infinity(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(element_effect_text("Fire", c.m), c.text) << c.m;
}

TEST_F(StatusScreenTest, ElementTemplatesFillTheirPercentages) {
  // The game's own templates with every placeholder, slots of 11 bytes.
  std::string stt(11 * 180, '\0');
  // A slot begins with a length byte followed by the words. The 11 characters for slot 162 start
  // at byte 1783 and end at 1793, the first byte of slot 163, so a later put to 163 would
  // overwrite their end.
  auto put = [&](int slot, const std::string& words) {
    stt[std::size_t(slot) * 11] = char(words.size());
    stt.replace(std::size_t(slot) * 11 + 1, words.size(), words);
  };
  put(162, "$E $X $D $R");
  put(171, "$E $A");
  ASSERT_TRUE(testkit::write_file(game_lump("stt"), testkit::Bytes(stt.begin(), stt.end())));
  // The templates are taken from the file at this call, so it has to follow the write.
  load_global_strings();
  EXPECT_EQ(element_effect_text("Ice", -0.5), "Ice 50%");
  // For a multiplier of 1.5, $X is the 50% above normal, $D the whole 150% and $R the resistance,
  // 100% - 150% = -50%. In the line before, $A is the absorbed share of -0.5, 50%.
  EXPECT_EQ(element_effect_text("Ice", 1.5), "Ice 50% 150% -50%");
  // A file of one zero byte and a second load drop the templates again, since other tests expect
  // the default words.
  ASSERT_TRUE(testkit::write_file(game_lump("stt"), testkit::Bytes{0}));
  load_global_strings();
}

TEST_F(StatusScreenTest, AHeroWithoutElementalEffectsSaysSoAlone) {
  EXPECT_EQ(hero_elements_text(1), "No Elemental Effects");
  party()[1].elements[1] = 2.0f;
  const std::string text = hero_elements_text(1);
  // Searching backwards from position 0 can only match at the very start, so this asks whether the
  // text begins with the heading.
  EXPECT_EQ(text.rfind("Elemental Effects:\n", 0), 0u) << text;
  EXPECT_NE(text.find("Weak to "), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
  // A script's element count of 100: a hero holds 64, the last one read.
  gen()[89] = 100;
  // Element 1 goes back to neutral, so that the exact text below holds the last element's line and
  // nothing else. Index 63 appears there as Element64, counted from 1.
  party()[1].elements[1] = 1.0f;
  party()[1].elements[63] = 0.5f;
  EXPECT_EQ(hero_elements_text(1), "Elemental Effects:\nStrong to Element64\n");
}

TEST_F(StatusScreenTest, RefreshHidesWhatTheHeroLacks) {
  // A maximum MP of zero or less hides the MP part. The level part is hidden from 99 upwards,
  // however large the level, while a negative level still shows it.
  struct Case {
    int max_mp, lev;
    bool mp_hidden, lev_hidden;
  } cases[] = {{9, 4, false, false},  {0, 4, true, false},    {-3, 4, true, false},
               {9, 99, false, true},  {9, 120, false, true},  {9, -5, false, false},
               {9, INT32_MAX, false, true}};
  for (const Case& c : cases) {
    party()[1].stats.max[1] = c.max_mp;
    party()[1].lev = c.lev;
    // Built after the party is changed, because its constructor does the one refresh that is
    // looked at.
    Screen s;
    EXPECT_EQ(s.hidden(lookup::status_hide_if_no_mp), c.mp_hidden) << c.max_mp;
    EXPECT_EQ(s.hidden(lookup::status_hide_if_max_lev), c.lev_hidden) << c.lev;
    // The default hero has no level-MP list.
    EXPECT_TRUE(s.hidden(lookup::status_hide_if_no_lmp));
  }
}

TEST_F(StatusScreenTest, RefreshAppendsOnePlankPerShownStatAfterMp) {
  HeroDefinition d(0);
  load_hero_definition(d, 0);
  RELOAD::EXT::NodeByPath(d.node, "/stat_options/stat[5]/hide", true);
  save_hero_definition(d, 0);
  Screen s;
  Slice* list = LookupSlice(lookup::status_statlist, s.state.root);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->NumChildren, 9);  // stats 2-11 but 5
  // A second refresh replaces the planks instead of adding nine more.
  refresh_status_screen(s.state);
  EXPECT_EQ(list->NumChildren, 9);
  // An empty slot changes no slice.
  s.state.hero = 2;
  refresh_status_screen(s.state);
  // The old planks go even though slot 2 has nobody to supply new ones.
  EXPECT_EQ(list->NumChildren, 0);
}

TEST_F(StatusScreenTest, UseFlipsThePagesAndRenamesOnTheWayBackToTheFirst) {
  party()[1].rename_on_status = -1;
  WorldSeams seams = world_seams();
  // Unlike the counter from count_renames, this one changes the name and reports success, so the
  // test can see the new name kept.
  seams.rename_hero = [](std::int32_t slot) {
    ++g_renames;
    party()[slot].name = "Renamed";
    return true;
  };
  set_world_seams(seams);
  install_screens_hooks();
  // The default collection has two pages: Use, Use renames, then Use once
  // more only turns the page.
  g_keys = {kEnter, kEnter, 0, kEnter, kEsc};
  menu_screen_hooks().status_screen(1);
  EXPECT_EQ(g_renames, 1);
  EXPECT_EQ(party()[1].name, "Renamed");
  EXPECT_LT(g_frames, kGiveUp);
  reset_world_seams();
}

// The hero renamed tells which one the screen showed.
TEST_F(StatusScreenTest, LeftAndRightStepThroughTheActiveHeroesOnly) {
  // Static because the seam's lambda captures nothing, and cleared because a static outlives the
  // test's run.
  static std::vector<int> renamed;
  renamed.clear();
  for (int slot : {0, 2, 5}) party()[slot] = party()[1];
  for (int slot : {0, 1, 2, 5}) party()[slot].rename_on_status = -1;
  WorldSeams seams = world_seams();
  seams.rename_hero = [](std::int32_t slot) {
    renamed.push_back(slot);
    return false;
  };
  set_world_seams(seams);
  install_screens_hooks();
  constexpr int kLeftKey = 75, kRightKey = 77;
  // Slots 0, 1 and 2 are stepped through in a ring: two steps right from 1 pass 2 and wrap to 0,
  // and left from 0 wraps to 2. Slot 5 is filled but never stepped to, and a screen opened on it
  // stays there.
  struct Case {
    int opened;
    std::vector<int> keys;
    int shown;
  } cases[] = {{1, {kRightKey}, 2}, {1, {kRightKey, kRightKey}, 0}, {0, {kLeftKey}, 2}, {5, {kRightKey}, 5}};
  for (const Case& c : cases) {
    g_keys = c.keys;
    // Two Enters go to page two and back, which makes the shown hero ask for a name and so reveals
    // its slot.
    g_keys.insert(g_keys.end(), {kEnter, kEnter, kEsc});
    // The script is not started anew for each case, so the frame count is set back by hand before
    // the next keys are played.
    g_frames = 0;
    renamed.clear();
    menu_screen_hooks().status_screen(c.opened);
    EXPECT_EQ(renamed, (std::vector<int>{c.shown})) << c.opened << " " << c.keys.size();
  }
  reset_world_seams();
}

// The game's own collections: a page select of three pages and no stat
// list, then nothing at all.
TEST_F(StatusScreenTest, WithThreePagesTheThirdUseComesBackAndRenamesWithNoneTheFirst) {
  static std::string folder;
  folder = world.tmpdir();
  // Kept so that the last line can put the real folder back.
  const GameFileHooks files = game_file_hooks();
  GameFileHooks h = files;
  h.working_dir = [] { return folder; };
  set_game_file_hooks(h);
  {
    SliceTree tree{NewSliceByType(slContainer, nullptr, 0)};
    Slice* pages = NewSliceByType(slSelect, tree.get(), lookup::status_page_select);
    for (int page = 0; page < 3; ++page) NewSliceByType(slContainer, pages, 0);
    // Collection 3, 0 is the one the status screen loads, and with the working folder redirected
    // this saved tree takes the default's place.
    SliceSaveToFile(tree.get(), slice_collection_path(3, 0));
  }
  statustest::count_renames();
  install_screens_hooks();
  // Two Enters only reach the third page, so no name is asked for yet.
  g_keys = {kEnter, kEnter, kEsc};
  menu_screen_hooks().status_screen(1);
  EXPECT_EQ(g_renames, 0);
  g_keys = {kEnter, kEnter, kEnter, kEsc};
  g_frames = 0;
  menu_screen_hooks().status_screen(1);
  EXPECT_EQ(g_renames, 1);
  // Without renaming allowed the pages only turn.
  party()[1].rename_on_status = 0;
  // The same three Enters are played again, and the count stays at 1.
  g_frames = 0;
  menu_screen_hooks().status_screen(1);
  EXPECT_EQ(g_renames, 1);
  // A collection without pages or a stat list: Use renames at once.
  {
    SliceTree tree{NewSliceByType(slContainer, nullptr, 0)};
    // Overwrites the three-page file with a bare container.
    SliceSaveToFile(tree.get(), slice_collection_path(3, 0));
  }
  party()[1].rename_on_status = -1;
  g_keys = {kEnter, kEsc};
  g_frames = 0;
  menu_screen_hooks().status_screen(1);
  // The count runs on from 1, so the single Enter added one rename.
  EXPECT_EQ(g_renames, 2);
  reset_world_seams();
  set_game_file_hooks(files);
}

}  // namespace
