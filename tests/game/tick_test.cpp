/*
 * Drives game ticks with recorder hooks in place of the real seams and compares the names they
 * leave in a shared trace with the expected order. The fixture clears that trace, restores the
 * default answers and installs the recorders before a test starts. A test then sets flags in the
 * play state, the general words or the fake input devices, runs a tick or one of its parts, and
 * checks the trace along with the state left behind. Loops that reuse these globals reset what the
 * previous case changed, since a leftover fade, step or answer would alter the next trace.
 */
#include "game/tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/play_queues.h"
#include "game/program_paths.h"
#include "game/textboxes/textbox_actions.h"
#include "game/world_test_util.h"
#include "gamedata/session.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input_fixture.h"
#include "script/fibres.h"
#include "script/run_hooks.h"

namespace {

// Every seam the tick reaches notes its name here; the queries answer from
// the answers below and note nothing.
std::vector<std::string> trace;
// The defaults describe an undisturbed game: gameplay goes on, with no menu, text box or vehicle
// in the way. The hooks read this at call time, so a test can change an answer after the recorders
// are installed.
struct Answers {
  bool gameplay = true, menu_open = false, suspends_player = false, textbox = false;
  bool vehicle = false, vehicle_busy = false, can_open_menu = false, move_hero = false, npc_used = false;
  // Nonzero counts as a win: the random battle test expects won_battle() to be true for 1 and
  // false for 0.
  std::int32_t battle_result = 0;
  // Runs inside the NPCs' move, the last step of the game logic.
  void (*in_npcs)() = nullptr;
};
Answers answers;

void note(const std::string& s) { trace.push_back(s); }
std::string num(std::int32_t v) { return std::to_string(v); }

// Installs a complete set of hooks, so calling it again also undoes a test's own replacement hook.
// The lambdas capture nothing and work on the globals, which lets one set serve many cases. Tests
// match the noted strings whole, so changing a word or a space here breaks the counts and
// comparisons below.
void fill_recorders() {
  GameLoopHooks h;
  h.apply_editor_changes = [] { note("editor changes"); };
  h.update_playtime = [] { note("playtime"); };
  h.update_onscreen_gamepad = [] { note("gamepad"); };
  h.check_debug_keys = [] { note("debug keys"); };
  h.update_menu_item_visibility = [] { note("menu visibility"); };
  h.update_top_menu = [] { note("top menu"); };
  h.top_menu_allows_gameplay = [] { return answers.gameplay; };
  h.debugger_step_check = [] { note("debugger"); };
  h.tick_script_timers = [](std::int32_t mode) { note("timers " + num(mode)); };
  h.show_textbox = [](std::int32_t box) { note("textbox " + num(box)); };
  h.use_door = [](std::int32_t door, std::int32_t mode) { note("door " + num(door) + " mode " + num(mode)); };
  h.battle = [](std::int32_t formation) {
    note("battle " + num(formation));
    return answers.battle_result;
  };
  h.enter_map = [](bool after_battle, bool loading) {
    note(std::string("enter map") + (after_battle ? " after battle" : "") + (loading ? " loading" : ""));
  };
  h.use_npc = [](std::int32_t mode, std::int32_t npc) {
    note("use npc " + num(mode) + " " + num(npc));
    return answers.npc_used;
  };
  h.mouse_menu_and_path_input = [] { note("mouse menu"); };
  h.can_open_main_menu = [] { return answers.can_open_menu; };
  h.open_menu = [](std::int32_t record) { note("open menu " + num(record)); };
  h.play_sound_effect = [](std::int32_t sfx) { note("sfx " + num(sfx)); };
  h.menu_open = [] { return answers.menu_open; };
  h.top_menu_suspends_player = [] { return answers.suspends_player; };
  // Says yes to a single path and no to others, so move_hero cannot switch on a different setting
  // by accident.
  h.read_gen_bool = [](const std::string& path) { return path == "/mouse/move_hero" && answers.move_hero; };
  h.cancel_mouse_hero_pathing = [](std::int32_t rank) { note("cancel path " + num(rank)); };
  h.start_click_to_move = [] { note("click to move"); };
  h.update_hero_pathing = [](std::int32_t rank) { note("pathing " + num(rank)); };
  h.textbox_showing = [] { return answers.textbox; };
  h.textbox_advance_input = [] { note("textbox advance"); };
  h.textbox_mouse_choice = [] { note("textbox choice"); };
  h.textbox_key_choice = [] { note("textbox keys"); };
  h.vehicle_in_use = [] { return answers.vehicle; };
  h.vehicle_busy = [] { return answers.vehicle_busy; };
  h.update_vehicle = [] { note("vehicle"); };
  h.update_heroes_and_steps = [](std::int32_t mode) { note("party " + num(mode)); };
  h.update_npcs = [] {
    note("npcs");
    // Runs after the note, so whatever the callback causes shows up behind "npcs" in the trace.
    if (answers.in_npcs) answers.in_npcs();
  };
  h.reset_textbox = [] { note("reset textbox"); };
  h.reset_game = [] { note("reset game"); };
  h.place_party_at_start = [] { note("party at start"); };
  h.load_game_slot = [](std::int32_t slot, const std::string& kind) { note("load " + num(slot) + " " + kind); };
  h.play_song_if_changed = [](std::int32_t song) { note("song " + num(song)); };
  h.stop_current_song = [] { note("stop song"); };
  set_game_loop_hooks(h);
  set_tick_screen_hooks({[] { note("draw"); }, [] { note("present"); }});
}

// Scancodes of the arrow keys, the use key (Enter) and the menu key (Esc).
constexpr std::int32_t kScUp = 72, kScDown = 80, kScLeft = 75, kScRight = 77, kScEnter = 28, kScEsc = 1;

// Holds the world scope and the expected traces that several tests share. The lists spell out an
// undisturbed logic pass, and the tests add or cut the steps that their case changes.
class Tick : public fakeinput::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    make_start_pages();
    trace.clear();
    answers = Answers{};
    fill_recorders();
    ASSERT_TRUE(world.write_game_palette());
    // Gives the two colours that the fades use distinct palette indices, 144 and 145, so a fade to
    // the wrong one is noticed.
    for (std::int32_t n : {44, 45}) uilook()[n] = 100 + n;
  }
  void TearDown() override {
    reset_game_floor_state();
    InputTest::TearDown();
  }
  // The seams the game logic goes through with nothing to do while a
  // fade-in is queued (which blocks the player's input: no menu key).
  static std::vector<std::string> idle_logic() {
    // The menu visibility is refreshed on both sides of the top menu's update, and pathing runs
    // once for each rank from 0 to 3 before the party moves. "mouse menu" is absent because the
    // queued fade blocks input; idle_with_input() is the list that has it.
    return {"menu visibility", "top menu",  "menu visibility", "timers 0", "pathing 0",
            "pathing 1",       "pathing 2", "pathing 3",       "party 0",  "npcs"};
  }
  static std::vector<std::string> idle_logic_after_top_menu() {
    std::vector<std::string> all = idle_logic();
    // Drops "menu visibility" and "top menu", so that a case can put "debugger" between those two
    // and the rest of the logic.
    return {all.begin() + 2, all.end()};
  }
  worldtest::WorldScope world;
};

