// The hook the process runs just before it exits, and the fault message a
// fault leaves for it. Whoever installs a hook keeps the one it replaced and
// chains to it, so several layers can share the one slot.
#pragma once

#include <string>

using ExitHook = void (*)();

// Installs hook (nullptr for none) and returns the one it replaced. The
// first call registers the runner with the C library's exit handling.
ExitHook set_exit_hook(ExitHook hook);
ExitHook exit_hook();
// Runs the installed hook, if any.
void run_exit_hook();

// A fault message waiting for the exit hook; empty when none.
void set_pending_fault(const std::string& text);
bool fault_pending();
// Returns the message and clears the pending state.
std::string take_pending_fault();

// The name of runtime fault kind n (0 to 17), "" outside; the handlers of
// this floor and the fault messages above it share the table.
const char* runtime_fault_kind_name(int kind);

// No hook, nothing pending.
void reset_exit_hook();
