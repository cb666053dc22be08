// The global hotkeys, checked at every input sample.
#include "core/debuglog.h"
#include "core/helpers.h"
#include "core/messages.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"

namespace {

enum Scancode : std::int32_t {
  scEsc = 1, scOne = 2, scTab = 15, scR = 19, scLeftBracket = 26, scRightBracket = 27, scCtrl = 29,
  scBackquote = 41, scN = 49, scF5 = 63, scF7 = 65, scF8 = 66, scScrollLock = 70, scPageUp = 73,
  scPageDown = 81, scF11 = 87, scF12 = 88, scShift = 97, scPause = 118,
};

// Reads keys from the replayed or the live keyboard. In a value, 1 means the key is down, 2 that
// it fires, auto-repeats included, and 4 that it was newly pressed, so pressed answers once per
// press while triggered can answer again during a long hold.
struct Keys {
  bool replayed;
  std::int32_t value(std::int32_t key) const {
    const GfxLibHooks& hooks = gfxlib_hooks();
    return replayed ? hooks.replayed_keyval(key) : hooks.real_keyval(key);
  }
  bool held(std::int32_t key) const { return value(key) > 0; }
  bool pressed(std::int32_t key) const { return value(key) & 4; }
  bool triggered(std::int32_t key) const { return value(key) > 1; }
};

}  // namespace

void check_global_hotkeys() {
  const GfxLibHooks& hooks = gfxlib_hooks();
  GfxOptions& opt = gfx_options();
  Keys real{false};
  bool replaying = hooks.replaying_input();
  // During a replay the window and mouse keys at the end come from the replayed keyboard, while
  // quitting, speed and pausing still obey the live one.
  Keys chosen{replaying};

  // Quitting ends the check, so no other hotkey acts in the same sample.
  if ((real.held(scPageUp) && real.held(scPageDown) && real.triggered(scEsc)) || get_quit_request()) {
    set_quit_request(true);
    hooks.exit_program(0);
    return;
  }
  if (real.held(scShift) && real.held(scTab) && real.triggered(scF5)) fatal_error("User hit Tab-Shift-F5");
  bool ctrl = real.held(scCtrl), shift = real.held(scShift);
  if ((ctrl || shift) && real.pressed(scF7)) backend_menu();
  if (ctrl && shift && real.pressed(scN)) {
    opt.numpad_remapping = !opt.numpad_remapping;
    hooks.show_overlay_message(std::string("Numpad remapping ") + (opt.numpad_remapping ? "ON" : "OFF"), 3.0);
  }
  if ((ctrl || shift) && real.pressed(scF8)) report_cant_open(log_dir() + "g_debug.txt");
  if ((ctrl || shift) && real.pressed(scF12)) hooks.toggle_gif_recording();
  if (ctrl && real.pressed(scBackquote)) opt.debug_overlay_mode = (opt.debug_overlay_mode + 1) % 3;
  // Set at every sample, so letting go of Shift or Tab brings the replay's own speed back; a
  // replay speed of 2 becomes 12 while both are held.
  set_speed_factor(hooks.replay_speed() * (real.held(scShift) && real.held(scTab) ? 6.0 : 1.0));
  if (replaying) hooks.REPLAY_CONTROLS();
  if ((ctrl || shift) && real.triggered(scF11)) {
    // Consumed before the macro code runs, so input read from there does not meet the same F11
    // press again.
    hooks.consume_keypress(scF11, false);
    if (!hooks.macro_hotkey_guard()) hooks.macro_hotkey();
  }
  if ((replaying || hooks.recording_input()) && real.triggered(scPause)) {
    hooks.consume_keypress(scPause, false);
    hooks.suspend_input(true);
    message_hooks().notification("Replaying/recording is PAUSED");
    hooks.suspend_input(false);
  }
  if (chosen.held(scShift) && chosen.held(scOne)) {
    XYPair res = get_resolution();
    if (chosen.triggered(scRightBracket) && backend_supports_variable_resolution()) set_resolution(res.x + 10, res.y + 10);
    if (chosen.triggered(scLeftBracket) && backend_supports_variable_resolution()) set_resolution(res.x - 10, res.y - 10);
    if (chosen.triggered(scR)) {
      XYPair min = minimum_resolution();
      // Stores the backend's answer, which need not be the setting asked for.
      set_window_is_resizable(backend_set_resizable(!window_is_resizable(), min.x, min.y));
    }
  }
  if (hooks.mouse_confinement_wanted() && chosen.triggered(scScrollLock)) {
    // The press is taken from the same keyboard that chosen read it from.
    hooks.consume_keypress(scScrollLock, replaying);
    hooks.release_mouse_confinement();
  }
}
