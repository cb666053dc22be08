// The SDL and SDL_mixer calls of the music backend and the sound-effect
// slots, as one table: the real library's by default, and in tests a table
// whose empty slots are filled with the real ones, so that a test can fake
// a failing start, a mixer version or the decoder names. No SDL header is
// needed to use it: the library's objects are opaque here.
#pragma once

#include <cstdint>

struct SDL_RWops;
struct Mix_Chunk;

// SDL's own values.
constexpr std::uint32_t MIXER_SDL_INIT_AUDIO = 0x10;
constexpr std::uint32_t MIXER_SDL_INIT_EVERYTHING = 0xFFFF;
constexpr std::uint16_t MIXER_AUDIO_S16LSB = 0x8010;

struct MixerVersion {
  int major = 0, minor = 0, patch = 0;
};

// The mixer's optional decoder queries; null where the library lacks one.
struct DecoderQueries {
  int (*num_music_decoders)() = nullptr;
  int (*num_chunk_decoders)() = nullptr;
  const char* (*music_decoder)(int index) = nullptr;
  const char* (*chunk_decoder)(int index) = nullptr;
};

struct MixerProcs {
  // SDL.
  std::uint32_t (*was_init)(std::uint32_t subsystems) = nullptr;
  int (*init)(std::uint32_t subsystems) = nullptr;
  int (*init_subsystem)(std::uint32_t subsystems) = nullptr;
  void (*quit_subsystem)(std::uint32_t subsystems) = nullptr;
  void (*quit)() = nullptr;
  const char* (*get_error)() = nullptr;
  void (*clear_error)() = nullptr;
  MixerVersion (*sdl_version)() = nullptr;
  SDL_RWops* (*rw_from_file)(const char* file, const char* mode) = nullptr;
  // SDL_mixer: the device and songs.
  int (*open_audio)(int frequency, std::uint16_t format, int channels, int chunksize) = nullptr;
  void (*close_audio)() = nullptr;
  int (*init_decoders)(int flags) = nullptr;  // Mix_Init
  MixerVersion (*mixer_version)() = nullptr;
  int (*query_spec)(int* frequency, std::uint16_t* format, int* channels) = nullptr;
  void* (*load_music)(SDL_RWops* stream) = nullptr;  // a Mix_Music
  int (*play_music)(void* song, int loops) = nullptr;
  void (*free_music)(void* song) = nullptr;
  int (*music_volume)(int volume) = nullptr;  // -1 only asks
  DecoderQueries (*decoder_queries)() = nullptr;
  // SDL_mixer: channels and samples.
  int (*allocate_channels)(int count) = nullptr;
  void (*channel_finished)(void (*callback)(int channel)) = nullptr;
  Mix_Chunk* (*load_wav)(SDL_RWops* stream, int free_stream) = nullptr;
  void (*free_chunk)(Mix_Chunk* chunk) = nullptr;
  int (*play_channel)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
  int (*paused)(int channel) = nullptr;
  void (*resume)(int channel) = nullptr;
  void (*pause)(int channel) = nullptr;
  int (*halt_channel)(int channel) = nullptr;
  int (*channel_volume)(int channel, int volume) = nullptr;  // -1 only asks
};

// A volume of 0..1 as the mixer's 0..128, rounded to nearest.
int mixer_volume_of(double volume);

// The table in force.
const MixerProcs& mixer();
// The real library's table.
const MixerProcs& real_mixer_procs();
// Replaces the table; empty slots take the real library's routines.
void set_mixer_procs(const MixerProcs& procs);
void reset_mixer_procs();
