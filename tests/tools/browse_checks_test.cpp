// What the browser says about each file it finds, by browse kind: files
// made by ImageMagick and by the project's own python writers, and damaged
// ones, which are checked under a memory and time limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/filesys.h"
#include "graphics/gfx_test_util.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "tools/browse_list.h"

namespace {

// Success means exit status 0; a tool that fails makes the whole fixture set-up fail.
bool run(std::vector<std::string> args) { return testkit::run_tool(args).status == 0; }
std::string source(const std::string& rel) { return testkit::test_source_dir() + "/" + rel; }
std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// What the browser decided about one file: whether it stays in the list, whether it can be chosen,
// and the two texts shown for it.
struct Verdict {
  bool listed = true;
  bool selectable = true;
  std::string about;
  std::string caption;
};

// An accepted file with no caption of its own. Since expect_cases compares the caption as well,
// such a row also proves that none was set.
Verdict pass(const std::string& about = "") { return Verdict{true, true, about, ""}; }
// A refused file stays in the list, and the about text gives the reason.
Verdict refuse(const std::string& about) { return Verdict{true, false, about, ""}; }
// The file leaves the list altogether. Selectable stays true because check starts every entry that
// way and a dropped entry is expected to be left as it was.
Verdict dropped() { return Verdict{false, true, "", ""}; }
Verdict named(const std::string& about, const std::string& caption) { return Verdict{true, true, about, caption}; }

// Runs one file through the browser's check. The entry starts out selectable, so a refusal shows
// up as a change of its kind.
Verdict check(std::int32_t kind, const std::string& path) {
  BrowseMenuEntry entry;
  entry.kind = kEntrySelectable;
  Verdict v;
  v.listed = check_browse_file(entry, kind, path);
  v.selectable = entry.kind == kEntrySelectable;
  v.about = entry.about;
  v.caption = entry.caption;
  return v;
}

struct CheckCase {
  const char* file;
  std::int32_t kind;
  Verdict want;
};

// The files are made once and shared by all tests of the suite, so a test should add files under
// new names and not alter those made here. The temporary folder path is set anew for each test.
class BrowseChecks : public ::testing::Test {
 protected:
  // Needs python3 and ImageMagick's convert to be runnable. Each step is joined to ok, so the
  // first failure skips the later ones and the assertion at the end stops the suite's set-up.
  static void SetUpTestSuite() {
    dir_ = new testkit::TempDir;
    ::mkdir(file("tmp").c_str(), 0700);
    const std::string fixtures = source("tools/browse_fixtures.py");
    bool ok = run({"python3", source("gamedata/demo_games.py"), file("games")});
    // Pairs of file name and root argument. Since blank.reld and slicetree_3_1.reld get the same
    // argument, their different descriptions must come from the file name.
    for (const auto& [name, root] : std::vector<std::pair<const char*, const char*>>{
             {"foo.reld", "foo"}, {"game.rsav", "rsav"}, {"defs.editor", "editor"}, {"blank.slice", ""},
             {"SLICES.SLICE", ""}, {"slicetree_3_1.reld", ""}, {"blank.reld", ""}})
      ok = ok && run({"python3", fixtures, "reld", file(name), root});
    // Width, height and layer count, which come back in the description as "Size 320*200 tilemap
    // with 3 layers".
    ok = ok && run({"python3", fixtures, "tilemap", file("map.tilemap"), "320", "200", "3"});
    ok = ok && run({"python3", fixtures, "tilemap", file("wide.tilemap"), "16", "10", "1"});
    // Arguments for convert, one image a row. The prefixes BMP3, PNG24 and PNG8 fix the output
    // format, because the tests compare exact colour depths.
    const std::vector<std::vector<std::string>> images = {
        {"-size", "32x32", "gradient:red-blue", "-colors", "200", "-type", "Palette", "BMP3:" + file("pal8.bmp")},
        {"-size", "32x32", "xc:red", "-type", "TrueColor", "BMP3:" + file("rgb.bmp")},
        {"-size", "16x16", "xc:red", "-type", "TrueColor", "BMP3:" + file("rgb16.bmp")},
        {"-size", "320x200", "xc:blue", "PNG24:" + file("screen.png")},
        {"-size", "100x100", "xc:blue", "PNG24:" + file("small.png")},
        {"-size", "32x32", "gradient:red-blue", "-colors", "100", "PNG8:" + file("pal.png")},
    };
    for (const std::vector<std::string>& args : images) {
      std::vector<std::string> argv{"convert"};
      argv.insert(argv.end(), args.begin(), args.end());
      ok = ok && run(argv);
    }
    // With a four-byte tag in front this makes 1048577 bytes, one more than 1 MiB; edge.ogg below
    // has exactly 1048576.
    const std::string mib = repeat('\0', 1048577 - 4);
    ok = ok && testkit::write_file(file("big.ogg"), "OggS" + mib) && testkit::write_file(file("big.wav"), "RIFF" + mib) &&
         testkit::write_file(file("BIG.WAV"), "RIFF" + mib) &&
         testkit::write_file(file("edge.ogg"), "OggS" + repeat('\0', 1048576 - 4)) &&
         testkit::write_file(file("song.mid"), std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14)) &&
         testkit::write_file(file("bad.mid"), "not a song") && testkit::write_file(file("notes.txt"), "x");
    // The headers contain zero bytes, so their length is given explicitly. The header of other.mas
    // differs from that of ok.mas in its last byte alone, which is enough to have it refused.
    ok = ok && testkit::write_file(file("ok.mas"), std::string("\xFD\x0D\x9E\x00\x00\x00\x06", 7) + repeat('\0', 768)) &&
         testkit::write_file(file("paledit.mas"), std::string("\xFD\xD9\x9E\x00\x00\x07\x06", 7) + repeat('\0', 768)) &&
         testkit::write_file(file("other.mas"), std::string("\xFD\x0D\x9E\x00\x00\x00\x07", 7) + repeat('\0', 768));
    // Two long lead-ins for the script check: fifty lines of other text, and two hundred lines
    // that are blank or comments. A script line is missed after the first but still found after
    // the second, so blank and comment lines do not use up the search.
    std::string late, comments;
    for (int i = 0; i < 50; i++) late += "foo(" + std::to_string(i) + ")\n";
    for (int i = 0; i < 200; i++) comments += i % 2 ? "  # script,\r\n" : " \t \r\n";
    // The texts vary in letter case, blanks around the keyword, line endings and a missing last
    // newline, all of which the script check has to accept.
    ok = ok && testkit::write_file(file("src.txt"), "# a comment\n\n  Script , hello\n") &&
         testkit::write_file(file("consts.TXT"), "Define Constant (1, x)") &&
         testkit::write_file(file("globals.txt"), "global variable(1, x)\r\n") &&
         testkit::write_file(file("late.txt"), late + "script, too late\n") &&
         testkit::write_file(file("comments.txt"), comments + "include, file.qsl\n") &&
         testkit::write_file(file("plain.txt"), "hello\n") && testkit::write_file(file("code.QS"), "x") &&
         testkit::write_file(file("code.qss"), "x");
    ASSERT_TRUE(ok);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // The check works with process-wide state, so each test starts from reset graphics and its own
  // temporary folder. The path is given with its closing slash.
  void SetUp() override {
    gfxtest::reset_through_graphics();
    set_tmpdir_path(file("tmp") + "/");
  }
  // Clears the shared path again, so that later tests do not write into this suite's folder.
  void TearDown() override {
    set_tmpdir_path("");
    gfxtest::reset_through_graphics();
  }
  // Valid only between the suite's set-up and tear-down, while dir_ is set.
  static std::string file(const std::string& name) { return dir_->file(name); }
  // Checks each row in turn. The expectations do not stop the loop, so one bad row still lets the
  // others run, and the trace names the file and kind that failed.
  static void expect_cases(const std::vector<CheckCase>& cases) {
    for (const CheckCase& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " kind " + std::to_string(c.kind));
      const Verdict v = check(c.kind, file(c.file));
      EXPECT_EQ(v.listed, c.want.listed);
      EXPECT_EQ(v.selectable, c.want.selectable);
      EXPECT_EQ(v.about, c.want.about);
      EXPECT_EQ(v.caption, c.want.caption);
    }
  }

