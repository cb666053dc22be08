// Input sampling: once a tick, and inside every nested screen loop, SETKEYS
// takes one consistent snapshot of all input (elapsed time, joysticks,
// keyboard, typed text, controls, the replayed tick, the global hotkeys, the
// recording and the mouse). Between ticks an optional polling thread
// watches the keyboard and the mouse buttons so that short presses survive.
#pragma once

#include <cstdint>

#include "core/xypair.h"

class KEYBOARDSTATE;

// The mouse as the last sample saw it; button bit 0 left, 1 right, 2
// middle, up to 16 bits.
struct MouseState {
  XYPair position;           // game-screen pixels
  XYPair previous_position;  // at the previous tick
  std::int32_t moved = 0;
  std::int32_t move_distance = 0;  // rounded length of this tick's move
  std::int32_t active = 0;         // focused and the pointer over the window
  std::int32_t new_clicks = 0;     // pressed since the previous tick
  // Down now; a click that came and went between ticks shows for one tick.
  std::int32_t held = 0;
  std::int32_t released = 0;  // down at the previous tick, up now
  std::int32_t previous_held = 0;
  // The negation of the backend's wheel, which counts 120 a notch.
  std::int32_t wheel = 0;
  std::int32_t wheel_change = 0;
  std::int32_t wheel_steps = 0;  // whole notches
  std::int32_t drag_button = 0;  // the one button bit being dragged
  // Pixels moved since the drag began; kept on the tick the drag ends, so
  // callers tell a click from a drag on the release tick.
  std::int32_t drag_distance = 0;
  XYPair press_position;  // at the most recent new click
  std::int32_t left_held_ticks = 0;
};

MouseState& get_mouse_state();

// Samples one tick; enable_text_input asks the backend for typed text.
void SETKEYS(bool enable_text_input);
void UPDATE_MOUSE_STATE();
// The keyboard step: the backend's bits, the combined keys, Alt deferred to
// its release (Alt+Enter and AltGr are no game input).
void update_keyboard_bits(KEYBOARDSTATE& keyboard);
// The polling thread's body: polls every 15 ms, under the graphics mutex,
// until polling_thread_should_stop().
void POLLINGTHREAD();
// The text-input flag SETKEYS last passed to the backend.
bool text_input_enabled();

// Points the library's input slots (GfxLibHooks: SETKEYS, POLLINGTHREAD,
// the key queries, the mouse, the confinement, color_markup) at this
// library's input code. A slot someone already filled stays theirs.
void install_input_hooks();
// Previous time, text-input flag, focus, wheel and the mouse back to their
// program-start values.
void reset_input_sampling();
