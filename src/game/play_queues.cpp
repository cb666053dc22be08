/*
 * Holds a fade-in and a song change as countdown records in play_state(). Queueing overwrites the
 * record, so a later request replaces a pending one. The tick functions count each record down and
 * act when it runs out.
 */
#include "game/play_queues.h"

#include <algorithm>

#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "gamedata/masterpal.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/pages/fades.h"
#include "script/scriptlog.h"

void queue_fade_in(std::int32_t count, std::int32_t mode) {
  play_state().queued_fade_in = QueuedFadeIn{true, count, mode};
  if (count == 0) apply_master_palette();
}

void fade_to_ui_colour(std::int32_t ui_colour) { fadeout_to_master_colour(uilook_at(ui_colour), 500); }

void tick_fade_in() {
  QueuedFadeIn& fade = play_state().queued_fade_in;
  if (!fade.pending) return;
  // A count of 2 takes three calls: 2 to 1, then 1 to 0 with the master palette applied, then the
  // fade itself.
  if (fade.count <= 0) {
    fade.pending = false;
    script_log_text("\nFading in the screen");
    fadein_master_palette(500);
    SETKEYS(false);
    return;
  }
  if (--fade.count == 0) apply_master_palette();
}

void queue_delayed_song(std::int32_t countdown, std::int32_t song) {
  play_state().delayed_song = DelayedSong{countdown, song};
}

void tick_delayed_song() {
  DelayedSong& delayed = play_state().delayed_song;
  // Acting at 1 leaves 0 free to mean that nothing is queued.
  if (delayed.countdown == 1) {
    if (delayed.song == -1) {
      game_loop_hooks().stop_current_song();
    } else if (!game_loop_hooks().song_is_playing(delayed.song)) {
      game_loop_hooks().play_song_if_changed(delayed.song);
    }
  }
  // An idle record stays at 0 here instead of sinking to -1.
  delayed.countdown = std::max(0, delayed.countdown - 1);
}
