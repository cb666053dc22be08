/*
 * Shows the script debugger, runs its paused form and decides when a requested step has arrived.
 * Keys read in the paused loop go to debugger_key, which stores the kind of stop in g_step and
 * sets bits in the mode; any mode other than plain 2 ends the loop. Later breakpoint checks ask
 * reached whether the stop has come, and if so strip the step bits and open the form again. Such
 * checks come from the installed run hook and from the tick, and debugger_key installs that hook
 * when a step first becomes pending.
 */
#include "script/debugger.h"

#include <string>

#include "core/hook_tables.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/modal.h"
#include "script/interpreter.h"
#include "script/run_hooks.h"
#include "script/scriptdialogs.h"

namespace {

using std::int32_t;

// Scancodes of the paused form's keys.
enum : int32_t {
  kEsc = 1,
  kF10 = 68,
  kV = 47,
  kPgUp = 73,
  kPgDn = 81,
  kP = 25,
  kS = 31,
  kF = 33,
  kU = 22,
  kW = 17,
  kN = 49,
  kMinus = 12,
  kEquals = 13,
  kPadMinus = 74,
  kPadPlus = 78,
  kF1 = 59,
};
// The forms 1-3 without the step bits.
constexpr int32_t kFormBits = 3;
// The V key steps through the views modulo this count.
constexpr int32_t kViews = 5;

DebugStepState g_step;
// The paused form is opening at a stop that a step key asked for.
bool g_stopped_by_step = false;

int32_t any_key() { return wait_for_any_key(false, 2); }
int32_t no_timers() { return 0; }
DebuggerTimer stopped_timer(int32_t) { return DebuggerTimer{}; }
bool gameplay_allowed() { return true; }
const DebuggerHooks kDefaultHooks{any_key, no_timers, stopped_timer, gameplay_allowed};
DebuggerHooks g_hooks = kDefaultHooks;

// other_script may stay as it is, because only step_next_script reads it and the N key sets both
// together.
void clear_request() {
  g_step.kind = step_none;
  g_step.script = kDebugAny;
  g_step.depth = kDebugAny;
}

// Whether the requested stop is reached.
bool reached(int32_t reason) {
  // With no request each check counts as a stop, which is what makes mode 3 draw on every tick.
  if (g_step.kind == step_none) return true;
  const int32_t now = nowscript();
  // No script is running, so the awaited one cannot come and the request is dropped.
  // step_next_script is exempt, since having no script also counts as a change.
  if (now < 0 && g_step.kind != step_next_script) {
    clear_request();
    return false;
  }
  if (g_step.script != kDebugAny) {
    // A higher slot means something called from the awaited script is running, so the wait goes
    // on.
    if (now > g_step.script) return false;
    // A lower slot means the awaited script has ended, so its limits are lifted and the kind alone
    // decides.
    if (now < g_step.script) {
      g_step.script = g_step.depth = kDebugAny;
    } else if (g_step.depth == kDebugAny) {
      // No depth was asked for, so arriving in the script is enough.
      g_step.script = kDebugAny;
    } else if (g_step.depth < scrat(now).depth) {
      return false;
    } else {
      g_step.script = g_step.depth = kDebugAny;
    }
  }
  switch (g_step.kind) {
    case step_wait_script: return true;
    case step_next_script: return now != g_step.other_script;
    case step_node:
    case step_finish:
    case step_leave_block: {
      const int32_t* node = current_node();
      // Only reason 1 on a flow node can hold a stop back: an if or while stops at argument 1 and
      // a for at argument 4, so one node does not stop the user at each argument.
      if (reason != 1 || now < 0 || !node || node[0] != tyflow) return true;
      const int32_t argn = scrat(now).curargn;
      if ((node[1] == flowif || node[1] == flowwhile) && argn != 1) return false;
      if (node[1] == flowfor && argn != 4) return false;
      return true;
    }
    default: return false;
  }
}

void breakpoint_hook(int32_t reason) {
  int32_t& mode = script_debug_mode();
  // Without a pending step the hook does nothing, and reason 5 also needs the kDebugForPasses bit.
  if (!(mode & kDebugStepPending) || (reason == 5 && !(mode & kDebugForPasses))) return;
  check_script_breakpoint(mode, reason);
}
void paused_debugger() { script_debugger(script_debug_mode(), false); }

// The presses that closed the debugger must not reach the game.
void discard_closing_presses() {
  InputState& in = active_input();
  for (const int32_t key : {kEsc, kF10})
    if (in.keyboard.valid_key(key)) in.keyboard.keybits[static_cast<std::size_t>(key)] &= 1;
  update_combined_controls(in);
}

// Where the display of the current node's stack row comes from.
void record_current_node() {
  const int32_t now = nowscript();
  const int32_t* node = current_node();
  if (now < 0 || !node) return;
  ScriptInstance& in = script_instance(now);
  in.curkind = node[0];
  in.curvalue = node[1];
  in.curargc = node[2];
}

void overlay_pass(int32_t mode) {
  const ModalHooks& m = modal_hooks();
  const int32_t page = m.dpage();
  draw_script_debugger(page, mode);
  // Above mode 1 the two pages trade places, so the page just drawn on becomes the visible one.
  if (mode > 1 && page != vpage) {
    const int32_t shown = vpage;
    vpage = page;
    m.set_dpage(shown);
  }
}

void paused_loop(int32_t& mode, bool stepping) {
  push_gfxio_state();
  // The game's last frame, for the passes drawn over it and to leave the
  // page as the game had it.
  const int32_t held = page_frame(vpage) ? duplicate_page(vpage) : -1;
  do {
    if ((mode == 3 || stepping) && held >= 0) copy_page(held, vpage);
    else clear_page(vpage);
    draw_script_debugger(vpage, mode);
    setvispage(vpage);
    debugger_key(mode, g_hooks.read_key());
  } while (mode == 2);
  // Closing leaves a blank page, while any other exit puts the game's frame back.
  if (mode == 0) {
    clear_page(vpage);
    setvispage(vpage);
  } else if (held >= 0) {
    copy_page(held, vpage);
  }
  if (held >= 0) freepage(held);
  POP_GFXIO_STATE();
  if (mode == 0) discard_closing_presses();
  start_interrupt_burst();
}

}  // namespace

