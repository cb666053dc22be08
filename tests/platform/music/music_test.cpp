// The music backend under SDL's dummy audio driver: a real mixer without
// sound, and a mixer table whose slots a test replaces to fake failures,
// versions and decoders.
#include "platform/music/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/musicformats.h"
#include "graphics/pages/gfxlib.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"
#include "os/files.h"
#include "platform/backend_test_util.h"
#include "platform/backends.h"
#include "platform/music/mixer.h"
#include "platform/music/sound.h"
#include "platform/sdl/gfx_sdl.h"

namespace {

// The fakes in the mixer table are functions without captures, so what they record or return lives
// in globals. SetUp() clears these between tests, except g_mixer_version: a test that uses
// fake_decoders() sets that itself.
std::vector<int> g_volumes;     // every music_volume call but the queries
std::vector<int> g_open_args;   // frequency, format, channels, chunk size
std::vector<std::string> g_decoder_names;
MixerVersion g_mixer_version;
// Only its address is used, as a song pointer that is not null.
int g_fake_song;
bool g_sdl_quit;

// Passes the call on to the real mixer, so its volume really changes. -1 asks for the volume
// without setting it and is left out of the record.
int recorded_volume(int volume) {
  if (volume != -1) g_volumes.push_back(volume);
  return real_mixer_procs().music_volume(volume);
}
int recorded_open(int frequency, std::uint16_t format, int channels, int chunksize) {
  g_open_args = {frequency, format, channels, chunksize};
  return real_mixer_procs().open_audio(frequency, format, channels, chunksize);
}

// Gives each test a reset platform and a temporary directory of its own. Tests put their fakes in
// with set_mixer_procs() before music_init(), so the opening of the mixer already goes through
// them.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    backend_test::reset_through_platform();
    // Converted songs are written to this directory, which lets a test look for them beside its
    // own files.
    set_tmpdir_path(dir_.path() + "/");
    g_volumes.clear();
    g_open_args.clear();
    g_decoder_names.clear();
    g_sdl_quit = false;
  }
  void TearDown() override { backend_test::reset_through_platform(); }

  // The real mixer with every music_volume call recorded.
  static MixerProcs recording() { return MixerProcs{.open_audio = recorded_open, .music_volume = recorded_volume}; }
  // Songs that load and play without decoding anything.
  static void fake_songs(MixerProcs& p) {
    // Any pointer that is not null counts as a loaded song. The stream is not read, so a file
    // holding just "x" will do.
    p.load_music = [](SDL_RWops*) -> void* { return &g_fake_song; };
    p.play_music = [](void*, int) { return 0; };
    p.free_music = [](void*) {};
  }
  // The decoder names and mixer version a test gives.
  static void fake_decoders(MixerProcs& p) {
    // The version and names are read when asked for, so a test may fill them in after
    // set_mixer_procs().
    p.mixer_version = [] { return g_mixer_version; };
    p.decoder_queries = [] {
      // In order: the number of music decoders, the number of sample decoders, then the name of
      // each by index. The sample decoders are fixed at two, WAVE and OGG, whatever names a test
      // gives for music.
      return DecoderQueries{
          [] { return static_cast<int>(g_decoder_names.size()); }, [] { return 2; },
          [](int i) { return g_decoder_names[static_cast<std::size_t>(i)].c_str(); },
          [](int i) { return i == 0 ? "WAVE" : "OGG"; }};
    };
  }
  std::string file(const std::string& name, const std::string& text = "x") {
    // EXPECT rather than ASSERT, because googletest's ASSERT macros cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(testkit::write_file(dir_.file(name), text));
    return dir_.file(name);
  }

  testkit::TempDir dir_;
};

