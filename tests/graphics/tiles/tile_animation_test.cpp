/*
 * Runs small tile animation programs one tick at a time and compares the offset, step and wait
 * they leave. A parameterized test loads each program into a pattern, installs a tag hook that
 * answers from a shared list, then ticks and checks against a table of expected states. Separate
 * tests cover the default tag answer, a list that names one tileset several times, and the
 * arithmetic that turns a pattern's offset into the tile to draw. The shared tag list must be
 * filled before the first tick, since the hook reads it during the tick.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/array.h"
#include "graphics/gfx_test_util.h"
#include "graphics/tiles/tile_animation.h"
#include "graphics/tiles/tilemap.h"

namespace {

std::vector<std::int32_t> g_set_tags;

// A negative tag asks for a clear tag.
bool held(std::int32_t tag, bool answer_for_zero) {
  // Zero has no sign to tell "set" from "clear", so the caller's own answer is handed back.
  if (tag == 0) return answer_for_zero;
  const bool set = std::find(g_set_tags.begin(), g_set_tags.end(), tag < 0 ? -tag : tag) != g_set_tags.end();
  return tag < 0 ? !set : set;
}

// A plain copy of the three animation fields, so that whole states compare with one == and print
// in one piece when a check fails.
struct State {
  std::int32_t offset, step, wait;
  bool operator==(const State&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of State.
void PrintTo(const State& s, std::ostream* os) { *os << "{" << s.offset << ", " << s.step << ", " << s.wait << "}"; }
State of(const TileAnimState& s) { return {s.offset, s.step, s.wait}; }

struct AnimCase {
  const char* what;
  std::int32_t disabling_tag;
  // Both lists may be shorter than the nine slots of a pattern; the slots left over stay 0, and op
  // 0 ends the program.
  std::vector<std::int32_t> ops, args;
  std::vector<std::int32_t> set_tags;
  State start;
  // One entry per tick to run, so its length also sets the number of ticks.
  std::vector<State> after_tick;
};

class Stepping : public testing::TestWithParam<AnimCase> {};

// Each case runs on pattern 0 and on pattern 1; the other one is empty and
// stays at rest.
TEST_P(Stepping, FollowsThePatternTickByTick) {
  const AnimCase& c = GetParam();
  for (int p = 0; p < 2; p++) {
    gfxtest::StateScope scope;
    g_set_tags = c.set_tags;
    set_tile_animation_hooks(TileAnimationHooks{.check_tag_or_onetime = held});
    TilesetData t;
    // A pattern takes 20 numbers: the first tile at 0, the disabling tag at 1, nine ops from 2 and
    // their nine arguments from 11. Pattern 1 therefore has its tag at 21 and its first argument
    // at 31.
    t.anim_patterns[20 * p + 1] = c.disabling_tag;
    for (std::size_t i = 0; i < c.ops.size(); i++) t.anim_patterns[20 * p + 2 + i] = c.ops[i];
    for (std::size_t i = 0; i < c.args.size(); i++) t.anim_patterns[20 * p + 11 + i] = c.args[i];
    t.anim_state[p] = TileAnimState{c.start.offset, c.start.step, c.start.wait};
    for (std::size_t tick = 0; tick < c.after_tick.size(); tick++) {
      advance_tileset_animations(t.anim_state, t.anim_patterns);
      EXPECT_EQ(of(t.anim_state[p]), c.after_tick[tick]) << "pattern " << p << ", tick " << tick + 1;
      EXPECT_EQ(of(t.anim_state[1 - p]), (State{0, 0, 0}));
    }
  }
}

// As the cases show, op 1 takes 16 times its argument off the offset and op 2 adds it, ops 3 and 4
// add and take off the argument itself, op 5 waits, and op 6 goes on or restarts by a tag. In
// "go_on_when_the_tag_holds" step 2 passes on tag 9, step 3 makes 50 into 52, and step 4 sets a
// wait of 1, which ends the tick at step 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stepping,
    testing::Values(
        // Tick 4 finds the wait run out: op 0 resets (its step is 2), then
        // ops 2 and 5 again in the same tick.
        AnimCase{"up_then_wait_then_end", 0, {2, 5, 0}, {1, 3}, {}, {0, 0, 0},
                 {{16, 2, 3}, {16, 2, 2}, {16, 2, 1}, {16, 2, 3}}},
        AnimCase{"disabled_by_its_tag", 7, {3, 3}, {1, 1}, {7}, {5, 3, 2}, {{5, 3, 2}, {5, 3, 2}}},
        AnimCase{"negative_tag_holds_while_the_tag_is_clear", -7, {3, 5}, {1, 2}, {}, {5, 3, 2}, {{5, 3, 2}}},
        AnimCase{"restart_when_the_tag_fails", 0, {5, 3, 6, 3, 5}, {4, 1, 9, 2, 1}, {}, {50, 2, 0}, {{0, 1, 4}}},
        AnimCase{"go_on_when_the_tag_holds", 0, {5, 3, 6, 3, 5}, {4, 1, 9, 2, 1}, {9}, {50, 2, 0}, {{52, 5, 1}}},
        AnimCase{"tag_0_always_restarts", 0, {5, 6}, {2, 0}, {}, {8, 1, 0}, {{0, 1, 2}}},
        // Ten ops a tick, the step wrapping from 8 to 0.
        AnimCase{"no_wait_spends_the_budget", 0, {3, 3, 3, 3, 3, 3, 3, 3, 3}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {},
                 {0, 0, 0}, {{10, 1, 0}, {20, 2, 0}}},
        AnimCase{"empty_pattern_keeps_its_offset_at_step_0", 0, {}, {}, {}, {7, 0, 0}, {{7, 0, 0}}},
        AnimCase{"down_and_left_go_negative", 0, {1, 4, 5}, {1, 2, 1}, {}, {0, 0, 0}, {{-18, 3, 1}, {-18, 3, 1}}},
        AnimCase{"ops_7_and_above_only_advance", 0, {7, 99, -1, 5}, {1, 1, 1, 1}, {}, {0, 0, 0}, {{0, 4, 1}}},
        AnimCase{"a_wait_counts_down_before_running", 0, {3, 5}, {1, 1}, {}, {0, 0, 2}, {{0, 0, 1}, {1, 2, 1}}}),
    [](const testing::TestParamInfo<AnimCase>& param) { return std::string(param.param.what); });

TEST(TileAnimation, DefaultTagTestHasEveryTagOff) {
  gfxtest::StateScope scope;
  TilesetData t;
  // Disabled while tag 3 is clear: the default holds every negative tag.
  t.anim_patterns[1] = -3;
  // Pattern 0 would move by 1 if it ran, so an offset still at 0 shows that it was held back.
  t.anim_patterns[2] = 3;
  t.anim_patterns[11] = 1;
  t.anim_patterns[21] = 3;
  t.anim_patterns[22] = 3;
  t.anim_patterns[23] = 5;
  t.anim_patterns[31] = 1;
  t.anim_patterns[32] = 1;
  advance_tileset_animations(t.anim_state, t.anim_patterns);
  EXPECT_EQ(of(t.anim_state[0]), (State{0, 0, 0}));
  EXPECT_EQ(of(t.anim_state[1]), (State{1, 2, 1}));
}

TEST(TileAnimation, EachDistinctTilesetOfTheListStepsOnce) {
  gfxtest::StateScope scope;
  TilesetData a, b;
  for (TilesetData* t : {&a, &b}) {
    t->anim_patterns[2] = 3;
    t->anim_patterns[3] = 5;
    t->anim_patterns[11] = 1;
    t->anim_patterns[12] = 1;
  }
  TilesetData** list = nullptr;
  array_new(reinterpret_cast<array_t&>(list), 0, 4, &type_table_TilesetData_ptr);
  // The array takes the address of an element, here of the loop's pointer, and not the pointer
  // itself.
  for (TilesetData* t : {&a, &b, &a, &a}) array_append(reinterpret_cast<array_t&>(list), &t);
  advance_tile_animations(list);
  EXPECT_EQ(of(a.anim_state[0]), (State{1, 2, 1}));
  EXPECT_EQ(of(b.anim_state[0]), (State{1, 2, 1}));
  array_free(reinterpret_cast<array_t&>(list));
  advance_tile_animations(nullptr);
}

TEST(TileAnimation, DrawingAddsTheFirstTileAndTheOffsetModulo160) {
  TilesetData t;
  t.anim_patterns[0] = 5;
  t.anim_patterns[20] = 100;
  t.anim_state[0].offset = -18;
  t.anim_state[1].offset = 2000;
  EXPECT_EQ(tile_anim_offset(&t, 0), -13);
  EXPECT_EQ(tile_anim_offset(&t, 1), 2100);
  EXPECT_EQ(tile_anim_offset(nullptr, 0), 0);
  EXPECT_EQ(tile_anim_offset(&t, 2), 0);
  // The drawn tile is never negative, whichever way a pattern moved.
  EXPECT_EQ(animated_tile(160, -13, 0), 147);
  // Tiles from 160 to 207 take the first offset: 161 - 1000 = -839, and adding 6 * 160 gives 121.
  EXPECT_EQ(animated_tile(161, -1000, 0), 121);
  // Tiles from 208 up take the second offset and are counted from 208, so 48 comes off as well:
  // 208 + 2100 - 48 = 2260, which leaves 20 modulo 160.
  EXPECT_EQ(animated_tile(208, 0, 2100), 20);
  EXPECT_EQ(animated_tile(255, 0, -47), 0);
  EXPECT_EQ(animated_tile(159, 50, 50), 159);
}

}  // namespace
