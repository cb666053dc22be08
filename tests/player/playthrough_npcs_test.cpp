// The program MVL_PLAYER_PROGRAM playing the test game's NPCs' map (map 2)
// headless from one key recording and one mouse script: the talker turned
// to the party and back, the touch NPC's script hiding H, the boat boarded,
// ridden across the pond and left on the far shore, a click that walks the
// party round the wall, the pen seen from below, and the timer that rings
// 40 ticks after the map's autorun. Runs of the same recording cut after so
// many frames show each stage in the state dump, four of them in pictures
// (golden/).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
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

constexpr int kEnter = 28, kUp = 72, kDown = 80, kRight = 77;

using playtest::Hold;

// Samples of the recording (the mouse script counts the same ones). A step
// takes 5 ticks at speed 4 and 2 at the boat's 10; a hold of 3 makes one
// step, of 18 four.
// 1. Enter on the title screen (6); Up from the door (2, 9) to (2, 8) (14).
// 2. Use facing T (24): box 1, T turned to the party; Use once the box
//    shows whole (44) takes its first choice and closes it.
// 3. Right to (3, 8) (54); a press of Right into U (64): its touch.
// 4. Down to (3, 9) (80); Right held through (5, 9), where H stood, to the
//    shore (7, 9) (90); Right again, into the shore's wall (116).
// 5. Use facing the boat B (8, 9) (130): the party walks onto it and rises.
// 6. Right three tiles across the pond to (11, 9) (170); Right again, onto
//    land the boat may not enter (186).
// 7. Use (196): the boat falls and the party lands ahead on (12, 9).
// 8. A left click on (16, 9) (the mouse script, 240): round the wall.
// 9. Up held from (16, 9) (330) to (16, 5), below the pen's wall.
const std::vector<Hold> kKeys = {{6, kEnter, 1},   {14, kUp, 3},      {24, kEnter, 1},  {44, kEnter, 1},
                                 {54, kRight, 3},  {64, kRight, 1},   {80, kDown, 3},   {90, kRight, 18},
                                 {116, kRight, 3}, {130, kEnter, 1},  {170, kRight, 6}, {186, kRight, 3},
                                 {196, kEnter, 1}, {330, kUp, 25}};
constexpr int kClickAt = 240, kEnd = 420;
// Tile (16, 9)'s middle, (330, 190) on the map, on the screen as the camera
// stands once the party has landed on (12, 9): (80, 90).
constexpr int kClickX = 250, kClickY = 100;

// The title screen samples the input more often than it shows frames: in
// the game, frame N ends about sample N + kLag (a closed text box samples
// once more). The stages below cut the run where the state holds still for
// a few ticks either way; the moving ones are looked for frame by frame.
constexpr int kLag = 4;
int frame_at(int sample) { return sample - kLag; }

std::vector<std::string> recording() { return playtest::recording(kKeys, kEnd); }

std::string mouse_script() {
  const std::string at = " " + std::to_string(kClickX) + " " + std::to_string(kClickY) + " ";
  return std::to_string(kClickAt) + at + "1\n" + std::to_string(kClickAt + 1) + at + "0\n";
}


class PlaythroughNpcs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(t.build({"--gen", "104=2", "--gen", "102=2", "--gen", "103=9"}), "");
    keys = t.keys("keys.mvlkeys", recording());
    ASSERT_TRUE(testkit::write_file(t.file("mouse.txt"), mouse_script()));
  }
  // One run cut after `frames`; its dump.
  Dump play(int frames, const std::string& shot = "") {
    std::vector<std::string> args = {"-headless",   "-runfast",      "-scriptlog", "-replayinput",
                                     keys,          "-mousescript",  t.file("mouse.txt"), "-endafter",
                                     std::to_string(frames), "-statedump", t.file("dump.txt")};
    if (!shot.empty()) args.insert(args.end(), {"-finalshot", t.file(shot)});
    args.push_back(t.rpg());
    RunResult r = t.run(args);
    EXPECT_EQ(r.status, 0) << r.all() << log_of(t);
    Dump dump = read_dump(t.file("dump.txt"));
    EXPECT_EQ(dump["frames"], std::to_string(frames));
    EXPECT_EQ(dump["map"], "2");
    return dump;
  }
  // The first cut in [from, to], `step` frames apart, whose dump `wanted`
  // holds; its frame, or -1.
  int first_frame(int from, int to, int step, const std::function<bool(Dump&)>& wanted, Dump& found) {
    for (int f = from; f <= to; f += step) {
      found = play(f);
      if (wanted(found)) return f;
    }
    return -1;
  }
  PlayFolder t;
  std::string keys;
};

void expect_all_ranks(Dump& dump, const std::string& field, const std::string& want) {
  for (int r = 0; r <= 3; r++) EXPECT_EQ(dump["rank " + std::to_string(r) + " " + field], want) << r << " " << field;
}

