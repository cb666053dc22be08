/*
 * Pins down the short texts that menus are built from: numbers, percentages, key captions, tag
 * conditions, money and colours. The plain formatters are checked from tables of input and
 * expected text. The tag and money tests first write small game files into a scoped game folder
 * through the fixture's helpers, because those captions depend on names and patterns loaded from
 * there. Block fonts make widths a matter of counting characters.
 */
#include "menus/captions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/state/audio.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/names.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/text_test_util.h"

namespace {

TEST(Numbers, SignificantDigitsWithoutTrailingZeros) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  // The digit count shortens only the fraction: 1234.4 at 3 digits keeps its four integer digits,
  // 99.96 carries over to 100, and 0.0001234 at 2 digits becomes 0 rather than 0.00012. Negative
  // zero loses its sign.
  const Case cases[] = {
      {1234.4, 3, "1234"}, {0.123456, 3, "0.123"}, {0, 3, "0"},        {-0.0, 3, "0"},       {0, 0, "0"},
      {25, 3, "25"},       {25.5, 3, "25.5"},      {-2.5, 3, "-2.5"},  {0.5, 1, "0.5"},      {99.96, 3, "100"},
      {1e9, 3, "1e+09"},   {123456, 3, "123456"},  {0.0001234, 2, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_number(c.value, c.digits), c.text) << c.value << " " << c.digits;
  EXPECT_EQ(format_number(std::numeric_limits<double>::infinity(), 3), "inf");
  EXPECT_EQ(format_number(-std::numeric_limits<double>::infinity(), 3), "-inf");
}

TEST(Numbers, PercentTexts) {
  const std::pair<double, const char*> cases[] = {{0.5, "50%"}, {0.25, "25%"}, {0.255, "25.5%"}, {0, "0%"},
                                                  {-0.1, "-10%"}, {1.5, "150%"}};
  for (auto [fraction, text] : cases) EXPECT_EQ(percent_text(fraction, 3), text) << fraction;
}

TEST(Captions, OnOffAndKeyCaptions) {
  // The sign alone decides: zero and above read ON, below zero OFF.
  EXPECT_EQ(onoff_caption(0), "ON");
  EXPECT_EQ(onoff_caption(5), "ON");
  EXPECT_EQ(onoff_caption(-5), "OFF");
  // Backquotes alternate between the opening colour tag and the closing one. An unpaired backquote
  // therefore leaves the colour open to the end, and an empty pair still yields both tags.
  const std::pair<const char*, const char*> cases[] = {
      {"Press `Enter` now", "Press ${K15}Enter${K-1} now"},
      {"`A` or `B`", "${K15}A${K-1} or ${K15}B${K-1}"},
      {"open `run", "open ${K15}run"},
      {"plain", "plain"},
      {"``", "${K15}${K-1}"},
  };
  for (auto [text, want] : cases) EXPECT_EQ(key_caption(text, 15), want) << text;
}

TEST(Captions, KeyCaptionsInTheFlashingSelectionColour) {
  gfxtest::StateScope scope;
  uilook()[3] = 40;
  uilook()[4] = 41;
  std::string caption = key_caption("`x`", -1);
  // Colour -1 takes entry 3 or 4 by the parity of the flash tick, so the expected number is 40 on
  // an even tick and 41 on an odd one.
  const std::int32_t phase = ui_flash_tick() % 2;
  EXPECT_EQ(caption, "${K" + std::to_string(40 + phase) + "}x${K-1}");
}

struct GameCaptions : ::testing::Test {
  void SetUp() override { texttest::use_block_fonts(); }
  void TearDown() override { reset_names_state(); }
  // Record n of 42 bytes: a length word and 20 one-byte-a-word characters.
  void write_tag_names(const std::vector<std::string>& names) {
    // Record n belongs to tag n, so callers fill the unused leading records with empty names. A
    // name over 20 characters would store its full length but only its first 20 characters.
    testkit::Bytes b;
    for (const std::string& name : names) {
      testkit::put_le16(b, std::uint16_t(name.size()));
      for (int i = 0; i < 20; i++) testkit::put_le16(b, i < int(name.size()) ? std::uint8_t(name[i]) : 0);
    }
    ASSERT_TRUE(testkit::write_file(game.file("t.tmn"), b));
  }
  // Global text slots of 11 bytes, a length byte and 10 characters.
  void write_global_texts(const std::vector<std::pair<int, std::string>>& texts) {
    // 331 slots make slot 330 the last one. A text over 10 characters would run into the next
    // slot, or past the buffer from slot 330.
    testkit::Bytes b(11 * 331, 0);
    for (auto& [slot, text] : texts) {
      b[std::size_t(slot) * 11] = std::uint8_t(text.size());
      for (std::size_t i = 0; i < text.size(); i++) b[std::size_t(slot) * 11 + 1 + i] = std::uint8_t(text[i]);
    }
    ASSERT_TRUE(testkit::write_file(game.file("t.stt"), b));
    load_global_strings();
  }
  gdtest::GameScope game;
};

TEST_F(GameCaptions, TagNamesFromTheTagNameLump) {
  write_tag_names({"", "", "", "", "", "Door open", "Secret"});
  // Tags above this number count as unnamed even when the file has a record for them: tag 6 reads
  // "" here and "Secret" once the number is raised.
  gen()[56] = 5;
  const std::pair<int, const char*> cases[] = {{0, ""},           {1, "Never"}, {-1, "Always"}, {5, "Door open"},
                                               {-5, "Door open"}, {6, ""},      {-6, ""},       {4, ""}};
  for (auto [tag, name] : cases) EXPECT_EQ(tag_name(tag), name) << tag;
  gen()[56] = 100;  // named past the lump's end
  EXPECT_EQ(tag_name(6), "Secret");
  EXPECT_EQ(tag_name(50), "");
  // The smallest 32-bit integer has no positive counterpart, so looking up a negative tag by its
  // absolute value must cope with it.
  EXPECT_EQ(tag_name(std::numeric_limits<std::int32_t>::min()), "");
}

TEST_F(GameCaptions, TagConditionsCutToTheirWidth) {
  write_tag_names({"", "", "", "", "", "Door open"});
  gen()[56] = 10;
  struct Case {
    int tag, width;
    const char* caption;
  };
  // "IF TAG 5=OFF (" is 14 characters, so 16 * 8 = 128 pixels leave room for one letter of the
  // name and the closing bracket. One pixel less drops the letter, and the bracket survives even
  // at 24 pixels.
  const Case cases[] = {
      {0, 200, "zero"},
      {1, 200, "NEVER"},
      {-1, 200, "ALWAYS"},
      {-5, 200, "IF TAG 5=OFF (Door open)"},
      {5, 200, "IF TAG 5=ON (Door open)"},
      {7, 200, "IF TAG 7=ON ()"},
      // 8 pixels a character, the ")" included.
      {-5, 16 * 8, "IF TAG 5=OFF (D)"},
      {-5, 16 * 8 + 7, "IF TAG 5=OFF (D)"},
      {-5, 16 * 8 - 1, "IF TAG 5=OFF ()"},
      {-5, 3 * 8, "IF)"},
  };
  for (const Case& c : cases) EXPECT_EQ(tag_condition_caption(c.tag, "zero", c.width), c.caption) << c.tag;
}

TEST_F(GameCaptions, MoneyInTheGamesFormat) {
  struct Case {
    std::vector<std::pair<int, std::string>> texts;
    const char* money;
  };
  // A "$" in slot 32 goes before the amount, while any other word follows it after a space. A
  // pattern in slot 330 overrides both and has each # replaced by the amount.
  const Case cases[] = {
      {{}, "$250"},
      {{{32, "Gold"}}, "250 Gold"},
      {{{32, "$"}}, "$250"},
      {{{32, "Gold"}, {330, "# coins #"}}, "250 coins 250"},
  };
  for (const Case& c : cases) {
    write_global_texts(c.texts);
    EXPECT_EQ(format_money("250"), c.money);
    EXPECT_EQ(money_text(250), c.money);
  }
  write_global_texts({});
  // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
  EXPECT_EQ(money_text(-2147483647 - 1), "$-2147483648");
}

TEST(Captions, ColoursAsText) {
  RGBcolor c;
  c.r = 10, c.g = 20, c.b = 30, c.a = 255;
  EXPECT_EQ(rgb_text(c), "rgb(10,20,30)");
  c.a = 0;
  EXPECT_EQ(rgb_text(c), "rgba(10,20,30,0)");
}

}  // namespace
