/*
 * Checks how graphics_file turns a short name into the path of a graphics file, first for a game
 * and then for the default graphics. The file-wide strings stand in for the game's location, the
 * working folder and the data folder, and HooksScope makes graphics_file read them, so a test sets
 * the strings before each call.
 */
#include "graphics/sprites/spritefiles.h"

#include <string>

#include <gtest/gtest.h>

#include "graphics/gfx_test_util.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"

namespace {

std::string g_base, g_working, g_datadir, g_asked;
// Starts as true so that the later check for false can pass only if finddatadir was really called.
bool g_asked_report = true;

std::string game_base() { return g_base; }
std::string working_dir() { return g_working; }
std::string finddatadir(const std::string& name, bool report) {
  g_asked = name;
  g_asked_report = report;
  return g_datadir;
}

struct HooksScope {
  HooksScope() {
    GameFileHooks h;
    h.game_base = game_base;
    h.working_dir = working_dir;
    h.finddatadir = finddatadir;
    set_game_file_hooks(h);
  }
  ~HooksScope() { gfxtest::reset_through_graphics(); }
};

TEST(GraphicsFile, NamesOfTheGameAndOfTheDefaultGraphics) {
  HooksScope hooks;
  // A bare extension is added to the game's base, while a name with a dot goes into the working
  // folder; a folder's closing slash is not doubled. With an empty base the data folder takes
  // over, and if that is empty too, so is the result.
  struct Case {
    const char *base, *working, *datadir, *name, *want;
  } cases[] = {
      {"/w/castle", "/w", "/d/defaultgfx", "pal", "/w/castle.pal"},
      {"/w/castle", "/w", "/d/defaultgfx", "pt0", "/w/castle.pt0"},
      {"/w/castle", "/w", "/d/defaultgfx", "heroes.rgfx", "/w/heroes.rgfx"},
      {"/w/castle", "/w/", "", "heroes.rgfx", "/w/heroes.rgfx"},
      {"", "", "/d/defaultgfx", "pal", "/d/defaultgfx/maverlin.pal"},
      {"", "", "/d/defaultgfx/", "heroes.rgfx", "/d/defaultgfx/heroes.rgfx"},
      {"", "", "", "pal", ""},
      {"", "", "", "heroes.rgfx", ""},
  };
  for (const Case& c : cases) {
    g_base = c.base;
    g_working = c.working;
    g_datadir = c.datadir;
    EXPECT_EQ(graphics_file(c.name), c.want) << c.base << " " << c.name;
  }
  EXPECT_EQ(g_asked, "defaultgfx");
  EXPECT_FALSE(g_asked_report);
}

TEST(GraphicsFile, FindsAnExistingFileWhateverItsCase) {
  HooksScope hooks;
  testkit::TempDir dir;
  ASSERT_TRUE(testkit::write_file(dir.file("Castle.PAL"), std::string("x")));
  ASSERT_TRUE(testkit::write_file(dir.file("HEROES.rgfx"), std::string("x")));
  g_base = dir.file("castle");
  g_working = dir.path();
  EXPECT_EQ(graphics_file("pal"), dir.file("Castle.PAL"));
  EXPECT_EQ(graphics_file("heroes.rgfx"), dir.file("HEROES.rgfx"));
  EXPECT_EQ(graphics_file("mxs"), dir.file("castle.mxs"));  // missing: as named

  ASSERT_TRUE(testkit::write_file(dir.file("MAVERLIN.Pal"), std::string("x")));
  // An empty base switches the lookup to the data folder, here the same temporary folder.
  g_base.clear();
  g_datadir = dir.path();
  EXPECT_EQ(graphics_file("pal"), dir.file("MAVERLIN.Pal"));
}

}  // namespace
