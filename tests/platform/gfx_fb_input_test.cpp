// The fb backend's promise of which joysticks are worth asking, held against
// the sampling that asks every joystick: long random runs of key events,
// focus changes, the mouse and joysticks that come, go and move must give
// the same ticks, tick for tick, with the promise as without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/input/input_sampling.h"
#include "graphics/input/keyarrays.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/timing.h"
#include "kit/message_sink.h"
#include "platform/backend_test_util.h"
#include "platform/fb/fbmem.h"
#include "platform/fb/gfx_fb.h"

namespace {

using backend_test::table;

// What one tick of the script does before the sampling.
struct TickInput {
  std::vector<FbEvent> events;
  std::vector<std::pair<std::int32_t, bool>> keys;  // scancode, held
  std::int32_t mouse_x = 0, mouse_y = 0, buttons = 0, wheel = 0;
  bool mouse_inside = true;
  std::vector<std::pair<std::int32_t, FbMemoryJoystick>> joysticks;  // changed ones
  double step = 0;          // seconds the clock moves before the tick
  double query_time[6] = {};  // what a query that reads or loses joystick n costs
};

std::vector<TickInput> random_script(std::uint32_t seed, int ticks) {
  std::mt19937 rng(seed);
  auto chance = [&rng](int percent) { return std::int32_t(rng() % 100) < percent; };
  const std::int32_t keys[] = {72, 80, 75, 77, 57, 28, 56, 1, 15, 29, 42, 54};
  const float axis_values[] = {FB_NO_AXIS, -1.0f, -0.6f, -0.2f, 0.0f, 0.3f, 0.55f, 1.0f};
  FbMemoryJoystick sticks[6];
  std::vector<TickInput> script(static_cast<std::size_t>(ticks));
  for (TickInput& t : script) {
    for (int e = 0; e < 2; e++) {
      if (!chance(30)) continue;
      const std::int32_t sc = keys[rng() % std::size(keys)];
      const bool press = chance(55);
      t.events.push_back(FbEvent{press ? FB_EVENT_KEY_PRESS : FB_EVENT_KEY_RELEASE, sc, 0});
      t.keys.emplace_back(sc, press);
    }
    if (chance(4)) t.events.push_back(FbEvent{chance(50) ? FB_EVENT_WINDOW_LOST_FOCUS : FB_EVENT_WINDOW_GOT_FOCUS, 0, 0});
    t.mouse_x = std::int32_t(rng() % 640);
    t.mouse_y = std::int32_t(rng() % 400);
    t.buttons = chance(20) ? std::int32_t(rng() % 8) : 0;
    t.wheel = chance(5) ? std::int32_t(rng() % 5) - 2 : 0;
    t.mouse_inside = !chance(5);
    for (int n = 0; n < 6; n++) {
      FbMemoryJoystick& s = sticks[n];
      bool changed = false;
      if (chance(3)) s.present = !s.present, changed = true;
      if (s.present && chance(25)) {
        s.buttons = chance(50) ? 0 : std::int32_t(rng() % 1024);
        for (float& a : s.axes)
          if (chance(30)) a = axis_values[rng() % std::size(axis_values)];
        changed = true;
      }
      if (changed) t.joysticks.emplace_back(n, s);
      t.query_time[n] = chance(3) ? 0.012 : chance(10) ? 0.002 : 0.0;
    }
    t.step = double(rng() % 40) / 1000.0;
  }
  return script;
}

// The script's clock: moved by the script and by the joystick queries alone.
double g_now = 0;
const TickInput* g_tick = nullptr;
std::int32_t (*g_fb_query)(std::int32_t, JoystickReading*) = nullptr;
std::int32_t g_queries = 0;

// A query that found or lost a joystick costs the script's time for it; one
// with nothing to find costs nothing, as the promise assumes.
std::int32_t timed_query(std::int32_t n, JoystickReading* reading) {
  g_queries++;
  const std::int32_t answer = g_fb_query(n, reading);
  if (answer != 1 && answer != 3 && n >= 0 && n < 6) g_now += g_tick->query_time[n];
  return answer;
}

std::string snapshot_of(const KEYARRAY& k) {
  std::ostringstream out;
  for (std::int32_t v : k.keybits) out << v << ',';
  out << '|';
  for (std::int32_t v : k.down_ms) out << v << ',';
  out << '|' << k.arrow_down_ms << '|';
  for (std::int32_t v : k.control_bits.bits) out << v << ',';
  return out.str();
}

// Everything a tick leaves that the rest of the program can read.
std::string snapshot() {
  const InputState& in = real_input();
  std::ostringstream out;
  out << in.elapsed_ms << " kb " << snapshot_of(in.keyboard) << " alt " << in.keyboard.alt_pending << " text "
      << in.keyboard.text << " controls ";
  for (std::int32_t v : in.controls.bits) out << v << ',';
  for (const JOYSTICKSTATE& j : in.joysticks) {
    const JoystickReading& r = j.reading;
    out << "\njoy " << snapshot_of(j) << " reading " << r.structsize << ' ' << r.buttons_down << ' '
        << r.buttons_new;
    for (std::int32_t a : r.axes) out << ' ' << a;
    for (std::int32_t h : r.hats) out << ' ' << h;
    if (r.info) out << " id " << r.info->instance_id << " axes " << r.info->num_axes << " hats " << r.info->num_hats;
  }
  const MouseState& m = get_mouse_state();
  out << "\nmouse " << m.position.x << ' ' << m.position.y << ' ' << m.moved << ' ' << m.move_distance << ' '
      << m.active << ' ' << m.new_clicks << ' ' << m.held << ' ' << m.released << ' ' << m.wheel << ' '
      << m.wheel_steps << ' ' << m.drag_button << ' ' << m.drag_distance << ' ' << m.left_held_ticks;
  return out.str();
}

enum class Promise { None, Backend, Nothing };

struct SampledRun {
  std::vector<std::string> ticks;
  std::vector<std::string> log;
  std::int32_t queries = 0;
};

SampledRun run_script(const std::vector<TickInput>& script, Promise promise) {
  backend_test::reset_through_platform();
  fb_set_library(&fb_memory_library());
  BackendProcs procs = default_backend_procs();
  gfx_fb_setprocptrs(procs);
  g_fb_query = procs.io_get_joystick_state;
  procs.io_get_joystick_state = timed_query;
  if (promise == Promise::None) procs.io_joysticks_present = nullptr;
  if (promise == Promise::Nothing) procs.io_joysticks_present = [] { return std::uint32_t{0}; };
  install_backend_procs(procs);
  char info[512] = {};
  EXPECT_NE(procs.gfx_init(backend_terminate_callback, "", info, 511), 0);
  note_current_backend("fb", true);
  install_input_hooks();
  g_now = 10.0;
  set_tick_clock({.now = [] { return g_now; }, .sleep_ms = [](std::int32_t) {}});
  gfx_options().log_slow = true;
  g_queries = 0;

  SampledRun run;
  testkit::MessageSinkScope sink;
  for (const TickInput& t : script) {
    g_tick = &t;
    FbMemoryState& mem = fbmem();
    for (const FbEvent& e : t.events) mem.events.push_back(e);
    for (auto [sc, held] : t.keys) mem.keys[sc] = held;
    mem.mouse_x = t.mouse_x;
    mem.mouse_y = t.mouse_y;
    mem.buttons = t.buttons;
    mem.wheel += t.wheel;
    mem.mouse_inside = t.mouse_inside;
    for (const auto& [n, stick] : t.joysticks) mem.joysticks[n] = stick;
    g_now += t.step;
    table().io_pollkeyevents();
    poll_backend_input_once();  // the polling thread's turn
    SETKEYS(false);
    run.ticks.push_back(snapshot());
  }
  for (const testkit::Message& m : sink.messages()) run.log.push_back(m.text);
  run.queries = g_queries;
  return run;
}

// The first tick at which two runs part, or -1.
int first_difference(const SampledRun& a, const SampledRun& b) {
  for (std::size_t i = 0; i < a.ticks.size() && i < b.ticks.size(); i++)
    if (a.ticks[i] != b.ticks[i]) return int(i);
  return a.ticks.size() == b.ticks.size() ? -1 : int(std::min(a.ticks.size(), b.ticks.size()));
}

class FbJoystickPromise : public ::testing::Test {
 protected:
  void TearDown() override {
    gfx_options().log_slow = false;
    backend_test::reset_through_platform();
  }
};

TEST_F(FbJoystickPromise, SamplingIsTheSameTickForTickWithAndWithoutIt) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    const std::vector<TickInput> script = random_script(seed, 3000);
    const SampledRun asked = run_script(script, Promise::None);
    const SampledRun promised = run_script(script, Promise::Backend);
    const int at = first_difference(asked, promised);
    ASSERT_EQ(at, -1) << "seed " << seed << " tick " << at << "\nasking every joystick:\n"
                      << asked.ticks[std::size_t(at)] << "\nwith the promise:\n"
                      << promised.ticks[std::size_t(at)];
    EXPECT_EQ(asked.log, promised.log) << "seed " << seed;
    // The runs see joysticks come and go, slow queries logged, and ticks
    // in which the promise spared every query.
    bool slow_logged = false;
    for (const std::string& line : asked.log) slow_logged |= line.rfind("JOYSTICKSTATE.UPDATE_KEYBITS(", 0) == 0;
    EXPECT_TRUE(slow_logged) << "seed " << seed;
    EXPECT_EQ(asked.queries, 4 * 3000);
    EXPECT_LT(promised.queries, asked.queries / 2) << "seed " << seed;
  }
}