// T (instance 0) takes the leader's direction (north) and turns round to
// face it; when its box closes it turns back to east, where it looked.
TEST_F(PlaythroughNpcs, TheTalkerTurnsToThePartyAndBack) {
  Dump up = play(frame_at(21));
  EXPECT_EQ(up["rank 0 tile"], "2,8");
  EXPECT_EQ(up["npc 0 d"], "1");
  Dump box = play(frame_at(38), "npcs_box.png");
  EXPECT_EQ(box["box"], "1");
  EXPECT_EQ(box["npc 0 d"], "2");
  EXPECT_EQ(box["npc 0 at"], "40,140");
  expect_golden(t.file("npcs_box.png"), "npcs_box");
  Dump closed = play(frame_at(50));
  EXPECT_EQ(closed["box"], "-1");
  EXPECT_EQ(closed["npc 0 d"], "1");
}

// Bumping U (instance 1, reference -2) runs "touched" with its argument
// 77: tag 20 goes on, which hides H (instance 2) and takes its walkabout.
// By then the timer has rung: "ring" set global 33 to 100 + its id 0, and
// the timer holds the complement of its speed 10.
TEST_F(PlaythroughNpcs, TheTouchNpcsScriptHidesTheTagsNpc) {
  Dump before = play(frame_at(62));
  EXPECT_EQ(before["rank 0 tile"], "3,8");
  EXPECT_EQ(before["npc 2 id"], "3");
  EXPECT_EQ(before["npc 2 walkabout"], "1");
  Dump touched = play(frame_at(74));
  EXPECT_EQ(touched["rank 0 tile"], "3,8");
  EXPECT_EQ(touched["leader_facing"], "1");
  EXPECT_EQ(touched["tags on"], "20");
  EXPECT_EQ(touched["global 31"], "77");
  EXPECT_EQ(touched["global 32"], "-2");
  EXPECT_EQ(touched["npc 1 at"], "80,160");
  EXPECT_EQ(touched["npc 2 id"], "-3");
  EXPECT_EQ(touched["npc 2 walkabout"], "0");
  EXPECT_EQ(touched["global 33"], "100");
  EXPECT_EQ(touched["timer 0 speed"], "-11");
  EXPECT_EQ(touched["timer 0 count"], "-1");
}

// The log names the timer's script on the 40th tick after the tick the
// map's autorun ran in.
TEST_F(PlaythroughNpcs, TheTimerRingsFortyTicksAfterTheAutorun) {
  play(frame_at(74));
  const std::string log = testkit::read_text(t.file("script_log.txt"));
  ASSERT_FALSE(log.empty()) << "no script_log.txt";
  // Each event's lines come before the line of the tick they happened in.
  int autorun = -1, ring = -1;
  std::vector<std::string> pending;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    if (line.rfind("tick ", 0) == 0) {
      const int tick = std::atoi(line.c_str() + 5);
      for (const std::string& event : pending) {
        if (autorun < 0 && contains(event, "npcauto(")) autorun = tick;
        if (ring < 0 && contains(event, "ring(")) {
          ring = tick;
          EXPECT_TRUE(contains(event, "id=0")) << event;
        }
      }
      pending.clear();
    } else {
      pending.push_back(line);
    }
  }
  ASSERT_GE(autorun, 0) << log;
  ASSERT_GE(ring, 0) << log;
  EXPECT_EQ(ring - autorun, 40) << log;
}

// Past H's tile to the shore, whose wall stops the party; the boat lies
// beyond it.
TEST_F(PlaythroughNpcs, ThePartyWalksWhereHStoodToTheShore) {
  Dump shore = play(frame_at(126));
  EXPECT_EQ(shore["rank 0 tile"], "7,9");
  EXPECT_EQ(shore["leader_facing"], "1");
  EXPECT_EQ(shore["leader_xgo"], "0");
  EXPECT_EQ(shore["npc 3 at"], "160,180");
  EXPECT_EQ(shore["vehicle active"], "0");
}

// Use on the boat: every rank walks onto it, then all rise 4 a tick at
// first and stop at the boat's height 10; the riding tag is on and the
// leader goes at the boat's speed (3, which is 10).
TEST_F(PlaythroughNpcs, BoardingWalksTheFourRanksOntoTheBoatAndRaisesThem) {
  Dump rising;
  const int f = first_frame(frame_at(136), frame_at(166), 1,
                            [](Dump& d) { return d["vehicle phases"] == "rising"; }, rising);
  ASSERT_GE(f, 0) << "the party never rose";
  expect_all_ranks(rising, "tile", "8,9");
  expect_all_ranks(rising, "z", "4");
  Dump riding = play(frame_at(166), "npcs_riding.png");
  EXPECT_EQ(riding["vehicle active"], "1");
  EXPECT_EQ(riding["vehicle id"], "0");
  EXPECT_EQ(riding["vehicle npc"], "3");
  EXPECT_EQ(riding["vehicle phases"], "");
  expect_all_ranks(riding, "tile", "8,9");
  expect_all_ranks(riding, "z", "10");
  EXPECT_EQ(riding["npc 3 z"], "10");
  EXPECT_EQ(riding["rank 0 speed"], "10");
  EXPECT_EQ(riding["tags on"], "20 25");
  // The boat's shadow under the raised party.
  expect_golden(t.file("npcs_riding.png"), "npcs_riding");
}

