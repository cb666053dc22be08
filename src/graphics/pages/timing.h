// Tick timing: every loop of the program sets the deadline of its tick with
// schedule_tick at the top and waits for it with DOWAIT at the bottom. A
// second, slower deadline (the flag time) lets a loop do something every N
// milliseconds whatever its tick length. Times are seconds of the graphics
// library's clock, held as doubles; durations passed in are milliseconds.
#pragma once

#include <cstdint>

// Sets the next tick time and, when it has been reached, the flag time.
// flag_ms <= 0 uses the tick period itself as the flag period.
void schedule_tick(double ms, double flag_ms);
// Waits for the next tick time; true when the flag time has been reached.
bool DOWAIT();

// Ticks per second of the current schedule.
double tick_rate();
double next_tick_time();
double flag_time();
// On by default; off with "runfast", forced on by wait_for_any_key.
bool speed_control();
void set_speed_control(bool on);
// 1.0 by default; the global hotkeys recompute it every input sample.
double speed_factor();
void set_speed_factor(double factor);
// One more at every DOWAIT.
std::int32_t ui_flash_counter();
// 0 or 1, flipped by every DOWAIT.
std::int32_t ui_flash_toggle();

// The library's clock and sleep. Tests replace them; a null entry restores
// the default (the monotonic clock, a real sleep).
struct TickClock {
  double (*now)() = nullptr;  // seconds
  void (*sleep_ms)(std::int32_t ms) = nullptr;
};
void set_tick_clock(const TickClock& clock);
// Seconds of the graphics library's clock.
double gfx_timer();
// Seconds of the system's monotonic clock at its coarse grain (a few
// milliseconds), for checks seconds apart that run too often to pay for a
// precise reading. Not the library's clock: tests don't replace it.
double coarse_timer();
void gfx_sleep_ms(std::int32_t ms);

// Deadlines at 0, speed control on, factor 1, counters 0, default clock.
void reset_timing();
