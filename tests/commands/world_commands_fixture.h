// The fixture of the world's command tests: the commands registered on
// the world's fixture, and assembled scripts run through the engine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/command_floor.h"
#include "core/bitarray.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/world_seams.h"
#include "game/world_test_util.h"
#include "script/engine_hooks.h"
#include "script/interpreter.h"
#include "script/script_state.h"

namespace commandstest {

inline int g_refreshes = 0;

struct WorldCommands : ::testing::Test {
  WorldCommands() {
    register_world_commands();
    g_refreshes = 0;
    count_refreshes();
  }
  // The script engine's and the game's hooks as the start-up installs
  // them, with the NPCs' visibility refresh still counted.
  static void install_world_hooks() {
    install_script_hooks();
    install_game_hooks();
    count_refreshes();
  }
  // Errors of level 6 and above are then recorded, not shown in the dialog.
  static void no_error_dialog() {
    ScriptEngineHooks e = script_engine_hooks();
    e.script_error_dialog = nullptr;
    set_script_engine_hooks(e);
  }
  static void count_refreshes() {
    WorldSeams s = world_seams();
    s.refresh_npc_visibility = [] { ++g_refreshes; };
    set_world_seams(s);
  }
  ~WorldCommands() override { reset_commands_floor_state(); }
  // One script: global i gets the value of calls[i]; the last global is
  // set after them, so a command that stopped the script shows: finishes
  // says whether the script is to get that far.
  std::vector<int> run(const std::vector<std::string>& calls, bool finishes = true) {
    // A new script id each time: the engine keeps a loaded script.
    const std::string id = std::to_string(++script_id);
    std::string code = prelude + "script " + id + "\ncode do(";
    for (std::size_t i = 0; i < calls.size(); ++i) {
      set_script_global(int(i), -99);
      code += "setvar(gref(" + std::to_string(i) + "), " + calls[i] + "), ";
    }
    const int done = int(calls.size());
    set_script_global(done, 0);
    code += "setvar(gref(" + std::to_string(done) + "), 1))\n";
    world.scripts(code);
    world.trigger(script_id);
    world.run();
    EXPECT_EQ(script_global(done), finishes ? 1 : 0);
    std::vector<int> values;
    for (int i = 0; i < done; ++i) values.push_back(script_global(i));
    return values;
  }
  // The one script error a row expects, level 0 for none.
  void expect_one_error(int level, const char* message) const {
    if (level > 0) {
      EXPECT_EQ(world.reported(level, message), 1) << scripttest::all_texts(world.sink);
      EXPECT_EQ(world.scripterr_count(), 1) << scripttest::all_texts(world.sink);
    } else {
      EXPECT_EQ(world.scripterr_count(), 0) << scripttest::all_texts(world.sink);
    }
  }
  bool tag(int bit) const { return readbit(tags(), 0, bit) != 0; }
  bool once(int bit) const { return readbit(onetime(), 0, bit) != 0; }
  worldtest::WorldScope world;
  int script_id = 0;
  // Assembler lines put before every script (command names for
  // commands.bin).
  std::string prelude;
};

// One row of a table of command runs on a fixture: the calls run as one
// script (global i gets the value of calls[i]), the values they leave,
// whether the script gets past them, the one script error expected (level
// 0: none) and what else the row leaves, checked after the run.
template <class Fixture>
struct ScriptRow {
  const char* name;
  void (*setup)(Fixture&);
  std::vector<std::string> calls;
  std::vector<int> values;
  bool finishes;
  int level;
  const char* message;
  void (*check)(Fixture&);
};

// A failing row is shown by its name.
template <class Fixture>
void PrintTo(const ScriptRow<Fixture>& row, std::ostream* os) {
  *os << row.name;
}

// A row's setup or check that does nothing, for a fixture of any table.
inline constexpr auto none = [](auto&) {};

// A table of ScriptRows on Fixture, each row a test named by its name.
template <class Fixture>
struct ScriptTable : Fixture, ::testing::WithParamInterface<ScriptRow<Fixture>> {
  // The row's setup, then the table's own step (before_calls), the calls,
  // the error and the row's check.
  void run_row(const ScriptRow<Fixture>& row, const std::function<void()>& before_calls = nullptr) {
    row.setup(*this);
    if (before_calls) before_calls();
    EXPECT_EQ(this->run(row.calls, row.finishes), row.values);
    this->expect_one_error(row.level, row.message);
    row.check(*this);
  }
};

// The test name of a row: its own name.
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& p) const {
    return p.param.name;
  }
};

}  // namespace commandstest