  inline static testkit::TempDir* dir_ = nullptr;
  testkit::MessageSinkScope sink_;
};

// The size limit falls on big.ogg as a sound effect but not as music, and the WAV files of the
// same size pass. A file of exactly 1 MiB is still allowed.
TEST_F(BrowseChecks, MusicAndSoundEffects) {
  const std::string large = "File is too large (limit 1MB)";
  expect_cases({
      {"song.mid", kBrowseMusic, pass()},
      {"big.ogg", kBrowseMusic, pass()},
      {"bad.mid", kBrowseMusic, refuse("Not a valid music file")},
      {"notes.txt", kBrowseMusic, refuse("Not a valid music file")},
      {"big.ogg", kBrowseSfx, refuse(large)},
      {"edge.ogg", kBrowseSfx, pass()},
      {"big.wav", kBrowseSfx, pass()},
      {"BIG.WAV", kBrowseSfx, pass()},
      {"song.mid", kBrowseSfx, refuse("Not a valid sound file")},
  });
}

// Acceptance depends on kind and image together. As a master palette a 24-bit BMP passes at 16*16
// but not at 32*32, a screen is taken at 320*200 and refused at 100*100, and that same small image
// is fine as a plain one.
TEST_F(BrowseChecks, ImagesAndMasterPalettes) {
  // The descriptions as the image reader gives them.
  const std::string pal8 = "8-bit color BMP", rgb = "BMP, 32*32 pixels, 24-bit color";
  const std::string screen = "PNG, 320*200 pixels, 24-bit color", small = "PNG, 100*100 pixels, 24-bit color";
  expect_cases({
      {"pal8.bmp", kBrowseMasterPal, pass(pal8)},
      {"rgb.bmp", kBrowseMasterPal, refuse(rgb)},
      {"rgb16.bmp", kBrowseMasterPal, pass("BMP, 16*16 pixels, 24-bit color")},
      {"ok.mas", kBrowseMasterPal, pass("MAS format")},
      {"paledit.mas", kBrowseMasterPal, pass("MAS format (PalEdit)")},
      {"other.mas", kBrowseMasterPal, refuse("Not a valid MAS file")},
      {"screen.png", kBrowseScreen, pass(screen)},
      {"small.png", kBrowseScreen, refuse(small)},
      {"small.png", kBrowseImage, pass(small)},
      {"rgb.bmp", kBrowsePalettedImage, refuse("Not paletted: " + rgb)},
      {"pal8.bmp", kBrowsePalettedImage, pass("BMP, 32*32 pixels, 8-bit color, paletted")},
      {"pal.png", kBrowsePalettedImage, pass("PNG, 32*32 pixels, 8-bit color, paletted")},
      {"notes.txt", kBrowseImage, refuse("Invalid Invalid (File extension not recognised)")},
  });
}

