/*
 * Checks the lookups over the hero party, the check of a slot number given to a command, and the
 * hook that cancels a walking path. The tests write hero ids straight into the shared party array,
 * where a negative id marks an empty slot, then compare the answers and the messages left in the
 * sink. Slots 0 to 3 are the active party and 4 to 40 the reserve, and several answers depend on
 * that border.
 */
#include "game/state/party_queries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/world_seams.h"
#include "game/world_test_util.h"

namespace {

struct PartyQueries : ::testing::Test {
  worldtest::WorldScope world;
  // Hero id 100 + slot in every slot but the empty ones.
  void fill_except(std::initializer_list<int> empty) {
    // Ids that differ from their slot numbers make it plain when a lookup returns an id where a
    // slot is wanted.
    for (int slot = 0; slot <= kLastPartySlot; ++slot) party()[slot].id = 100 + slot;
    for (int slot : empty) party()[slot].id = -1;
  }
};

TEST_F(PartyQueries, TheFirstFreeSlotIsActiveBeforeReserve) {
  struct Case {
    std::initializer_list<int> empty;
    int expected;
  };
  // With 40 and 12 both empty the lower slot wins, and a full party gives -1.
  const Case cases[] = {{{1, 7}, 1}, {{7}, 7}, {{40, 12}, 12}, {{}, -1}};
  for (const Case& c : cases) {
    fill_except(c.empty);
    EXPECT_EQ(first_free_party_slot(), c.expected);
  }
}

// With slots 1 and 3 empty, the active heroes stand in slots 0 and 2, so rank 1 is slot 2. Slot 5
// is occupied too, but a reserve hero has no rank.
TEST_F(PartyQueries, RanksCountOnlyOccupiedActiveSlots) {
  fill_except({});
  for (int slot : {1, 3, 4}) party()[slot].id = -1;
  EXPECT_EQ(party_rank_to_slot(0), 0);
  EXPECT_EQ(party_rank_to_slot(1), 2);
  EXPECT_EQ(party_rank_to_slot(2), -1);  // slot 4 is the reserve
  EXPECT_EQ(party_rank_to_slot(-1), -1);
  EXPECT_EQ(party_rank_to_slot(INT32_MIN), -1);
  EXPECT_EQ(party_rank_to_slot(INT32_MAX), -1);
}

TEST_F(PartyQueries, AHeroIsFoundFromEitherEndAndAMissingOneReported) {
  party()[2].id = 5;
  party()[30].id = 5;
  // The second argument is the search direction: 1 goes up from slot 0, -1 down from the last
  // slot. The third is the level for reporting a miss, and 0 reports nothing.
  EXPECT_EQ(find_hero_in_party(5, 1, 0), 2);
  EXPECT_EQ(find_hero_in_party(5, -1, 0), 30);
  // An empty slot holds no hero, whatever negative id it keeps.
  EXPECT_EQ(find_hero_in_party(-1, 1, 0), -1);
  EXPECT_TRUE(world.sink.empty());
  EXPECT_EQ(find_hero_in_party(9, 1, 2), -1);
  // Through report_at_errlvl, which obeys the game's release mode.
  EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{"Couldn't find hero with ID 9 in the party"}));
}

// The loop's cancel is the pathing seam's, for a path a click started.
TEST_F(PartyQueries, TheLoopsPathCancelAsksForTheMousesPathOnly) {
  static std::vector<std::string> asked;
  asked.clear();
  // The current seams are copied and one is replaced, so the others stay as they were.
  WorldSeams s = world_seams();
  s.cancel_mouse_hero_pathing = [](std::int32_t rank, bool mouse_only) {
    asked.push_back(std::to_string(rank) + (mouse_only ? " mouse" : " any"));
  };
  set_world_seams(s);
  install_party_queries_hooks();
  game_loop_hooks().cancel_mouse_hero_pathing(2);
  EXPECT_EQ(asked, (std::vector<std::string>{"2 mouse"}));
}

TEST_F(PartyQueries, APartySlotForACommandMustHoldAHero) {
  fill_except({3});
  struct Case {
    // The slot is checked against last first: slot 4 holds a hero but is refused when last is 3.
    // Level 0 silences both kinds of report while the answer stays false.
    int slot, last, level;
    bool good;
    const char* range_message;  // from the range check, else nullptr
    int empty_reports;          // "Party hero slot 3 is empty" at level
  } cases[] = {
      {0, 40, 5, true, nullptr, 0},
      {40, 40, 5, true, nullptr, 0},
      {3, 40, 5, false, nullptr, 1},
      {3, 40, 2, false, nullptr, 1},
      {3, 40, 0, false, nullptr, 0},
      {41, 40, 5, false, "invalid hero party slot 41", 0},
      {4, 3, 5, false, "invalid hero party slot 4", 0},
      {-1, 40, 4, false, "invalid hero party slot -1", 0},
      {-2147483647 - 1, 40, 0, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    world.sink.clear();
    EXPECT_EQ(valid_hero_party_slot(c.slot, c.last, c.level), c.good) << c.slot;
    EXPECT_EQ(world.reported(c.level, "(no command): Party hero slot 3 is empty"), c.empty_reports) << c.slot;
    if (c.range_message) {
      EXPECT_EQ(world.sink.texts(), (std::vector<std::string>{c.range_message})) << c.slot;
    } else if (!c.empty_reports) {
      EXPECT_TRUE(world.sink.empty()) << c.slot;
    }
  }
}

}  // namespace
