// The 16 sound-effect slots: each holds one loaded sample and plays it on
// the mixer channel of its own number. Effects are loaded into a free slot,
// or into one whose effect has finished when all are taken, and stay there
// for the next use. Slot numbers outside 0 to 15 (and -1, "no slot") are
// refused with a message.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct Mix_Chunk;

struct SoundSlot {
  std::int32_t effect_id = 0;  // 0 when free
  // The effect's own volume as last played, before the global sound-effect
  // volume; the caller writes it after sound_play.
  float volume = 0.0f;
  std::int32_t used = 0;  // -1 while it holds a sample
  // -1 from the channel's start until it finishes or is halted; the mixer's
  // audio thread clears it.
  std::atomic<std::int32_t> playing{0};
  Mix_Chunk* sample = nullptr;
};

constexpr std::int32_t kSoundSlots = 16;

// Once: opens audio when it was never opened, allocates the 16 channels and
// installs the channel-finished callback unless it is registered.
void sound_init();
// The slot the file was loaded into, or -1 (missing file: silently).
std::int32_t sound_load(const std::string& name, std::int32_t effect_id);
// Starts the slot's channel unless it plays already, resumes it if paused
// and sets its volume (0..1). Slot -1 does nothing.
void sound_play(std::int32_t slot, std::int32_t loops, float volume);
void sound_set_volume(std::int32_t slot, float volume);
void sound_pause(std::int32_t slot);
void sound_stop(std::int32_t slot);
std::int32_t sound_is_playing(std::int32_t slot);
// The lowest used slot holding the effect, or -1.
std::int32_t sound_slot_with_id(std::int32_t effect_id);
void stop_sfx(std::int32_t effect_id);
std::int32_t sfx_is_playing(std::int32_t effect_id);
// The slot's record while it is used, else null.
SoundSlot* sound_slot_data(std::int32_t slot);
constexpr std::int32_t sound_last_slot() { return kSoundSlots - 1; }
void sound_free_slot(std::int32_t slot);
// With sound initialised: frees every slot (sound_close also ends sound).
void sound_reset();
void sound_close();
// The mixer's channel-finished callback: one atomic store, nothing else.
void sound_channel_finished(int channel);
// Whether sound_init ran and sound_close did not since.
bool sound_initialised();

// Closing the mixer's audio drops its callback: music_close calls this so
// that a later sound_init registers it again.
void sound_forget_channel_callback();
// All slots empty (samples freed), nothing initialised or registered.
void reset_sound_state();
