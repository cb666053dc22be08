// The world's commands, run by assembled scripts as the game runs them.
#include "commands/command_floor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bitarray.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/textbox.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/map/map_data.h"
#include "game/timers/script_timers.h"
#include "game/world_seams.h"
#include "commands/world_commands_fixture.h"
#include "game/world_test_util.h"
#include "script/dispatch.h"
#include "script/script_state.h"
#include "slices/slice.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"

namespace {

using commandstest::g_refreshes;
using commandstest::WorldCommands;

// Tag 5 on after the first row, off after the last; one-time bit 5 set
// through the deprecated form.
TEST_F(WorldCommands, SettagSetsTagsAndDeprecatedOneTimeBitsThenRefreshes) {
  // A negative id asks whether the tag is off: with tag 5 on, -5 gives 0, and with tag 6 off, -6
  // gives 1. Id 1005 is one-time bit 5, a different bit from tag 5, and the value 4444 turns a tag
  // on just as 1 does.
  const std::vector<int> got =
      run({"cmd(13, 1005, 1)", "cmd(12, 1005)", "cmd(13, 5, 4444)", "cmd(12, 5)", "cmd(12, -5)", "cmd(12, -6)",
           "cmd(12, 0)", "cmd(13, 1, 1)", "cmd(13, 0, 1)", "cmd(13, -5, 0)", "cmd(13, -2147483647, 1)",
           "cmd(12, 5)", "cmd(13, 5, 0)", "cmd(12, 5)"});
  EXPECT_EQ(got, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_TRUE(once(5));
  EXPECT_FALSE(tag(5));
  EXPECT_EQ(world.reported(1, "Setting onetime tags with the settag command is deprecated"), 1);
  // Below 2 nothing happens, not even a refresh or a message.
  EXPECT_EQ(g_refreshes, 3);
  // The one message is the deprecation notice, so the refused writes to 1, 0, -5 and -2147483647
  // were silent.
  EXPECT_EQ(world.scripterr_count(), 1) << scripttest::all_texts(world.sink);
  // The whole first word is 0: tag 5 was cleared again, and the writes to 0 and 1 left no bit
  // behind.
  EXPECT_EQ(tags()[0], 0);
}

// The box waits for the tick unless general bitset 34 shows it inside the
// script.
TEST_F(WorldCommands, ShowtextboxLeavesARequestOrShowsAtOnce) {
  gen()[39] = 5;
  SETBINSIZE(binSAY, 422);
  TextBox box;
  box.lines = {"Hello"};
  SaveTextBox(box, 4);
  run({"cmd(11, 4)"});
  EXPECT_EQ(play_state().script_requests.textbox_request, 4);
  EXPECT_FALSE(textbox_state().showing);
  // A negative id replaces the waiting request for box 4 with 0, which stands for no request.
  run({"cmd(11, -3)"});
  EXPECT_EQ(play_state().script_requests.textbox_request, 0);

  // Bitset 34 lies in word 177 + 18 / 16 = 178, at bit 34 % 16 = 2, so the mask is 4.
  gen()[177 + (34 - 16) / 16] |= 1 << (34 % 16);
  run({"cmd(11, 4)"});
  EXPECT_EQ(play_state().script_requests.textbox_request, 0);
  EXPECT_TRUE(textbox_state().showing);
  EXPECT_EQ(textbox_state().id, 4);
  EXPECT_EQ(textbox_state().box.lines[0], "Hello");
  // Id 0 does not close the box: box 4 is still the current one afterwards.
  run({"cmd(11, 0)"});
  EXPECT_EQ(play_state().script_requests.textbox_request, 0);
  EXPECT_EQ(textbox_state().id, 4);
}

TEST_F(WorldCommands, AddheroRefusesAnUnknownHeroAndAFullParty) {
  // As the start-up does: range checks inside a command reach scripterr.
  install_script_hooks();
  // With 3 here, hero 2 can be added below while 9 and -1 are out of range.
  gen()[35] = 3;
  EXPECT_EQ(run({"cmd(66, 9)", "cmd(66, -1)"}), (std::vector<int>{-1, -1}));
  EXPECT_EQ(world.reported(4, "addhero: invalid hero ID 9"), 1) << scripttest::all_texts(world.sink);
  EXPECT_EQ(world.reported(4, "addhero: invalid hero ID -1"), 1);
  // A free slot: the hero joins the first one and the slot is the value.
  game_slice_tree_setup();
  // Slot 0 is taken, so hero 2 has to land in slot 1, and 1 is the command's value.
  party()[0].id = 1;
  EXPECT_EQ(run({"cmd(66, 2)"}), (std::vector<int>{1}));
  EXPECT_EQ(party()[1].id, 2);
  // The hero who joined has a slice of its own, which is deleted before the slots are overwritten
  // by hand.
  DeleteSlice(party()[1].sl);
  for (int slot = 0; slot <= kLastPartySlot; ++slot) party()[slot].id = 1;
  EXPECT_EQ(run({"cmd(66, 2)"}), (std::vector<int>{-1}));
  // Still the two errors from the bad ids: a full party gives -1 without a message.
  EXPECT_EQ(world.scripterr_count(), 2);
  for (int slot = 0; slot <= kLastPartySlot; ++slot) EXPECT_EQ(party()[slot].id, 1);
}

// Two layers of 4x3, tiles 10 + x + 4y; the pass map 4x3 of 0.
struct MapCommands : WorldCommands {
  MapCommands() {
    reset_map_data();
    map_tiles().redim(0, 1);
    for (int l = 0; l < 2; ++l) {
      TileMap& m = map_tiles()[l];
      m.width = 4;
      m.height = 3;
      m.data.assign(12, 0);
      // Layer 1 holds 10 more than layer 0 at the same place, so a result tells which layer was
      // read: (1, 2) is 19 in layer 0 and 29 in layer 1.
      for (int i = 0; i < 12; ++i) m.data[std::size_t(i)] = std::uint8_t(10 * l + 10 + i);
      m.layernum = l;
    }
    pass_map().width = 4;
    pass_map().height = 3;
    pass_map().data.assign(12, 0);
  }
  // Reads the map data directly, so the writing command is not checked through the reading one. It
  // does no clamping, so x and y have to lie on the map.
  int tile(int layer, int x, int y) const { return map_tiles()[layer].data[std::size_t(x + 4 * y)]; }
};

TEST_F(MapCommands, ReadingTilesClampsToTheMapAndDefaultsToLayer0) {
  // Positions are clamped: (-5, 0) reads (0, 0), which is 10, and (99, 99) reads (3, 2), which is
  // 10 + 3 + 8 = 21. Layers are not clamped: 2 and -1 give 0, without a message.
  EXPECT_EQ(run({"cmd(97, 1, 2)", "cmd(97, 1, 2, 1)", "cmd(97, -5, 0)", "cmd(97, 99, 99)", "cmd(97, 1, 1, 2)",
                 "cmd(97, 1, 1, -1)", "cmd(97, 1, 1, 0)"}),
            (std::vector<int>{19, 29, 10, 21, 0, 0, 15}));
  EXPECT_TRUE(world.sink.empty()) << scripttest::all_texts(world.sink);
}

TEST_F(MapCommands, WritingTilesChecksLayerAndTileAndMarksTheLayersChanged) {
  // Layer 3 and the tiles 256 and -1 are each refused, so the tiles keep 15 and 25 and the layers
  // are not marked as changed.
  run({"cmd(98, 1, 1, 7, 3)", "cmd(98, 1, 1, 256)", "cmd(98, 1, 1, -1, 1)"});
  EXPECT_EQ(tile(0, 1, 1), 15);
  EXPECT_EQ(tile(1, 1, 1), 25);
  EXPECT_FALSE(map_reload_state(MapPart::tiles).dirty);
  // Positions are clamped here too: (-5, 1) writes (0, 1), and (9, 9) writes (3, 2). Tile 255 is
  // the highest taken.
  run({"cmd(98, -5, 1, 7)", "cmd(98, 9, 9, 255, 1)"});
  EXPECT_EQ(tile(0, 0, 1), 7);
  EXPECT_EQ(tile(1, 3, 2), 255);
  EXPECT_TRUE(map_reload_state(MapPart::tiles).dirty);
  EXPECT_FALSE(map_reload_state(MapPart::pass).dirty);
}

TEST_F(MapCommands, PassBitsAreClampedAndMarkThePassMapChanged) {
  // Values are clamped as well as positions: 300 is stored as 255 and -4 as 0. The write to (9,
  // -9) lands on (3, 0), and the read at (-1, 7) finds the 66 written to (0, 2).
  EXPECT_EQ(run({"cmd(100, 2, 1, 300)", "cmd(99, 2, 1)", "cmd(100, 9, -9, -4)", "cmd(99, 3, 0)",
                 "cmd(100, 0, 2, 66)", "cmd(99, -1, 7)"}),
            (std::vector<int>{0, 255, 0, 0, 0, 66}));
  EXPECT_TRUE(map_reload_state(MapPart::pass).dirty);
  EXPECT_FALSE(map_reload_state(MapPart::tiles).dirty);
  EXPECT_TRUE(world.sink.empty()) << scripttest::all_texts(world.sink);
}

struct TimerCommands : WorldCommands {
  TimerCommands() { install_world_hooks(); }
  // Looks the timer up at each call, because command 470 changes the size of the table and a kept
  // reference might not outlive that.
  static ScriptTimer& timer(int i) { return script_timers()[std::size_t(i)]; }
};

// Left-out arguments and -1 keep what the timer has; speed -1 starts a
// stopped timer at 18 ticks a count, and a timer that ran out gets its old
// speed back.
TEST_F(TimerCommands, SettimerSetsWhatIsGivenAndRestartsAFinishedTimer) {
  // The arguments after the timer's id are count, speed, trigger, string and flags.
  run({"cmd(260, 0, 10, -1, -1, -1, -1)"});
  EXPECT_EQ(timer(0).count, 10);
  EXPECT_EQ(timer(0).speed, 18);
  // A finished timer holds its speed complemented, here ~5 = -6. Giving it a new count turns that
  // back into 5 and sets the ticks to 0.
  timer(1).speed = ~5;
  timer(1).count = -1;
  timer(1).ticks = 3;
  run({"cmd(260, 1, 4)"});
  EXPECT_EQ(timer(1).speed, 5);
  EXPECT_EQ(timer(1).count, 4);
  EXPECT_EQ(timer(1).ticks, 0);
  // Count -1 keeps the 4 set before, while speed 0 is a real value and is stored.
  run({"cmd(260, 1, -1, 0, 7, 4, 6)"});
  EXPECT_EQ(timer(1).speed, 0);
  EXPECT_EQ(timer(1).count, 4);
  EXPECT_EQ(timer(1).trigger, 7);
  // The string's id is stored one higher, so string 4 reads as 5 here.
  EXPECT_EQ(timer(1).string, 5);
  EXPECT_EQ(timer(1).flags, 6);
  EXPECT_EQ(plotstring(4).text, " 0: 04");
  // The string shows a new count at once.
  run({"cmd(260, 1, 125)"});
  // The count is shown as minutes and seconds: 125 = 2 × 60 + 5.
  EXPECT_EQ(plotstring(4).text, " 2: 05");
  EXPECT_EQ(world.scripterr_count(), 0) << scripttest::all_texts(world.sink);
  // A bad string id is reported and changes nothing else.
  run({"cmd(260, 1, -1, -1, -1, 100)"});
  EXPECT_EQ(world.reported(4, "invalid string ID 100"), 1) << scripttest::all_texts(world.sink);
  EXPECT_EQ(timer(1).string, 5);
}

TEST_F(TimerCommands, ANewTriggerDropsTheArgumentsTheSameKeepsThem) {
  run({"cmd(260, 2, 1, 1, 9)", "cmd(703, 2, 4, 5, 6)"});
  EXPECT_EQ(timer(2).args, (std::vector<std::int32_t>{4, 5, 6}));
  // The same trigger 9 again, so the three arguments stay.
  run({"cmd(260, 2, 1, 1, 9)"});
  EXPECT_EQ(timer(2).args.size(), 3u);
  // The id alone is a valid call and empties the list.
  run({"cmd(703, 2)"});
  EXPECT_TRUE(timer(2).args.empty());
  // Sets an argument first, so that there is something for the new trigger 10 to drop.
  run({"cmd(703, 2, 8)", "cmd(260, 2, 1, 1, 10)"});
  EXPECT_TRUE(timer(2).args.empty());
  EXPECT_EQ(timer(2).trigger, 10);
  EXPECT_EQ(world.scripterr_count(), 0) << scripttest::all_texts(world.sink);
}

TEST_F(TimerCommands, TimerArgumentsNeedAnIdAndAScriptToTrigger) {
  run({"cmd(703)", "cmd(703, 3, 1)", "cmd(260, 3, 1, 1, -2)", "cmd(703, 3, 1)", "cmd(703, 16, 1)"});
  EXPECT_EQ(world.reported(5, "set_timer_args needs at least one argument: ID"), 1)
      << scripttest::all_texts(world.sink);
  // Reported twice, by the second row and the fourth: a trigger of -2 does not count as a script
  // either.
  EXPECT_EQ(world.reported(5, "Timer 3 isn't set to trigger a script. Call \"set timer\" before \"set timer args\"."),
            2);
  EXPECT_EQ(world.reported(4, "invalid timer ID 16"), 1);
  EXPECT_TRUE(timer(3).args.empty());
}

TEST_F(TimerCommands, TimerIdsAreCheckedAgainstTheTableAsItIs) {
  timer(15).count = 33;
  timer(15).speed = 2;
  // The table starts with 16 timers, so 15 is the last valid id. Reading a bad id gives 0 with an
  // error, and command 261 stops timer 15 by setting its speed to 0.
  EXPECT_EQ(run({"cmd(262, 15)", "cmd(262, 16)", "cmd(262, -1)", "cmd(261, 15)"}),
            (std::vector<int>{33, 0, 0, 0}));
  EXPECT_EQ(timer(15).speed, 0);
  EXPECT_EQ(world.reported(4, "invalid timer ID 16"), 1) << scripttest::all_texts(world.sink);
  EXPECT_EQ(world.reported(4, "invalid timer ID -1"), 1);
  run({"cmd(470, 50)", "cmd(260, 49, 7)"});
  EXPECT_EQ(run({"cmd(262, 49)"}), (std::vector<int>{7}));
  // Shrinking to 5 makes id 5 invalid at once. The refused sizes 100001 and -1 leave the table at
  // 5.
  run({"cmd(470, 5)", "cmd(262, 5)", "cmd(470, 100001)", "cmd(470, -1)"});
  EXPECT_EQ(script_timers().size(), 5u);
  EXPECT_EQ(world.reported(4, "invalid timer ID 5"), 1);
  EXPECT_EQ(world.reported(5, "invalid number of timers 100001"), 1);
  EXPECT_EQ(world.reported(5, "invalid number of timers -1"), 1);
  // An empty table is allowed, and then even id 0 is refused.
  run({"cmd(470, 0)", "cmd(261, 0)"});
  EXPECT_TRUE(script_timers().empty());
  EXPECT_EQ(world.reported(4, "invalid timer ID 0"), 1);
}

// A script starts a timer whose script, run by the engine 40 ticks later,
// reads the timer's index as its argument; the finished timer shows its
// speed complemented.
TEST_F(TimerCommands, TheTimersScriptRunsWithItsIndexWhenTheCountEnds) {
  // Adding 100 tells an argument of 0 from a script that never ran, since the global starts at 0;
  // timer 6 gives 106.
  world.scripts("script 700\nvariables 1\narguments 1\ncode do(setvar(gref(33), add(100, local(0))))\n");
  set_script_global(33, 0);
  run({"cmd(260, 6, 3, 10, 700, -1, 0)"});
  int ran_at = 0;
  // Stops at the first tick that shows the script's result. If none does within 45, ran_at stays 0
  // and the check below fails.
  for (int tick = 1; tick <= 45 && ran_at == 0; ++tick) {
    // The timers go before the scripts, so a script started by a timer can run within the same
    // tick.
    game_loop_hooks().tick_script_timers(0);
    world.tick();
    if (script_global(33) != 0) ran_at = tick;
  }
  // The count of 3 at speed 10 takes (3 + 1) × 10 ticks: reaching 0 is not yet the end.
  EXPECT_EQ(ran_at, 40);
  EXPECT_EQ(script_global(33), 106);
  // The complement of speed 10: ~10 = -11.
  EXPECT_EQ(timer(6).speed, -11);
  EXPECT_EQ(world.scripterr_count(), 0) << scripttest::all_texts(world.sink);
}

TEST_F(TimerCommands, SuspendingTimersIsBitElevenOfWordFortyFour) {
  // Bits 0 and 12 are set beforehand to show that they survive: bit 11 is 0x800, so suspending
  // gives 0x1801 and resuming gives 0x1001 again.
  gen()[44] = 0x1001;
  EXPECT_EQ(run({"cmd(642)", "cmd(415)", "cmd(642)"}), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(gen()[44], 0x1801);
  EXPECT_EQ(run({"cmd(416)", "cmd(642)"}), (std::vector<int>{0, 0}));
  EXPECT_EQ(gen()[44], 0x1001);
}

// The rows join the engine's table once; a second time every one is
// refused as taken.
TEST_F(WorldCommands, RegisteringTwiceIsRefused) {
  // Has to name each command that register_world_commands adds, once: the number of refusals is
  // compared with the size of this list, so a new command has to be entered here too.
  std::vector<int> ids = {
      11,  12,  13,  66,  97,  98,  99,  100, 260, 261, 262, 703, 470, 415, 416, 642, 166, 167, 171, 172, 173,
      174, 175, 674, 2,   59,  86,  320, 675, 73,  74,  438, 620, 618, 516, 660, 627, 273, 540, 541, 147, 148,
      92,  93,  94,  707, 570, 571, 5,   7,   632, 6,   8,   631, 47,  48,  633, 49,  51,  634, 50,  95,  635,
      57,  118, 58,  119, 636, 62,  168, 63,  169, 638, 84,  85,  639, 27,  65,  640, 256, 257, 641, 551, 552,
      637, 685, 686, 687};
  // The party's and the caterpillar's.
  ids.insert(ids.end(), {19, 31, 67, 68, 69, 70, 71, 72, 89, 90, 133, 134, 145, 146, 150, 152, 154, 157, 158, 715, 3, 10, 25, 43, 44,
                         53, 61, 81, 87, 96, 102, 116, 135, 138, 139, 191, 258, 321, 544, 668, 669, 670, 705});
  // The item commands.
  ids.insert(ids.end(), {17, 18, 82, 547, 440, 442, 441, 443, 490, 491, 153, 23, 24, 91, 55, 56, 60, 37, 20, 21, 22, 249, 250});
  // The NPCs'.
  ids.insert(ids.end(), {4,   26,  35,  45,  46,  52,  54,  88,  101, 117, 122, 126, 136, 140, 141, 177, 192,
                         193, 194, 259, 472, 473, 474, 475, 476, 477, 478, 479, 548, 549, 560, 628, 629, 630, 665, 706, 78,
                         120, 121, 123, 124, 125, 165, 182, 598, 709});
  // The heroes'.
  ids.insert(ids.end(), {64,  83,  545, 546, 183, 184, 185, 269, 270, 271, 272, 287, 288, 127, 128, 129, 130, 131,
                         132, 445, 186, 469, 110, 111, 112, 113, 449, 450, 497, 498, 499, 534, 535, 536, 537, 538, 539});
  // The camera's.
  ids.insert(ids.end(), {38, 39, 40, 41, 603, 569, 137, 142, 143, 42, 151});
  // The vehicles' and the wall questions'.
  ids.insert(ids.end(), {34, 710, 666, 667, 623, 624});
  // The map's, its tilesets', zones', doors' and saved states'.
  ids.insert(ids.end(), {32,  33,  80,  178, 179, 180, 181, 711, 723, 724, 144, 253, 254, 255, 305, 306, 480, 481,
                         482, 483, 488, 489, 15,  521, 522, 523, 524, 525, 550, 245, 246, 247, 248});
  for (int id : ids) EXPECT_NE(command_handler(id), nullptr) << id;
  // The fixture has registered the commands already, as the loop above shows, so this second call
  // has each row refused with one message.
  register_world_commands();
  EXPECT_EQ(world.reported(8, "already has a handler"), int(ids.size())) << scripttest::all_texts(world.sink);
  // Takes the handlers out again; command 12 stands for the rest.
  reset_commands_floor_state();
  EXPECT_EQ(command_handler(12), nullptr);
}

}  // namespace