DebugStepState& debug_step_state() { return g_step; }

void set_debugger_hooks(const DebuggerHooks& hooks) {
  DebuggerHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &DebuggerHooks::read_key, &DebuggerHooks::timer_count, &DebuggerHooks::timer,
                       &DebuggerHooks::gameplay_allowed);
  g_hooks = h;
}
const DebuggerHooks& debugger_hooks() { return g_hooks; }

std::string describe_script_var(int32_t slot, int32_t argc) {
  if (argc == kDebugAny) return "local" + std::to_string(slot);
  if (slot < argc) return "arg" + std::to_string(slot);
  // Tested after the arguments and before plain variables. With argc 2, slot 1 is arg1, slot 3 is
  // var1 and slot 515 is nonloc2_3, as 515 is 2*256 + 3.
  if (slot > 255) return "nonloc" + std::to_string(slot / 256) + "_" + std::to_string(slot % 256);
  return "var" + std::to_string(slot - argc);
}

void debugger_key(int32_t& mode, int32_t scancode) {
  const int32_t now = nowscript();
  const int32_t before = mode;
  DebuggerDisplay& d = debugger_display();
  switch (scancode) {
    case kEsc:
    case kF10: mode = 0; break;
    case kV: d.view = (d.view + 1) % kViews; break;
    case kPgUp:
    case kPgDn:
      d.selected_script += scancode == kPgUp ? 1 : -1;
      // The scroll position belonged to the locals of the script selected before.
      d.locals_scroll = 0;
      break;
    case kMinus:
    case kPadMinus: debugger_scroll(-1); break;
    case kEquals:
    case kPadPlus: debugger_scroll(1); break;
    case kF1: script_dialog_hooks().show_help("game_script_debugger"); break;
    // Mode 3 leaves the loop and lets the game run on while the tick keeps drawing the form.
    case kP: mode = mode == 2 ? 3 : 2; break;
    case kS:
      mode |= 0x4C;
      g_step.kind = step_node;
      g_step.script = kDebugAny;
      break;
    case kF:
      // Without a running script there is no slot to wait for, so the key is ignored.
      if (now < 0) break;
      mode |= 0x48;
      g_step.kind = step_finish;
      g_step.script = now;
      g_step.depth = -1;
      break;
    case kU:
      if (now < 0) break;
      mode |= kDebugStepPending;
      g_step.kind = step_leave_block;
      g_step.script = now;
      // One level above the present block: from depth 5 the stop waits until the script is at 4 or
      // less.
      g_step.depth = scrat(now).depth - 1;
      break;
    case kW:
      mode |= kDebugStepPending;
      g_step.kind = step_wait_script;
      g_step.script = d.selected_script;
      break;
    case kN:
      mode |= 0x38;
      g_step.kind = step_next_script;
      // The stop comes as soon as the running slot differs from this one.
      g_step.other_script = now;
      break;
    default: break;
  }
  // Compared with the mode before the key, so the hook is installed only when the pending bit is
  // newly set.
  if ((mode & kDebugStepPending) && !(before & kDebugStepPending)) install_script_debugger();
}

void check_script_breakpoint(int32_t& mode, int32_t reason) {
  if (!reached(reason)) return;
  // Must be read before the next line strips the bit it looks at.
  g_stopped_by_step = (mode & kDebugStepPending) != 0;
  // Only the form remains, so 0x4E goes back to 2 and the paused loop runs again.
  mode &= kFormBits;
  g_step.kind = step_none;
  script_debugger(mode, false);
}

void script_debugger_tick() {
  int32_t& mode = script_debug_mode();
  if (mode > 1) check_script_breakpoint(mode, 4);
}

void script_debugger(int32_t& mode, bool overlay) {
  const bool stepping = g_stopped_by_step;
  // Consumed by one opening, so that a later one not caused by a step starts with a cleared page.
  g_stopped_by_step = false;
  prepare_debugger_display();
  record_current_node();
  if (mode == 1) clear_request();
  if (overlay) overlay_pass(mode);
  else if (mode <= 1) draw_script_debugger(vpage, mode);
  else paused_loop(mode, stepping);
}

void install_script_debugger() {
  // The current table is copied and one entry replaced, so the other run hooks survive.
  ScriptRunHooks r = script_run_hooks();
  r.check_script_breakpoint = breakpoint_hook;
  set_script_run_hooks(r);
}

void install_paused_debugger() {
  ScriptDialogHooks d = script_dialog_hooks();
  d.script_debugger = paused_debugger;
  set_script_dialog_hooks(d);
}

void reset_debugger_state() {
  g_step = DebugStepState{};
  g_stopped_by_step = false;
  g_hooks = kDefaultHooks;
  reset_debugger_display();
}
