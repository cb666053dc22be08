// Save slots: which slots are normal and move the last save slot, the file
// names, refused prefixes, used and counted slots, erasing, loading that
// reports instead of ending the program, globals-only files, a full disk,
// and the save folder chosen for a game.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_screens.h"
#include "gamedata/session.h"
#include "kit/limited_run.h"
#include "savegame/save_slots_fixture.h"
#include "script/insertcodes.h"
#include "script/interpreter.h"

namespace {

using namespace RELOAD;
using slotstest::SlotsScope;

class SaveSlots : public ::testing::Test, protected SlotsScope {
 protected:
  void SetUp() override {
    set_save_name(nullptr);
    init_save_dir();
    ASSERT_EQ(savedir(), games.file("demo.saves"));
    sink.clear();
  }
  std::string slot_path(const std::string& name) const { return savedir() + "/" + name; }
  bool logged(const std::string& text) const { return sink.has(ErrorLevel::LogOnly, text); }
  // Every name below the games folder, save folder included.
  std::vector<std::string> files_under_games() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(games.path()))
      names.push_back(std::filesystem::relative(e.path(), games.path()).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string sha1(const std::string& path) const { return testkit::run_tool({"sha1sum", path}).out; }
};

TEST_F(SaveSlots, NormalSlotsMoveTheLastSaveSlotAndOthersLeaveIt) {
  struct Case {
    int word197;
    bool saving;
    int slot;
    const char* prefix;
    int last_after;  // 77: left alone
    const char* file;
  } cases[] = {
      {0, true, 3, "", 4, "3.rsav"},
      {0, true, 4, "", 77, "4.rsav"},
      {0, true, 0, "", 1, "0.rsav"},
      {0, true, -1, "", 77, "-1.rsav"},
      {0, true, 2, "quick", 77, "quick2.rsav"},
      {2000, true, 999, "", 1000, "999.rsav"},
      {2000, true, 1000, "", 77, "1000.rsav"},
      {2000, false, 1000, "", 1001, "1000.rsav"},
      {0, false, 4, "", 77, "4.rsav"},
      {0, false, 2, "quick", 77, "quick2.rsav"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.saving ? "savegame" : "loadgame");
    SCOPED_TRACE(what + " " + c.prefix + std::to_string(c.slot) + " of " + std::to_string(c.word197));
    gen()[197] = c.word197;
    set_lastsaveslot(77);
    sink.clear();
    const bool normal = c.last_after != 77;
    const std::string line = what + ": " + std::to_string(c.slot) +
                             (normal ? " is a valid normal slot, updating lastsaveslot"
                                     : " is special non-normal slot, skipping update of lastsaveslot");
    if (c.saving) {
      EXPECT_TRUE(savegame(c.slot, c.prefix));
      EXPECT_TRUE(logged("Saving in slot " + std::string(c.prefix) + std::to_string(c.slot)));
      EXPECT_TRUE(testkit::file_exists(slot_path(c.file)));
    } else {
      EXPECT_EQ(loadgame(c.slot, c.prefix), "");
      EXPECT_TRUE(logged("Loading save slot " + std::string(c.prefix) + std::to_string(c.slot)));
    }
    EXPECT_TRUE(logged(line)) << scripttest::all_texts(sink);
    EXPECT_EQ(lastsaveslot(), c.last_after);
    EXPECT_EQ(current_save_slot(), -1);
    EXPECT_EQ(current_save_prefix(), "");
  }
}

TEST_F(SaveSlots, APrefixWithAFolderPartIsRefusedAndNothingIsWritten) {
  write(slot_path("3.rsav"), save_document().get());
  const auto before = files_under_games();
  for (const char* prefix : {"a/b", "a\\b", "../", "..", ".", "/abs", "x/"}) {
    SCOPED_TRACE(prefix);
    sink.clear();
    set_lastsaveslot(2);
    EXPECT_FALSE(savegame(3, prefix));
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                   {ErrorLevel::BugScreen, "SAVEGAME: Not allowed to include path in save prefix!"}}));
    EXPECT_EQ(files_under_games(), before);
    EXPECT_EQ(lastsaveslot(), 2);

    EXPECT_EQ(new_loadgame(3, prefix), "loadgame: save slot prefix is not allowed to include path");
    sink.clear();
    EXPECT_FALSE(save_slot_used(3, prefix));
    EXPECT_FALSE(save_slot_used_either_format(3, prefix));
    EXPECT_TRUE(sink.has(ErrorLevel::DebugAndPopup, "save_slot_used: save slot prefix may not include path"));
  }
}

