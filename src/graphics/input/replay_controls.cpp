// The replay's own keys, the interrupting keypress and the module's slots
// in the library's hook tables.
#include <array>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "graphics/input/keyqueries.h"
#include "graphics/input/replay.h"
#include "graphics/input/replay_private.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/screens/hosttools.h"

namespace {

enum : std::int32_t {
  // The positive codes also index g_interrupt_keys directly; the negative ones may only go through
  // real_triggered.
  scEsc = 1, scSpace = 57, scF1 = 59, scPageUp = 73, scPageDown = 81,
  ctlCancel = -9, ctlRight = -5, ctlLeft = -4,
};

// Set while REPLAY_CONTROLS runs, since the help viewer and the menu it opens could lead back into
// it.
bool g_controls_running = false;
// INTERRUPTING_KEYPRESS reads the backend into its own copies, leaving the
// sampled input alone.
std::array<std::int32_t, 128> g_interrupt_keys{};

// Reads the real input, because the replayed one carries the recording's keys. Bit value 2 marks a
// new press, so a key that is merely held does not count.
bool real_triggered(std::int32_t code) { return keyval_full(code, 0, 0, true) & 2; }

void replay_help() {
  // While suspended, replaying_input() is false, so getinputtext gives the viewer the real text
  // instead of the recorded one.
  suspend_input_replay();
  overlay_message().text.clear();
  // Remembered because the viewer is shown without the position overlay; it is put back before the
  // replay goes on.
  bool overlay = position_overlay_shown();
  set_position_overlay(false);
  set_replay_speed(1.0);
  host_tool_hooks().help_viewer("share_replay");
  gfxlib_hooks().SETKEYS(false);
  set_position_overlay(overlay);
  continue_input_replay();
}

void replay_menu() {
  const HostToolHooks& tools = host_tool_hooks();
  suspend_input_replay();
  tools.push_modal_palette();
  // Saved so that the menu runs at normal speed and a resumed replay returns to, say, 4.0. Ending
  // needs no restore, since end_input_replay sets 1.0 itself.
  double speed = replay_speed();
  set_replay_speed(1.0);
  enum : std::int32_t { kResume, kEnd };
  std::int32_t choice =
      tools.multiple_choice_menu("Stop replaying recorded input?", {"Resume Replay", "End Replay"}, kResume, kResume,
                                 "", "");
  if (choice == kEnd) {
    // Works although the replay is suspended, because end_input_replay accepts the paused state as
    // well.
    end_input_replay("Playback cancelled.", ErrorLevel::ErrorLine);
  } else {
    set_replay_speed(speed);
    continue_input_replay();
  }
  tools.pop_modal_palette();
}

// Fits the two-argument function to a hook slot that takes none; the message is empty.
void end_recording_quietly() { end_input_recording("", ErrorLevel::LogOnly); }

// The hook table has one slot with a flag where this module has a pair of functions.
void suspend_input(bool suspend) {
  if (suspend)
    suspend_running_input();
  else
    continue_suspended_input();
}

}  // namespace

void REPLAY_CONTROLS() {
  if (g_controls_running) {
    debug_at_errlvl(ErrorLevel::BugScreen, "REPLAY_CONTROLS: Reentry shouldn't happen");
    return;
  }
  // Every path below must reach the reset at the end; an early return would leave the keys refused
  // until reset_replay_state.
  g_controls_running = true;
  if (real_triggered(scF1)) replay_help();
  if (real_triggered(scSpace)) set_position_overlay(!position_overlay_shown());
  if (real_triggered(ctlCancel)) replay_menu();
  if (real_triggered(ctlLeft)) {
    // The limits are kept by set_replay_speed, so holding on to halving or doubling cannot leave
    // its range.
    set_replay_speed(replay_speed() * 0.5);
    set_position_overlay(true);
  }
  if (real_triggered(ctlRight)) {
    set_replay_speed(replay_speed() * 2.0);
    set_position_overlay(true);
  }
  g_controls_running = false;
}

