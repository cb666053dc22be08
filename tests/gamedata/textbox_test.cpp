/*
 * Checks that text boxes survive the trip from a TextBox through SaveTextBox into a fixed-size
 * record and back through LoadTextBox. Raw record bytes and the Python builder's dump serve as
 * second witnesses, since a save and a load that shared one wrong offset would still agree with
 * each other. BoxGame has to exist before a box is saved or loaded, because it sets the record
 * size and the general data that number limits are taken from. distinct_box supplies the values
 * and expect_same compares the results.
 */
#include "gamedata/textbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/bitarray.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/recordfiles.h"

namespace {

using testkit::Bytes;

// A game with the limits and record size that the tests count on. gen()[39] is the highest box
// number, so 0 to 20 are valid and 21 is the first one refused.
struct BoxGame : gdtest::GameScope {
  BoxGame() {
    gen()[39] = 20;   // text boxes
    gen()[37] = 30;   // formations
    gen()[97] = 40;   // shops
    gen()[35] = 50;   // heroes
    gen()[82] = 60;   // items
    gen()[80] = 70;   // menus
    SETBINSIZE(binSAY, 422);
  }
  std::string say() const { return file("t.say"); }
  // Cuts one record out of the file using the current record size, so it follows a test that
  // changes binSAY. With 422 bytes, record 3 is bytes 1266 to 1687. A file too short to hold the
  // whole record gives an empty result, which is why a caller should check the size before
  // indexing.
  Bytes record(int id) const {
    Bytes all = testkit::read_file(say());
    int size = GETBINSIZE(binSAY);
    if (static_cast<int>(all.size()) < (id + 1) * size) return {};
    return Bytes(all.begin() + id * size, all.begin() + (id + 1) * size);
  }
};

// A box whose every value lies inside its load range and differs from the
// others, so a field read from or written to the wrong place shows.
TextBox distinct_box() {
  TextBox b;
  // The second line would lose its outer spaces if either direction trimmed them, and the fourth
  // fills its 38 bytes completely, leaving no room for a terminator. The blanks before "end" show
  // that empty lines keep their places.
  b.lines = {"Line zero", "  spaced  ", "", "Exactly thirty-eight characters long!!", "x", "", "", "end"};
  int v = 2;
  for (std::int32_t* f : {&b.instead_condition, &b.instead_box, &b.set_tags_condition, &b.set_tag_a, &b.set_tag_b,
                          &b.battle_condition, &b.battle_formation, &b.shop_condition, &b.shop_or_inn,
                          &b.party_condition, &b.hero_join_leave, &b.hero_swap, &b.hero_lock,
                          &b.savegame_condition, &b.erase_slot, &b.save_slot, &b.load_slot, &b.next_condition,
                          &b.next_box, &b.money_condition, &b.money_change, &b.door_condition, &b.door,
                          &b.item_condition, &b.item_change, &b.menu_condition, &b.menu, &b.box_row, &b.shrink,
                          &b.text_colour, &b.box_style, &b.backdrop, &b.portrait_kind, &b.portrait_id,
                          &b.portrait_palette, &b.portrait_x, &b.portrait_y, &b.music, &b.sound_effect,
                          &b.line_sound}) {
    *f = v % 2 ? v / 2 : -(v / 2);  // 1, -1, 2, -2, ... all within every range but door and menu
    v++;
  }
  // The loop left door at -12 and menu at -14, which their ranges do not allow, so both are
  // replaced after it.
  b.door = 17;
  b.menu = 19;
  b.battle_formation = 23;
  b.erase_slot = 900;
  b.load_slot = 950;
  b.choice_tag[0] = -7000;
  b.choice_tag[1] = 8000;
  b.choice_text[0] = "Yes";
  b.choice_text[1] = "Fifteen letters";
  b.has_choices = -1;
  b.solid_box = -1;
  b.portrait_boxed = -1;
  b.backdrop_transparent = -1;
  return b;
}

void expect_same(const TextBox& a, const TextBox& b) {
  EXPECT_EQ(a.lines, b.lines);
  // Compares the run of integers from instead_condition up to, but not including, has_choices as
  // raw bytes. This relies on the order in which TextBox declares its members: one moved out of
  // that run is no longer compared here.
  EXPECT_EQ(0, std::memcmp(&a.instead_condition, &b.instead_condition,
                           reinterpret_cast<const char*>(&a.has_choices) -
                               reinterpret_cast<const char*>(&a.instead_condition)));
  EXPECT_EQ(a.has_choices, b.has_choices);
  for (int c = 0; c < 2; c++) {
    EXPECT_EQ(a.choice_text[c], b.choice_text[c]);
    EXPECT_EQ(a.choice_tag[c], b.choice_tag[c]);
  }
  // Members outside the byte comparison above, as member pointers so that one loop can check them.
  // A field added to TextBox beyond that run goes unchecked until it is listed here.
  const std::int32_t TextBox::*rest[] = {
      &TextBox::hide_box,      &TextBox::solid_box,    &TextBox::box_row,          &TextBox::shrink,
      &TextBox::text_colour,   &TextBox::box_style,    &TextBox::backdrop,         &TextBox::backdrop_transparent,
      &TextBox::portrait_boxed, &TextBox::portrait_kind, &TextBox::portrait_id,    &TextBox::portrait_palette,
      &TextBox::portrait_x,    &TextBox::portrait_y,   &TextBox::restore_music,    &TextBox::music,
      &TextBox::sound_effect,  &TextBox::stop_sound_after, &TextBox::line_sound};
  for (auto f : rest) EXPECT_EQ(a.*f, b.*f);
}

TEST(TextBox, EveryFieldSurvivesASaveAndALoad) {
  BoxGame game;
  TextBox box = distinct_box();
  SaveTextBox(box, 3);
  TextBox back;
  LoadTextBox(back, 3);
  expect_same(back, box);
  Bytes rec = game.record(3);
  ASSERT_EQ(rec.size(), 422u);
  // distinct_box sets has_choices, solid_box, portrait_boxed and backdrop_transparent, which are
  // bits 0, 2, 4 and 6 and add up to 0x55.
  EXPECT_EQ(rec[348], 0x01 | 0x04 | 0x10 | 0x40);
  EXPECT_EQ(rec[349], 'Y');
  // Bytes 304, 347 and 366 belong to no field, and the dump lists them as reserved. Byte 304
  // directly follows the text, 8 lines of 38 bytes, which puts the first condition at the odd
  // offset 305.
  EXPECT_EQ(rec[304], 0);
  EXPECT_EQ(rec[347], 0);
  EXPECT_EQ(rec[366], 0);
  EXPECT_EQ(std::string(rec.begin() + 38, rec.begin() + 76), std::string("  spaced  ") + std::string(28, '\0'));
  EXPECT_TRUE(game.sink.empty());
}

struct BlockCase {
  const char* what;
  bool big_tags;
  std::int32_t stored;  // the first block value as 16 bits
  std::int32_t loaded;
};

class ConditionalBlock : public testing::TestWithParam<BlockCase> {};

TEST_P(ConditionalBlock, SitsAtOddOffsetsAndClampsByTheTagLimit) {
  BoxGame game;
  const BlockCase& c = GetParam();
  // This bit in the general data decides the tag limit: without it the condition is held to the
  // range -999 to 999.
  setbit(gen(), 177, 16, c.big_tags);
  Bytes rec(422, 0);
  // Words are stored low byte first, so 0x1234 puts 0x34 at 305 and 0x12 at 306.
  rec[305] = c.stored & 0xFF;
  rec[306] = (c.stored >> 8) & 0xFF;
  rec[0] = 'H', rec[1] = 'i';
  ASSERT_TRUE(testkit::write_file(game.say(), rec));
  TextBox box;
  LoadTextBox(box, 0);
  EXPECT_EQ(box.instead_condition, c.loaded);
  EXPECT_EQ(box.lines, (std::vector<std::string>{"Hi", "", "", "", "", "", "", ""}));
}

// 0x1234 is 4660, which is kept under the big limit and cut to 999 under the small one. 0xF000 is
// -4096 as a signed 16-bit number, so the small limit gives -999.
INSTANTIATE_TEST_SUITE_P(Cases, ConditionalBlock,
                         testing::Values(BlockCase{"big", true, 0x1234, 4660}, BlockCase{"small", false, 0x1234, 999},
                                         BlockCase{"negative", false, 0xF000, -999},
                                         BlockCase{"negative_big", true, 0xF000, -4096}),
                         [](const testing::TestParamInfo<BlockCase>& p) { return std::string(p.param.what); });

TEST(TextBox, SavesClampToTheLoadRangesAndOnlyEightLines) {
  BoxGame game;
  TextBox box;
  box.lines = {"1", "2", "3", "4", "5", "6", "7", "8", "nine"};
  // As a 16-bit word 40000 would read back as -25536, so getting 32000 shows that the clamp comes
  // before the value is stored.
  box.money_change = 40000;
  box.door = 150;
  // The lowest value is -61 because the highest item number is 60 in BoxGame and the range reaches
  // one past it.
  box.item_change = -100;
  SaveTextBox(box, 1);
  EXPECT_EQ(game.sink.texts(), std::vector<std::string>{"Can't save all textbox lines"});
  TextBox back;
  LoadTextBox(back, 1);
  EXPECT_EQ(back.lines, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(back.money_change, 32000);
  EXPECT_EQ(back.door, 99);
  EXPECT_EQ(back.item_change, -61);

  box.lines = {"a", "b", "c"};
  SaveTextBox(box, 1);
  Bytes rec = game.record(1);
  EXPECT_EQ(Bytes(rec.begin() + 38 * 3, rec.begin() + 304), Bytes(38 * 5, 0));
}

TEST(TextBox, ASmallerGameRecordNeitherReadsNorWritesTheLaterWords) {
  BoxGame game;
  // 400 bytes hold words 0 to 199. The file is exactly two such records, so writing 422 bytes for
  // record 1 would make it grow past 800.
  SETBINSIZE(binSAY, 400);
  Bytes rec(800, 0);
  ASSERT_TRUE(testkit::write_file(game.say(), rec));
  TextBox box = distinct_box();
  SaveTextBox(box, 1);
  EXPECT_EQ(testkit::read_file(game.say()).size(), 800u);
  TextBox back;
  LoadTextBox(back, 1);
  // Both are nonzero in distinct_box, so 0 here means that fields beyond the record were left at
  // their defaults.
  EXPECT_EQ(back.portrait_kind, 0);
  EXPECT_EQ(back.load_slot, 0);
  EXPECT_EQ(back.music, box.music);  // word 198
  EXPECT_EQ(back.menu, box.menu);    // word 199
}

TEST(TextBox, NumbersOutsideTheBoxesLoadBoxZeroAndSaveNothing) {
  BoxGame game;
  TextBox zero;
  zero.lines = {"box zero"};
  SaveTextBox(zero, 0);
  // 21 is one past the highest box and -1 lies below the first. Loading reports the number and
  // falls back to box 0; saving reports it and leaves the file at a single record.
  for (int id : {21, -1}) {
    TextBox box;
    LoadTextBox(box, id);
    EXPECT_EQ(box.lines[0], "box zero") << id;
    SaveTextBox(box, id);
  }
  EXPECT_EQ(game.sink.texts(), (std::vector<std::string>{
                                   "LoadTextBox: invalid record: 21", "SaveTextBox: invalid record: 21",
                                   "LoadTextBox: invalid record: -1", "SaveTextBox: invalid record: -1"}));
  EXPECT_EQ(testkit::read_file(game.say()).size(), 422u);
}

TEST(TextBox, WrappingGivesOneLinePerPiece) {
  TextBox box;
  // Both words with the space make 61 characters, too many for one line, so the text breaks at the
  // space, which is dropped. The newline then forces a break although "short" would have started a
  // line of its own room.
  std::string text(30, 'a');
  text += " " + std::string(30, 'b') + "\nshort";
  wrap_text_to_lines(box, text);
  EXPECT_EQ(box.lines, (std::vector<std::string>{std::string(30, 'a'), std::string(30, 'b'), "short"}));
}

// Beside the box of distinct values, each flag alone in a box of its own,
// so that no two flags trade places unseen.
TEST(TextBox, TheBuildersDumpReadsWhatWeWrite) {
  BoxGame game;
  SaveTextBox(distinct_box(), 2);
  // Listed in bit order, since the index is used as the bit number both for byte 348 and for the
  // expected dump line.
  const std::pair<std::int32_t TextBox::*, const char*> flags[] = {
      {&TextBox::has_choices, "has_choices"},       {&TextBox::hide_box, "hide_box"},
      {&TextBox::solid_box, "solid_box"},           {&TextBox::restore_music, "restore_music"},
      {&TextBox::portrait_boxed, "portrait_boxed"}, {&TextBox::stop_sound_after, "stop_sound_after"},
      {&TextBox::backdrop_transparent, "backdrop_transparent"}};
  for (int bit = 0; bit < 7; bit++) {
    TextBox box;
    box.*flags[bit].first = -1;
    SaveTextBox(box, 10 + bit);
    EXPECT_EQ(game.record(10 + bit)[348], 1 << bit) << flags[bit].second;
  }
  testkit::ToolResult r = testkit::run_tool(
      {"python3", testkit::test_source_dir() + "/gamedata/testgame.py", "dump", game.say()});
  ASSERT_EQ(r.status, 0) << r.out;
  for (int bit = 0; bit < 7; bit++) {
    std::string line = "text box " + std::to_string(10 + bit) + ":";
    std::size_t at = r.out.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    char flag_line[64];
    std::snprintf(flag_line, sizeof flag_line, "flags 0x%02X ['%s']", 1 << bit, flags[bit].second);
    // The first "flags " after this box's heading must sit where the expected text is found; a
    // plain search could be satisfied by a later box.
    EXPECT_EQ(r.out.find("flags ", at), r.out.find(flag_line, at)) << flag_line;
  }
  // The newline that ends many of these strings keeps a number from matching the start of a longer
  // one, as -1 would match -11.
  for (const char* line : {"text box 2:", "line 3 'Exactly thirty-eight characters long!!'", "reserved 304 0, 347 0, 366 0",
                           "instead_condition -1\n", "instead_box 1\n", "hero_lock -7\n", "money_change -11\n",
                           "flags 0x55 ['has_choices', 'solid_box', 'portrait_boxed', 'backdrop_transparent']",
                           "choice 0 'Yes' tag -7000", "choice 1 'Fifteen letters' tag 8000", "erase_slot 900\n",
                           "line_sound 20\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

}  // namespace
