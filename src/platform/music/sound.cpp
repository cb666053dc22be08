/*
 * Keeps a fixed table of sound slots in which the slot index is also the mixer channel. sound_init
 * must come first to open audio and set up the channels and the callback. sound_load decodes a
 * file and puts it in a slot, and sound_play marks the slot as playing before starting its
 * channel. The mark is cleared by the mixer's callback on the audio thread, by a stop or by
 * freeing the slot, and it decides which slots may be reused.
 */
#include "platform/music/sound.h"

#include "core/debuglog.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "platform/music/mixer.h"
#include "platform/music/music.h"

namespace {

SoundSlot g_slots[kSoundSlots];
bool g_initialised = false;
bool g_callback_registered = false;
// The slot last evicted; the next search starts just after it, so reuse goes round the table
// instead of hitting the same slot.
std::int32_t g_next_eviction = 0;


// True for 0..15; -1 is no slot and quietly false; other numbers would
// index past the table and are refused with a message.
bool real_slot(const char* routine, std::int32_t slot) {
  if (slot >= 0 && slot < kSoundSlots) return true;
  if (slot != -1) debug(std::string(routine) + ": invalid sound slot " + std::to_string(slot));
  return false;
}

// Clearing the pointer makes a second call harmless.
void free_sample(SoundSlot& s) {
  if (s.sample) mixer().free_chunk(s.sample);
  s.sample = nullptr;
}

// Unused slots are taken first, lowest number first. With all 16 in use and g_next_eviction at 0,
// slots 1 to 15 and then 0 are tried, and the first one not playing loses its sample. A paused
// effect still counts as playing and is kept. The result is -1 when all are busy.
std::int32_t find_free_sound_slot() {
  for (std::int32_t i = 0; i < kSoundSlots; ++i)
    if (!g_slots[i].used) return i;
  std::int32_t i = g_next_eviction;
  for (int step = 0; step < kSoundSlots; ++step) {
    i = (i + 1) % kSoundSlots;
    if (g_slots[i].playing.load(std::memory_order_relaxed) == 0) {
      free_sample(g_slots[i]);
      g_slots[i].used = 0;
      g_next_eviction = i;
      return i;
    }
  }
  return -1;
}

}  // namespace

void sound_init() {
  if (g_initialised) return;
  // The device has to be open before channels are allocated on it.
  music_init_if_needed();
  mixer().allocate_channels(kSoundSlots);
  if (!g_callback_registered) {
    mixer().channel_finished(sound_channel_finished);
    g_callback_registered = true;
  }
  g_initialised = true;
}

std::int32_t sound_load(const std::string& name, std::int32_t effect_id) {
  if (name.empty() || !is_file(name)) return -1;
  record_recent_file(name);
  SDL_RWops* stream = mixer().rw_from_file(name.c_str(), "rb");
  // The 1 hands the stream over to the mixer, which closes it.
  Mix_Chunk* sample = stream ? mixer().load_wav(stream, 1) : nullptr;
  if (!sample) {
    debug("Couldn't Mix_LoadWAV " + name + " : " + mixer().get_error());
    return -1;
  }
  // A slot is sought after the file has loaded, so a bad file evicts nothing.
  const std::int32_t slot = find_free_sound_slot();
  if (slot == -1) {
    log_message("sound_load(\"" + name + "\", " + std::to_string(effect_id) + ") no more sound slots available");
    // No slot took the sample, so it is still owned here and must be freed.
    mixer().free_chunk(sample);
    return -1;
  }
  SoundSlot& s = g_slots[slot];
  s.used = -1;
  s.sample = sample;
  s.effect_id = effect_id;
  s.playing.store(0, std::memory_order_relaxed);
  return slot;
}