TEST_F(SaveSlots, UsedSlotsHoldADocumentWithAVersionAndOnlyThoseAreCountedOrErased) {
  for (const char* name : {"0.rsav", "7.rsav", "1000.rsav", "1001.rsav", "quick1.rsav"})
    write(slot_path(name), save_document().get());
  // A globals-only document, a damaged file, a folder of a slot's name and
  // the temporary file of a save cut short are none of them a used slot.
  write(slot_path("3.rsav"), save_document(false).get());
  ASSERT_TRUE(testkit::write_file(slot_path("5.rsav"), std::string("RELD\x01garbage")));
  ASSERT_EQ(makedir(slot_path("4.rsav")), 0);
  write(slot_path("2.rsav.tmp"), save_document().get());

  struct Case {
    int slot;
    const char* prefix;
    bool used;
  } cases[] = {{0, "", true},  {7, "", true},  {1000, "", true}, {1001, "", true}, {1, "quick", true},
               {1, "", false}, {3, "", false}, {5, "", false},   {4, "", false},   {2, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + std::to_string(c.slot));
    EXPECT_EQ(save_slot_used(c.slot, c.prefix), c.used);
    EXPECT_EQ(save_slot_used_either_format(c.slot, c.prefix), c.used);
  }
  // Slots 0-1000 of the empty prefix.
  EXPECT_EQ(count_rsav_slots(), 3);
  EXPECT_EQ(count_used_save_slots(), 3);

  erase_save_slot(7);
  EXPECT_FALSE(testkit::file_exists(slot_path("7.rsav")));
  erase_save_slot(9);
  EXPECT_EQ(count_rsav_slots(), 2);
  EXPECT_TRUE(testkit::file_exists(slot_path("quick1.rsav")));
}

// A game saved long ago keeps its slots in the old file beside it; each
// slot routine looks there when a slot has no document.
TEST_F(SaveSlots, SlotsWithoutADocumentAreLookedUpInTheOldFile) {
  const std::string json = tmpdir() + "/old.json";
  ASSERT_TRUE(testkit::write_file(json, std::string(R"({"slots": 3, "ops": [
    ["word", 1, "header", 0, 3], ["global", 1, 3, 77],
    ["word", 2, "header", 0, 2]]})")));
  auto r = testkit::run_tool({"python3", testkit::test_source_dir() + "/savegame/oldsav.py", "write",
                              old_save_file(), json});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(old_save_file(), games.file("demo.sav"));
  const testkit::Bytes old_before = testkit::read_file(old_save_file());

  EXPECT_FALSE(save_slot_used(1, ""));
  for (int slot : {1, 2}) EXPECT_TRUE(save_slot_used_either_format(slot, "")) << slot;
  EXPECT_FALSE(save_slot_used_either_format(0, ""));
  EXPECT_FALSE(save_slot_used_either_format(1, "quick"));
  EXPECT_EQ(count_used_save_slots(), 2);
  SaveSlotPreview preview;
  get_save_slot_preview(1, preview);
  EXPECT_TRUE(preview.valid);

  set_script_global(3, 0);
  load_globals_from_slot(1, 0, 10);
  EXPECT_EQ(script_global(3), 77);
  set_lastsaveslot(0);
  EXPECT_EQ(loadgame(1, ""), "");
  EXPECT_EQ(lastsaveslot(), 2);
  EXPECT_EQ(loadgame(0, ""), "Couldn't load save slot 0: Save slot is empty");
  // The old file is no quick-save.
  EXPECT_EQ(loadgame(1, "quick"), "Couldn't load save slot quick1: Save slot empty");

  // One document slot and the old file's slots are no longer counted.
  write(slot_path("5.rsav"), save_document().get());
  EXPECT_EQ(count_used_save_slots(), 1);
  // Erasing clears the old slot in place.
  erase_save_slot(1);
  EXPECT_FALSE(save_slot_used_either_format(1, ""));
  EXPECT_EQ(testkit::read_file(old_save_file()).size(), old_before.size());
  EXPECT_TRUE(save_slot_used_either_format(2, ""));
}

