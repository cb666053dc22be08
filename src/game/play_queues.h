// The changes a tick applies late: the queued fade-in, counted down after
// each presented frame so a new screen is drawn before it fades in, and the
// delayed song change. Scripts and screens queue them; the tick runs them.
#pragma once

#include <cstdint>

// Queues a fade-in count ticks ahead; mode is the queuer's (a script's
// fade-out drops a pending fade-in whose mode is not 0). A count of 0
// applies the master palette at once.
void queue_fade_in(std::int32_t count, std::int32_t mode);
// The whole screen fades to the master colour that the UI colour names,
// over 500 ms, before a change of the screen (a door, a load, a new game).
void fade_to_ui_colour(std::int32_t ui_colour);
// Once a tick: counts the queued fade-in down; past 0 it fades the screen
// in over 500 ms and samples input again with text input off.
void tick_fade_in();
// The song (-1 stop) changes countdown - 1 ticks from now.
void queue_delayed_song(std::int32_t countdown, std::int32_t song);
// Once a tick: at a countdown of 1 plays the song unless it plays already,
// or stops the music for -1; the countdown never goes below 0.
void tick_delayed_song();