// Across the pond at 10 pixels a tick, a tile every 2 ticks; the far shore
// is land, which the boat may not enter (blocked by type 5).
TEST_F(PlaythroughNpcs, TheBoatCrossesThePondTwoTicksATileAndStopsAtTheLand) {
  std::map<std::string, int> reached;
  for (int f = frame_at(169); f <= frame_at(182); f++) {
    Dump d = play(f);
    if (!reached.count(d["rank 0 tile"])) reached[d["rank 0 tile"]] = f;
  }
  ASSERT_TRUE(reached.count("9,9") && reached.count("10,9") && reached.count("11,9"));
  EXPECT_EQ(reached["10,9"] - reached["9,9"], 2);
  EXPECT_EQ(reached["11,9"] - reached["10,9"], 2);
  Dump stopped = play(frame_at(193));
  EXPECT_EQ(stopped["rank 0 tile"], "11,9");
  EXPECT_EQ(stopped["leader_facing"], "1");
  EXPECT_EQ(stopped["vehicle active"], "1");
}

// Use gets off: the boat falls, the landing tile ahead (12, 9) suits its
// dismount type, the party walks onto it over the shore's wall, and the
// ride ends. The on-mount script runs again when the walk ahead arrives;
// the boat stays on the water, down on it.
TEST_F(PlaythroughNpcs, GettingOffLandsThePartyAheadOnTheFarShore) {
  Dump landed = play(frame_at(232));
  expect_all_ranks(landed, "tile", "12,9");
  expect_all_ranks(landed, "z", "0");
  EXPECT_EQ(landed["vehicle active"], "0");
  EXPECT_EQ(landed["vehicle phases"], "");
  EXPECT_EQ(landed["global 40"], "2");
  EXPECT_EQ(landed["global 41"], "1");
  EXPECT_EQ(landed["tags on"], "20");
  EXPECT_EQ(landed["rank 0 speed"], "4");
  EXPECT_EQ(landed["npc 3 at"], "220,180");
  EXPECT_EQ(landed["npc 3 z"], "0");
  // Where the click below is aimed from.
  EXPECT_EQ(landed["camera"], "80,90");
  EXPECT_EQ(landed["path 0 mode"], "0");
}

// The click on (16, 9) sets a mouse path with its marker; the wall between
// columns 14 and 15 (rows 6-11) sends it round by row 12, and it ends on
// the tile clicked, the marker gone.
TEST_F(PlaythroughNpcs, AClickWalksThePartyRoundTheWallToTheTileClicked) {
  Dump marked = play(frame_at(kClickAt + 8), "npcs_marker.png");
  EXPECT_EQ(marked["mouse"], std::to_string(kClickX) + "," + std::to_string(kClickY));
  EXPECT_EQ(marked["path 0 mode"], "2");
  EXPECT_EQ(marked["path 0 target"], "16,9");
  EXPECT_EQ(marked["path 0 by_mouse"], "1");
  EXPECT_EQ(marked["path 0 marker"], "1");
  expect_golden(t.file("npcs_marker.png"), "npcs_marker");
  // A tile takes 5 ticks: a cut every 4 frames sees every tile of the way.
  Dump on_row;
  const int f = first_frame(frame_at(kClickAt + 4), frame_at(kClickAt + 70), 4,
                            [](Dump& d) { return d["rank 0 tile"].size() > 3 && d["rank 0 tile"].substr(
                                                     d["rank 0 tile"].find(',') + 1) == "12"; },
                            on_row);
  EXPECT_GE(f, 0) << "the party never walked on row 12";
  Dump arrived = play(frame_at(322));
  EXPECT_EQ(arrived["rank 0 tile"], "16,9");
  EXPECT_EQ(arrived["leader_xgo"], "0");
  EXPECT_EQ(arrived["leader_ygo"], "0");
  EXPECT_EQ(arrived["path 0 mode"], "0");
  EXPECT_EQ(arrived["path 0 marker"], "0");
}

// Up from (16, 9) to the pen's wall: the pen and its sixteen NPCs, one of
// each movement type, on screen, all still inside it.
TEST_F(PlaythroughNpcs, ThePenHoldsOneNpcOfEachType) {
  Dump pen = play(frame_at(380), "npcs_pen.png");
  EXPECT_EQ(pen["rank 0 tile"], "16,5");
  for (int i = 4; i < 20; i++) {
    const std::string at = pen["npc " + std::to_string(i) + " at"];
    ASSERT_NE(at.find(','), std::string::npos) << i;
    const int x = std::atoi(at.c_str()), y = std::atoi(at.c_str() + at.find(',') + 1);
    EXPECT_TRUE(x >= 200 && x <= 360 && y >= 20 && y <= 80) << "npc " << i << " at " << at;
    EXPECT_EQ(pen["npc " + std::to_string(i) + " id"], std::to_string(i + 1)) << i;
  }
  expect_golden(t.file("npcs_pen.png"), "npcs_pen");
}

}  // namespace
