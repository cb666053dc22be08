// The upgrade driver around its steps: the options, the timing lines, the
// progress console and the refusal of a folder it may not write; and the
// two routines the steps share, the password's stored form and the old
// elemental multipliers.
#include <gtest/gtest.h>

#include <regex>

#include "core/filelayer.h"
#include "core/strings.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/uicolors.h"
#include "graphics/golden_util.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/pages.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"

namespace {

// Sets up what an upgrade that draws needs, fonts and UI colours included, and keeps a temporary
// folder and a message sink for the test.
struct DriverScope {
  DriverScope() {
    gdtest::reset_through_gamedata();
    prepare_graphics_library();
    golden::set_scene_master();
    // The start-up's default font and UI colours, which the console draws with.
    std::vector<std::int32_t> font(1024);
    get_default_font(font.data());
    rebuild_fonts(font.data());
    rebuild_default_fonts(font.data());
    default_uicolors(library_master_palette(), uilook(), boxlook());
  }
  // Members are destroyed after this body, so the reset still runs with the folder and the sink in
  // place.
  ~DriverScope() { gdtest::reset_through_gamedata(); }
  std::string build(const std::vector<std::string>& options) {
    std::string folder = dir.file("game");
    std::string out = gdtest::build_and_open_game(folder, options);
    EXPECT_EQ(out, "");
    return folder;
  }
  // Keeps the LogOnly messages in the order they came, so a test can check the line before or
  // after a given one.
  std::vector<std::string> log() const {
    std::vector<std::string> out;
    for (const testkit::Message& m : sink.messages())
      if (m.level == ErrorLevel::LogOnly) out.push_back(m.text);
    return out;
  }
  testkit::TempDir dir;
  testkit::MessageSinkScope sink;
};

// Messages of many steps: a version-0 game of old record sizes without any
// fix bit, of one map and two heroes.
const std::vector<std::string> kManySteps = {"--version", "0",      "--old-pal", "used", "--fixbits", "none",
                                             "--binsize", "legacy", "--maps",    "1",    "--heroes",  "2"};

TEST(UpgradeOptions, EachNameTakesOneWordAndOnlyItsOwn) {
  gdtest::reset_through_gamedata();
  struct Case {
    const char* name;
    std::int32_t consumed;
    bool full;
  } cases[] = {{"time-upgrade", 1, false}, {"full-upgrade", 1, true}, {"-full-upgrade", 0, false},
               {"full_upgrade", 0, false}, {"", 0, false},             {"upgrade", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The full-upgrade setting outlasts the call: without this reset, the true left by
    // "full-upgrade" would fail the next case, "-full-upgrade".
    reset_upgrade_state();
    EXPECT_EQ(upgrade_cmdline_option(c.name), c.consumed);
    EXPECT_EQ(full_upgrade_enabled(), c.full);
  }
}

TEST(UpgradeDriver, TimeUpgradeTimesEachStepAfterTheFirstAndEndsWithTheTotals) {
  DriverScope scope;
  scope.build(kManySteps);
  upgrade_cmdline_option("time-upgrade");
  upgrade(false);
  std::vector<std::string> log = scope.log();
  // The digits before the point are optional, so ".5ms" passes as well as "12ms" and "12.5ms".
  std::regex done("\\.\\.\\.done in (\\d+)?(\\.\\d)?ms");
  std::vector<std::size_t> fixes;
  for (std::size_t i = 0; i < log.size(); i++)
    if (log[i].rfind("rpgfix:", 0) == 0) fixes.push_back(i);
  ASSERT_GE(fixes.size(), 3u);
  EXPECT_EQ(log[fixes.front()], "rpgfix:Updating record counts");
  // No step has ended before the first rpgfix line, so no timing may stand ahead of it. From the
  // second on, the line right before each must be the timing of the step just ended.
  for (std::size_t i = 0; i < fixes.front(); i++) EXPECT_EQ(log[i].find("...done in"), std::string::npos) << log[i];
  for (std::size_t k = 1; k < fixes.size(); k++)
    EXPECT_TRUE(std::regex_match(log[fixes[k] - 1], done)) << log[fixes[k] - 1];
  EXPECT_EQ(log[fixes.back()], "rpgfix:Upgrades complete.");
  // The totals are read one entry past the last rpgfix line, so that entry must exist.
  ASSERT_GT(log.size(), fixes.back() + 1);
  EXPECT_TRUE(std::regex_match(log[fixes.back() + 1],
                               std::regex("Total upgrade time = \\d*(\\.\\d{1,3})?s, time wasted on messages = "
                                          "\\d*(\\.\\d{1,3})?s")))
      << log[fixes.back() + 1];
}

TEST(UpgradeDriver, WithoutProgressNothingIsDrawnButEveryMessageIsLogged) {
  DriverScope scope;
  scope.build(kManySteps);
  Frame* page = current_page_frame();
  // Colour 3 all over the page makes drawing visible: each pixel must still be 3 after the
  // upgrade.
  frame_clear(page, 3);
  upgrade(false);
  for (int y = 0; y < page->h; y++)
    for (int x = 0; x < page->w; x++) ASSERT_EQ(gfxtest::pix(page, x, y), 3) << x << "," << y;
  int fixes = 0;
  // The comparison adds 1 for a line that begins with "rpgfix:" and 0 for another.
  for (const std::string& line : scope.log()) fixes += line.rfind("rpgfix:", 0) == 0;
  EXPECT_GE(fixes, 30);
}

// Over 30 messages scroll the band by two lines at a time; a text ending in
// "," keeps its line for the next.
TEST(UpgradeDriver, TheConsoleScrollsAFullBandAndKeepsALineAfterAComma) {
  DriverScope scope;
  scope.build(kManySteps);
  // The band is already full when the two texts below are printed, so one stored image covers both
  // the scrolling and the joined line.
  upgrade(true);
  text_console_print_line("Still working, ");
  text_console_print("done");
  golden::compare_with_golden("upgrade_console", current_page_frame());
}

TEST(PasswordStorage, TheHashHidesThePasswordAndTheFillerChangesEachTime) {
  gdtest::reset_through_gamedata();
  EXPECT_EQ(password_hash(""), 0);
  // A single character, a byte above 127 and a long text must all land in 512 to 1023, which keeps
  // them apart from the 0 of an empty password.
  for (const char* password : {"a", "\xff", "a much longer edit password than any editor allowed"}) {
    SCOPED_TRACE(password);
    std::int32_t hash = password_hash(password);
    EXPECT_GE(hash, 512);
    EXPECT_LE(hash, 1023);
  }
  // Reads back the 17 bytes that store_password leaves beside the hash; an empty password leaves
  // them zero.
  auto filler = [] {
    std::string bytes(17, '\0');
    array2str(gen(), 14, bytes);
    return bytes;
  };
  store_password("");
  EXPECT_EQ(gen()[92], 0);
  EXPECT_EQ(filler(), std::string(17, '\0'));
  store_password("Same");
  std::string first = filler();
  std::int32_t hash = gen()[92];
  // The same password again must repeat the hash in word 92 but not the filler, so the filler
  // cannot serve to compare passwords.
  store_password("Same");
  EXPECT_EQ(gen()[92], hash);
  EXPECT_NE(filler(), first);
  EXPECT_EQ(gen()[5], 257);
  EXPECT_EQ(gen()[6], 0);
  // A PW3 reader finds nothing readable left where the text was.
  EXPECT_NE(read_pw3_password(), "Same");
  gdtest::reset_through_gamedata();
}

// Weak doubles, strong multiplies by 0.12 and absorb turns the sign, and the three combine: weak
// with strong gives 2 * 0.12 = 0.24, and absorb added to both gives -0.24.
TEST(BattleData, LegacyElementalMultipliers) {
  struct Case {
    bool weak, strong, absorb;
    double multiplier;
  } cases[] = {{false, false, false, 1.0}, {true, false, false, 2.0}, {false, true, false, 0.12},
               {true, true, false, 0.24},  {false, false, true, -1.0}, {true, false, true, -2.0},
               {true, true, true, -0.24}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(upgrade_detail::legacy_elemental_multiplier(c.weak, c.strong, c.absorb), c.multiplier)
        << c.weak << c.strong << c.absorb;
}

// Denies only opens for writing. Reads go on unhooked, so the upgrade meets a folder it can read
// but not write.
FilterVerdict deny_everything(const std::string&, bool opening_for_writing, bool) {
  return opening_for_writing ? DENY : DONT_HOOK;
}

TEST(UpgradeDriverDeathTest, AnUnwritableFolderEndsTheProgramAndChangesNothing) {
  gdtest::reset_through_gamedata();
  testkit::TempDir dir;
  std::string folder = dir.file("game");
  ASSERT_EQ(gdtest::build_and_open_game(folder, {"--fixbits", "none", "--binsize", "legacy"}), "");
  // Copied after the game is built and opened, so the comparison at the end shows only what the
  // upgrade changed.
  testkit::run_tool({"cp", "-r", folder, folder + ".orig"});
  // The statement runs in a child process, so neither the hook nor the exit reaches this one. The
  // child still works on the real folder, so a file it changed would show in the diff below.
  EXPECT_EXIT(
      {
        set_OPEN_hook(deny_everything, true, false);
        upgrade(false);
      },
      ::testing::ExitedWithCode(1), "Upgrade failure: " + folder + " not writeable");
  EXPECT_EQ(testkit::run_tool({"diff", "-r", folder, folder + ".orig"}).out, "");
  gdtest::reset_through_gamedata();
}

}  // namespace
