/*
 * Turns the backend's raw key, joystick and mouse bits into the state the game reads. SETKEYS sets
 * the elapsed time first, because the key timers and repeats count with it, then fills the
 * devices, the combined controls and, during a replay, the replayed state; hotkeys, recording and
 * mouse follow. What must last from one sample to the next is kept in g_sampling and g_mouse. The
 * polling thread touches neither: it only polls the backend under the graphics mutex. Lower code
 * reaches these functions through the slots filled by install_input_hooks.
 */
#include "graphics/input/input_sampling.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>

#include "core/messages.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/screens/errorscreen.h"

namespace {

enum : std::int32_t {
  scEnter = 28, scCtrl = 29, scLeftShift = 42, scRightShift = 54, scUnfilteredAlt = 56, scLeftWin = 91,
  scRightWin = 92, scShift = 97, scLeftCtrl = 100, scRightCtrl = 101, scNumpadEnter = 103, scAlt = 119,
  scAnyEnter = 120, scWin = 121,
};

struct Sampling {
  double previous_time = 0;  // the clock's origin: the first tick reports at most 255 ms
  bool text_input_sent = false;
  bool remembered_focus = false;
  // Held with the sign already turned, like MouseState's wheel.
  std::int32_t previous_wheel = 0;
  bool in_editor_hook = false;
};
Sampling g_sampling;
MouseState g_mouse;

std::int32_t round_ms(double seconds) { return std::int32_t(std::nearbyint(seconds * 1000)); }
std::int32_t ms_since(double start) { return round_ms(gfx_timer() - start); }

void log_slow(const char* what, std::int32_t value, double start) {
  // The flag is tested first, so with slow-call logging off the clock is not read and start may be
  // a dummy 0.
  if (!log_slow_calls() || gfx_timer() - start <= 0.005) return;
  debug_at_errlvl(ErrorLevel::LogOnly, std::string(what) + "(" + std::to_string(value) + ") took " +
                                           std::to_string(ms_since(start)) + "ms");
}

// The slots the lower parts of the library read the input through.
// Every key_state answers a key not held with its bits as they are.
std::int32_t keyboard_key(const InputState& in, std::int32_t key) {
  const std::int32_t v = in.keyboard.keybits[std::size_t(key)];
  // The zeros select the repeat wait and rate stored in the input state itself.
  return v & 1 ? in.keyboard.key_state(key, 0, 0, in) : v;
}
std::int32_t real_key(std::int32_t key) { return keyboard_key(real_input(), key); }
std::int32_t replayed_key(std::int32_t key) { return keyboard_key(replayed_input(), key); }
// Leaves only the down bit, so a value of 7 becomes 1: the key still reads as held, but its press
// is gone and its held time starts again from 0.
void consume_key(std::int32_t key, bool replayed) {
  KEYBOARDSTATE& kb = (replayed ? replayed_input() : real_input()).keyboard;
  kb.keybits[std::size_t(key)] &= 1;
  kb.down_ms[std::size_t(key)] = 0;
}
// Unlike consume_key, this leaves the held time running.
void clear_press_bits(std::int32_t key) { real_input().keyboard.keybits[std::size_t(key)] &= 1; }
std::int32_t held_ms(std::int32_t key) { return active_input().keyboard.down_ms[std::size_t(key)]; }
std::int32_t elapsed() { return real_input().elapsed_ms; }
MouseOverlayState overlay_mouse() { return {g_mouse.position, g_mouse.held}; }
std::string markup(const std::string& text, std::int32_t colour) { return color_markup(text, colour); }

}  // namespace

MouseState& get_mouse_state() { return g_mouse; }
bool text_input_enabled() { return g_sampling.text_input_sent; }

