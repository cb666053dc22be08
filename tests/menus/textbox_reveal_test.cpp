/*
 * Tests how a text box appears line by line with its sounds, how its two choices are coloured and
 * picked, and when a click advances it. The fixture builds a small slice tree with a text and two
 * choice slices, and swaps the audio hooks for ones that record. Each test sets the shared
 * textbox_state(), calls an update function once for each frame, and reads the result from that
 * state, the slices or the recorded calls. Because the box, hooks and mouse are shared between
 * tests, they have to be put back afterwards.
 */
#include "menus/textbox_reveal.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/state/audio.h"
#include "game/world_test_util.h"
#include "gamedata/general.h"
#include "graphics/input/input_sampling.h"
#include "menus/gen_settings.h"
#include "menus/menus_floor.h"
#include "script/waitrows.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

// Slots that were played, in order. The fake sound_slot_with_id returns the id it is given, so
// these are effect numbers too.
std::vector<std::int32_t> g_played;
// Three numbers for each usemenu call: the cursor on entry, then the prev and next controls.
std::vector<std::int32_t> g_usemenu_calls;

// The two choices sit one above the other, at y 50 to 59 and y 60 to 69, both from x 100 to 139.
// The mouse test relies on these places.
struct Reveal : ::testing::Test {
  void SetUp() override {
    g_played.clear();
    g_usemenu_calls.clear();
    GameAudioHooks audio;
    audio.sound_slot_with_id = [](std::int32_t id) { return id; };
    audio.sound_play = [](std::int32_t slot, std::int32_t, float) { g_played.push_back(slot); };
    set_game_audio_hooks(audio);
    install_gen_settings_hooks();
    TextboxState& tb = box();
    tb.sl = NewSliceByType(slContainer, nullptr, lookup::textbox_root);
    text = NewSliceByType(slText, tb.sl, lookup::textbox_text);
    for (int i = 0; i < 2; i++) {
      choice[i] = NewSliceByType(slText, tb.sl, i == 0 ? lookup::textbox_choice0 : lookup::textbox_choice1);
      choice[i]->ScreenPos = XYPair{100, 50 + 10 * i};
      choice[i]->Size = XYPair{40, 10};
    }
    fresh_box();
  }
  // A box just shown, of eight blank lines.
  void fresh_box() {
    box().lines_shown = -1;
    box().fully_shown = false;
    box().box.lines.assign(8, "");
    g_played.clear();
  }
  void TearDown() override {
    // Root may point at the box's own tree, as the choice input test sets it. It is cleared before
    // the tree is deleted so that it does not keep a pointer to freed slices.
    edit_game_slices().Root = nullptr;
    DeleteSlice(box().sl);
    reset_menus_floor_state();
    reset_game_loop_hooks();
  }
  static TextboxState& box() { return textbox_state(); }
  std::int32_t limit() const { return GetTextSliceData(text)->line_limit; }
  std::int32_t colour(int i) const { return GetTextSliceData(choice[i])->col; }

  worldtest::WorldScope world;
  Slice* text = nullptr;
  Slice* choice[2] = {};
};

TEST_F(Reveal, OneLineAFrameWithItsSound) {
  struct Case {
    std::int32_t line_sound, default_word;
    std::vector<std::int32_t> played;  // effect numbers, for lines 0 and 2
  };
  const Case cases[] = {{3, 9, {2, 2}}, {0, 5, {4, 4}}, {0, 0, {}}, {-1, 5, {}}};
  for (const Case& c : cases) {
    fresh_box();
    gen()[176] = c.default_word;
    box().box.lines[0] = "Hello";
    box().box.lines[1] = "   ";
    box().box.lines[2] = "World";
    box().box.line_sound = c.line_sound;
    for (int frame = 1; frame <= 8; frame++) {
      update_textbox_reveal();
      EXPECT_EQ(box().lines_shown, frame - 1);
      EXPECT_EQ(box().fully_shown, frame == 8) << frame;
      // The limit is the index of the last line shown, and turns to -1, no limit, on the frame
      // that completes the box.
      EXPECT_EQ(limit(), frame == 8 ? -1 : frame - 1) << frame;
    }
    // One more update after the end must neither move lines_shown past 7 nor play again.
    update_textbox_reveal();
    EXPECT_EQ(box().lines_shown, 7);
    EXPECT_EQ(g_played, c.played) << c.line_sound << " " << c.default_word;
  }
}

