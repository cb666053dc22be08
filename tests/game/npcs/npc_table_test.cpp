// The world's half of the NPC table: freeing an instance (its walkabout,
// zone list and pathing with it) directly and through the NPC loaders'
// hook, finding an instance by reference or by id and copy, the script
// engine's walking and pathing questions, and the floor's reset.
#include "game/npcs/npc_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/npcs/npc_test_util.h"
#include "script/run_hooks.h"

namespace {

using npctest::NpcScope;

// GoogleTest builds a new fixture for each test, so scope is constructed before a test's body and
// destroyed after it. The tests pair the two helpers: give_runtime dirties an instance's runtime,
// and expect_empty proves that a free cleared it.
struct Table : ::testing::Test {
  NpcScope scope;
  static NpcRuntime& runtime(std::int32_t i) { return npc_runtime()[std::size_t(i)]; }
  // Each field gets a value other than its cleared one, so a free that forgets a single field
  // fails in expect_empty.
  static void give_runtime(std::int32_t i) {
    NpcRuntime& r = runtime(i);
    r.zones = {3, 4};
    r.stillticks = 7;
    r.pathing = kNpcPathToTile;
    r.cooldown = 5;
    r.target_x = 9;
    r.target_y = 8;
    r.target_npc = 2;
    r.stop_when_reached = true;
    r.stop_after_stillticks = 30;
    r.bumped = true;
  }
  // Emptied means zero throughout, targets included, unlike a cancelled path, whose target tile
  // becomes (-1, -1).
  static void expect_empty(std::int32_t i) {
    const NpcRuntime& r = runtime(i);
    // Capacity is checked as well as size because clear() alone would keep the vector's storage;
    // the free has to release it.
    EXPECT_TRUE(r.zones.empty() && r.zones.capacity() == 0) << i;
    EXPECT_EQ(std::vector<std::int32_t>({r.stillticks, r.pathing, r.cooldown, r.target_x, r.target_y, r.target_npc,
                                         r.stop_after_stillticks}),
              std::vector<std::int32_t>(7, 0))
        << i;
    EXPECT_FALSE(r.stop_when_reached || r.bumped) << i;
    EXPECT_EQ(npc_walkabouts()[std::size_t(i)], nullptr) << i;
    const NPCInstance& npc = npc_instances()[std::size_t(i)];
    EXPECT_EQ(std::vector<std::int32_t>({npc.x, npc.y, npc.z, npc.id, npc.pool, npc.xgo, npc.ygo, npc.d, npc.fr}),
              std::vector<std::int32_t>(9, 0))
        << i;
  }
};

TEST_F(Table, FreeingAnInstanceTakesItsWalkaboutZonesAndPathing) {
  // Two instances are set up alike so that freeing 3 can be shown to leave 4's walkabout, pathing
  // and slice in place.
  for (std::int32_t i : {3, 4}) {
    NpcScope::put(i, 1, {i, 2}).xgo = 5;
    ASSERT_NE(create_npc_walkabout(i), nullptr);
    give_runtime(i);
  }
  free_npc_instance(3);
  expect_empty(3);
  EXPECT_NE(npc_walkabouts()[4], nullptr);
  EXPECT_EQ(runtime(4).pathing, kNpcPathToTile);
  EXPECT_EQ(game_slices().NPCLayer->NumChildren, 1);

  // The loaders free by reference: one of the table goes whole, any other
  // instance is only emptied.
  npc_hooks().free_npc_instance(npc_instances()[4]);
  expect_empty(4);
  EXPECT_EQ(game_slices().NPCLayer->NumChildren, 0);
  NpcScope::put(5, 1, {5, 2});
  create_npc_walkabout(5);
  // This one lives on the stack. Its fields are cleared, but no slot of the table may be touched,
  // which instance 5's surviving walkabout shows.
  NPCInstance loose;
  loose.id = 4;
  npc_hooks().free_npc_instance(loose);
  EXPECT_EQ(loose.id, 0);
  EXPECT_NE(npc_walkabouts()[5], nullptr);

  free_npc_instances();
  expect_empty(5);
  // Indexes just outside the table's 0 to 299 must be ignored, not used to reach into the arrays.
  free_npc_instance(-1);
  free_npc_instance(300);
}

TEST_F(Table, ALoadedInstanceTableFreesTheOldOnes) {
  NpcScope::put(7, 1, {1, 1});
  create_npc_walkabout(7);
  give_runtime(7);
  // The saved table is empty, so whatever slot 7 still held after the load would be a leftover of
  // the old instance. Its walkabout and runtime aren't part of NPCInstance, so overwriting the
  // instances alone would leave both behind.
  NPCInstances loaded(kMapNPCInstances);
  save_npc_locations(scope.file("npcl.tmp"), loaded);
  load_npc_locations(scope.file("npcl.tmp"), npc_instances());
  expect_empty(7);
  EXPECT_EQ(game_slices().NPCLayer->NumChildren, 0);
}

TEST_F(Table, TheFloorsResetGivesTheLoaderItsDefaultBack) {
  give_runtime(2);
  reset_game_floor_state();
  EXPECT_EQ(runtime(2).pathing, kNpcPathNone);
  EXPECT_TRUE(runtime(2).zones.empty());
  NpcScope::put(8, 1, {1, 1});
  npc_walkabouts()[8] = nullptr;
  // The default hook still empties the instance it is given.
  npc_hooks().free_npc_instance(npc_instances()[8]);
  EXPECT_EQ(npc_instances()[8].id, 0);
  // Reference -9 is slot 8. The table's own answer for an emptied slot is 0, so -1 shows that the
  // script hook is back to its default too.
  EXPECT_EQ(script_run_hooks().npc_walking(-9), -1);
}

TEST_F(Table, FindNpcInstance) {
  npc_pools()[1] = NPCDefinitionPool(3);
  NpcScope::put(0, 2, {0, 0});
  NpcScope::put(4, 2, {0, 0});
  NpcScope::put(5, 2, {0, 0}).id = -3;  // disabled: not counted
  NpcScope::put(6, 2, {0, 0}).pool = 1;
  NpcScope::put(9, 2, {0, 0});
  struct Row {
    std::int32_t ref_or_id, copy, pool, index;
  };
  // A negative number is a reference to slot -n - 1, so -5 gives 4, and copy and pool are then
  // ignored: -7 finds 6 with copy 3. It need not be in use, as -300 gives the empty slot 299. An
  // id counts live instances of its pool in slot order: copy 2 of id 2 is 9, because 5 is disabled
  // and 6 is in pool 1. The lowest 32-bit value has no positive counterpart, so it must not be
  // negated carelessly.
  const Row rows[] = {
      {-1, 0, 0, 0},   {-5, 0, 0, 4},   {-300, 0, 0, 299}, {-301, 0, 0, -1}, {-2147483647 - 1, 0, 0, -1},
      {-7, 3, 1, 6},   {2, 0, 0, 0},    {2, 1, 0, 4},      {2, 2, 0, 9},     {2, 3, 0, -1},
      {2, 0, 1, 6},    {2, 1, 1, -1},   {1, 0, 0, -1},     {9, 0, 0, -1},    {10, 0, 0, -1},
      {3, 0, 1, -1},   {2, 0, 2, -1},   {2, 0, -1, -1},    {2, -1, 0, -1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(find_npc_instance(r.ref_or_id, r.copy, r.pool), r.index)
        << r.ref_or_id << " copy " << r.copy << " pool " << r.pool;
}

TEST_F(Table, TheScriptsWalkingAndPathingQuestions) {
  const ScriptRunHooks& h = script_run_hooks();
  NpcScope::put(3, 1, {1, 1});
  // npc_walking has three answers: -1 when no such instance is found, 0 when it stands and 1 when
  // it moves.
  EXPECT_FALSE(h.any_npc_walking());
  EXPECT_FALSE(h.any_npc_pathing());
  EXPECT_EQ(h.npc_walking(-4), 0);
  EXPECT_EQ(h.npc_walking(1), 0);  // definition 1's first copy
  EXPECT_EQ(h.npc_walking(2), -1);
  EXPECT_EQ(h.npc_walking(-301), -1);

  npc_instances()[3].ygo = -4;
  EXPECT_TRUE(h.any_npc_walking());
  EXPECT_EQ(h.npc_walking(-4), 1);
  npc_instances()[3].ygo = 0;
  // Pathing without a step under way counts as walking when one NPC is asked about, but
  // any_npc_walking looks only at steps.
  runtime(3).pathing = kNpcPathToNpc;
  EXPECT_FALSE(h.any_npc_walking());
  EXPECT_TRUE(h.any_npc_pathing());
  EXPECT_EQ(h.npc_walking(-4), 1);

  // A disabled instance neither walks nor paths for a wait.
  npc_instances()[3].xgo = 20;
  npc_instances()[3].id = -2;
  EXPECT_FALSE(h.any_npc_walking());
  EXPECT_FALSE(h.any_npc_pathing());
  // Asked by its reference it still exists, and stands.
  EXPECT_EQ(h.npc_walking(-4), 0);
  npc_instances()[3].id = 0;
  EXPECT_EQ(h.npc_walking(-4), 0);
}

TEST_F(Table, DefinitionsAndCancelledPathing) {
  NpcScope::put(1, 4, {0, 0});
  EXPECT_EQ(npc_definition_of(1), &npc_pools()[0][4]);
  // A disabled instance keeps its definition: the id is the definition plus 1, negated while
  // disabled, so 5 and -5 both give definition 4.
  npc_instances()[1].id = -5;
  EXPECT_EQ(npc_definition_of(1), &npc_pools()[0][4]);
  // Zero marks an unused slot, and 11 or -11 would mean definition 10, past the end of the pool.
  for (std::int32_t id : {0, 11, -11}) {
    npc_instances()[1].id = id;
    EXPECT_EQ(npc_definition_of(1), nullptr) << id;
  }
  npc_instances()[1].id = 1;
  npc_instances()[1].pool = 2;
  EXPECT_EQ(npc_definition_of(1), nullptr);
  EXPECT_EQ(npc_definition_of(-1), nullptr);
  EXPECT_EQ(npc_definition_of(300), nullptr);

  give_runtime(1);
  // Cancelling drops the path's own fields only; the still ticks and the zone list belong to the
  // instance and survive.
  cancel_npc_pathing(1);
  const NpcRuntime& r = runtime(1);
  EXPECT_EQ(std::vector<std::int32_t>({r.pathing, r.target_x, r.target_y, r.target_npc, r.stop_after_stillticks,
                                       r.cooldown}),
            std::vector<std::int32_t>({0, -1, -1, 0, 0, 0}));
  EXPECT_FALSE(r.stop_when_reached);
  EXPECT_EQ(r.stillticks, 7);
  EXPECT_EQ(r.zones.size(), 2u);
  cancel_npc_pathing(300);
}

TEST_F(Table, ACommandsNpcMustNameALiveInstanceOrAnExistingDefinition) {
  scope.put(0, 4, XYPair{1, 1});
  scope.put(2, 4, XYPair{2, 2});
  scope.put(3, 9, XYPair{3, 3}).id = -10;  // hidden by a tag
  npc_instances()[1] = NPCInstance{};
  npc_instances()[5].id = 40;  // a definition the pool lacks
  // level is the error level the caller asks for, and the report must carry it; level 0 fails
  // without a report. A slot outside the table gets the shorter message, since nothing there could
  // have been deleted.
  struct Case {
    int reference, level, pool, want;
    const char* message;
  } cases[] = {
      {-1, 5, 0, 0, nullptr},
      {-4, 5, 0, 3, nullptr},
      {4, 5, 0, 0, nullptr},
      {-2, 5, 0, -1, "invalid NPC reference -2 (maybe the NPC was deleted?)"},
      {-301, 3, 0, -1, "invalid NPC reference -301"},
      {-2147483647 - 1, 5, 0, -1, "invalid NPC reference -2147483648"},
      {7, 5, 0, -1, "invalid npc reference; no NPCs of ID 7 from pool 0 exist"},
      {4, 2, 1, -1, "invalid npc reference; no NPCs of ID 4 from pool 1 exist"},
      {2147483647, 5, 0, -1, "invalid npc reference; no NPCs of ID 2147483647 from pool 0 exist"},
      {7, 0, 0, -1, nullptr},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so the count of 1 below can't include an earlier row's report.
    scope.sink.clear();
    EXPECT_EQ(get_valid_npc(c.reference, c.level, c.pool), c.want) << c.reference;
    if (c.message) {
      EXPECT_EQ(scope.reported(c.level, std::string("(no command): ") + c.message), 1) << c.reference;
    } else {
      EXPECT_EQ(scope.scripterr_count(), 0) << c.reference;
    }
  }
}

TEST_F(Table, ACommandsNpcWithAPoolNamesItsDefinition) {
  scope.put(0, 4, XYPair{1, 1}).id = -5;
  npc_instances()[1].id = 40;
  npc_instances()[1].pool = 0;
  npc_pools()[1] = NPCDefinitionPool(3);
  // Pool -1 means that none was given: a reference is then allowed, and a plain id is looked up in
  // pool 0. Any pool given with a reference is refused, even 0. Pool 1 holds 3 definitions, so id
  // 2 passes and 3 fails.
  struct Case {
    int reference, pool;
    bool good;
    int id, out_pool;
    const char* message;
  } cases[] = {
      {-1, -1, true, 4, 0, nullptr},
      {4, -1, true, 4, 0, nullptr},
      {2, 1, true, 2, 1, nullptr},
      {-1, 0, false, 0, 0, "npc pool argument is only allowed when using an NPC ID, but an NPC reference was used"},
      {-2, -1, false, 0, 0,
       "NPC reference -2 is for a disabled NPC with invalid ID 40 (the map must be incompletely loaded)"},
      {-3, -1, false, 0, 0, "invalid NPC reference -3 (maybe the NPC was deleted?)"},
      {3, 1, false, 0, 0, "invalid NPC ID 3"},
      {10, 0, false, 0, 0, "invalid NPC ID 10"},
      {0, 2, false, 0, 0, "invalid NPC pool 2"},
      {0, -2, false, 0, 0, "invalid NPC pool -2"},
  };
  for (const Case& c : cases) {
    scope.sink.clear();
    // Neither output may be -7 by chance, so finding id still -7 after a failure shows it was not
    // written.
    std::int32_t id = -7, pool = -7;
    EXPECT_EQ(get_valid_npc_with_pool(c.reference, c.pool, id, pool), c.good) << c.reference << " pool " << c.pool;
    if (c.good) {
      EXPECT_EQ(id, c.id) << c.reference;
      EXPECT_EQ(pool, c.out_pool) << c.reference;
      EXPECT_EQ(scope.scripterr_count(), 0) << c.reference;
    } else {
      EXPECT_EQ(id, -7) << c.reference;
      EXPECT_EQ(scope.reported(5, std::string("(no command): ") + c.message), 1) << c.reference << "\n"
                                                                               << scripttest::all_texts(scope.sink);
    }
  }
}

}  // namespace
