// The caterpillar trail: the gap between ranks at each speed, re-spacing
// after a change of the leader's speed (rounded fills, halves to even), its
// guard against indexes off the trail, and the shift, reset and placing.
#include "game/party/trail.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "game/party/move_test_util.h"

namespace {

using movetest::MapScope;
using movetest::set_general_bitset;

struct Trail : ::testing::Test {
  MapScope map;
};

TEST_F(Trail, TheGapFollowsTheLeadersSpeedOnlyWithBitset41) {
  struct Row {
    bool keep_length;
    std::int32_t speed, gap;
  } rows[] = {{false, 1, 5}, {false, 20, 5}, {true, 4, 5}, {true, 5, 4}, {true, 7, 3}, {true, 1, 20},
              {true, 20, 1}, {true, 0, 20}, {true, -3, 20}, {true, 25, 1}};
  for (const Row& r : rows) {
    set_general_bitset(41, r.keep_length);
    hero_motion()[0].speed = r.speed;
    EXPECT_EQ(trail_gap(), r.gap) << "speed " << r.speed << " bitset " << r.keep_length;
    EXPECT_EQ(trail_index(3), 3 * r.gap);
    EXPECT_EQ(&hero_trail_pos(2), &cats()[2 * r.gap]);
    EXPECT_EQ(&heropos(2), &cats()[2 * r.gap]);
  }
}

TEST_F(Trail, ASpeedChangeReSpacesTheRanksAndFillsBetweenByRoundedSteps) {
  set_general_bitset(41, true);
  hero_motion()[0].speed = 5;
  for (std::int32_t i = 0; i <= kLastTrailPoint; ++i) cats()[i] = {-1, -1, 9, 3};
  // The ranks at speed 5 stand at entries 0, 4, 8 and 12.
  cats()[0] = {0, 0, 1, 1};
  cats()[4] = {50, -50, 2, 2};
  cats()[8] = {100, -100, 3, 3};
  cats()[12] = {110, -130, 4, 0};
  set_hero_speed(0, 1);
  EXPECT_EQ(hero_motion()[0].speed, 1);
  const TrailPoint want_ranks[] = {{0, 0, 1, 1}, {50, -50, 2, 2}, {100, -100, 3, 3}, {110, -130, 4, 0}};
  for (std::int32_t r = 0; r < 4; ++r) {
    const TrailPoint& p = cats()[20 * r];
    EXPECT_EQ(p.x, want_ranks[r].x) << "rank " << r;
    EXPECT_EQ(p.y, want_ranks[r].y);
    EXPECT_EQ(p.z, want_ranks[r].z);
    EXPECT_EQ(p.dir, want_ranks[r].dir);
    EXPECT_EQ(&hero_trail_pos(r), &p);
  }
  // 50 / 20 = 2.5 rounds to 2 (even), -50 / 20 to -2, 10 / 20 = 0.5 to 0,
  // -30 / 20 = -1.5 to -2; each fill adds its step to the entry before it.
  EXPECT_EQ(cats()[1].x, 2);
  EXPECT_EQ(cats()[1].y, -2);
  EXPECT_EQ(cats()[19].x, 38);
  EXPECT_EQ(cats()[19].y, -38);
  EXPECT_EQ(cats()[19].dir, 1);
  EXPECT_EQ(cats()[19].z, 9);  // heights are left alone
  EXPECT_EQ(cats()[21].x, 52);
  EXPECT_EQ(cats()[21].dir, 2);
  EXPECT_EQ(cats()[59].x, 100);
  EXPECT_EQ(cats()[59].y, -100 - 2 * 19);
  EXPECT_EQ(cats()[59].dir, 3);
  EXPECT_TRUE(map.sink.empty());
}

TEST_F(Trail, OnlyTheLeadersRealChangeReSpaces) {
  set_general_bitset(41, true);
  // Not a straight line, so that a refill would show.
  for (std::int32_t i = 0; i <= kLastTrailPoint; ++i) cats()[i] = {i * i, 0, 0, 0};
  set_hero_speed(1, 1);
  set_hero_speed(0, 4);
  for (std::int32_t i = 0; i <= kLastTrailPoint; ++i) EXPECT_EQ(cats()[i].x, i * i);
  EXPECT_EQ(hero_motion()[1].speed, 1);
}

TEST_F(Trail, WithoutBitset41TheTrailIsOnlyRefilledAtGap5) {
  for (std::int32_t i = 0; i <= kLastTrailPoint; ++i) cats()[i] = {0, 0, 0, 2};
  cats()[5] = {20, 0, 0, 1};
  set_hero_speed(0, 10);
  EXPECT_EQ(cats()[5].x, 20);
  EXPECT_EQ(cats()[1].x, 4);
  EXPECT_EQ(cats()[4].x, 16);
  EXPECT_EQ(cats()[4].dir, 2);
}

TEST_F(Trail, AnOldSpeedGivingIndexesOffTheTrailIsReportedAndThoseEntriesSkipped) {
  set_general_bitset(41, true);
  hero_motion()[0].speed = 10;
  for (std::int32_t i = 0; i <= kLastTrailPoint; ++i) cats()[i] = {i, 0, 0, 0};
  // ceil(20 / -5) = -4: ranks 1-3 would come from entries -4, -8, -12.
  interpolatecat(-5);
  std::vector<testkit::Message> want;
  for (const char* i : {"-4", "-8", "-12"})
    want.push_back({ErrorLevel::BugLine, std::string("interpolatecat: cats() array access out of bounds (") + i + ")"});
  EXPECT_EQ(map.sink.messages(), want);
  // Entry 0 was saved and written back; entry 2 (rank 1 now) kept its own.
  EXPECT_EQ(cats()[0].x, 0);
  EXPECT_EQ(cats()[2].x, 2);
  // A speed of 0 spaced the trail as speed 1 did: no report, no division.
  map.sink.clear();
  interpolatecat(0);
  EXPECT_TRUE(map.sink.empty());
  EXPECT_EQ(cats()[2].x, 20);
}

TEST_F(Trail, ShiftResetAndPlace) {
  for (std::int32_t i = 0; i <= kLastTrailPoint; ++i) cats()[i] = {i, 100 + i, 1000 + i, i & 3};
  shift_caterpillar_trail();
  EXPECT_EQ(cats()[0].x, 0);
  EXPECT_EQ(cats()[1].x, 0);
  EXPECT_EQ(cats()[1].y, 100);
  EXPECT_EQ(cats()[60].x, 59);
  EXPECT_EQ(cats()[60].dir, 59 & 3);
  EXPECT_EQ(cats()[60].z, 1060);  // each rank keeps its own height

  cats()[0] = {40, 60, 7, 3};
  reset_caterpillar_trail();
  for (std::int32_t i = 1; i <= kLastTrailPoint; ++i) {
    EXPECT_EQ(cats()[i].x, 40);
    EXPECT_EQ(cats()[i].y, 60);
    EXPECT_EQ(cats()[i].z, 0);
    EXPECT_EQ(cats()[i].dir, 3);
  }
  EXPECT_EQ(cats()[0].z, 7);

  place_hero_on_trail(1, 5, 6);
  for (std::int32_t i = 4; i <= 10; ++i) EXPECT_EQ(cats()[i].x, i >= 5 && i <= 9 ? 5 : 40) << i;
  set_general_bitset(41, true);
  hero_motion()[0].speed = 1;
  place_hero_on_trail(3, 8, 9);
  EXPECT_EQ(cats()[59].x, 40);
  EXPECT_EQ(cats()[60].x, 8);
  EXPECT_EQ(cats()[60].y, 9);
}

TEST_F(Trail, AStepStartsInTheRanksTrailDirectionAndTilesTruncate) {
  struct Row {
    std::int32_t dir, xgo, ygo;
  } rows[] = {{0, 0, 20}, {1, -20, 0}, {2, 0, -20}, {3, 20, 0}};
  for (const Row& r : rows) {
    hero_motion()[1] = HeroMotion{};
    cats()[5].dir = r.dir;
    start_hero_step(1);
    EXPECT_EQ(hero_motion()[1].xgo, r.xgo) << "dir " << r.dir;
    EXPECT_EQ(hero_motion()[1].ygo, r.ygo);
  }
  cats()[10] = {59, -19, 4, 3};
  EXPECT_EQ(hero_tile(2), (XYPair{2, 0}));
  EXPECT_EQ(hero_tile_x(2), 2);
  EXPECT_EQ(hero_tile_y(2), 0);
  EXPECT_EQ(&hero_trail_y(2), &cats()[10].y);
  EXPECT_EQ(&hero_trail_dir(2), &cats()[10].dir);
  EXPECT_EQ(&trail_z_ref(2), &cats()[10].z);
}

}  // namespace
