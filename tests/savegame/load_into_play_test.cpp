// Loading a save into the running game: the load script's arguments (the
// slot, -1 for the quick-save, the extra arguments once), the map entered
// as after a load with the saved NPCs, and a ride whose NPC the map has
// since lost or hides, which ends on foot.
#include "savegame/load_into_play.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/npcs.h"
#include "gamedata/session.h"
#include "kit/fixtures.h"
#include "savegame/save_slots_fixture.h"
#include "script/fibres.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"

namespace {

using slotstest::SlotsScope;

constexpr std::int32_t kLoadScript = 12;
constexpr std::int32_t kRiddenNpc = 3;

// What the map's entry does to the ridden NPC's instance.
enum class MapNpc { kept, gone, disabled };

struct Entered {
  std::int32_t calls = 0;
  bool after_battle = true, loading = false;
  bool same_map = false;  // the entry told it follows a load: a ride is kept
  std::int32_t npc_id_seen = 0;  // the ridden instance's id as the entry found it
  MapNpc npc = MapNpc::kept;
};
Entered g_entered;
Slice* g_root = nullptr;

void record_enter_map(bool after_battle, bool loading) {
  ++g_entered.calls;
  g_entered.after_battle = after_battle;
  g_entered.loading = loading;
  g_entered.same_map = same_map();
  NPCInstance& npc = npc_instances()[kRiddenNpc];
  g_entered.npc_id_seen = npc.id;
  if (g_entered.npc == MapNpc::gone) npc.id = 0;
  if (g_entered.npc == MapNpc::disabled) npc.id = -npc.id;
  // The entry gives the saved instances their walkabouts again.
  Slice*& walkabout = npc_walkabouts()[kRiddenNpc];
  if (!walkabout) walkabout = create_walkabout_container(g_root);
}

class LoadIntoPlay : public ::testing::Test, protected SlotsScope {
 protected:
  void SetUp() override {
    set_save_name(nullptr);
    init_save_dir();
    install_savegame_hooks();
    GameLoopHooks h = game_loop_hooks();
    h.enter_map = record_enter_map;
    set_game_loop_hooks(h);
    g_entered = Entered{};
    npc_instances().assign(kMapNPCInstances, NPCInstance{});
    g_root = NewSliceByType(slContainer, nullptr, 0);
    sink.clear();
  }
  void TearDown() override {
    for (Slice*& sl : npc_walkabouts()) sl = nullptr;
    DeleteSlice(g_root);
    g_root = nullptr;
  }
  // Saves slot (prefix) with the game's load script word set to script.
  void save(std::int32_t slot, const std::string& prefix, std::int32_t script) {
    gen()[57] = script;
    ASSERT_TRUE(savegame(slot, prefix));
    gen()[57] = 0;
  }
  // Two vehicle records: "Boat" and "Ship".
  void write_vehicles() {
    testkit::Bytes all;
    for (const std::string name : {"Boat", "Ship"}) {
      testkit::Bytes r(80, 0);
      r[0] = std::uint8_t(name.size());
      for (std::size_t i = 0; i < name.size(); ++i) r[1 + i] = std::uint8_t(name[i]);
      all.insert(all.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(testkit::write_file(game_lump("veh"), all));
    gen()[55] = 1;
  }
};

TEST_F(LoadIntoPlay, TheLoadScriptGetsTheSlotAndTheExtraArgumentsOnce) {
  save(3, "", kLoadScript);
  save(0, "quick", kLoadScript);
  save(5, "", 0);
  struct Case {
    const char* what;
    std::int32_t slot;
    const char* prefix;
    std::vector<std::int32_t> extra;
    bool queued;
    std::vector<std::int32_t> arguments;
    std::vector<std::int32_t> extra_after;
  } cases[] = {
      {"slot 3", 3, "", {}, true, {3}, {}},
      {"quick-save", 0, "quick", {}, true, {-1}, {}},
      {"three extra", 3, "", {7, 8, 9}, true, {3, 7, 8, 9}, {}},
      {"quick with extra", 0, "quick", {-5}, true, {-1, -5}, {}},
      {"no load script", 5, "", {7, 8, 9}, false, {}, {7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_trigger_queue();
    play_state().load_game_args = c.extra;
    load_game_slot(c.slot, c.prefix);
    ASSERT_EQ(queued_fibre_count(), c.queued ? 1 : 0);
    EXPECT_EQ(play_state().load_game_args, c.extra_after);
    if (!c.queued) continue;
    const ScriptFibre& f = queued_fibre(0);
    EXPECT_EQ(f.id, kLoadScript);
    EXPECT_EQ(f.trigger_type, "loadgame");
    EXPECT_EQ(f.priority, 0);
    EXPECT_TRUE(f.double_trigger_check);
    ASSERT_EQ(f.argument_count, std::int32_t(c.arguments.size()));
    for (std::size_t i = 0; i < c.arguments.size(); ++i) EXPECT_EQ(f.arguments[i], c.arguments[i]) << i;
  }
  // The extra arguments went with the load that took them: the next one
  // passes only the slot.
  clear_trigger_queue();
  play_state().load_game_args = {4, 4, 4};
  load_game_slot(3, "");
  clear_trigger_queue();
  load_game_slot(3, "");
  ASSERT_EQ(queued_fibre_count(), 1);
  EXPECT_EQ(queued_fibre(0).argument_count, 1);
}

TEST_F(LoadIntoPlay, TheSavedMapIsEnteredAsALoadWithTheSavedNpcs) {
  npc_instances()[kRiddenNpc].id = 2;
  npc_instances()[kRiddenNpc].x = 140;
  save(2, "", 0);
  npc_instances()[kRiddenNpc] = NPCInstance{};
  load_game_slot(2, "");
  EXPECT_EQ(g_entered.calls, 1);
  EXPECT_FALSE(g_entered.after_battle);
  EXPECT_TRUE(g_entered.loading);
  EXPECT_TRUE(g_entered.same_map);
  EXPECT_EQ(g_entered.npc_id_seen, 2);
  EXPECT_EQ(lastsaveslot(), 3);
  // A slot with no save is reported and the map is entered all the same.
  load_game_slot(9, "");
  EXPECT_EQ(g_entered.calls, 2);
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorScreen, "Couldn't load save slot 9: Save slot empty"));
}

TEST_F(LoadIntoPlay, ARideWhoseNpcIsGoneOrHiddenEndsOnFoot) {
  write_vehicles();
  // NPC definition 0 carries vehicle 1 ("Ship"); the save names vehicle 0.
  npc_pools()[0] = NPCDefinitionPool(1);
  SetNPCD(npc_pools()[0][0], npcdVehicle, 2);
  struct Case {
    MapNpc npc;
    const char* line;  // "" none
    bool dismounting;
  } cases[] = {
      {MapNpc::kept, "", false},
      {MapNpc::gone, "Vehicle NPC ref -4 in save state does not exist in game anymore", true},
      {MapNpc::disabled, "Vehicle NPC ref -4 in save state is now disabled by tags", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    npc_instances().assign(kMapNPCInstances, NPCInstance{});
    npc_instances()[kRiddenNpc].id = 1;
    VehicleState& v = vehicle_state();
    v = VehicleState{};
    v.active = true;
    v.id = 0;
    v.npc = kRiddenNpc;
    save(4, "", 0);
    vehicle_state() = VehicleState{};
    sink.clear();
    g_entered.npc = c.npc;
    load_game_slot(4, "");
    const VehicleState& after = vehicle_state();
    EXPECT_TRUE(after.active);
    // The elevation is 0: getting off starts at once, without a landing.
    EXPECT_EQ(after.init_dismount, c.dismounting);
    EXPECT_FALSE(after.falling);
    EXPECT_EQ(hero_motion()[0].xgo, 0);
    EXPECT_EQ(hero_motion()[0].ygo, 0);
    if (*c.line) {
      EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, c.line));
      EXPECT_EQ(after.name, "Boat");
    } else {
      // The definition comes from the NPC that is ridden, and so does the
      // shadow under it.
      EXPECT_EQ(after.id, 1);
      EXPECT_EQ(after.name, "Ship");
      EXPECT_NE(LookupSlice(lookup::walkabout_shadow, npc_walkabouts()[kRiddenNpc]), nullptr);
    }
  }
}

}  // namespace
