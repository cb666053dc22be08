// Hostile inputs run in a child process under an address-space limit and a
// time limit, so a regression fails the test instead of swapping or hanging.
#pragma once

#include <cstddef>

namespace testkit {

constexpr std::size_t kHostileAddressSpace = std::size_t{1} << 30;
// The status of a child whose body let an exception out (the program would
// have ended on it).
constexpr int kUncaughtException = 125;

// Runs body in a forked child whose address space is limited to
// address_bytes (left unlimited under AddressSanitizer, whose shadow needs
// far more) and which is killed after seconds of wall-clock time. The
// child's exit status (body's value, kUncaughtException when it threw), or
// -1 when it ended on a signal, an abort or the time limit.
int run_limited(int (*body)(), std::size_t address_bytes = kHostileAddressSpace, int seconds = 30);

}  // namespace testkit
