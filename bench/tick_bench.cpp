// Tick lateness on the real clock: 1,000 ticks of 16 ms through
// schedule_tick and DOWAIT, with no backend. Lateness is the time DOWAIT
// returned minus the tick's deadline (negative when it returned within the
// half millisecond it may be early). Prints
// "tick lateness p50 <x> ms p99 <y> ms".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "graphics/pages/timing.h"

namespace {

constexpr int kTicks = 1000;
std::vector<double> g_lateness_ms;

void BM_tick_lateness(benchmark::State& state) {
  for (auto _ : state) {
    g_lateness_ms.clear();
    reset_timing();
    schedule_tick(16, 0);
    DOWAIT();
    for (int i = 0; i < kTicks; i++) {
      schedule_tick(16, 0);
      double deadline = next_tick_time();
      DOWAIT();
      g_lateness_ms.push_back((gfx_timer() - deadline) * 1000.0);
    }
  }
}

BENCHMARK(BM_tick_lateness)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_lateness_ms.empty())
    std::printf("tick lateness p50 %.3f ms p99 %.3f ms\n", percentile(g_lateness_ms, 0.50),
                percentile(g_lateness_ms, 0.99));
  return 0;
}
