/*
 * Forks a child that runs the test body under an address-space limit and an alarm, then turns the
 * way the child ended into a verdict with a reason. The child reports through its exit status
 * alone: 0 for success, 1 for a failed expectation, 3 for a limit that could not be set.
 */
#include "kit/bounded_run.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

// The sanitizers' shadow memory needs far more address space than any limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MVL_KIT_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MVL_KIT_SHADOW_MEMORY 1
#endif
#endif

namespace testkit {

BoundedRun run_bounded(const std::function<void()>& body, std::size_t address_bytes, unsigned seconds) {
  BoundedRun run;
  // Output still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) {
    run.why = "fork failed";
    return run;
  }
  if (child == 0) {
#ifndef MVL_KIT_SHADOW_MEMORY
    rlimit limit{address_bytes, address_bytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
#else
    (void)address_bytes;
#endif
    ::alarm(seconds);
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  // A signal to the parent can interrupt the wait, which is then simply repeated; other errors
  // give up.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      run.why = "lost the child";
      return run;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.passed = true;
  } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    run.why = "still running after " + std::to_string(seconds) + " s";
  } else if (WIFSIGNALED(status)) {
    run.why = "ended by signal " + std::to_string(WTERMSIG(status)) + " (within " +
              std::to_string(address_bytes >> 20) + " MiB of address space)";
  } else if (WEXITSTATUS(status) == 3) {
    run.why = "the address-space limit could not be set";
  } else {
    run.why = "an expectation failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  }
  return run;
}

}  // namespace testkit
