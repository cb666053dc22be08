/*
 * Connects the interpreter to the engine's hook table, through which other code can ask which
 * script and command are running, and resets the run-time part of the script state.
 */
#include "script/engine_hooks.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/run_hooks.h"

namespace {

ScriptFrameView frame_view(std::int32_t index) {
  const ScriptState& s = scrat(index);
  return ScriptFrameView{s.id, s.state, s.ptr};
}

std::int32_t command_id() {
  const std::int32_t* n = current_node();
  // Word 1 of the node is a command id only when its kind is tyfunct; -1 means no command.
  return nowscript() >= 0 && n && n[0] == tyfunct ? n[1] : -1;
}

bool profiling() { return script_run_hooks().profiling_on(); }

}  // namespace

void install_interpreter_hooks() {
  ScriptEngineHooks h = script_engine_hooks();
  h.inside_interpreter = inside_interpreter;
  h.nowscript = nowscript;
  h.script_frame = frame_view;
  h.current_command_id = command_id;
  h.kill_all_scripts = kill_all_scripts;
  h.profiling_on = profiling;
  set_script_engine_hooks(h);
}

void reset_script_run_state() {
  kill_all_scripts();
  reset_fibre_state();
  reset_script_interpreter_state();
  reset_script_run_hooks();
}
