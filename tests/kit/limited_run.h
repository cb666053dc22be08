// Running a piece of a test under limits, for hostile files: a loader that
// regresses then fails its test instead of swapping the machine or hanging.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace testkit {

// The 1 GiB a hostile file may cost at the most, and the seconds it may take.
constexpr std::uint64_t kHostileAddressSpace = std::uint64_t(1) << 30;
constexpr unsigned kHostileSeconds = 30;

struct LimitedRun {
  // True when the body returned; code is then what it returned.
  bool returned = false;
  int code = -1;
  // How it ended otherwise: a signal (the time limit is SIGALRM), an
  // exception, or the child's own failure.
  std::string how;
  // Returned 0, as a body of run_limited_checks does when its checks held.
  bool passed() const { return returned && code == 0; }
};

// Runs the body in a child process whose address space is limited (except
// under the sanitizers, whose shadow memory needs far more: there only the
// time limit holds) and which is stopped after the given seconds. The child
// shares nothing with the test afterwards, so the body reports what it saw
// through its return value.
LimitedRun run_limited(const std::function<int()>& body, std::uint64_t address_space = kHostileAddressSpace,
                       unsigned seconds = kHostileSeconds);

// The same for a body that checks its expectations (assertions too) in the
// child, where failures are printed: passed() when none failed.
LimitedRun run_limited_checks(const std::function<void()>& body, std::uint64_t address_space = kHostileAddressSpace,
                              unsigned seconds = kHostileSeconds);

}  // namespace testkit
