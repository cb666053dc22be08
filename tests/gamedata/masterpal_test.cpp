/*
 * Checks how the master palette is read from palettes.bin or from the older t.mas lump, how it is
 * handed on to the graphics side, and how tables of default palettes are loaded and saved. Each
 * test opens its own game scope, writes lumps with known bytes into it, calls the loader and
 * compares colours and messages. The two helpers below build the two palette formats, with colours
 * that can be worked out from the palette and colour numbers. Program-wide settings such as the
 * hooks and the program folder are put back by the tests that change them.
 */
#include "gamedata/masterpal.h"

#include <gtest/gtest.h>

#include <array>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/recordfiles.h"
#include "graphics/draw/uicolors.h"

namespace {

using testkit::Bytes;

// palettes.bin with header size h and record size r; palette n's colour i
// is (n, i, 255 - i).
Bytes palettes_bin(int h, int r, int count) {
  Bytes b;
  testkit::put_le16(b, std::uint16_t(h));
  testkit::put_le16(b, std::uint16_t(r));
  // The filler isn't a colour the tests expect, so a reader that takes the palettes to start right
  // after the four size bytes would be caught.
  b.resize(std::size_t(h), 0xEE);
  for (int n = 0; n < count; n++) {
    std::size_t start = std::size_t(h + r * n);
    // With records of 768 bytes this adds nothing, as 256 colours of three bytes fill them
    // exactly. A larger record size would leave filler between palettes.
    b.resize(start, 0xEE);
    for (int i = 0; i < 256; i++) {
      b.push_back(std::uint8_t(n));
      b.push_back(std::uint8_t(i));
      b.push_back(std::uint8_t(255 - i));
    }
  }
  return b;
}

Bytes dump_of(const std::vector<int>& w) {
  // The seven-byte header: a marker byte, four more bytes, then the data length in bytes, low byte
  // first. For 768 words the length is 1536, stored as 00 06.
  Bytes b = {0xFD, 0x99, 0x99, 0, 0};
  testkit::put_le16(b, std::uint16_t(2 * w.size()));
  Bytes data = gdtest::words(w);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// RGBcolor holds its bytes as blue, green, red, alpha, so the arguments are turned round here to
// let the tests read in red, green, blue order.
RGBcolor rgb(int r, int g, int b) { return RGBcolor{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255}; }

TEST(MasterPalette, PalettesLieAtTheHeaderPlusTheRecordSize) {
  gdtest::GameScope game;
  ASSERT_TRUE(testkit::write_file(game.file("palettes.bin"), palettes_bin(16, 768, 3)));
  std::array<RGBcolor, 256> pal{};
  // Palette 2 starts at 16 + 2 * 768 = byte 1552.
  loadpalette(pal.data(), 2);
  EXPECT_EQ(pal[0], rgb(2, 0, 255));
  EXPECT_EQ(pal[255], rgb(2, 255, 0));
  EXPECT_EQ(pal[7].a, 255);
  // Past the last palette: black.
  loadpalette(pal.data(), 3);
  EXPECT_EQ(pal[100], rgb(0, 0, 0));
  // A negative number is palette 0.
  loadpalette(pal.data(), -4);
  EXPECT_EQ(pal[1], rgb(0, 1, 254));
  // Only the negative number is reported. Asking for a palette past the end gives black without a
  // message.
  EXPECT_EQ(game.sink.texts(), std::vector<std::string>{"loadpalette: invalid palnum -4"});
}

// One palette after another reads palettes.bin as it is at that moment,
// whether it was rewritten in place or replaced by another file.
TEST(MasterPalette, EachLoadReadsTheFileAsItIsNow) {
  gdtest::GameScope game;
  std::string file = game.file("palettes.bin");
  Bytes b = palettes_bin(4, 768, 2);
  ASSERT_TRUE(testkit::write_file(file, b));
  std::array<RGBcolor, 256> pal{};
  loadpalette(pal.data(), 1);
  EXPECT_EQ(pal[0], rgb(1, 0, 255));
  // The red byte of colour 0 in palette 1: four header bytes and one whole record come before it.
  b[4 + 768] = 9;
  ASSERT_TRUE(write_file_bytes(file, b));
  loadpalette(pal.data(), 1);
  EXPECT_EQ(pal[0], rgb(9, 0, 255));
  b[4 + 768] = 10;
  ASSERT_TRUE(testkit::write_file(game.file("new.bin"), b));
  // The rename puts a different file under the same name. A loader that kept the earlier file open
  // or remembered its contents would still give 9.
  ASSERT_TRUE(renamefile(game.file("new.bin"), file));
  loadpalette(pal.data(), 1);
  EXPECT_EQ(pal[0], rgb(10, 0, 255));
  loadpalette(pal.data(), 0);
  EXPECT_EQ(pal[3], rgb(0, 3, 252));
  EXPECT_TRUE(game.sink.texts().empty());
}

TEST(MasterPalette, AFileCutShortGivesBlackForTheRest) {
  gdtest::GameScope game;
  Bytes b = palettes_bin(4, 768, 1);
  // Thirty bytes hold ten whole colours, 0 to 9, so colour 10 is the first black one.
  b.resize(4 + 30);
  ASSERT_TRUE(testkit::write_file(game.file("palettes.bin"), b));
  std::array<RGBcolor, 256> pal{};
  loadpalette(pal.data(), 0);
  EXPECT_EQ(pal[9], rgb(0, 9, 246));
  EXPECT_EQ(pal[10], rgb(0, 0, 0));
}

TEST(MasterPalette, TheOldLumpExpandsSixBitComponents) {
  gdtest::GameScope game;
  std::vector<int> w(768, 0);
  // A component c other than 0 becomes 4 * c + 3, so 1 gives 7, 62 gives 251 and 63 gives 255,
  // while 0 stays 0.
  w[0] = 1, w[1] = 62, w[2] = 63;  // colour 0
  w[3] = 0, w[4] = 32, w[5] = 5;   // colour 1
  ASSERT_TRUE(testkit::write_file(game.file("t.mas"), dump_of(w)));
  std::array<RGBcolor, 256> pal{};
  // The old lump holds a single palette, so it is what comes back even when number 5 is asked for.
  loadpalette(pal.data(), 5);
  EXPECT_EQ(pal[0], rgb(7, 251, 255));
  EXPECT_EQ(pal[1], rgb(0, 131, 23));
  EXPECT_TRUE(game.sink.empty());
}

TEST(MasterPalette, NeitherLumpIsFatal) {
  gdtest::GameScope game;
  std::array<RGBcolor, 256> pal{};
  loadpalette(pal.data(), 0);
  // The first byte isn't the marker 0xFD, so the lump is refused and the message gains "(bad
  // header)". The first load above found neither file.
  ASSERT_TRUE(testkit::write_file(game.file("t.mas"), Bytes{0x00, 1, 2, 3, 4, 5, 6}));
  loadpalette(pal.data(), 0);
  const std::string missing = "master palette missing from " + game_session().game_source_path;
  EXPECT_EQ(game.sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::FatalError, missing},
                                                                 {ErrorLevel::FatalError, missing + " (bad header)"}}));
}

