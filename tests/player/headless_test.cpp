// The headless run's frame limit, its state dump and the screens that
// answer at once.
#include "player/headless.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "core/bitarray.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/menus/menu_defs.h"
#include "game/menus/menu_stack.h"
#include "game/pathing/hero_pathing.h"
#include "game/program_paths.h"
#include "game/timers/script_timers.h"
#include "game/walkabouts/walkabouts.h"
#include "gamedata/session.h"
#include "graphics/graphics_state.h"
#include "graphics/input/replay.h"
#include "graphics/pages/gfxlibhooks.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "platform/platform.h"
#include "player/player_state.h"
#include "script/engine_hooks.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "script/script_state.h"
#include "tools/tools_floor.h"

namespace {

void reset_all() {
  reset_platform_library();
  reset_player_state();
  reset_game_floor_state();
  reset_script_state();
  reset_graphics_state();
  reset_replay_state();
  reset_tools_floor_state();
  testkit::reset_through_core();
}

class Headless : public ::testing::Test {
 protected:
  Headless() { reset_all(); }
  ~Headless() override { reset_all(); }
  testkit::TempDir dir_;
};

TEST_F(Headless, TheRunEndsAfterTheFrameLimitAndNotBefore) {
  set_end_after(3);
  EXPECT_FALSE(headless_frame_shown(false));
  EXPECT_FALSE(headless_frame_shown(true));
  EXPECT_FALSE(headless_end_requested());
  EXPECT_TRUE(headless_frame_shown(true));
  EXPECT_TRUE(headless_end_requested());
}

TEST_F(Headless, WithoutALimitNoFrameEndsTheRun) {
  for (int i = 0; i < 50; i++) EXPECT_FALSE(headless_frame_shown(true));
  EXPECT_FALSE(headless_end_requested());
}

TEST_F(Headless, TheDumpListsItsKeysInOrderWithTheGlobalsThatAreNotZero) {
  set_state_dump("dump.txt", dir_.path());
  set_tmpdir_path("/t/run.tmp/");
  hero_motion()[0].xgo = -20;
  hero_motion()[0].ygo = 20;
  cats()[0].dir = 3;
  set_script_global(7, 1234);
  set_script_global(50000, -1);
  note_title_shown();
  headless_frame_shown(false);
  headless_frame_shown(true);
  headless_tick_ran();
  write_headless_outputs();
  const std::string dump = testkit::read_text(dir_.file("dump.txt"));
  const std::string head =
      "frames = 2\nticks = 1\ntitle_shown = 1\nnew_game = 0\nleader_xgo = -20\nleader_ygo = 20\n"
      "leader_facing = 3\nglobal 7 = 1234\nglobal 50000 = -1\nmap = 0\n";
  EXPECT_EQ(dump.substr(0, head.size()), head) << dump;
  EXPECT_LT(dump.find("\nleader_zones = "), dump.find("\ntick_ms = ")) << dump;
  EXPECT_NE(dump.find("\ntmpdir = /t/run.tmp/\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\nfirst_game_frame_time = "), std::string::npos) << dump;
  EXPECT_EQ(dump.find('\r'), std::string::npos);
}

// The world's lines, from the map to the map state files: each rank's
// slot, trail entry, tile and facing, the HP of occupied slots only, tags 2
// and above, the delayed song only while it counts down, and only the
// regular files directly in the temporary folder, by name.
TEST_F(Headless, TheDumpShowsTheWalkingPartyAndItsWorld) {
  set_state_dump(dir_.file("dump.txt"), "/elsewhere");
  const std::string tmp = dir_.file("run.tmp") + "/";
  ASSERT_EQ(makedir(tmp), 0);
  ASSERT_EQ(makedir(tmp + "playing.tmp"), 0);
  ASSERT_TRUE(testkit::write_file(tmp + "map0_t.tmp", std::string(611, 'x')));
  ASSERT_TRUE(testkit::write_file(tmp + "b.tmp", std::string("abc")));
  ASSERT_TRUE(testkit::write_file(dir_.file("outside"), std::string(7, 'y')));
  ASSERT_EQ(::symlink(dir_.file("outside").c_str(), (tmp + "map9_p.tmp").c_str()), 0);
  set_tmpdir_path(tmp);
  current_map() = 1;
  hero_motion()[0].slot = 0;
  hero_motion()[1].slot = 2;
  cats()[0] = TrailPoint{80, 160, 0, 2};
  cats()[5] = TrailPoint{120, 160, 0, 1};
  party()[0].id = 0;
  party()[0].stats.cur[kStatHP] = 40;
  party()[0].stats.max[kStatHP] = 40;
  party()[2].id = 3;
  party()[2].stats.cur[kStatHP] = 33;
  party()[2].stats.max[kStatHP] = 40;
  play_state().camera_pos = XYPair{30, 70};
  for (std::int32_t tag : {1, 6, 5}) setbit(tags(), 0, tag, 1);
  play_state().random_battle_countdown = 85;
  hero_motion()[0].zones = {2, 5};
  auto world = [&] {
    write_headless_outputs();
    const std::string dump = testkit::read_text(dir_.file("dump.txt"));
    const std::size_t from = dump.find("map = "), to = dump.find("tick_ms = ");
    return from < to && to != std::string::npos ? dump.substr(from, to - from) : dump;
  };
  EXPECT_EQ(world(),
            "map = 1\n"
            "rank 0 slot = 0\nrank 0 entry = 0\nrank 0 tile = 4,8\nrank 0 dir = 2\n"
            "rank 1 slot = 2\nrank 1 entry = 5\nrank 1 tile = 6,8\nrank 1 dir = 1\n"
            "rank 2 slot = -1\nrank 2 entry = 10\nrank 2 tile = 0,0\nrank 2 dir = 0\n"
            "rank 3 slot = -1\nrank 3 entry = 15\nrank 3 tile = 0,0\nrank 3 dir = 0\n"
            "slot 0 hp = 40/40\nslot 2 hp = 33/40\n"
            "camera = 30,70\ntags on = 5 6\nbattle_countdown = 85\ncurrent_song = -1\nleader_zones = 2 5\n"
            "tmpfile b.tmp = 3\ntmpfile map0_t.tmp = 611\n");
  play_state().delayed_song = DelayedSong{2, 1};
  hero_motion()[0].zones.clear();
  const std::string later = world();
  EXPECT_NE(later.find("\ncurrent_song = -1\ndelayed_song = 1,2\nleader_zones = \ntmpfile "), std::string::npos)
      << later;
}

// Before the titles come the NPC instances in use (disabled ones too),
// each rank's height and speed, the vehicle with its phases by name, the
// mouse, every rank's path (its target only while it has one) and the
// timers that run or ran.
TEST_F(Headless, TheDumpShowsTheNpcsTheVehicleThePathsAndTheTimers) {
  set_state_dump(dir_.file("dump.txt"), "/elsewhere");
  set_tmpdir_path("/t/run.tmp/");
  NPCInstance& boat = npc_instances()[3];
  boat.id = 4;
  boat.x = 160;
  boat.y = 180;
  boat.z = 2;
  boat.d = 1;
  boat.fr = 3;
  npc_instances()[7].id = -2;
  npc_instances()[7].x = 20;
  npc_instances()[7].y = 40;
  // Only looked at, never followed: taken out again before any reset.
  Slice* walkabout = reinterpret_cast<Slice*>(&boat);
  npc_walkabouts()[3] = walkabout;
  cats()[0].z = 10;
  cats()[5].z = 9;
  hero_motion()[0].speed = 10;
  VehicleState& v = vehicle_state();
  v.active = true;
  v.id = 0;
  v.npc = 3;
  v.rising = v.ahead = true;
  hero_paths()[0].mode = kHeroPathToTile;
  hero_paths()[0].target_x = 16;
  hero_paths()[0].target_y = 9;
  hero_paths()[0].by_mouse = true;
  hero_paths()[1].mode = kHeroPathToNpc;
  hero_paths()[1].target_npc = 4;
  script_timers().assign(3, ScriptTimer{});
  script_timers()[1].count = -1;
  script_timers()[1].speed = ~10;
  script_timers()[1].trigger = 6;
  write_headless_outputs();
  npc_walkabouts()[3] = nullptr;
  const std::string dump = testkit::read_text(dir_.file("dump.txt"));
  const std::size_t from = dump.find("tmpdir = /t/run.tmp/\n"), to = dump.find("titles = ");
  ASSERT_TRUE(from < to && to != std::string::npos) << dump;
  EXPECT_EQ(dump.substr(from, to - from),
            "tmpdir = /t/run.tmp/\n"
            "npc 3 id = 4\nnpc 3 at = 160,180\nnpc 3 d = 1\nnpc 3 fr = 3\nnpc 3 z = 2\nnpc 3 walkabout = 1\n"
            "npc 7 id = -2\nnpc 7 at = 20,40\nnpc 7 d = 0\nnpc 7 fr = 0\nnpc 7 z = 0\nnpc 7 walkabout = 0\n"
            "rank 0 z = 10\nrank 0 speed = 10\nrank 1 z = 9\nrank 1 speed = 4\n"
            "rank 2 z = 0\nrank 2 speed = 4\nrank 3 z = 0\nrank 3 speed = 4\n"
            "vehicle active = 1\nvehicle id = 0\nvehicle npc = 3\nvehicle phases = rising ahead\n"
            "mouse = 0,0\nmouse_held = 0\n"
            "path 0 mode = 2\npath 0 marker = 0\npath 0 target = 16,9\npath 0 by_mouse = 1\n"
            "path 1 mode = 1\npath 1 marker = 0\npath 1 target = npc 4\npath 1 by_mouse = 0\n"
            "path 2 mode = 0\npath 2 marker = 0\npath 3 mode = 0\npath 3 marker = 0\n"
            "timers = 3\ntimer 1 count = -1\ntimer 1 speed = -11\ntimer 1 ticks = 0\ntimer 1 trigger = 6\n"
            "leader_at = 0,0\nmoney = 0\nplaytime = 0,0,0,0\nlast_save_slot = 0\nsuspend = 0\nscripts_running = 0\n");
  npc_instances()[3] = NPCInstance{};
  npc_instances()[7] = NPCInstance{};
  vehicle_state() = VehicleState{};
  hero_paths() = {};
  reset_script_timers();
}

// After the timers, what a save keeps that the lines before leave out: the
// leader's place in pixels, the hero of every filled party slot, money, the
// used inventory slots (item x count), the script strings that hold text,
// play time (days, hours, minutes, seconds) and the last save slot; and
// after a filled slot's hero, its level, its stats (current/maximum) and
// their bases; then the suspend bits (general word 44) and the running
// scripts; last, for each filled slot, its equipment, its spell lists and
// its level MP, and the locked heroes.
TEST_F(Headless, TheDumpShowsWhatASaveKeeps) {
  set_state_dump(dir_.file("dump.txt"), "/elsewhere");
  cats()[0].x = 320;
  cats()[0].y = 140;
  party()[0].id = 2;
  party()[4].id = 3;
  party()[4].lev = 7;
  for (int k = 0; k < kStatCount; k++) {
    party()[4].stats.cur[std::size_t(k)] = k;
    party()[4].stats.max[std::size_t(k)] = 10 + k;
    party()[4].stats.base[std::size_t(k)] = 20 + k;
  }
  gen()[44] = 34;
  play_state().money = 50;
  play_state().last_save_slot = 3;
  inventory()[2].used = true;
  inventory()[2].id = 1;
  inventory()[2].num = 5;
  // Not used: what it still holds is not the bag's.
  inventory()[3].id = 4;
  inventory()[3].num = 1;
  plotstring(2).text = "SAVED";
  for (int i = 0; i < 4; i++) gen()[51 + i] = i + 1;
  // What the party screens change: a list is shown up to its last spell,
  // an empty one not at all; a locked hero by its id.
  party()[4].equipment = {2, -1, 4, -1, -1};
  party()[4].spell_lists[1][0] = 6;
  party()[4].spell_lists[1][5] = 7;
  party()[4].spell_lists[3][23] = 1;
  party()[4].level_mp = {2, 0, 0, 0, 0, 0, 0, -1};
  party()[4].locked = -1;
  write_headless_outputs();
  const std::string dump = testkit::read_text(dir_.file("dump.txt"));
  const std::size_t from = dump.find("leader_at = "), to = dump.find("titles = ");
  ASSERT_TRUE(from < to && to != std::string::npos) << dump;
  EXPECT_EQ(dump.substr(from, to - from),
            "leader_at = 320,140\nslot 0 hero = 2\nslot 4 hero = 3\n"
            "slot 0 level = 0\nslot 0 stats = 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0\n"
            "slot 0 base = 0 0 0 0 0 0 0 0 0 0 0 0\n"
            "slot 4 level = 7\nslot 4 stats = 0/10 1/11 2/12 3/13 4/14 5/15 6/16 7/17 8/18 9/19 10/20 11/21\n"
            "slot 4 base = 20 21 22 23 24 25 26 27 28 29 30 31\n"
            "money = 50\nitem 2 = 1x5\n"
            "string 2 = SAVED\nplaytime = 1,2,3,4\nlast_save_slot = 3\nsuspend = 34\nscripts_running = 0\n"
            "slot 0 equip = 0 0 0 0 0\nslot 0 level_mp = 0 0 0 0 0 0 0 0\n"
            "slot 4 equip = 2 -1 4 -1 -1\nslot 4 list 1 = 6 0 0 0 0 7\n"
            "slot 4 list 3 = 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1\n"
            "slot 4 level_mp = 2 0 0 0 0 0 0 -1\nlocked = 3\n");
}

// Last come the titles counted, the open menus bottom up with the caption
// under each cursor, the positions remembered per menu record, the box
// while it shows with its lines shown and its choice, and the quit request.
TEST_F(Headless, TheDumpShowsTheOpenMenusTheBoxAndTheQuitRequest) {
  set_state_dump(dir_.file("dump.txt"), "/elsewhere");
  install_game_hooks();
  auto tail = [&] {
    write_headless_outputs();
    const std::string dump = testkit::read_text(dir_.file("dump.txt"));
    return dump.substr(std::min(dump.size(), dump.find("titles = ")));
  };
  EXPECT_EQ(tail(), "titles = 0\ntopmenu = -1\nremembered_menu_pts = 0\nbox = -1\nlines_shown = 0\nbox_choice = 0\n"
                    "quit_flag = 0\n");
  add_menu(-1);
  add_menu(-1);
  for (const char* caption : {"Alpha", "Beta"}) append_menu_item(menu_at(1), caption);
  init_menu_state_for_menu(menu_state_at(1), &menu_at(1));
  menu_state_at(1).pt = 1;
  dim_remembered_menu_pts(2);
  remembered_menu_pts()[1] = 2;
  remembered_menu_pts()[2] = 11;
  TextboxState& box = textbox_state();
  box.id = 5;
  box.showing = true;
  box.lines_shown = 2;
  box.choice_state.pt = 1;
  play_state().quit_flag = true;
  // A title screen of many frames counts once, one after a game again.
  for (bool game_frame : {false, false, true, false}) {
    note_title_shown();
    headless_frame_shown(game_frame);
  }
  EXPECT_EQ(tail(),
            "titles = 2\ntopmenu = 1\n"
            "menu 0 record = -1\nmenu 0 pt = -1\nmenu 0 cursor = \n"
            "menu 1 record = -1\nmenu 1 pt = 1\nmenu 1 cursor = Beta\n"
            "remembered_menu_pts = 0 2 11\nbox = 5\nlines_shown = 2\nbox_choice = 1\nquit_flag = 1\n");
  box.showing = false;
  EXPECT_NE(tail().find("\nbox = -1\nlines_shown = 2\n"), std::string::npos);
  // The end of the run asks the game to quit; the dump shows only the
  // game's own request.
  set_end_after(1);
  headless_frame_shown(true);
  EXPECT_NE(tail().find("\nquit_flag = 0\n"), std::string::npos);
}

TEST_F(Headless, TheDumpKeepsTheStateTheGameWasQuitWith) {
  set_state_dump(dir_.file("dump.txt"), "/elsewhere");
  set_script_global(7, 1234);
  take_headless_state_snapshot();
  set_script_global(7, 0);
  write_headless_outputs();
  const std::string dump = testkit::read_text(dir_.file("dump.txt"));
  EXPECT_NE(dump.find("\nglobal 7 = 1234\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("first_game_frame_time"), std::string::npos) << "no game frame was shown";

  // A game played after it shows its own state.
  headless_frame_shown(true);
  write_headless_outputs();
  EXPECT_EQ(testkit::read_text(dir_.file("dump.txt")).find("global 7"), std::string::npos);
}

// The game being played, as the snapshot took it before quitting the game
// cleared it; a run that played none names none.
TEST_F(Headless, TheDumpNamesTheGamePlayed) {
  set_state_dump(dir_.file("dump.txt"), "/elsewhere");
  write_headless_outputs();
  EXPECT_EQ(testkit::read_text(dir_.file("dump.txt")).find("\ngame = "), std::string::npos);
  program_paths().game_path = "/games/alpha.rpg";
  take_headless_state_snapshot();
  program_paths().game_path.clear();
  write_headless_outputs();
  EXPECT_NE(testkit::read_text(dir_.file("dump.txt")).find("\ngame = /games/alpha.rpg\n"), std::string::npos);
}

// A recording of one tick without keys.
std::string one_tick_recording() {
  std::string f = "MAVERLINkeys";
  f += std::string("\x04\0\0\0", 4) + std::string(8, '\0');
  f += std::string("\0\0\0\0\x10\0\0", 7);
  return f;
}

TEST_F(Headless, TheToolsAndTheKeyWaitsGiveUpOnceAHeadlessRunHasNoReplayPlaying) {
  install_headless_answers();
  EXPECT_FALSE(tools_headless_end()) << "a windowed run waits for its user";
  EXPECT_FALSE(gfxlib_hooks().input_ended());

  begin_headless_mode();
  install_headless_answers();
  EXPECT_TRUE(tools_headless_end()) << "no replay at all";
  EXPECT_TRUE(gfxlib_hooks().input_ended());

  ASSERT_TRUE(testkit::write_file(dir_.file("keys.mvlkeys"), one_tick_recording()));
  begin_input_replay(dir_.file("keys.mvlkeys"), 1);
  ASSERT_TRUE(replaying_input());
  EXPECT_FALSE(tools_headless_end());
  EXPECT_FALSE(gfxlib_hooks().input_ended());
  apply_replayed_tick();
  EXPECT_FALSE(tools_headless_end()) << "the last tick is still to be used";
  EXPECT_FALSE(gfxlib_hooks().input_ended());
  suspend_input_replay();
  EXPECT_FALSE(tools_headless_end()) << "a paused replay has not ended";
  EXPECT_FALSE(gfxlib_hooks().input_ended());
  continue_input_replay();
  apply_replayed_tick();
  EXPECT_FALSE(replaying_input());
  EXPECT_TRUE(tools_headless_end());
  EXPECT_TRUE(gfxlib_hooks().input_ended());
}

int g_dialogs = 0;
void count_dialog(const std::string&, std::int32_t) { g_dialogs++; }

TEST_F(Headless, WaitingScreensAnswerAtOnceOnlyInHeadlessMode) {
  ScriptEngineHooks s = script_engine_hooks();
  s.script_error_dialog = count_dialog;
  set_script_engine_hooks(s);
  install_headless_answers();
  g_dialogs = 0;
  script_engine_hooks().script_error_dialog("an error", 7);
  EXPECT_EQ(g_dialogs, 1) << "a windowed run keeps its dialog";

  begin_headless_mode();
  install_headless_answers();
  testkit::MessageSinkScope sink;
  script_engine_hooks().script_error_dialog("an error", 7);
  EXPECT_EQ(g_dialogs, 1) << "the dialog is not opened";
  EXPECT_EQ(message_hooks().notification("Unrecognised commandline argument x ignored"), 0);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Unrecognised commandline argument x ignored"));
}

}  // namespace
