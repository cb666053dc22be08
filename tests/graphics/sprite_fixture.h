// The fixture of the sprite tests (header only: every test file is its own
// program): the cache and its hooks in place, the sprite-type table filled
// and a game whose files live in a temporary folder as "game.<ext>".
#pragma once

#include <gtest/gtest.h>

#include "graphics/gfx_test_util.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spritetypes.h"
#include "kit/temp_dir.h"

namespace spritetest {

class SpriteGame : public ::testing::Test {
 protected:
  void SetUp() override {
    install_sprite_cache_hooks();
    sprite_cache_init();
    init_sprite_type_table();
    game_dir = &dir;
    GameFileHooks h{};
    h.game_base = [] { return game_dir->file("game"); };
    h.working_dir = [] { return game_dir->path(); };
    set_game_file_hooks(h);
  }
  gfxtest::StateScope scope;
  testkit::TempDir dir;
  static inline testkit::TempDir* game_dir = nullptr;
};

}  // namespace spritetest