TEST_F(MusicTest, OpensTheMixerAsTheGameExpects) {
  set_mixer_procs(recording());
  music_init();
  ASSERT_EQ(music_audio_state(), 1);
  EXPECT_EQ(g_open_args, (std::vector<int>{22050, 0x8010, 2, 1024}));
  int frequency = 0, channels = 0;
  std::uint16_t format = 0;
  // Asks the real mixer what it opened, which need not be what was requested.
  real_mixer_procs().query_spec(&frequency, &format, &channels);
  EXPECT_EQ(frequency, 22050);
  EXPECT_EQ(format, 0x8010);
  EXPECT_EQ(channels, 2);
  EXPECT_FLOAT_EQ(music_get_volume(), 0.5f);
  // With the mixer already open this must change nothing.
  music_init_if_needed();
  EXPECT_EQ(music_audio_state(), 1);
}

TEST_F(MusicTest, CloseWithNoSongPlayedSetsTheMixerTo64) {
  set_mixer_procs(recording());
  music_init();
  // Goes past the recorder, so g_volumes holds only what the music code sets. No song has been
  // played, so this 100 was never saved and the close sets 64 instead.
  real_mixer_procs().music_volume(100);
  music_close();
  EXPECT_EQ(g_volumes, std::vector<int>{64});
  EXPECT_EQ(music_audio_state(), 0);
  EXPECT_EQ(real_mixer_procs().was_init(MIXER_SDL_INIT_AUDIO), 0u);
}

TEST_F(MusicTest, TheSavedMixerVolumeIsGivenBackAtClose) {
  MixerProcs p = recording();
  fake_songs(p);
  set_mixer_procs(p);
  music_init();
  real_mixer_procs().music_volume(100);
  music_play(file("a.ogg"), FORMAT_OGG);
  music_close();
  // The first song saves the mixer's 100 and sets the music volume, 0.5 * 128 = 64; the close puts
  // the 100 back.
  EXPECT_EQ(g_volumes, (std::vector<int>{64, 100}));
}

TEST_F(MusicTest, TheGraphicsLibrarysCloseReachesMusicAndSound) {
  register_music_backend();
  music_init();
  sound_init();
  // One call from the graphics library must close both, and it finds them through the registration
  // above.
  close_music();
  EXPECT_EQ(music_audio_state(), 0);
  EXPECT_FALSE(sound_initialised());
}

TEST_F(MusicTest, AudioComesAndGoesBesideTheSdlVideoBackend) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  backend_test::install_backend(gfx_sdl_setprocptrs);
  char info[512] = {};
  ASSERT_NE(backend_test::table().gfx_init(backend_terminate_callback, "icon", info, 511), 0) << info;
  music_init();
  ASSERT_EQ(music_audio_state(), 1);
  music_close();
  // Closing has to stop the audio part of SDL alone, since the video backend is still running on
  // the same library. The next check asks about video, 0x20.
  EXPECT_EQ(real_mixer_procs().was_init(MIXER_SDL_INIT_AUDIO), 0u);
  EXPECT_NE(real_mixer_procs().was_init(0x20), 0u) << "closing audio stopped the video";
  backend_test::table().gfx_close();
}

// A step of opening the mixer that fails, with the exact message it must give. Slots that a case
// does not name keep working as the real mixer does.
struct OpenFailure {
  const char* what;
  MixerProcs procs;
  std::string message;
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.what; }

class MusicOpenFailureTest : public MusicTest, public ::testing::WithParamInterface<OpenFailure> {};

// A failed opening is remembered as state -1. Later calls neither try again nor report again, and
// songs are ignored.
TEST_P(MusicOpenFailureTest, StaysFailedAndPlaysNothing) {
  MixerProcs p = GetParam().procs;
  p.get_error = [] { return "injected"; };
  // Replaced so that a case cannot shut the real SDL down.
  p.quit = [] { g_sdl_quit = true; };
  set_mixer_procs(p);
  testkit::MessageSinkScope sink;
  music_init();
  EXPECT_EQ(music_audio_state(), -1);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{GetParam().message});
  music_init_if_needed();
  sound_init();
  EXPECT_EQ(music_audio_state(), -1);
  // Still the one message from music_init(): the two calls above added none.
  EXPECT_EQ(sink.messages().size(), 1u);
  // No recent-file entry and no conversion.
  music_play(file("song.bam", "CBMF\x10\x3C"), FORMAT_BAM);
  std::string name;
  double seconds;
  EXPECT_FALSE(get_recent_file(0, name, seconds));
  EXPECT_EQ(converted_song_count(), 0);
  music_close();
  // Closing does not turn the failure back into 0, so a later music_init_if_needed() would still
  // not retry.
  EXPECT_EQ(music_audio_state(), -1);
}

