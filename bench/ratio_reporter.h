// Benchmarks come in pairs, ours_<case> and peer_<case> (a case may have more
// peers, peer_<case>/<label>). Every pair is timed in several rounds, ours
// then its peers, again and again, so that a load on the shared machine
// falls on both sides alike; then for every pair this prints
//   ratio <case> <median ours / median peer>  ours <median> [<min>-<max>]  peer <median> [<min>-<max>]  <n> rounds
// which is what `make bench` collects. The very first run of each benchmark
// in the process (a single pass, or the passes it asks for) is timed apart
// from the rounds; where a peer is another process it is printed beside the
// warm figures, with which kind each side is.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "peer_tool.h"

namespace benchmark {
// The library reads its minimum time per benchmark from here; the cold pass
// sets it to zero for a moment so that every benchmark stops after one pass.
extern double FLAGS_benchmark_min_time;
}  // namespace benchmark

namespace ratio_detail {

using Run = benchmark::BenchmarkReporter::Run;

struct Side {
  std::vector<double> seconds;  // per iteration, one entry per round
  double cold = -1;
  double run_seconds = 0;  // the whole of its last run
  long processes = 0;
  std::vector<Run> first;  // its first run with the rounds' settings, for the console
  bool fixed = false;      // its iterations are set, so its first run is a round
};

// Collects the seconds per iteration of every run it is shown.
class Collector {
 public:
  void add(const std::vector<Run>& runs, bool cold) {
    const long peers = peer_processes_started(), own = own_processes_started();
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.benchmark_name();
      if (sides_.find(name) == sides_.end()) order_.push_back(name);
      Side& side = sides_[name];
      side.processes += (name.rfind("peer_", 0) == 0 ? peers - seen_peers_ : own - seen_own_);
      side.fixed = name.find("/iterations:") != std::string::npos;
      if (side.first.empty() && (!cold || side.fixed)) side.first = runs;
      if (r.error_occurred || r.iterations <= 0) continue;
      const double s = r.real_accumulated_time / double(r.iterations);
      if (cold && side.cold < 0) side.cold = s;
      if (!cold || side.fixed) side.seconds.push_back(s);
      side.run_seconds = r.real_accumulated_time;
    }
    seen_peers_ = peers;
    seen_own_ = own;
  }
  const std::vector<std::string>& order() const { return order_; }
  Side& side(const std::string& name) { return sides_[name]; }

 private:
  std::vector<std::string> order_;
  std::map<std::string, Side> sides_;
  long seen_peers_ = 0, seen_own_ = 0;
};

// Hands every run to the collector; on the console it shows the first run of
// each benchmark only, under one heading for the whole program.
class RoundReporter : public benchmark::ConsoleReporter {
 public:
  // In colour on a terminal only, so that in a log every line the program
  // prints begins its line.
  RoundReporter(Collector& c, bool cold)
      : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular), collector_(c), cold_(cold) {}
  bool ReportContext(const Context& context) override {
    if (cold_) context_.emplace(context);
    return true;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    collector_.add(runs, cold_);
    if (!cold_) show(runs);
  }
  void show_heading(const Context& context) { ConsoleReporter::ReportContext(context); }
  void show(const std::vector<Run>& runs) {
    if (runs.empty() || !shown_.insert(runs[0].benchmark_name()).second) return;
    ConsoleReporter::ReportRuns(runs);
  }
  const Context& context() const { return *context_; }

 private:
  Collector& collector_;
  bool cold_;
  std::optional<Context> context_;  // the whole program's, kept from the cold pass
  std::set<std::string> shown_;
};

