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
  // "killed by signal N" (a time limit is SIGALRM), or the child's own failure.
  std::string how;
};

// Runs the body in a child process whose address space is limited (except
// under AddressSanitizer, whose shadow memory needs far more: there only
// the time limit holds) and which is stopped after the given seconds. The
// child shares nothing with the test afterwards, so the body reports what
// it saw through its return value.
LimitedRun run_limited(const std::function<int()>& body, std::uint64_t address_space = kHostileAddressSpace,
                       unsigned seconds = kHostileSeconds);

}  // namespace testkit
