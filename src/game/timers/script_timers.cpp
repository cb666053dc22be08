/*
 * Counts down the script timers and acts when one runs out. The caller's tick passes a mode to
 * tick_script_timers, which lowers each running timer's count, keeps its text current and, at the
 * end, stops the timer and queues its script or ends the game. The table is shared with the
 * debugger, which reads it through the hooks installed here. A battle learns of a timer meant to
 * end it by polling battle_ending_timer_ran_out.
 */
#include "game/timers/script_timers.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/hook_tables.h"
#include "core/strings.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/play_queues.h"
#include "game/suspend_bits.h"
#include "script/debugger.h"
#include "script/fibres.h"
#include "script/plotstrings.h"
#include "script/scriptlog.h"

namespace {

std::vector<ScriptTimer> g_timers(kDefaultTimerCount);
bool g_battle_ending_ran_out = false;

constexpr std::int32_t kGameOverFadeColour = 45;

// Battle and menu ticks need the timer's flag; in any other mode, such as the map's 0, it runs
// regardless.
bool runs_in_mode(const ScriptTimer& t, std::int32_t mode) {
  if (mode == 1) return (t.flags & kTimerRunsInBattle) != 0;
  if (mode == 2) return (t.flags & kTimerRunsInMenus) != 0;
  return true;
}

void queue_trigger(const ScriptTimer& t, std::size_t index) {
  // A timer without arguments passes its own index, so one script can serve several timers. With
  // arguments 7 and 9 the script gets just those two and no index. The arguments must follow their
  // trigger directly, as they name no script.
  if (t.args.empty()) {
    trigger_script(t.trigger, 1, false, "timer", "", 0);
    TRIGGER_SCRIPT_ARG(0, static_cast<std::int32_t>(index), "id");
    return;
  }
  const auto n = static_cast<std::int32_t>(t.args.size());
  trigger_script(t.trigger, n, false, "timer", "", 0);
  for (std::int32_t i = 0; i < n; ++i) TRIGGER_SCRIPT_ARG(i, t.args[static_cast<std::size_t>(i)], "arg");
}

std::int32_t timer_count() { return static_cast<std::int32_t>(g_timers.size()); }

DebuggerTimer debugger_timer(std::int32_t index) {
  if (index < 0 || index >= timer_count()) return DebuggerTimer{};
  const ScriptTimer& t = g_timers[static_cast<std::size_t>(index)];
  // The last field is true only during the script tick in which the timer ran out.
  return DebuggerTimer{t.count, t.speed, t.flags, t.string, t.trigger, t.finished_tick == script_tick()};
}

}  // namespace

std::vector<ScriptTimer>& script_timers() { return g_timers; }

void show_timer_time(const ScriptTimer& timer) {
  // The string number is stored plus 1, so 3 writes plotstring 2 and 0 means the time is not
  // shown.
  if (timer.string > 0) plotstring(timer.string - 1).text = format_duration(timer.count, " %m: %S");
}

void tick_script_timers(std::int32_t mode) {
  if (world_suspended(kSuspendTimers)) return;
  // The table as it is now: a script may have resized it since the start.
  for (std::size_t i = 0; i < g_timers.size(); ++i) {
    ScriptTimer& t = g_timers[i];
    if (t.speed <= 0 || !runs_in_mode(t, mode)) continue;
    // An empty string is filled at once, so the time appears without waiting for the first count.
    if (t.string > 0 && plotstring(t.string - 1).text.empty()) show_timer_time(t);
    if (++t.ticks < t.speed) continue;
    t.ticks = 0;
    t.count -= 1;
    // Count 0 is still shown for a full period, and the timer ends on the step to -1. With count 3
    // and speed 18 that takes four periods, 72 ticks.
    if (t.count >= 0) {
      show_timer_time(t);
      continue;
    }
    // The complement stops the timer but keeps its speed: 18 becomes -19, which the test above
    // skips, and a second complement gives 18 back.
    t.speed = ~t.speed;
    t.finished_tick = script_tick();
    if (mode == 1 && (t.flags & kTimerEndsBattle)) g_battle_ending_ran_out = true;
    // Ends the game without queuing a script, and the timers after this one are not counted in
    // this tick.
    if (t.trigger == kTimerGameOver) {
      fade_to_ui_colour(kGameOverFadeColour);
      play_state().quit_flag = true;
      return;
    }
    if (t.trigger > 0) queue_trigger(t, i);
  }
}

bool battle_ending_timer_ran_out() {
  const bool ran_out = g_battle_ending_ran_out;
  // Reading clears the flag, so one timer's end is reported once.
  g_battle_ending_ran_out = false;
  return ran_out;
}

void set_number_of_timers(std::int32_t n) {
  // Shrinking drops timers from the end of the table along with their state; growing adds fresh
  // ones and leaves the rest running.
  g_timers.resize(static_cast<std::size_t>(std::clamp(n, 0, kMaxTimerCount)));
}

void reset_script_timers() {
  g_timers.assign(static_cast<std::size_t>(kDefaultTimerCount), ScriptTimer{});
  g_battle_ending_ran_out = false;
}

void install_script_timers_hooks() {
  GameLoopHooks h = game_loop_hooks();
  hooks::fill_if_default(h, default_game_loop_hooks(), &GameLoopHooks::tick_script_timers, tick_script_timers);
  set_game_loop_hooks(h);
  DebuggerHooks debugger = debugger_hooks();
  debugger.timer_count = timer_count;
  debugger.timer = debugger_timer;
  set_debugger_hooks(debugger);
}

void reset_script_timers_state() {
  reset_script_timers();
  DebuggerHooks debugger = debugger_hooks();
  // Only this module's own functions are taken out, so another's stay in place.
  if (debugger.timer_count == &timer_count) debugger.timer_count = nullptr;
  if (debugger.timer == &debugger_timer) debugger.timer = nullptr;
  set_debugger_hooks(debugger);
}
