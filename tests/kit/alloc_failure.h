// Making one of the program's nothrow allocations fail on purpose, to see
// that a failure at any point leaves a sound result. A test that uses it
// replaces the nothrow forms of operator new for its whole program; they
// allocate as usual while no scope is armed.
#pragma once

#include <cstdint>

namespace testkit {

class FailNthNothrowAlloc {
 public:
  // The n-th nothrow allocation from now on fails (0: the next one).
  explicit FailNthNothrowAlloc(std::int64_t n);
  ~FailNthNothrowAlloc();
  FailNthNothrowAlloc(const FailNthNothrowAlloc&) = delete;
  FailNthNothrowAlloc& operator=(const FailNthNothrowAlloc&) = delete;

  // Whether the scope got as far as the allocation meant to fail; a run
  // that never did has seen every allocation it makes succeed.
  bool reached() const;
};

}  // namespace testkit
