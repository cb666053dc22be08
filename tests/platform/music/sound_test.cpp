// The sound-effect slots over a mixer table whose channel and sample calls
// are recorded (no sample is decoded), on SDL's dummy audio driver.
#include "platform/music/sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "platform/backend_test_util.h"
#include "platform/music/mixer.h"
#include "platform/music/music.h"

namespace {

// What the recorded mixer entries share. Their lambdas capture nothing, so the state has to live
// in the global g. next_chunk numbers the samples in load order, paused is what the mixer reports
// for each channel, and fail_play makes the next starts fail.
struct Calls {
  std::vector<std::string> log;
  int next_chunk = 0;
  bool paused[16] = {};
  bool fail_play = false;
};
Calls g;
// Only the addresses matter: element i stands for the i-th sample loaded, and subtracting the
// array start gives the number back. Numbers are not reused within a test, so a test can load at
// most 64 samples; the eviction test loads 20.
char g_chunks[64];
char g_stream;

Mix_Chunk* chunk(int i) { return reinterpret_cast<Mix_Chunk*>(&g_chunks[i]); }
int chunk_index(Mix_Chunk* c) { return static_cast<int>(reinterpret_cast<char*>(c) - g_chunks); }
void note(const std::string& s) { g.log.push_back(s); }

MixerProcs recorded_channels() {
  MixerProcs p;
  p.rw_from_file = [](const char*, const char*) { return reinterpret_cast<SDL_RWops*>(&g_stream); };
  p.load_wav = [](SDL_RWops*, int) { return chunk(g.next_chunk++); };
  p.free_chunk = [](Mix_Chunk* c) { note("free " + std::to_string(chunk_index(c))); };
  p.allocate_channels = [](int n) {
    note("allocate " + std::to_string(n));
    return n;
  };
  // Comparing the pointer lets a test see from the log that exactly sound_channel_finished was
  // registered.
  p.channel_finished = [](void (*cb)(int)) { note(cb == sound_channel_finished ? "callback" : "other callback"); };
  // The attempt is logged before the result is chosen, so a failed start leaves an entry too.
  p.play_channel = [](int ch, Mix_Chunk* c, int loops, int ticks) {
    note("play " + std::to_string(ch) + " chunk " + std::to_string(chunk_index(c)) + " loops " +
         std::to_string(loops) + " ticks " + std::to_string(ticks));
    return g.fail_play ? -1 : ch;
  };
  p.paused = [](int ch) { return g.paused[ch] ? 1 : 0; };
  p.resume = [](int ch) {
    g.paused[ch] = false;
    note("resume " + std::to_string(ch));
  };
  // Leaves g.paused alone: a test that needs a paused channel sets the flag itself.
  p.pause = [](int ch) { note("pause " + std::to_string(ch)); };
  p.halt_channel = [](int ch) {
    note("halt " + std::to_string(ch));
    sound_channel_finished(ch);  // as the mixer does, inside the call
    return 0;
  };
  p.channel_volume = [](int ch, int v) {
    note("volume " + std::to_string(ch) + " " + std::to_string(v));
    return v;
  };
  p.get_error = [] { return "injected"; };
  return p;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    backend_test::reset_through_platform();
    // Renewed after the reset, so nothing the reset may have logged reaches the test and samples
    // count from 0 again.
    g = Calls{};
    set_mixer_procs(recorded_channels());
    effect_ = dir_.file("sfx.wav");
    // The content is never read by the recorded load_wav, but the file must exist: a missing one
    // makes sound_load give -1.
    testkit::write_file(effect_, "RIFF");
  }
  void TearDown() override {
    backend_test::reset_through_platform();
    g = Calls{};
  }
  // Effects 1..n loaded and all playing.
  void fill_playing(int n) {
    // Slot i holds effect i + 1, so a test that mixes up slot numbers and effect ids fails.
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(sound_load(effect_, i + 1), i);
      sound_play(i, 0, 1.0f);
    }
    g.log.clear();
  }

  testkit::TempDir dir_;
  std::string effect_;
};

TEST_F(SoundTest, InitOpensAudioAndRegistersTheCallbackOnce) {
  sound_init();
  EXPECT_EQ(music_audio_state(), 1);
  EXPECT_TRUE(sound_initialised());
  sound_init();
  // The log is compared whole, so a second allocation or registration by the repeated sound_init
  // would show.
  EXPECT_EQ(g.log, (std::vector<std::string>{"allocate 16", "callback"}));
  // Closing the device drops the callback: the next start registers it again.
  music_close();
  sound_close();
  g.log.clear();
  sound_init();
  EXPECT_EQ(g.log, (std::vector<std::string>{"allocate 16", "callback"}));
}

