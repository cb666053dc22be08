// Benchmarks come in pairs, ours_<case> and peer_<case>; after the run this
// reporter prints "ratio <case> <ours/peer>" for every pair, which is what
// `make bench` collects.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, ours] : times_) {
      if (name.rfind("ours_", 0) != 0) continue;
      auto peer = times_.find("peer_" + name.substr(5));
      if (peer != times_.end() && peer->second > 0)
        std::printf("ratio %s %.2f\n", name.substr(5).c_str(), ours / peer->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

// The main of a pair-wise benchmark program.
inline int run_ratio_benchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
