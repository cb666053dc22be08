// The game that tests/gamedata/testgame.py builds, loaded through the game
// data; the builder's dump reads back what we write.
#include <gtest/gtest.h>

#include "core/filesys.h"
#include "gamedata/datapaths.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/gamefolder.h"
#include "gamedata/general.h"
#include "gamedata/masterpal.h"
#include "gamedata/recordfiles.h"
#include "gamedata/uicolors_io.h"
#include "graphics/draw/uicolors.h"
#include "storage/lumps.h"
#include "storage/reload.h"

namespace {

std::string builder() { return testkit::test_source_dir() + "/gamedata/testgame.py"; }

// Runs the Python builder once, at construction, into a folder and an archive under its own
// temporary directory. The constructor does not check the outcome, so a test has to assert that
// result.status is 0 before it reads either of them.
struct Built {
  explicit Built(std::vector<std::string> options = {}) {
    std::vector<std::string> argv = {"python3", builder(), "build", folder(), archive()};
    argv.insert(argv.end(), options.begin(), options.end());
    result = testkit::run_tool(argv);
  }
  std::string folder() const { return dir.file("demo.rpgdir"); }
  std::string archive() const { return dir.file("demo.rpg"); }
  testkit::TempDir dir;
  testkit::ToolResult result;
};

// Points the session at the built game and loads what the game loop would.
void open_game(const Built& game) {
  // The session paths come first because game_lump("gen") is resolved after them, and the caches
  // are cleared so that sizes and bits read for an earlier test's game are not taken for this
  // one's. General data is loaded last, once both are in place.
  game_session().working_folder = game.folder();
  game_session().game_source_path = game.archive();
  game_session().archinym = read_archinym(game.folder());
  clear_binsize_cache();
  clear_fixbits_cache();
  close_general_reld();
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
}

// One set of builder options and what the loaded game must then report. fixbits lists the bits
// expected to be set, and a bit missing from it is expected to be clear; binsize chooses whether
// record sizes must match curbinsize or legacy_binsize.
struct LoadCase {
  const char* what;
  std::vector<std::string> options;
  std::vector<int> fixbits;
  bool binsize;
};

class BuiltGame : public testing::TestWithParam<LoadCase> {};

TEST_P(BuiltGame, LoadsWithNothingAboveLevelOneAndPassesTheChecks) {
  gdtest::GameScope scope;
  const LoadCase& c = GetParam();
  Built game(c.options);
  ASSERT_EQ(game.result.status, 0) << game.result.out;
  open_game(game);
  EXPECT_EQ(game_session().archinym, "demo");
  check_game_compatibility();
  load_script_names();
  for (int k = 0; k < kBinsizeKinds; k++) {
    EXPECT_EQ(GETBINSIZE(k), c.binsize ? curbinsize(k) : legacy_binsize(k)) << "kind " << k;
  }
  for (int b = 0; b <= sizefixbits; b++) {
    // Comparing both ways makes an unexpected set bit fail just as a missing one does. The loop
    // includes sizefixbits itself.
    bool set = std::find(c.fixbits.begin(), c.fixbits.end(), b) != c.fixbits.end();
    EXPECT_EQ(GETFIXBIT(b), set) << "bit " << b;
  }
  // gen()[79] is the last palette number, not a count, so the loop below includes it. This
  // assertion guarantees at least one pass; a negative value would skip the palette checks
  // silently.
  ASSERT_GE(gen()[79], 0);
  for (int p = 0; p <= gen()[79]; p++) {
    load_palette_and_uicolors(p);
    for (int n = 0; n < kUiColourCount; n++) EXPECT_NE(uilook_at(n), -1);
  }
  EXPECT_FALSE(read_game_long_name("").empty());
  DistribState distrib;
  distrib_reld_path(distrib);
  EXPECT_FALSE(distrib.pkgname.empty());
  for (int type = 0; type <= 8; type++) EXPECT_GE(getdefaultpal(type, 0), 0) << type;
  EXPECT_GT(RELOAD::ChildNodeCount(get_general_reld()), 0);
  // Kept last so that it covers messages from the whole load. Levels 0 and 1 are tolerated,
  // anything higher fails with its text.
  for (const auto& m : scope.sink.messages()) {
    EXPECT_LE(static_cast<int>(m.level), 1) << m.text;
  }
}

// Bits 0 to 28 without 12 and 23, which makes 27 bits.
std::vector<int> usual_fixbits() {
  std::vector<int> bits;
  for (int b = 0; b <= 28; b++) {
    if (b != 12 && b != 23) bits.push_back(b);
  }
  return bits;
}

// The lambda turns what into the test's name, so what may hold nothing but letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Options, BuiltGame,
    testing::Values(LoadCase{"current", {}, usual_fixbits(), true},
                    LoadCase{"no_fixbits", {"--fixbits", "none"}, {}, true},
                    LoadCase{"three_palettes", {"--records", "3", "--maps", "2"}, usual_fixbits(), true}),
    [](const testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.what); });

