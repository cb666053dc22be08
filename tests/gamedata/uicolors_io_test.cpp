/*
 * Checks how UI colours and box styles are loaded and saved, against two stores: the fixed-size
 * records of uicolors.bin and the forpalette nodes in general.reld. The load tests put old records
 * or nodes in place, call LoadUIColors and compare the arrays and, where it matters, the logged
 * messages. The save tests check that a palette the game lacks writes nothing, and that a valid
 * one reaches both stores, can be read by a separate Python script and loads back equal.
 */
#include "gamedata/uicolors_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "gamedata/gamedata_test_util.h"
#include "gamedata/general.h"
#include "storage/reload.h"

namespace {

using namespace RELOAD;

struct UiIo : testing::Test {
  gdtest::GameScope game;
  std::array<RGBcolor, 256> pal{};
  std::array<std::int32_t, kUiColourCount> ui{};
  std::array<BoxStyle, kBoxStyleCount> box{};

  UiIo() {
    // Entries 1 to 3 are the only ones that are not opaque black, so a nearest match to FF5757
    // must give 1 and one to 8C8C8C must give 2.
    for (auto& c : pal) c = rgbcolor_from_value(0xFF000000);
    pal[1] = rgbcolor_from_value(0xFFFF5757);
    pal[2] = rgbcolor_from_value(0xFF8C8C8C);
    pal[3] = rgbcolor_from_value(0xFFFFFFFF);
    // Word 79 is the highest palette number, so palettes 0 and 1 exist and 2 does not.
    gen()[79] = 1;
  }
  // Record p: colour n = 10 * p + n, style s = (bg 60 + s, edge 80 + s, border s % 3).
  static std::vector<int> old_record(int p) {
    // A record is 18 colours, 15 background and edge pairs, then 15 borders: 18 + 30 + 15 = 63
    // words, or 126 bytes, the size the tests put in binsize.bin.
    std::vector<int> w;
    for (int n = 0; n < 18; n++) w.push_back(10 * p + n);
    for (int s = 0; s < 15; s++) {
      w.push_back(60 + s);
      w.push_back(80 + s);
    }
    for (int s = 0; s < 15; s++) w.push_back(s % 3);
    return w;
  }
  // Appends without looking for an existing node, so two calls with one number make duplicates.
  ReloadNode* forpalette(int p) {
    return AppendChildInteger(GetOrCreateChild(get_general_reld(), "uicolors"), "forpalette", p);
  }
};

TEST_F(UiIo, AnOldRecordGivesEighteenColoursAndTheRestAreCompleted) {
  std::vector<int> both = old_record(0);
  std::vector<int> second = old_record(1);
  both.insert(both.end(), second.begin(), second.end());
  ASSERT_TRUE(testkit::write_file(game.file("uicolors.bin"), gdtest::words(both)));
  // With 126 bytes a record, record 1 starts at byte 126, so the load must give 10 to 27 and not
  // the 0 to 17 of record 0.
  ASSERT_TRUE(testkit::write_file(game.file("binsize.bin"), gdtest::words({0, 0, 0, 0, 0, 0, 0, 126})));
  LoadUIColors(ui, box, 1, pal.data());
  EXPECT_EQ(ui[0], 10);
  EXPECT_EQ(ui[17], 27);
  EXPECT_EQ(ui[18], 15);  // colour 5
  // Colour 18 has to be filled before 26 copies it: both end as 10 + 5 = 15.
  EXPECT_EQ(ui[26], 15);  // colour 18
  EXPECT_EQ(ui[40], 1);   // nearest FF5757
  EXPECT_EQ(ui[38], 23);  // colour 13
  // BoxStyle lists the edge before the background, the reverse of the record's order.
  EXPECT_EQ(box[0], (BoxStyle{80, 60, 0}));
  EXPECT_EQ(box[14], (BoxStyle{94, 74, 2}));
  // No record past the game's palettes: the defaults.
  LoadUIColors(ui, box, 2, pal.data());
  EXPECT_EQ(ui[1], 144);
  EXPECT_EQ(box[1], (BoxStyle{221, 211, 0}));
  EXPECT_TRUE(game.sink.empty() || game.sink.texts() == std::vector<std::string>{"general.reld not present, creating"});
}

TEST_F(UiIo, APartialNodeCompletesItsColoursAndKeepsUnlistedStyles) {
  ReloadNode* node = forpalette(0);
  for (int n = 0; n <= 36; n++) SetChildInteger(AppendChildInteger(node, "uilook", n), "col", 200 + n);
  ReloadNode* style = AppendChildInteger(node, "boxlook", 4);
  SetChildInteger(style, "bgcol", 9);
  SetChildInteger(style, "border", -3);
  // The first numbers past the 54 colours and 15 styles, and then a child of an unknown name; each
  // is logged without stopping the load.
  SetChildInteger(AppendChildInteger(node, "uilook", 54), "col", 1);
  AppendChildInteger(node, "boxlook", 15);
  AppendChildNode(node, "colour");
  // Sevens in every style show that one the node does not list keeps its old value instead of
  // being reset.
  std::fill(box.begin(), box.end(), BoxStyle{7, 7, 7});
  game.sink.clear();
  LoadUIColors(ui, box, 0, pal.data());
  EXPECT_EQ(ui[36], 236);
  EXPECT_EQ(ui[37], 2);    // nearest 8C8C8C
  EXPECT_EQ(ui[38], 213);  // colour 13
  EXPECT_EQ(ui[53], nearest_palette_colour(pal.data(), 0x80, 0xFF, 0xFF));
  EXPECT_EQ(box[4], (BoxStyle{0, 9, -3}));  // a missing child reads 0
  EXPECT_EQ(box[3], (BoxStyle{7, 7, 7}));
  EXPECT_EQ(game.sink.texts(), (std::vector<std::string>{"uilook out of range (54)", "boxlook out of range (15)",
                                                         "loading:2649, in LoadUIColorsNode: unexpected node node:/colour"}));
}

TEST_F(UiIo, StrangersBeforeTheNodeAreLoggedAndOtherPalettesSkipped) {
  ReloadNode* colours = GetOrCreateChild(get_general_reld(), "uicolors");
  AppendChildNode(colours, "junk");
  ReloadNode* other = forpalette(1);
  SetChildInteger(AppendChildInteger(other, "uilook", 0), "col", 99);
  // This node comes after the junk and palette 1's node, so the search must pass both, log only
  // the junk and not pick up the 99.
  SetChildInteger(AppendChildInteger(forpalette(0), "uilook", 0), "col", 42);
  game.sink.clear();
  LoadUIColors(ui, box, 0, pal.data());
  EXPECT_EQ(ui[0], 42);
  // Colours 1-17 were missing from the node: each is logged as it is completed.
  ASSERT_EQ(game.sink.texts().size(), 18u);
  // One message for the stranger and 17 for colours 1 to 17 make 18, so colours from 18 up are
  // completed silently.
  EXPECT_EQ(game.sink.texts()[0], "loading:2589, in LoadUIColors: unexpected node uic:/junk");
  EXPECT_EQ(game.sink.texts()[17], "FillMissingUIColor was called for old ui color 17");
}

// Palette after palette, each load finds the node the plain search finds in
// the document as it is at that moment: the first of its number, one added
// or changed since, and strangers logged once there are any.
TEST_F(UiIo, EachPaletteFindsItsNodeAsTheDocumentIsNow) {
  gen()[79] = 3;
  auto colour0 = [&](int p, int col) { SetChildInteger(AppendChildInteger(forpalette(p), "uilook", 0), "col", col); };
  colour0(0, 40);
  colour0(1, 41);
  // A second node for palette 1: the loads must keep giving 41 from the first.
  colour0(1, 99);
  game.sink.clear();
  for (int p : {0, 1, 0}) {
    LoadUIColors(ui, box, p, pal.data());
    EXPECT_EQ(ui[0], 40 + p);
  }
  // Added after other loads have run, so a lookup remembered from them must not hide it.
  colour0(2, 42);
  LoadUIColors(ui, box, 2, pal.data());
  EXPECT_EQ(ui[0], 42);
  SetChildInteger(FirstChildNode(ChildByName(get_general_reld(), "uicolors")), "extra", 1);
  SetChildInteger(FirstChildNode(FirstChildNode(ChildByName(get_general_reld(), "uicolors")), "uilook"), "col", 50);
  LoadUIColors(ui, box, 0, pal.data());
  EXPECT_EQ(ui[0], 50);
  // Renumbers palette 0's node in place, so its colour 50 now belongs to palette 3.
  SetNodeInteger(FirstChildNode(ChildByName(get_general_reld(), "uicolors")), 3);
  LoadUIColors(ui, box, 3, pal.data());
  EXPECT_EQ(ui[0], 50);
  // The junk is now the last node and no node has number 4; the two loads together must log it
  // exactly once.
  AppendChildNode(ChildByName(get_general_reld(), "uicolors"), "junk");
  game.sink.clear();
  LoadUIColors(ui, box, 1, pal.data());
  EXPECT_EQ(ui[0], 41);
  LoadUIColors(ui, box, 4, pal.data());
  std::vector<std::string> texts = game.sink.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "loading:2589, in LoadUIColors: unexpected node uic:/junk"), 1);
}

