// Running a piece of a test in a child process under an address-space
// limit and a time limit, so that a regression which would allocate
// gigabytes or take minutes fails instead of swapping or hanging.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace testkit {

// Runs fn in a forked child with its address space limited to
// address_bytes (not under AddressSanitizer, whose shadow is mapped before
// any limit could be set) and SIGALRM after `seconds`. "" when fn returned
// and the child's expectations held; otherwise what went wrong.
std::string run_limited(const std::function<void()>& fn, std::size_t address_bytes, unsigned seconds);

}  // namespace testkit
