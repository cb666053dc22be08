// The script interpreter: instances and their frames on the shared heap,
// variables, the int stack, the per-tick driver, the non-recursive walk of
// the node tree and the math functions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct ScriptData;

// Instances use indices 0 to 127; the arrays hold one entry more.
constexpr std::int32_t kScratEntries = 129;
constexpr std::int32_t kMaxScriptIndex = 127;
constexpr std::int32_t kScriptHeapSize = 8193;
constexpr std::int32_t kMaxGlobal = 50000;
constexpr std::int32_t kMaxCommandArgs = 32;
constexpr std::int32_t kMaxEnclosingFrames = 4;

// Values of ScriptState::state; a suspended fibre holds the negated value.
enum ScriptStateValue : std::int32_t {
  stnone = 0,
  stwait = 1,
  ststart = 2,
  streturn = 3,
  stnextstep = 4,
  stdoarg = 5,
  stdone = 6,
  sttriggered = 7,
  sterror = 8,
  stexit = 9,
};
// "none", "wait", ... "exit"; "" for any other value.
const char* script_state_name(std::int32_t state);

// Node kinds (word 0 of a node).
enum NodeKind : std::int32_t {
  tynoop = 0,
  tynumber = 1,
  tyflow = 2,
  tyglobal = 3,
  tylocal = 4,
  tymath = 5,
  tyfunct = 6,
  tyscript = 7,
  tynonlocal = 8,
};

// Flow construct ids (word 1 of a flow node).
enum FlowId : std::int32_t {
  flowdo = 0,
  flowreturn = 3,
  flowif = 4,
  flowthen = 5,
  flowelse = 6,
  flowfor = 7,
  flowwhile = 10,
  flowbreak = 11,
  flowcontinue = 12,
  flowexit = 13,
  flowexitreturn = 14,
  flowswitch = 15,
};

struct ScriptState {
  ScriptData* scr = nullptr;
  const std::int32_t* code = nullptr;
  std::array<std::int32_t, kMaxEnclosingFrames + 1> frames{};
  std::int32_t heap_end = 0;
  std::int32_t stack_base = -1;
  std::int32_t state = stnone;
  std::int32_t ptr = 0;
  std::int32_t ret = 0;
  std::int32_t curargn = 0;
  std::int32_t depth = 0;
  std::int32_t id = 0;
  // Words of code, kept beside it so that every offset read from the code
  // is checked against its own script.
  std::int32_t size = 0;
};

struct ScriptInstance {
  ScriptData* scr = nullptr;
  std::int32_t waiting = 0;
  std::int32_t waitarg = 0;
  std::int32_t waitarg2 = 0;
  bool watched = false;
  bool started = false;
  std::int32_t id = 0;
  std::int32_t curkind = -1;
  std::int32_t curvalue = -1;
  std::int32_t curargc = -1;
};

// -1 when no script runs.
std::int32_t nowscript();
// Entries 0 to 128; any other index gives entry 128, which no instance uses.
ScriptState& scrat(std::int32_t index);
ScriptInstance& script_instance(std::int32_t index);

// Global ids 0 to 50000; an id outside reads 0 and writes nothing, silently.
std::int32_t script_global(std::int32_t id);
void set_script_global(std::int32_t id, std::int32_t value);
std::int32_t& script_heap_at(std::int32_t index);

// The evaluated arguments of the math function or command being run.
std::array<std::int32_t, kMaxCommandArgs>& command_args();
// The node being executed (its words from the kind on) and how many words of
// code follow it; the argc a command sees is current_node()[2].
const std::int32_t* current_node();
void set_current_node(const std::int32_t* node);
std::int32_t& script_return_value();
bool inside_interpreter();

// A variable reference: 0 or more a global id, negative the complement of
// frame * 256 + slot of the top instance. Globals out of range are reported
// at level 5; a frame or slot outside the top instance's frames ends all
// scripts (level 7).
std::int32_t read_script_var(std::int32_t reference);
void write_script_var(std::int32_t reference, std::int32_t value);

// Fills scrat entry index for a new instance of script; "" on success, else
// the error text ("script heap overflow", "corrupt/unsupported script").
std::string start_script_frame(std::int32_t index, ScriptData* script);
// Makes the new instance the top one (RUNSCRIPT's last step).
void push_script_instance(std::int32_t index);

// The per-tick driver and one burst of the top instance.
void interpret_scripts();
void interpret_current_script();
// 1 no instance left, 2 a suspended fibre resumed, 0 a caller returned to.
std::int32_t script_finished();
// Resets the int stack to the top instance's stack base; state "done".
void restore_script_stack_position();
// KILLSCRIPTTHREAD's work: pops every instance of the top fibre but its
// first, which is left "done" with the int stack at its base.
void end_current_fibre();
// Drops every instance (used by kill_all_scripts).
void drop_all_script_instances();

// One loop pass's share of the stuck-script check: the check runs at every
// interrupt_every-th pass of the walk and the pre-decoded loops alike. True
// when it stopped the script.
bool loop_pass_interrupted();

// Runs math function id of the current node on command_args().
void script_math(std::int32_t id);

// The int stack's depth, for tests and the fuzz target.
std::int32_t script_stack_depth();
// Its ints from the bottom, script_stack_depth() of them (the position
// text reads them back).
const std::int32_t* script_stack_data();

// Everything back to the start: no instances, heap and globals zeroed, the
// int stack emptied.
void reset_script_interpreter_state();
// The running side as a whole: scripts killed, the queue emptied, the
// interpreter's state and its hooks back to the start.
void reset_script_run_state();
// Fills the engine hooks the interpreter answers (inside_interpreter,
// nowscript, the frames, the current command, kill_all_scripts); the
// program's start-up calls it once, and reset_script_state again.
void install_interpreter_hooks();
