#include "script/debugger.h"

#include <string>

#include "core/hooks.h"
#include "graphics/pages.h"
#include "script/hooks.h"
#include "script/interpreter.h"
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
};
// The forms 1-3 without the step bits.
constexpr int32_t kFormBits = 3;
constexpr int32_t kViews = 5;

DebugStepState g_step;
int32_t g_view = 0;

int32_t any_key() { return wait_for_any_key(false, 2); }
void no_draw() {}
const DebuggerHooks kDefaultHooks{any_key, no_draw};
DebuggerHooks g_hooks = kDefaultHooks;

void clear_request() {
  g_step.kind = step_none;
  g_step.script = kDebugAny;
  g_step.depth = kDebugAny;
}

// Whether the requested stop is reached.
bool reached(int32_t reason) {
  if (g_step.kind == step_none) return true;
  const int32_t now = nowscript();
  if (now < 0 && g_step.kind != step_next_script) {
    clear_request();
    return false;
  }
  if (g_step.script != kDebugAny) {
    if (now > g_step.script) return false;
    if (now < g_step.script) {
      g_step.script = g_step.depth = kDebugAny;
    } else if (g_step.depth == kDebugAny) {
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
  if (!(mode & kDebugStepPending) || (reason == 5 && !(mode & kDebugForPasses))) return;
  check_script_breakpoint(mode, reason);
}
void paused_debugger() { script_debugger(script_debug_mode(), false); }

}  // namespace

DebugStepState& debug_step_state() { return g_step; }

void set_debugger_hooks(const DebuggerHooks& hooks) {
  DebuggerHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &DebuggerHooks::read_key, &DebuggerHooks::draw);
  g_hooks = h;
}

std::string describe_script_var(int32_t slot, int32_t argc) {
  if (argc == kDebugAny) return "local" + std::to_string(slot);
  if (slot < argc) return "arg" + std::to_string(slot);
  if (slot > 255) return "nonloc" + std::to_string(slot / 256) + "_" + std::to_string(slot % 256);
  return "var" + std::to_string(slot - argc);
}

void debugger_key(int32_t& mode, int32_t scancode) {
  const int32_t now = nowscript();
  const int32_t before = mode;
  switch (scancode) {
    case kEsc:
    case kF10: mode = 0; break;
    case kV: g_view = (g_view + 1) % kViews; break;
    case kPgUp: g_step.selected_script++; break;
    case kPgDn: g_step.selected_script--; break;
    case kP: mode = mode == 2 ? 3 : 2; break;
    case kS:
      mode |= 0x4C;
      g_step.kind = step_node;
      g_step.script = kDebugAny;
      break;
    case kF:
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
      g_step.depth = scrat(now).depth - 1;
      break;
    case kW:
      mode |= kDebugStepPending;
      g_step.kind = step_wait_script;
      g_step.script = g_step.selected_script;
      break;
    case kN:
      mode |= 0x38;
      g_step.kind = step_next_script;
      g_step.other_script = now;
      break;
    default: break;
  }
  if ((mode & kDebugStepPending) && !(before & kDebugStepPending)) install_script_debugger();
}

void check_script_breakpoint(int32_t& mode, int32_t reason) {
  if (!reached(reason)) return;
  mode &= kFormBits;
  g_step.kind = step_none;
  script_debugger(mode, false);
}

void script_debugger_tick() {
  int32_t& mode = script_debug_mode();
  if (mode > 1) check_script_breakpoint(mode, 4);
}

void script_debugger(int32_t& mode, bool overlay) {
  if (mode == 1) clear_request();
  const int32_t now = nowscript();
  if (g_step.selected_script > now) g_step.selected_script = now;
  if (g_step.selected_script < 0) g_step.selected_script = 0;
  g_hooks.draw();
  if (overlay || mode <= 1) return;
  do {
    debugger_key(mode, g_hooks.read_key());
    if (mode != 0) g_hooks.draw();
  } while (mode == 2);
  start_interrupt_burst();
}

void install_script_debugger() {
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
  g_view = 0;
  g_hooks = kDefaultHooks;
}