// The whole way through the document's writer and reader.
TEST_F(SaveSlots, ASavedGameIsAUsedSlotThatLoadsBack) {
  set_script_global(7, 5);
  set_script_global(50000, -3);
  ASSERT_TRUE(savegame(0, ""));
  EXPECT_TRUE(save_slot_used(0, ""));
  EXPECT_EQ(count_used_save_slots(), 1);
  SaveSlotPreview preview;
  get_save_slot_preview(0, preview);
  EXPECT_TRUE(preview.valid);
  DocPtr quick = saveslot_quick_load_node(0);
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(saveslot_quick_global(DocumentRoot(quick.get()), 7), 5);
  quick.reset();

  set_script_global(7, 0);
  set_script_global(50000, 0);
  set_lastsaveslot(0);
  EXPECT_EQ(loadgame(0, ""), "");
  EXPECT_EQ(script_global(7), 5);
  EXPECT_EQ(script_global(50000), -3);
  EXPECT_EQ(lastsaveslot(), 1);
}

TEST_F(SaveSlots, AFailedLoadIsShownAndReturnedAndThePlayGoesOn) {
  set_lastsaveslot(5);
  EXPECT_EQ(loadgame(2, ""), "Couldn't load save slot 2: Save slot empty");
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorScreen, "Couldn't load save slot 2: Save slot empty"));

  // A save damaged inside passes the used test, which reads only the nodes
  // it needs, and is refused by the whole load. The damage (a size field of
  // a node in the party saying 1000 bytes more) comes from the independent
  // writer; a cut file is refused by both, its name table being at the end.
  DocPtr doc = save_document();
  for (int i = 0; i < 200; ++i) SetChildString(AppendChildNode(at(doc.get(), "/party"), "slot"), "name", "hero");
  write(slot_path("2.rsav"), doc.get());
  const testkit::Bytes whole = testkit::read_file(slot_path("2.rsav"));
  auto r = testkit::run_tool({"/usr/bin/python3", testkit::test_source_dir() + "/storage/reld.py", "rewrite",
                              slot_path("2.rsav"), slot_path("2.rsav"), "--misstate", "5", "1000"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(save_slot_used(2, ""));
  const std::string corrupt =
      "Couldn't load save slot 2: Save file couldn't be opened or is corrupt: " + slot_path("2.rsav");
  for (int through_hook = 0; through_hook < 2; ++through_hook) {
    sink.clear();
    if (through_hook) {
      install_savegame_hooks();
      game_loop_hooks().load_game_slot(2, "");
    } else {
      EXPECT_EQ(loadgame(2, ""), corrupt);
    }
    EXPECT_TRUE(sink.has(ErrorLevel::ErrorScreen, corrupt)) << scripttest::all_texts(sink);
    for (const auto& m : sink.messages()) EXPECT_LT(m.level, ErrorLevel::FatalError) << m.text;
  }
  EXPECT_EQ(lastsaveslot(), 5);
  EXPECT_EQ(current_save_slot(), -1);

  ASSERT_TRUE(testkit::write_file(slot_path("2.rsav"), whole));
  EXPECT_EQ(loadgame(2, ""), "");
  EXPECT_EQ(lastsaveslot(), 3);
}

TEST_F(SaveSlots, GlobalsGoIntoAGlobalsOnlyFileThatIsNoUsedSlotAndComeBack) {
  const std::string file = slot_path("6.rsav");
  set_script_global(3, -7);
  set_script_global(10, 50000);
  set_script_global(11, 12);  // outside the range saved
  EXPECT_TRUE(save_globals_to_slot(6, 0, 10));
  EXPECT_TRUE(logged("Save file missing: " + file));
  EXPECT_TRUE(logged("generating a globals-only file"));
  // Checked by the independent reader: rsav holds script, which holds
  // globals, and nothing else; the globals lie below.
  auto dump = testkit::run_tool({"/usr/bin/python3", testkit::test_source_dir() + "/storage/reld.py", "dump", file});
  ASSERT_EQ(dump.status, 0);
  EXPECT_EQ(dump.out.rfind("0 72736176 null\n1 736372697074 null\n2 676c6f62616c73 null\n3 ", 0), 0u) << dump.out;
  EXPECT_EQ(dump.out.find("\n1 ", 20), std::string::npos) << dump.out;
  EXPECT_EQ(dump.out.find("\n2 ", 40), std::string::npos) << dump.out;
  EXPECT_FALSE(save_slot_used(6, ""));
  SaveSlotPreview preview;
  preview.valid = true;
  new_get_save_slot_preview(6, preview);
  EXPECT_FALSE(preview.valid);

  // Reading a range zeroes it first; ids outside the globals are left out.
  for (int id : {0, 3, 10, 11}) set_script_global(id, 33);
  load_globals_from_slot(6, 0, 10);
  EXPECT_EQ(script_global(0), 0);
  EXPECT_EQ(script_global(3), -7);
  EXPECT_EQ(script_global(10), 50000);
  EXPECT_EQ(script_global(11), 33);
  load_globals_from_slot(6, -5, 1000000000);
  EXPECT_EQ(script_global(11), 0);
  EXPECT_EQ(script_global(10), 50000);
  // A slot with no file at all gives zeroes.
  load_globals_from_slot(7, 0, 10);
  EXPECT_EQ(script_global(3), 0);
}

TEST_F(SaveSlots, GlobalsSavedIntoASlotKeepTheRestOfItAndNeverReplaceAnUnreadableFile) {
  // A save without script gets one, rather than the globals being dropped.
  DocPtr doc = save_document();
  SetChildInteger(at(doc.get(), "/state"), "current_map", 4);
  write(slot_path("1.rsav"), doc.get());
  EXPECT_TRUE(save_globals_to_slot(1, 0, 3));
  DocPtr back(LOADDOCUMENT(slot_path("1.rsav"), LOAD_WHOLE_TREE));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ChildInteger(at(back.get(), "/state"), "current_map"), 4);
  EXPECT_TRUE(HasChild(DocumentRoot(back.get()), "script"));
  EXPECT_TRUE(save_slot_used(1, ""));

  // A file that can't be read is reported and left as it was.
  const testkit::Bytes damaged = testkit::bytes_of("RELD\x01\x0d\x00\x00\x00 cut");
  ASSERT_TRUE(testkit::write_file(slot_path("2.rsav"), damaged));
  sink.clear();
  EXPECT_FALSE(save_globals_to_slot(2, 0, 3));
  EXPECT_EQ(testkit::read_file(slot_path("2.rsav")), damaged);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine,
                       "save_globals_to_slot: couldn't read " + slot_path("2.rsav") + "; it is left as it was"));
  EXPECT_EQ(current_save_slot(), -1);
}