// How the screen looked when the save was loaded.
bool faded_at_load = false;
RGBcolor colour_at_load{};

// UI colour n as the grey start palette shows it: the fades' colours are
// 100 + n.
RGBcolor ui_colour_of_game(std::int32_t n) {
  // Index 44 gives 144 and so the grey 144, 144, 144. The byte holds the sum up to n = 155.
  std::uint8_t i = std::uint8_t(100 + n);
  return RGBcolor{i, i, i, 255};
}

// Flattens the pieces in the order given, which lets a case wrap its own steps around the shared
// lists.
std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One row of the tick table: setup runs on freshly reset state, expected is the whole trace, and
// goes_on is what game_tick() must return.
struct TraceCase {
  const char* what;
  std::function<void()> setup;
  std::vector<std::string> expected;
  bool goes_on;
  bool queues_ran;  // the song and fade-in countdowns moved
};

// The rows differ in where the tick is cut short. A frozen game skips the playtime, the logic and
// the countdowns but still draws and presents. A menu without gameplay stops the logic after
// "timers 2", yet the countdowns move. A quit, a new game or a game switch raised in the logic
// still lets the frame be drawn, but it is not presented, the countdowns stand still and the tick
// returns false.
TEST_F(Tick, EachKindOfTickTakesItsSteps) {
  const std::vector<std::string> head = {"playtime", "gamepad", "debug keys"};
  const TraceCase cases[] = {
      {"normal", [] {}, join({head, idle_logic(), {"draw", "present"}}), true, true},
      {"frozen", [] { play_state().logic_frozen = true; }, {"gamepad", "debug keys", "draw", "present"}, true, false},
      {"editor", [] { program_paths().editor_mode = true; },
       join({{"editor changes"}, head, idle_logic(), {"draw", "present"}}), true, true},
      {"menu without gameplay", [] { answers.gameplay = false; },
       join({head, {"menu visibility", "top menu", "timers 2", "draw", "present"}}), true, true},
      {"menu without gameplay, debugger stepping",
       [] {
         answers.gameplay = false;
         play_state().debug.script_debugger_mode = 2;
       },
       join({head, {"menu visibility", "top menu", "debugger", "timers 2", "draw", "present"}}), true, true},
      {"debugger stepping",
       [] { play_state().debug.script_debugger_mode = 3; },
       join({head, {"menu visibility", "top menu", "debugger"}, idle_logic_after_top_menu(), {"draw", "present"}}),
       true, true},
      {"fade at the next present", [] { play_state().present_fade_pending = true; },
       join({head, {"menu visibility", "top menu", "menu visibility", "timers 0", "draw", "present"}}), true, true},
      {"debug keys off", [] { gen()[101] |= 1 << 8; },
       join({{"playtime", "gamepad"}, idle_logic(), {"draw", "present"}}), true, true},
      {"debug keys off, -debugkeys",
       [] {
         // The row above shows that this bit takes "debug keys" out of the trace; with the option
         // set as well, the step is back.
         gen()[101] |= 1 << 8;
         set_debug_keys_option(true);
       },
       join({head, idle_logic(), {"draw", "present"}}), true, true},
      {"quit inside the logic", [] { answers.in_npcs = [] { play_state().quit_flag = true; }; },
       join({head, idle_logic(), {"draw"}}), false, false},
      {"new game inside the logic", [] { answers.in_npcs = [] { play_state().new_game_flag = true; }; },
       join({head, idle_logic(), {"draw"}}), false, false},
      {"switch inside the logic", [] { answers.in_npcs = [] { play_state().switch_game_path = "/g/next.rpg"; }; },
       join({head, idle_logic(), {"draw"}}), false, false},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.what);
    reset_game_floor_state();
    // Two rows set bit 8 of this word, so it is cleared for each row; left set, it would remove
    // "debug keys" from the traces that expect it.
    gen()[101] = 0;
    answers = Answers{};
    fill_recorders();
    trace.clear();
    c.setup();
    // Both countdowns start at 3, so one step leaves 2 and no step leaves 3. At 2 the song is not
    // due yet, which is why no "song" appears in the trace, and the fade stays queued throughout
    // the logic and keeps the player's input blocked.
    play_state().delayed_song = {3, 4};
    play_state().queued_fade_in = {true, 3, 0};
    EXPECT_EQ(game_tick(), c.goes_on);
    EXPECT_EQ(trace, c.expected);
    EXPECT_EQ(play_state().delayed_song.countdown, c.queues_ran ? 2 : 3);
    EXPECT_EQ(play_state().queued_fade_in.count, c.queues_ran ? 2 : 3);
  }
}

