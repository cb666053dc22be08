// Starting scripts: the fibre queue, RUNSCRIPT, triggers and their
// arguments, the on-key trigger, killing scripts; and the waits.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct ScriptFibre {
  std::int32_t id = 0;
  std::string trigger_type;
  std::string location;
  bool double_trigger_check = false;
  std::int32_t priority = 0;
  // The script log's "name(arguments" text; empty until the log needs it.
  std::string log_text;
  std::int32_t argument_count = 0;
  std::array<std::int32_t, 32> arguments{};
};

// 1 started, 0 failed (reported), 2 refused silently (no script, or the
// running script is this one and double triggers are not permitted).
std::int32_t RUNSCRIPT(std::int32_t id, bool new_fibre, bool double_trigger_check,
                       const std::string& trigger_type);
void trigger_script(std::int32_t id, std::int32_t argument_count, bool double_trigger_check,
                    const std::string& trigger_type, const std::string& location,
                    std::int32_t priority);
void TRIGGER_SCRIPT_ARG(std::int32_t index, std::int32_t value, const std::string& name);
void set_script_arg(std::int32_t index, std::int32_t value);
void run_queued_scripts();
void clear_trigger_queue();
// Queued fibres, in queue order (for tests and the log).
std::int32_t queued_fibre_count();
const ScriptFibre& queued_fibre(std::int32_t index);
void kill_all_scripts();
void KILLSCRIPTTHREAD();
// A script triggered inside the interpreter runs for the first time.
void log_triggered_start();
void trigger_onkey_script();

// Waits.
void script_start_waiting(std::int32_t waitarg, std::int32_t waitarg2);
void check_wait_condition();
void script_stop_waiting(std::int32_t value);
// How the engine's own check ends a wait on a command id; a check
// registered with the command (script/dispatch.h) replaces it.
enum class WaitKind : std::int8_t {
  illegal,   // reported at level 8, ends
  ticks,     // wait: counts down
  next,      // ends at the next check
  never,     // lasts until all scripts are killed
  all,       // waitforall
  hero,      // waitforhero
  npc,       // waitfornpc
  battle,    // fightformation
  camera,    // waitforcamera
  textbox,   // waitfortextbox
  key,       // waitforkey, waitforscancode
  slice,     // waitforslice, waitfordissolve
};
WaitKind wait_kind(std::int32_t command_id);

// The queue, the immediate fibre and the trigger flags back to the start.
void reset_fibre_state();