TEST_F(Reveal, ShortOrBlankBoxesRevealSilently) {
  gen()[176] = 5;
  update_textbox_reveal();  // eight blank lines
  EXPECT_FALSE(box().fully_shown);
  // Blank lines still take a frame each, so the first update and these seven make up eight.
  for (int i = 0; i < 7; i++) update_textbox_reveal();
  EXPECT_TRUE(box().fully_shown);
  EXPECT_TRUE(g_played.empty());

  const std::size_t counts[] = {0, 1, 3};
  for (std::size_t count : counts) {
    fresh_box();
    box().box.lines.assign(count, "x");
    // A box with no lines still needs one update to be marked as fully shown, hence at least one
    // pass. The other two boxes need one update per line, and each "x" plays the default sound.
    for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); i++) update_textbox_reveal();
    EXPECT_TRUE(box().fully_shown) << count;
    EXPECT_EQ(limit(), -1);
    EXPECT_EQ(g_played.size(), count);
  }
}

TEST_F(Reveal, ChoicesShowTheCursorFlashingAndTheHover) {
  box().box.has_choices = 1;
  box().choice_state.pt = 0;
  box().choice_state.hover = 1;
  update_textbox_reveal();
  const std::int32_t first = colour(0);
  // The flash may start in either phase, so the first colour is read and the next frame is only
  // required to be the other one.
  EXPECT_TRUE(first == -4 || first == -5) << first;
  EXPECT_EQ(colour(1), -38);
  update_textbox_reveal();
  EXPECT_EQ(colour(0), first == -4 ? -5 : -4);
  box().choice_state.pt = 1;
  box().choice_state.hover = -1;
  update_textbox_reveal();
  EXPECT_EQ(colour(0), -2);
  EXPECT_TRUE(colour(1) == -4 || colour(1) == -5);
  box().box.has_choices = 0;
  // With no choices the update must leave these slices alone, so the arbitrary 7 has to survive.
  GetTextSliceData(choice[0])->col = 7;
  update_textbox_reveal();
  EXPECT_EQ(colour(0), 7);
}

TEST_F(Reveal, ChoiceInputThroughTheMenusAndTheMouse) {
  MenuEngineHooks h = menu_engine_hooks();
  // The fake never moves the cursor, so any change of pt below comes from the mouse.
  h.usemenu = [](MenuState& state, std::int32_t prev, std::int32_t next) {
    g_usemenu_calls.insert(g_usemenu_calls.end(), {state.pt, prev, next});
    return false;
  };
  set_menu_engine_hooks(h);
  edit_game_slices().Root = box().sl;
  MouseState& mouse = get_mouse_state();
  // This point lies inside the second choice. Hover starts at 0 so that a look at the pointer
  // would show as a change to 1.
  mouse.position = XYPair{110, 65};
  mouse.held = 1;
  box().choice_state.hover = 0;
  update_textbox_choice();
  EXPECT_EQ(g_usemenu_calls, (std::vector<std::int32_t>{0, -2, -3}));
  // Mouse menus off: the pointer is not looked at.
  EXPECT_EQ(box().choice_state.pt, 0);
  EXPECT_EQ(box().choice_state.hover, 0);

  set_gen_bool("/mouse/mouse_menus", true);
  mouse.held = 0;
  // With the button up, the pointer moves only the hover; holding it also moves the cursor. Off
  // both choices the hover goes to -1 while the cursor stays where it was.
  update_textbox_choice();
  EXPECT_EQ(box().choice_state.hover, 1);
  EXPECT_EQ(box().choice_state.pt, 0);
  mouse.held = 1;
  update_textbox_choice();
  EXPECT_EQ(box().choice_state.pt, 1);
  mouse.position = XYPair{10, 10};
  update_textbox_choice();
  EXPECT_EQ(box().choice_state.hover, -1);
  EXPECT_EQ(box().choice_state.pt, 1);
  mouse = MouseState{};
}

TEST_F(Reveal, ClickAdvanceFollowsTheMouseSetting) {
  install_menus_hooks();
  ASSERT_NE(menu_engine_hooks().textbox_click_advance_enabled, nullptr);
  ASSERT_NE(menu_engine_hooks().update_textbox_reveal, nullptr);
  ASSERT_NE(menu_engine_hooks().update_textbox_choice, nullptr);
  // Both the menu engine's hook and the key wait's hook must follow the same setting, so each is
  // asked before and after it is turned on.
  EXPECT_FALSE(menu_engine_hooks().textbox_click_advance_enabled());
  EXPECT_FALSE(key_wait_hooks().textbox_click_advance());
  // Touch is no platform here: its setting (YES when missing) has no say.
  set_gen_bool("/mobile_options/touch_textboxes/enabled", true);
  EXPECT_FALSE(textbox_click_advance_enabled());
  set_gen_bool("/mouse/click_textboxes", true);
  EXPECT_TRUE(menu_engine_hooks().textbox_click_advance_enabled());
  EXPECT_TRUE(key_wait_hooks().textbox_click_advance());
  reset_wait_rows();
  reset_game_loop_hooks();
}

}  // namespace
