// The target picker's and the party-hero chooser's mouse, on the frame
// script: heroes in party slots 0 (HP 10) and 1 (HP 15), slot 2 empty;
// attack 0 cures by the average hero's HP, 12 at first.
#include "screens/target_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/battle_math/battle_test_util.h"
#include "game/game_state.h"
#include "game/party/outside_battle.h"
#include "game/state/audio.h"
#include "game/world_test_util.h"
#include "gamedata/attacks.h"
#include "gamedata/recordfiles.h"
#include "kit/scripted_random.h"
#include "menus/nav_fixture.h"
#include "screens/frame_script.h"
#include "screens/screens_floor.h"

namespace {

using framescript::MouseStep;

constexpr int kEnter = 28;
// Frames the script allows before it gives up, for clicks that neither choose nor cancel.
constexpr int kGiveUp = 12;
// The effects the sounds' general words name, less one.
constexpr int kCancelSfx = 11, kCursorSfx = 12;

std::vector<int> g_sounds;

// Target row k spans (x offset + 84, 8 + 20 k), 152 by 20.
constexpr int row_y(int k) { return 18 + 20 * k; }
// The middle of a row at offset 0: 84 + 152 / 2 = 160.
constexpr int kRowX = 160;
// The chooser's cell k spans (95 + 30 k, 95), 30 by 30, in its box (90,
// 74), 140 by 52.
constexpr int cell_x(int k) { return 110 + 30 * k; }
constexpr int kCellY = 110;

class PickerMouseTest : public navtest::NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    start_modal_screen();
    SETBINSIZE(binATTACK, 0);
    gen()[34] = 3;
    gen()[89] = 0;
    // A general word holds its effect's number plus one, so the hook below hears 11 for the 12
    // stored here.
    gen()[174] = kCancelSfx + 1;
    gen()[175] = kCursorSfx + 1;
    GameAudioHooks audio = game_audio_hooks();
    // The picker's sounds are recorded through the stop call, so g_sounds lists effect numbers in
    // the order they were asked for.
    audio.stop_sfx = [](std::int32_t effect) { g_sounds.push_back(effect); };
    set_game_audio_hooks(audio);
    install_screens_hooks();
  }
  void TearDown() override {
    reset_screens_floor_state();
    NavTest::TearDown();
  }
  // Setting 0 takes one target, 1 takes all and 2 lets the player switch between them.
  static void write_cure(int setting) {
    std::vector<int> w = battletest::cure_attack_record(setting);
    save_attack_record(w, 0);
  }
  // The script, from an idle pointer in the corner and no sound yet.
  static void script(std::vector<int> keys, std::vector<MouseStep> mouse) {
    framescript::start(kGiveUp);
    framescript::put_mouse({0, 0, 0, 0});
    framescript::keys = std::move(keys);
    framescript::mouse = std::move(mouse);
    g_sounds.clear();
  }
  // The button goes down on the given frame and up on the next, so a second click needs a frame at
  // least two later.
  static std::vector<MouseStep> click(int frame, int x, int y, int button = 1) {
    return {{frame, x, y, button}, {frame + 1, x, y, 0}};
  }
  // The steps are joined without renumbering, so b has to be given frames after a's last, as with
  // clicks on frames 0 and 2.
  static std::vector<MouseStep> then(std::vector<MouseStep> a, const std::vector<MouseStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  static bool heard(int effect) { return std::find(g_sounds.begin(), g_sounds.end(), effect) != g_sounds.end(); }
  worldtest::WorldScope world;
  testkit::ScriptedRandom dice;
};

