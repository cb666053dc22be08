/*
 * Replaces the nothrow forms of operator new with versions that count down a shared counter and
 * return null once it runs out. A scope object arms the counter when built and disarms it when
 * destroyed.
 */
#include "kit/alloc_failure.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace {

// -1: disarmed. Otherwise the allocations still to go before the one that
// fails.
std::atomic<std::int64_t> g_countdown{-1};
std::atomic<bool> g_reached{false};

bool fail_this_one() {
  std::int64_t left = g_countdown.load();
  while (left >= 0) {
    // A failed exchange reloads the count and tries again. With n = 2 the count goes 2, 1, 0, and
    // the third allocation fails and leaves -1, so a scope fails just one.
    if (g_countdown.compare_exchange_weak(left, left - 1)) {
      if (left != 0) return false;
      g_reached = true;
      return true;
    }
  }
  return false;
}

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (fail_this_one()) return nullptr;
  return ::operator new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (fail_this_one()) return nullptr;
  return ::operator new[](size);
}

namespace testkit {

FailNthNothrowAlloc::FailNthNothrowAlloc(std::int64_t n) {
  g_reached = false;
  g_countdown = n;
}

FailNthNothrowAlloc::~FailNthNothrowAlloc() { g_countdown = -1; }

bool FailNthNothrowAlloc::reached() const { return g_reached; }

}  // namespace testkit
