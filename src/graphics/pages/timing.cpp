/*
 * Paces loops with two deadlines kept in g_tick: schedule_tick sets them, and DOWAIT sleeps until
 * the tick deadline and reports whether the flag deadline has passed. Each DOWAIT needs a
 * schedule_tick before it, or it finds the old deadline and returns at once. Speed control and the
 * speed factor are read in schedule_tick, so a change acts from the next tick. Time and sleep go
 * through the replaceable g_clock, except in coarse_timer.
 */
#include "graphics/pages/timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <time.h>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/gfxlib.h"

namespace {

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
void real_sleep(std::int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct TickState {
  double next_tick = 0.0;
  double flag = 0.0;
  double rate = 60.0;
  bool speed_control = true;
  double speed_factor = 1.0;
  std::int32_t flash_counter = 0;
  std::int32_t flash_toggle = 0;
};

TickState g_tick;
constexpr TickClock kDefaultClock{.now = steady_seconds, .sleep_ms = real_sleep};
TickClock g_clock = kDefaultClock;

// The upper bound wins when the bounds cross.
double clamp_deadline(double value, double lower, double upper) {
  if (value > upper) return upper;
  return std::max(value, lower);
}

}  // namespace

void schedule_tick(double ms, double flag_ms) {
  double period = g_tick.speed_control ? ms : 0.001;
  period /= g_tick.speed_factor;
  g_tick.rate = 1000.0 / period;
  double now = gfx_timer();
  double p = period / 1000.0;
  // Advancing from the old deadline evens out jitter, while the bounds stop a late loop from
  // rushing to catch up: a 55 ms tick ends 27.5 to 82.5 ms from now.
  g_tick.next_tick = clamp_deadline(g_tick.next_tick + p, now + 0.5 * p, now + 1.5 * p);
  double fp = (flag_ms > 0 ? flag_ms : period) / 1000.0;
  // Moved only once it has passed. For flag periods under 11 ms the upper bound is below 16.5 ms
  // and wins.
  if (g_tick.flag < now) g_tick.flag = clamp_deadline(g_tick.flag + fp, now + 0.0165, now + 1.5 * fp);
}

bool DOWAIT() {
  g_tick.flash_counter++;
  g_tick.flash_toggle ^= 1;
  double start = gfx_timer();
  double now = start;
  // Half a millisecond early counts as arrived.
  while (!(now > g_tick.next_tick - 0.0005)) {
    backend_waitprocessing();
    now = gfx_timer();
    // Short sleeps let backend_waitprocessing run at least every few milliseconds during a long
    // wait.
    std::int32_t ms = std::clamp(round_to_int((g_tick.next_tick - now) * 1000.0), 1, 5);
    gfx_sleep_ms(ms);
    now = gfx_timer();
  }
  if (log_slow_calls()) {
    // Lateness from before the call isn't counted.
    double due = std::max(start, g_tick.next_tick);
    if (now > due + 0.1)
      debug_at_errlvl(ErrorLevel::LogOnly, "DOWAIT() took " + std::to_string(round_to_int((now - due) * 1000.0)) + "ms");
  }
  return now >= g_tick.flag;
}

double tick_rate() { return g_tick.rate; }
double next_tick_time() { return g_tick.next_tick; }
double flag_time() { return g_tick.flag; }
bool speed_control() { return g_tick.speed_control; }
void set_speed_control(bool on) { g_tick.speed_control = on; }
double speed_factor() { return g_tick.speed_factor; }
void set_speed_factor(double factor) { g_tick.speed_factor = factor; }
std::int32_t ui_flash_counter() { return g_tick.flash_counter; }
std::int32_t ui_flash_toggle() { return g_tick.flash_toggle; }

void set_tick_clock(const TickClock& clock) {
  TickClock c = clock;
  hooks::fill_defaults(c, kDefaultClock, &TickClock::now, &TickClock::sleep_ms);
  g_clock = c;
}
double gfx_timer() { return g_clock.now(); }
double coarse_timer() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
void gfx_sleep_ms(std::int32_t ms) { g_clock.sleep_ms(ms); }

void reset_timing() {
  g_tick = TickState{};
  g_clock = kDefaultClock;
}