TEST_F(PickerMouseTest, ClicksOnTheRowsPickOneOrAllTargets) {
  std::vector<MouseStep> drag_down;
  framescript::start(kGiveUp);
  framescript::drag(0, kRowX, row_y(0) - 6, row_y(1) + 12, 8);
  // Copied out because the script is started anew for each case. The drag runs from y 12 to y 50,
  // 38 pixels, well over the 20 that switch to all targets.
  drag_down = framescript::mouse;
  struct Case {
    const char* what;
    // At offset 36 the rows span x 120 to 272. A click at 250 hits a row only because of the
    // shift, and one at 100 misses although it would hit at offset 0.
    int setting, x_offset;
    std::vector<int> keys;
    std::vector<MouseStep> mouse;
    bool used;
    // The average of 10 and 15 is 12.5, taken as 12, so a single cure gives 22 or 27. With all
    // targets hero 0 is cured first, the average becomes (22 + 15) / 2 = 18.5, taken as 18, and
    // hero 1 gets 33.
    int hp0, hp1;
    int sound;  // heard on the way, -1 none asked
  } cases[] = {
      {"a click on the cursor's row", 0, 0, {}, click(0, kRowX, row_y(0)), true, 22, 15, -1},
      {"a click on another row moves there, a second uses", 0, 0, {},
       then(click(0, kRowX, row_y(1)), click(2, kRowX, row_y(1))), true, 10, 27, kCursorSfx},
      {"one click on another row only moves there", 0, 0, {}, click(0, kRowX, row_y(1)), false, 10, 15, kCursorSfx},
      {"an empty slot's row refuses and Use takes the cursor's", 0, 0, {0, 0, kEnter},
       click(0, kRowX, row_y(2)), true, 22, 15, kCancelSfx},
      {"a click outside the rows cancels", 0, 0, {}, click(0, 40, 40), false, 10, 15, kCancelSfx},
      {"a right click outside them too", 0, 0, {}, click(0, 40, 40, 2), false, 10, 15, kCancelSfx},
      {"a right click on a row with one target does nothing", 0, 0, {0, 0, kEnter}, click(0, kRowX, row_y(1), 2),
       true, 22, 15, -1},
      {"the player's choice: a right click for all", 2, 0, {},
       then(click(0, kRowX, row_y(1), 2), click(2, kRowX, row_y(1))), true, 22, 33, kCursorSfx},
      {"and a second right click for one again", 2, 0, {0, 0, 0, 0, kEnter},
       then(click(0, kRowX, row_y(1), 2), click(2, kRowX, row_y(1), 2)), true, 22, 15, kCursorSfx},
      {"a drag of more than 20 pixels for all", 2, 0, {0, 0, 0, 0, 0, 0, 0, 0, kEnter}, drag_down, true, 22, 33,
       kCursorSfx},
      {"all forced: a right click keeps all", 1, 0, {0, 0, kEnter}, click(0, kRowX, row_y(0), 2), true, 22, 33, -1},
      {"the rows move with the offset", 0, 36, {}, click(0, 250, row_y(0)), true, 22, 15, -1},
      {"and the offset's left margin is outside them", 0, 36, {}, click(0, 100, row_y(0)), false, 10, 15,
       kCancelSfx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_cure(c.setting);
    // A cure changes the HP, so both heroes are put back before each case.
    battletest::put_hero(0, 10);
    battletest::put_hero(1, 15);
    // The picker keeps its cursor and the choice of all between uses; without this reset a case
    // would start from the one before.
    outside_battle_targets() = {};
    script(c.keys, c.mouse);
    EXPECT_EQ(use_attack_outside_battle(0, -1, -1, "Cure", c.x_offset, true), c.used);
    EXPECT_EQ(party()[0].stats.cur[0], c.hp0);
    EXPECT_EQ(party()[1].stats.cur[0], c.hp1);
    // Asks only that the sound was heard at some point; -1 does not claim silence.
    if (c.sound >= 0) {
      EXPECT_TRUE(heard(c.sound));
    }
  }
}

TEST_F(PickerMouseTest, TheChooserTakesClicksOnItsCells) {
  battletest::put_hero(0, 10);
  battletest::put_hero(1, 15);
  std::vector<MouseStep> drag_over;
  framescript::start(kGiveUp);
  // The button stays down from x 110 over 125, where cell 1 begins, to 140, and comes up there on
  // frame 3. Enter then takes hero 1.
  framescript::mouse = {{0, cell_x(0), kCellY, 1}, {1, cell_x(0) + 15, kCellY, 1}, {2, cell_x(1), kCellY, 1},
                        {3, cell_x(1), kCellY, 0}};
  drag_over = framescript::mouse;
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::vector<MouseStep> mouse;
    // Cancelling gives -1, and so does a run that only moved the choice and was then given up. The
    // cases with an Enter show where the choice stood after the mouse: still on hero 0 when a
    // click was refused or ignored.
    int chosen;
    int sound;  // heard on the way, -1 none asked
  } cases[] = {
      {"a click on the chosen hero", {}, click(0, cell_x(0), kCellY), 0, -1},
      {"a click on another hero moves the choice", {}, click(0, cell_x(1), kCellY), -1, kCursorSfx},
      {"and a second click takes it", {}, then(click(0, cell_x(1), kCellY), click(2, cell_x(1), kCellY)), 1, -1},
      {"dragged over a hero the choice follows", {0, 0, 0, 0, kEnter}, drag_over, 1, -1},
      {"an empty cell refuses", {0, 0, kEnter}, click(0, cell_x(2), kCellY), 0, kCancelSfx},
      {"the box outside the cells does nothing", {0, 0, kEnter}, click(0, 100, 80), 0, -1},
      {"a click outside the box cancels", {}, click(0, 10, 10), -1, kCancelSfx},
      {"a right click cancels", {}, click(0, cell_x(1), kCellY, 2), -1, kCancelSfx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script(c.keys, c.mouse);
    EXPECT_EQ(pick_party_hero("Whose?", false), c.chosen);
    if (c.sound >= 0) {
      EXPECT_TRUE(heard(c.sound));
    }
  }
}

}  // namespace