void SETKEYS(bool enable_text_input) {
  take_signal_fault();
  const GfxLibHooks& lib = gfxlib_hooks();
  double start = gfx_timer();
  bool replaying = lib.replaying_input();
  // The backend is told only about changes. During a replay the flag stays untouched too, so a
  // differing request is sent by the first sample after it.
  if (!replaying && !gfx_options().native_text_input_disabled && enable_text_input != g_sampling.text_input_sent) {
    g_sampling.text_input_sent = enable_text_input;
    backend_enable_textinput(enable_text_input);
  }
  InputState& real = real_input();
  std::int32_t ms = round_ms(start - g_sampling.previous_time);
  // A clock that went backwards counts as 0, and a 400 ms stall as 255; the rest of the stall is
  // dropped, since previous_time moves on in full.
  real.elapsed_ms = ms < 0 ? 0 : ms > 255 ? 255 : ms;
  g_sampling.previous_time = start;

  // The queries run as one timed chain from the start; a joystick the
  // backend says would read empty is not asked, so a tick without
  // joysticks reads the clock once.
  double clock = start;
  const bool read_joysticks = !gfx_options().joysticks_disabled;
  const std::uint32_t present = read_joysticks ? backend_joysticks_present() : 0;
  std::uint32_t emptied = 0;
  for (std::int32_t j = 0; j < 4; j++) {
    JOYSTICKSTATE& joy = real.joysticks[std::size_t(j)];
    if (!read_joysticks) {
      joy.update_key_timers(real);
    } else if (!(present >> j & 1)) {
      joy.take_empty_reading();
      emptied |= 1u << j;
    } else if (joy.UPDATE_KEYBITS(j, clock)) {
      // An empty reading has no key down, so clearing gives what the timer step would.
      joy.clear_key_timers();
    } else {
      joy.update_key_timers(real);
    }
  }
  // The bits must be final before the timers run, which restart on a new press and count only held
  // keys; the combined controls then need every device finished.
  update_keyboard_bits(real.keyboard);
  real.keyboard.update_key_timers(real);
  real.keyboard.text = read_tick_text();
  update_combined_controls(real, emptied);

  if (replaying) {
    input_hooks().apply_replayed_tick();
    InputState& rep = replayed_input();
    rep.keyboard.update_key_timers(rep);
    for (JOYSTICKSTATE& joy : rep.joysticks) joy.update_key_timers(rep);
    update_combined_controls(rep);
  }
  log_slow("SETKEYS", replaying ? -1 : 0, start);

  check_global_hotkeys();
  // Written after the hotkeys, so the presses they consumed are already gone from the live state.
  if (lib.recording_input()) input_hooks().write_recorded_tick();
  UPDATE_MOUSE_STATE();
  // A SETKEYS called from inside the hook samples as usual but does not enter the hook again.
  if (!g_sampling.in_editor_hook) {
    g_sampling.in_editor_hook = true;
    input_hooks().editor_lump_hook();
    g_sampling.in_editor_hook = false;
  }
}

void update_keyboard_bits(KEYBOARDSTATE& keyboard) {
  WindowFocus window;
  std::int32_t* k = keyboard.keybits.data();
  gated_keybits(k, window);

  std::int32_t shift = k[scLeftShift] | k[scRightShift];
  if ((k[scShift] & 3) != (shift & 3)) k[scShift] = shift;
  k[scAnyEnter] = k[scEnter] | k[scNumpadEnter];
  k[scWin] = k[scLeftWin] | k[scRightWin];
  // The code below alters only this copy; scUnfilteredAlt keeps the immediate press.
  k[scAlt] = k[scUnfilteredAlt];

  if ((k[scAlt] & 1) || keyboard.alt_pending) {
    // Alt+Enter toggles the window; Any Enter keeps its press.
    if (k[scEnter] & 6) {
      k[scEnter] &= 1;
      keyboard.alt_pending = 0;
    }
    // AltGr sends Ctrl with Alt.
    k[scCtrl] &= 1;
    k[scLeftCtrl] &= 1;
    k[scRightCtrl] &= 1;
  }
  // keep_press_bits adds the new-press bit to every key that has bit 2, turning 3 into 7. Alt is
  // put back without it, because its press is reported later.
  const std::int32_t alt = k[scAlt] & 3;
  keep_press_bits(k);
  k[scAlt] = alt;
  // Alt counts as pressed when it is released, unless it was used with
  // Enter or while the window lacked the focus.
  if (k[scAlt] & 2) {
    if (!keyboard.alt_pending) k[scAlt] &= ~2;
    keyboard.alt_pending = -1;
  }
  if (window.known && !window.focused) {
    keyboard.alt_pending = 0;
  } else if (k[scAlt] & 1) {
  } else if (keyboard.alt_pending) {
    k[scAlt] |= 6;
    keyboard.alt_pending = 0;
  }
}

