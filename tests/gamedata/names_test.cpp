/*
 * Checks the names shown to players: stats, elements, songs, buttons, the title text and the look
 * of the volume menu. The global strings are loaded into a table that outlasts a single call, and
 * the lookups read from it, taking a default when a slot isn't there. Button names, the title text
 * and element flags come from the general data document, while platform answers and menu reading
 * come through hooks that a test must set before the call. The expected message lists also pin
 * down which odd inputs are reported and which pass quietly.
 */
#include "gamedata/names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/paths.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/general.h"
#include "kit/limited_run.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

namespace {

using testkit::Bytes;

// Slots of a length byte and ten characters.
Bytes stt(const std::vector<std::pair<int, std::string>>& slots) {
  // Each slot takes eleven bytes. The text is cut or padded to ten, but the length byte is written
  // as given, so a test can claim more characters than the slot has.
  Bytes b;
  for (auto& [length, text] : slots) {
    b.push_back(static_cast<std::uint8_t>(length));
    std::string t = text;
    t.resize(10, '\0');
    b.insert(b.end(), t.begin(), t.end());
  }
  return b;
}

struct NameGame : gdtest::GameScope {
  // A fresh general data document, made before the test looks at the
  // messages.
  NameGame() {
    get_general_reld();
    sink.clear();
  }
  void write_stt(const Bytes& b) {
    // An ASSERT here returns from this helper only, and the calling test goes on.
    ASSERT_TRUE(testkit::write_file(file("t.stt"), b));
    load_global_strings();
  }
};

TEST(GlobalStrings, SlotsExistFromTheirFirstCharacterAndRunOn) {
  NameGame game;
  EXPECT_EQ(short_name_from_table(0, "HP", 10), "HP");
  Bytes b = stt({{5, "Vigor"}});
  b.push_back(3);  // slot 1's length byte alone: 12 bytes
  game.write_stt(b);
  EXPECT_EQ(short_name_from_table(0, "HP", 10), "Vigor");
  // Slot 1 would have its first character at byte 12, which is just past the table, so the slot
  // doesn't exist and the default is used.
  EXPECT_EQ(short_name_from_table(1, "MP", 10), "MP");
  EXPECT_EQ(short_name_from_table(-1, "none", 10), "none");

  game.write_stt(stt({{0, "unused"}, {14, "abcdefghij"}, {2, "KLMNOPQRST"}}));
  // A slot of length 0 that lies within the table counts as an empty name, not as a missing one.
  EXPECT_EQ(short_name_from_table(0, "HP", 10), "");
  // The length 14 runs out of slot 1: its ten characters, then slot 2's length byte, which is 2,
  // then KLM.
  EXPECT_EQ(short_name_from_table(1, "x", 14), std::string("abcdefghij") + '\x02' + "KLM");
  // The last argument caps the length whatever the slot says.
  EXPECT_EQ(short_name_from_table(1, "x", 10), "abcdefghij");
  EXPECT_EQ(short_name_from_table(2, "x", 30), "KL");
  // 255 runs to the table's end.
  game.write_stt(stt({{255, "abc"}}));
  // Only ten bytes follow the length byte, so the name is abc and the seven zeros that pad it.
  EXPECT_EQ(short_name_from_table(0, "x", 255), std::string("abc") + std::string(7, '\0'));

  // A missing or empty lump keeps what was read.
  ASSERT_TRUE(testkit::write_file(game.file("t.stt"), Bytes{}));
  load_global_strings();
  EXPECT_EQ(short_name_from_table(0, "x", 3), "abc");
  EXPECT_TRUE(game.sink.empty());
}

TEST(GlobalStrings, StatNamesTakeTheirSlotsInStatOrder) {
  NameGame game;
  std::vector<std::string> names;
  get_stat_names(names);
  EXPECT_EQ(names, (std::vector<std::string>{"HP", "MP", "Atk", "Aim", "Def", "Dodge", "Magic", "Will", "Speed",
                                             "Ctr", "MP~", "Hits"}));
  // Each slot is named after its own number, so the list below shows which slot each stat reads.
  // Stat 4 takes slot 5, for instance, and stat 11 takes slot 4.
  std::vector<std::pair<int, std::string>> slots(32, {0, ""});
  for (int s = 0; s < 32; s++) {
    std::string text = "s" + std::to_string(s);
    slots[s] = {static_cast<int>(text.size()), text};
  }
  game.write_stt(stt(slots));
  get_stat_names(names);
  EXPECT_EQ(names, (std::vector<std::string>{"s0", "s1", "s2", "s3", "s5", "s6", "s29", "s30", "s8", "s7", "s31",
                                             "s4"}));
  EXPECT_EQ(battle_statnames(11), "s4");
  // Numbers 12 to 15 are the registers, which follow the twelve stats. Anything outside 0 to 15
  // gives an empty name and an error screen.
  EXPECT_EQ(battle_statnames(12), "poison register");
  EXPECT_EQ(battle_statnames(15), "mute register");
  EXPECT_EQ(battle_statnames(16), "");
  EXPECT_EQ(battle_statnames(-1), "");
  EXPECT_EQ(game.sink.texts(),
            (std::vector<std::string>{"battle_statnames: Invalid stat 16", "battle_statnames: Invalid stat -1"}));
  EXPECT_EQ(game.sink.messages()[0].level, ErrorLevel::ErrorScreen);
}

TEST(GlobalStrings, ElementNamesFallBackThroughTheOlderSlots) {
  NameGame game;
  // Entry 89 sets how many elements are named.
  gen()[89] = 20;
  std::vector<std::string> names;
  get_element_names(names);
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names[3], "Element4");
  // The default "EnemyType9-killer" is cut to the 14 characters an element name may have.
  EXPECT_EQ(names[9], "EnemyType9-kil");
  EXPECT_EQ(names[16], "Element17");

