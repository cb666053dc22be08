// One tick of input sampling on the fb backend over the in-memory
// framebuffer library: SETKEYS (joysticks, keyboard, typed text, controls,
// hotkeys, mouse) against the bare io_keybits + io_mousebits it wraps.
// Prints "ratio setkeys <ours/peer>" and "allocations per tick <n>".
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/backend_calls.h"
#include "platform/fb/fbmem.h"
#include "platform/fb/gfx_fb.h"
#include "ratio_reporter.h"

namespace {

std::atomic<long> g_allocations{0};

void start_fb() {
  static bool started = false;
  if (started) return;
  started = true;
  fb_set_library(&fb_memory_library());
  BackendProcs procs = default_backend_procs();
  gfx_fb_setprocptrs(procs);
  install_backend_procs(procs);
  char info[512] = {};
  procs.gfx_init(backend_terminate_callback, "", info, 511);
  note_current_backend("fb", true);
  install_input_hooks();
  // A few keys and the pointer in use, as in play.
  fbmem().keys[72] = true;
  fbmem().keys[57] = true;
  fbmem().mouse_x = 100;
}

void ours_setkeys(benchmark::State& state) {
  start_fb();
  SETKEYS(false);
  for (auto _ : state) {
    SETKEYS(false);
    benchmark::DoNotOptimize(keyval(-6));
  }
}

void peer_setkeys(benchmark::State& state) {
  start_fb();
  BackendProcs procs = installed_backend_procs();
  std::int32_t keys[KEYBITS_SIZE];
  std::int32_t x, y, wheel, buttons, clicks;
  for (auto _ : state) {
    procs.io_keybits(keys);
    procs.io_mousebits(&x, &y, &wheel, &buttons, &clicks);
    benchmark::DoNotOptimize(keys[57]);
  }
}

BENCHMARK(ours_setkeys);
BENCHMARK(peer_setkeys);

}  // namespace

// Counts every allocation. GCC takes the replaced new for the standard one
// and warns that free does not match it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations++;
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  int status = run_ratio_benchmarks(argc, argv);
  start_fb();
  SETKEYS(false);
  constexpr int kTicks = 1000;
  long before = g_allocations;
  for (int i = 0; i < kTicks; i++) SETKEYS(false);
  std::printf("allocations per tick %g\n", double(g_allocations - before) / kTicks);
  return status;
}
