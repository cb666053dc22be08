/*
 * Sets up and resets the script library as one unit. Installing fills the message hooks, then lets
 * each part install its own entries. Resetting starts with the running scripts, goes on through
 * the cache and the parts around it, and ends with the engine hook table, where the interpreter's
 * entries are put back at once.
 */
#include "script/script_state.h"

#include "core/messages.h"
#include "script/commandnames.h"
#include "script/debugger.h"
#include "script/dispatch.h"
#include "script/engine_hooks.h"
#include "script/handles.h"
#include "script/insertcodes.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "script/profiling.h"
#include "script/scriptdata.h"
#include "script/scriptdialogs.h"
#include "script/scripterr.h"
#include "script/scriptlog.h"
#include "script/waitrows.h"

namespace {

// Looks the hook up on every call, so a later change of the engine table takes effect without
// installing the message hooks again.
bool hooked_inside_interpreter() { return script_engine_hooks().inside_interpreter(); }
void hooked_scripterr(const std::string& text, ErrorLevel level) { scripterr(text, static_cast<std::int32_t>(level)); }

}  // namespace

void install_script_hooks() {
  // Starting from the present table keeps the fields not assigned here.
  MessageHooks h = message_hooks();
  h.inside_interpreter = hooked_inside_interpreter;
  h.interpreter_context_name = interpreter_context_name;
  h.scripterr = hooked_scripterr;
  set_message_hooks(h);
  install_handle_hooks();
  install_slice_insert_codes();
  install_script_dialogs();
  install_wait_rows();
  install_paused_debugger();
  install_script_profiling();
  install_script_log();
}

void reset_script_state() {
  // Instances hold records of the cache: they go first.
  reset_script_run_state();
  reset_script_commands();
  reset_script_cache();
  reset_scriptdata_files();
  reset_command_names();
  reset_scripterr_state();
  reset_handles_state();
  reset_plotstrings();
  reset_insert_code_hooks();
  reset_script_dialogs_state();
  reset_wait_rows();
  reset_debugger_state();
  reset_script_profiling();
  reset_script_log();
  reset_script_engine_hooks();
  install_interpreter_hooks();
}
