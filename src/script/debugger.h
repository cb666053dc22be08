// The script debugger: the names of script variables, the keys of the
// paused form, the check the interpreter makes before each step to see
// whether a requested stop is reached, and the display: the views of a
// script's position, its locals, the globals, the script strings and the
// timers, with the list of the script stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
};
DebugStepState& debug_step_state();

// What the display shows; it persists between openings for the whole run.
struct DebuggerDisplay {
  // 0 position text, 1 locals, 2 globals, 3 script strings, 4 timers.
  std::int32_t view = 0;
  // An index into scrat: the script views 0 and 1 show.
  std::int32_t selected_script = 0;
  // nowscript at the previous pass, so that a selection on the top of the
  // stack follows it.
  std::int32_t top_seen = 0;
  // The stack list's lowest row.
  std::int32_t first_row = 0;
  std::int32_t locals_scroll = 0;
  std::int32_t globals_scroll = 0;
  std::int32_t strings_scroll = 0;
  std::int32_t timers_scroll = 0;
};
DebuggerDisplay& debugger_display();

// One timer as the timers view shows it.
struct DebuggerTimer {
  std::int32_t count = 0;
  std::int32_t speed = 0;
  std::int32_t flags = 0;
  // 1-based script string, 0 none.
  std::int32_t string = 0;
  // A script id, -2 game over, anything else none.
  std::int32_t trigger = 0;
  // It ran out in the current script tick.
  bool fired_this_tick = false;
};

// What the debugger reads of the parts built later. A null slot means the
// default given with it.
struct DebuggerHooks {
  // One key of the paused form. Default: wait_for_any_key.
  std::int32_t (*read_key)() = nullptr;
  // The script timers. Default: none.
  std::int32_t (*timer_count)() = nullptr;
  DebuggerTimer (*timer)(std::int32_t index) = nullptr;
  // Whether the top run-time menu lets the game play on. Default: yes.
  bool (*gameplay_allowed)() = nullptr;
};
void set_debugger_hooks(const DebuggerHooks& hooks);
const DebuggerHooks& debugger_hooks();

// "local" N for an unknown argument count, "arg" N, "nonloc" F "_" S above
// 255, else "var" N counted after the arguments.
std::string describe_script_var(std::int32_t slot, std::int32_t argc);

// Applies one key of the paused form to the mode, the stepping state and
// the display; a step key also gives the interpreter its breakpoint check.
void debugger_key(std::int32_t& mode, std::int32_t scancode);

// Reason 1 before a node, 2 after a command, 4 at a game tick, 5 at a for
// loop's pass. Opens the paused form when the requested stop is reached.
void check_script_breakpoint(std::int32_t& mode, std::int32_t reason);

// The game loop's call as each tick begins while script_debug_mode is above
// 1: the paused form opens unless a pending step is not reached yet.
void script_debugger_tick();

// The paused form (overlay false) or the drawing over the game's frame.
void script_debugger(std::int32_t& mode, bool overlay);

// The display's work on entering: the script-string lines made anew and
// their scroll clamped.
void prepare_debugger_display();
// One pass's drawing onto page: the selection clamped and kept on the top
// of the stack, the active view, and for views 0 and 1 in modes above 1 the
// stack list.
void draw_script_debugger(std::int32_t page, std::int32_t mode);
// The scroll keys of views 1-4: direction -1 back, 1 on, each clamped.
void debugger_scroll(std::int32_t direction);

// The script strings as display lines: "id: " cut to three characters
// beside the first piece of each text, three blanks beside the others; a
// piece ends at a line break or after 36 characters.
struct DebuggerStringLine {
  std::string prefix;
  std::string text;
};
const std::vector<DebuggerStringLine>& debugger_string_lines();
// A position text longer than 200 characters as "..." and its last 197.
std::string debugger_position_text(const std::string& text);
// What the stack list shows from x 184 for scrat entry index: a suspended
// or queued fibre, a wait, a call; "" where it shows the state, node kind
// and id as numbers. A wait (ScriptInstance::waiting) 1 is on the command
// it names, 2 a forced wait of waitarg ticks, any other "!WAIT ERROR".
std::string debugger_stack_state(std::int32_t index);

// Fills the interpreter's breakpoint slot. The walk skips the breakpoint call while its slot is empty, so the slot
// is filled only once a step is asked for.
void install_script_debugger();
// Fills the dialogs' slot for the paused form.
void install_paused_debugger();
void reset_debugger_state();
// The display's part of it: view 0, script 0, every scroll 0.
void reset_debugger_display();
