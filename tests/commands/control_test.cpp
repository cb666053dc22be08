// The script-control commands of the world: waits, text boxes, ending and
// switching the game, tags and general data, the clock, the debugging aids
// and the suspend bits, run by assembled scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/command_floor.h"
#include "commands/command_rows.h"
#include "commands/world_commands_fixture.h"
#include "core/bitarray.h"
#include "core/paths.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/textbox.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/program_paths.h"
#include "game/textboxes/textboxes.h"
#include "graphics/draw/frame.h"
#include "graphics/pages/pages.h"
#include "kit/temp_dir.h"
#include "script/dispatch.h"
#include "script/engine_hooks.h"
#include "script/fibres.h"
#include "script/plotstrings.h"
#include "script/profiling.h"
#include "script/run_hooks.h"
#include "script/scripterr.h"

namespace {

using commandstest::WorldCommands;

double g_clock = 0;

// A folder holding x.rpg, with the game's folder "game" below it (holding
// beside.rpg, notes.txt and link.rpg, a link to x.rpg): the current folder
// of a game in play.
struct GameFolder {
  // Sets up both folders before moving into the inner one. The checks are EXPECT because
  // googletest's ASSERT macros cannot stand in a constructor, so after a failure here the row
  // still runs, in whatever folder is then current.
  GameFolder() {
    EXPECT_TRUE(testkit::write_file(outer.file("x.rpg"), "lumps"));
    EXPECT_EQ(mkdir(outer.file("game").c_str(), 0700), 0);
    EXPECT_TRUE(testkit::write_file(outer.file("game/beside.rpg"), "lumps"));
    EXPECT_TRUE(testkit::write_file(outer.file("game/notes.txt"), "text"));
    EXPECT_EQ(symlink(outer.file("x.rpg").c_str(), outer.file("game/link.rpg").c_str()), 0);
    char buf[4096];
    // Read before the chdir below, since it names the folder the destructor goes back to. If
    // getcwd fails, "." makes that return a move to nowhere.
    old = getcwd(buf, sizeof buf) ? buf : ".";
    EXPECT_EQ(chdir(outer.file("game").c_str()), 0);
  }
  // The body runs before the members are destroyed, so the process has left the game's folder by
  // the time outer's own destructor runs.
  ~GameFolder() { EXPECT_EQ(chdir(old.c_str()), 0); }
  testkit::TempDir outer;
  std::string old;
};

// Lays the test's own hooks over those the install calls put in. Each set of hooks is read,
// changed in one field and set again, so the other hooks stay as installed. Setting a fresh, empty
// set instead would drop them.
struct ControlCommands : WorldCommands {
  ControlCommands() {
    install_script_hooks();
    install_game_hooks();
    // Errors of level 6 and above are recorded, not shown in the dialog.
    ScriptEngineHooks e = script_engine_hooks();
    e.script_error_dialog = nullptr;
    set_script_engine_hooks(e);
    WorldSeams seams = world_seams();
    // Counts instead of refreshing NPCs; rows compare the count with an exact number, so a command
    // that refreshes twice or for no reason fails its row.
    seams.refresh_npc_visibility = [] { ++commandstest::g_refreshes; };
    set_world_seams(seams);
    // Gives names to two command numbers for the assembled scripts. The errors expected of command
    // 620 start with this name, as in "rungame: Absolute path not allowed: /etc".
    prelude = "command 620 rungame\ncommand 516 checkpoint\n";
    ScriptRunHooks h = script_run_hooks();
    // Puts the clock in the rows' hands: time moves only when a row assigns g_clock, so the
    // milliseconds expected of command 273 are exact.
    h.timer_seconds = [] { return g_clock; };
    set_script_run_hooks(h);
    g_clock = 0;
    play_state().start_time = 0;
  }
  // Undoes what rows change outside the fixture: rungame_while_testing turns editor mode on, and
  // checkpoint_in_autotest points start_dir at the temporary folder.
  ~ControlCommands() override {
    program_paths().editor_mode = false;
    start_dir = saved_start_dir;
  }
  // Initialised before the constructor's body and long before a row's setup, so it holds the
  // start_dir from before the test.
  std::string saved_start_dir = start_dir;
};

// One script and what it must leave. The entries of calls run in order and values holds one answer
// for each, setters included, which answer 0 in these rows. With finishes false the script must
// still be waiting when the run ends, and the rows then list -99 for the call it waits in.
struct ControlRow {
  const char* name;
  void (*setup)(ControlCommands&);
  std::vector<std::string> calls;
  std::vector<int> values;
  bool finishes;
  // The one script error expected (level 0: none).
  int level;
  // Left "" in the rows of level 0, which expect no script error.
  const char* message;
  // What else the row leaves, checked after the run.
  void (*check)(ControlCommands&);
};

// Stands in for setup or check in the rows that need nothing prepared or nothing more looked at.
void none(ControlCommands&) {}

class ControlTable : public ControlCommands, public testing::WithParamInterface<ControlRow> {};

// The folder is made before the row's setup and lives until after its check, because some checks
// look at the current folder too: one lists "." and another takes the absolute path of beside.rpg.
TEST_P(ControlTable, ValuesMessagesAndState) {
  const ControlRow& row = GetParam();
  GameFolder folder;
  // The path commands take the number of one of these strings. Only string 1 is accepted: 2 climbs
  // out of the folder, 3 is absolute, 4 is in the folder but no game, and 5 has a harmless name
  // but is a link whose target lies outside, so a test of the name alone would let it pass.
  plotstring(1).text = "beside.rpg";
  plotstring(2).text = "../x.rpg";
  plotstring(3).text = "/etc";
  plotstring(4).text = "notes.txt";
  plotstring(5).text = "link.rpg";
  row.setup(*this);
  EXPECT_EQ(run(row.calls, row.finishes), row.values);
  expect_one_error(row.level, row.message);
  row.check(*this);
}

// To read a row, match calls and values by position. In onetime_bits, for example, the second call
// reads the bit the first one set and answers 1, and the fifth reads it again after the fourth
// cleared it and answers 0.
const ControlRow kControlRows[] = {
    {"settag_below_2_is_silent", none, {"cmd(13, 0, 1)", "cmd(13, 1, 0)"}, {0, 0}, true, 0, "",
     [](ControlCommands& t) {
       // The first call asks for a 1 in tag 0, yet the word stays 0. The refusal also skips the
       // NPC refresh and reports nothing at all, not even a minor message.
       EXPECT_EQ(tags()[0], 0);
       EXPECT_EQ(commandstest::g_refreshes, 0);
       EXPECT_TRUE(t.world.sink.empty()) << scripttest::all_texts(t.world.sink);
     }},
    {"settag_past_the_highest_tag", none, {"cmd(13, 1000, 1)"}, {0}, true, 1,
     "Setting onetime tags with the settag command is deprecated",
     [](ControlCommands& t) { EXPECT_TRUE(t.once(0)); }},
    {"onetime_bits", none, {"cmd(541, 15999, 1)", "cmd(540, 15999)", "cmd(540, 2)", "cmd(541, 15999, 0)",
     "cmd(540, 15999)", "cmd(541, 1, 1)", "cmd(540, 1)"}, {0, 1, 0, 0, 0, 0, 1}, true, 0, "",
     [](ControlCommands& t) {
       // Three of the seven calls write a bit with command 541 and each write refreshes once,
       // clearing included; the four reads with command 540 do not refresh.
       EXPECT_EQ(commandstest::g_refreshes, 3);
       EXPECT_TRUE(t.once(1));
     }},
    {"onetime_bit_out_of_range", none, {"cmd(541, 16000, 1)"}, {0}, true, 4, "invalid onetime use tag 16000",
     [](ControlCommands&) { EXPECT_EQ(commandstest::g_refreshes, 0); }},
    {"onetime_bit_0_is_refused", none, {"cmd(540, 0)"}, {0}, true, 4, "invalid onetime use tag 0", none},
    {"milliseconds_since_the_start", [](ControlCommands&) {
       play_state().start_time = 100;
       // The answer is the time since start_time in milliseconds: (101.5 - 100) * 1000 = 1500. In
       // the next row 2147484 seconds make 2147484000, which is past 2147483647, so 4294967296
       // comes off and the script sees -2147483296.
       g_clock = 101.5;
     }, {"cmd(273)"}, {1500}, true, 0, "", none},
    {"milliseconds_wrap_to_32_bits", [](ControlCommands&) { g_clock = 2147484; }, {"cmd(273)"}, {-2147483296},
     true, 0, "", none},
    {"checkpoint_ignored", none, {"cmd(516)"}, {0}, true, 0, "",
     [](ControlCommands& t) { EXPECT_TRUE(t.world.sink.has(ErrorLevel::LogOnly, "_checkpoint ignored")); }},
    {"checkpoint_in_autotest", [](ControlCommands& t) {
       autotest_mode() = true;
       // The picture is expected in start_dir and not in the current folder, which GameFolder has
       // set to another place; the check looks for it under the same tmpdir.
       start_dir = t.world.tmpdir();
       Frame* f = frame_new(320, 200, 1, true);
       setvispage(register_page(f));
       frame_unload(&f);
     }, {"cmd(516)"}, {0}, true, 0, "",
     [](ControlCommands& t) { EXPECT_TRUE(testkit::file_exists(t.world.tmpdir() + "/checkpoint00000.bmp")); }},
    {"screenshot_in_the_current_folder", [](ControlCommands&) {
       // Makes a blank page the visible one, so there is something to save. The pointer f is given
       // up only after the page has been registered and shown.
       Frame* f = frame_new(320, 200, 1, true);
       setvispage(register_page(f));
       frame_unload(&f);
     }, {"cmd(660)"}, {0}, true, 0, "",
     [](ControlCommands&) {
       // Counts every entry except the three that GameFolder made, so the row does not depend on
       // the name or the format the screenshot gets.
       int pictures = 0;
       for (const auto& entry : std::filesystem::directory_iterator("."))
         pictures += entry.path().filename().string().find("beside") == std::string::npos &&
                     entry.path().extension() != ".txt" && entry.path().filename() != "link.rpg";
       EXPECT_EQ(pictures, 1);
     }},
    {"isgamepath", none, {"cmd(627, 1)", "cmd(627, 2)", "cmd(627, 3)", "cmd(627, 4)", "cmd(627, 5)"},
     {1, 0, 0, 0, 0}, true, 0, "",
     none},
    {"rungame_while_testing", [](ControlCommands&) { program_paths().editor_mode = true; }, {"cmd(620, 1)"}, {0},
     true, 5, "Sorry, you can't use rungame while Testing Game",
     [](ControlCommands&) { EXPECT_EQ(play_state().switch_game_path, ""); }},
    {"rungame_of_a_path_above_the_game", none, {"cmd(620, 2)"}, {0}, true, 6,
     "rungame: Path outside the current folder not allowed: ../x.rpg",
     [](ControlCommands&) { EXPECT_EQ(play_state().switch_game_path, ""); }},
    {"rungame_through_a_link_out_of_the_game", none, {"cmd(620, 5)"}, {0}, true, 6,
     "rungame: Path outside the current folder not allowed: link.rpg",
     [](ControlCommands&) { EXPECT_EQ(play_state().switch_game_path, ""); }},
    {"rungame_of_an_absolute_path", none, {"cmd(620, 3)"}, {0}, true, 6, "rungame: Absolute path not allowed: /etc",
     none},
    {"rungame_of_a_file_that_is_no_game", none, {"cmd(620, 4)"}, {0}, true, 6, "rungame: Not a valid game: notes.txt",
     [](ControlCommands&) { EXPECT_EQ(play_state().switch_game_path, ""); }},
    {"rungame_of_a_bad_string", none, {"cmd(620, 100)"}, {0}, true, 6, "invalid string ID 100", none},
    {"rungame_switches_and_waits", none, {"cmd(620, 1)"}, {-99}, false, 0, "",
     [](ControlCommands&) {
       // The stored path is absolute, although the script gave a relative one. The comparison
       // works only while the game's folder is still the current one.
       EXPECT_EQ(play_state().switch_game_path, absolute_path("beside.rpg"));
       EXPECT_FALSE(program_paths().game_chosen.chosen);
     }},
    {"gameover_waits_for_the_end", none, {"cmd(73)"}, {-99}, false, 0, "",
     [](ControlCommands&) { EXPECT_TRUE(play_state().quit_flag); }},
    {"startnewgame_keeps_every_argument", none, {"cmd(438, 4, 5, 6)"}, {-99}, false, 0, "",
     [](ControlCommands&) {
       // The command only records the request and its arguments in the play state; the script
       // stays in its wait, which is why the row expects it unfinished.
       EXPECT_TRUE(play_state().new_game_flag);
       EXPECT_EQ(play_state().new_game_args, (std::vector<std::int32_t>{4, 5, 6}));
     }},
    {"setdeathscript_not_below_0", [](ControlCommands&) { gen()[42] = 3; }, {"cmd(74, -5)"}, {0}, true, 0, "",
     [](ControlCommands&) { EXPECT_EQ(gen()[42], 0); }},
    {"setdeathscript", none, {"cmd(74, 7)"}, {0}, true, 0, "", [](ControlCommands&) { EXPECT_EQ(gen()[42], 7); }},
    {"general_words", [](ControlCommands&) {
       // Each command reads one fixed word: 92, 93 and 94 read words 51, 52 and 53, and 707 reads
       // word 0, so the 2 set first is answered last. The -12 shows that the sign is kept.
       gen()[0] = 2;
       gen()[51] = 11;
       gen()[52] = -12;
       gen()[53] = 13;
     }, {"cmd(92)", "cmd(93)", "cmd(94)", "cmd(707)"}, {11, -12, 13, 2}, true, 0, "", none},
    {"general_data_inside_only", none, {"cmd(148, 60, 77)", "cmd(147, 60)", "cmd(147, -1)", "cmd(147, 100000)",
     "cmd(148, -1, 5)", "cmd(148, 100000, 5)"}, {0, 77, 0, 0, 0, 0}, true, 0, "",
     [](ControlCommands&) { EXPECT_EQ(gen()[60], 77); }},
    {"general_bitset_13", [](ControlCommands&) { gen()[101] = 1; }, {"cmd(571, 5)", "cmd(570)", "cmd(571, 0)",
     "cmd(570)"}, {0, 1, 0, 0}, true, 0, "", [](ControlCommands&) { EXPECT_EQ(gen()[101], 1); }},
    {"advancetextbox_closes_the_box", [](ControlCommands&) {
       gen()[39] = 5;
       // The record size has to be set before SaveTextBox writes record 4, and the box has to be
       // saved before show_textbox opens it. Command 320 then answers 4 while the box is up and -1
       // once command 86 has closed it.
       SETBINSIZE(binSAY, 422);
       TextBox box;
       box.lines = {"Hello"};
       SaveTextBox(box, 4);
       show_textbox(4);
     }, {"cmd(320)", "cmd(86)", "cmd(320)"}, {4, 0, -1}, true, 0, "",
     [](ControlCommands&) { EXPECT_FALSE(textbox_state().showing); }},
    {"currenttextbox_none", none, {"cmd(320)"}, {-1}, true, 0, "", none},
    {"currenttextbox_pending", [](ControlCommands&) { play_state().script_requests.textbox_request = 4; },
     {"cmd(320)"}, {4}, true, 0, "", none},
    {"currenttextbox_shown", [](ControlCommands&) {
       // With a box on screen its id is the answer. The row above shows that a box only requested,
       // and not yet shown, is answered in the same way.
       textbox_state().showing = true;
       textbox_state().id = 6;
     }, {"cmd(320)"}, {6}, true, 0, "", none},
    {"textboxspeakernpc", [](ControlCommands&) {
       textbox_state().showing = true;
       // The speaker is an NPC index, and the script gets it as a reference of -(index + 1), so
       // index 2 becomes -3. The next row keeps the index but shows no box, and the answer is 0.
       textbox_state().speaker = 2;
     }, {"cmd(675)"}, {-3}, true, 0, "", none},
    {"textboxspeakernpc_without_a_box", [](ControlCommands&) { textbox_state().speaker = 2; }, {"cmd(675)"}, {0},
     true, 0, "", none},
    {"waitfortextbox_while_box_advance_is_suspended", [](ControlCommands&) {
       textbox_state().showing = true;
       // Bit 7 is the one that commands 84 and 85 set and clear. With it set the wait ends at once
       // although the box still shows; the next row has the same box without the bit, and there
       // the script waits.
       gen()[44] = 1 << 7;
     }, {"cmd(59)"}, {0}, true, 0, "", none},
    {"waitfortextbox_waits_while_a_box_shows", [](ControlCommands&) { textbox_state().showing = true; },
     {"cmd(59)"}, {-99}, false, 0, "", none},
};

// Uses each row's name as the test's name, so names must be unique and made of letters, digits and
// underscores, as googletest demands.
INSTANTIATE_TEST_SUITE_P(Rows, ControlTable, testing::ValuesIn(kControlRows),
                         [](const testing::TestParamInfo<ControlRow>& p) { return std::string(p.param.name); });

// The world's checks replace the engine's for the waiting commands it has;
// a reset gives the engine's rows back.
TEST_F(ControlCommands, WaitingCommandsGetTheWorldsChecks) {
  for (int id : {2, 59}) {
    EXPECT_NE(command_wait_check(id), nullptr) << id;
    EXPECT_EQ(command_wait_check(id), world_wait_check(id)) << id;
  }
  // These have no check at all, neither here nor among the world's, so no check can end their
  // wait. That fits the rows above, which leave them unfinished.
  for (int id : {73, 438, 620}) EXPECT_EQ(command_wait_check(id), nullptr) << id;
  for (int id : {3, 4, 15, 35, 42, 61}) EXPECT_NE(world_wait_check(id), nullptr) << id;
  for (int id : {1, 9, 73, 438, 620}) EXPECT_EQ(world_wait_check(id), nullptr) << id;
  // Takes the world's rows out, which leaves command 2 without handler and check, while command 0
  // keeps its handler. The last line of the test registers the world's rows again.
  reset_commands_floor_state();
  EXPECT_EQ(command_handler(2), nullptr);
  EXPECT_EQ(command_wait_check(2), nullptr);
  EXPECT_NE(command_handler(0), nullptr);
  register_world_commands();
}

// waitforall holds while a hero walks or the camera pans, then lets the
// script go on in the tick the last of them stops.
TEST_F(ControlCommands, WaitforallEndsWhenHeroesAndCameraStop) {
  // The script's global 1 stays 0 while the script waits and turns 1 when it has gone on. The hero
  // then stops just as the camera starts, so the second tick rests on the camera alone.
  hero_motion()[2].xgo = 20;
  run({"cmd(2)"}, false);
  world.tick();
  EXPECT_EQ(script_global(1), 0);
  hero_motion()[2].xgo = 0;
  gen()[45] = 2;
  world.tick();
  EXPECT_EQ(script_global(1), 0);
  gen()[45] = 0;
  world.tick();
  EXPECT_EQ(script_global(1), 1);
}

// A handler that does nothing but put the script into a wait on its first two arguments, leaving
// the end of that wait to the check in its row.
void wait_on_arg() { script_start_waiting(commands::arg(0), commands::arg(1)); }

// The rows of the maps' waiting commands take the same checks; here a test
// row stands in for usedoor (waitforhero, waitfornpc and waitforcamera are
// the party's, the NPCs' and the camera's own).
TEST_F(ControlCommands, TheWorldsHeroNpcAndCameraChecks) {
  const CommandRow rows[] = {{15, wait_on_arg, world_wait_check(15)}};
  // An ASSERT, because without the row the run of command 15 at the end would show nothing about
  // the check.
  ASSERT_TRUE(register_script_commands(rows));
  // A hero that does not exist must not hold the script for good: the wait is reported as an error
  // and ends.
  run({"cmd(3, 7)"});
  EXPECT_EQ(world.reported(8, "waiting for nonexistant hero 7"), 1) << scripttest::all_texts(world.sink);
  // Movement to the left or up is negative and counts as walking too. The earlier test covers a
  // positive xgo, this one a negative ygo.
  hero_motion()[1].ygo = -20;
  run({"cmd(3, 1)"}, false);
  hero_motion()[1].ygo = 0;
  world.tick();
  EXPECT_EQ(script_global(1), 1);
  // No NPC of that reference: over at once.
  run({"cmd(4, -1, 0)"});
  gen()[45] = 3;
  run({"cmd(42)"}, false);
  // The camera's wait ends at 1 as well as at 0, so a check for any value but 0 would hold the
  // script too long.
  gen()[45] = 1;
  world.tick();
  EXPECT_EQ(script_global(1), 1);
  run({"cmd(15)"});
  // The one error is that of hero 7; neither the missing NPC nor command 15 adds another.
  EXPECT_EQ(world.scripterr_count(), 1);
}

// The debug menu runs with the profiling clock stopped.
bool g_timing_in_menu = true;
// The menu hook writes its findings to variables outside the test. g_timing_in_menu starts out
// true, so finding it false proves that the hook ran and saw the clock stopped.
int g_menus = 0;
TEST_F(ControlCommands, TheDebugMenuIsNotChargedToTheScript) {
  install_script_profiling();
  // Without profiling switched on, the clock would be stopped anyway and the test would pass for
  // the wrong reason.
  script_profiling_on() = true;
  g_menus = 0;
  set_command_screen_hooks({[] {
    ++g_menus;
    g_timing_in_menu = profile_timing_active();
  }});
  run({"cmd(618)"});
  EXPECT_EQ(g_menus, 1);
  EXPECT_FALSE(g_timing_in_menu);
  script_profiling_on() = false;
}

// Each bit has its setter, clearer and query; only that bit changes.
struct SuspendRow {
  // The bit's number within general word 44. The other fields are command numbers, and two numbers
  // in set or clear are two commands with the same effect on the bit.
  int bit;
  std::vector<int> set, clear;
  int query;
};

const SuspendRow kSuspendRows[] = {
    {0, {5}, {7}, 632},       {1, {6}, {8}, 631},         {2, {47}, {48}, 633},
    {3, {49}, {51}, 634},     {4, {50}, {95}, 635},       {5, {57, 118}, {58, 119}, 636},
    {6, {62, 168}, {63, 169}, 638}, {7, {84}, {85}, 639}, {8, {27}, {65}, 640},
    {9, {256}, {257}, 641},   {10, {551}, {552}, 637},    {11, {415}, {416}, 642},
    {12, {685}, {686}, 687},
};

TEST_F(ControlCommands, EachSuspendBitHasItsCommands) {
  for (const SuspendRow& row : kSuspendRows) {
    for (int set : row.set) {
      for (int clear : row.clear) {
        // Runs each pair of commands once with all other bits clear and once with all of them set,
        // so a command that overwrites the whole word is caught either way.
        for (int others : {0, ~0}) {
          const int bit = 1 << row.bit;
          // For bit 0 with the others set, the word starts at -2, is -1 after the setter and -2
          // again after the clearer. It carries over from the first run to the second, which
          // therefore starts with the bit set.
          gen()[44] = others & ~bit;
          const std::string q = "cmd(" + std::to_string(row.query) + ")";
          EXPECT_EQ(run({q, "cmd(" + std::to_string(set) + ")", q}), (std::vector<int>{0, 0, 1})) << set;
          EXPECT_EQ(gen()[44], others | bit) << set;
          EXPECT_EQ(run({"cmd(" + std::to_string(clear) + ")", q}), (std::vector<int>{0, 0})) << clear;
          EXPECT_EQ(gen()[44], others & ~bit) << clear;
        }
      }
    }
  }
  EXPECT_EQ(world.scripterr_count(), 0) << scripttest::all_texts(world.sink);
}

// Resuming the caterpillar lines the followers up behind the leader again;
// resuming random enemies starts a new count of steps.
TEST_F(ControlCommands, ResumingTheCaterpillarAndEnemiesRedoesTheirState) {
  for (int id : {58, 119}) {
    // Cleared for each command, since the first one leaves its own points behind and would hide a
    // second one that does nothing.
    for (int i = 0; i <= kLastTrailPoint; ++i) cats()[i] = TrailPoint{};
    cats()[5].x = 100;
    run({"cmd(" + std::to_string(id) + ")"});
    // The points between the leader at x = 0 and point 5 at x = 100 are spread evenly, 20 apart,
    // so point 1 lands on 20 and point 4 on 80.
    EXPECT_EQ(cats()[1].x, 20) << id;
    EXPECT_EQ(cats()[4].x, 80) << id;
  }
  for (int id : {63, 169}) {
    // Set to 0, which lies outside the expected range, so the range can be met only by a new
    // count. The count is random, hence the bounds of 40 and 159 instead of one value.
    play_state().random_battle_countdown = 0;
    run({"cmd(" + std::to_string(id) + ")"});
    EXPECT_GE(play_state().random_battle_countdown, 40) << id;
    EXPECT_LE(play_state().random_battle_countdown, 159) << id;
  }
}

}  // namespace