std::size_t g_room = 0;

// A disk that takes g_room more bytes of ".tmp" files, then is full.
std::size_t full_after_room(int, const std::string& name, std::size_t count) {
  if (!name.ends_with(".tmp")) return count;
  const std::size_t taken = std::min(count, g_room);
  g_room -= taken;
  return taken;
}

TEST_F(SaveSlots, AFullDiskLeavesTheOldSaveAndTheLastSlotAsTheyWere) {
  for (int id = 0; id < 3000; ++id) set_script_global(id, id * 7 - 5000);
  DocPtr old = save_document();
  SetChildString(at(old.get(), "/state"), "note", "the old save");
  write(slot_path("3.rsav"), old.get());
  const std::string old_sum = sha1(slot_path("3.rsav"));
  ASSERT_FALSE(old_sum.empty());

  for (bool globals : {false, true}) {
    SCOPED_TRACE(globals ? "save_globals_to_slot" : "savegame");
    auto save = [&](int slot) { return globals ? save_globals_to_slot(slot, 0, 3000) : savegame(slot, ""); };
    // The size of what this save writes, into a copy of the slot.
    write(slot_path("8.rsav"), old.get());
    ASSERT_TRUE(save(8));
    const std::size_t size = testkit::read_file(slot_path("8.rsav")).size();
    const std::size_t step = std::max<std::size_t>(1, size / 40);
    for (std::size_t room = 0; room < size; room += step) {
      SCOPED_TRACE(room);
      set_lastsaveslot(2);
      g_room = room;
      set_file_write_fault(full_after_room);
      const bool saved = save(3);
      set_file_write_fault(nullptr);
      EXPECT_FALSE(saved);
      EXPECT_EQ(sha1(slot_path("3.rsav")), old_sum);
      EXPECT_FALSE(testkit::file_exists(slot_path("3.rsav.tmp")));
      EXPECT_EQ(lastsaveslot(), 2);
    }
  }
  g_room = std::size_t{1} << 30;
  set_file_write_fault(full_after_room);
  EXPECT_TRUE(savegame(3, ""));
  set_file_write_fault(nullptr);
  EXPECT_EQ(lastsaveslot(), 4);
}

