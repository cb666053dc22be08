// Script profiling: per cached script, the time it ran by itself and with
// everything it called, its starts and the interpreter's switches to it,
// and the report in the debug log. The interpreter calls the four timing
// routines only while profiling is on.
#pragma once

#include <cstdint>

struct ScriptData;

bool& script_profiling_on();

// The current fibre starts or stops running (entering or leaving the walk,
// a fibre suspended or resumed, a dialog opened or closed).
void profile_enter();
void profile_leave();
// After the callee became the top instance.
void profile_call();
// Before the finished top instance is popped.
void profile_return();
// A script started as a new instance.
void profile_started(ScriptData& script);
// Whether timing runs (between profile_enter and profile_leave).
bool profile_timing_active();
// The run time in seconds of the last watched instance that finished.
double last_watched_run_time();

void print_script_profiling();

// Fills the interpreter's and the cache's profiling slots.
void install_script_profiling();
void reset_script_profiling();