TEST(MasterPalette, TheOldLumpMirrorsPaletteSeventyEight) {
  gdtest::GameScope game;
  Bytes b = palettes_bin(4, 768, 2);
  std::size_t at = 4 + 768 + 3 * 10;  // palette 1, colour 10
  b[at] = 255, b[at + 1] = 128, b[at + 2] = 3;
  ASSERT_TRUE(testkit::write_file(game.file("palettes.bin"), b));
  // Entry 78 chooses which palette of palettes.bin is copied to the old lump.
  gen()[78] = 1;
  write_mas_lump();
  Bytes mas = testkit::read_file(game.file("t.mas"));
  // 256 colours of three components, one word each, make 1536 bytes after the seven of the header.
  ASSERT_EQ(mas.size(), 7u + 1536u);
  EXPECT_EQ(Bytes(mas.begin(), mas.begin() + 7), (Bytes{0xFD, 0x99, 0x99, 0, 0, 0x00, 0x06}));
  // Colour 10 starts 10 * 3 words, or 60 bytes, into the data. Components are divided by four and
  // rounded down: 255 gives 63, 128 gives 32 and 3 gives 0.
  EXPECT_EQ(Bytes(mas.begin() + 7 + 60, mas.begin() + 7 + 66), gdtest::words({63, 32, 0}));
  EXPECT_EQ(Bytes(mas.begin() + 7, mas.begin() + 13), gdtest::words({0, 0, 63}));  // (1, 0, 255)
}