// Scripts are recognised by extension or, for .txt files, by their opening lines. A text that is
// no script is dropped from the list, whereas an unreadable RELOAD document stays in it with a
// reason.
TEST_F(BrowseChecks, ReloadDocumentsScriptsAndTilemaps) {
  expect_cases({
      {"foo.reld", kBrowseReload, pass("RELOAD document (foo)")},
      {"game.rsav", kBrowseReload, pass("MAVERLIN Save-game")},
      {"defs.editor", kBrowseReload, pass("MAVERLIN editor definition file")},
      {"blank.slice", kBrowseReload, pass("Saved slice collection")},
      {"SLICES.SLICE", kBrowseReload, pass("Saved slice collection")},
      {"slicetree_3_1.reld", kBrowseReload, pass("Saved slice collection")},
      {"blank.reld", kBrowseReload, pass("RELOAD document")},
      {"notes.txt", kBrowseReload, refuse("Has no RELOAD file header.")},
      {"code.QS", kBrowseScripts, pass("Compiled QuillSpindle scripts")},
      {"code.qss", kBrowseScripts, pass("QuillSpindle scripts")},
      {"src.txt", kBrowseScripts, pass("QuillSpindle scripts")},
      {"consts.TXT", kBrowseScripts, pass("QuillSpindle scripts")},
      {"globals.txt", kBrowseScripts, pass("QuillSpindle scripts")},
      {"comments.txt", kBrowseScripts, pass("QuillSpindle scripts")},
      {"late.txt", kBrowseScripts, dropped()},
      {"plain.txt", kBrowseScripts, dropped()},
      {"map.tilemap", kBrowseTilemap, pass("Size 320*200 tilemap with 3 layers")},
      {"wide.tilemap", kBrowseTilemap, pass("Size 16*10 tilemap with 1 layers")},
      // Kinds without checks take what their masks found.
      {"notes.txt", kBrowseAny, pass()},
  });
}

// Both the single-file game and the game folder take their caption from their browse text. The
// entry without one passes with no caption.
TEST_F(BrowseChecks, GamesAreNamedByTheirBrowseText) {
  const std::string about = "A small game made to test the player";
  expect_cases({
      {"games/alpha.rpg", kBrowseRpg, named(about, "Demo Quest 10")},
      {"games/beta.rpgdir", kBrowseRpg, named(about, "Demo Quest 2")},
      {"games/notes", kBrowseRpg, pass()},
  });
  // Whatever was unpacked to read the texts must be gone again, so the temporary folder has to be
  // empty here.
  std::vector<std::string> left;
  findfiles(file("tmp"), "*", fileTypeFileOrDir, true, left);
  EXPECT_EQ(left, std::vector<std::string>{});
  // No temporary folder to read them in: the file name stands.
  set_tmpdir_path("");
  expect_cases({{"games/alpha.rpg", kBrowseRpg, pass()}});
}