TEST_F(SaveSlots, TheWorldsSeamsReachTheSlots) {
  install_savegame_hooks();
  EXPECT_EQ(game_loop_hooks().save_folder(), savedir());
  gen()[197] = 0;
  menu_screen_hooks().save_game(1);
  EXPECT_EQ(lastsaveslot(), 2);
  EXPECT_TRUE(menu_screen_hooks().save_slot_used(1));
  EXPECT_EQ(game_loop_hooks().count_used_save_slots(), 1);
  menu_screen_hooks().delete_save_slot(1);
  EXPECT_FALSE(testkit::file_exists(slot_path("1.rsav")));
  EXPECT_EQ(game_loop_hooks().count_used_save_slots(), 0);
  reset_savegame_floor_state();
  EXPECT_EQ(game_loop_hooks().save_folder(), "");
  EXPECT_FALSE(menu_screen_hooks().save_slot_used(1));
}

TEST_F(SaveSlots, EveryCutOfASaveIsRefusedOrReadWithinLimits) {
  DocPtr doc = save_document();
  SetChildInteger(at(doc.get(), "/state"), "current_map", 2);
  for (int i = 0; i < 41; ++i) {
    ReloadNode* slot = AppendChildNode(at(doc.get(), "/party"), "slot");
    SetNodeInteger(slot, i);
    SetChildInteger(slot, "id", i);
    SetChildString(slot, "name", "hero" + std::to_string(i));
  }
  for (int i = 0; i < 300; ++i) {
    ReloadNode* g = AppendChildNode(at(doc.get(), "/script/globals"), "global");
    SetNodeInteger(g, i * 100);
    SetChildInteger(g, "int", i);
  }
  write(slot_path("0.rsav"), doc.get());
  const testkit::Bytes whole = testkit::read_file(slot_path("0.rsav"));
  const std::string path = slot_path("2.rsav");
  auto run = testkit::run_limited_checks([&] {
    for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
      ASSERT_TRUE(testkit::write_file(path, testkit::Bytes(whole.begin(), whole.begin() + long(cut))));
      SaveSlotPreview preview;
      get_save_slot_preview(2, preview);
      save_slot_used(2, "");
      DocPtr quick = saveslot_quick_load_node(2);
      if (quick) {
        saveslot_quick_find_hero(DocumentRoot(quick.get()), 40);
        saveslot_quick_global(DocumentRoot(quick.get()), 29900);
      }
      SavedCodeValues values;
      read_save_for_insert_codes(2, values);
      EXPECT_NE(loadgame(2, ""), "") << cut;
    }
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

// init_save_dir: the folder beside the game, named after the save name.
class SaveFolder : public ::testing::Test, protected SlotsScope {
 protected:
  void TearDown() override { set_OPEN_hook(nullptr, true, false); }
  std::string init(const std::string* name) {
    set_save_name(name);
    init_save_dir();
    return savedir();
  }
};

TEST_F(SaveFolder, TheSaveNameNamesTheFolderAndTheOldFileBesideTheGame) {
  struct Case {
    const char* save_name;  // nullptr: general.reld has none
    const char* used;
  } cases[] = {
      {nullptr, "demo"},   {"", "demo"},         {"Quest", "Quest"}, {"My:Qu*est?", "MyQuest"},
      {"..", "demo"},      {".", "demo"},        {". .", "demo"},    {"x.", "demo"},
      {"x ", "demo"},      {"../../etc", "....etc"}, {"a\\..\\b", "a..b"}, {"tab\tname", "tabname"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save_name ? c.save_name : "(none)");
    sink.clear();
    std::string name = c.save_name ? c.save_name : "";
    const std::string folder = init(c.save_name ? &name : nullptr);
    EXPECT_EQ(folder, games.file(std::string(c.used) + ".saves"));
    EXPECT_TRUE(is_directory(folder));
    EXPECT_EQ(old_save_file(), games.file(std::string(c.used) + ".sav"));
    EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "savedir: " + folder));
  }
}

