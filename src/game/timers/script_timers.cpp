// Interim: filled in by the timers work.
#include "game/timers/script_timers.h"

namespace {
std::vector<ScriptTimer> g_timers(kDefaultTimerCount);
}  // namespace

std::vector<ScriptTimer>& script_timers() { return g_timers; }
void tick_script_timers(std::int32_t) {}
void set_number_of_timers(std::int32_t) {}
void reset_script_timers() {}
void install_script_timers_hooks() {}
void reset_script_timers_state() {}
