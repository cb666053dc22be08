/*
 * Stores the callbacks through which the script engine's loading and reporting side reaches the
 * interpreter, profiler and dialogs. Empty slots are filled from a default set before storing, so
 * callers can use each one without a null test.
 */
#include "script/engine_hooks.h"

#include "core/hook_tables.h"

namespace {

bool no_interpreter() { return false; }
std::int32_t no_script() { return -1; }
ScriptFrameView empty_frame(std::int32_t) { return ScriptFrameView{}; }
std::int32_t no_command() { return -1; }
void nothing() {}
bool off() { return false; }
void no_dialog(const std::string&, std::int32_t) {}
std::int32_t first_choice(const std::string&, const std::string&, const std::string&) { return 0; }

// The order must follow the members of ScriptEngineHooks; several share a signature, so a swap
// could compile unnoticed.
constexpr ScriptEngineHooks kDefaultHooks{no_interpreter, no_script, empty_frame, no_command, nothing,
                                          off,            nothing,   no_dialog,   first_choice};

ScriptEngineHooks g_hooks = kDefaultHooks;

}  // namespace

void set_script_engine_hooks(const ScriptEngineHooks& hooks) {
  // Starts from the new set alone: a slot left null gets its default, not the callback installed
  // before.
  ScriptEngineHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &ScriptEngineHooks::inside_interpreter, &ScriptEngineHooks::nowscript,
                       &ScriptEngineHooks::script_frame, &ScriptEngineHooks::current_command_id,
                       &ScriptEngineHooks::kill_all_scripts, &ScriptEngineHooks::profiling_on,
                       &ScriptEngineHooks::print_script_profiling, &ScriptEngineHooks::script_error_dialog,
                       &ScriptEngineHooks::two_choice_prompt);
  g_hooks = h;
}

const ScriptEngineHooks& script_engine_hooks() { return g_hooks; }

void reset_script_engine_hooks() { g_hooks = kDefaultHooks; }