TEST_F(SoundTest, SixteenFillInOrderThenIdleSlotsAreEvictedRoundRobin) {
  fill_playing(16);
  // Calling the callback directly marks the slot idle, as when its sound runs out, while the
  // sample stays loaded.
  sound_channel_finished(3);
  EXPECT_EQ(sound_load(effect_, 17), 3);
  EXPECT_EQ(g.log, std::vector<std::string>{"free 3"});
  EXPECT_EQ(sound_slot_data(3)->effect_id, 17);
  EXPECT_EQ(sound_is_playing(3), 0);
  // The next search starts after slot 3: 5 before 2 and before 3 itself.
  sound_channel_finished(2);
  sound_channel_finished(5);
  // Slot 4 still plays, so the search from 4 stops at 5. The next one runs from 6 past 15, wraps
  // round to 0 and takes 2; the last takes 3, which was loaded but never played.
  EXPECT_EQ(sound_load(effect_, 18), 5);
  EXPECT_EQ(sound_load(effect_, 19), 2);
  EXPECT_EQ(sound_load(effect_, 20), 3);
}

TEST_F(SoundTest, WithEverySlotPlayingNothingIsLoaded) {
  fill_playing(16);
  testkit::MessageSinkScope sink;
  EXPECT_EQ(sound_load(effect_, 17), -1);
  const std::vector<testkit::Message> full = {
      {ErrorLevel::LogOnly, "sound_load(\"" + effect_ + "\", 17) no more sound slots available"}};
  EXPECT_EQ(sink.messages(), full);
  // Samples 0 to 15 fill the slots, so 16 is the new one: it is loaded before a slot is found and
  // must be freed again when there is none.
  EXPECT_EQ(g.log, std::vector<std::string>{"free 16"});
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sound_slot_data(i)->effect_id, i + 1);
  // The search start did not move: slot 1 comes before slot 2.
  sound_channel_finished(2);
  sound_channel_finished(1);
  EXPECT_EQ(sound_load(effect_, 30), 1);
}

TEST_F(SoundTest, TheLowestSlotHoldingAnEffect) {
  ASSERT_EQ(sound_load(effect_, 0), 0);
  ASSERT_EQ(sound_load(effect_, 7), 1);
  ASSERT_EQ(sound_load(effect_, 7), 2);
  // Effect 7 sits in slots 1 and 2, and the lower one wins.
  EXPECT_EQ(sound_slot_with_id(7), 1);
  EXPECT_EQ(sound_slot_with_id(0), 0);
  sound_free_slot(0);
  sound_free_slot(1);
  // 0 is a valid effect id, so an emptied slot must not match it.
  EXPECT_EQ(sound_slot_with_id(0), -1);
  EXPECT_EQ(sound_slot_with_id(7), 2);
  EXPECT_EQ(sound_slot_data(1), nullptr);
  EXPECT_EQ(sfx_is_playing(9), 0);
}

TEST_F(SoundTest, PlayingAPlayingSlotOnlyResumesAndSetsItsVolume) {
  ASSERT_EQ(sound_load(effect_, 4), 0);
  sound_play(0, 2, 0.5f);
  g.paused[0] = true;
  sound_play(0, 2, 0.25f);
  // Volumes scale to the mixer's 0 to 128: 0.5 gives 64 and 0.25 gives 32. The second sound_play
  // adds no play entry, so its loop count has no effect.
  EXPECT_EQ(g.log, (std::vector<std::string>{"play 0 chunk 0 loops 2 ticks -1", "volume 0 64", "resume 0",
                                             "volume 0 32"}));
  EXPECT_EQ(sfx_is_playing(4), -1);
  g.log.clear();
  sound_pause(0);
  stop_sfx(4);
  // The halt inside stop_sfx has already run the callback and cleared the playing flag, so neither
  // this pause nor the stop after it reaches the mixer.
  sound_pause(0);
  sound_stop(0);
  EXPECT_EQ(g.log, (std::vector<std::string>{"pause 0", "halt 0"}));
  EXPECT_EQ(sound_is_playing(0), 0);
}

