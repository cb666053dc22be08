/*
 * Drives the top menu with scripted keys and mouse buttons and checks what its items do. Each test
 * puts one built menu on the stack, refreshes its items' visibility where that matters, runs a
 * tick to take in the input and then updates the top menu. The effects are read from outside the
 * menu: the volumes, the screen margin and its config entry, or the number of queued fibres.
 */
#include <gtest/gtest.h>

#include "core/config.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_activation.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/menus/menu_stack_fixture.h"
#include "game/state/audio.h"
#include "game/world_seams.h"
#include "graphics/pages/backendprocs.h"
#include "graphics/pages/window.h"
#include "script/fibres.h"

namespace {

using stacktest::kScEnter;
using stacktest::kScLeft;
using stacktest::kScRight;

// Stands for the music volume of the audio device. It is a global because the hooks set in SetUp
// capture nothing.
float music = 0.0f;

class TopMenu : public stacktest::MenuStackTest {
 protected:
  void SetUp() override {
    // The base goes first: it makes the world that holds the config file and installs the game's
    // hooks, over which the audio hooks are then set.
    MenuStackTest::SetUp();
    GameAudioHooks audio;
    audio.music_get_volume = [] { return music; };
    audio.music_set_volume = [](float v) { music = v; };
    set_game_audio_hooks(audio);
    set_config_file(world.file("gameconfig.ini"));
    set_game_key_prefix("game.game_t.");
  }
  void TearDown() override {
    reset_config_state();
    MenuStackTest::TearDown();
  }
  // One special item of subtype on top; a tick with sc pressed, then the
  // top menu's input.
  static void open_special(std::int32_t subtype) {
    clear_menu_stack();
    open_built("V");
    append_menu_item(menu_at(0), "", kMenuItemSpecial, subtype);
    init_menu_state_for_menu(menu_state_at(0), &menu_at(0));
    // This works out whether the item is disabled, so it has to run before a key is tried.
    update_menu_item_visibility();
  }
  void key(std::int32_t sc) {
    // The key is released after the tick, so the press that the tick took in is still there for
    // the menu to read.
    press_once(sc);
    update_top_menu();
  }
};

TEST_F(TopMenu, LeftAndRightStepTheVolumesBySixteenthsWithinZeroToOne) {
  struct Case {
    std::int32_t subtype;
    float from;
    std::int32_t sc;
    float to;
  };
  // A step is 0.0625, so 0.5 becomes 0.5625 or 0.4375. From 0.03 a step down would give -0.0325
  // and is held at 0.
  const Case cases[] = {
      {kSpecialMusic, 0.5f, kScRight, 0.5625f}, {kSpecialMusic, 0.5f, kScLeft, 0.4375f},
      {kSpecialMusic, 1.0f, kScRight, 1.0f},    {kSpecialVolume, 0.03f, kScLeft, 0.0f},
      {kSpecialSound, 0.25f, kScRight, 0.3125f}, {kSpecialSound, 0.0f, kScLeft, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.subtype << " " << c.from << " " << c.sc);
    open_special(c.subtype);
    music = c.from;
    // Both volumes start out equal, so the one the item does not control can be checked against
    // the same number.
    set_global_sfx_volume(c.from);
    key(c.sc);
    EXPECT_FLOAT_EQ(c.subtype == kSpecialSound ? get_sfx_volume() : music, c.to);
    EXPECT_FLOAT_EQ(c.subtype == kSpecialSound ? music : get_sfx_volume(), c.from);
    EXPECT_EQ(topmenu(), 0) << "a volume item is not activated by its keys";
  }
}

TEST_F(TopMenu, TheMarginStaysWithinZeroToTenAndIsKept) {
  struct Case {
    std::int32_t from, sc, to;
  };
  const Case cases[] = {{3, kScRight, 4}, {10, kScRight, 10}, {0, kScLeft, 0}, {6, kScLeft, 5}};
  fakegfx::set_slot(&BackendProcs::gfx_supports_safe_zone_margin, []() -> std::int32_t { return 1; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.sc);
    open_special(kSpecialMargins);
    set_safe_zone_margin(c.from);
    key(c.sc);
    EXPECT_EQ(get_safe_zone_margin(), c.to);
    // The default of -1 lies outside the margin's range, so a missing entry cannot pass for a
    // saved one.
    EXPECT_EQ(read_ini_int_from_file(world.file("gameconfig.ini"), "gfx.margin", -1), c.to);
  }
  // A backend without a margin disables the item: the keys do nothing.
  fakegfx::set_slot(&BackendProcs::gfx_supports_safe_zone_margin, nullptr);
  open_special(kSpecialMargins);
  EXPECT_TRUE(menu_at(0).items[0]->disabled);
  set_safe_zone_margin(3);
  key(kScRight);
  EXPECT_EQ(get_safe_zone_margin(), 3);
}

TEST_F(TopMenu, UseActivatesTheSelectedItemUnlessItIsDisabled) {
  for (bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    clear_menu_stack();
    clear_trigger_queue();
    open_built("M");
    append_menu_item(menu_at(0), "s", kMenuItemScript, 12);
    // Requiring tag 1 is what disables the item once its visibility is updated. An activated
    // script item shows as one queued fibre, which is why the queue is emptied first.
    menu_at(0).items[0]->tag1 = disabled ? 1 : 0;
    init_menu_state_for_menu(menu_state_at(0), &menu_at(0));
    update_menu_item_visibility();
    key(kScEnter);
    EXPECT_EQ(queued_fibre_count(), disabled ? 0 : 1);
  }
}

// A click whose press began before the menu was first drawn is not taken.
TEST_F(TopMenu, AClickActivatesOnlyWhenHeldNoLongerThanTheMenuWasDrawn) {
  MenuEngineHooks engine = menu_engine_hooks();
  engine.mouse_menu_left_click = [](MenuState&) { return true; };
  set_menu_engine_hooks(engine);
  for (std::int32_t held : {3, 4}) {
    SCOPED_TRACE(held);
    clear_menu_stack();
    clear_trigger_queue();
    open_built("M");
    append_menu_item(menu_at(0), "s", kMenuItemScript, 12);
    init_menu_state_for_menu(menu_state_at(0), &menu_at(0));
    menu_at(0).draw_count = 3;
    tick();
    // Set after the tick, so that the tick's own reading of the mouse does not replace it. With
    // the menu drawn 3 times, a button held for 3 ticks counts and one held for 4 does not.
    get_mouse_state().left_held_ticks = held;
    update_top_menu();
    EXPECT_EQ(queued_fibre_count(), held <= 3 ? 1 : 0);
  }
}

// The mouse settings the stack reads: a right click as the menu key, and
// a click's path cancelled when a menu opens.
TEST_F(TopMenu, TheMouseSettingsForTheMenuKeyAndPaths) {
  static bool settings_on = false;
  static std::vector<std::string> cancelled;
  // Starting from a copy of the current hooks leaves the others in place.
  GameLoopHooks h = game_loop_hooks();
  h.read_gen_bool = [](const std::string& path) {
    return settings_on && (path == "/mouse/menu_right_click" || path == "/mouse/move_hero/cancel_on_menu");
  };
  set_game_loop_hooks(h);
  WorldSeams seams = world_seams();
  seams.cancel_mouse_hero_pathing = [](std::int32_t rank, bool mouse_only) {
    cancelled.push_back(std::to_string(rank) + (mouse_only ? " mouse" : ""));
  };
  set_world_seams(seams);
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    settings_on = on;
    cancelled.clear();
    clear_menu_stack();
    // The click that focuses the window is no game input.
    tick();
    // The value 2 is the right button. With the settings off the same click must not count as the
    // menu key.
    fakeinput::dev.clicks = 2;
    tick();
    EXPECT_EQ(menu_key_pressed(), on);
    open_built("M");
    // Opening the menu cancels the path of rank 0, and only one begun by the mouse.
    EXPECT_EQ(cancelled, on ? std::vector<std::string>{"0 mouse"} : std::vector<std::string>{});
  }
}

}  // namespace
