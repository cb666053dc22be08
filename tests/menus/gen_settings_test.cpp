/*
 * Checks how settings are read from the general RELOAD tree: built-in and caller defaults,
 * correction of stored values into their limits, and the log line each fallback leaves. It also
 * covers the hooks through which lower layers reach these settings, hidden stats in a hero's tree,
 * and the building and polling of gamepad key sets. The fixture gives every test its own game
 * folder and message sink. Tests store nodes by path, read them back, and compare both the value
 * and the recorded messages.
 */
#include "menus/gen_settings.h"

#include <gtest/gtest.h>

#include "game/loop_hooks.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "graphics/input/keyarrays.h"
#include "script/handles.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

namespace {

using namespace RELOAD;
using testkit::Message;

// Passing true makes the missing nodes along the path, so a test can store a setting in an empty
// tree.
void store(const std::string& path, std::int64_t value) {
  SetNodeInteger(EXT::NodeByPath(get_general_reld(), path, true), value);
}

ReloadNode* new_root(ReloadDocument* doc, const char* name) {
  ReloadNode* node = CREATENODE(doc, name);
  SETROOTNODE(doc, node);
  return node;
}

struct Settings : ::testing::Test {
  // The sink belongs to the game scope and is already recording here, so it is emptied once the
  // tree exists.
  Settings() {
    get_general_reld();  // its creation line is not the tests'
    game.sink.clear();
  }
  // Hooks, script handles and key arrays are global and would otherwise carry over into the next
  // test.
  void TearDown() override {
    reset_game_loop_hooks();
    reset_handles_state();
    reset_key_arrays();
  }
  gdtest::GameScope game;
};

TEST_F(Settings, MissingBooleansTakeTheirDefaultsOrTheCallers) {
  struct Case {
    const char* path;
    bool value;
  };
  const Case cases[] = {{"/mouse/move_hero", false},           {"/mouse/move_hero/cancel_on_battle", true},
                        {"/mouse/move_hero/cancel_on_menu", true}, {"/mouse/mouse_menus", false},
                        {"/mobile_options/touch_textboxes/enabled", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(read_gen_bool(c.path), c.value) << c.path;
    // Passing the opposite of the built-in default shows that the caller's value takes precedence
    // over it.
    EXPECT_EQ(read_gen_bool(c.path, !c.value), !c.value) << c.path;
  }
  EXPECT_TRUE(game.sink.empty());
  // Reading never makes the node.
  EXPECT_EQ(EXT::NodeByPath(get_general_reld(), "/mouse/mouse_menus", false), nullptr);
}

TEST_F(Settings, StoredBooleansAreAnyNonZeroInteger) {
  const std::int64_t values[] = {0, 1, -1, 7};
  for (std::int64_t v : values) {
    store("/mouse/move_hero/cancel_on_menu", v);
    EXPECT_EQ(read_gen_bool("/mouse/move_hero/cancel_on_menu"), v != 0) << v;
    // The caller's default is the opposite of the expected result, so only the stored value can
    // make this pass.
    EXPECT_EQ(read_gen_bool("/mouse/move_hero/cancel_on_menu", v == 0), v != 0) << v;
  }
}

TEST_F(Settings, UnknownPathsFallBackWithALineEachReading) {
  game.sink.clear();
  EXPECT_FALSE(read_gen_bool("/no/such"));
  EXPECT_FALSE(read_gen_bool("/no/such"));
  EXPECT_EQ(read_gen_int("/no/int"), 0);
  // The same path read twice is expected to log twice; repeated notices are not merged.
  const std::string b = "default_gen_bool: no default for nodepath \"/no/such\" falling back to NO";
  const std::vector<Message> want = {{ErrorLevel::LogOnly, b},
                                     {ErrorLevel::LogOnly, b},
                                     {ErrorLevel::LogOnly,
                                      "default_gen_int: no default for nodepath \"/no/int\" falling back to 0"}};
  EXPECT_EQ(game.sink.messages(), want);
  game.sink.clear();
  // The second argument asks for a notice about missing limits. With false the full 32-bit range
  // comes back silently.
  EXPECT_EQ(gen_int_limits("/no/int", false), std::make_pair(INT32_MIN, INT32_MAX));
  EXPECT_TRUE(game.sink.empty());
  gen_int_limits("/no/int", true);
  EXPECT_TRUE(game.sink.has(ErrorLevel::DebugLine, "gen_int_limits: no limits for \"/no/int\""));
}

TEST_F(Settings, StoredIntegersAreCorrectedIntoTheirLimits) {
  const std::string path = "/mouse/move_hero/max_path_length";
  struct Case {
    std::int64_t stored;
    std::int32_t read;
    const char* line;
  };
  // The comparison is made on the 64-bit value: 5000000000 is reported in full and corrected to
  // 100000. The limits themselves, 0 and 100000, are accepted without a line.
  const Case cases[] = {
      {250000, 100000, "/mouse/move_hero/max_path_length 250000 is greater than 100000 (correcting)"},
      {-5, 0, "/mouse/move_hero/max_path_length -5 is less than 0 (correcting)"},
      {5000000000LL, 100000, "/mouse/move_hero/max_path_length 5000000000 is greater than 100000 (correcting)"},
      {100000, 100000, nullptr},
      {0, 0, nullptr},
  };
  for (const Case& c : cases) {
    game.sink.clear();
    store(path, c.stored);
    EXPECT_EQ(read_gen_int(path), c.read) << c.stored;
    EXPECT_EQ(read_gen_int(path, 7), c.read) << c.stored;
    if (c.line) {
      // Both readings above log the correction, because the stored value is left as it was. The
      // default of 7 plays no part while a node exists.
      EXPECT_EQ(game.sink.messages(), (std::vector<Message>(2, {ErrorLevel::DebugLine, c.line})));
    } else {
      EXPECT_TRUE(game.sink.empty()) << c.stored;
    }
  }
  // Out-of-range stored values past 32 bits on a path without limits.
  store("/no/limits", 5000000000LL);
  // With no limits known for a path, the result is still held to what 32 bits can represent.
  EXPECT_EQ(read_gen_int("/no/limits"), INT32_MAX);
}

// Limits apply to stored values only: a stored 250000 would read as 100000, but as a caller's
// default it comes back unchanged.
TEST_F(Settings, CallerDefaultsAreNotClamped) {
  EXPECT_EQ(read_gen_int("/mouse/move_hero/max_path_length"), 0);
  EXPECT_EQ(read_gen_int("/mouse/move_hero/max_path_length", 250000), 250000);
  EXPECT_EQ(read_gen_int("/mouse/move_hero/max_path_length", -3), -3);
}

TEST_F(Settings, TheWorldAndTheKeyChecksReadThroughTheHooks) {
  // The defaults before filling: every setting off.
  EXPECT_FALSE(game_loop_hooks().read_gen_bool("/mouse/move_hero/cancel_on_menu"));
  // Until this call the hook answers false even for a setting whose default is true.
  install_gen_settings_hooks();
  EXPECT_TRUE(game_loop_hooks().read_gen_bool("/mouse/move_hero/cancel_on_menu"));
  EXPECT_FALSE(mouse_clicks_count_as_keys());
  store("/mouse/click_keys", 1);
  EXPECT_TRUE(mouse_clicks_count_as_keys());
}

// The mere presence of a hide node hides the stat, since no value is stored in it. Stat 5 has a
// node without that child and stays visible.
TEST_F(Settings, HiddenStatsAreNodesOfTheHerosOwnTree) {
  DocPtr doc(CreateDocument());
  HeroDefinition hero;
  hero.node = new_root(doc.get(), "hero");
  EXT::NodeByPath(hero.node, "/stat_options/stat[3]/hide", true);
  EXT::NodeByPath(hero.node, "/stat_options/stat[5]", true);
  for (int stat = 0; stat < 12; stat++) EXPECT_EQ(stat_is_hidden(hero, stat), stat == 3) << stat;
  // The node belongs to the document's tree, so the hero lets go of it before either is destroyed.
  hero.node = nullptr;
}

// Directions run clockwise from up, followed by the three confirm keys and the two cancel keys.
ArrowSet arrows(std::int32_t up, std::int32_t right, std::int32_t down, std::int32_t left, std::int32_t c1,
                std::int32_t c2, std::int32_t c3, std::int32_t x1, std::int32_t x2) {
  ArrowSet a;
  a.up = up, a.right = right, a.down = down, a.left = left;
  a.confirms[0] = c1, a.confirms[1] = c2, a.confirms[2] = c3;
  a.cancels[0] = x1, a.cancels[1] = x2;
  return a;
}

TEST_F(Settings, GamepadNodesOverTheDefaultSet) {
  EXPECT_EQ(default_arrowset(), arrows(72, 77, 80, 75, 28, 57, 29, 1, 119));
  struct Case {
    std::vector<std::pair<const char*, int>> children;
    ArrowSet want;
    bool no_confirm, no_cancel;
  };
  // A fills the first confirm key, B the first cancel key and X the second. A group with no
  // non-zero key falls back to its first default, 28 or 1, with a warning, and its other entries
  // become 0. X alone is enough for cancel, so the second case warns about confirm only.
  // Directions not named keep their defaults silently.
  const Case cases[] = {
      {{{"UP", 10}, {"LEFT", 11}, {"A", 30}, {"B", 31}}, arrows(10, 77, 80, 11, 30, 0, 0, 31, 0), false, false},
      {{{"X", 45}}, arrows(72, 77, 80, 75, 28, 0, 0, 0, 45), true, false},
      {{{"A", 0}, {"B", 0}}, arrows(72, 77, 80, 75, 28, 0, 0, 1, 0), true, true},
      {{{"RIGHT", 5}, {"DOWN", 6}, {"A", 9}}, arrows(72, 5, 6, 75, 9, 0, 0, 1, 0), false, true},
  };
  for (const Case& c : cases) {
    DocPtr doc(CreateDocument());
    ReloadNode* node = new_root(doc.get(), "gamepad");
    for (auto [name, value] : c.children) SetChildInteger(node, name, std::int64_t(value));
    game.sink.clear();
    EXPECT_EQ(arrowset_from_node(node), c.want);
    EXPECT_EQ(game.sink.has(ErrorLevel::DebugLine, "WARNING: gamepad node has no confirm, using default"),
              c.no_confirm);
    EXPECT_EQ(game.sink.has(ErrorLevel::DebugLine, "WARNING: gamepad node has no cancel, using default"),
              c.no_cancel);
  }
}

// Player 0 reads the single /gamepad node, while other players are looked up by number under
// /multiplayer_gamepads.
TEST_F(Settings, MultiplayerGamepadsByPlayer) {
  SetChildInteger(EXT::NodeByPath(get_general_reld(), "/gamepad", true), "A", std::int64_t(40));
  SetChildInteger(EXT::NodeByPath(get_general_reld(), "/multiplayer_gamepads/player[2]", true), "A", std::int64_t(42));
  EXPECT_EQ(arrowset_for_multiplayer_gamepad(0).confirms[0], 40);
  EXPECT_EQ(arrowset_for_multiplayer_gamepad(2).confirms[0], 42);
  // None of these has a node, and -1 can have none, so each gets the default set and a line naming
  // the player.
  const std::int32_t missing[] = {1, 3, 4, -1};
  for (std::int32_t player : missing) {
    game.sink.clear();
    EXPECT_EQ(arrowset_for_multiplayer_gamepad(player), default_arrowset()) << player;
    EXPECT_TRUE(game.sink.has(ErrorLevel::DebugLine, "arrowset_for_multiplayer_gamepad: failed to find node for player " +
                                                         std::to_string(player) + ". using default arrowset instead"));
  }
}

TEST_F(Settings, ConfirmAndCancelFireOnAnyNonZeroKeyOfTheirGroup) {
  // The only real codes sit in later entries, 30 as second confirm and 31 as second cancel, so the
  // checks must pass over the zeros before them.
  ArrowSet a = arrows(0, 0, 0, 0, 0, 30, 0, 0, 31);
  KEYBOARDSTATE& kb = active_input().keyboard;
  EXPECT_FALSE(arrowset_confirm_pressed(a));
  kb.keybits[0] = 6;  // code 0 means no key, whatever its entry holds
  EXPECT_FALSE(arrowset_confirm_pressed(a));
  EXPECT_FALSE(arrowset_cancel_pressed(a));
  kb.keybits[30] = 6;
  EXPECT_TRUE(arrowset_confirm_pressed(a));
  EXPECT_FALSE(arrowset_cancel_pressed(a));
  kb.keybits[30] = 1;  // held, not fired
  EXPECT_FALSE(arrowset_confirm_pressed(a));
  kb.keybits[31] = 6;
  EXPECT_TRUE(arrowset_cancel_pressed(a));
}

}  // namespace