// With gameplay off, script 9 must still be waiting in the queue after the tick, and the on-key
// script 5 must not have joined it. With gameplay on, the same tick empties the queue.
TEST_F(Tick, AMenuWithoutGameplayStartsNoScriptAndNoOnKeyTrigger) {
  const ScriptRunHooks before = script_run_hooks();
  ScriptRunHooks r = before;
  // Reports a key as down on every call, so the on-key script would be due in both passes.
  r.any_key_down = [] { return true; };
  set_script_run_hooks(r);
  gen()[215] = 5;  // the default on-key script
  for (bool gameplay : {false, true}) {
    SCOPED_TRACE(gameplay);
    // The pass without gameplay leaves script 9 queued; without this the second pass would start
    // with two entries.
    clear_trigger_queue();
    answers.gameplay = gameplay;
    trigger_script(9, 0, false, "test", "", 0);
    ASSERT_TRUE(game_tick());
    if (gameplay) {
      // Both the queued script and the on-key one were started.
      EXPECT_EQ(queued_fibre_count(), 0);
    } else {
      ASSERT_EQ(queued_fibre_count(), 1);
      EXPECT_EQ(queued_fibre(0).id, 9);
    }
  }
  clear_trigger_queue();
  // Puts back the hooks saved at the top, because the replacement would go on reporting a held key
  // to whatever runs next.
  set_script_run_hooks(before);
}

// The fake graphics layer logs sleeps in place of waiting. An ordinary tick must log at least one;
// a tick that ends through the quit flag, and so presents nothing, must log none.
TEST_F(Tick, TheTickWaitsForItsDeadlineOnlyWhenPresented) {
  fakegfx::sleeps.clear();
  EXPECT_TRUE(game_tick());
  EXPECT_FALSE(fakegfx::sleeps.empty());
  fakegfx::sleeps.clear();
  play_state().quit_flag = true;
  EXPECT_FALSE(game_tick());
  EXPECT_TRUE(fakegfx::sleeps.empty());
}

// Facings run clockwise from up: 0 up, 1 right, 2 down, 3 left. xgo and ygo hold the distance
// still to go, with the sign opposite to the movement on screen, so a step right starts at -20 and
// a step up at 20.
struct ArrowCase {
  const char* what;
  std::vector<std::int32_t> held;
  std::int32_t facing, xgo, ygo;
};