  std::vector<std::pair<int, std::string>> slots(25, {0, ""});
  // Element 3 falls back to slot 17 + 3 and element 9 to slot 9 + 1, where "-killer" is added to
  // the text. The 25 slots stop short of the newer ones, which start at 174.
  slots[20] = {4, "Fire"};
  slots[10] = {5, "Beast"};
  game.write_stt(stt(slots));
  get_element_names(names);
  EXPECT_EQ(names[3], "Fire");
  EXPECT_EQ(names[9], "Beast-killer");

  slots.resize(220, {0, ""});
  // The newer names take two slots each, so element 16 starts at slot 206. Its length of 12 covers
  // ten characters, the next slot's length byte 0 and the first letter of "ab".
  slots[174 + 2 * 16] = {12, "Lightning!"};
  slots[174 + 2 * 16 + 1] = {0, "ab"};
  game.write_stt(stt(slots));
  get_element_names(names);
  EXPECT_EQ(names[16], std::string("Lightning!") + '\0' + "a");
  // The newer slot wins as soon as it exists, even when empty, so "Fire" in slot 20 is no longer
  // used.
  EXPECT_EQ(names[3], "");  // slot 180 exists, length 0
  gen()[89] = 0;
  get_element_names(names);
  EXPECT_TRUE(names.empty());
}