TEST(MasterPalette, LoadingWithUiColoursAndApplying) {
  gdtest::GameScope game;
  ASSERT_TRUE(testkit::write_file(game.file("palettes.bin"), palettes_bin(4, 768, 2)));
  gen()[79] = 1;
  load_palette_and_uicolors(1);
  EXPECT_EQ(master()[3], rgb(1, 3, 252));
  EXPECT_EQ(uilook_at(1), 144);  // no stored colours: the defaults
  // apply_master_palette takes no number: it uses the session's current palette, so this must be
  // set first.
  game_session().current_master_palette = 1;
  apply_master_palette();
  EXPECT_EQ(library_master_palette()[3], rgb(1, 3, 252));
  EXPECT_EQ(screen_palette()[3], rgb(1, 3, 252));
}

TEST(DefaultPalettes, OneSetsDefaultOrMinusOne) {
  gdtest::GameScope game;
  std::vector<int> fifty(50, 3);
  // The last of the fifty entries. Negative values in the file come back as they are, while entry
  // 100, past the end, gives 0.
  fifty[49] = -2;
  ASSERT_TRUE(testkit::write_file(game.file("defpal4.bin"), gdtest::words(fifty)));
  EXPECT_EQ(getdefaultpal(4, 0), 3);
  EXPECT_EQ(getdefaultpal(4, 49), -2);
  EXPECT_EQ(getdefaultpal(4, 100), 0);
  // A set with no file gives -1 quietly. A set number out of range gives -1 too, but with a
  // message.
  EXPECT_EQ(getdefaultpal(5, 0), -1);
  EXPECT_TRUE(game.sink.empty());
  EXPECT_EQ(getdefaultpal(9, 0), -1);
  EXPECT_EQ(getdefaultpal(-1, 0), -1);
  EXPECT_EQ(game.sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::BugLine, "getdefaultpal: bad fileset 9"},
                                                                 {ErrorLevel::BugLine, "getdefaultpal: bad fileset -1"}}));
}

TEST(DefaultPalettes, WithNoGameTheEnginesOwnTables) {
  gdtest::GameScope game;
  // Without a working folder the tables are looked for under defaultgfx in the program folder.
  game_session().working_folder.clear();
  testkit::TempDir program;
  ASSERT_EQ(makedir(program.file("defaultgfx")), 0);
  ASSERT_TRUE(testkit::write_file(program.file("defaultgfx/defpal2.bin"), gdtest::words({0, 11})));
  set_program_dir_path(program.path());
  EXPECT_EQ(getdefaultpal(2, 1), 11);
  // The program folder path isn't part of the scope, so it is reset here lest a later test look in
  // this one's folder.
  set_program_dir_path("");
}

TEST(DefaultPalettes, TablesAreZeroPastTheFileAndGuessedWithoutOne) {
  gdtest::GameScope game;
  ASSERT_TRUE(testkit::write_file(game.file("defpal1.bin"), gdtest::words({5, 6, 7})));
  // Both bounds are included, so the table has six entries and the three words of the file fill
  // only the first half.
  BoundedArray<std::int32_t> table(0, 5);
  loaddefaultpals(1, table);
  EXPECT_EQ(table.items(), (std::vector<std::int32_t>{5, 6, 7, 0, 0, 0}));
  GameDataHooks h;
  // The hook is asked only when the set has no file. For set 3 it gives 30 + k, which shows that
  // it got both the type and the table.
  h.guessdefaultpals = [](std::int32_t type, BoundedArray<std::int32_t>& t) {
    for (std::int32_t k = t.first(); k <= t.last(); k++) t[k] = 10 * type + k;
  };
  set_gamedata_hooks(h);
  loaddefaultpals(3, table);
  EXPECT_EQ(table.items(), (std::vector<std::int32_t>{30, 31, 32, 33, 34, 35}));
  set_gamedata_hooks({});
  // With neither file nor hook the table is zeroed, so the guesses from the last call don't
  // linger.
  loaddefaultpals(3, table);
  EXPECT_EQ(table.items(), std::vector<std::int32_t>(6, 0));
}

TEST(DefaultPalettes, SavingWritesEntriesUpToLast) {
  gdtest::GameScope game;
  BoundedArray<std::int32_t> table(0, 4);
  table[0] = 1, table[1] = -1, table[2] = 300;
  savedefaultpals(6, table, 2);
  EXPECT_EQ(testkit::read_file(game.file("defpal6.bin")), gdtest::words({1, -1, 300}));
  // A last entry of -1 means there is nothing to save, and then no file is made.
  savedefaultpals(7, table, -1);
  EXPECT_FALSE(testkit::file_exists(game.file("defpal7.bin")));
}

}  // namespace