// The order of precedence is up, down, left, right, whatever the order of pressing: the last case
// presses right first and up last, and still steps up.
TEST_F(Tick, TheFirstHeldArrowWins) {
  const ArrowCase cases[] = {
      {"up over down", {kScUp, kScDown}, 0, 0, 20},
      {"down over left", {kScDown, kScLeft}, 2, 0, -20},
      {"left over right", {kScLeft, kScRight}, 3, 20, 0},
      {"right", {kScRight}, 1, -20, 0},
      {"all four", {kScRight, kScLeft, kScDown, kScUp}, 0, 0, 20},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the hero back on a tile, since the distance left from the previous case's step would
    // keep a new one from starting.
    main_module_init();
    fakeinput::dev = fakeinput::Devices{};
    for (std::int32_t sc : c.held) press(sc);
    trace.clear();
    ASSERT_TRUE(game_tick());
    EXPECT_EQ(cats()[0].dir, c.facing);
    EXPECT_EQ(hero_motion()[0].xgo, c.xgo);
    EXPECT_EQ(hero_motion()[0].ygo, c.ygo);
    // Taking a step by key drops the leader's mouse path, exactly once per tick.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "cancel path 0"), 1);
    for (std::int32_t sc : c.held) release(sc);
  }
}

struct NoStepCase {
  const char* what;
  std::function<void()> setup;
};

// The right arrow stays held through the whole test, so the case's own condition is the one thing
// that can hold the step back. Neither the position, the facing nor the mouse path may change.
TEST_F(Tick, NoStepOffATileOrWhileInputIsBlocked) {
  const NoStepCase cases[] = {
      {"x still to go", [] { hero_motion()[0].xgo = 5; }},
      {"y still to go", [] { hero_motion()[0].ygo = -5; }},
      {"text box", [] { answers.textbox = true; }},
      {"fade-in queued", [] { play_state().queued_fade_in = {true, 5, 0}; }},
      {"free camera", [] { play_state().free_camera = true; }},
      {"suspended", [] { gen()[44] = 1 << 1; }},
      {"vehicle busy", [] { answers.vehicle_busy = true; }},
      {"menu suspends the player",
       [] {
         answers.menu_open = true;
         answers.suspends_player = true;
       }},
  };
  press(kScRight);
  for (const NoStepCase& c : cases) {
    SCOPED_TRACE(c.what);
    main_module_init();
    gen()[44] = 0;
    answers = Answers{};
    c.setup();
    // Read after the setup, because the first case puts 5 here. The recorder for the party's move
    // shifts nobody, so the value must be the same after the tick.
    std::int32_t xgo = hero_motion()[0].xgo;
    // Facing down differs from the 1 that a step to the right would set, so even a mere turn would
    // be caught.
    cats()[0].dir = 2;
    trace.clear();
    ASSERT_TRUE(game_tick());
    EXPECT_EQ(hero_motion()[0].xgo, xgo);
    EXPECT_EQ(cats()[0].dir, 2);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "cancel path 0"), 0);
  }
  // An open menu that leaves the player free does not stop the step.
  main_module_init();
  answers = Answers{};
  answers.menu_open = true;
  ASSERT_TRUE(game_tick());
  EXPECT_EQ(hero_motion()[0].xgo, -20);
}

// Enter and the right arrow are held together. Once the hook reports that an NPC was used, the
// arrow is not served in that tick, and the leader's path is cancelled as it would be for a step.
TEST_F(Tick, TheUseKeyUsesTheNpcInFrontInsteadOfStepping) {
  answers.npc_used = true;
  press(kScEnter);
  press(kScRight);
  ASSERT_TRUE(game_tick());
  EXPECT_EQ(hero_motion()[0].xgo, 0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "use npc 0 -1"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "cancel path 0"), 1);

  // Not used: the arrow still steps. With a vehicle in use it is not asked.
  release(kScEnter);
  for (bool vehicle : {false, true}) {
    main_module_init();
    answers = Answers{};
    // Read by the recorders as "in use" but not "busy", which is enough to keep the use key from
    // asking for an NPC.
    answers.vehicle = vehicle;
    trace.clear();
    fakeinput::dev.pressed[kScEnter] = true;
    ASSERT_TRUE(game_tick());
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "use npc 0 -1"), vehicle ? 0 : 1) << vehicle;
    // A vehicle in use drops the menu and would move itself.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "vehicle"), vehicle ? 1 : 0);
  }
}

