/*
 * Tests the recorder and replayer against real files, one tick at a time. record_tick() feeds the
 * recorder key states, text and a tick length, and read_mvlkeys() turns the file back into text
 * lines; in the other direction write_mvlkeys() builds files, sound or damaged, for
 * begin_input_replay() and apply_replayed_tick(). Between them the tests pin down which ticks earn
 * a record, how a replay treats gaps, late records and damage, and how the two modes exclude each
 * other. Results are read from the replayed input, the position, the overlay message and the
 * logged messages.
 */
#include "graphics/input/replay.h"

#include <gtest/gtest.h>

#include <map>

#include "core/filelayer.h"
#include "core/random.h"
#include "graphics/fake_backend.h"
#include "graphics/input/keyarrays.h"
#include "graphics/replay_test_util.h"
#include "graphics/screens/hosttools.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"

using namespace fakegfx;
using replaytest::ReplayTest;

namespace {

using Lines = std::vector<std::string>;

TEST_F(ReplayTest, AnIdleRecordingIsTheHeaderAlone) {
  begin_input_recording(file);
  for (int i = 0; i < 5; i++) record_tick({});
  end_input_recording("", ErrorLevel::LogOnly);
  // Ticks with no key down, no change and no text write nothing, so only the 24 header bytes
  // remain.
  EXPECT_EQ(testkit::read_file(file).size(), 24u);
  Lines lines = read_mvlkeys(file);
  // read_mvlkeys() gives the version, the seed and then one line per record, so two lines mean no
  // records. Other tests skip the same two with begin() + 2.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "version 4");
  // The seed is the clock's seconds times 1e9.
  EXPECT_EQ(lines[1], "seed 1000000000000.0");
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "Recording keyboard input to: \"" + file + "\""));
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "STOP recording input"));
}

TEST_F(ReplayTest, HeldKeysWriteARecordEveryTickAndChangesOnly) {
  begin_input_recording(file);
  record_tick({{30, 7}}, "a");
  record_tick({{30, 1}, {42, 7}});
  record_tick({{30, 1}, {42, 1}}, "", 33);
  record_tick({{30, 0}, {42, 0}});
  record_tick({});
  record_tick({}, "xy");
  end_input_recording("", ErrorLevel::LogOnly);
  // Each record is the tick, its length in ms, the changed keys and the text in hex, so "a" is
  // x=61. At tick 2 key 30 is still 1 and is left out, while 42 went from 7 to 1. Tick 4 has
  // nothing held and nothing changed, so the numbers jump from 3 to 5.
  EXPECT_EQ(read_mvlkeys(file), (Lines{"version 4", "seed 1000000000000.0", "0 16 30=7 x=61", "1 16 30=1 42=7",
                                       "2 33 42=1", "3 16 30=0 42=0", "5 16 x=7879"}));
}

TEST_F(ReplayTest, AKeyHeldThreeTicksWritesFourRecords) {
  begin_input_recording(file);
  record_tick({{57, 7}});
  record_tick({{57, 1}});
  record_tick({{57, 1}});
  record_tick({{57, 0}});
  record_tick({});
  end_input_recording("", ErrorLevel::LogOnly);
  Lines lines = read_mvlkeys(file);
  // Tick 2 changes nothing but still gets a bare "2 16", because a key is down. The replayer
  // relies on this: a tick missing while a key is down is reported as bad input. Tick 4, with all
  // keys up, needs no record.
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()), (Lines{"0 16 57=7", "1 16 57=1", "2 16", "3 16 57=0"}));
}

