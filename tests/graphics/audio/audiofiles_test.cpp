// The song and sound-effect files of a game's working folder.
#include "graphics/audio/audiofiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "graphics/gfx_test_util.h"
#include "graphics/sprites/spritefiles.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"

namespace {

// The hooks below capture nothing and read these two at each call, so a test can change them after
// the hooks are installed.
std::string g_working_dir;
std::string g_archinym;

class AudioFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxtest::reset_through_graphics();
    g_working_dir = dir_.path();
    g_archinym = "";
    // Starts from the current hooks so that only working_dir is replaced.
    GameFileHooks h = game_file_hooks();
    h.working_dir = [] { return g_working_dir; };
    set_game_file_hooks(h);
  }
  void TearDown() override { gfxtest::reset_through_graphics(); }
  // Tests that do not call this run with the default archinym.
  void with_archinym(const std::string& name) {
    g_archinym = name;
    set_audio_file_hooks({.archinym = [] { return g_archinym; }});
  }
  void put(const std::string& name) { ASSERT_TRUE(testkit::write_file(dir_.file(name), "x")); }

  testkit::TempDir dir_;
};

// Files are created one by one, each before the one that wins over it: the
// lookup must find the newest each time.
TEST_F(AudioFilesTest, SongsInTheirOrder) {
  with_archinym("game");
  EXPECT_EQ(find_song_file(3), "");
  // Weakest first: the numbered archinym file loses to every song3 file, and mp3 beats them all.
  // Upper-case OGG must be found and returned as spelled on disk.
  const std::vector<std::string> order = {"game.3",    "song3.bam", "song3.mid", "song3.it",
                                          "song3.s3m", "song3.xm",  "song3.mod", "song3.OGG", "song3.mp3"};
  for (const std::string& name : order) {
    put(name);
    EXPECT_EQ(find_song_file(3), dir_.file(name)) << name;
  }
  EXPECT_EQ(find_song_file(4), "");
}

TEST_F(AudioFilesTest, EffectsInTheirOrder) {
  const std::vector<std::string> order = {"sfx12.WAV", "sfx12.mp3", "sfx12.ogg"};
  for (const std::string& name : order) {
    put(name);
    EXPECT_EQ(find_sfx_file(12), dir_.file(name)) << name;
  }
  // The name sfx12 begins with sfx1, but the whole number has to match.
  EXPECT_EQ(find_sfx_file(1), "");
}

TEST_F(AudioFilesTest, TheArchinymsSongIsFoundWhateverItsCase) {
  with_archinym("game");
  put("GAME.7");
  EXPECT_EQ(find_song_file(7), dir_.file("GAME.7"));
}

TEST_F(AudioFilesTest, AFolderOfASongsNameIsNoSong) {
  // An ogg outranks a mid, so the folder would win if the lookup went by name alone.
  ASSERT_EQ(::mkdir(dir_.file("song5.ogg").c_str(), 0700), 0);
  put("song5.mid");
  EXPECT_EQ(find_song_file(5), dir_.file("song5.mid"));
}

TEST_F(AudioFilesTest, NothingIsFoundWithoutAWorkingFolderOrArchinym) {
  put("song1.ogg");
  put(".2");
  put("sfx1.wav");
  // An empty working folder finds nothing although the files exist; restoring it brings song 1
  // back.
  g_working_dir = "";
  EXPECT_EQ(find_song_file(1), "");
  EXPECT_EQ(find_sfx_file(1), "");
  g_working_dir = dir_.path();
  EXPECT_EQ(find_song_file(1), dir_.file("song1.ogg"));
  // With the default archinym the numbered song "<empty>.1" is not taken.
  EXPECT_EQ(find_song_file(2), "");
}

}  // namespace