TEST_F(Tick, TheMenuKeyOpensTheMainMenuOnlyOnATile) {
  answers.can_open_menu = true;
  // The word holds the sound's number plus one, so 4 is expected to play as "sfx 3".
  gen()[173] = 4;  // sound 3
  press(kScEsc);
  ASSERT_TRUE(game_tick());
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "open menu 0"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "sfx 3"), 1);
  release(kScEsc);

  // A mouse request off the tile waits; on the tile it opens the menu.
  trace.clear();
  play_state().menu_request = true;
  // Halfway through a step. The recorders move nobody, so the hero is still off the tile at the
  // end of this tick and the request has to survive it.
  hero_motion()[0].ygo = 10;
  ASSERT_TRUE(game_tick());
  EXPECT_TRUE(play_state().menu_request);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "open menu 0"), 0);
  hero_motion()[0].ygo = 0;
  ASSERT_TRUE(game_tick());
  EXPECT_FALSE(play_state().menu_request);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "open menu 0"), 1);

  // Blocked or forbidden by the map: the request is dropped unserved.
  for (int forbid = 0; forbid < 2; ++forbid) {
    trace.clear();
    play_state().menu_request = true;
    if (forbid) {
      // The map data has to be sized before index 379 is written.
      dim_gmap(760);
      gmap()[379] = 1;
    } else {
      answers.textbox = true;
    }
    ASSERT_TRUE(game_tick());
    EXPECT_FALSE(play_state().menu_request);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "open menu 0"), 0);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "mouse menu"), 0);
    answers.textbox = false;
  }

  // Word 196 runs its script in place of the menu.
  dim_gmap(760);
  trace.clear();
  gen()[196] = 12;
  play_state().menu_request = true;
  ASSERT_TRUE(game_tick());
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "open menu 0"), 0);
  // The script is still queued when the tick returns: the menu request is handled after the point
  // at which the tick starts its waiting scripts.
  ASSERT_EQ(queued_fibre_count(), 1);
  EXPECT_EQ(queued_fibre(0).id, 12);
}

// Bit 7 holds back the advance and bit 12 swaps the mouse choice for the key choice. The four
// values cover each combination; with both bits set, "textbox keys" is the one text box step left.
TEST_F(Tick, TextBoxInputFollowsWord44) {
  answers.textbox = true;
  for (std::int32_t bits : {0, 1 << 7, 1 << 12, (1 << 7) | (1 << 12)}) {
    gen()[44] = bits;
    trace.clear();
    ASSERT_TRUE(game_tick());
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "textbox advance"), (bits & (1 << 7)) ? 0 : 1) << bits;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "textbox choice"), (bits & (1 << 12)) ? 0 : 1) << bits;
    // Bit 12 suspends the mouse alone: the keys still move the choice.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "textbox keys"), (bits & (1 << 12)) ? 1 : 0) << bits;
  }
}

// A box advanced anywhere in the logic leaves its door for the logic's end.
TEST_F(Tick, ATextBoxsDoorIsUsedAtTheEndOfTheLogic) {
  // Defers the door from the last step of the logic, the latest moment at which a box could be
  // advanced there. The door must still be used in the same tick, before the frame is drawn.
  answers.in_npcs = [] {
    TextBox box;
    box.door = 6;
    defer_textbox_actions(box, false, false, false, true);
  };
  ASSERT_TRUE(game_tick());
  const auto npcs = std::find(trace.begin(), trace.end(), "npcs");
  ASSERT_NE(npcs, trace.end());
  // Reading three entries stays within the trace even if the door is missing, as "draw" and
  // "present" would then follow "npcs".
  EXPECT_EQ(std::vector<std::string>(npcs, npcs + 3), (std::vector<std::string>{"npcs", "door 6 mode 0", "draw"}));
}

// Fills every request at once and checks the order in which they are served: text box, door,
// battle, map reload, NPC. Afterwards each request must be back at its empty value.
TEST_F(Tick, ScriptRequestsAreServedInOrderAndCleared) {
  install_game_hooks();
  std::set<std::int32_t> countdowns;
  // The seeds sample the random battle countdown, and the seed doubles as the battle's result, so
  // a result kept from the previous round would show.
  for (int seed = 1; seed <= 40; ++seed) {
    seed_random(seed);
    trace.clear();
    answers.battle_result = seed;
    ScriptRequests& r = play_state().script_requests;
    // Door, battle and NPC requests are stored plus one so that 0 can mean none: 3 becomes door 2,
    // 5 becomes battle 4 and 4 becomes NPC 3. The text box number is passed on unchanged, and the
    // 1 after the door is its mode.
    r = {7, 3, 1, 5, true, 4};
    play_state().party_dead = true;
    process_scripts();
    EXPECT_EQ(trace, (std::vector<std::string>{"textbox 7", "door 2 mode 1", "battle 4", "enter map after battle", "enter map",
                                               "use npc 2 3"}));
    EXPECT_EQ(r.textbox_request, 0);
    EXPECT_EQ(r.door_request, 0);
    EXPECT_EQ(r.battle_request, 0);
    EXPECT_FALSE(r.map_reload_request);
    EXPECT_EQ(r.npc_use_request, 0);
    EXPECT_FALSE(play_state().party_dead);
    EXPECT_EQ(script_run_hooks().last_battle_result(), seed);
    const QueuedFadeIn& fade = play_state().queued_fade_in;
    EXPECT_TRUE(fade.pending);
    EXPECT_EQ(fade.count, 2);
    EXPECT_EQ(fade.mode, 0);
    countdowns.insert(play_state().random_battle_countdown);
  }
  // Each draw must lie from 40 to 159. The count of distinct values below guards against a
  // countdown that stays in range but hardly varies.
  EXPECT_GE(*countdowns.begin(), 40);
  EXPECT_LE(*countdowns.rbegin(), 159);
  EXPECT_GT(countdowns.size(), 10u);
  // Nothing asked: nothing served.
  trace.clear();
  process_scripts();
  EXPECT_TRUE(trace.empty());
  // The floor's reset gives the scripts' slot back to its default.
  reset_game_floor_state();
  // The slot must answer 0 despite the 7 stored here, which shows that it no longer reads the play
  // state.
  play_state().last_battle_result = 7;
  EXPECT_EQ(script_run_hooks().last_battle_result(), 0);
}