// Each case reaches a different step. With nothing running, music starts SDL itself; when was_init
// reports just the video bit 0x20, it adds the audio subsystem to a running SDL; in the last case
// SDL starts normally and the device fails.
INSTANTIATE_TEST_SUITE_P(
    Failures, MusicOpenFailureTest,
    ::testing::Values(
        OpenFailure{"sdl", {.was_init = [](std::uint32_t) -> std::uint32_t { return 0; },
                            .init = [](std::uint32_t) { return -1; }},
                    "Can't start SDL (audio): injected"},
        OpenFailure{"subsystem",
                    {.was_init = [](std::uint32_t s) -> std::uint32_t { return s & 0x20; },
                     .init_subsystem = [](std::uint32_t) { return -1; }},
                    "Can't start SDL audio subsys: injected"},
        OpenFailure{"device", {.open_audio = [](int, std::uint16_t, int, int) { return -1; }},
                    "Can't open audio : injected"}),
    [](const ::testing::TestParamInfo<OpenFailure>& p) { return std::string(p.param.what); });

TEST_F(MusicTest, AFailedDeviceOpenShutsSdlDown) {
  set_mixer_procs({.quit = [] { g_sdl_quit = true; }, .open_audio = [](int, std::uint16_t, int, int) { return -1; }});
  testkit::MessageSinkScope sink;
  music_init();
  // The audio part was really started before the device failed, so it must be stopped again.
  EXPECT_EQ(real_mixer_procs().was_init(MIXER_SDL_INIT_AUDIO), 0u);
  EXPECT_TRUE(g_sdl_quit);
  // The quit in the table only set a flag, so SDL is really shut down here.
  real_mixer_procs().quit();
}

TEST_F(MusicTest, AMidiSongAtVolumeHalfSetsTheMixerTo64) {
  // SDL_mixer takes the sound font for its MIDI synthesizer from this variable, so it is set
  // before the mixer opens.
  setenv("SDL_SOUNDFONTS", "/usr/share/sounds/sf2/TimGM6mb.sf2", 1);
  set_mixer_procs(recording());
  music_init();
  testkit::MessageSinkScope sink;
  // The length is given so that the string holds exactly these 8 bytes.
  music_play(file("theme.bam", std::string("CBMF\x10\x3C\xA0\x20", 8)), FORMAT_BAM);
  EXPECT_TRUE(sink.empty()) << sink.texts()[0];
  // 0.5 * 128 = 64, not halved as it is for some tracker songs.
  EXPECT_EQ(g_volumes, std::vector<int>{64});
  EXPECT_EQ(real_mixer_procs().music_volume(-1), 64);
  EXPECT_EQ(converted_song_count(), 1);
  const std::string bmd = dir_.file("theme.bam-8.bmd");
  EXPECT_TRUE(testkit::file_exists(bmd));
  std::vector<std::string> recent;
  std::string name;
  double seconds;
  // get_recent_file answers false past the last entry, which ends the loop. The list must hold the
  // converted file, as that is what the mixer opened.
  for (int i = 0; get_recent_file(i, name, seconds); ++i) recent.push_back(name);
  EXPECT_NE(std::find(recent.begin(), recent.end(), bmd), recent.end());
  music_close();
  // The converted copy is temporary and goes when music closes.
  EXPECT_FALSE(testkit::file_exists(bmd));
}