void sound_play(std::int32_t slot, std::int32_t loops, float volume) {
  if (!real_slot("sound_play", slot)) return;
  SoundSlot& s = g_slots[slot];
  if (!s.sample) {
    report_engine_bug("sound_play: not loaded");
    return;
  }
  // An effect already playing is not restarted and its loops are ignored; just the resume and the
  // volume below apply.
  if (s.playing.load(std::memory_order_relaxed) == 0) {
    // Set before the start, so that a sample finishing at once is not left
    // marked as playing.
    s.playing.store(-1, std::memory_order_relaxed);
    // The last -1 sets no time limit on the playback.
    if (mixer().play_channel(slot, s.sample, loops, -1) == -1) {
      s.playing.store(0, std::memory_order_relaxed);
      report_engine_bug(std::string("sound_play: Mix_PlayChannel failed:") + mixer().get_error());
      return;
    }
  }
  if (mixer().paused(slot)) mixer().resume(slot);
  mixer().channel_volume(slot, mixer_volume_of(volume));
}

void sound_set_volume(std::int32_t slot, float volume) {
  if (real_slot("sound_set_volume", slot)) mixer().channel_volume(slot, mixer_volume_of(volume));
}

void sound_pause(std::int32_t slot) {
  if (real_slot("sound_pause", slot) && g_slots[slot].playing.load(std::memory_order_relaxed))
    mixer().pause(slot);
}

void sound_stop(std::int32_t slot) {
  if (real_slot("sound_stop", slot) && g_slots[slot].playing.load(std::memory_order_relaxed)) {
    mixer().halt_channel(slot);
    // Halting normally runs the finished callback, but this store clears the mark even when none
    // is registered.
    g_slots[slot].playing.store(0, std::memory_order_relaxed);
  }
}

std::int32_t sound_is_playing(std::int32_t slot) {
  if (!real_slot("sound_is_playing", slot) || !g_slots[slot].used) return 0;
  // Gives -1, not 1, for an effect that is playing or paused, so test it against 0.
  return g_slots[slot].playing.load(std::memory_order_relaxed);
}

std::int32_t sound_slot_with_id(std::int32_t effect_id) {
  for (std::int32_t i = 0; i < kSoundSlots; ++i)
    if (g_slots[i].used && g_slots[i].effect_id == effect_id) return i;
  return -1;
}

void stop_sfx(std::int32_t effect_id) {
  const std::int32_t slot = sound_slot_with_id(effect_id);
  if (slot != -1) sound_stop(slot);
}

std::int32_t sfx_is_playing(std::int32_t effect_id) {
  const std::int32_t slot = sound_slot_with_id(effect_id);
  return slot == -1 ? 0 : sound_is_playing(slot);
}

// Unlike real_slot, this refuses a bad number without a message.
SoundSlot* sound_slot_data(std::int32_t slot) {
  if (slot < 0 || slot >= kSoundSlots || !g_slots[slot].used) return nullptr;
  return &g_slots[slot];
}

void sound_free_slot(std::int32_t slot) {
  if (!real_slot("sound_free_slot", slot)) return;
  SoundSlot& s = g_slots[slot];
  if (!s.used) return;
  // SDL_mixer stops a channel still playing the chunk it frees, so no halt is needed; the playing
  // mark is cleared by hand below.
  free_sample(s);
  s.effect_id = 0;
  s.used = 0;
  s.playing.store(0, std::memory_order_relaxed);
}

void sound_reset() {
  if (!g_initialised) return;
  for (std::int32_t i = 0; i < kSoundSlots; ++i) sound_free_slot(i);
}

void sound_close() {
  if (!g_initialised) return;
  for (std::int32_t i = 0; i < kSoundSlots; ++i) sound_free_slot(i);
  // The callback stays marked as registered, since the device may remain open; music_close clears
  // that mark through sound_forget_channel_callback.
  g_initialised = false;
}

// Runs on the audio thread, where SDL_mixer allows no calls back into it. The range check guards
// the table.
void sound_channel_finished(int channel) {
  if (channel >= 0 && channel < kSoundSlots) g_slots[channel].playing.store(0, std::memory_order_relaxed);
}

bool sound_initialised() { return g_initialised; }
void sound_forget_channel_callback() { g_callback_registered = false; }

void reset_sound_state() {
  // Frees samples even when sound is not initialised, where sound_reset and sound_close would
  // return at once.
  for (SoundSlot& s : g_slots) {
    free_sample(s);
    s.effect_id = 0;
    s.volume = 0.0f;
    s.used = 0;
    s.playing.store(0, std::memory_order_relaxed);
  }
  g_initialised = false;
  g_callback_registered = false;
  g_next_eviction = 0;
}
