/*
 * Runs a callable in a forked child and turns the way the child ends into a string for the calling
 * test. The child sets its limits, calls the function and reports through its exit code; the
 * parent waits and decodes that code or the fatal signal.
 */
#include "kit/limits.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define MVL_TESTKIT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MVL_TESTKIT_ASAN 1
#endif
#endif

namespace testkit {

std::string run_limited(const std::function<void()>& fn, std::size_t address_bytes, unsigned seconds) {
  const pid_t child = fork();
  if (child < 0) return std::string("fork failed: ") + std::strerror(errno);
  if (child == 0) {
#ifndef MVL_TESTKIT_ASAN
    // Soft and hard limit are equal, so fn cannot raise the cap again without privileges.
    const rlimit limit{address_bytes, address_bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
#else
    (void)address_bytes;
#endif
    alarm(seconds);
    fn();
    // Failures recorded in the child stay in its memory, so the exit status has to carry them.
    // _exit also skips the exit handlers inherited from the parent.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  // A signal delivered to the parent can interrupt the wait with EINTR, which calls for another
  // try.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::string("waitpid failed: ") + std::strerror(errno);
  }
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    return sig == SIGALRM ? "took longer than " + std::to_string(seconds) + " s"
                          : std::string("killed by signal ") + strsignal(sig);
  }
  if (WEXITSTATUS(status) == 3) return "could not set the address-space limit";
  return WEXITSTATUS(status) == 0 ? "" : "failed with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace testkit
