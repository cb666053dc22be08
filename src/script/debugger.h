// The script debugger's stepping: the names of script variables, the keys
// of the paused form that request a stop, and the check the interpreter
// makes before each step to see whether the requested stop is reached.
#pragma once

#include <cstdint>
#include <string>

// script_debug_mode (scriptdialogs.h) bits beside the forms 1-3.
constexpr std::int32_t kDebugStepPending = 8;
constexpr std::int32_t kDebugForPasses = 0x40;
// The targets' "any".
constexpr std::int32_t kDebugAny = 999;

// debug_step_kind values.
enum DebugStepKind : std::int32_t {
  step_none = 0,
  step_node = 1,
  step_finish = 2,
  step_leave_block = 3,
  step_wait_script = 4,
  step_next_script = 8,
};

struct DebugStepState {
  std::int32_t kind = step_none;
  std::int32_t script = kDebugAny;
  std::int32_t depth = kDebugAny;
  std::int32_t other_script = 0;
  std::int32_t selected_script = 0;
};
DebugStepState& debug_step_state();

// What the paused form reads and draws, built later. A null slot means
// the default given with it.
struct DebuggerHooks {
  // One key of the paused form. Default: wait_for_any_key.
  std::int32_t (*read_key)() = nullptr;
  // Draws the active view and the stack list. Default: nothing.
  void (*draw)() = nullptr;
};
void set_debugger_hooks(const DebuggerHooks& hooks);

// "local" N for an unknown argument count, "arg" N, "nonloc" F "_" S above
// 255, else "var" N counted after the arguments.
std::string describe_script_var(std::int32_t slot, std::int32_t argc);

// Applies one key of the paused form to the mode and the stepping state; a
// step key also gives the interpreter its breakpoint check.
void debugger_key(std::int32_t& mode, std::int32_t scancode);

// Reason 1 before a node, 2 after a command, 4 at a game tick, 5 at a for
// loop's pass. Opens the paused form when the requested stop is reached.
void check_script_breakpoint(std::int32_t& mode, std::int32_t reason);

// The game loop's call as each tick begins while script_debug_mode is above
// 1: the paused form opens unless a pending step is not reached yet.
void script_debugger_tick();

// The paused form (overlay false) or the drawing over the game's frame.
void script_debugger(std::int32_t& mode, bool overlay);

// Fills the interpreter's breakpoint slot. The walk skips the breakpoint call while its slot is empty, so the slot
// is filled only once a step is asked for.
void install_script_debugger();
// Fills the dialogs' slot for the paused form.
void install_paused_debugger();
void reset_debugger_state();