// The check above can tell: a backend that promised too much (no joystick
// ever worth asking) parts from the one that asks.
TEST_F(FbJoystickPromise, AWrongPromiseShows) {
  const std::vector<TickInput> script = random_script(7, 500);
  EXPECT_NE(first_difference(run_script(script, Promise::None), run_script(script, Promise::Nothing)), -1);
}

TEST_F(FbJoystickPromise, WhatTheBackendPromises) {
  fb_set_library(&fb_memory_library());
  backend_test::install_backend(gfx_fb_setprocptrs);
  char info[512] = {};
  ASSERT_NE(table().gfx_init(backend_terminate_callback, "", info, 511), 0);
  EXPECT_EQ(table().io_joysticks_present(), 0u);
  fbmem().joysticks[2].present = true;
  fbmem().joysticks[15].present = true;
  EXPECT_EQ(table().io_joysticks_present(), (1u << 2) | (1u << 15));
  JoystickReading r{};
  EXPECT_EQ(table().io_get_joystick_state(2, &r), -1);
  // A joystick gone stays worth asking until a query has counted it lost.
  fbmem().joysticks[2].present = false;
  EXPECT_EQ(table().io_joysticks_present(), (1u << 2) | (1u << 15));
  EXPECT_EQ(table().io_get_joystick_state(2, &r), 2);
  EXPECT_EQ(table().io_joysticks_present(), 1u << 15);
  // Without the focus no query reads anything.
  fbmem().events.push_back(FbEvent{FB_EVENT_WINDOW_LOST_FOCUS, 0, 0});
  table().io_pollkeyevents();
  EXPECT_EQ(table().io_joysticks_present(), 0u);
}

}  // namespace
