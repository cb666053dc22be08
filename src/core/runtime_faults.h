// Faults the platform detects (a bad array index, a null pointer, a
// floating-point fault, a termination request, ...) end the program as
// fatal engine bugs, through a hook placed first in the platform's exit
// hook chain.
#pragma once

#include <string>

// The fault message, at most 1,023 characters:
// "Aborting due to runtime error N (kind)[ at line L][ of|in M[::R]()]".
// Kinds 0 to 17 are named; module and routine may be empty.
std::string runtime_fault_text(int kind, int line, const std::string& module, const std::string& routine);
// The kind names are runtime_fault_kind_name's (os/exit_hook.h).

// Puts runtime_fault_hook in front of the exit hook, keeping the previous
// one to chain to; again while in place it changes nothing. Always true.
bool install_runtime_fault_hook();
// Gives the slot back to the hook it replaced, when installed.
void remove_runtime_fault_hook();
// Hands the slot back to the previous hook; shows a pending fault message as
// a fatal bug, else runs the previous hook.
void runtime_fault_hook();
// Every platform fault is a fatal bug.
void report_runtime_fault(const std::string& text);

// Not installed, nothing saved (for tests).
void reset_runtime_faults();