TEST_F(Tick, ARequestMadeWhileOneIsServedWaitsForTheNextTick) {
  // Serving each request asks for another of its kind (a fight whose end
  // starts a fight): the new one is kept for the next call, not lost.
  GameLoopHooks h = game_loop_hooks();
  h.show_textbox = [](std::int32_t box) {
    note("textbox " + num(box));
    play_state().script_requests.textbox_request = box + 2;
  };
  h.use_door = [](std::int32_t door, std::int32_t) {
    note("door " + num(door));
    // A request has to be cleared before its hook is called; clearing it afterwards would wipe out
    // what the hook asks for here. Door request 5 is served as door 4, which stores 7, and the
    // next call serves door 6.
    play_state().script_requests.door_request = door + 3;
  };
  h.battle = [](std::int32_t formation) {
    note("battle " + num(formation));
    play_state().script_requests.battle_request = formation + 3;
    return 0;
  };
  h.use_npc = [](std::int32_t, std::int32_t npc) {
    note("use npc " + num(npc));
    play_state().script_requests.npc_use_request = npc + 3;
    return true;
  };
  set_game_loop_hooks(h);
  ScriptRequests& r = play_state().script_requests;
  r = {1, 5, 0, 4, false, 3};
  process_scripts();
  EXPECT_EQ(trace, (std::vector<std::string>{"textbox 1", "door 4", "battle 3", "enter map after battle", "use npc 2"}));
  trace.clear();
  process_scripts();
  EXPECT_EQ(trace, (std::vector<std::string>{"textbox 3", "door 6", "battle 5", "enter map after battle", "use npc 4"}));
}

// The idle logic with no fade-in queued: the menu key's mouse input runs.
std::vector<std::string> idle_with_input() {
  std::vector<std::string> all = {"menu visibility", "top menu", "menu visibility", "timers 0", "mouse menu"};
  for (const char* s : {"pathing 0", "pathing 1", "pathing 2", "pathing 3", "party 0", "npcs"}) all.push_back(s);
  return all;
}

// Calls game_logic() directly, so no present follows and the fade's count is seen as it was
// queued, at 1. A scripted battle queues 2 instead.
TEST_F(Tick, ARandomBattleIsFoughtOnceThePartyHasMoved) {
  GameLoopHooks h = game_loop_hooks();
  h.update_heroes_and_steps = [](std::int32_t mode) {
    note("party " + num(mode));
    // Holds the formation itself, not the number plus one as script requests do: 3 is fought as
    // battle 3, and -1 stands for no battle.
    play_state().random_battle = 3;
  };
  set_game_loop_hooks(h);
  for (std::int32_t result : {1, 0}) {
    SCOPED_TRACE(result);
    trace.clear();
    answers.battle_result = result;
    PlayState& p = play_state();
    p.battle_no_closing_fade = true;
    // The previous round's battle queued a fade-in, which would block input and take "mouse menu"
    // out of the trace.
    p.queued_fade_in = {};
    game_logic();
    std::vector<std::string> want = idle_with_input();
    // Inserting before the last entry puts the battle and the return to the map between the
    // party's move and the NPCs' move.
    want.insert(want.end() - 1, {"battle 3", "enter map after battle"});
    EXPECT_EQ(trace, want);
    EXPECT_EQ(p.random_battle, -1);
    EXPECT_FALSE(p.battle_no_closing_fade);
    EXPECT_EQ(p.last_battle_result, result);
    EXPECT_EQ(won_battle(), result != 0);
    EXPECT_TRUE(p.queued_fade_in.pending);
    EXPECT_EQ(p.queued_fade_in.count, 1);
    EXPECT_EQ(p.queued_fade_in.mode, 0);
  }
  // Nothing asked: no battle.
  fill_recorders();
  trace.clear();
  play_state().queued_fade_in = {};
  game_logic();
  EXPECT_EQ(trace, idle_with_input());
}