TEST(BuiltGame, TheArchiveUnlumpsToTheFoldersBytes) {
  gdtest::GameScope scope;
  Built game;
  ASSERT_EQ(game.result.status, 0) << game.result.out;
  std::string out = scope.dir.file("unlumped");
  ASSERT_EQ(makedir(out), 0);
  ASSERT_TRUE(unlump(game.archive(), out, true, false));
  std::vector<std::string> built, unlumped;
  findfiles(game.folder(), "*", fileTypeFile, true, built);
  findfiles(out, "*", fileTypeFile, true, unlumped);
  // Sorting makes the comparison independent of the order in which findfiles lists names. A file
  // on one side alone fails here, before the bytes are compared by cmp, which exits with 0 for
  // identical files.
  std::sort(built.begin(), built.end());
  std::sort(unlumped.begin(), unlumped.end());
  EXPECT_EQ(unlumped, built);
  for (const std::string& name : built) {
    testkit::ToolResult r = testkit::run_tool({"cmp", game.folder() + "/" + name, out + "/" + name});
    EXPECT_EQ(r.status, 0) << name << ": " << r.out;
  }
  EXPECT_TRUE(scope.sink.empty());
}

TEST(BuiltGame, TheBuildersDumpReadsWhatWeWrite) {
  gdtest::GameScope scope;
  Built game;
  ASSERT_EQ(game.result.status, 0) << game.result.out;
  open_game(game);
  SETBINSIZE(binSAY, 400);
  // Bit 12 is one of the two that usual_fixbits leaves out, so the unbroken run from 0 to 13
  // expected from the dump proves that this write arrived.
  setfixbit(12, 1);
  // Gives values from 200 to 249; colour 17 becomes 200 + 17 = 217, the value looked for in the
  // dump of uicolors.bin.
  for (int n = 0; n < kUiColourCount; n++) uilook()[n] = 200 + n % 50;
  for (int s = 0; s < kBoxStyleCount; s++) boxlook()[s] = BoxStyle{s, 30 + s, 0};
  SaveUIColors(uilook(), boxlook(), 1);
  gen()[78] = 1;
  write_mas_lump();
  // The bounds are inclusive, so 0 to 2 holds three entries, matching the last index passed to
  // savedefaultpals. Entry 2 is 6, hence "set 2: palette 6".
  BoundedArray<std::int32_t> table(0, 2);
  table[0] = 4, table[1] = 5, table[2] = 6;
  savedefaultpals(3, table, 2);
  write_browse_record("", 1, "Rewritten about line");

  struct Expect {
    std::string lump, line;
  };
  const Expect expects[] = {
      {"binsize.bin", "kind 8 (.say) = 400 (current 422)"},
      {"fixbits.bin", "set: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,"},
      {"uicolors.bin", "uilook 17 = 217"},
      {"general.reld", "col = 253"},
      {"demo.mas", ""},
      {"defpal3.bin", "set 2: palette 6"},
      {"browse.txt", "record 1 (about): length 20 'Rewritten about line'"},
  };
  for (const Expect& e : expects) {
    testkit::ToolResult r = testkit::run_tool({"python3", builder(), "dump", game.folder() + "/" + e.lump});
    EXPECT_EQ(r.status, 0) << e.lump << ": " << r.out;
    EXPECT_NE(r.out.find(e.line), std::string::npos) << e.lump << ":\n" << r.out;
  }
  EXPECT_TRUE(scope.sink.empty());
}

}  // namespace