TEST_F(ReplayTest, ARecordingReplacesTheOldFileOnlyWhenWhole) {
  ASSERT_TRUE(testkit::write_file(file, "old recording"));
  begin_input_recording(file);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine,
                       "Replacing the input recording that already existed at \"" + file + "\""));
  record_tick({{30, 7}});
  // The old content is still there after a recorded tick, since the new recording goes to a .tmp
  // file until it ends properly.
  EXPECT_EQ(testkit::read_text(file), "old recording");
  // The disk takes nothing more: the recording ends and the old file stays.
  set_file_write_fault([](int, const std::string&, std::size_t) -> std::size_t { return 0; });
  record_tick({{30, 1}});
  // The fault is global and has to be lifted, or the second recording below would fail too.
  set_file_write_fault(nullptr);
  EXPECT_FALSE(recording_input());
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "Couldn't write to " + file));
  EXPECT_EQ(overlay_message().text, "Couldn't write to " + file);
  EXPECT_EQ(testkit::read_text(file), "old recording");
  EXPECT_FALSE(testkit::file_exists(file + ".tmp"));

  begin_input_recording(file);
  record_tick({{30, 7}});
  end_input_recording("", ErrorLevel::LogOnly);
  EXPECT_EQ(read_mvlkeys(file).back(), "0 16 30=7");
}

// A scripted play-through: the replay gives every recorded tick's key
// states, text and length, and the same random numbers, to a keyboard that
// starts reset, with the position shown.
TEST_F(ReplayTest, APlayThroughReplaysTheSameKeysAndRandomNumbers) {
  // keys lists the nonzero states and the releases of a tick, not just its changes, so the test
  // can rebuild the full keyboard from one entry.
  struct Tick {
    std::map<int, int> keys;
    std::string text;
    int ms;
  };
  std::vector<Tick> script = {
      {{}, "", 16},         {{{72, 7}}, "", 16},           {{{72, 1}}, "", 17},
      {{{72, 1}, {57, 6}}, "", 16}, {{{72, 0}}, "", 20}, {{}, "", 16},
      {{}, "hi", 16},        {{{28, 7}, {120, 7}}, "", 255}, {{{28, 0}, {120, 0}}, "", 16},
  };
  begin_input_recording(file);
  std::vector<double> drawn;
  for (const Tick& t : script) {
    record_tick(t.keys, t.text, t.ms);
    // One number is drawn after every tick, in both loops, so the two sequences line up only if
    // the replay restores the recorded seed.
    drawn.push_back(random_unit());
  }
  end_input_recording("", ErrorLevel::LogOnly);

  // Another seed, a stuck key and a pending alt code are left behind on purpose:
  // begin_input_replay() must clear all of it for the playback to match.
  seed_random(12345.0);
  replayed_input().keyboard.keybits[72] = 5;
  replayed_input().keyboard.alt_pending = 1;
  begin_input_replay(file, 1);
  ASSERT_TRUE(replaying_input());
  EXPECT_TRUE(position_overlay_shown());
  EXPECT_EQ(replayed_input().keyboard.keybits[72], 0);
  EXPECT_EQ(replayed_input().keyboard.alt_pending, 0);
  EXPECT_EQ(replay_position().last_tick, 8);
  for (std::size_t i = 0; i < script.size(); i++) {
    SCOPED_TRACE("tick " + std::to_string(i));
    apply_replayed_tick();
    std::vector<int> expected(128, 0);
    for (auto [key, state] : script[i].keys) expected[std::size_t(key)] = state;
    const KEYBOARDSTATE& kb = replayed_input().keyboard;
    EXPECT_EQ(kb.keybits, expected);
    EXPECT_EQ(kb.text, script[i].text);
    // The idle ticks 0 and 5 have no record, so their length was never stored and the replay
    // reports 1 ms instead of 16.
    bool recorded = !script[i].keys.empty() || !script[i].text.empty();
    EXPECT_EQ(replayed_input().elapsed_ms, recorded ? script[i].ms : 1);
    EXPECT_EQ(random_unit(), drawn[i]);
  }
  // The replay still runs after its last record. Only the next tick finds the end of the file and
  // stops it.
  apply_replayed_tick();
  EXPECT_FALSE(replaying_input());
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "The end of the playback file was reached."));
  EXPECT_EQ(overlay_message().text, "The end of the playback file was reached.");
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "STOP replaying input"));
}

// What measuring a file finds, and how it tells of damage.
struct MeasureCase {
  const char* name;
  Lines records;
  std::int32_t total_ms;
  std::int32_t last_tick;
  const char* notice;  // the one notification, or ""
};

