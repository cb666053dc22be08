// The fixture of the save slots' tests: the world's fixture, a folder that
// holds the game ("demo.rpg"), a settings folder, the save folder set up
// as the start-up does, and save documents built here in the writer's
// layout, so the slot routines can be checked apart from the sections.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "game/program_paths.h"
#include "game/world_test_util.h"
#include "gamedata/general.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"
#include "savegame/save_slots.h"
#include "savegame/savegame_floor.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

namespace slotstest {

using namespace RELOAD;

struct SlotsScope : worldtest::WorldScope {
  SlotsScope() {
    reset_savegame_floor_state();
    program_paths().game_path = games.file("demo.rpg");
    program_paths().settings_dir = settings.path();
  }
  ~SlotsScope() { reset_savegame_floor_state(); }

  // general.reld of the game with saved_games/savename, or none.
  void set_save_name(const std::string* name) {
    close_general_reld();
    const std::string path = file("general.reld");
    std::remove(path.c_str());
    if (!name) return;
    DocPtr doc(CreateDocument());
    ReloadNode* root = CREATENODE(doc.get(), "general_data");
    SETROOTNODE(doc.get(), root);
    SetChildString(GetOrCreateChild(root, "saved_games"), "savename", *name);
    ASSERT_TRUE(SerializeBin(path, doc.get()));
  }

  // A save document's root "rsav" with ver 6.
  static DocPtr save_document(bool with_ver = true) {
    DocPtr doc(CreateDocument());
    ReloadNode* root = CREATENODE(doc.get(), "rsav");
    SETROOTNODE(doc.get(), root);
    if (with_ver) SetChildInteger(root, "ver", 6);
    return doc;
  }
  static ReloadNode* at(ReloadDocument* doc, const std::string& path) {
    return EXT::DocumentNodeByPath(doc, path, true);
  }
  static void write(const std::string& path, ReloadDocument* doc) { ASSERT_TRUE(SerializeBin(path, doc)); }

  testkit::TempDir games, settings;
};

}  // namespace slotstest
