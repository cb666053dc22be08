// The script engine's state as a whole.
#pragma once

// Fills the message hooks the script engine answers (inside_interpreter,
// interpreter_context_name, scripterr). The program's start-up calls it once.
void install_script_hooks();

// Everything of the script library back to its start: cache, names, error
// state, hooks.
void reset_script_state();
