/*
 * Checks that the lower layers see the current game through the hooks that install_gamedata_hooks
 * sets. Each test opens a GameScope, installs the hooks and then changes the game's tables, so an
 * answer must come from live data and not from a copy taken at installation. The last two tests
 * cover clearing by the start-up call and by the end of the scope.
 */
#include "gamedata/session.h"

#include <gtest/gtest.h>

#include "core/messages.h"
#include "core/util_startup.h"
#include "gamedata/gamedata_test_util.h"
#include "graphics/draw/gfxhooks.h"
#include "graphics/draw/uicolors.h"
#include "graphics/sprites/spritefiles.h"

namespace {

TEST(Session, InstalledHooksAnswerFromTheGame) {
  gdtest::GameScope game;
  install_gamedata_hooks();
  gen()[83] = 4;
  gen()[38] = 9;
  EXPECT_EQ(graphics_hooks().highest_box_border(), 4);
  EXPECT_EQ(graphics_hooks().highest_sprite_palette(), 9);
  EXPECT_EQ(palette_hooks().game_master_palette(), master());
  EXPECT_EQ(game_file_hooks().game_base(), game.file("t"));
  EXPECT_EQ(game_file_hooks().working_dir(), game.dir.path());
  EXPECT_EQ(game_lump("gen"), game.file("t.gen"));
  // Word 1 of the type 0 file is the default palette of record 1.
  ASSERT_TRUE(testkit::write_file(game.file("defpal0.bin"), gdtest::words({0, 6})));
  EXPECT_EQ(palette_hooks().getdefaultpal(0, 1), 6);
  // Without a game name the base is empty, not the bare folder.
  game_session().archinym.clear();
  EXPECT_EQ(game_file_hooks().game_base(), "");
}

TEST(Session, ReleaseModeHidesLowLevelsUntilWord205IsSet) {
  gdtest::GameScope game;
  install_gamedata_hooks();
  EXPECT_FALSE(message_hooks().show_error_of_level(ErrorLevel::ErrorLine));
  EXPECT_TRUE(message_hooks().show_error_of_level(ErrorLevel::BugLine));
  gen()[205] = 1;
  EXPECT_TRUE(message_hooks().show_error_of_level(ErrorLevel::LogAndPopup));
}

TEST(Session, TheStartUpSlotsClearTheTables) {
  gdtest::GameScope game;
  install_gamedata_hooks();
  gen()[7] = 3;
  // The tables are made dirty first, so the zeros below can only come from the start-up call.
  master()[2].r = 9;
  uilook()[4] = 8;
  core_module_startup();
  EXPECT_EQ(gen()[7], 0);
  EXPECT_EQ(gen().count(), kGenWords);
  EXPECT_EQ(master()[2].r, 0);
  EXPECT_EQ(uilook_at(4), 0);
}

TEST(Session, TheResetPutsEverythingBack) {
  {
    // The scope ends at the closing brace, and its destructor does the reset checked after it. The
    // hooks must still be callable then.
    gdtest::GameScope game;
    install_gamedata_hooks();
    gen()[1] = 5;
  }
  EXPECT_EQ(gen()[1], 0);
  EXPECT_EQ(game_session().working_folder, "");
  EXPECT_EQ(graphics_hooks().highest_box_border(), 0);
  EXPECT_EQ(palette_hooks().getdefaultpal(0, 0), -1);
}

}  // namespace