TEST_F(UiIo, SavingRefusesPalettesTheGameLacks) {
  // One past the highest palette and one below zero: both are refused before either store is
  // created.
  SaveUIColors(ui, box, 2);
  SaveUIColors(ui, box, -1);
  EXPECT_EQ(game.sink.messages(),
            (std::vector<testkit::Message>{
                {ErrorLevel::BugScreen, "SAVEUICOLORS: attempt to save UIcols for nonexistent palette 2"},
                {ErrorLevel::BugScreen, "SAVEUICOLORS: attempt to save UIcols for nonexistent palette -1"}}));
  EXPECT_FALSE(testkit::file_exists(game.file("uicolors.bin")));
  EXPECT_FALSE(testkit::file_exists(game.file("general.reld")));
}

TEST_F(UiIo, SavedColoursReadBackByUsAndByAnIndependentReader) {
  ASSERT_TRUE(testkit::write_file(game.file("binsize.bin"), gdtest::words({0, 0, 0, 0, 0, 0, 0, 126})));
  for (int n = 0; n < kUiColourCount; n++) ui[std::size_t(n)] = n + 1;
  for (int s = 0; s < kBoxStyleCount; s++) box[std::size_t(s)] = BoxStyle{s, 100 + s, -s};
  SaveUIColors(ui, box, 1);
  SaveUIColors(ui, box, 1);  // rewrites the same node
  // uicolors.bin: record 1 at byte 126, the gap before it zero.
  testkit::Bytes bin = testkit::read_file(game.file("uicolors.bin"));
  ASSERT_EQ(bin.size(), 252u);
  std::vector<int> expected;
  for (int n = 0; n < 18; n++) expected.push_back(n + 1);
  for (int s = 0; s < 15; s++) {
    // The record holds only 18 of the 54 colours; the others are found in general.reld alone.
    expected.push_back(100 + s);
    expected.push_back(s);
  }
  for (int s = 0; s < 15; s++) expected.push_back(-s);
  EXPECT_EQ(testkit::Bytes(bin.begin() + 126, bin.end()), gdtest::words(expected));
  EXPECT_EQ(testkit::Bytes(bin.begin(), bin.begin() + 126), testkit::Bytes(126, 0));

  testkit::ToolResult r = testkit::run_tool(
      {"python3", testkit::test_source_dir() + "/storage/reld.py", "dump", game.file("general.reld")});
  ASSERT_EQ(r.status, 0);
  auto hex = [](const std::string& s) {
    std::ostringstream o;
    for (unsigned char c : s) o << std::hex << (c >> 4) << (c & 15);
    return o.str();
  };
  std::istringstream lines(r.out);
  std::vector<std::string> dump;
  for (std::string line; std::getline(lines, line);) dump.push_back(line);
  // Three enclosing nodes, two lines for each colour and four for each style: 3 + 108 + 60 = 171.
  // A second save that appended its nodes would make the dump longer.
  ASSERT_EQ(dump.size(), 3u + 2 * 54 + 4 * 15);
  EXPECT_EQ(dump[0], "0 " + hex("general_data") + " null");
  EXPECT_EQ(dump[1], "1 " + hex("uicolors") + " null");
  EXPECT_EQ(dump[2], "2 " + hex("forpalette") + " int 1");
  EXPECT_EQ(dump[3], "3 " + hex("uilook") + " int 0");
  EXPECT_EQ(dump[4], "4 " + hex("col") + " int 1");
  EXPECT_EQ(dump[3 + 2 * 54], "3 " + hex("boxlook") + " int 0");
  EXPECT_EQ(dump[3 + 2 * 54 + 4 * 14 + 1], "4 " + hex("bgcol") + " int 114");
  EXPECT_EQ(dump[3 + 2 * 54 + 4 * 14 + 2], "4 " + hex("edgecol") + " int 14");
  EXPECT_EQ(dump[3 + 2 * 54 + 4 * 14 + 3], "4 " + hex("border") + " int -14");

  std::array<std::int32_t, kUiColourCount> ui2{};
  std::array<BoxStyle, kBoxStyleCount> box2{};
  // Closed first, so that the load does not work on the document the save left open.
  close_general_reld();
  LoadUIColors(ui2, box2, 1, pal.data());
  EXPECT_EQ(ui2, ui);
  EXPECT_EQ(box2, box);
}

}  // namespace