class ReplayMeasure : public ReplayTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(ReplayMeasure, LengthAndDamage) {
  const MeasureCase& c = GetParam();
  write_mvlkeys(file, c.records);
  begin_input_replay(file, 1);
  // Damage found while measuring is only announced; the replay starts all the same.
  EXPECT_TRUE(replaying_input());
  ReplayPosition pos = replay_position();
  EXPECT_EQ(pos.total_ms, c.total_ms);
  EXPECT_EQ(pos.last_tick, c.last_tick);
  std::vector<std::string> notices;
  for (const testkit::Message& m : sink.messages())
    if (m.level == ErrorLevel::DebugAndPopup) notices.push_back(m.text);
  // The whole list is compared, so a second notice fails the case just as a missing one does.
  EXPECT_EQ(notices, std::string(c.notice).empty() ? Lines{} : Lines{c.notice});
}

// A record adds its length times the ticks since the one before, counting from 0. With ticks 0, 1
// and 4 of 16, 20 and 10 ms that is 0 + 1*20 + 3*10 = 50, so a record at tick 0 adds nothing.
// Records that go back add nothing either: 5*16 = 80 stands. A record with too many presses still
// counts, giving 2*10 + 5*10 = 70, but measuring stops there.
INSTANTIATE_TEST_SUITE_P(
    Files, ReplayMeasure,
    ::testing::Values(MeasureCase{"Empty", {}, 0, 0, ""},
                      MeasureCase{"FirstRecordAtTick10", {"10 16 30=7"}, 160, 10, ""},
                      MeasureCase{"GapsCountWithTheNextRecord", {"0 16 30=7", "1 20 30=1", "4 10 30=0"}, 50, 4, ""},
                      MeasureCase{"OutOfOrderNotifiesOnce", {"0 16", "5 16", "3 16", "1 16"}, 80, 5,
                                  "Replay corrupt: tick 3 occurs after 5"},
                      MeasureCase{"TooManyPressesIsTheLastTick", {"2 10", "7 10 n=200"}, 70, 7,
                                  "Replay corrupt: presses=200"}),
    [](const ::testing::TestParamInfo<MeasureCase>& p) { return std::string(p.param.name); });

TEST_F(ReplayTest, RefusedFilesEndAtOnceWithTheirMessage) {
  struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"version3", {"--version", "3", "0 16 30=7"},
       "Unknown mvlkey version code 3 in \"" + dir.file("version3") + "\". Only know how to understand version 4"},
      {"magic", {"--magic", "MAVERLINkeyz"}, "No MAVERLINkeys header in \"" + dir.file("magic") + "\""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink.clear();
    write_mvlkeys(dir.file(c.name), c.args);
    begin_input_replay(dir.file(c.name), 1);
    EXPECT_FALSE(replaying_input());
    EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, c.message));
    EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "STOP replaying input"));
    EXPECT_EQ(overlay_message().text, c.message);
  }
  sink.clear();
  // A file too short to hold the whole magic gets the same message as one with the wrong magic.
  ASSERT_TRUE(testkit::write_file(dir.file("short"), "MAVER"));
  begin_input_replay(dir.file("short"), 1);
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "No MAVERLINkeys header in \"" + dir.file("short") + "\""));
  sink.clear();
  begin_input_replay(dir.file("absent"), 1);
  // The exact list shows that no "STOP replaying input" follows here: a file that can't be opened
  // never starts a replay, while one with a bad header starts and is then ended.
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::ErrorLine, "Couldn't open " +
                                                                                        dir.file("absent")}}));
  EXPECT_FALSE(replaying_input());
}

