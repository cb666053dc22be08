// The save slot commands, run by assembled scripts against a save folder
// beside a game: scripts count slots from 1, the files from 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/world_commands_fixture.h"
#include "core/fileio.h"
#include "game/game_state.h"
#include "game/program_paths.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"
#include "savegame/save_slots.h"
#include "savegame/savegame_floor.h"
#include "script/script_state.h"
#include "script/interpreter.h"
#include "storage/reload.h"

namespace {

using commandstest::WorldCommands;

struct SaveCommands : WorldCommands {
  SaveCommands() {
    install_script_hooks();
    reset_savegame_floor_state();
    program_paths().game_path = games.file("demo.rpg");
    program_paths().settings_dir = settings.path();
    init_save_dir();
    EXPECT_EQ(savedir(), games.file("demo.saves"));
  }
  ~SaveCommands() override { reset_savegame_floor_state(); }
  std::string slot_file(int stored) const { return savedir() + "/" + std::to_string(stored) + ".rsav"; }
  bool has(int stored) const { return testkit::file_exists(slot_file(stored)); }
  // A save of the game as it stands, in the stored slot.
  void save(int stored) const { ASSERT_TRUE(savegame(stored, "")); }

  testkit::TempDir games, settings;
};

// Every slot command checks the slot before touching a file; the last save
// slot alone also takes 0, for none.
TEST_F(SaveCommands, SlotsOutsideOneToAThousandAreReportedAndChangeNothing) {
  save(0);
  set_lastsaveslot(5);
  struct Case {
    const char* call;
    int bad_slot;
  } cases[] = {
      {"cmd(166, 0)", 0},       {"cmd(166, 1001)", 1001},  {"cmd(171, 0)", 0},         {"cmd(171, -1)", -1},
      {"cmd(172, 0, 5)", 0},    {"cmd(173, 1001, 0, 9)", 1001}, {"cmd(175, 0)", 0},     {"cmd(175, 1001)", 1001},
      {"cmd(174, 0)", 0},       {"cmd(674, -1)", -1},       {"cmd(674, 1001)", 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    world.sink.clear();
    EXPECT_EQ(run({c.call}), (std::vector<int>{0}));
    EXPECT_EQ(world.reported(5, "invalid save slot " + std::to_string(c.bad_slot)), 1)
        << scripttest::all_texts(world.sink);
    EXPECT_EQ(world.scripterr_count(), 1);
  }
  EXPECT_TRUE(has(0));
  EXPECT_FALSE(has(1000));
  EXPECT_FALSE(has(-1));
  EXPECT_EQ(lastsaveslot(), 5);
  EXPECT_EQ(play_state().load_request.slot, 0);
}

// Slot 3 is 2.rsav; saving answers 1 and moves the last save slot, a save
// that failed answers 0 and leaves it, and a deleted slot reads as unused.
TEST_F(SaveCommands, SavingUsingAndDeletingASlot) {
  EXPECT_EQ(run({"cmd(167)", "cmd(171, 3)", "cmd(166, 3)", "cmd(171, 3)", "cmd(171, 4)", "cmd(167)"}),
            (std::vector<int>{0, 0, 1, 1, 0, 3}));
  EXPECT_TRUE(has(2));
  EXPECT_FALSE(has(3));

  set_file_write_fault([](int, const std::string& name, std::size_t count) {
    return name.ends_with(".tmp") ? std::size_t{0} : count;
  });
  EXPECT_EQ(run({"cmd(166, 7)"}), (std::vector<int>{0}));
  set_file_write_fault(nullptr);
  EXPECT_FALSE(has(6));
  EXPECT_EQ(lastsaveslot(), 3);

  EXPECT_EQ(run({"cmd(171, 3)", "cmd(175, 3)", "cmd(171, 3)", "cmd(175, 9)"}), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_FALSE(has(2));
  EXPECT_EQ(world.scripterr_count(), 0) << scripttest::all_texts(world.sink);
}

TEST_F(SaveCommands, SetlastsaveslotTakesZeroOrACheckedSlot) {
  struct Case {
    int slot, after;
  } cases[] = {{7, 7}, {0, 0}, {1000, 1000}, {1, 1}, {1001, 1}, {-3, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(run({"cmd(674, " + std::to_string(c.slot) + ")", "cmd(167)"}), (std::vector<int>{0, c.after}))
        << c.slot;
  }
}

// Globals 100-102 exported into slot 2 (1.rsav, a globals-only file: no
// used slot), then read back whole, in a range, or one alone.
TEST_F(SaveCommands, GlobalsGoOutToASlotAndComeBack) {
  for (int id : {100, 101, 102, 103}) set_script_global(id, id * 10);
  set_script_global(50000, -7);
  run({"cmd(173, 2, 100, 102)"});
  ASSERT_TRUE(has(1));
  EXPECT_EQ(run({"cmd(171, 2)"}), (std::vector<int>{0}));
  for (int id : {100, 101, 102, 103}) set_script_global(id, 1);

  // One global: the saved value is the answer, the game's is kept.
  EXPECT_EQ(run({"cmd(172, 2, 101)", "cmd(172, 2, 103)"}), (std::vector<int>{1010, 0}));
  EXPECT_EQ(script_global(101), 1);
  EXPECT_EQ(script_global(103), 1);

  // A range: read into the game, globals the file lacks become 0.
  EXPECT_EQ(run({"cmd(172, 2, 101, 103)"}), (std::vector<int>{0}));
  EXPECT_EQ(script_global(100), 1);
  EXPECT_EQ(script_global(101), 1010);
  EXPECT_EQ(script_global(102), 1020);
  EXPECT_EQ(script_global(103), 0);

  // No range: every global.
  run({"cmd(172, 2)"});
  EXPECT_EQ(script_global(100), 1000);
  EXPECT_EQ(script_global(50000), 0);
  EXPECT_EQ(world.scripterr_count(), 0) << scripttest::all_texts(world.sink);
}

// Ranges that are not 0 <= first <= last <= 50000 do nothing: no file is
// written and no global read.
TEST_F(SaveCommands, GlobalRangesOutsideTheGlobalsDoNothing) {
  for (const char* call : {"cmd(173, 2, 5, 4)", "cmd(173, 2, -1, 4)", "cmd(173, 2, 0, 50001)", "cmd(173, 2, 50001, 50001)"}) {
    run({call});
    EXPECT_FALSE(has(1)) << call;
  }
  run({"cmd(173, 2, 50000, 50000)"});
  EXPECT_TRUE(has(1));
  set_script_global(50000, 4);
  set_script_global(7, 4);
  for (const char* call : {"cmd(172, 2, 50001)", "cmd(172, 2, -2, 50000)", "cmd(172, 2, 7, 50001)", "cmd(172, 2, 7, 6)",
                           "cmd(172, 2, 50001, 50001)"}) {
    EXPECT_EQ(run({call}), (std::vector<int>{0})) << call;
    EXPECT_EQ(script_global(50000), 4) << call;
    EXPECT_EQ(script_global(7), 4) << call;
  }
  EXPECT_EQ(world.scripterr_count(), 0) << scripttest::all_texts(world.sink);
}

// A used slot raises the load request with the script's other arguments
// for the load script, and the script waits for the load; a slot without
// a save, or with only globals, lets the script go on.
TEST_F(SaveCommands, LoadfromslotAsksForAUsedSlotAndWaits) {
  set_script_global(5, 1);
  save(3);
  ASSERT_TRUE(save_globals_to_slot(5, 0, 10));
  for (const char* call : {"cmd(174, 5)", "cmd(174, 6)", "cmd(174, 6, 1, 2)"}) {
    run({call});
    EXPECT_EQ(play_state().load_request.slot, 0) << call;
    EXPECT_TRUE(play_state().load_game_args.empty()) << call;
  }
  run({"cmd(174)"});
  EXPECT_EQ(world.reported(5, "load from slot: Expected save slot as argument"), 1)
      << scripttest::all_texts(world.sink);

  play_state().load_game_args = {9};
  run({"cmd(174, 4, 7, -8, 9)"}, false);
  EXPECT_EQ(play_state().load_request.slot, 4);
  EXPECT_EQ(play_state().load_request.kind, "");
  EXPECT_EQ(play_state().load_game_args, (std::vector<std::int32_t>{7, -8, 9}));
  world.run();
  EXPECT_EQ(script_global(1), 0);

  play_state().load_request = LoadRequest{};
  run({"cmd(174, 4)"}, false);
  EXPECT_EQ(play_state().load_request.slot, 4);
  EXPECT_TRUE(play_state().load_game_args.empty());
  EXPECT_EQ(world.scripterr_count(), 1);
}

}  // namespace
