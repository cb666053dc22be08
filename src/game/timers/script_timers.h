// The scripts' countdown timers: 16 at the start, resized by a script;
// each counts down every so many ticks, may show its time in a script
// string, and when it runs out queues a script or ends the game.
#pragma once

#include <cstdint>
#include <vector>

constexpr std::int32_t kDefaultTimerCount = 16;
constexpr std::int32_t kMaxTimerCount = 100000;

// Bits of ScriptTimer::flags.
constexpr std::int32_t kTimerEndsBattle = 1;
constexpr std::int32_t kTimerRunsInBattle = 2;
constexpr std::int32_t kTimerRunsInMenus = 4;

// trigger: a script id, -2 ends the game, other values nothing.
constexpr std::int32_t kTimerGameOver = -2;

struct ScriptTimer {
  std::int32_t count = 0;
  std::int32_t speed = 0;  // above 0 running; a timer that ran out holds ~speed
  std::int32_t ticks = 0;
  std::int32_t trigger = 0;
  std::vector<std::int32_t> args;
  std::int32_t flags = 0;
  std::int32_t string = 0;  // 1-based script string, 0 none
  std::int32_t finished_tick = 0;
};

std::vector<ScriptTimer>& script_timers();
// 0 every running timer, 1 those for battles, 2 those for menus; nothing
// while general word 44's timer bit is on. A game-over timer that runs out
// fades the screen, asks the game to quit and leaves the later timers.
void tick_script_timers(std::int32_t mode);
// The timer's script string (when it has one) shows its count as " %m: %S".
void show_timer_time(const ScriptTimer& timer);
// Whether a timer that ends battles ran out in a mode-1 pass since the
// last question: the battle loop asks after each of its passes.
bool battle_ending_timer_ran_out();
// The table resized to n (0..kMaxTimerCount), new timers zeroed.
void set_number_of_timers(std::int32_t n);
// 16 stopped timers.
void reset_script_timers();

// Fills GameLoopHooks::tick_script_timers and the debugger's timer view.
void install_script_timers_hooks();
void reset_script_timers_state();
