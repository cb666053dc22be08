// Songs and sound effects through recording audio hooks: the backend's
// calls are noted, sixteen slots are kept here.
#include "game/state/audio.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/play_queues.h"
#include "game/world_test_util.h"
#include "graphics/draw/palette.h"

namespace {

using Log = std::vector<std::string>;

// Shared by the hooks and the tests; the fixture empties it before each test.
Log g_log;
// An effect of -1 marks a free slot.
struct FakeSlot {
  std::int32_t effect = -1;
  float volume = -1.0f;
};
std::array<FakeSlot, kGameSoundSlots> g_slots;
float g_music_volume = 1.0f;

std::string num(float v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

GameAudioHooks recording_hooks() {
  GameAudioHooks h;
  // Logs only the file name, because the folder in front of it differs from run to run.
  h.music_play = [](const std::string& file, std::int32_t) {
    g_log.push_back("play " + file.substr(file.find_last_of('/') + 1));
  };
  h.music_stop = [] { g_log.push_back("stop music"); };
  h.music_get_volume = [] { return g_music_volume; };
  h.music_set_volume = [](float v) { g_music_volume = v; };
  h.sound_slot_with_id = [](std::int32_t id) {
    for (std::int32_t s = 0; s < kGameSoundSlots; ++s)
      if (g_slots[s].effect == id) return s;
    return -1;
  };
  // Takes the first free slot, as a player would, and gives -1 when all are taken. The volume
  // starts at 0 until the code under test stores one.
  h.sound_load = [](const std::string&, std::int32_t id) {
    for (std::int32_t s = 0; s < kGameSoundSlots; ++s) {
      if (g_slots[s].effect >= 0) continue;
      g_slots[s] = {id, 0.0f};
      g_log.push_back("load " + std::to_string(id) + " into " + std::to_string(s));
      return s;
    }
    return -1;
  };
  h.sound_play = [](std::int32_t slot, std::int32_t loops, float v) {
    g_log.push_back("play slot " + std::to_string(slot) + " loops " + std::to_string(loops) + " at " + num(v));
  };
  // Only logs the volume sent to the player. The slot's own volume, before global scaling, is
  // stored separately through set_sound_slot_volume.
  h.sound_set_volume = [](std::int32_t slot, float v) {
    g_log.push_back("slot " + std::to_string(slot) + " at " + num(v));
  };
  h.stop_sfx = [](std::int32_t id) { g_log.push_back("stop effect " + std::to_string(id)); };
  // A free slot answers -1, which can't be mistaken for a real volume.
  h.sound_slot_volume = [](std::int32_t slot) { return g_slots[slot].effect >= 0 ? g_slots[slot].volume : -1.0f; };
  h.set_sound_slot_volume = [](std::int32_t slot, float v) { g_slots[slot].volume = v; };
  return h;
}

struct Audio : ::testing::Test {
  void SetUp() override {
    g_log.clear();
    g_slots = {};
    g_music_volume = 1.0f;
    install_gamedata_hooks();
    set_game_audio_hooks(recording_hooks());
    // Only song 3 and effects 2 and 4 get files, so any other number tests the case of a missing
    // file.
    for (const char* name : {"song3.ogg", "sfx2.wav", "sfx4.wav"})
      ASSERT_TRUE(testkit::write_file(world.file(name), "x"));
  }
  // Empties the log as it returns it, so each check sees only the calls made since the last one.
  Log taken() { return std::exchange(g_log, {}); }
  worldtest::WorldScope world;
};

TEST_F(Audio, ASongStartsOnlyWhenItChangesAndAlwaysDropsTheDelayedChange) {
  play_song_if_changed(3);
  EXPECT_EQ(taken(), (Log{"play song3.ogg"}));
  EXPECT_EQ(current_song(), 3);
  // Song 3 is already current, so the next call plays nothing, yet it must still cancel this
  // queued change.
  queue_delayed_song(5, 7);
  play_song_if_changed(3);
  EXPECT_EQ(taken(), Log{});
  EXPECT_EQ(play_state().delayed_song.countdown, 0);
  queue_delayed_song(5, 7);
  stop_current_song();
  EXPECT_EQ(taken(), (Log{"stop music"}));
  EXPECT_EQ(current_song(), -1);
  EXPECT_EQ(play_state().delayed_song.countdown, 0);
  // A song without a file is still the current one; nothing plays.
  play_song_if_changed(9);
  EXPECT_EQ(current_song(), 9);
  EXPECT_EQ(taken(), Log{});
}

TEST_F(Audio, TheGlobalEffectVolumeScalesPlayingAndLaterEffects) {
  play_sound_effect(2, -1, 1.0f);
  EXPECT_EQ(taken(), (Log{"load 2 into 0", "play slot 0 loops -1 at 1"}));
  set_global_sfx_volume(0.5f);
  EXPECT_EQ(taken(), (Log{"slot 0 at 0.5"}));
  // The effect's own 0.5 times the global 0.5 reaches the player as 0.25, while the slot remembers
  // 0.5.
  play_sound_effect(4, 0, 0.5f);
  EXPECT_EQ(taken(), (Log{"load 4 into 1", "play slot 1 loops 0 at 0.25"}));
  EXPECT_FLOAT_EQ(get_sfx_volume(), 0.5f);
  // Each slot keeps its own volume for the next change.
  set_global_sfx_volume(1.0f);
  // Worked out from the remembered volumes, not from the last ones sent: slot 1 goes from 0.25 to
  // 0.5, its own volume at full global scale.
  EXPECT_EQ(taken(), (Log{"slot 0 at 1", "slot 1 at 0.5"}));
  // A loaded effect plays from its slot; one without a file never plays.
  play_sound_effect(2, 0, 1.0f);
  play_sound_effect(7, 0, 1.0f);
  EXPECT_EQ(taken(), (Log{"play slot 0 loops 0 at 1"}));
  set_music_volume(0.25f);
  EXPECT_FLOAT_EQ(get_music_volume(), 0.25f);
}

TEST_F(Audio, ARestartedEffectStopsThenPlaysOnceAtFullVolume) {
  play_sound_effect(2, 3, 0.3f);
  taken();
  // The argument is one more than the effect's number, so 3 restarts effect 2. The earlier three
  // loops and 0.3 volume are not carried over.
  restart_sound_effect(3);
  EXPECT_EQ(taken(), (Log{"stop effect 2", "play slot 0 loops 0 at 1"}));
}

// Without the player's hooks nothing plays and nothing is loaded.
TEST_F(Audio, TheDefaultsPlayNothing) {
  set_game_audio_hooks(GameAudioHooks{});
  play_sound_effect(2, 0, 1.0f);
  play_song_if_changed(3);
  set_global_sfx_volume(0.5f);
  EXPECT_EQ(taken(), Log{});
  // The current song is tracked apart from the player, so it changes even when nothing can play
  // it.
  EXPECT_EQ(current_song(), 3);
  EXPECT_FLOAT_EQ(get_music_volume(), 1.0f);
  EXPECT_EQ(game_audio_hooks().sound_slot_with_id(2), -1);
}

TEST_F(Audio, TheLoopsSongAndSoundSlotsComeFromHere) {
  install_audio_hooks();
  const GameLoopHooks& h = game_loop_hooks();
  h.play_song_if_changed(3);
  EXPECT_TRUE(h.song_is_playing(3));
  EXPECT_FALSE(h.song_is_playing(4));
  h.stop_current_song();
  EXPECT_FALSE(h.song_is_playing(3));
  taken();
  h.play_sound_effect(4);
  // The loop's hook takes just the effect number; it plays once at full volume.
  EXPECT_EQ(taken(), (Log{"load 4 into 0", "play slot 0 loops 0 at 1"}));
  // Resets the song, the global volume and the audio hooks together. The direct sound_play call
  // below logs nothing because the recording hook is gone.
  reset_game_floor_state();
  EXPECT_EQ(current_song(), -1);
  EXPECT_FLOAT_EQ(get_sfx_volume(), 1.0f);
  game_audio_hooks().sound_play(0, 0, 1.0f);
  EXPECT_EQ(taken(), Log{});
}

// A slot a test filled before start-up stays the test's.
TEST_F(Audio, TheInstallKeepsSlotsFilledBefore) {
  // Fills one slot before the install. Song 77 was never started, so the true answer below can
  // only come from this lambda.
  GameLoopHooks h = game_loop_hooks();
  h.song_is_playing = [](std::int32_t) { return true; };
  set_game_loop_hooks(h);
  install_audio_hooks();
  EXPECT_TRUE(game_loop_hooks().song_is_playing(77));
}

TEST_F(Audio, TheScreenPaletteIsTheGamesMasterPalette) {
  // Static, so that the lambda can write it without a capture.
  static const RGBcolor* g_given = nullptr;
  PaletteHooks p = palette_hooks();
  p.set_screen_palette = [](const RGBcolor* pal) { g_given = pal; };
  set_palette_hooks(p);
  std::array<RGBcolor, 256> colours{};
  colours[5].r = 200;
  set_screen_palette(colours.data());
  // The hook is given the master palette itself, not the caller's array, and the colours have been
  // copied into it by then.
  EXPECT_EQ(g_given, master());
  EXPECT_EQ(master()[5].r, 200);
  // Keeps this test's palette hook from staying in place for later tests.
  reset_palette_hooks();
}

}  // namespace