// A decoder, a mixer version written as one number, and a song, with the volume the mixer must be
// given when the song starts.
struct TrackerCase {
  const char* decoder;
  int version;
  const char* song;
  std::int32_t format;
  int volume;
};

void PrintTo(const TrackerCase& c, std::ostream* os) { *os << c.decoder << " " << c.version << " " << c.song; }

class TrackerVolumeTest : public MusicTest, public ::testing::WithParamInterface<TrackerCase> {};

TEST_P(TrackerVolumeTest, HalvedOnlyForTrackersThroughAnOldModplug) {
  const TrackerCase c = GetParam();
  MixerProcs p = recording();
  fake_songs(p);
  fake_decoders(p);
  set_mixer_procs(p);
  g_decoder_names = {"OGG", c.decoder};
  // Splits the number into its parts: 1212 gives 1, 2 and 12, and 1100 gives 1, 1 and 0.
  g_mixer_version = {c.version / 1000, c.version / 100 % 10, c.version % 100};
  music_init();
  // Called after music_init(), because the decoders are listed only once the mixer is open.
  music_get_info();
  music_play(file(c.song), c.format);
  music_set_volume(0.5f);
  // A song start at volume 0.5 gives 64, or 32 where the halving applies. Setting the volume
  // during the song is not halved, so the second value is 64 in each case.
  EXPECT_EQ(g_volumes, (std::vector<int>{c.volume, 64}));
}

// 1212 is halved and 1213 is not, which pins the version limit. The last two rows show that
// another tracker decoder, or a song that is not a tracker format, keeps the full 64 even with an
// old version.
INSTANTIATE_TEST_SUITE_P(Cases, TrackerVolumeTest,
                         ::testing::Values(TrackerCase{"MODPLUG", 1212, "a.xm", FORMAT_XM, 32},
                                           TrackerCase{"MOD", 1100, "a.it", FORMAT_IT, 32},
                                           TrackerCase{"MODPLUG", 1213, "a.xm", FORMAT_XM, 64},
                                           TrackerCase{"MIKMOD", 1212, "a.s3m", FORMAT_S3M, 64},
                                           TrackerCase{"MODPLUG", 1212, "a.ogg", FORMAT_OGG, 64}));

TEST_F(MusicTest, VolumeIsNeverBelowZeroAndHasNoUpperBound) {
  set_mixer_procs(recording());
  // Before the mixer is open, a volume must not reach it.
  music_set_volume(0.75f);
  EXPECT_TRUE(g_volumes.empty());
  music_init();
  music_set_volume(-2.0f);
  EXPECT_FLOAT_EQ(music_get_volume(), 0.0f);
  music_set_volume(1.5f);
  EXPECT_FLOAT_EQ(music_get_volume(), 1.5f);
  // -2 is raised to 0, and 1.5 * 128 = 192 is passed on even though it is above the mixer's full
  // 128.
  EXPECT_EQ(g_volumes, (std::vector<int>{0, 192}));
}

// Decoder names as the mixer lists them, and the format bits they must give for music and for
// sounds.
struct DecoderCase {
  std::vector<std::string> names;
  std::int32_t music_mask;
  std::int32_t sound_mask;
};

void PrintTo(const DecoderCase& c, std::ostream* os) {
  for (const std::string& n : c.names) *os << n << " ";
}

class DecoderMaskTest : public MusicTest, public ::testing::WithParamInterface<DecoderCase> {};