// Entering the map by request draws a new countdown of at least 40 but, unlike a battle, queues no
// fade-in.
TEST_F(Tick, AMapReloadAloneRestartsTheBattleCountdown) {
  play_state().random_battle_countdown = 0;
  play_state().script_requests.map_reload_request = true;
  process_scripts();
  EXPECT_EQ(trace, std::vector<std::string>{"enter map"});
  EXPECT_GE(play_state().random_battle_countdown, 40);
  EXPECT_FALSE(play_state().queued_fade_in.pending);
}

struct HeroHealth {
  std::int32_t id, hp, max_hp;
};

// Slots not listed keep what main_module_init() gives them, so "dead" with its single hero relies
// on the others being empty.
struct DeathCase {
  const char* what;
  std::vector<HeroHealth> slots;  // slots 0-3
  std::int32_t living;
};

// A hero counts as living with HP above 0, or with a maximum of 0, and an id of -1 marks an empty
// slot whatever its HP. In "one of four" the first two are at 0 of 10, the third is empty, and the
// last has 1 HP, which gives 1.
TEST_F(Tick, LivingHeroesAreCountedOverTheActiveSlots) {
  const DeathCase cases[] = {
      {"dead", {{0, 0, 10}}, 0},
      {"no maximum", {{0, 0, 0}}, 1},
      {"wounded", {{0, 5, 10}}, 1},
      {"empty slots", {{-1, 5, 10}, {-1, 5, 10}, {-1, 5, 10}, {-1, 5, 10}}, 0},
      {"one of four", {{0, 0, 10}, {1, 0, 10}, {-1, 3, 3}, {3, 1, 10}}, 1},
  };
  for (const DeathCase& c : cases) {
    SCOPED_TRACE(c.what);
    main_module_init();
    for (std::size_t s = 0; s < c.slots.size(); ++s) {
      HeroState& hero = party()[std::int32_t(s)];
      hero.id = c.slots[s].id;
      hero.stats.cur[kStatHP] = c.slots[s].hp;
      hero.stats.max[kStatHP] = c.slots[s].max_hp;
    }
    // A reserve hero never keeps the party alive.
    party()[4].id = 2;
    party()[4].stats.cur[kStatHP] = 9;
    EXPECT_EQ(count_living_heroes(), c.living);
    EXPECT_EQ(party_is_dead(), c.living == 0);
  }
}

TEST_F(Tick, APartyDeathIsLookedAtWhenAsked) {
  party()[0].id = 0;
  // Current HP is 0, so a maximum above 0 is what makes this hero dead; with a maximum of 0 he
  // would count as living.
  party()[0].stats.max[kStatHP] = 10;
  // Not asked: a dead party is not noticed.
  ASSERT_TRUE(game_tick());
  EXPECT_FALSE(play_state().party_dead);
  // Asked, with no death script: fade to UI colour 45 and quit, unpresented.
  play_state().check_party_death = true;
  trace.clear();
  EXPECT_FALSE(game_tick());
  EXPECT_FALSE(play_state().check_party_death);
  EXPECT_TRUE(play_state().quit_flag);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "reset textbox"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "present"), 0);
  // The screen is left on the flat fade colour, since the game quits and no fade-in brings the
  // palette back.
  EXPECT_FALSE(flat_colour_state().shows_palette);
  EXPECT_EQ(flat_colour_state().colour, library_master_palette()[uilook_at(45)]);
}

// With word 42 naming a script, a wipe queues it under the "death" trigger, clears party_dead and
// leaves the quit flag alone.
TEST_F(Tick, TheDeathScriptRunsInsteadOfTheQuit) {
  gen()[42] = 9;
  for (bool faded_out : {false, true}) {
    SCOPED_TRACE(faded_out);
    main_module_init();
    clear_trigger_queue();
    // Sets whether the screen is already on a flat colour. If it is, the wipe queues no fade-in;
    // if the palette still shows, it queues one with count 1 and mode -1.
    flat_colour_state().shows_palette = !faded_out;
    play_state().party_dead = true;
    party_wipe();
    EXPECT_FALSE(play_state().party_dead);
    EXPECT_FALSE(play_state().quit_flag);
    ASSERT_EQ(queued_fibre_count(), 1);
    EXPECT_EQ(queued_fibre(0).id, 9);
    EXPECT_EQ(queued_fibre(0).trigger_type, "death");
    const QueuedFadeIn& fade = play_state().queued_fade_in;
    EXPECT_EQ(fade.pending, !faded_out);
    if (!faded_out) {
      EXPECT_EQ(fade.count, 1);
      EXPECT_EQ(fade.mode, -1);
    }
  }
}