TEST_F(ReplayTest, LateRecordsAndMissingTicks) {
  write_mvlkeys(file, {"0 16 30=7", "3 16 30=1", "1 16 31=7", "5 16 30=0 31=0"});
  begin_input_replay(file, 1);
  sink.clear();
  apply_replayed_tick();  // 0
  apply_replayed_tick();  // 1: missing with key 30 down
  EXPECT_EQ(replayed_input().elapsed_ms, 1);
  apply_replayed_tick();  // 2
  apply_replayed_tick();  // 3
  apply_replayed_tick();  // 4: the record for 1 is late, then 5 waits
  // A reference, so the checks after tick 5 see the new state without fetching it again.
  const KEYBOARDSTATE& kb = replayed_input().keyboard;
  EXPECT_EQ(kb.keybits[30], 1);
  EXPECT_EQ(kb.keybits[31], 7);
  apply_replayed_tick();  // 5
  EXPECT_EQ(kb.keybits[30], 0);
  EXPECT_EQ(kb.keybits[31], 0);
  // The record for tick 1 stands behind tick 3's, so it is read at tick 4 and its lateness is 1 -
  // 4 = -3. Its key press is applied anyway. The next record is for tick 5 and must wait, so tick
  // 4 itself counts as missing while key 30 is down. Tick 3 has its record and causes no message.
  EXPECT_EQ(sink.texts(), (Lines{"bad recorded key input: key 30 is down, but expected tick 1 is missing",
                                 "bad recorded key input: key 30 is down, but expected tick 2 is missing",
                                 "input replay late for tick 1 (-3)",
                                 "bad recorded key input: key 30 is down, but expected tick 4 is missing"}));
  for (const testkit::Message& m : sink.messages()) EXPECT_EQ(m.level, ErrorLevel::DebugLine);
  EXPECT_EQ(replay_position().position_ms, 16 * 7);
}

// A record for a tick far in the past is applied late; the difference is
// told whatever its size.
TEST_F(ReplayTest, ARecordFarInThePastIsLate) {
  write_mvlkeys(file, {"300 16 30=7", "-2147483643 16 30=0"});
  begin_input_replay(file, 1);
  // Ticks 0 to 299 have no record but no key is down, so they pass silently. Key 30 goes down at
  // 300, and the late record is read at 301.
  for (int i = 0; i <= 301; i++) apply_replayed_tick();
  // The difference is -2147483643 - 301 = -2147483944, which is below the smallest 32-bit integer,
  // so it has to be computed in a wider type.
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "input replay late for tick -2147483643 (-2147483944)"));
  EXPECT_EQ(replayed_input().keyboard.keybits[30], 0);
}

TEST_F(ReplayTest, DamagedRecordsEndTheReplay) {
  // Too many presses in a record; a scancode beyond the keyboard is no key.
  write_mvlkeys(file, {"0 16 200=7 30=7", "1 16 n=129"});
  begin_input_replay(file, 1);
  apply_replayed_tick();
  // Scancode 200 is skipped without spoiling the rest of its record, so key 30 still goes down.
  EXPECT_EQ(replayed_input().keyboard.keybits[30], 7);
  apply_replayed_tick();
  EXPECT_FALSE(replaying_input());
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "input replay tick 1 has invalid number of keypresses 129"));

  // A record cut off by the end of the file ends the pass.
  write_mvlkeys(file, {"0 16 30=7"});
  testkit::Bytes bytes = testkit::read_file(file);
  // Two stray bytes are too few for a record, so the read at tick 1 runs into the end of the file.
  bytes.insert(bytes.end(), {1, 0});
  ASSERT_TRUE(testkit::write_file(file, bytes));
  begin_input_replay(file, 1);
  apply_replayed_tick();
  EXPECT_TRUE(replaying_input());
  apply_replayed_tick();
  EXPECT_FALSE(replaying_input());
}

TEST_F(ReplayTest, RepeatedPassesShowTheirNumber) {
  make_start_pages();
  write_mvlkeys(file, {"0 16 30=7", "1 16 30=0"});
  begin_input_replay(file, 3);
  std::vector<std::int32_t> passes, keys;
  // The limit of 20 keeps a replay that fails to end from hanging the test.
  while (replaying_input() && passes.size() < 20) {
    apply_replayed_tick();
    passes.push_back(replay_position().repeat_index);
    keys.push_back(replayed_input().keyboard.keybits[30]);
  }
  // Each pass starts again with a tick of its own before the first record.
  EXPECT_EQ(passes, (std::vector<std::int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(keys, (std::vector<std::int32_t>{7, 0, 0, 7, 0, 0, 7, 0, 0}));
  Lines texts = sink.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Replaying keyboard input from: \"" + file + "\""), 3);

  // The position overlay during the second pass.
  begin_input_replay(file, 3);
  // Four calls stop at tick 0 of the pass with index 1, as in the list above. The overlay counts
  // passes from 1, so it shows #2/3, and 0/1 is the tick and the last tick.
  for (int i = 0; i < 4; i++) apply_replayed_tick();
  set_speed_factor(replay_speed());
  draw_debug_overlays(0);
  EXPECT_EQ(overlay_message().text, "Pos: 0:00:00/0:00:00  0/1      #2/3\nSpeed: 1x   FPS:0.0 [F1 for help]");
}