TEST_P(DecoderMaskTest, NamesGiveFormatBits) {
  MixerProcs p;
  fake_decoders(p);
  set_mixer_procs(p);
  g_mixer_version = {1, 2, 12};
  g_decoder_names = GetParam().names;
  // Before the mixer is open the text ends at the versions, and no format counts as supported.
  // SDL's version is the real one; the mixer's is the fake 1.2.12.
  EXPECT_EQ(music_get_info(), "music_sdl, SDL " + [] {
    const MixerVersion v = real_mixer_procs().sdl_version();
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  }() + ", SDL_Mixer 1.2.12");
  EXPECT_EQ(music_formats_supported(), 0);
  music_init();
  std::string names;
  // Joined with commas and no blanks, the way the description lists them.
  for (const std::string& n : g_decoder_names) names += (names.empty() ? "" : ",") + n;
  // Compares from the first " (" on, which skips the versions checked above.
  EXPECT_EQ(music_get_info().substr(music_get_info().find(" (")),
            " (22050Hz, Music decoders:" + names + " Sample decoders:WAVE,OGG)");
  EXPECT_EQ(music_formats_supported(), GetParam().music_mask);
  EXPECT_EQ(sound_formats_supported(), GetParam().sound_mask);
}

// The bits of the names are joined with or: the last row gives 0x100 | 0xE4 | 0x10 | 0x08 | 0x03 =
// 0x1FF. One tracker decoder is enough for the whole 0xE4, and one MIDI decoder for 0x03; neither
// adds a sound format. Names are matched with their case, so "mp3" gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, DecoderMaskTest,
    ::testing::Values(DecoderCase{{"MP3"}, 0x10, 0x10}, DecoderCase{{"OGG"}, 0x08, 0x08},
                      DecoderCase{{"WAVE", "FLAC"}, 0x100, 0x100}, DecoderCase{{"MOD"}, 0xE4, 0},
                      DecoderCase{{"MODPLUG"}, 0xE4, 0}, DecoderCase{{"MIKMOD"}, 0xE4, 0},
                      DecoderCase{{"MIDI"}, 0x03, 0}, DecoderCase{{"TIMIDITY"}, 0x03, 0},
                      DecoderCase{{"FLUIDSYNTH", "NATIVEMIDI"}, 0x03, 0}, DecoderCase{{"SPEEX", "mp3"}, 0, 0},
                      DecoderCase{{"WAVE", "MIKMOD", "FLUIDSYNTH", "OGG", "FLAC", "MP3"}, 0x1FF, 0x118}));

TEST_F(MusicTest, WithoutTheDecoderQueriesEveryFormatButMp3) {
  // An empty set of queries stands for a mixer that cannot list its decoders. The formats are then
  // assumed: 0x1FF without MP3's 0x10 is 0x1EF, and for sounds 0x118 becomes 0x108.
  set_mixer_procs({.decoder_queries = [] { return DecoderQueries{}; }});
  music_init();
  const std::string info = music_get_info();
  EXPECT_EQ(info.substr(info.find(" (")), " (22050Hz)");
  EXPECT_EQ(music_formats_supported(), 0x1EF);
  EXPECT_EQ(sound_formats_supported(), 0x108);
}

TEST_F(MusicTest, TheDescriptionLeavesOutSdlUnderTheSdlBackend) {
  register_gfx_backends();
  ASSERT_TRUE(load_gfx_backend(find_gfx_backend("sdl")));
  const MixerVersion v = real_mixer_procs().mixer_version();
  // Only the mixer's version is named here, where the other tests expect "SDL" and its version in
  // front of it.
  EXPECT_EQ(music_get_info(), "music_sdl, SDL_Mixer " + std::to_string(v.major) + "." + std::to_string(v.minor) +
                                  "." + std::to_string(v.patch));
}

TEST_F(MusicTest, RuntimeInfoTexts) {
  init_runtime_info_texts();
  EXPECT_EQ(music_backend(), "sdl");
  EXPECT_EQ(music_backend_info().rfind("music_sdl, SDL ", 0), 0u);
  // The part in brackets needs an open mixer, and none is open yet.
  EXPECT_EQ(music_backend_info().find(" ("), std::string::npos);
  EXPECT_EQ(system_info(), get_system_description());
  EXPECT_EQ(runtime_info_line(),
            "Runtime info: " + gfx_backend_info_text() + "  " + music_backend_info() + "  " + system_info());
  music_init();
  sound_init();
  // The text is stored, not built on each call, so it has to be refreshed after music_init() to
  // gain the decoders.
  refresh_music_backend_info();
  // The build's own decoders, for the record.
  std::cout << "this build: " << music_backend_info() << "\n";
  EXPECT_NE(music_backend_info().find("Hz, Music decoders:"), std::string::npos);
  EXPECT_NE(music_formats_supported() & FORMAT_MP3, 0) << "the MP3 decoder's name is not in the table";
}