TEST_F(SaveFolder, AnExistingFolderIsFoundInAnyCase) {
  ASSERT_EQ(makedir(games.file("DEMO.SAVES")), 0);
  EXPECT_EQ(init(nullptr), games.file("DEMO.SAVES"));
  EXPECT_FALSE(is_directory(games.file("demo.saves")));
}

std::string g_read_only;

FilterVerdict deny_writes_below(const std::string& name, bool writing, bool) {
  return writing && name.rfind(g_read_only + "/", 0) == 0 ? DENY : DONT_HOOK;
}

TEST_F(SaveFolder, AGameInAReadOnlyFolderKeepsItsSavesInTheSettingsFolder) {
  g_read_only = games.path();
  set_OPEN_hook(deny_writes_below, true, false);
  EXPECT_EQ(init(nullptr), settings.file("demo/saves"));
  EXPECT_TRUE(is_directory(settings.file("demo/saves")));
  // The old file stays beside the game.
  EXPECT_EQ(old_save_file(), games.file("demo.sav"));
  // The folder named like the save name is found in any case.
  ASSERT_EQ(makedir(settings.file("QUEST")), 0);
  const std::string quest = "quest";
  EXPECT_EQ(init(&quest), settings.file("QUEST/saves"));
  // A save name that climbs never leaves the settings folder, nor does a
  // folder of the save name that links out of it.
  const std::string up = "..";
  EXPECT_EQ(init(&up), settings.file("demo/saves"));
  testkit::TempDir elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), settings.file("away"));
  const std::string away = "away";
  EXPECT_EQ(init(&away), settings.file("saves"));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

TEST_F(SaveFolder, AFolderOfTheSaveNameThatLeadsOutOfTheGamesFolderIsNotUsed) {
  testkit::TempDir elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), games.file("demo.saves"));
  EXPECT_EQ(init(nullptr), settings.file("demo/saves"));
  ASSERT_TRUE(savegame(0, ""));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  // A link that stays inside is the game's own business.
  std::filesystem::remove(games.file("demo.saves"));
  ASSERT_EQ(makedir(games.file("kept")), 0);
  std::filesystem::create_directory_symlink(games.file("kept"), games.file("demo.saves"));
  EXPECT_EQ(init(nullptr), games.file("demo.saves"));
}

}  // namespace