void UPDATE_MOUSE_STATE() {
  double start = log_slow_calls() ? gfx_timer() : 0;
  MouseState& m = g_mouse;
  m.previous_position = m.position;
  m.previous_held = m.held;
  WindowFocus window;
  gated_mousebits(m.position.x, m.position.y, m.wheel, m.held, m.new_clicks, window);
  bool focused = !window.known || window.focused;
  // The focus is remembered only while no button is down, so a press begun outside the window
  // stays hidden until it ends. Clearing previous_held keeps its release hidden too.
  if (m.held) {
    // The click that focuses the window is no game input.
    if (!g_sampling.remembered_focus) m.new_clicks = m.held = m.released = m.previous_held = 0;
  } else {
    g_sampling.remembered_focus = focused;
  }
  m.released = m.previous_held & ~m.held & 0xFFFF;
  // The release tick still counts, so the total can be read there; it drops to 0 one tick later.
  if ((m.held | m.released) & 1)
    m.left_held_ticks++;
  else
    m.left_held_ticks = 0;

  m.wheel = -m.wheel;
  m.wheel_change = m.wheel - g_sampling.previous_wheel;
  // Dividing the totals lets partial turns add up: from 100 to 130 is a change of 30 but one step,
  // and from 130 to 200 is none.
  m.wheel_steps = m.wheel / 120 - g_sampling.previous_wheel / 120;
  g_sampling.previous_wheel = m.wheel;

  std::int32_t dx = m.position.x - m.previous_position.x, dy = m.position.y - m.previous_position.y;
  m.moved = (dx || dy) ? -1 : 0;
  m.move_distance = m.moved ? std::int32_t(std::nearbyint(std::sqrt(double(dx) * dx + double(dy) * dy))) : 0;
  m.active = (focused && window.mouse_over) ? -1 : 0;

  if (m.drag_button) {
    // A new click of the same button also ends the drag. The distance is cleared by the other
    // branch, one tick later.
    if ((m.new_clicks & m.drag_button) || !(m.held & m.drag_button))
      m.drag_button = 0;
    else
      m.drag_distance += m.move_distance;
  } else {
    // No button down or clicked leaves nothing to find.
    for (std::int32_t bit = 0; bit < 16 && ((m.new_clicks | m.held) & (0xFFFF << bit)); bit++) {
      std::int32_t b = 1 << bit;
      // A click only marks the position; the drag starts on a later tick if the button is still
      // held. The lowest such bit wins, so 6 held gives 2.
      if (m.new_clicks & b) {
        m.press_position = m.position;
      } else if (m.held & b) {
        m.drag_button = b;
        break;
      }
    }
    m.drag_distance = 0;
  }
  if (m.new_clicks) restore_mouse_confinement();
  log_slow("UPDATE_MOUSE_STATE", m.new_clicks, start);
}

void POLLINGTHREAD() {
  // The clock is read only for the slow-step lines: tests replace it from
  // the main thread.
  auto now = [] { return log_slow_calls() ? gfx_timer() : 0.0; };
  auto log_step = [](const char* step, double start) {
    if (log_slow_calls() && gfx_timer() - start > 0.005)
      debug_at_errlvl(ErrorLevel::LogOnly,
                      std::string("POLLINGTHREAD(") + step + ") took " + std::to_string(ms_since(start)) + "ms");
  };
  while (!polling_thread_should_stop()) {
    double start = now();
    {
      // Covers both polls but not the sleep, so the main thread can take the mutex in between.
      std::lock_guard<std::mutex> lock(gfx_mutex());
      poll_backend_keys_once();
      log_step("io_updatekeys", start);
      start = now();
      poll_backend_mouse_once();
    }
    log_step("io_getmouse", start);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

void install_input_hooks() {
  // A copy, since the table is reset next to learn the defaults. A slot equal to its default
  // counts as unfilled, and the last call puts the merged table back.
  GfxLibHooks h = gfxlib_hooks();
  reset_gfxlib_hooks();
  const GfxLibHooks defaults = gfxlib_hooks();
  auto fill = [&h, &defaults](auto GfxLibHooks::*slot, auto mine) {
    if (h.*slot == defaults.*slot) h.*slot = mine;
  };
  fill(&GfxLibHooks::SETKEYS, SETKEYS);
  fill(&GfxLibHooks::POLLINGTHREAD, POLLINGTHREAD);
  fill(&GfxLibHooks::first_pressed_key, first_pressed_key);
  fill(&GfxLibHooks::real_keyval, real_key);
  fill(&GfxLibHooks::replayed_keyval, replayed_key);
  fill(&GfxLibHooks::consume_keypress, consume_key);
  fill(&GfxLibHooks::clear_key_press_bits, clear_press_bits);
  fill(&GfxLibHooks::key_down_ms, held_ms);
  fill(&GfxLibHooks::input_elapsed_ms, elapsed);
  fill(&GfxLibHooks::mouse_state, overlay_mouse);
  fill(&GfxLibHooks::mouse_confinement_wanted, mouse_confinement_wanted);
  fill(&GfxLibHooks::release_mouse_confinement, release_mouse_confinement);
  fill(&GfxLibHooks::color_markup, markup);
  set_gfxlib_hooks(h);
}

void reset_input_sampling() {
  // The backend is not told; the next request for text input is simply sent again.
  g_sampling = Sampling{};
  g_mouse = MouseState{};
}