// Expected effects of one load: whether the screen is faded out before the slot is read, and
// whether the current song is set to stop.
struct LoadCase {
  const char* what;
  std::string kind;
  bool keep_music;
  bool fades;
  bool song_stops;
};

// The load runs once the logic is done and before the frame is drawn, with the game reset and the
// party placed ahead of it. A "quick" load skips the fade but still stops the song; the keep-music
// bit spares the song but still fades.
TEST_F(Tick, ALoadRequestResetsTheGameAndLoadsAfterTheLogic) {
  const LoadCase cases[] = {
      {"plain", "", false, true, true},
      {"quick", "quick", false, false, true},
      {"keep music", "", true, true, false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    main_module_init();
    // ui_colour_of_game() is right only under the grey palette, so it is set up again for each
    // case.
    gfxtest::set_grey_master();
    world.sink.clear();
    flat_colour_state().shows_palette = true;
    // Bitset 40: word 177 + 24 / 16, bit 24 % 16.
    gen()[178] = c.keep_music ? 1 << 8 : 0;
    // The slot is stored plus one, with 0 for no request: 3 is loaded as slot 2.
    play_state().load_request = {3, c.kind};
    GameLoopHooks h = game_loop_hooks();
    h.load_game_slot = [](std::int32_t slot, const std::string& kind) {
      note("load " + num(slot) + " " + kind);
      // Captured inside the hook because the fade must be complete when the slot is loaded;
      // looking after the tick would not prove that order.
      faded_at_load = !flat_colour_state().shows_palette;
      colour_at_load = flat_colour_state().colour;
    };
    set_game_loop_hooks(h);
    trace.clear();
    ASSERT_TRUE(game_tick());
    // Keeps just the steps behind the NPCs' move, which are the ones a load request adds to.
    std::vector<std::string> after_logic(std::find(trace.begin(), trace.end(), "npcs") + 1, trace.end());
    EXPECT_EQ(after_logic, (std::vector<std::string>{"reset game", "party at start", "load 2 " + c.kind, "draw",
                                                     "present"}));
    EXPECT_EQ(play_state().load_request.slot, 0);
    EXPECT_EQ(play_state().load_request.kind, "");
    EXPECT_TRUE(world.sink.has(ErrorLevel::DebugLine, "  Loadgame requested; resetgame"));
    EXPECT_EQ(faded_at_load, c.fades);
    if (c.fades) {
      EXPECT_EQ(colour_at_load, ui_colour_of_game(44));
      // Queued (1, -1) and already counted down once after the present.
      EXPECT_TRUE(play_state().queued_fade_in.pending);
      EXPECT_EQ(play_state().queued_fade_in.mode, -1);
      EXPECT_EQ(play_state().queued_fade_in.count, 0);
    }
    // Queued 2 ahead and counted once by this tick's song step.
    EXPECT_EQ(play_state().delayed_song.countdown, c.song_stops ? 1 : 0);
    if (c.song_stops) {
      // The stop is queued as song -1 through the same delayed slot that ordinary songs use.
      EXPECT_EQ(play_state().delayed_song.song, -1);
    }
  }
}

}  // namespace

namespace {

TEST_F(Tick, AHeldClickMovesTheLeaderAgainAfterThreeQuartersOfASecond) {
  answers.move_hero = true;
  // Counts since the last trace.clear(), so the expected numbers below cover just the ticks run
  // after it.
  auto restarts = [] { return std::count(trace.begin(), trace.end(), "click to move"); };
  // A tick without a button first: the click that focuses a window is no
  // game input.
  ASSERT_TRUE(game_tick());
  fakeinput::dev.buttons = 1;
  fakeinput::dev.clicks = 1;
  ASSERT_TRUE(game_tick());
  EXPECT_EQ(restarts(), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "cancel path 0"), 1);
  // Held: not again within 0.75 s of the click, then every tick.
  trace.clear();
  ASSERT_TRUE(game_tick());
  EXPECT_EQ(restarts(), 0);
  // Takes the clock past the 0.75 s wait. The two ticks that follow must both restart the
  // movement, so a repeat does not begin a new wait.
  fakegfx::now += 0.8;
  ASSERT_TRUE(game_tick());
  ASSERT_TRUE(game_tick());
  EXPECT_EQ(restarts(), 2);
  // Released: nothing more.
  trace.clear();
  fakeinput::dev.buttons = 0;
  ASSERT_TRUE(game_tick());
  ASSERT_TRUE(game_tick());
  EXPECT_EQ(restarts(), 0);
  // Without the game's setting a click does nothing.
  answers.move_hero = false;
  fakeinput::dev.buttons = 1;
  fakeinput::dev.clicks = 1;
  ASSERT_TRUE(game_tick());
  EXPECT_EQ(restarts(), 0);
}

}  // namespace