TEST_F(SoundTest, TheFinishedCallbackOnlyClearsTheFlag) {
  ASSERT_EQ(sound_load(effect_, 4), 0);
  sound_play(0, -1, 1.0f);
  g.log.clear();
  sound_channel_finished(0);
  // 16 and -1 lie just outside the table and must be ignored.
  sound_channel_finished(16);
  sound_channel_finished(-1);
  EXPECT_TRUE(g.log.empty());
  SoundSlot* s = sound_slot_data(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->playing.load(), 0);
  EXPECT_EQ(s->used, -1);
  EXPECT_EQ(s->sample, chunk(0));
  // The mixer can run the callback on the audio thread, so the flag must be atomic, and without a
  // lock that thread could wait on.
  static_assert(std::atomic<std::int32_t>::is_always_lock_free);
}

TEST_F(SoundTest, FreeingAFreeSlotAndClosingUnstartedSoundDoNothing) {
  sound_free_slot(5);
  ASSERT_EQ(sound_load(effect_, 4), 0);
  sound_slot_data(0)->volume = 0.75f;
  sound_close();
  EXPECT_FALSE(sound_initialised());
  ASSERT_NE(sound_slot_data(0), nullptr);
  sound_free_slot(0);
  // The second call logs nothing: a sample is freed just once.
  sound_free_slot(0);
  EXPECT_EQ(g.log, std::vector<std::string>{"free 0"});
  EXPECT_EQ(sound_slot_data(0), nullptr);
}

TEST_F(SoundTest, ResetFreesEverySlotAndKeepsSoundInitialised) {
  sound_init();
  ASSERT_EQ(sound_load(effect_, 1), 0);
  ASSERT_EQ(sound_load(effect_, 2), 1);
  sound_reset();
  EXPECT_TRUE(sound_initialised());
  EXPECT_EQ(sound_slot_data(0), nullptr);
  EXPECT_EQ(sound_slot_data(1), nullptr);
  // Slot 0 and not 2: after a reset, filling starts from the beginning.
  EXPECT_EQ(sound_load(effect_, 3), 0);
}

TEST_F(SoundTest, LoadFailures) {
  testkit::MessageSinkScope sink;
  // An empty name and a missing file fail silently; only a sample the mixer can't load is
  // reported.
  EXPECT_EQ(sound_load("", 1), -1);
  EXPECT_EQ(sound_load(dir_.file("missing.wav"), 1), -1);
  EXPECT_TRUE(sink.empty());
  MixerProcs p = recorded_channels();
  p.load_wav = [](SDL_RWops*, int) -> Mix_Chunk* { return nullptr; };
  set_mixer_procs(p);
  EXPECT_EQ(sound_load(effect_, 1), -1);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"Couldn't Mix_LoadWAV " + effect_ + " : injected"});
}

TEST_F(SoundTest, PlayFailuresAreEngineBugs) {
  testkit::MessageSinkScope sink;
  sound_play(0, 0, 1.0f);
  ASSERT_EQ(sound_load(effect_, 1), 0);
  g.fail_play = true;
  sound_play(0, 0, 1.0f);
  EXPECT_EQ(sink.messages(),
            (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "sound_play: not loaded"},
                                           {ErrorLevel::BugScreen, "sound_play: Mix_PlayChannel failed:injected"}}));
  EXPECT_EQ(g.log.size(), 1u);  // the start, no volume
  // No callback follows a failed start, so a flag left set would keep the slot from ever being
  // evicted.
  EXPECT_EQ(sound_is_playing(0), 0);
}

TEST_F(SoundTest, SlotNumbersOutsideTheTableAreRefused) {
  testkit::MessageSinkScope sink;
  // -1 is what a failed sound_load returns, so it can be passed on without a message. Other
  // numbers outside 0 to 15 are reported once by each call except sound_slot_data, which just
  // gives null.
  for (std::int32_t slot : {-1, 16, -2, 1000}) {
    sink.clear();
    sound_play(slot, 0, 1.0f);
    sound_set_volume(slot, 1.0f);
    sound_pause(slot);
    sound_stop(slot);
    EXPECT_EQ(sound_is_playing(slot), 0);
    sound_free_slot(slot);
    EXPECT_EQ(sound_slot_data(slot), nullptr);
    const std::string n = std::to_string(slot);
    const std::vector<std::string> refused =
        slot == -1 ? std::vector<std::string>{}
                   : std::vector<std::string>{"sound_play: invalid sound slot " + n,
                                              "sound_set_volume: invalid sound slot " + n,
                                              "sound_pause: invalid sound slot " + n,
                                              "sound_stop: invalid sound slot " + n,
                                              "sound_is_playing: invalid sound slot " + n,
                                              "sound_free_slot: invalid sound slot " + n};
    EXPECT_EQ(sink.texts(), refused) << slot;
  }
  EXPECT_TRUE(g.log.empty());
  EXPECT_EQ(sound_last_slot(), 15);
}

}  // namespace