TEST_F(MusicTest, AnMp3AtAnotherRateThanTheMixersIsRefused) {
  music_init();
  const std::string audio = testkit::test_source_dir() + "/core/audio/";
  testkit::MessageSinkScope sink;
  music_play(audio + "tone44100.mp3", FORMAT_MP3);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"Could not load song " + audio +
                                                   "tone44100.mp3 : its sample rate is 44100 Hz, not the mixer's "
                                                   "22050 Hz"});
  // Cleared so that the next check sees messages from the second song alone.
  sink.clear();
  music_play(audio + "tone22050.mp3", FORMAT_MP3);
  EXPECT_TRUE(sink.empty()) << sink.texts()[0];
  music_stop();
  // Neither the refused song nor the played one may leave its stream open.
  EXPECT_EQ(safe_stream_count(), 0);
}

// The mixer knows an MP3 by its bytes, so the rate check must too: an MP3
// under another format's name never reaches the mixer at the wrong rate.
TEST_F(MusicTest, AnMp3UnderAnotherNameIsCheckedAsAnMp3) {
  // Static, because the load_music fake has no captures and could not reach an ordinary local. It
  // is set to 0 separately, since the initial value counts only once per process.
  static int loads;
  loads = 0;
  MixerProcs p;
  fake_songs(p);
  // Replaces the loader from fake_songs() with one that counts, so the test can tell whether a
  // song got as far as the mixer.
  p.load_music = [](SDL_RWops*) -> void* {
    ++loads;
    return &g_fake_song;
  };
  set_mixer_procs(p);
  music_init();
  const std::string audio = testkit::test_source_dir() + "/core/audio/";
  const testkit::Bytes fast = testkit::read_file(audio + "tone44100.mp3");
  // An ID3v2 tag of 4 bytes before the frames.
  const std::uint8_t tag[] = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 4, 't', 'a', 'g', '!'};
  testkit::Bytes tagged = fast;
  // The tag is 14 bytes long: a 10-byte header whose last four bytes give the size 4, then "tag!".
  // The first MP3 frame is found only by stepping over it.
  tagged.insert(tagged.begin(), std::begin(tag), std::end(tag));
  testkit::MessageSinkScope sink;
  for (const char* name : {"x.ogg", "x.mid", "x.wav", "tagged.ogg"}) {
    SCOPED_TRACE(name);
    const std::string song = dir_.file(name);
    ASSERT_TRUE(testkit::write_file(song, std::string(name) == "tagged.ogg" ? tagged : fast));
    sink.clear();
    music_play(song, music_format_of_file(song));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Could not load song " + song +
                                                     " : its sample rate is 44100 Hz, not the mixer's 22050 Hz"});
  }
  // None of the four files was handed to the mixer; the check comes before loading.
  EXPECT_EQ(loads, 0);
  const std::string slow = dir_.file("slow.ogg");
  ASSERT_TRUE(testkit::write_file(slow, testkit::read_file(audio + "tone22050.mp3")));
  sink.clear();
  music_play(slow, FORMAT_OGG);
  EXPECT_TRUE(sink.empty());
  // The same kind of disguised MP3 at the mixer's own rate is loaded, so it is the rate that is
  // refused and not the wrong name.
  EXPECT_EQ(loads, 1);
  music_stop();
}

