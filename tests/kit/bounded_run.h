// Running a piece of a test in a child process under an address-space
// limit and a time limit, so that a loader that regresses on a hostile file
// fails the test instead of swapping the machine or hanging it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace testkit {

struct BoundedRun {
  bool passed = false;  // ended by itself in time, with no failed expectation
  std::string why;      // how it ended otherwise
};

constexpr std::size_t kOneGiB = std::size_t(1) << 30;

// The body's expectations are checked in the child; their failures are
// printed there and make the run fail. Under AddressSanitizer or
// ThreadSanitizer, whose shadow memory needs far more address space than
// any limit, only the time limit applies.
BoundedRun run_bounded(const std::function<void()>& body, std::size_t address_bytes = kOneGiB,
                       unsigned seconds = 30);

}  // namespace testkit
