/*
 * Connects the program's own routines to the hook tables of the lower layers and takes them out
 * again. Installing copies a table, changes the slots it owns and sets it back, so what others put
 * in the remaining slots survives; the audio table is the exception and is replaced whole. The
 * reset goes through the same tables, empties the slots that still hold these routines, and then
 * resets the headless, mouse script, command line and temporary folder modules.
 */
#include "player/player_state.h"

#include "core/messages.h"
#include "game/program_paths.h"
#include "game/state/audio.h"
#include "graphics/pages/gfxlibhooks.h"
#include "platform/hosthooks.h"
#include "platform/music/music.h"
#include "platform/music/sound.h"
#include "player/cmdline.h"
#include "player/ending.h"
#include "player/headless.h"
#include "player/mouse_script.h"
#include "player/tempfolders.h"

namespace {

std::string game_source_path() { return program_paths().game_path; }
bool running_under_editor() { return program_paths().editor_mode; }

// An effect is loaded only once the slots are set up.
std::int32_t load_sound_effect(const std::string& file, std::int32_t effect_id) {
  sound_init();
  return sound_load(file, effect_id);
}
float sound_slot_volume(std::int32_t slot) {
  const SoundSlot* s = sound_slot_data(slot);
  // A slot without data answers -1 instead of a volume, and the setter below ignores such a slot.
  return s ? s->volume : -1.0f;
}
void set_sound_slot_volume(std::int32_t slot, float volume) {
  if (SoundSlot* s = sound_slot_data(slot)) s->volume = volume;
}

GameAudioHooks player_audio_hooks() {
  GameAudioHooks audio;
  audio.music_play = music_play;
  audio.music_stop = music_stop;
  audio.music_get_volume = music_get_volume;
  audio.music_set_volume = music_set_volume;
  audio.sound_slot_with_id = sound_slot_with_id;
  audio.sound_load = load_sound_effect;
  audio.sound_play = sound_play;
  audio.sound_set_volume = sound_set_volume;
  audio.stop_sfx = stop_sfx;
  audio.sound_slot_volume = sound_slot_volume;
  audio.set_sound_slot_volume = set_sound_slot_volume;
  return audio;
}

// Empties a slot that still holds the player's routine; the setters put the
// lower floor's default into empty slots.
template <class Table, class F>
void drop_own(Table& table, F Table::*slot, F routine) {
  // Comparing first leaves alone a routine that someone else installed later.
  if (table.*slot == routine) table.*slot = nullptr;
}

}  // namespace

void install_player_hooks() {
  GfxLibHooks gfx = gfxlib_hooks();
  gfx.game_source_path = game_source_path;
  gfx.exit_program = exit_program_with_code;
  gfx.print_message_and_exit = print_message_and_exit;
  set_gfxlib_hooks(gfx);

  BackendHostHooks host = backend_host_hooks();
  host.running_under_editor = running_under_editor;
  set_backend_host_hooks(host);

  MessageHooks messages = message_hooks();
  messages.cleanup_and_terminate = cleanup_and_terminate;
  set_message_hooks(messages);

  set_game_audio_hooks(player_audio_hooks());
}

void reset_player_state() {
  GfxLibHooks gfx = gfxlib_hooks();
  drop_own(gfx, &GfxLibHooks::game_source_path, &game_source_path);
  drop_own(gfx, &GfxLibHooks::exit_program, &exit_program_with_code);
  drop_own(gfx, &GfxLibHooks::print_message_and_exit, &print_message_and_exit);
  set_gfxlib_hooks(gfx);

  BackendHostHooks host = backend_host_hooks();
  drop_own(host, &BackendHostHooks::running_under_editor, &running_under_editor);
  set_backend_host_hooks(host);

  MessageHooks messages = message_hooks();
  drop_own(messages, &MessageHooks::cleanup_and_terminate, &cleanup_and_terminate);
  set_message_hooks(messages);

  // load_sound_effect is a wrapper private to this code, so finding it in its slot shows that the
  // table is still the one installed here; the whole table is then replaced by a default one.
  if (game_audio_hooks().sound_load == &load_sound_effect) set_game_audio_hooks(GameAudioHooks{});

  reset_headless_state();
  reset_mouse_script_state();
  reset_cmdline_state();
  reset_tempfolders();
}
