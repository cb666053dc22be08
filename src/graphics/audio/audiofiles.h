// Where the current game's song and sound-effect files lie in its working
// folder (GameFileHooks::working_dir, graphics/sprites/spritefiles.h), found
// whatever the case of their names.
#pragma once

#include <cstdint>
#include <string>

// The first regular file of working folder + "/song" + n + ".mp3", ".ogg",
// ".mod", ".xm", ".s3m", ".it", ".mid", ".bam"; else the older games'
// numbered song, archinym + "." + n in the working folder; else "". With no
// working folder nothing is found.
std::string find_song_file(std::int32_t song);
// The first regular file of working folder + "/sfx" + n + ".ogg", ".mp3",
// ".wav"; else "".
std::string find_sfx_file(std::int32_t effect);

// What the lookups read from the game loop. A null entry means the default
// given with it.
struct AudioFileHooks {
  // The game's short lump prefix. Default: "" (no numbered songs).
  std::string (*archinym)() = nullptr;
};
void set_audio_file_hooks(const AudioFileHooks& hooks);
const AudioFileHooks& audio_file_hooks();
void reset_audio_file_hooks();
