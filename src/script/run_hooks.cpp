/*
 * Keeps one table of callbacks in which every empty slot has been replaced by a default, so that
 * callers can call a slot without testing it for null. Setting a table replaces the old one as a
 * whole; to change one slot, read the table, alter the copy and set it.
 */
#include "script/run_hooks.h"

#include "core/hook_tables.h"
#include "graphics/pages/timing.h"

namespace {

bool no() { return false; }
void no_break(std::int32_t) {}
bool nobody_walking(std::int32_t) { return false; }
std::int32_t npc_gone(std::int32_t) { return -1; }
std::int32_t zero() { return 0; }
std::int32_t end_with_zero(std::int32_t, std::int32_t) { return 0; }
std::tm system_local_time() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

// Values follow the order of the struct's members. Several slots share a signature, so a swapped
// pair would still compile.
constexpr ScriptRunHooks kDefaultHooks{
    no, 1, no_break, no, no, nobody_walking, no, no, npc_gone, zero, no, zero, end_with_zero, end_with_zero,
    no,  zero,    system_local_time, gfx_timer};

ScriptRunHooks g_hooks = kDefaultHooks;
bool g_breakpoints = false;

}  // namespace

void set_script_run_hooks(const ScriptRunHooks& hooks) {
  ScriptRunHooks h = hooks;
  // A table read, changed in another slot and set again carries the default.
  g_breakpoints = h.check_script_breakpoint != nullptr && h.check_script_breakpoint != no_break;
  // interrupt_every is a number, not a pointer, so it is not listed and keeps the caller's value.
  hooks::fill_defaults(h, kDefaultHooks, &ScriptRunHooks::script_interrupt, &ScriptRunHooks::check_script_breakpoint,
                       &ScriptRunHooks::profiling_on, &ScriptRunHooks::script_log_on, &ScriptRunHooks::hero_walking,
                       &ScriptRunHooks::any_npc_walking, &ScriptRunHooks::any_npc_pathing,
                       &ScriptRunHooks::npc_walking, &ScriptRunHooks::current_map, &ScriptRunHooks::textbox_showing,
                       &ScriptRunHooks::last_battle_result, &ScriptRunHooks::key_wait, &ScriptRunHooks::slice_wait,
                       &ScriptRunHooks::any_key_down, &ScriptRunHooks::map_onkey_script, &ScriptRunHooks::local_time,
                       &ScriptRunHooks::timer_seconds);
  g_hooks = h;
}

// Refers to the live table, so a reference held across a set sees the new hooks.
const ScriptRunHooks& script_run_hooks() { return g_hooks; }
bool script_breakpoint_hook_set() { return g_breakpoints; }

void reset_script_run_hooks() {
  g_hooks = kDefaultHooks;
  g_breakpoints = false;
}
