/*
 * Runs the audio device and one looping song through the mixer table. The audio state gates the
 * work: music_init sets it to 1 on success, and music_play and music_close do nothing at other
 * values. music_play stops the old song, opens and wraps the file's stream, vets MP3s, then loads
 * and starts the song and sets its volume; music_stop releases the song before its stream.
 * music_get_info does more than describe: with audio open it also works out the format mask and
 * the tracker flag that music_play reads.
 */
#include "platform/music/music.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/debuglog.h"
#include "core/filelayer.h"
#include "core/musicformats.h"
#include "graphics/pages/gfxlibhooks.h"
#include "os/files.h"
#include "platform/backends.h"
#include "platform/music/mixer.h"
#include "platform/music/sound.h"

namespace {

std::int32_t g_audio_state = 0;
void* g_song = nullptr;
SDL_RWops* g_song_stream = nullptr;
double g_music_volume = 0.0;
// -1 until the first song starts, then the mixer's own volume from before this code changed it;
// music_close puts it back.
std::int32_t g_saved_mixer_volume = -1;
std::int32_t g_mixer_version = 0;
std::int32_t g_format_mask = 0;
bool g_tracker_through_modplug = false;
DecoderQueries g_queries;

// These two vectors run in parallel: entry i of g_saved_closers is the original close operation of
// stream i, so both must grow and shrink together.
std::vector<SDL_RWops*> g_safe_streams;
std::vector<int(SDLCALL*)(SDL_RWops*)> g_saved_closers;

std::string g_music_backend;
std::string g_music_backend_info;
std::string g_system_info;

std::string sdl_error() { return mixer().get_error(); }


std::string version_text(const MixerVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

struct DecoderBits {
  const char* name;
  std::int32_t bits;
};
// Names are compared exactly, and several decoders may stand for the same formats; a decoder not
// listed adds nothing to the mask.
constexpr DecoderBits kDecoderBits[] = {
    {"MP3", FORMAT_MP3},   {"OGG", FORMAT_OGG},           {"FLAC", FORMAT_FLAC},
    {"WAVE", FORMAT_WAV},  {"MOD", FORMATS_TRACKER},      {"MODPLUG", FORMATS_TRACKER},
    {"MIKMOD", FORMATS_TRACKER}, {"MIDI", FORMATS_SEQUENCED}, {"TIMIDITY", FORMATS_SEQUENCED},
    {"FLUIDSYNTH", FORMATS_SEQUENCED}, {"NATIVEMIDI", FORMATS_SEQUENCED},
};

std::string decoder_list(int count, const char* (*name_of)(int)) {
  std::string names;
  for (int i = 0; i < count; ++i) {
    if (i) names += ",";
    // A null name leaves an empty entry between the commas, so the list still has count entries.
    const char* name = name_of(i);
    names += name ? name : "";
  }
  return names;
}

// The MP3 decoder of the mixer aborts the process on a song whose sample
// rate differs from the device's, so such a song is refused here. The text
// is the reason, "" when the song may be loaded.
std::string mp3_refusal(const std::string& file) {
  int frequency = 0;
  std::uint16_t format = 0;
  int channels = 0;
  mixer().query_spec(&frequency, &format, &channels);
  const std::int32_t rate = mp3_sample_rate(file);
  if (rate == 0) return "no MPEG audio frame found";
  if (rate != frequency)
    return "its sample rate is " + std::to_string(rate) + " Hz, not the mixer's " + std::to_string(frequency) +
           " Hz";
  return "";
}

}  // namespace

std::int32_t music_audio_state() { return g_audio_state; }

void quit_sdl_audio() {
  if (mixer().was_init(MIXER_SDL_INIT_AUDIO)) {
    mixer().quit_subsystem(MIXER_SDL_INIT_AUDIO);
    // Asked again after the audio part is gone: SDL as a whole is ended when no subsystem is left,
    // so a graphics backend using SDL keeps running.
    if (mixer().was_init(MIXER_SDL_INIT_EVERYTHING) == 0) mixer().quit();
  }
}

void music_init() {
  const MixerProcs& m = mixer();
  // With nothing of SDL running it is started with audio alone; when another part already runs,
  // the audio subsystem is added to it.
  if (m.was_init(MIXER_SDL_INIT_EVERYTHING) == 0) {
    if (m.init(MIXER_SDL_INIT_AUDIO) != 0) {
      debug("Can't start SDL (audio): " + sdl_error());
      g_audio_state = -1;
      return;
    }
  } else if (m.was_init(MIXER_SDL_INIT_AUDIO) == 0) {
    if (m.init_subsystem(MIXER_SDL_INIT_AUDIO) != 0) {
      debug("Can't start SDL audio subsys: " + sdl_error());
      g_audio_state = -1;
      quit_sdl_audio();
      return;
    }
  }
  if (m.open_audio(22050, MIXER_AUDIO_S16LSB, 2, 1024) != 0) {
    debug("Can't open audio : " + sdl_error());
    // The -1 also keeps music_init_if_needed from trying again, since that opens audio just at 0.
    g_audio_state = -1;
    quit_sdl_audio();
    return;
  }
  g_music_volume = 0.5;
  g_audio_state = 1;
  m.init_decoders(0x2E);
  // The result of init_decoders is not checked, so an error text it left is wiped here lest a
  // later sdl_error report it.
  m.clear_error();
}

void music_init_if_needed() {
  if (g_audio_state == 0) music_init();
}

void music_close() {
  if (g_audio_state != 1) return;
  const MixerProcs& m = mixer();
  // The volume is restored and the song freed while the device is still open. Without a saved
  // volume above 0 it becomes 64, half of the mixer's 128.
  m.music_volume(g_saved_mixer_volume > 0 ? g_saved_mixer_volume : 64);
  music_stop();
  m.close_audio();
  quit_sdl_audio();
  // Back to 0 rather than -1, so that audio can be opened again.
  g_audio_state = 0;
  sound_forget_channel_callback();
  // Comes after music_stop, which has closed the stream a converted song was played from.
  delete_converted_songs();
}

void music_play(const std::string& file, std::int32_t format) {
  if (g_audio_state != 1) return;
  std::string song = file;
  if (format == FORMAT_BAM) {
    song = converted_song_for(file);
    format = FORMAT_MIDI;
    // A failed conversion still ends the song that was playing, so the old music does not run on
    // in place of the new.
    if (song.empty()) {
      music_stop();
      return;
    }
  }
  music_stop();
  record_recent_file(song);
  const MixerProcs& m = mixer();
  SDL_RWops* stream = m.rw_from_file(song.c_str(), "rb");
  if (!stream) {
    debug("Couldn't SDL_RWFromFile(" + song + "): " + sdl_error());
    return;
  }
  // Stored before the checks below: when the song is refused or fails to load, the stream stays in
  // g_song_stream and the next music_stop closes it.
  g_song_stream = safe_SDL_RWops(stream);
  // The mixer takes a song for an MP3 by its first bytes, not by its name.
  if (format == FORMAT_MP3 || begins_as_mp3(song)) {
    const std::string refusal = mp3_refusal(song);
    if (!refusal.empty()) {
      debug("Could not load song " + song + " : " + refusal);
      return;
    }
  }
  g_song = m.load_music(g_song_stream);
  if (!g_song) {
    debug("Could not load song " + song + " : " + sdl_error());
    return;
  }
  if (m.play_music(g_song, -1) != 0) {
    debug("Could not Mix_PlayMusic " + song + " : " + sdl_error());
    music_stop();
    return;
  }
  // Asked once, before the first volume change below; later songs would read back a volume set
  // here.
  if (g_saved_mixer_volume == -1) g_saved_mixer_volume = m.music_volume(-1);
  // Tracker songs play at half volume through these decoders up to mixer version 1.2.12, which is
  // 1212 as a number. At a music volume of 0.5 that gives 0.25 * 128 = 32 instead of 64.
  const bool halved = (format & FORMATS_TRACKER) && g_tracker_through_modplug && g_mixer_version <= 1212;
  m.music_volume(mixer_volume_of(g_music_volume * (halved ? 0.5 : 1.0)));
}

// The song goes first because it reads from the stream. If the mixer has closed the stream by
// then, safe_RW_close no longer finds it registered and leaves it alone. Both pointers are
// cleared, so a repeated call does nothing.
void music_stop() {
  if (g_song) {
    mixer().free_music(g_song);
    g_song = nullptr;
  }
  if (g_song_stream) {
    safe_RW_close(g_song_stream);
    g_song_stream = nullptr;
  }
}

// Negative volumes become 0. A volume set before audio opens is stored, but music_init replaces it
// with 0.5.
void music_set_volume(float volume) {
  g_music_volume = std::max(static_cast<double>(volume), 0.0);
  if (g_audio_state == 1) mixer().music_volume(mixer_volume_of(g_music_volume));
}

float music_get_volume() { return static_cast<float>(g_music_volume); }

std::string music_get_info() {
  const MixerProcs& m = mixer();
  std::string info = "music_sdl";
  const std::string gfx = gfx_backend_name();
  // The SDL version is left out when the graphics backend is SDL itself.
  if (gfx != "sdl" && gfx != "sdl2") info += ", SDL " + version_text(m.sdl_version());
  const MixerVersion v = m.mixer_version();
  info += ", SDL_Mixer " + version_text(v);
  // Version 1.2.12 becomes 1000 + 200 + 12 = 1212, and 2.0.4 becomes 2004, so versions compare as
  // plain numbers.
  g_mixer_version = v.major * 1000 + v.minor * 100 + v.patch;
  g_queries = m.decoder_queries();
  // Without open audio the format mask and the tracker flag keep their values; they need a further
  // call once audio is open.
  if (g_audio_state != 1) return info;
  int frequency = 0;
  std::uint16_t format = 0;
  int channels = 0;
  m.query_spec(&frequency, &format, &channels);
  info += " (" + std::to_string(frequency) + "Hz";
  if (g_queries.num_music_decoders && g_queries.music_decoder) {
    const int n = g_queries.num_music_decoders();
    info += ", Music decoders:" + decoder_list(n, g_queries.music_decoder);
    // Rebuilt from nothing on each such call, so decoders found earlier do not linger.
    g_format_mask = 0;
    g_tracker_through_modplug = false;
    for (int i = 0; i < n; ++i) {
      const char* name = g_queries.music_decoder(i);
      const std::string decoder = name ? name : "";
      for (const DecoderBits& d : kDecoderBits)
        if (decoder == d.name) g_format_mask |= d.bits;
      if (decoder == "MOD" || decoder == "MODPLUG") g_tracker_through_modplug = true;
    }
  } else {
    g_format_mask = 0x1EF;
  }
  if (g_queries.num_chunk_decoders && g_queries.chunk_decoder)
    info += " Sample decoders:" + decoder_list(g_queries.num_chunk_decoders(), g_queries.chunk_decoder);
  return info + ")";
}

std::int32_t music_formats_supported() { return g_format_mask & 0x1FF; }
std::int32_t sound_formats_supported() { return g_format_mask & 0x118; }

// ---- Safe streams ---------------------------------------------------------------

SDL_RWops* safe_SDL_RWops(SDL_RWops* stream) {
  if (g_safe_streams.capacity() == 0) {
    g_safe_streams.reserve(2);
    g_saved_closers.reserve(2);
  }
  // The original closer must be saved before the hook replaces it. Wrap a stream once: a second
  // wrapping would save the hook as its own closer.
  g_safe_streams.push_back(stream);
  g_saved_closers.push_back(stream->close);
  stream->close = safe_RW_close_hook;
  return stream;
}

void safe_RW_close(SDL_RWops* stream) {
  // Looks the pointer up by address before following it, because a stream already closed may have
  // been freed.
  if (std::find(g_safe_streams.begin(), g_safe_streams.end(), stream) != g_safe_streams.end())
    stream->close(stream);
}

int safe_RW_close_hook(SDL_RWops* stream) {
  auto it = std::find(g_safe_streams.begin(), g_safe_streams.end(), stream);
  if (it == g_safe_streams.end()) {
    debug("caught double-close of safe_SDL_RWops: maybe failed to use safe_RW_close?");
    return 0;
  }
  // The index and the closer are taken before the erasures, which invalidate the iterator. The
  // stream is forgotten before it is closed, so a further close arriving through the hook is
  // caught.
  const std::size_t i = static_cast<std::size_t>(it - g_safe_streams.begin());
  int(SDLCALL * closer)(SDL_RWops*) = g_saved_closers[i];
  g_safe_streams.erase(it);
  g_saved_closers.erase(g_saved_closers.begin() + static_cast<std::ptrdiff_t>(i));
  return closer(stream);
}

std::int32_t safe_stream_count() { return static_cast<std::int32_t>(g_safe_streams.size()); }

// ---- Runtime information ------------------------------------------------------

const std::string& music_backend() { return g_music_backend; }
const std::string& music_backend_info() { return g_music_backend_info; }
const std::string& system_info() { return g_system_info; }

void init_runtime_info_texts() {
  g_music_backend = "sdl";
  g_music_backend_info = music_get_info();
  g_system_info = get_system_description();
}

void refresh_music_backend_info() { g_music_backend_info = music_get_info(); }

std::string runtime_info_line() {
  return "Runtime info: " + gfx_backend_info_text() + "  " + g_music_backend_info + "  " + g_system_info;
}

void register_music_backend() {
  // Starts from the hooks in force, so that the others keep their values.
  GfxLibHooks h = gfxlib_hooks();
  h.music_close = music_close;
  h.sound_close = sound_close;
  set_gfxlib_hooks(h);
}

void reset_music_state() {
  music_close();
  sound_close();
  reset_sound_state();
  // music_close returns early unless audio is open, so a song or stream still held in another
  // state is released here.
  music_stop();
  g_audio_state = 0;
  g_music_volume = 0.0;
  g_saved_mixer_volume = -1;
  g_mixer_version = 0;
  g_format_mask = 0;
  g_tracker_through_modplug = false;
  g_queries = {};
  g_music_backend.clear();
  g_music_backend_info.clear();
  g_system_info.clear();
  // Last, because the steps above must release their objects through the table in force.
  reset_mixer_procs();
}