// Damaged files: a clear about text, the file name standing where nothing
// can be read, and never more than the limits.
TEST_F(BrowseChecks, DamagedFilesUnderLimits) {
  const testkit::Bytes game = testkit::read_file(file("games/alpha.rpg"));
  ASSERT_GT(game.size(), 4000u);
  // Writes the first n bytes of the good game under a new name; n must not be larger than the
  // game.
  auto cut = [&](const std::string& name, std::size_t n) {
    return testkit::write_file(file(name), testkit::Bytes(game.begin(), game.begin() + std::ptrdiff_t(n)));
  };
  // Into the archive's browse.txt lump: its name, the 0 and four size bytes,
  // then ten bytes of its 80.
  const std::string text(game.begin(), game.end());
  const std::size_t at = text.find(std::string("browse.txt\0", 11));
  // Without this stop, npos + 25 would wrap round to 24 and cut the file in the wrong place.
  ASSERT_NE(at, std::string::npos);
  ASSERT_TRUE(cut("head.rpg", 100) && cut("mid.rpg", at + 11 + 4 + 10) && cut("empty.rpg", 0));
  // Files that end too early or hold nothing. Byte strings with zeros inside need their explicit
  // lengths, as a plain literal would end at the first zero. The file huge.txt is 8 MiB without a
  // line break, so reading by lines offers no early stop.
  ASSERT_TRUE(testkit::write_file(file("cut.reld"), "RELD") &&
              testkit::write_file(file("short.reld"), std::string("RELD\x01\x0D\0\0\0\xFF\xFF\xFF\x7F", 13)) &&
              testkit::write_file(file("short.mas"), std::string("\xFD\x0D\x9E", 3)) &&
              testkit::write_file(file("empty.mas"), "") && testkit::write_file(file("cut.tilemap"), repeat('\0', 9)) &&
              testkit::write_file(file("short.tilemap"), std::string("\0\0\0\0\0\0\0\x10\0\x0A\0", 11) + "abc") &&
              testkit::write_file(file("huge.txt"), repeat('x', 8 << 20)) &&
              testkit::write_file(file("cut.png"), std::string("\x89PNG\r\n\x1a\n", 8)));
  // Everything inside runs under the limits, and r reports afterwards whether it held. The damaged
  // files are written beforehand, so making them does not count.
  const testkit::LimitedRun r = testkit::run_limited_checks([&] {
    const Verdict head = check(kBrowseRpg, file("head.rpg"));
    EXPECT_TRUE(head.selectable);
    EXPECT_EQ(head.caption, "");
    EXPECT_EQ(head.about, "");
    // For this cut only selectability is fixed, not what text comes out of the half-read lump.
    EXPECT_TRUE(check(kBrowseRpg, file("mid.rpg")).selectable);
    EXPECT_EQ(check(kBrowseRpg, file("empty.rpg")).caption, "");
    const std::string no_load = "Reload document not loadable.";
    expect_cases({
        {"cut.reld", kBrowseReload, refuse(no_load)},
        {"short.reld", kBrowseReload, refuse(no_load)},
        {"short.mas", kBrowseMasterPal, refuse("Not a valid MAS file")},
        {"empty.mas", kBrowseMasterPal, refuse("Not a valid MAS file")},
        {"huge.txt", kBrowseScripts, dropped()},
    });
    // The wording of the reason is left open here; the file must be refused and some reason given.
    for (const char* name : {"cut.tilemap", "short.tilemap"}) {
      const Verdict v = check(kBrowseTilemap, file(name));
      EXPECT_FALSE(v.selectable) << name;
      EXPECT_FALSE(v.about.empty()) << name;
    }
    // The file holds just the eight-byte PNG signature, and each kind that reads images has to
    // refuse it.
    for (std::int32_t kind : {kBrowseImage, kBrowseMasterPal, kBrowseScreen, kBrowsePalettedImage})
      EXPECT_FALSE(check(kind, file("cut.png")).selectable) << kind;
  });
  // A run that broke a limit fails here, with r.how as the explanation.
  EXPECT_TRUE(r.passed()) << r.how;
}

}  // namespace