TEST_F(MusicTest, SongsThatCanNotBeOpenedOrLoaded) {
  music_init();
  testkit::MessageSinkScope sink;
  const std::string missing = dir_.file("missing.ogg");
  music_play(missing, FORMAT_OGG);
  ASSERT_EQ(sink.texts().size(), 1u);
  // Only the start is compared, because the reason after it comes from SDL.
  EXPECT_EQ(sink.texts()[0].rfind("Couldn't SDL_RWFromFile(" + missing + "): ", 0), 0u);
  sink.clear();
  const std::string junk = file("junk.ogg", "not a song at all");
  music_play(junk, FORMAT_OGG);
  ASSERT_EQ(sink.texts().size(), 1u);
  EXPECT_EQ(sink.texts()[0].rfind("Could not load song " + junk + " : ", 0), 0u);
  // The stream stays current until the next stop.
  EXPECT_EQ(safe_stream_count(), 1);
  music_stop();
  EXPECT_EQ(safe_stream_count(), 0);
}

TEST_F(MusicTest, ASongThatDoesNotStartIsStopped) {
  MixerProcs p;
  fake_songs(p);
  // Loading still succeeds through fake_songs(), so the failure is at the start of playback.
  p.play_music = [](void*, int) { return -1; };
  p.get_error = [] { return "busy"; };
  set_mixer_procs(p);
  music_init();
  testkit::MessageSinkScope sink;
  const std::string song = file("a.ogg");
  music_play(song, FORMAT_OGG);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"Could not Mix_PlayMusic " + song + " : busy"});
  // No music_stop() is needed here: unlike a song that fails to load, one that fails to start is
  // closed at once.
  EXPECT_EQ(safe_stream_count(), 0);
}

// ---- Safe streams ----------------------------------------------------------------

TEST_F(MusicTest, AStreamClosedByTheMixerThenByUsClosesOnce) {
  music_init();
  const int before = testkit::open_descriptor_count();
  const std::string wav = dir_.file("click.wav");
  // Makes a 0.05 second tone at the mixer's own rate, in stereo and 16 bits.
  ASSERT_EQ(testkit::run_tool({"sox", "-n", "-r", "22050", "-c", "2", "-b", "16", wav, "synth", "0.05", "sine",
                               "440"})
                .status,
            0);
  SDL_RWops* stream = safe_SDL_RWops(mixer().rw_from_file(wav.c_str(), "rb"));
  EXPECT_EQ(testkit::open_descriptor_count(), before + 1);
  // The mixer closes what it loads from through the stream's own close.
  Mix_Chunk* chunk = mixer().load_wav(stream, 1);
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(testkit::open_descriptor_count(), before);
  EXPECT_EQ(safe_stream_count(), 0);
  testkit::MessageSinkScope sink;
  // Our own close of a stream that is already closed is allowed and silent. Calling the hook
  // directly, as below, is what a second close from the mixer's side looks like: it answers 0 but
  // leaves a message.
  safe_RW_close(stream);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(safe_RW_close_hook(stream), 0);
  EXPECT_EQ(sink.texts(),
            std::vector<std::string>{"caught double-close of safe_SDL_RWops: maybe failed to use safe_RW_close?"});
  mixer().free_chunk(chunk);
}

TEST_F(MusicTest, OurCloseThenTheHookAgain) {
  const std::string path = file("a.bin");
  const int before = testkit::open_descriptor_count();
  SDL_RWops* a = safe_SDL_RWops(mixer().rw_from_file(path.c_str(), "rb"));
  SDL_RWops* b = safe_SDL_RWops(mixer().rw_from_file(path.c_str(), "rb"));
  // Closing one stream must not touch the other on the same file, so the count goes from 2 to 1.
  safe_RW_close(a);
  EXPECT_EQ(safe_stream_count(), 1);
  testkit::MessageSinkScope sink;
  EXPECT_EQ(safe_RW_close_hook(a), 0);
  EXPECT_EQ(sink.messages().size(), 1u);
  safe_RW_close(b);
  // Both descriptors are back, and the repeated close of a has not closed b's in its place.
  EXPECT_EQ(testkit::open_descriptor_count(), before);
}

}  // namespace