bool INTERRUPTING_KEYPRESS() {
  double start = gfx_timer();
  backend_pollkeyevents();
  std::int32_t x = 0, y = 0, wheel = 0, buttons = 0, clicks = 0;
  if (gfx_enter()) {
    backend_keybits(g_interrupt_keys.data());
    backend_mousebits(x, y, wheel, buttons, clicks);
    gfx_leave();
  }
  // Covers the polling and the wait for the graphics gate as well as the reads.
  double took_ms = (gfx_timer() - start) * 1000.0;
  if (took_ms > 5.0)
    debug_at_errlvl(ErrorLevel::LogOnly, "INTERRUPTING_KEYPRESS() took " + std::to_string(std::int32_t(took_ms)) + "ms");
  const auto& keys = g_interrupt_keys;
  // The two page keys need only be down, while Esc must be newly pressed. This comes before the
  // ordinary test, so quitting answers false and does not run the ending calls below.
  if ((keys[scPageUp] && keys[scPageDown] && (keys[scEsc] & 2)) || get_quit_request()) {
    set_quit_request(true);
    gfxlib_hooks().exit_program(0);
    return false;
  }
  // Starts from the mouse clicks, then any key with the new-press bit; keys already held do not
  // interrupt.
  bool pressed = clicks != 0;
  for (std::int32_t state : keys) pressed = pressed || (state & 2);
  if (pressed) {
    if (recording_input()) end_input_recording("Recording ended by interrupting keypress", ErrorLevel::ErrorLine);
    // A paused replay is left alone, since replaying_input() is false for it.
    if (replaying_input()) end_input_replay("Replay ended by interrupting keypress", ErrorLevel::ErrorLine);
  }
  return pressed;
}

void install_replay_hooks() {
  // The current table must be copied before the reset, which is done only to read the defaults.
  // Slots that differ from their default were set by someone else and stay; the merged copy is
  // then installed.
  GfxLibHooks g = gfxlib_hooks();
  reset_gfxlib_hooks();
  const GfxLibHooks gd = gfxlib_hooks();
  hooks::fill_if_default(g, gd, &GfxLibHooks::replaying_input, replaying_input);
  hooks::fill_if_default(g, gd, &GfxLibHooks::recording_input, recording_input);
  hooks::fill_if_default(g, gd, &GfxLibHooks::REPLAY_CONTROLS, REPLAY_CONTROLS);
  hooks::fill_if_default(g, gd, &GfxLibHooks::replay_speed, replay_speed);
  hooks::fill_if_default(g, gd, &GfxLibHooks::begin_input_recording, begin_input_recording);
  hooks::fill_if_default(g, gd, &GfxLibHooks::begin_input_replay, begin_input_replay);
  hooks::fill_if_default(g, gd, &GfxLibHooks::end_input_recording, end_recording_quietly);
  hooks::fill_if_default(g, gd, &GfxLibHooks::suspend_input, suspend_input);
  hooks::fill_if_default(g, gd, &GfxLibHooks::show_overlay_message, show_overlay_message);
  hooks::fill_if_default(g, gd, &GfxLibHooks::position_overlay_shown, position_overlay_shown);
  hooks::fill_if_default(g, gd, &GfxLibHooks::replay_position, replay_position);
  set_gfxlib_hooks(g);
  InputHooks h = input_hooks();
  // Same steps for the input hooks: install an empty table, read it back as the default, fill the
  // untouched slots and put the merged table in place.
  set_input_hooks(InputHooks{});
  const InputHooks hd = input_hooks();
  hooks::fill_if_default(h, hd, &InputHooks::apply_replayed_tick, apply_replayed_tick);
  hooks::fill_if_default(h, hd, &InputHooks::write_recorded_tick, write_recorded_tick);
  set_input_hooks(h);
}

void reset_replay_state() {
  reset_recording_state();
  reset_replay_play_state();
  // Cleared here too, so that a run broken off inside REPLAY_CONTROLS does not block the next.
  g_controls_running = false;
  g_interrupt_keys.fill(0);
}
