// Real playing through SDL's disk audio driver, which writes the mixed
// output (22050 Hz, 16-bit stereo) to a file at the pace it is played (with
// no delay it would write gigabytes while a slow build waits): songs made
// by sox loop, and sox measures the output's level.
#include "platform/music/music.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/filesys.h"
#include "core/musicformats.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "platform/backend_test_util.h"
#include "platform/music/sound.h"

namespace {

constexpr std::size_t kBytesPerSecond = 22050 * 4;

std::size_t file_size(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

class PlayingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testkit::have_tool("sox"));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    unsetenv("SDL_DISKAUDIODELAY");
    setenv("SDL_SOUNDFONTS", "/usr/share/sounds/sf2/TimGM6mb.sf2", 1);
    backend_test::reset_through_platform();
    set_tmpdir_path(dir_.path() + "/");
  }
  void TearDown() override {
    backend_test::reset_through_platform();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // A quarter second of a 440 Hz tone at half scale, made by sox.
  std::string tone(const std::string& name) {
    const std::string path = dir_.file(name);
    EXPECT_EQ(testkit::run_tool({"sox", "-n", "-r", "22050", "-c", "2", "-b", "16", path, "synth", "0.25", "sine", "440", "vol",
                                 "0.5"})
                  .status,
              0);
    return path;
  }

  // Opens audio into a new output file, runs start and gives one second of
  // the output from 0.1 seconds after its first sound on, then closes audio.
  // The sound is looked for from the start on, so silence mixed while the
  // test waited for the processor is never measured.
  std::vector<std::int16_t> session(const std::function<void()>& start) {
    constexpr std::size_t skip = kBytesPerSecond / 10, length = kBytesPerSecond;
    const std::string out = dir_.file("out" + std::to_string(sessions_++) + ".raw");
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    music_init();
    sound_init();
    EXPECT_EQ(music_audio_state(), 1);
    const std::size_t at = file_size(out) / 4 * 4;
    start();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    testkit::Bytes bytes;
    std::size_t first = 0;  // the first sample that is not silence
    while (std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      bytes = testkit::read_file(out);
      for (first = at; first + 1 < bytes.size() && bytes[first] == 0 && bytes[first + 1] == 0; first += 2) {
      }
      first = first / 4 * 4;
      if (first + skip + length <= bytes.size()) break;
    }
    music_close();
    sound_close();
    std::vector<std::int16_t> samples;
    for (std::size_t i = first + skip; i + 1 < first + skip + length && i + 1 < bytes.size(); i += 2)
      samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    EXPECT_EQ(samples.size(), length / 2);
    return samples;
  }

  // sox's RMS amplitude of the samples.
  double rms(const std::vector<std::int16_t>& samples) {
    const std::string raw = dir_.file("segment.raw");
    testkit::Bytes bytes;
    for (std::int16_t s : samples) testkit::put_le16(bytes, static_cast<std::uint16_t>(s));
    testkit::write_file(raw, bytes);
    const testkit::ToolResult r =
        testkit::run_tool({"sh", "-c", "sox -t raw -r 22050 -e signed -b 16 -c 2 \"$0\" -n stat 2>&1", raw});
    const std::size_t at = r.out.find("RMS     amplitude:");
    EXPECT_NE(at, std::string::npos) << r.out;
    return at == std::string::npos ? 0.0 : std::atof(r.out.c_str() + at + 18);
  }

  struct Window {
    double rms;
  };
  // The RMS of each tenth of a second, full scale 1.
  static std::vector<Window> windows(const std::vector<std::int16_t>& samples) {
    const std::size_t window = 22050 / 10 * 2;
    std::vector<Window> result;
    for (std::size_t w = 0; w + window <= samples.size(); w += window) {
      double sum = 0;
      for (std::size_t i = w; i < w + window; ++i) sum += double(samples[i]) * samples[i];
      result.push_back({std::sqrt(sum / window) / 32768.0});
    }
    return result;
  }
  // The quietest tenth of a second: a song that stopped instead of looping
  // leaves silence.
  static double quietest_window(const std::vector<std::int16_t>& samples) {
    double quietest = 1e9;
    for (const Window& w : windows(samples)) quietest = std::min(quietest, w.rms);
    return quietest;
  }

  // The loudest tenth of a second.
  static double loudest_window(const std::vector<std::int16_t>& samples) {
    double loudest = 0;
    for (const Window& w : windows(samples)) loudest = std::max(loudest, w.rms);
    return loudest;
  }

  testkit::TempDir dir_;
  int sessions_ = 0;
};

class SongLoopTest : public PlayingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SongLoopTest, LoopsAndFollowsTheMusicVolume) {
  const std::string song = tone(std::string("song.") + GetParam());
  const std::int32_t format = music_format_of_file(song);
  testkit::MessageSinkScope sink;
  const std::vector<std::int16_t> full = session([&] {
    music_set_volume(1.0f);
    music_play(song, format);
  });
  const std::vector<std::int16_t> half = session([&] { music_play(song, format); });
  EXPECT_TRUE(sink.empty()) << sink.texts()[0];
  const double full_rms = rms(full);
  // A sine at half scale.
  EXPECT_NEAR(full_rms, 0.3536, 0.01);
  EXPECT_GT(quietest_window(full), 0.3);
  EXPECT_NEAR(rms(half) / full_rms, 0.5, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Formats, SongLoopTest, ::testing::Values("wav", "ogg"));

TEST_F(PlayingTest, AnEffectFollowsItsSlotVolume) {
  const std::string effect = tone("sfx1.wav");
  std::vector<double> levels;
  for (float volume : {1.0f, 0.5f}) {
    const std::vector<std::int16_t> out = session([&] {
      const std::int32_t slot = sound_load(effect, 1);
      ASSERT_EQ(slot, 0);
      sound_play(slot, -1, volume);
    });
    levels.push_back(rms(out));
  }
  EXPECT_NEAR(levels[0], 0.3536, 0.01);
  EXPECT_NEAR(levels[1] / levels[0], 0.5, 0.01);
}

TEST_F(PlayingTest, AConvertedBamSongPlays) {
  // One long note: middle C held for about 27 seconds.
  const std::string song = dir_.file("theme.bam");
  testkit::write_file(song, std::string("CBMF\x10\x3C\xFF\xFF\xFF\xFF\x20", 11));
  // The synthesiser keeps time by the clock: the note sounds once its
  // player thread has run.
  const std::string out = dir_.file("midi.raw");
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  music_init();
  ASSERT_EQ(music_audio_state(), 1);
  const std::size_t at = file_size(out);
  testkit::MessageSinkScope sink;
  music_play(song, music_format_of_file(song));
  EXPECT_TRUE(sink.empty()) << sink.texts()[0];
  double loudest = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (loudest <= 0.01 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const testkit::Bytes bytes = testkit::read_file(out);
    std::vector<std::int16_t> samples;
    for (std::size_t i = at; i + 1 < bytes.size(); i += 2)
      samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    loudest = std::max(loudest, loudest_window(samples));
  }
  music_close();
  EXPECT_GT(loudest, 0.01);
  EXPECT_FALSE(testkit::file_exists(dir_.file("theme.bam-b.bmd")));
}

}  // namespace
