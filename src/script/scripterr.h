// Reporting script errors: the one routine every script fault goes
// through, and the texts its messages are built from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Levels as script errors use them: 1 diagnostic, 2 and 3 warnings, 4 and 5
// errors the game's release mode hides, 6 always shown, 7 corrupt or
// unsupported script data, 8 and above engine bugs. 0 or less is silent.
void scripterr(const std::string& message, std::int32_t level);

// The current fibre's scripts, outermost first, joined by " -> ";
// "(No scripts running)" when none runs. With trim, a text above 150
// characters keeps " ..." and its last 150.
std::string call_chain_text(bool trim);
// The executing command's name + ": " inside the interpreter, else "".
std::string interpreter_context_name();
// The executing command's name, or "(no command)".
std::string current_command_name();
std::uint32_t hash_string(const std::string& text);

// Errors at or below this level vanish without a trace.
std::int32_t& script_error_suppress_level();
// Position keys and message hashes of errors the player hid.
std::vector<std::int32_t>& hidden_script_errors();
// Error dialogs open at the moment.
std::int32_t& script_error_depth();
bool& autotest_mode();
// The key of the current script's position, 0 when none runs.
std::int32_t script_position_key();

void reset_scripterr_state();
