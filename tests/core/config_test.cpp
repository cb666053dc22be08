/*
 * Checks where settings are read from and written to. A lookup tries the game's own file first and
 * then the engine-wide file, and within a file the dotted key is tried under several names built
 * from the game prefix. set_game_config derives both the game file's path and that prefix from the
 * game's short name, and write_config uses the prefix to choose the file. This state is
 * engine-wide, so the fixture resets it around each test and points XDG_CONFIG_HOME at a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "core/config.h"
#include "core/paths.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"

namespace {

// A private settings folder and engine-wide file for each test.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text has to be copied now: setenv may invalidate the pointer from getenv.
    if (old) saved_xdg_ = old;
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    testkit::reset_through_core();
    set_config_path(dir_.file("maverlin_config.ini"));
  }
  void TearDown() override {
    testkit::reset_through_core();
    // A variable that was unset has to end up unset again, not empty; the optional tells the two
    // apart.
    if (saved_xdg_)
      setenv("XDG_CONFIG_HOME", saved_xdg_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  std::string settings() const { return dir_.path() + "/MAVERLIN"; }

  testkit::TempDir dir_;
  std::optional<std::string> saved_xdg_;
};

TEST_F(ConfigTest, DottedLookupTriesTheCandidatesInOrderForTheGameCastle) {
  const std::vector<std::string> candidates = {
      "game.game_castle.gfx.fullscreen", "game.game_castle.fullscreen", "game.gfx.fullscreen",
      "game.fullscreen",                 "gfx.fullscreen",              "fullscreen"};
  set_game_key_prefix("game.game_castle.");
  const std::string path = dir_.file("lookup.ini");
  for (std::size_t first = 0; first <= candidates.size(); first++) {
    // Written lowest priority first, so file order can't be what decides, with
    // near misses that must never match.
    std::string text = "game.game_castle.gfx = no\nfullscreen.gfx = no\n";
    // k is tested before it is lowered, so the body runs from 5 down to first. With first = 4 the
    // file holds "fullscreen = v5" and then "gfx.fullscreen = v4", and v4 must win; with first = 6
    // it holds just the near misses and the default comes back.
    for (std::size_t k = candidates.size(); k-- > first;)
      text += candidates[k] + " = v" + std::to_string(k) + "\n";
    ASSERT_TRUE(testkit::write_file(path, text));
    std::string want = first < candidates.size() ? "v" + std::to_string(first) : "def";
    EXPECT_EQ(read_config_from_file(path, "gfx.fullscreen", "def"), want) << "from " << first;
  }
  // Without a prefix the names starting with "game." are not tried, so the plain key wins over the
  // line above it.
  set_game_key_prefix("");
  ASSERT_TRUE(testkit::write_file(path, "game.gfx.fullscreen = g\nfullscreen = plain\n"));
  EXPECT_EQ(read_config_from_file(path, "gfx.fullscreen", "def"), "plain");
  EXPECT_EQ(read_config_from_file(dir_.file("missing.ini"), "gfx.fullscreen", "def"), "def");
}

TEST_F(ConfigTest, GameFileFirstThenTheEngineFileWithTheGamePrefixBeforeThePlainKey) {
  ASSERT_TRUE(set_game_config("/games/castle.rpg"));
  EXPECT_EQ(config_file(), settings() + "/castle/gameconfig.ini");
  EXPECT_EQ(game_key_prefix(), "game.game_castle.");
  ASSERT_TRUE(testkit::write_file(config_path(),
                                  "gfx.backend = fb\r\ngame.game_castle.gfx.backend = sdl\r\n"
                                  "sliceedit.show_sizes = off\r\n"));
  // The prefixed line wins although it stands second in the file.
  EXPECT_EQ(read_config_str("gfx.backend", "def"), "sdl");
  ASSERT_TRUE(testkit::write_file(config_file(), "gfx.backend = directx\n"));
  EXPECT_EQ(read_config_str("gfx.backend", "def"), "directx");
  EXPECT_EQ(read_config_str("gfx.margin", "def"), "def");
  // The default is the opposite of the file's "off", so the answer can't be the default. The next
  // key is missing and gives back either default.
  EXPECT_FALSE(read_config_bool("sliceedit.show_sizes", true));
  EXPECT_TRUE(read_config_bool("sliceedit.show_positions", true));
  EXPECT_FALSE(read_config_bool("sliceedit.show_positions", false));
}

TEST_F(ConfigTest, WriteConfigSendsGameKeysToTheGameFileInCrLf) {
  ASSERT_TRUE(set_game_config("/games/castle.rpg"));
  // The key starts with the current game's prefix, so the prefix comes off and the rest goes to
  // the game file; the engine file isn't even created.
  write_config("game.game_castle.gfx.fullscreen", "1");
  EXPECT_EQ(testkit::read_text(config_file()), "gfx.fullscreen = 1\r\n");
  EXPECT_FALSE(testkit::file_exists(config_path()));
  EXPECT_EQ(read_config_str("gfx.fullscreen", "def"), "1");

  write_config("gfx.backend", "sdl");
  // Another game's prefix doesn't match, so the whole key goes to the engine file.
  write_config("game.game_other.gfx.backend", "fb");
  EXPECT_EQ(testkit::read_text(config_path()),
            "gfx.backend = sdl\r\ngame.game_other.gfx.backend = fb\r\n");
}

TEST_F(ConfigTest, WriteConfigOfAGameKeyWithoutAGameFileKeepsTheWholeKey) {
  // Sets the prefix alone, which leaves config_file() unset.
  set_game_key_prefix("game.game_castle.");
  testkit::MessageSinkScope sink;
  write_config("game.game_castle.gfx.fullscreen", "0");
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "write_config: config_file isn't set!"));
  EXPECT_EQ(testkit::read_text(config_path()), "game.game_castle.gfx.fullscreen = 0\r\n");
  EXPECT_EQ(read_config_str("gfx.fullscreen", "def"), "0");
}

TEST_F(ConfigTest, IniFilesReadLfOrCrLfAndAreRewrittenInCrLfKeepingOtherLines) {
  const std::string path = dir_.file("game.ini");
  // Line ends are mixed and the last line has none. Both lines for A are rewritten, while the
  // indented one and "b=2" keep their text.
  ASSERT_TRUE(testkit::write_file(path, "# made by hand\n a = indented\nA = 1\r\nb=2\nA=3"));
  EXPECT_EQ(read_ini_str_from_file(path, "a", "def"), "1");
  EXPECT_EQ(read_ini_str_from_file(path, "b", "def"), "2");
  write_ini_value_to_file(path, "a", "x");
  write_ini_int_to_file(path, "c", -42);
  EXPECT_EQ(testkit::read_text(path),
            "# made by hand\r\n a = indented\r\na = x\r\nb=2\r\na = x\r\nc = -42\r\n");
  EXPECT_EQ(read_ini_int_from_file(path, "c", 7), -42);
}

TEST_F(ConfigTest, IniIntegersParseLeniently) {
  const std::string path = dir_.file("n.ini");
  ASSERT_TRUE(testkit::write_file(path, "lead =  12\ntrail = 12x\nzeros = 007\nword = yes\n"));
  // The whole value must be a number: 12x gives the default, not 12. Leading zeros are accepted.
  EXPECT_EQ(read_ini_int_from_file(path, "lead", -1), 12);
  EXPECT_EQ(read_ini_int_from_file(path, "trail", -1), -1);
  EXPECT_EQ(read_ini_int_from_file(path, "zeros", -1), 7);
  EXPECT_EQ(read_ini_int_from_file(path, "word", -1), -1);
  EXPECT_EQ(read_ini_int_from_file(path, "missing", -1), -1);
  EXPECT_EQ(read_ini_int_from_file(dir_.file("none.ini"), "lead", -1), -1);
}

TEST_F(ConfigTest, AGameNameNeverLeadsOutOfTheSettingsFolder) {
  // An empty short_name marks a path that must be refused. Taking ".rpg" off "...rpg" leaves "..",
  // which as a folder name would put gameconfig.ini beside the settings folder. Characters such as
  // ':' and bytes like 0x01 and 0xe9 are dropped, while 0x7f stays; if nothing is left, the name
  // is refused.
  const struct {
    const char* game_path;
    const char* short_name;
  } cases[] = {
      {"/games/castle.rpg", "castle"},    {"/games/castle.rpgdir/", "castle"},
      {"C:\\games\\Castle.RPG", "Castle"}, {"/games/...rpg", ""},
      {"/games/..rpg", ""},               {"/games/..", ""},
      {"/games/.rpg", ".rpg"},            {"/games/a:b?<c>.rpg", "abc"},
      {"/games/ca\x01st\x7fle\xe9.rpg", "cast\x7fle"},
      {"/games/\x01\x02.rpg", ""},        {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game_short_name(c.game_path), c.short_name) << c.game_path;
    testkit::MessageSinkScope sink;
    bool ok = set_game_config(c.game_path);
    EXPECT_EQ(ok, c.short_name[0] != '\0') << c.game_path;
    if (ok) {
      EXPECT_EQ(config_file(), settings() + "/" + c.short_name + "/gameconfig.ini");
      EXPECT_EQ(game_key_prefix(), std::string("game.game_") + c.short_name + ".");
      EXPECT_TRUE(testkit::file_exists(settings() + "/" + c.short_name)) << c.game_path;
    } else {
      // A refused name also clears what an earlier accepted game in this loop had set.
      EXPECT_EQ(config_file(), "");
      EXPECT_EQ(game_key_prefix(), "");
      EXPECT_TRUE(sink.has(ErrorLevel::DebugLine,
                           std::string("set_game_config: no usable short name in \"") + c.game_path + "\""));
    }
  }
  // Nothing was made beside the settings folder.
  EXPECT_FALSE(testkit::file_exists(dir_.file("gameconfig.ini")));
  EXPECT_FALSE(testkit::file_exists(dir_.path() + "/../gameconfig.ini"));
}

TEST_F(ConfigTest, EngineFileBesideTheProgramWinsOverTheSettingsFolder) {
  testkit::TempDir exe_dir;
  set_program_dir_path(exe_dir.path() + "/");
  init_config_file_path();
  EXPECT_EQ(config_path(), settings() + "/maverlin_config.ini");
  ASSERT_TRUE(testkit::write_file(exe_dir.file("maverlin_config.ini"), "gfx.backend = fb\n"));
  // The choice is made when init_config_file_path runs, so the new file counts only after a second
  // call.
  init_config_file_path();
  EXPECT_EQ(config_path(), exe_dir.file("maverlin_config.ini"));
  EXPECT_EQ(read_config_str("gfx.backend", "def"), "fb");
}

}  // namespace