TEST_F(ReplayTest, RecordingAndReplayRefuseEachOther) {
  write_mvlkeys(file, {"0 16 30=7"});
  begin_input_replay(file, 1);
  begin_input_recording(dir.file("other.mvlkeys"));
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "Can't record input because already replaying input!"));
  EXPECT_FALSE(recording_input());
  // A suspended replay still blocks recording, or resuming it later would leave both running. It
  // must be ended outright before the recording below can begin.
  suspend_input_replay();
  begin_input_recording(dir.file("other.mvlkeys"));
  EXPECT_FALSE(recording_input());
  end_input_replay("", ErrorLevel::LogOnly);

  begin_input_recording(dir.file("other.mvlkeys"));
  begin_input_replay(file, 1);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "Can't replay input because already recording input!"));
  EXPECT_FALSE(replaying_input());
  EXPECT_TRUE(recording_input());
}

TEST_F(ReplayTest, KeysPressedWhilePausedLeaveNoTrace) {
  begin_input_recording(file);
  record_tick({{30, 7}});
  suspend_input_recording();
  EXPECT_FALSE(recording_input());
  EXPECT_TRUE(recording_paused());
  KEYBOARDSTATE& kb = real_input().keyboard;
  // These changes imitate keys handled while paused: a new press, a release of the key that was
  // held, and typed text. Resuming must put back the state from the moment of suspension.
  kb.keybits[31] = 7;
  kb.keybits[30] = 0;
  kb.text = "z";
  continue_input_recording();
  EXPECT_TRUE(recording_input());
  EXPECT_EQ(kb.keybits[31], 0);
  EXPECT_EQ(kb.keybits[30], 7);
  EXPECT_EQ(kb.text, "");
  // Writes the restored keyboard as it is, without supplying new keys. The bare "1 16" then shows
  // key 30 held and unchanged; had the pause leaked through, 31=7 or 30=0 would appear in it.
  write_recorded_tick();
  end_input_recording("", ErrorLevel::LogOnly);
  Lines lines = read_mvlkeys(file);
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()), (Lines{"0 16 30=7", "1 16"}));
}

TEST_F(ReplayTest, EndingShowsTheMessageAndRestoresTheSpeed) {
  write_mvlkeys(file, {"0 16 30=7"});
  begin_input_replay(file, 1);
  sink.clear();
  // The speed control and speed are moved off their defaults so that their reset can be seen. The
  // clock is set to 2000 to check the message's expiry, three seconds later.
  set_speed_control(false);
  set_replay_speed(8.0);
  fakegfx::now = 2000.0;
  end_input_replay("Bye", ErrorLevel::ErrorLine);
  EXPECT_EQ(replay_speed(), 1.0);
  EXPECT_TRUE(speed_control());
  EXPECT_FALSE(position_overlay_shown());
  EXPECT_EQ(overlay_message().text, "Bye");
  EXPECT_EQ(overlay_message().expiry, 2003.0);
  // The caller's message comes first and the STOP line second, both at the level that was passed
  // in.
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::ErrorLine, "Bye"},
                                                           {ErrorLevel::ErrorLine, "STOP replaying input"}}));
  // With nothing running only the speed is reset.
  sink.clear();
  set_replay_speed(4.0);
  end_input_replay("", ErrorLevel::ErrorLine);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(replay_speed(), 1.0);
}

}  // namespace
