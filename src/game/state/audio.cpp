/*
 * Turns requests for songs and effects into calls on a replaceable table of backend functions. An
 * effect id is looked up among the loaded slots, loaded from its file if absent, and played at its
 * own volume times the global one. A song request is compared with the recorded current song, and
 * both starting and stopping a song clear the delayed change in play_state(). install_audio_hooks
 * offers these functions to the game loop, which reaches them through its own table.
 */
#include "game/state/audio.h"

#include <algorithm>

#include "core/hook_tables.h"
#include "core/musicformats.h"
#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "graphics/audio/audiofiles.h"
#include "graphics/draw/palette.h"

namespace {

void no_music_play(const std::string&, std::int32_t) {}
void nothing() {}
float full_volume() { return 1.0f; }
void no_volume(float) {}
std::int32_t no_slot(std::int32_t) { return -1; }
std::int32_t no_load(const std::string&, std::int32_t) { return -1; }
void no_play(std::int32_t, std::int32_t, float) {}
void no_slot_volume(std::int32_t, float) {}
void no_stop(std::int32_t) {}
float unused_slot(std::int32_t) { return -1.0f; }

// The entries follow the field order of GameAudioHooks. With no backend, lookup and load both
// answer -1, so play_sound_effect returns before playing, and the volume -1 makes
// set_global_sfx_volume pass over every slot.
constexpr GameAudioHooks kDefaultHooks{no_music_play, nothing, full_volume,    no_volume,   no_slot,       no_load,
                                       no_play,       no_slot_volume, no_stop, unused_slot, no_slot_volume};
GameAudioHooks g_hooks = kDefaultHooks;

float g_global_sfx_volume = 1.0f;
std::int32_t g_current_song = -1;

void cancel_delayed_song() { play_state().delayed_song.countdown = 0; }

bool song_is_playing(std::int32_t song) { return g_current_song == song; }
// The loop's effect: played once at its own full volume.
void loop_sound_effect(std::int32_t sfx) { play_sound_effect(sfx, 0, 1.0f); }

}  // namespace

void set_game_audio_hooks(const GameAudioHooks& hooks) {
  GameAudioHooks h = hooks;
  // The calls through g_hooks make no null check, so each field has to be named here and have an
  // entry in kDefaultHooks.
  hooks::fill_defaults(h, kDefaultHooks, &GameAudioHooks::music_play, &GameAudioHooks::music_stop,
                       &GameAudioHooks::music_get_volume, &GameAudioHooks::music_set_volume,
                       &GameAudioHooks::sound_slot_with_id, &GameAudioHooks::sound_load,
                       &GameAudioHooks::sound_play, &GameAudioHooks::sound_set_volume, &GameAudioHooks::stop_sfx,
                       &GameAudioHooks::sound_slot_volume, &GameAudioHooks::set_sound_slot_volume);
  g_hooks = h;
}
const GameAudioHooks& game_audio_hooks() { return g_hooks; }

void play_sound_effect(std::int32_t id, std::int32_t loops, float volume) {
  std::int32_t slot = g_hooks.sound_slot_with_id(id);
  if (slot == -1) {
    const std::string file = find_sfx_file(id);
    if (file.empty()) return;
    slot = g_hooks.sound_load(file, id);
    if (slot == -1) return;
  }
  g_hooks.sound_play(slot, loops, volume * g_global_sfx_volume);
  // The slot remembers the volume before global scaling. An effect of 0.5 under a global 0.5 plays
  // at 0.25 but stores 0.5, so raising the global volume to 1 later gives 0.5; storing the product
  // would compound the scaling.
  g_hooks.set_sound_slot_volume(slot, volume);
}

void restart_sound_effect(std::int32_t n) {
  // A stored 5 means effect 4. Stopping comes first, because afterwards it would silence the new
  // playback too.
  g_hooks.stop_sfx(n - 1);
  play_sound_effect(n - 1, 0, 1.0f);
}

void set_global_sfx_volume(float v) {
  g_global_sfx_volume = v;
  for (std::int32_t slot = 0; slot < kGameSoundSlots; ++slot) {
    const float own = g_hooks.sound_slot_volume(slot);
    // A negative volume marks a slot in no use; 0 is a real volume and is still passed on.
    if (own >= 0.0f) g_hooks.sound_set_volume(slot, own * v);
  }
}

float get_sfx_volume() { return g_global_sfx_volume; }
float get_music_volume() { return g_hooks.music_get_volume(); }
void set_music_volume(float v) { g_hooks.music_set_volume(v); }

void play_song_if_changed(std::int32_t song) {
  if (song != g_current_song) {
    const std::string file = find_song_file(song);
    if (!file.empty()) g_hooks.music_play(file, music_format_of_file(file));
    // Recorded even when no file was found, so asking for the same id again skips the search.
    g_current_song = song;
  }
  cancel_delayed_song();
}

void stop_current_song() {
  // Forgetting the song lets a later request for the same id start it again.
  g_current_song = -1;
  g_hooks.music_stop();
  cancel_delayed_song();
}

std::int32_t current_song() { return g_current_song; }

void set_screen_palette(const RGBcolor* palette) {
  RGBcolor* target = master();
  // std::copy does not allow the destination to begin inside the source range, so the master
  // palette passed to itself skips the copy and is only put in force.
  if (palette != target) std::copy(palette, palette + 256, target);
  palette_hooks().set_screen_palette(target);
}

void install_audio_hooks() {
  // Starting from the table in force keeps the loop's other hooks when the whole table is set
  // again below.
  GameLoopHooks h = game_loop_hooks();
  const GameLoopHooks& defaults = default_game_loop_hooks();
  hooks::fill_if_default(h, defaults, &GameLoopHooks::play_song_if_changed, play_song_if_changed);
  hooks::fill_if_default(h, defaults, &GameLoopHooks::stop_current_song, stop_current_song);
  hooks::fill_if_default(h, defaults, &GameLoopHooks::song_is_playing, song_is_playing);
  hooks::fill_if_default(h, defaults, &GameLoopHooks::play_sound_effect, loop_sound_effect);
  set_game_loop_hooks(h);
}

// Only the records are reset: no backend function is called, so music that is playing has to be
// stopped beforehand.
void reset_audio_state() {
  g_hooks = kDefaultHooks;
  g_global_sfx_volume = 1.0f;
  g_current_song = -1;
}
