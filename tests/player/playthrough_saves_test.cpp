// The program MVL_PLAYER_PROGRAM saving and loading the test game headless
// from key recordings: map 0's Scribe keeping a global in slot 1 alone and
// its save point saving slot 3; the title's load menu bringing slot 3 back;
// the quick-save and quick-load keys on the NPCs' map while riding the
// boat; a save killed while it writes; the old save file beside the game;
// and damaged saves picked in the load menu.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "kit/fixtures.h"
#include "play_test_util.h"
#include "playthrough_checks.h"

namespace {

using playtest::contains;
using playtest::expect_golden;
using playtest::log_of;
using playtest::PlayFolder;
using playtest::read_dump;
using playtest::RunResult;

using Dump = std::map<std::string, std::string>;

constexpr int kEnter = 28, kUp = 72, kDown = 80, kRight = 77, kF2 = 60, kF3 = 61;
// The key either Shift key sets.
constexpr int kShift = 97;

using playtest::Hold;
using playtest::recording;


// Map 0, from the start (4, 8): Enter on the title (6); Use on box 2 (20);
// Down to box 3's "Yes" and Use (30, 32), so that tag 5 is on as the
// autorun leaves it on every arrival, a load's too; Up to (4, 7) (40);
// Right along row 7 until the Scribe at (17, 7) stops the party on (16, 7) (50-120); Use on
// the Scribe (125); Up, a turn towards the save point above (135); Use on
// it (140): its box; Use once the box shows (160): the box's gifts, then
// the save.
const std::vector<Hold> kToTheSave = {{6, kEnter, 1},   {20, kEnter, 1},  {30, kDown, 1},   {32, kEnter, 1},
                                      {40, kUp, 3},     {50, kRight, 70}, {125, kEnter, 1}, {135, kUp, 1},
                                      {140, kEnter, 1}, {160, kEnter, 1}};
constexpr int kSaved = 168;
// Then Down, a step away (170).
const Hold kStepAway = {170, kDown, 3};
constexpr int kSteppedAway = 200;

// The title's Enter opens the load menu while a slot is used; the cursor
// starts on slot 1.
const std::vector<Hold> kLoadSlotThree = {{6, kEnter, 1}, {12, kDown, 1}, {14, kDown, 1}, {16, kEnter, 1}};
constexpr int kLoaded = 30;

// What a save keeps, as the state dump shows it. Play time runs on the real
// clock, so two runs differ by the seconds they took; the round trip through a
// slot file checks it exactly.
bool saved_key(const std::string& key) {
  for (const char* prefix : {"rank ", "slot ", "item ", "string "})
    if (key.rfind(prefix, 0) == 0) return !key.ends_with(" speed") && !key.ends_with(" z");
  return key == "map" || key == "leader_at" || key == "leader_facing" || key == "camera" || key == "tags on" ||
         key == "money" || key == "global 7" || key == "global 31" ||
         key.rfind("vehicle ", 0) == 0;
}

class PlaythroughSaves : public ::testing::Test {
 protected:
  void build(const std::vector<std::string>& options = {}) { ASSERT_EQ(t.build(playtest::before_keeper(options)), ""); }
  // One run of this recording to its end; its dump.
  Dump play(const std::vector<Hold>& holds, int end, const std::string& shot = "") {
    return play_in(t, holds, end, shot);
  }
  // The same in another game's folder.
  Dump play_in(PlayFolder& f, const std::vector<Hold>& holds, int end, const std::string& shot = "") {
    const std::string keys = f.keys("keys.mvlkeys", recording(holds, end));
    std::vector<std::string> args = {"-headless", "-runfast", "-replayinput", keys,
                                     "-endafter", "2000",     "-statedump",   f.file("dump.txt")};
    if (!shot.empty()) args.insert(args.end(), {"-finalshot", f.file(shot)});
    args.push_back(f.rpg());
    last = f.run(args);
    EXPECT_EQ(last.status, 0) << last.all() << log_of(f);
    return read_dump(f.file("dump.txt"));
  }
  Dump save_at_the_save_point() {
    std::vector<Hold> holds = kToTheSave;
    holds.push_back(kStepAway);
    return play(holds, kSteppedAway);
  }
  std::string saves(const std::string& name = "") const { return saves_of(t, name); }
  static std::string saves_of(const PlayFolder& f, const std::string& name) {
    return f.file("demo.saves") + (name.empty() ? "" : "/" + name);
  }
  PlayFolder t;
  RunResult last;
};

// Every saved value back; with `only`, nothing the save did not have
// either (a map's autorun, queued again by the load, may add to it).
void expect_same_saved_values(Dump& saved, Dump& loaded, bool only = true) {
  for (const auto& [key, value] : saved) {
    if (!saved_key(key)) continue;
    EXPECT_EQ(loaded[key], value) << key;
  }
  for (const auto& [key, value] : loaded) {
    if (!only) break;
    if (!saved_key(key)) continue;
    EXPECT_TRUE(saved.count(key)) << "only after the load: " << key << " = " << value;
  }
}

// The Scribe keeps global 7 (1234) in slot 1 alone, a file of globals
// only, and reads it back into global 31 after setting 7 to 5; the save
// point's box gives what it gives and saves slot 3, which a step away
// leaves as it was.
TEST_F(PlaythroughSaves, TheScribeAndTheSavePointWriteSlotsOneAndThree) {
  build();
  Dump d = save_at_the_save_point();
  EXPECT_TRUE(testkit::file_exists(saves("2.rsav"))) << log_of(t);
  EXPECT_TRUE(testkit::file_exists(saves("0.rsav"))) << log_of(t);
  EXPECT_TRUE(contains(log_of(t), "generating a globals-only file")) << log_of(t);
  EXPECT_EQ(d["global 7"], "5");
  EXPECT_EQ(d["global 31"], "1234");
  EXPECT_EQ(d["string 2"], "SAVED");
  EXPECT_EQ(d["tags on"], "5 6 9");
  EXPECT_EQ(d["money"], "50");
  EXPECT_EQ(d["item 0"], "1x1");
  EXPECT_EQ(d["slot 4 hero"], "3");
  EXPECT_EQ(d["last_save_slot"], "3");
  EXPECT_EQ(d["rank 0 tile"], "16,8");
}

// The load menu from the title: slot 3's panel, slot 1 (globals only)
// empty; slot 3 loaded gives back every value the save kept, and the load
// script has global 30 = 100 + its "slot" argument, the 0-based slot 2.
TEST_F(PlaythroughSaves, TheTitlesLoadMenuBringsSlotThreeBack) {
  build();
  Dump saved = play(kToTheSave, kSaved);
  ASSERT_EQ(saved["last_save_slot"], "3") << log_of(t);
  ASSERT_EQ(saved["rank 0 tile"], "16,7");
  play({{6, kEnter, 1}}, 12, "saves_load_menu.png");
  expect_golden(t.file("saves_load_menu.png"), "saves_load_menu");
  Dump loaded = play(kLoadSlotThree, kLoaded);
  EXPECT_EQ(loaded["new_game"], "0");
  expect_same_saved_values(saved, loaded);
  EXPECT_EQ(loaded["item 0"], "1x1");
  EXPECT_EQ(loaded["global 30"], "102");
  EXPECT_EQ(loaded["global 7"], "5");
  EXPECT_EQ(loaded["global 31"], "1234");
  EXPECT_EQ(loaded["string 2"], "SAVED");
}

// The NPCs' map, as its own play-through walks it to the boat: Enter on
// the title (6); Up from the door (14); the talker's box opened and closed
// (24, 44); Right, then into the touch NPC (54, 64), which hides the NPC
// on the way; Down and Right to the shore (80, 90, 116); Use on the boat
// (130): riding by tick 170. Then F2 and Use on the question's "Yes"
// (175, 180).
const std::vector<std::string> kNpcMap = {"--gen", "104=2", "--gen", "102=2", "--gen", "103=9"};
const std::vector<Hold> kQuickSaveRiding = {{6, kEnter, 1},   {14, kUp, 3},     {24, kEnter, 1}, {44, kEnter, 1},
                                            {54, kRight, 3},  {64, kRight, 1},  {80, kDown, 3},  {90, kRight, 18},
                                            {116, kRight, 3}, {130, kEnter, 1}, {175, kF2, 1},   {180, kEnter, 1}};
constexpr int kQuickSaved = 185;
// Then Right, two tiles across the pond (190); F3 and Use on "Yes" (200,
// 205).
const std::vector<Hold> kRideAndQuickLoad = {{190, kRight, 4}, {200, kF3, 1}, {205, kEnter, 1}};
constexpr int kQuickLoaded = 230;

// F2 on the boat saves quick0.rsav and says so; two tiles on, F3 brings
// the party back to the boat's first place, still riding, and the load
// script's "slot" is -1.
TEST_F(PlaythroughSaves, QuickSaveAndQuickLoadWhileRiding) {
  build(kNpcMap);
  Dump saved = play(kQuickSaveRiding, kQuickSaved, "saves_quick_saved.png");
  ASSERT_TRUE(testkit::file_exists(saves("quick0.rsav"))) << log_of(t);
  EXPECT_EQ(saved["vehicle active"], "1");
  EXPECT_EQ(saved["rank 0 tile"], "8,9");
  expect_golden(t.file("saves_quick_saved.png"), "saves_quick_saved");
  std::vector<Hold> holds = kQuickSaveRiding;
  holds.insert(holds.end(), {kRideAndQuickLoad[0]});
  Dump rode = play(holds, 199);
  EXPECT_EQ(rode["rank 0 tile"], "10,9");
  holds.insert(holds.end(), kRideAndQuickLoad.begin() + 1, kRideAndQuickLoad.end());
  Dump loaded = play(holds, kQuickLoaded);
  EXPECT_TRUE(contains(log_of(t), "Loading save slot quick0")) << log_of(t);
  // The map's autorun, run again on the load, adds heroes 1-3 once more.
  expect_same_saved_values(saved, loaded, false);
  EXPECT_EQ(loaded["slot 4 hero"], "1");
  EXPECT_EQ(loaded["slot 7 hero"], "");
  EXPECT_EQ(loaded["vehicle active"], "1");
  EXPECT_EQ(loaded["vehicle npc"], "3");
  EXPECT_EQ(loaded["rank 0 z"], "10");
  EXPECT_EQ(loaded["global 30"], "99");
}

// F3 before any quick-save: only the note, and play goes on.
TEST_F(PlaythroughSaves, QuickLoadWithoutAQuickSaveSaysTheSlotIsEmpty) {
  build(kNpcMap);
  Dump d = play({{6, kEnter, 1}, {14, kF3, 1}, {16, kEnter, 1}}, 20, "saves_quick_empty.png");
  EXPECT_EQ(d["map"], "2");
  EXPECT_FALSE(contains(log_of(t), "Loadgame requested")) << log_of(t);
  expect_golden(t.file("saves_quick_empty.png"), "saves_quick_empty");
}

// Loaded from slot 3, the party stands below the save point facing it,
// and the map's autorun shows box 2 again: Use on it (30), "Yes" in box 3
// (36, 38); Use on the save point (44) and on its box (64) save slot 3
// again, with 50 money more.
std::vector<Hold> load_and_save_again() {
  std::vector<Hold> holds = kLoadSlotThree;
  holds.insert(holds.end(), {{30, kEnter, 1}, {36, kDown, 1}, {38, kEnter, 1}, {44, kEnter, 1}, {64, kEnter, 1}});
  return holds;
}
constexpr int kSavedAgain = 80;

// Kills `pid` with SIGKILL as soon as a file whose name starts with
// `name` and ends in ".tmp" appears in `folder`: the save is being written.
// True when it killed.
bool kill_when_written(pid_t pid, const std::string& folder, const std::string& name) {
  const int fd = ::inotify_init1(IN_CLOEXEC);
  if (fd < 0) return false;
  bool killed = false;
  if (::inotify_add_watch(fd, folder.c_str(), IN_CREATE) >= 0) {
    alignas(inotify_event) char buf[4096];
    pollfd p = {fd, POLLIN, 0};
    while (!killed && ::poll(&p, 1, playtest::kRunSeconds * 1000) > 0) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      for (ssize_t at = 0; n > 0 && at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        const std::string file = e->len ? e->name : "";
        if (file.rfind(name, 0) == 0 && file.ends_with(".tmp")) killed = ::kill(pid, SIGKILL) == 0;
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    }
  }
  ::close(fd);
  return killed;
}

// A second save of slot 3 killed while it writes leaves the first one
// whole (sha1sum): the load menu lists it, not the stray ".tmp", and it
// loads with the first save's 50 money.
TEST_F(PlaythroughSaves, ASaveKilledWhileItWritesLeavesTheOldSave) {
  build();
  save_at_the_save_point();
  ASSERT_TRUE(testkit::file_exists(saves("2.rsav")));
  const std::string before = testkit::run_tool({"sha1sum", saves("2.rsav")}).out;
  // Unkilled, the second save has the second gift.
  {
    PlayFolder other;
    ASSERT_EQ(other.build(), "");
    ASSERT_EQ(testkit::run_tool({"cp", "-r", saves(), other.path() + "/"}).status, 0);
    Dump again = play_in(other, load_and_save_again(), kSavedAgain);
    EXPECT_EQ(again["money"], "100");
    EXPECT_NE(testkit::run_tool({"sha1sum", saves_of(other, "2.rsav")}).out.substr(0, 40), before.substr(0, 40));
  }
  const std::string keys = t.keys("keys.mvlkeys", recording(load_and_save_again(), kSavedAgain));
  const std::string folder = saves();
  t.run_watching({"-headless", "-runfast", "-replayinput", keys, t.rpg()}, [&](pid_t pid) {
    if (kill_when_written(pid, folder, "2.rsav")) testkit::write_file(t.file("killed"), std::string("1"));
  });
  ASSERT_TRUE(testkit::file_exists(t.file("killed"))) << "the save was never seen being written";
  EXPECT_EQ(testkit::run_tool({"sha1sum", saves("2.rsav")}).out, before);
  EXPECT_TRUE(testkit::file_exists(saves("2.rsav.tmp")));
  play({{6, kEnter, 1}}, 12, "saves_after_kill.png");
  expect_golden(t.file("saves_after_kill.png"), "saves_load_menu");
  Dump loaded = play(kLoadSlotThree, kLoaded);
  EXPECT_EQ(loaded["money"], "50");
  EXPECT_EQ(loaded["slot 5 hero"], "");
}

// The old save file beside the game, alone: the load menu lists its slot
// 0 as slot 1, and Enter there loads it (what its plan wrote), the load
// script seeing slot 0.
TEST_F(PlaythroughSaves, AnOldSaveFileAloneIsListedAndLoaded) {
  build({"--oldsave"});
  ASSERT_TRUE(testkit::file_exists(t.file("demo.sav")));
  play({{6, kEnter, 1}}, 12, "saves_old_listed.png");
  expect_golden(t.file("saves_old_listed.png"), "saves_old_listed");
  Dump d = play({{6, kEnter, 1}, {12, kEnter, 1}}, kLoaded);
  EXPECT_EQ(d["new_game"], "0");
  EXPECT_TRUE(contains(log_of(t), "loading from slot 0 of old " + t.file("demo.sav"))) << log_of(t);
  EXPECT_EQ(d["map"], "0");
  EXPECT_EQ(d["leader_at"], "100,140");
  EXPECT_EQ(d["leader_facing"], "0");
  EXPECT_EQ(d["slot 0 hero"], "0");
  EXPECT_EQ(d["money"], "321");
  EXPECT_EQ(d["global 12"], "345");
  EXPECT_EQ(d["global 30"], "100");
  EXPECT_TRUE(contains(" " + d["tags on"] + " ", " 11 ")) << d["tags on"];
}

// Once `name` in `folder` has been read and left closed for a moment (the
// load menu's previews), cuts it to half its length.
void truncate_after_the_previews(const std::string& folder, const std::string& name) {
  const int fd = ::inotify_init1(IN_CLOEXEC);
  if (fd < 0) return;
  bool read_once = false;
  if (::inotify_add_watch(fd, folder.c_str(), IN_CLOSE_NOWRITE) >= 0) {
    alignas(inotify_event) char buf[4096];
    pollfd p = {fd, POLLIN, 0};
    for (;;) {
      const int ready = ::poll(&p, 1, read_once ? 200 : playtest::kRunSeconds * 1000);
      if (ready <= 0) break;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      for (ssize_t at = 0; n > 0 && at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len && name == e->name) read_once = true;
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    }
  }
  ::close(fd);
  struct stat st;
  const std::string path = folder + "/" + name;
  if (read_once && ::stat(path.c_str(), &st) == 0) (void)::truncate(path.c_str(), st.st_size / 2);
}

// Damaged saves picked in the load menu: the reader's message is shown,
// and play goes on from the reset game on the start map, the program
// ending only when the recording does (map 0 entered, its autorun's box
// shown). A cut file has no name table and
// is never listed, so slot 3 is cut after the menu has listed it, while
// it shows (a run at the game's own speed, the menu up for half a second).
TEST_F(PlaythroughSaves, ATruncatedSavePickedInTheMenuIsReportedAndPlayGoesOn) {
  build();
  save_at_the_save_point();
  const std::string keys = t.keys("keys.mvlkeys", recording(kLoadSlotThree, kLoaded));
  const std::string folder = saves();
  last = t.run_watching(
      {"-headless", "-replayinput", keys, "-endafter", "2000", "-statedump", t.file("dump.txt"), t.rpg()},
      [&](pid_t) { truncate_after_the_previews(folder, "2.rsav"); });
  EXPECT_EQ(last.status, 0) << last.all() << log_of(t);
  Dump d = read_dump(t.file("dump.txt"));
  EXPECT_TRUE(contains(last.all() + log_of(t),
                       "Couldn't load save slot 2: Save file couldn't be opened or is corrupt: " + saves("2.rsav")))
      << last.all() << log_of(t);
  // Map 0 entered, its autorun's box up: nothing of the save was read.
  EXPECT_EQ(d["map"], "0");
  EXPECT_EQ(d["box"], "2");
  EXPECT_EQ(d["money"], "0");
  EXPECT_EQ(d["rank 0 tile"], "4,8");
}

TEST_F(PlaythroughSaves, ASaveOfAnotherGamePickedInTheMenuIsReportedAndPlayGoesOn) {
  // Another game of five maps, started on map 4: Shift-F2 there, Down once
  // and Enter, the save menu's slot 2 (the file 1.rsav).
  PlayFolder other;
  ASSERT_EQ(other.build({"--maps", "5", "--gen", "104=4", "--gen", "102=10", "--gen", "103=7"}), "");
  play_in(other, {{6, kEnter, 1}, {14, kShift, 6}, {16, kF2, 1}, {24, kDown, 1}, {26, kDown, 1}, {28, kEnter, 1}}, 40);
  const std::string written = saves_of(other, "1.rsav");
  ASSERT_TRUE(testkit::file_exists(written)) << log_of(other);
  build();
  ASSERT_EQ(::mkdir(saves().c_str(), 0700), 0);
  ASSERT_TRUE(testkit::write_file(saves("2.rsav"), testkit::read_file(written)));
  Dump d = play(kLoadSlotThree, kLoaded);
  EXPECT_TRUE(contains(last.all() + log_of(t), "This save file is corrupt: it is saved on nonexistent map 4"))
      << last.all() << log_of(t);
  // Refused for map 0, the start map, with what else was read: the other
  // game's place on its map 4.
  EXPECT_EQ(d["map"], "0");
  EXPECT_EQ(d["box"], "2");
  EXPECT_EQ(d["rank 0 tile"], "10,7");
}

}  // namespace