// A filter matching this one name only.
inline std::string exact_filter(const std::string& name) {
  std::string out = "^";
  for (char c : name) {
    if (std::strchr(".[]()*+?^$|\\{}", c)) out += '\\';
    out += c;
  }
  return out + "$";
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline std::string duration(double seconds) {
  const char* unit = "s";
  double v = seconds;
  if (seconds < 1e-6) {
    v = seconds * 1e9;
    unit = "ns";
  } else if (seconds < 1e-3) {
    v = seconds * 1e6;
    unit = "us";
  } else if (seconds < 1) {
    v = seconds * 1e3;
    unit = "ms";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.3g %s", v, unit);
  return text;
}

inline std::string summary(const Side& s) {
  const auto [lo, hi] = std::minmax_element(s.seconds.begin(), s.seconds.end());
  return duration(median(s.seconds)) + " [" + duration(*lo) + "-" + duration(*hi) + "]";
}

// The names of the peers of ours_<case>: peer_<case> and peer_<case>/<label>.
inline std::vector<std::string> peers_of(const std::string& ours, const std::vector<std::string>& names) {
  const std::string peer = "peer_" + ours.substr(5);
  std::vector<std::string> out;
  for (const std::string& n : names)
    if (n == peer || n.rfind(peer + "/", 0) == 0) out.push_back(n);
  return out;
}

inline std::string ratio_line(const std::string& peer_name, const Side& ours, const Side& peer) {
  if (ours.seconds.empty() || peer.seconds.empty() || median(peer.seconds) <= 0) return "";
  char value[32];
  // A share of a budget may be far below 0.01: three figures of it.
  const double ratio = median(ours.seconds) / median(peer.seconds);
  std::snprintf(value, sizeof value, ratio < 0.1 ? "%.3g" : "%.2f", ratio);
  std::string line = "ratio " + peer_name.substr(5) + " " + value + "  ours " + summary(ours) + "  peer " +
                     summary(peer) + "  " + std::to_string(std::min(ours.seconds.size(), peer.seconds.size())) +
                     " rounds";
  if (peer.processes > 0) {
    if (ours.cold >= 0 && peer.cold >= 0)
      line += "  first run ours " + duration(ours.cold) + " peer " + duration(peer.cold);
    line += ours.processes > 0 ? "  (both sides whole processes)" : "  (peer a whole process, ours in-process)";
  }
  return line;
}

// Runs one benchmark for a round, unless its first run was that round.
inline void run_round(const std::string& name, int round, Collector& collector, RoundReporter& reporter) {
  Side& side = collector.side(name);
  if (side.fixed && round == 0) {
    reporter.show(side.first);
    return;
  }
  benchmark::RunSpecifiedBenchmarks(&reporter, exact_filter(name));
}

}  // namespace ratio_detail

// The main of a pair-wise benchmark program. MVL_BENCH_ROUNDS sets the
// number of rounds (5); a pair whose round takes long gets fewer, so that its
// rounds after the first stay within MVL_BENCH_PAIR_SECONDS (6).
inline int run_ratio_benchmarks(int argc, char** argv) {
  using namespace ratio_detail;
  benchmark::Initialize(&argc, argv);
  int rounds = 5;
  if (const char* env = std::getenv("MVL_BENCH_ROUNDS")) rounds = std::max(1, std::atoi(env));
  double pair_seconds = 6;
  if (const char* env = std::getenv("MVL_BENCH_PAIR_SECONDS")) pair_seconds = std::atof(env);
  Collector collector;

  const double min_time = benchmark::FLAGS_benchmark_min_time;
  benchmark::FLAGS_benchmark_min_time = 0;
  RoundReporter cold(collector, true);
  benchmark::RunSpecifiedBenchmarks(&cold);
  benchmark::FLAGS_benchmark_min_time = min_time;
  if (collector.order().empty()) {  // a filter that matches nothing
    benchmark::Shutdown();
    return 0;
  }

  RoundReporter console(collector, false);
  console.show_heading(cold.context());
  const std::vector<std::string> names = collector.order();
  std::set<std::string> done;
  std::vector<std::string> lines;
  for (const std::string& name : names) {
    if (done.count(name)) continue;
    std::vector<std::string> peers;
    if (name.rfind("ours_", 0) == 0) peers = peers_of(name, names);
    std::vector<std::string> pair{name};
    pair.insert(pair.end(), peers.begin(), peers.end());
    int pair_rounds = peers.empty() ? 1 : rounds;
    for (int round = 0; round < pair_rounds; round++) {
      for (const std::string& side : pair) run_round(side, round, collector, console);
      if (round == 0) {
        double cost = 0;
        for (const std::string& side : pair) cost += collector.side(side).run_seconds;
        if (cost > 0) pair_rounds = int(std::min<double>(pair_rounds, 1 + pair_seconds / cost));
      }
    }
    done.insert(pair.begin(), pair.end());
    for (const std::string& peer : peers) {
      std::string line = ratio_line(peer, collector.side(name), collector.side(peer));
      if (!line.empty()) lines.push_back(line);
    }
  }
  console.Finalize();
  std::cout.flush();
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}

// Starts this program again with a glibc tunable added to GLIBC_TUNABLES,
// which glibc reads at start-up only; returns when it is set already or the
// restart failed.
inline void restart_with_glibc_tunable(char** argv, const std::string& setting) {
  const char* now = std::getenv("GLIBC_TUNABLES");
  std::string value = now ? now : "";
  if (value.find(setting) != std::string::npos) return;
  value = value.empty() ? setting : value + ":" + setting;
  setenv("GLIBC_TUNABLES", value.c_str(), 1);
  execv("/proc/self/exe", argv);
  std::perror("restarting with GLIBC_TUNABLES");
}