TEST(GlobalStrings, ElementNamesStopAtTheSixtyFourAHeroHolds) {
  NameGame game;
  // A count taken at its word would ask for over two thousand million strings, so the call is made
  // in a limited run, and run.how is shown if that fails.
  const testkit::LimitedRun run = testkit::run_limited_checks([] {
    gen()[89] = std::numeric_limits<std::int32_t>::max();
    std::vector<std::string> names;
    get_element_names(names);
    EXPECT_EQ(names.size(), 64u);
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

TEST(SongNames, NumberedFromSongdata) {
  NameGame game;
  std::vector<int> w(16 * 4, 0);
  // A song record is sixteen words, so song 3 starts at word 48. The length comes first, then two
  // characters to a word with the first in the low byte.
  w[16 * 3] = 5, w[16 * 3 + 1] = 'T' | 'u' << 8, w[16 * 3 + 2] = 'n' | 'e' << 8, w[16 * 3 + 3] = '!';
  ASSERT_TRUE(testkit::write_file(game.file("songdata.bin"), gdtest::words(w)));
  EXPECT_EQ(get_song_name(-1, true), "-none-");
  EXPECT_EQ(get_song_name(3, true), "3 Tune!");
  EXPECT_EQ(get_song_name(3, false), "Tune!");
  // Song 0 has length 0, so just the number and the space after it remain.
  EXPECT_EQ(get_song_name(0, true), "0 ");
  EXPECT_TRUE(game.sink.empty());
}

struct ButtonCase {
  const char* what;
  bool console, ouya, mobile;
  std::int32_t code;
  std::string name;
};

// The hooks are plain function pointers. A case that wants "no" passes null instead of a second
// function.
bool yes() { return true; }

class ButtonNames : public testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonNames, ComeFromTheGeneralDataElseTheBuiltInTable) {
  NameGame game;
  const ButtonCase& c = GetParam();
  set_name_hooks(NameHooks{c.console ? yes : nullptr, c.ouya ? yes : nullptr, c.mobile ? yes : nullptr});
  RELOAD::ReloadNode* root = get_general_reld();
  add_default_buttonnames(root);
  RELOAD::ReloadNode* node = RELOAD::ChildByName(root, "buttonnames");
  // The lookup has to step over a child that isn't a code and still find the ones after it.
  RELOAD::AppendChildInteger(node, "stray", 1);
  RELOAD::ReloadNode* five = RELOAD::AppendChildInteger(node, "code", 5);
  RELOAD::SetChildString(five, "keyboard", "Space");
  // The first code node is code 0, so this replaces the built-in keyboard name for it.
  RELOAD::SetChildString(RELOAD::FirstChildNode(node, "code"), "keyboard", "Cursor");
  EXPECT_EQ(get_buttonname_code(c.code), c.name);
}

// Console is tried before mobile, so with both set code 1 is "(A)". Code 5 has just a keyboard
// name, and on the ouya it comes back empty because no other platform's name is borrowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonNames,
    testing::Values(ButtonCase{"keyboard_enter", false, false, false, 1, "ENTER"},
                    ButtonCase{"keyboard_own", false, false, false, 0, "Cursor"},
                    ButtonCase{"own_code", false, false, false, 5, "Space"},
                    ButtonCase{"unknown_code", false, false, false, 7, ""},
                    ButtonCase{"touch", false, false, true, 2, "(B)"},
                    ButtonCase{"console", true, false, true, 1, "(A)"},
                    ButtonCase{"ouya", true, true, false, 1, "(O)"},
                    ButtonCase{"ouya_no_own_name", true, true, false, 5, ""}),
    [](const testing::TestParamInfo<ButtonCase>& p) { return std::string(p.param.what); });

TEST(ButtonNamesReport, StrayChildrenAndMissingCodes) {
  NameGame game;
  RELOAD::ReloadNode* node = RELOAD::SetChildNull(get_general_reld(), "buttonnames");
  RELOAD::AppendChildInteger(node, "stray", 1);
  EXPECT_EQ(get_buttonname_code(3), "");
  // Each lookup reports the stray child again. Code 3 then ends quietly, while -4 also gets the
  // message that no code node exists.
  EXPECT_EQ(get_buttonname_code(-4), "");
  EXPECT_EQ(default_button_name_for_platform("tv", 1), "");
  EXPECT_EQ(default_button_name_for_platform("keyboard", 3), "");
  EXPECT_EQ(game.sink.texts(),
            (std::vector<std::string>{"loading:4774, in get_buttonname_code: unexpected node root_node:/buttonnames/stray",
                                      "loading:4774, in get_buttonname_code: unexpected node root_node:/buttonnames/stray",
                                      "get_buttonname_code: no code node exists for ${B-4}",
                                      "default_button_name_for_platform: Unknown platform key tv 1"}));
}

TEST(GeneralNames, TitleTextAndNonElementalElements) {
  NameGame game;
  RELOAD::ReloadNode* root = get_general_reld();
  EXPECT_EQ(get_title_text(), "");
  // Asking for the title text must leave the node in place, since the next line writes to it.
  EXPECT_NE(RELOAD::EXT::NodeByPath(root, "/title_options/titletext", false), nullptr);
  RELOAD::SetNodeString(RELOAD::EXT::NodeByPath(root, "/title_options/titletext", false), "Press a key");
  EXPECT_EQ(get_title_text(), "Press a key");

  RELOAD::ReloadNode* elementals = RELOAD::SetChildNull(root, "elementals");
  // 64 and -1 lie outside the 64 flags and must be ignored. 7 is in range but isn't given the
  // mark.
  for (int e : {5, 64, -1, 63, 7}) {
    RELOAD::ReloadNode* el = RELOAD::AppendChildInteger(elementals, "element", e);
    if (e != 7) RELOAD::SetChildInteger(el, "non_elemental", 1);
  }
  RELOAD::AppendChildInteger(elementals, "other", 2);
  std::array<std::int32_t, 64> flags;
  // The 5s show that every flag is written: -1 for the marked elements and 0 for the others.
  flags.fill(5);
  load_non_elemental_elements(flags);
  for (int e = 0; e < 64; e++) EXPECT_EQ(flags[e], (e == 5 || e == 63) ? -1 : 0) << e;
  EXPECT_EQ(game.sink.texts(),
            std::vector<std::string>{"loading:5371, in load_non_elemental_elements: unexpected node elementals:/other"});
  // Element 7 had no such child before the load, so loading adds to the document as well as
  // reading it.
  EXPECT_NE(RELOAD::ChildByName(RELOAD::FindChildByInteger(elementals, 7, "element"), "non_elemental"), nullptr);
}

// Takes the place of the menu reader and fills the look with values the test can recognise.
void menu0_from_files(const std::string& menus, const std::string& items, Menu0Look& look, std::int32_t menu) {
  look.box_style = 3;
  look.text_colour = 4;
  look.first_option_bit = true;
  look.border = 5;
  look.text_alignment = 6;
  look.min_chars = 99;  // not copied
  // Seven items, so the test can see that the reader's own items don't reach the caller.
  look.items.resize(7);
  // The box style is still 3 only if menu 0 was asked for.
  look.box_style += menu;
  EXPECT_EQ(filename_of_path(menus), "menus.bin");
  EXPECT_EQ(filename_of_path(items), "menuitem.bin");
}

TEST(VolumeMenu, TakesMenuZerosLookAndTwoBuiltInItems) {
  // The second pass has a game and takes the look from the hook. In the first none of the hook's
  // values may show, so the copied fields stay 0.
  for (bool loaded : {false, true}) {
    NameGame game;
    if (!loaded) game_session().archinym = "";
    set_name_hooks(NameHooks{nullptr, nullptr, nullptr, menu0_from_files});
    Menu0Look look;
    // The one item already there is kept, and the two built-in ones follow it at places 1 and 2
    // with subtypes 18 and 19.
    look.items.resize(1);
    load_menu0_look(look);
    ASSERT_EQ(look.items.size(), 3u);
    for (int i = 1; i <= 2; i++) {
      EXPECT_EQ(look.items[i].caption, "");
      EXPECT_EQ(look.items[i].type, 1);
      EXPECT_EQ(look.items[i].subtype, 17 + i);
      EXPECT_EQ(look.items[i].value3, 0);
      EXPECT_FALSE(look.items[i].hide_when_disabled);
    }
    // Set by the loader itself. The hook's 99 must not come through.
    EXPECT_EQ(look.min_chars, 10);
    EXPECT_EQ(look.box_style, loaded ? 3 : 0) << loaded;
    EXPECT_EQ(look.text_colour, loaded ? 4 : 0);
    EXPECT_EQ(look.first_option_bit, loaded);
    EXPECT_EQ(look.border, loaded ? 5 : 0);
    EXPECT_EQ(look.text_alignment, loaded ? 6 : 0);
  }
}

}  // namespace
