// The music backend "music_sdl": it opens and closes the audio device for
// the whole player (the sound-effect slots, platform/music/sound.h, play on
// the same device), plays one song at a time looped without end, keeps the
// music volume, tells which song formats the mixer decodes, and describes
// itself for the debug log. BAM songs are converted to MIDI in the
// temporary folder first (core/musicformats.h). The stream a song plays
// from is wrapped so that closing it twice is reported, not done.
#pragma once

#include <cstdint>
#include <string>

struct SDL_RWops;

// 0 audio not opened, 1 open, -1 opening failed (for the rest of the run).
std::int32_t music_audio_state();
void music_init();
void music_init_if_needed();
void music_close();
// format: the file's format id (music_format_of_file). Failures are logged.
void music_play(const std::string& file, std::int32_t format);
void music_stop();
void music_set_volume(float volume);
// The name other parts of the program use for music_set_volume.
inline void set_music_backend_volume(float volume) { music_set_volume(volume); }
float music_get_volume();
// The description ("music_sdl", versions and, with audio open, the
// frequency and decoders); refreshes the mixer version, the decoder queries
// and the format mask.
std::string music_get_info();
// The mixer's format mask AND 0x1FF, and AND 0x118 (WAV, MP3, OGG).
std::int32_t music_formats_supported();
std::int32_t sound_formats_supported();
// Shuts the SDL audio subsystem down, and SDL itself when nothing else of
// it runs.
void quit_sdl_audio();

// The safe stream wrapper: registers the stream and puts safe_RW_close_hook
// in place of its close operation; returns the same stream.
SDL_RWops* safe_SDL_RWops(SDL_RWops* stream);
// Closes a registered stream through its (hooked) close operation; does
// nothing for one that is not registered.
void safe_RW_close(SDL_RWops* stream);
// The close operation of registered streams: closes once and forgets the
// stream; a stream not registered is logged as a double close and gives 0.
int safe_RW_close_hook(SDL_RWops* stream);
// Streams registered and not closed yet.
std::int32_t safe_stream_count();

// The runtime information texts: the music backend's name ("sdl"), its
// description as music_get_info last gave it, and the system description.
const std::string& music_backend();
const std::string& music_backend_info();
const std::string& system_info();
// Fills the three texts (the start-up runs it once, before audio is open).
void init_runtime_info_texts();
// Sets music_backend_info again from music_get_info (after audio opened).
void refresh_music_backend_info();
// "Runtime info: " + the graphics backend's text, two blanks, the music
// backend's description, two blanks and the system description.
std::string runtime_info_line();

// Fills the graphics library's music_close and sound_close hooks; the
// program's start-up calls it.
void register_music_backend();
// Closes audio if it is open and puts the backend's state, the sound slots
// and the mixer table back to the start.
void reset_music_state();
