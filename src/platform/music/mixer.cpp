/*
 * Holds the table of function pointers through which the music and sound code reaches SDL and
 * SDL_mixer. A constant table points at the linked library and a second, replaceable one is in
 * force; setting it fills the empty slots from the constant one, and resetting copies that back
 * whole. Callers fetch the table through mixer() and call its slots without a null check, which
 * the filling makes possible.
 */
#include "platform/music/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "core/hook_tables.h"

namespace {

MixerVersion version_of(const SDL_version* v) { return {v->major, v->minor, v->patch}; }

// The decoder queries of the linked library, called directly: no library is
// looked up by name.
DecoderQueries linked_decoder_queries() {
  return {Mix_GetNumMusicDecoders, Mix_GetNumChunkDecoders, Mix_GetMusicDecoder, Mix_GetChunkDecoder};
}

// The lambdas adapt signatures where the library's types differ from the table's: songs travel as
// void* and are cast back to Mix_Music here, and version structs are copied into MixerVersion.
const MixerProcs kRealProcs{
    .was_init = [](std::uint32_t s) -> std::uint32_t { return SDL_WasInit(s); },
    .init = [](std::uint32_t s) { return SDL_Init(s); },
    .init_subsystem = [](std::uint32_t s) { return SDL_InitSubSystem(s); },
    .quit_subsystem = [](std::uint32_t s) { SDL_QuitSubSystem(s); },
    .quit = SDL_Quit,
    .get_error = [] { return static_cast<const char*>(SDL_GetError()); },
    .clear_error = SDL_ClearError,
    .sdl_version = [] { return version_of(SDL_Linked_Version()); },
    .rw_from_file = SDL_RWFromFile,
    .open_audio = Mix_OpenAudio,
    .close_audio = Mix_CloseAudio,
    .init_decoders = Mix_Init,
    .mixer_version = [] { return version_of(Mix_Linked_Version()); },
    .query_spec = Mix_QuerySpec,
    .load_music = [](SDL_RWops* rw) -> void* { return Mix_LoadMUS_RW(rw); },
    .play_music = [](void* song, int loops) { return Mix_PlayMusic(static_cast<Mix_Music*>(song), loops); },
    .free_music = [](void* song) { Mix_FreeMusic(static_cast<Mix_Music*>(song)); },
    .music_volume = Mix_VolumeMusic,
    .decoder_queries = linked_decoder_queries,
    .allocate_channels = Mix_AllocateChannels,
    .channel_finished = Mix_ChannelFinished,
    .load_wav = Mix_LoadWAV_RW,
    .free_chunk = Mix_FreeChunk,
    .play_channel = Mix_PlayChannelTimed,
    .paused = Mix_Paused,
    .resume = Mix_Resume,
    .pause = Mix_Pause,
    .halt_channel = Mix_HaltChannel,
    .channel_volume = Mix_Volume,
};

MixerProcs g_procs = kRealProcs;

}  // namespace

// Rounds in the current floating-point mode: 0.5 gives 64, and 0.3 gives 38.4 and so 38. Nothing
// is clamped, so 1.5 gives 192.
int mixer_volume_of(double volume) { return static_cast<int>(std::nearbyint(volume * 128.0)); }

// The reference stays valid when the table is replaced, because g_procs is assigned in place; a
// caller that holds it then sees the new routines.
const MixerProcs& mixer() { return g_procs; }
const MixerProcs& real_mixer_procs() { return kRealProcs; }

void set_mixer_procs(const MixerProcs& procs) {
  MixerProcs p = procs;
  // A slot added to MixerProcs must be listed here too, or a table that leaves it empty would keep
  // a null pointer.
  hooks::fill_defaults(
      p, kRealProcs, &MixerProcs::was_init, &MixerProcs::init, &MixerProcs::init_subsystem,
      &MixerProcs::quit_subsystem, &MixerProcs::quit, &MixerProcs::get_error, &MixerProcs::clear_error,
      &MixerProcs::sdl_version, &MixerProcs::rw_from_file, &MixerProcs::open_audio, &MixerProcs::close_audio,
      &MixerProcs::init_decoders, &MixerProcs::mixer_version, &MixerProcs::query_spec, &MixerProcs::load_music,
      &MixerProcs::play_music, &MixerProcs::free_music, &MixerProcs::music_volume, &MixerProcs::decoder_queries,
      &MixerProcs::allocate_channels, &MixerProcs::channel_finished, &MixerProcs::load_wav,
      &MixerProcs::free_chunk, &MixerProcs::play_channel, &MixerProcs::paused, &MixerProcs::resume,
      &MixerProcs::pause, &MixerProcs::halt_channel, &MixerProcs::channel_volume);
  g_procs = p;
}

void reset_mixer_procs() { g_procs = kRealProcs; }
