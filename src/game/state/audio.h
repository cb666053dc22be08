// Songs and sound effects with the game's conventions: game data stores
// them as id + 1 (0 none), every effect plays at its own volume times one
// global effect volume, and one song is current at a time. The world cannot
// reach the sound backend; the player fills GameAudioHooks with it.
#pragma once

#include <cstdint>
#include <string>

struct RGBcolor;

constexpr std::int32_t kGameSoundSlots = 16;

// The music and sound backend as the world sees it.
struct GameAudioHooks {
  // music_play(file, format). Default: nothing.
  void (*music_play)(const std::string& file, std::int32_t format) = nullptr;
  // Default: nothing.
  void (*music_stop)() = nullptr;
  // Default: 1.0.
  float (*music_get_volume)() = nullptr;
  // Default: nothing.
  void (*music_set_volume)(float volume) = nullptr;
  // The lowest slot holding the effect. Default: -1 (none).
  std::int32_t (*sound_slot_with_id)(std::int32_t effect_id) = nullptr;
  // Loads the file into a free slot, the backend started first if need be.
  // Default: -1 (none).
  std::int32_t (*sound_load)(const std::string& file, std::int32_t effect_id) = nullptr;
  // Default: nothing.
  void (*sound_play)(std::int32_t slot, std::int32_t loops, float volume) = nullptr;
  // Default: nothing.
  void (*sound_set_volume)(std::int32_t slot, float volume) = nullptr;
  // Stops every slot holding the effect. Default: nothing.
  void (*stop_sfx)(std::int32_t effect_id) = nullptr;
  // The effect's own volume remembered in slot, -1 for a slot in no use.
  // Default: -1.
  float (*sound_slot_volume)(std::int32_t slot) = nullptr;
  // Remembers the effect's own volume of a used slot. Default: nothing.
  void (*set_sound_slot_volume)(std::int32_t slot, float volume) = nullptr;
};
// Empty slots take their defaults.
void set_game_audio_hooks(const GameAudioHooks& hooks);
const GameAudioHooks& game_audio_hooks();

// Effect id in the slot already holding it, else loaded into a free one;
// nothing plays when it cannot be found or loaded. loops 0 plays it once.
void play_sound_effect(std::int32_t id, std::int32_t loops, float volume);
// n is a stored id + 1: stops effect n - 1 and plays it once at volume 1.
void restart_sound_effect(std::int32_t n);
// Every loaded effect plays at its remembered volume times v from now on.
void set_global_sfx_volume(float v);
float get_sfx_volume();
float get_music_volume();
void set_music_volume(float v);

// Starts song n unless it is the current one; either way a pending delayed
// song change is dropped.
void play_song_if_changed(std::int32_t song);
// No current song, the music stopped, a pending delayed change dropped.
void stop_current_song();
// The song playing, -1 none.
std::int32_t current_song();

// 256 colours become the palette in force, its colour lookup rebuilt.
void set_screen_palette(const RGBcolor* palette);

// Fills GameLoopHooks' song and sound slots.
void install_audio_hooks();
// Volume 1, no current song, default audio hooks.
void reset_audio_state();
